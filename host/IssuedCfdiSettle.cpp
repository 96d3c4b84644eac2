// The settling of the pending files a stamp left: what each is, decided under the write
// lock; the renames and removals done only after that transaction's commit.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "CorvaneLib.h"
#include "BoxService.h"
#include "IssuedCfdi.h"
#include "IssuedCfdiPending.h"

namespace corvane::IssuedCfdi {

using namespace internal;

namespace {

// How long a stamp may take from its key's commit to its transaction: a key without a file
// older than that is of a stamp that died before writing anything.
constexpr int kStartingStampSeconds = 3600;

struct Pending {
    QString file, listedName;  // the pending file's name, and the name it is to take
    QString key;               // its stamp's key; empty in the names earlier versions gave
};

// The pending files of this database's identity, and of the mark earlier versions gave.
QList<Pending> pendingFiles(DataLayer& dl, const QDir& folder) {
    const QRegularExpression name("^(.+)\\.(?:" + QRegularExpression::escape(databaseTag(dl)) +
                                  "(?:\\.([0-9a-f]{16}))?|" + QRegularExpression::escape(pathTag(dl)) + ")" +
                                  QRegularExpression::escape(kPendingSuffix) + "$");
    QList<Pending> out;
    for (const QString& file : folder.entryList({"*" + kPendingSuffix}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch m = name.match(file);
        if (m.hasMatch()) out << Pending{file, m.captured(1), m.captured(2)};
    }
    return out;
}

// What this database holds of a stamp's key in a folder: nothing (another copy's key, or
// another folder's), the key alone (a stamp that never committed), or the file's row.
struct StampFile {
    bool known = false;
    int32_t docSatId = 0;  // the committed file's issued-CFDI row
    QByteArray hash;       // of what was written
};

StampFile stampFile(DataLayer& dl, const QDir& folder, const Pending& p) {
    StampFile out;
    if (p.key.isEmpty()) return out;
    RecordsetPtr rs =
        dl.GetRecordset("SELECT Folder, FileName, ContentHash, IssuedRow FROM engStampFile WHERE StampKey=?", true,
                        {Variant(p.key)});
    const QString key = folderKey(folder.path());
    for (; !rs->Eof(); rs->MoveNext()) {
        if (folderKey(rs->Value("Folder").text()) != key) continue;
        out.known = true;
        if (rs->Value("FileName").text() == p.file) {
            out.docSatId = rs->Value("IssuedRow").toLong();
            out.hash = rs->Value("ContentHash").text().toLatin1();
        }
    }
    dl.Dispose(rs);
    return out;
}

bool live(DataLayer& dl, int32_t docSatId) {
    return dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocSATID=? AND DeletedOn is Null",
                            {Variant(docSatId)})
               .toLong() > 0;
}

// The live row of the list of issued CFDIs whose CFDI the file is, 0 when none: the row its
// stamp's key names, when the file is what the stamp wrote (else it changed since, and is
// no row's); a row of that content in that folder (its key's rows lost, its row's name
// changed since), the one of the file's own name first, else one whose file is not in its
// place; or, for a row listed without its hash, the row of its name.
int32_t rowFor(DataLayer& dl, const QDir& folder, const Pending& p, const StampFile& s, const QByteArray& content) {
    const QByteArray hash = ContentKey(content);
    if (s.docSatId > 0) {
        if (s.hash != hash) return 0;
        if (live(dl, s.docSatId) && ContentIsRow(dl, content, s.docSatId)) return s.docSatId;
    }
    RecordsetPtr rs = dl.GetRecordset("SELECT DocSATID, XMLFileName, XMLFolder FROM docDocumentCFDiSAT WHERE DeletedOn "
                                      "is Null AND ContentHash=? ORDER BY DocSATID",
                                      true, {Variant(QString::fromLatin1(hash))});
    const QString key = folderKey(folder.path());
    int32_t own = 0, displaced = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString stored = rs->Value("XMLFolder").text(), name = rs->Value("XMLFileName").text();
        if (!stored.trimmed().isEmpty() && folderKey(stored) != key) continue;
        const int32_t row = rs->Value("DocSATID").toLong();
        if (name == p.listedName && own == 0) own = row;
        else if (displaced == 0 && HashOf(folder.filePath(name)) != hash) displaced = row;
    }
    dl.Dispose(rs);
    if (own > 0 || displaced > 0) return own > 0 ? own : displaced;
    const int32_t row = RowOfFile(dl, folder, p.listedName);
    return row > 0 && ContentIsRow(dl, content, row) ? row : 0;
}

// The keys of stamps of that folder this database holds, each with whether a file of it
// committed and whether it is older than any stamp still starting.
struct Key {
    bool committed = false, old = true;
};
QHash<QString, Key> folderKeys(DataLayer& dl, const QDir& folder) {
    const Variant cutoff(DateToSql(corvane::CivilNow().addSecs(-kStartingStampSeconds)));
    RecordsetPtr rs = dl.GetRecordset("SELECT StampKey, Folder, IFNULL(FileName, '') AS FileName, CASE WHEN "
                                      "IFNULL(CreatedOn, '') < ? THEN 1 ELSE 0 END AS Old FROM engStampFile",
                                      true, {cutoff});
    const QString key = folderKey(folder.path());
    QHash<QString, Key> keys;
    for (; !rs->Eof(); rs->MoveNext()) {
        if (folderKey(rs->Value("Folder").text()) != key) continue;
        Key& k = keys[rs->Value("StampKey").text()];
        if (!rs->Value("FileName").text().isEmpty()) k.committed = true;
        if (rs->Value("Old").toLong() == 0) k.old = false;
    }
    dl.Dispose(rs);
    return keys;
}

}  // namespace

