// Where the files of issued CFDIs are, and how a stamped file comes by its name.
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

#include "CfdiComprobante.h"
#include "CfdiStamping.h"
#include "CorvaneLib.h"
#include "BoxService.h"
#include "IssuedCfdi.h"
#include "RowRules.h"

namespace corvane::IssuedCfdi {

namespace {

const QString kPendingSuffix = QStringLiteral(".pendiente");

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

// This database's mark on its pending files: its own identity, kept in it.
QString databaseTag(DataLayer& dl) {
    const QString identity =
        dl.TableExists(QStringLiteral("engDatabaseIdentity"))
            ? dl.ExecuteScalar("SELECT Identity FROM engDatabaseIdentity ORDER BY rowid LIMIT 1").text().trimmed()
            : QString();
    if (identity.isEmpty())
        throw RuntimeError(kDatabaseErrorNumber, QString::fromUtf8("La base de datos no tiene su identidad "
                                                                   "(engDatabaseIdentity): ábrala con el programa para "
                                                                   "ponerla al día antes de timbrar."));
    return identity;
}

// The mark earlier versions gave their pending files: a hash of the database's path, which
// another database at the same path on another computer shares.
QString pathTag(DataLayer& dl) {
    const QString canonical = QFileInfo(dl.path()).canonicalFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash((canonical.isEmpty() ? dl.path() : canonical).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(12));
}

// One folder however it is written: native or Qt separators, "..", a link to it.
QString folderKey(const QString& folder) {
    const QFileInfo info(QDir::fromNativeSeparators(folder));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The path of a listed file: in its row's folder or, for a row without one, in the
// company's folder as it is now (the default folder when the company has none).
QString pathOf(CorvaneLib& engine, const QString& fileName, const QString& storedFolder) {
    // A listed name is a name inside its folder; one with a separator would leave it.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QDir::separator())) return {};
    QString folder = storedFolder.trimmed();
    if (folder.isEmpty()) {
        QString issued = Folder(engine);
        if (issued.isEmpty()) issued = CfdiStamping::DefaultFolder();
        folder = QDir(QDir::fromNativeSeparators(issued)).filePath(QStringLiteral("Procesado"));
    }
    return QDir(QDir::fromNativeSeparators(folder)).filePath(fileName);
}

// Renames without ever replacing a file: false when `to` exists, also when another
// process creates it at that very moment. Where the system has no such rename, the
// final name is created exclusively and the text copied into it.
bool renameExclusive(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    if (errno == EEXIST || errno == ENOENT) return false;
#endif
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly)) return false;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    if (out.write(in.readAll()) < 0 || !out.flush()) {
        out.close();
        out.remove();
        return false;
    }
    out.close();
    in.close();
    in.remove();
    return true;
}

struct ListedRow {
    QString name;
    int32_t documentId = 0;
};

ListedRow listed(DataLayer& dl, int32_t docSatId) {
    RecordsetPtr rs = dl.GetRecordset("SELECT XMLFileName, DocumentID FROM docDocumentCFDiSAT WHERE DocSATID=?", true,
                                      {Variant(docSatId)});
    ListedRow row;
    if (!rs->Eof()) row = {rs->Value("XMLFileName").text(), int32_t(rs->Value("DocumentID").toLong())};
    dl.Dispose(rs);
    return row;
}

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

QString pendingPattern(DataLayer& dl, const QString& key) { return "*." + databaseTag(dl) + "." + key + kPendingSuffix; }

// What this database holds of a stamp's key in a folder: nothing (another copy's key, or
// another folder's), the key alone (a stamp that never committed), or the file's row.
struct StampFile {
    bool known = false;
    int32_t docSatId = 0;  // the committed file's issued-CFDI row
    QByteArray hash;       // of what was written
};

StampFile stampFile(DataLayer& dl, const QDir& folder, const Pending& p) {
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT Folder, FileName, ContentHash, IssuedRow FROM engStampFile WHERE StampKey=?", true, {Variant(p.key)});
    StampFile out;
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

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? ContentKey(f.readAll()) : QByteArray();
}

// Settles one pending file; false when it is left where it is.
bool settle(DataLayer& dl, const QDir& folder, const Pending& p) {
    const QString path = folder.filePath(p.file);
    if (!p.key.isEmpty()) {
        const StampFile s = stampFile(dl, folder, p);
        // Another copy's stamp: whether it committed only that copy knows.
        if (!s.known) return false;
        // Committed: only what was written takes the name (GiveFinalName asks the row too).
        if (s.docSatId > 0) return s.hash == contentOf(path) && GiveFinalName(dl, folder, p.file, s.docSatId) != path;
    }
    // A file the list of issued CFDIs holds as it lists it is issued, whatever else says
    // so or not: its key's rows lost, or a name earlier versions gave.
    const int32_t row = RowOfFile(dl, folder, p.listedName);
    if (row > 0 && FileIsRow(dl, path, row)) return GiveFinalName(dl, folder, p.file, row) != path;
    // The names earlier versions gave prove no stamp of this database's never committed.
    if (p.key.isEmpty()) return false;
    return QFile::remove(path);
}

}  // namespace

