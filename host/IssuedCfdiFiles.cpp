// Where the files of issued CFDIs are, and how a stamped file comes by its name.
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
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
#include "DatabaseFiles.h"
#include "IssuedCfdi.h"
#include "IssuedCfdiPending.h"
#include "RowRules.h"
#include "Sha256.h"
#include "XmlDom.h"

namespace corvane::IssuedCfdi {

namespace internal {

const QString kPendingSuffix = QStringLiteral(".pendiente");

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

QString pendingPattern(DataLayer& dl, const QString& key) { return "*." + databaseTag(dl) + "." + key + kPendingSuffix; }

QByteArray HashOf(const QString& path) {
    const FileRead read = ReadIssuedFile(path);
    return read.problem.isEmpty() ? ContentKey(read.content) : QByteArray();
}

}  // namespace internal

using namespace internal;

namespace {

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

// The path of a listed file: in its row's folder or, for a row without one, in the
// company's folder as it is now (the default folder when the company has none).
QString pathOf(DataLayer& dl, int32_t ownedEntity, const QString& fileName, const QString& storedFolder) {
    // A listed name is a name inside its folder; one with a separator would leave it.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QDir::separator())) return {};
    QString folder = storedFolder.trimmed();
    if (folder.isEmpty()) {
        QString issued =
            dl.Dlookup("RutaXMLEmitidos", "orgBusinessEntityCFD", "BusinessEntityID=?", {Variant(ownedEntity)}).text();
        // A folder typed with a separator at its end ("C:\\CFDI\\", "/srv/cfdi/") is that folder.
        while (issued.size() > 1 && (issued.endsWith(QLatin1Char('\\')) || issued.endsWith(QLatin1Char('/')))) issued.chop(1);
        if (issued.isEmpty()) issued = CfdiStamping::DefaultFolder();
        folder = QDir(QDir::fromNativeSeparators(issued)).filePath(QStringLiteral("Procesado"));
    }
    return QDir(QDir::fromNativeSeparators(folder)).filePath(fileName);
}

int fault(FileCall call, const QString& path) { return FileFault() ? FileFault()(call, path) : 0; }

#ifdef Q_OS_UNIX
// A folder's entries on the disk: the names made in it so far survive a power loss.
bool syncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return synced;
}
#endif

// The pending name of a file that has its final one on the disk: a pending file left (its
// removal failed) is the same bytes as its final file, which the next settling removes.
void removePending(const QString& pending) {
    if (fault(FileCall::RemovePending, pending) == 0) QFile::remove(pending);
}

// The lock every session of every database writing into the folder takes to give a stamped
// file a final name where no rename can refuse to replace a file: between its look at the
// name and its rename, no other takes the name. A session killed holding it leaves a stale
// lock that the next one takes over (QLockFile knows its process is gone).
const QString kNamingLock = QStringLiteral(".nombres-cfdi.lock");

// Renames without ever replacing a file: false when `to` exists, also when another
// process creates it at that very moment. Where the system has no such rename, the final
// name is a hard link (on the disk before the pending name goes: a power loss in between
// never leaves neither); where it has neither (some network and FUSE file systems), the
// whole pending file, synced when it was written, takes the name by a plain rename once the
// name is seen free, under the folder's naming lock. Never is a file written under its final
// name, so a kill at any point leaves that name holding the whole file or nothing.
bool renameExclusive(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    int error = 0;
#if defined(RENAME_NOREPLACE)
    error = fault(FileCall::Rename, to);
    if (error == 0 && ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (error == 0) return true;
    if (error != EINVAL && error != ENOSYS) return false;
#endif
    error = fault(FileCall::Link, to);
    if (error == 0 && ::link(source.constData(), target.constData()) != 0) error = errno;
    if (error == 0) {
        if (syncFolder(to)) removePending(from);
        return true;
    }
    if (error == EEXIST || error == ENOENT) return false;
#endif
    QLockFile lock(QFileInfo(to).absoluteDir().filePath(kNamingLock));
    lock.setStaleLockTime(30000);
    // Another session naming a file meanwhile: the next settling tries again.
    if (!lock.tryLock(10000)) return false;
    if (QFileInfo::exists(to) || !QFileInfo::exists(from)) return false;
    if (fault(FileCall::PlainRename, to) != 0) return false;
#ifdef Q_OS_UNIX
    if (::rename(source.constData(), target.constData()) != 0) return false;
    syncFolder(to);
    return true;
#else
    return QFile::rename(from, to);
#endif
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

}  // namespace

std::function<int(FileCall, const QString&)>& FileFault() {
    static std::function<int(FileCall, const QString&)> fault;
    return fault;
}

FileRead ReadIssuedFile(const QString& path) {
    if (const int error = fault(FileCall::Read, path); error != 0) {
        FileRead out;
        out.problem = QStringLiteral("no se pudo leer el archivo (%1)").arg(SystemCause(error));
        return out;
    }
    FileRead out = ReadBoundedFile(path);
    // A file of the open database is none of the folder's CFDIs: not found there.
    if (out.database) out.problem = QStringLiteral("no se encontró el archivo");
    return out;
}

// SHA-256, in hexadecimal: every file of a run is hashed.
QByteArray ContentKey(const QByteArray& content) { return Sha256::hash(content).toHex(); }

QString StoredFolder(const QDir& folder) { return QDir::toNativeSeparators(QDir::cleanPath(folder.absolutePath())); }

QString FileOfRow(CorvaneLib& engine, int32_t docSatId) {
    return FileOfRow(*engine.dataLayer(), engine.OwnedBusinessEntityID(), docSatId);
}

QString FileOfRow(DataLayer& dl, int32_t ownedEntity, int32_t docSatId) {
    RecordsetPtr rs =
        dl.GetRecordset("SELECT XMLFileName, XMLFolder FROM docDocumentCFDiSAT WHERE DocSATID=?", true, {Variant(docSatId)});
    QString name, folder;
    if (!rs->Eof()) {
        name = rs->Value("XMLFileName").text();
        folder = rs->Value("XMLFolder").text();
    }
    dl.Dispose(rs);
    return pathOf(dl, ownedEntity, name, folder);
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
                  const CfdiResumen& r, const QByteArray& content) {
    DataLayer& dl = *engine.dataLayer();
    const Variant now(DateToSql(corvane::CivilNow())), user(int32_t(engine.UserID()));
    for (int32_t old; (old = RowOfFile(dl, folder, fileName)) > 0;)
        dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET DeletedOn=?, DeletedBy=? WHERE DocSATID=?", {now, user, Variant(old)});
    dl.ExecuteNonQuery(
        "INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, TipoDeComprobante, Serie, Folio, Fecha, "
        "RFCReceptor, NombreReceptor, Total, ContentHash, CreatedOn, CreatedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Variant(documentId), Variant(fileName), Variant(StoredFolder(folder)), textOrNull(r.TipoDeComprobante),
         textOrNull(r.Serie), textOrNull(r.Folio), Variant(DateToSql(r.Fecha)), textOrNull(r.RfcReceptor),
         textOrNull(r.NombreReceptor), r.Total, Variant(QString::fromLatin1(ContentKey(content))), now, user});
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

QString StampName(int32_t documentId, int n) { return StampFileName(documentId, n); }

bool NameIsFree(DataLayer& dl, const QDir& folder, const QString& fileName) {
    return !QFileInfo::exists(folder.filePath(fileName)) &&
           folder.entryList({fileName + ".*" + kPendingSuffix}, QDir::Files | QDir::Hidden).isEmpty() &&
           RowOfFile(dl, folder, fileName) == 0;
}

QString FreeName(DataLayer& dl, const QDir& folder, int32_t documentId) {
    int n = 1;
    while (!NameIsFree(dl, folder, StampName(documentId, n))) ++n;
    return StampName(documentId, n);
}

QString GiveFinalName(DataLayer& dl, const QDir& folder, const QString& pendingName, int32_t docSatId) {
    const QString pending = folder.filePath(pendingName);
    // Inside a transaction the rename would come before the commit it depends on: the file
    // keeps its pending name, which the next settling gives.
    if (dl.TransactionDepth() > 0) {
        qWarning("GiveFinalName: inside a transaction; %s keeps its pending name", qUtf8Printable(pendingName));
        return pending;
    }
    // Only the row's own CFDI takes the row's name.
    if (!FileIsRow(dl, pending, docSatId)) return pending;
    const QString name = listed(dl, docSatId).name;
    if (name.isEmpty()) return pending;
    if (renameExclusive(pending, folder.filePath(name))) return folder.filePath(name);
    // The row's CFDI has its name already (a rename stopped halfway, another session's
    // settling): the pending file is the same bytes again.
    if (const QByteArray there = HashOf(folder.filePath(name)); !there.isEmpty() && there == HashOf(pending)) {
        if (QFile::remove(pending)) return folder.filePath(name);
        return pending;
    }
    try {
        QString next;
        {
            // Under the write lock: no other session of this database settles the file meanwhile.
            TransactionScope tx(dl);
            const ListedRow row = listed(dl, docSatId);
            // Another session of this database gave it its name already.
            if (!QFileInfo::exists(pending)) return folder.filePath(row.name);
            // Not taken: the rename failed otherwise, and the next settling tries again.
            if (!QFileInfo::exists(folder.filePath(row.name))) return pending;
            for (int n = 2; next.isEmpty() && n < 100000; ++n)
                if (NameIsFree(dl, folder, StampName(row.documentId, n))) next = StampName(row.documentId, n);
            if (next.isEmpty()) return pending;
            // The listed file of a stamped document is its record's: written under its claim.
            if (DocumentStamped(dl, row.documentId)) ClaimRow(dl, QStringLiteral("docDocument"), row.documentId);
            dl.ExecuteNonQuery("UPDATE docDocumentCFDiSAT SET XMLFileName=? WHERE DocSATID=?",
                               {Variant(next), Variant(docSatId)});
            tx.Commit();
        }
        // The row lists the name now: the file takes it. When another file took it meanwhile
        // the next settling finds the row's name taken again and gives it another.
        if (renameExclusive(pending, folder.filePath(next))) return folder.filePath(next);
    } catch (const std::exception& e) {
        // The row still lists the other name: the file keeps its pending name.
        qWarning("GiveFinalName: %s", e.what());
    }
    return pending;
}

QList<QDir> StampFolders(DataLayer& dl) {
    RecordsetPtr rs = dl.GetRecordset(
        "SELECT DISTINCT s.XMLFolder FROM docDocumentCFDiSAT s INNER JOIN docDocumentCFD c ON c.DocumentID = "
        "s.DocumentID AND c.CFDStatusID=3 WHERE s.DeletedOn is Null AND IFNULL(s.XMLFolder, '')<>'' "
        "UNION SELECT DISTINCT Folder FROM engStampFile",
        true);
    QList<QDir> folders;
    for (; !rs->Eof(); rs->MoveNext()) folders << QDir(QDir::fromNativeSeparators(rs->Value("XMLFolder").text()));
    dl.Dispose(rs);
    return folders;
}

}  // namespace corvane::IssuedCfdi