bool HasPending(DataLayer& dl, const QDir& folder) {
    return !pendingFiles(dl, folder).isEmpty() || !folderKeys(dl, folder).isEmpty();
}

Settling SettlePending(DataLayer& dl, const QDir& folder) {
    Settling out;
    out.folder = folder.path();
    for (const Pending& p : pendingFiles(dl, folder)) {
        const FileRead file = ReadIssuedFile(folder.filePath(p.file));
        // Gone since the folder was listed: its own session gave it its name, or removed it,
        // after its commit (which needs no write lock); nothing is left of it to tell.
        if (file.gone) continue;
        // A file larger than any CFDI is no row's, and is not read.
        if (!file.problem.isEmpty() && !file.tooLarge) {
            out.left << p.file;
            continue;
        }
        const StampFile s = stampFile(dl, folder, p);
        // A file the list of issued CFDIs holds as it lists it is issued, whatever the keys say.
        if (const int32_t row = file.tooLarge ? 0 : rowFor(dl, folder, p, s, file.content); row > 0)
            out.named << qMakePair(p.file, row);
        // This database's stamp that never committed: no stamp of it is halfway under the
        // write lock, and none commits later. The names earlier versions gave prove nothing
        // of the kind; a key this database does not hold is a copy's stamp, which only that
        // copy can tell committed or not; a committed file whose content changed is no row's.
        else if (s.known && s.docSatId == 0) out.removed << p.file;
        else out.left << p.file;
    }
    return out;
}

void CompleteSettling(DataLayer& dl, const Settling& settling) {
    // Inside a transaction the files would change before the commit that decided it: they
    // wait for the next settling.
    if (dl.TransactionDepth() > 0) {
        qWarning("CompleteSettling: inside a transaction; nothing done");
        return;
    }
    const QDir folder(settling.folder);
    // The keys of the files settled here: found under the write lock with a file written,
    // their stamps were over (committed or not), whatever their age.
    QSet<QString> settled;
    const QRegularExpression keyOf("\\.([0-9a-f]{16})" + QRegularExpression::escape(kPendingSuffix) + "$");
    for (const auto& [file, row] : settling.named) {
        try {
            GiveFinalName(dl, folder, file, row);
        } catch (const std::exception& e) {
            qWarning("Timbrado: %s", e.what());
        }
        settled << keyOf.match(file).captured(1);
    }
    for (const QString& file : settling.removed) {
        QFile::remove(folder.filePath(file));
        settled << keyOf.match(file).captured(1);
    }
    // The keys with nothing left pending: a committed stamp's, whose files took their names
    // (or left the folder); one whose files were settled here; one of a stamp that died
    // before it wrote anything. A stamp still starting, whose key is young, writes under it yet.
    try {
        const QHash<QString, Key> keys = folderKeys(dl, folder);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (!folder.entryList({pendingPattern(dl, it.key())}, QDir::Files | QDir::Hidden).isEmpty()) continue;
            if (it->committed || it->old || settled.contains(it.key()))
                dl.ExecuteNonQuery("DELETE FROM engStampFile WHERE StampKey=?", {Variant(it.key())});
        }
    } catch (const std::exception& e) {
        // A key kept loses nothing: the next settling forgets it.
        qWarning("Timbrado: %s", e.what());
    }
}

QString LeftPendingNote(const QDir& folder, const QStringList& left) {
    if (left.isEmpty()) return {};
    QStringList quoted;
    for (const QString& file : left) quoted << QString::fromUtf8("«%1»").arg(file);
    return QString::fromUtf8("En %1 quedan archivos provisionales de timbrado con la marca de esta base de datos que se "
                             "dejaron como están: %2. Esta base de datos no puede comprobar que sean timbres suyos que "
                             "no se guardaron, ni que sean los CFDI que su lista dice: son de otra copia de esta base de "
                             "datos que timbra en la misma carpeta (un respaldo restaurado, una copia de prueba, otra "
                             "instalación), de una versión anterior del programa, o su contenido cambió.")
        .arg(QDir::toNativeSeparators(folder.path()), ListedInLine(quoted));
}

}  // namespace corvane::IssuedCfdi