QByteArray ContentKey(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

QString StoredFolder(const QDir& folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder.absolutePath())); }

QString FileOfRow(CorvaneLib& engine, int32_t docSatId) {
    DataLayer& dl = *engine.dataLayer();
    RecordsetPtr rs =
        dl.GetRecordset("SELECT XMLFileName, XMLFolder FROM docDocumentCFDiSAT WHERE DocSATID=?", true, {Variant(docSatId)});
    QString name, folder;
    if (!rs->Eof()) {
        name = rs->Value("XMLFileName").text();
        folder = rs->Value("XMLFolder").text();
    }
    dl.Dispose(rs);
    return pathOf(engine, name, folder);
}

int32_t RowOfDocument(DataLayer& dl, int32_t documentId) {
    const Variant row = dl.ExecuteScalar(
        "SELECT MAX(DocSATID) FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null", {Variant(documentId)});
    return row.isNull() ? 0 : row.toLong();
}

QString FileOfDocument(CorvaneLib& engine, int32_t documentId) {
    const int32_t row = RowOfDocument(*engine.dataLayer(), documentId);
    return row > 0 ? FileOfRow(engine, row) : QString();
}

int32_t RowOfFile(DataLayer& dl, const QDir& folder, const QString& fileName) {
    const QString key = folderKey(folder.path());
    RecordsetPtr rs = dl.GetRecordset("SELECT DocSATID, XMLFolder FROM docDocumentCFDiSAT WHERE DeletedOn is Null AND "
                                      "XMLFileName=? ORDER BY DocSATID",
                                      true, {Variant(fileName)});
    int32_t row = 0;
    for (; !rs->Eof() && row == 0; rs->MoveNext()) {
        const QString stored = rs->Value("XMLFolder").text();
        if (stored.trimmed().isEmpty() || folderKey(stored) == key) row = rs->Value("DocSATID").toLong();
    }
    dl.Dispose(rs);
    return row;
}

int32_t ListStamp(CorvaneLib& engine, int32_t documentId, const QDir& folder, const QString& fileName,
                  const CfdiResumen& r) {
    DataLayer& dl = *engine.dataLayer();
    const Variant now(DateToSql(corvane::CivilNow())), user(int32_t(engine.UserID()));
    for (int32_t old; (old = RowOfFile(dl, folder, fileName)) > 0;)
        dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET DeletedOn=?, DeletedBy=? WHERE DocSATID=?", {now, user, Variant(old)});
    dl.ExecuteNonQuery(
        "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, TipoDeComprobante, Serie, Folio, Fecha, "
        "RFCReceptor, NombreReceptor, Total, CreatedOn, CreatedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Variant(documentId), Variant(fileName), Variant(StoredFolder(folder)), textOrNull(r.TipoDeComprobante),
         textOrNull(r.Serie), textOrNull(r.Folio), Variant(DateToSql(r.Fecha)), textOrNull(r.RfcReceptor),
         textOrNull(r.NombreReceptor), r.Total, now, user});
    return dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
}

PendingStamp BeginStamp(DataLayer& dl, const QDir& folder) {
    PendingStamp stamp{QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0'),
                       StoredFolder(folder)};
    dl.ExecuteNonQuery("INSERT INTO engStampFile (StampKey, Folder, CreatedOn) VALUES (?, ?, ?)",
                       {Variant(stamp.key), Variant(stamp.folder), Variant(DateToSql(corvane::CivilNow()))});
    return stamp;
}

QString PendingName(DataLayer& dl, const PendingStamp& stamp, const QString& fileName) {
    return fileName + "." + databaseTag(dl) + "." + stamp.key + kPendingSuffix;
}

void RecordPending(DataLayer& dl, const PendingStamp& stamp, const QString& pendingName, const QByteArray& content,
                   int32_t docSatId) {
    dl.ExecuteNonQuery("INSERT INTO engStampFile (StampKey, Folder, FileName, ContentHash, IssuedRow, CreatedOn) VALUES "
                       "(?, ?, ?, ?, ?, ?)",
                       {Variant(stamp.key), Variant(stamp.folder), Variant(pendingName),
                        Variant(QString::fromLatin1(ContentKey(content))), Variant(docSatId),
                        Variant(DateToSql(corvane::CivilNow()))});
}

void EndStamp(DataLayer& dl, const PendingStamp& stamp) {
    const QDir folder(QDir::fromNativeSeparators(stamp.folder));
    if (folder.entryList({pendingPattern(dl, stamp.key)}, QDir::Files | QDir::Hidden).isEmpty())
        dl.ExecuteNonQuery("DELETE FROM engStampFile WHERE StampKey=?", {Variant(stamp.key)});
}

bool IsPendingName(const QString& fileName) { return fileName.endsWith(kPendingSuffix); }

QString StampName(int32_t documentId, int n) {
    return n <= 1 ? QString("CFDI_%1.xml").arg(documentId) : QString("CFDI_%1_%2.xml").arg(documentId).arg(n);
}

bool NameIsFree(const QDir& folder, const QString& fileName) {
    return !QFileInfo::exists(folder.filePath(fileName)) &&
           folder.entryList({fileName + ".*" + kPendingSuffix}, QDir::Files | QDir::Hidden).isEmpty();
}

QString FreeName(const QDir& folder, int32_t documentId) {
    int n = 1;
    while (!NameIsFree(folder, StampName(documentId, n))) ++n;
    return StampName(documentId, n);
}

QString GiveFinalName(DataLayer& dl, const QDir& folder, const QString& pendingName, int32_t docSatId) {
    const QString pending = folder.filePath(pendingName);
    const QString name = listed(dl, docSatId).name;
    if (name.isEmpty()) return pending;
    // Only the row's own CFDI takes the row's name.
    if (!FileIsRow(dl, pending, docSatId)) return pending;
    if (renameExclusive(pending, folder.filePath(name))) return folder.filePath(name);
    try {
        // Under the write lock: no other session of this database settles the file meanwhile.
        TransactionScope tx(dl);
        const ListedRow row = listed(dl, docSatId);
        // Another session of this database gave it its name already.
        if (!QFileInfo::exists(pending)) return folder.filePath(row.name);
        // Not taken: the rename failed otherwise, and the next settling tries again.
        if (!QFileInfo::exists(folder.filePath(row.name))) return pending;
        for (int n = 2; n < 100000; ++n) {
            const QString next = StampName(row.documentId, n);
            if (!NameIsFree(folder, next)) continue;
            if (!renameExclusive(pending, folder.filePath(next))) {
                if (QFileInfo::exists(folder.filePath(next))) continue;
                return pending;
            }
            try {
                // The listed file of a stamped document is its record's: written under its claim.
                if (DocumentStamped(dl, row.documentId)) ClaimRow(dl, QStringLiteral("docDocument"), row.documentId);
                dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET XMLFileName=? WHERE DocSATID=?",
                                   {Variant(next), Variant(docSatId)});
                tx.Commit();
            } catch (const std::exception& e) {
                // The row still lists the other name: the file keeps its pending name.
                qWarning("GiveFinalName: %s", e.what());
                renameExclusive(folder.filePath(next), pending);
                return pending;
            }
            return folder.filePath(next);
        }
    } catch (const std::exception& e) {
        qWarning("GiveFinalName: %s", e.what());
    }
    return pending;
}

bool HasPending(DataLayer& dl, const QDir& folder) { return !pendingFiles(dl, folder).isEmpty(); }

QStringList SettlePending(DataLayer& dl, const QDir& folder) {
    QStringList left;
    QSet<QString> keys;  // this database's stamps whose files were settled here
    for (const Pending& p : pendingFiles(dl, folder)) {
        if (!settle(dl, folder, p)) left << p.file;
        if (!p.key.isEmpty() && stampFile(dl, folder, p).known) keys << p.key;
    }
    for (const QString& key : keys) EndStamp(dl, {key, StoredFolder(folder)});
    return left;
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

QList<QDir> StampFolders(DataLayer& dl) {
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT DISTINCT s.XMLFolder FROM docDocumentCFDiSAT s INNER JOIN docDocumentCFD c ON c.DocumentID = "
        "s.DocumentID AND c.CFDStatusID=3 WHERE s.DeletedOn is Null AND IFNULL(s.XMLFolder, '')<>''",
        true);
    QList<QDir> folders;
    for (; !rs->Eof(); rs->MoveNext()) folders << QDir(QDir::fromNativeSeparators(rs->Value("XMLFolder").text()));
    dl.Dispose(rs);
    return folders;
}

}  // namespace corvane::IssuedCfdi
