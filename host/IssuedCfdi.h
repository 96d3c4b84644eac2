#pragma once
// The stand-in host's issued CFDIs: the owning company's folder of issued XML files
// (orgBusinessEntityCFD.RutaXMLEmitidos), whose "Procesado" subfolder holds the files,
// and the list of issued CFDIs (docDocumentCFDiSAT), each with the administrative
// document (docDocument) it was issued for.
#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "BoundedFile.h"
#include "CartaPorteText.h"
#include "CorvaneLib.h"
#include "IssuedFiles.h"

namespace corvane {

struct CfdiResumen;

namespace IssuedCfdi {

// A file of the folders of issued CFDIs read for what it is, through the platform's one
// bounded read (BoundedFile.h): its size is asked before anything is read, and no more is
// ever read than any CFDI measures (XmlMaxFileBytes); the reader works from its content alone.
// The test's stand-in for a failure (FileFault, FileCall::Read) comes first.
using FileRead = corvane::FileRead;
FileRead ReadIssuedFile(const QString& path);

// The calls on the files of the folders of issued CFDIs besides the writing of a stamp's
// file (WriteFault), and a test's stand-in for the system's failure at one of them: called
// before the call with the path it acts on, it returns the error number the call is to fail
// with (0: the call is made). Reading a file; making the stamp's folder; and giving a
// stamped file its final name: a rename that never replaces a file, else a hard link (then
// the pending name removed), else, where the file system has neither, a plain rename of the
// whole pending file once the final name is seen free, under the folder's naming lock
// (PlainRename). No way ever writes a file under its final name: the name holds the whole
// file or nothing.
enum class FileCall { Read, MakeFolder, Rename, Link, RemovePending, PlainRename };
std::function<int(FileCall, const QString& path)>& FileFault();

// The owning company's folder of issued files; empty when it has none.
QString Folder(CorvaneLib& engine);
void SetFolder(CorvaneLib& engine, const QString& folder);

// The folder of issued files for a folder the user chose: the folder itself, or its
// parent when the user chose the "Procesado" subfolder.
QString IssuedFolderFor(const QString& chosen);

// Where each issued CFDI's file is. A row keeps the folder that holds its file
// (docDocumentCFDiSAT.XMLFolder, the "Procesado" folder it was stamped into or registered
// from), so registering another folder moves no earlier file. A row without one (listed
// while the company had no folder) is read from the company's folder as it is now. Every
// reader of a listed file goes through these.
QString FileOfRow(CorvaneLib& engine, int32_t docSatId);  // empty when the row names no file
// The same for the issuing company `ownedEntity`, where no engine is at hand (the upgrade).
QString FileOfRow(DataLayer& dl, int32_t ownedEntity, int32_t docSatId);
// The file of the document's issued CFDI (its newest live row); empty when it has none.
QString FileOfDocument(CorvaneLib& engine, int32_t documentId);
// That newest live row; 0 when the document has none.
int32_t RowOfDocument(DataLayer& dl, int32_t documentId);
// Whether the file is the CFDI the row lists: byte for byte the content whose hash the row
// keeps (ContentHash: a stamp, a registered file, and a row an earlier version listed once
// the first start of this version proved its file, ProveEarlierRows, have one). A row without
// it (an earlier version's, whose file that start could not prove) takes a file only when the
// file states all the database keeps of what was stamped (NotAsStamped: a file restored since
// is taken again); otherwise `unproven` tells that nothing proves the file the row's, and no
// reader takes it for the row's CFDI. When it is not, `differs` says what
// differs or why it cannot be proved, in the clerk's words. A file listed under a name can
// have been changed or replaced since (a text editor, another database stamping into the
// folder, a copy): no file is settled, printed, shown or taken as a row's without this.
bool FileIsRow(DataLayer& dl, const QString& path, int32_t docSatId, QString* differs = nullptr, bool* unproven = nullptr);
bool ContentIsRow(DataLayer& dl, const QByteArray& content, int32_t docSatId, QString* differs = nullptr,
                  bool* unproven = nullptr);
// Whether the file's header (UUID, receiver, total, type, series, folio and date) is what the
// row stored of it, each where the row has one; `differs` says what differs. Proves nothing
// alone: another content can have the same header.
bool HeaderIsRow(DataLayer& dl, const QByteArray& content, int32_t docSatId, QString* differs = nullptr);
// A listed file read to be printed, shown or taken as the row's CFDI: read once, whole, and
// checked (ContentIsRow); the reader uses `content`, never the file again. `unproven` when the
// row keeps no hash and the file does not state what the row's stamp stated.
using ListedFile = ListedCfdiFile;
ListedFile ReadListed(CorvaneLib& engine, int32_t docSatId);
// The live row listing the file of that name in that folder (or without a folder), 0
// when none does.
int32_t RowOfFile(DataLayer& dl, const QDir& folder, const QString& fileName);
// The folder as rows keep it.
QString StoredFolder(const QDir& folder);
// What a file's content is known by: a SHA-256 of it, in hexadecimal.
QByteArray ContentKey(const QByteArray& content);

// The row of a stamped file, with the hash of its content: a row that listed a file of that
// name in that folder is deleted first (one row per file). Returns its DocSATID.
int32_t ListStamp(CorvaneLib& engine, int32_t documentId, const QDir& folder, const QString& fileName,
                  const CfdiResumen& resumen, const QByteArray& content);

// A stamped file is written under a pending name of this database until the stamp is
// committed, and takes its final name only then: a session that stops in between leaves
// no file that reads as issued. The pending name never ends in ".xml". It carries the
// database's own identity (engDatabaseIdentity, made once and kept in the file) and the
// stamp's own key: "CFDI_7.xml.<identity>.<key>.pendiente". The identity tells this
// database's files from those of other databases writing into the folder; the key tells
// this database's from those of its copies (a restored backup, a copy for testing, a cloned
// installation), which share the identity: the key is made for the stamp and committed in
// this database (engStampFile) before any file of the stamp is written, so a copy made
// before never holds it. Only this database's own stamp, so proved, ever loses its file.
struct PendingStamp {
    QString key;
    QString folder;  // the folder of its files, as rows keep it
};
// Makes the stamp's key and commits it with the folder: run before the stamp's transaction
// (inside another transaction the key commits with it, and a stamp stopped before its
// commit leaves a file that no start removes, only reports).
PendingStamp BeginStamp(DataLayer& dl, const QDir& folder);
// The pending name of one of the stamp's files.
QString PendingName(DataLayer& dl, const PendingStamp& stamp, const QString& fileName);
// In the stamp's transaction: writes the file under its pending name, whole, before anything
// says it is stamped: created new, written, flushed and synced to the disk, each step's error
// checked, then read back and its hash compared with the content's. Any failure removes the
// file and throws, naming the folder and the cause in Spanish (a full disk among them).
// Refused too, writing nothing, when the stamp's key is no longer held (CompleteSettling).
// Returns the pending name.
QString WritePending(DataLayer& dl, const PendingStamp& stamp, const QDir& folder, const QString& fileName,
                     const QByteArray& content);
// The steps of that writing, and a test's stand-in for the system's failure at one of them:
// the error number it gives (0: none). At `Compare`, any number stands for a read-back that
// differs from what was written.
enum class WriteStep { Open, Write, Sync, Close, SyncFolder, ReadBack, Compare };
std::function<int(WriteStep)>& WriteFault();
// Makes the folder a stamp writes into, and the folders above it, before anything of the
// stamp is stored; when it cannot, throws naming the folder and the cause in Spanish, and
// that nothing of the stamp was stored, as a failure of the file's writing does.
void MakeStampFolder(const QDir& folder);
// The cause of a system's failure (errno) in the clerk's words: "no queda espacio en el disco".
QString SystemCause(int error);
// In the stamp's transaction, once the file is written and listed (its issued-CFDI row):
// the file's name and the hash of what was written, which commit with the stamp and prove
// it was committed.
void RecordPending(DataLayer& dl, const PendingStamp& stamp, const QString& pendingName, const QByteArray& content,
                   int32_t docSatId);
// After the stamp, committed or not: its rows are forgotten once none of its files is
// pending any more.
void EndStamp(DataLayer& dl, const PendingStamp& stamp);
bool IsPendingName(const QString& fileName);
// The n-th name of a document's stamp: CFDI_<document>.xml, then CFDI_<document>_<n>.xml.
QString StampName(int32_t documentId, int n = 1);
// Whether a stamped file may take that name: no file has it, final or pending (of any
// database writing into the folder), and no live row of the list of issued CFDIs lists it
// there (its file may have left the folder; the name stays its row's).
bool NameIsFree(DataLayer& dl, const QDir& folder, const QString& fileName);
// The first stamp name of the document that is free in the folder.
QString FreeName(DataLayer& dl, const QDir& folder, int32_t documentId);
// Gives the pending file of a committed stamp (its row docSatId) its final name, only when
// its content is the row's (FileIsRow): the one its row lists, or, when another file took
// that name meanwhile (another database stamping into the folder), the next free name of
// the document, which the row lists, committed, before the file takes it. A name is taken
// only by a rename that never replaces a file; a pending file whose row's CFDI already has
// its name (the same bytes) is removed. Only outside any transaction (inside one it renames
// nothing): what it renames depends only on what is committed. Returns the file's path as
// it is now: still its pending name when it could not be renamed (the next settling gives it).
QString GiveFinalName(DataLayer& dl, const QDir& folder, const QString& pendingName, int32_t docSatId);
// What a settling found in a folder: decided under the write lock, done after its commit.
struct Settling {
    QString folder;
    QList<QPair<QString, int32_t>> named;  // pending files to take their row's name
    QStringList removed;                   // files of this database's stamps that never committed
    QStringList left;                      // left where they are, to be told
};
// The pending files of this database's identity in a folder of stamped files. A file the
// list of issued CFDIs holds as it lists it (a live row whose content it is: the row its
// stamp's key names, or one of that content in that folder, as ContentIsRow proves it: a row
// without its hash proves none) takes that row's name, whatever
// the keys say. Otherwise one whose key this database holds without a committed file's row is
// a stamp that never committed: its file is removed. Any other is left where it is, to be
// told: a key this database does not hold is a copy's stamp, committed or in progress; a file
// of the names earlier versions gave (the identity alone, or a hash of the database's path)
// is never removed; a file whose content changed since it was written is no row's. To be run
// inside a write transaction (no stamp of this database is then halfway), which it does not
// change: the renames and removals wait for its commit (CompleteSettling). (A copy made while
// a stamp was halfway holds its key without the file's row, as the database itself does:
// nothing in a copy tells it apart.)
Settling SettlePending(DataLayer& dl, const QDir& folder);
// After the commit of the transaction that ran SettlePending: the files take their names or
// are removed, and the stamps' keys of that folder with nothing left pending are forgotten
// (a key without a file's row only once it is older than any stamp still starting, or once
// its files were settled here). What fails is left for the next settling and logged.
void CompleteSettling(DataLayer& dl, const Settling& settling);
// What a user is told of the pending files a settling left in the folder; empty when none.
QString LeftPendingNote(const QDir& folder, const QStringList& left);
// Whether the folder holds pending files of this database's identity (or earlier mark), or
// this database keeps stamps' keys of it.
bool HasPending(DataLayer& dl, const QDir& folder);
// The folders this database's stamps were listed in, or have keys of.
QList<QDir> StampFolders(DataLayer& dl);

struct Registration {
    QString folder;  // the issued folder stored for the company
    int added = 0;   // files listed now
    int noted = 0;   // of those, the rows whose note says what their document lacks, or why it has none
    int known = 0;   // files listed before
    int own = 0;     // this database's own stamps of its documents, never listed as others
    int copies = 0;  // the same CFDI as one listed already (under another name or folder)
    QStringList database;  // names of the open database's own files there, never read
    QStringList leftPending;  // pending files the settling left there (SettlePending)
    QStringList changed;      // listed files whose content is no longer their row's CFDI
    QStringList unproven;     // listed files whose row keeps nothing that proves them its CFDI
};

// Stores the folder for the owning company and lists every *.xml file of its
// "Procesado" subfolder that is not listed yet (a row of another folder with the same
// name is another file), in name order, keeping the file's folder, with the CFDI's date,
// series, folio, type, receiver (its RFC in capitals), total, UUID and the hash of its
// content. A CFDI of type I or T gets an administrative document that says what its header
// says: an invoice (type 5) or a transfer (44) of the module that makes them, its date,
// series, folio, currency and totals, and the customer its receiver is by the party rule
// (PartyNames.h). A file that is no CFDI, or of another type, is listed without a
// document; the row's note (Observaciones) says why, and what a document lacks (a
// receiver "Empresas" does not hold). So is a CFDI whose header states something the row
// cannot keep as stated, each named in the note and left empty in the row: a date that is no
// date (never the file's own time instead), an amount that is no number or has more digits
// than a stored number keeps, two receivers (or issuers, taxes, stamps) where a CFDI has one. A CFDI is known by what makes it one: the UUID of its
// stamp or, without one, its whole content. One listed already (a copy under another name
// or in another folder) is not listed again, and neither is a stamp of this database's
// document that never was (the CFDI this database writes for the document its name
// gives, byte for byte). Pending stamps are settled first.
Registration RegisterFolder(CorvaneLib& engine, const QString& chosen);

// Why the content is not what this database stamped or listed for the row, as far as it keeps
// what it stamped: the header the row stored (HeaderIsRow), the receptor's name and use, the
// concepts and amounts its document's stored lines state (CfdiComprobante::StatedAmounts),
// and the Carta Porte complement its waybill stored and stamped, element by element and
// attribute by attribute, whose addresses its copies state as well. Empty when it is. What a
// row without its file's hash is proved by (ContentIsRow, ProveEarlierRows).
QString NotAsStamped(DataLayer& dl, const QByteArray& content, int32_t docSatId);

// How strong the proof is by which this version brings a database's stamped CFDIs to their files
// (BringToFiles): a database brought by a weaker one (or by none: an earlier version's) is
// brought again at its next start, whichever schema steps it has already.
constexpr int kProofLevel = 2;
// Whether the database is still to be brought to its files by this version's proof.
bool ProofDue(DataLayer& dl);

// Brings the database's stamped CFDIs to what their files state, at a start that finds it due
// (ProofDue), after each module has brought its own records of them (ModuleMain::
// BringStampedToFiles, whose `notes` say what it could not). Every listed file is read once, no
// further than any CFDI measures, before the transaction takes the write lock (ReadEarlierRows;
// a registered file a module read and proved at this start, `given` by its row, is not read
// again);
// then, in that one transaction with the rules off and back, the database is marked brought at
// this strength (a start cut short anywhere leaves it due, and the next start does it again):
// - a row without the hash of its file (an earlier version's stamp or registration) gets it when
//   the file states all the database keeps of what was stamped (NotAsStamped); otherwise it stays
//   without and is named;
// - this database's own stamp that keeps a hash is proved again the same way: one whose hash an
//   earlier version's weaker proof gave (listed before the step that gave the earlier rows their
//   hash) loses it when its file states otherwise, and is named; one whose hash its stamp wrote
//   keeps it (its file is the stamp), and what the database says otherwise is named;
// - the stamped waybill of a document whose CFDI is a file registered from the folder stores that
//   file's own text of its Carta Porte as its complement (StampedComplementText) and gets copies
//   of its addresses that state what that file states (its locations and figures paired with the
//   file's in order and type); one whose file is not at hand keeps its complement, and one whose
//   rows cannot be paired so keeps the copies of its rows; either is named with its file's row.
// Each is named in engStampUnproven, to be told once to an administrator (UnprovenToTell).
struct EarlierProofs {
    EarlierProofs();
    struct Rows;
    std::shared_ptr<Rows> rows;
};
EarlierProofs ReadEarlierRows(DataLayer& dl, const QHash<int32_t, StatedFile>& given = {});
void ProveEarlierRows(DataLayer& dl, const EarlierProofs& read, const QList<IssuedNote>& notes = {});
void BringToFiles(DataLayer& dl, const QList<IssuedNote>& notes = {}, const QHash<int32_t, StatedFile>& given = {});
// What that upgrade found and no administrator was told of yet (engStampUnproven), each under a
// heading of its kind: files that are no longer the CFDI stamped or registered (or cannot be
// read), files nothing proves the CFDI stamped or registered, and stamps whose database rows say
// otherwise than their file, which is still their CFDI. `rows` are the findings as they were read,
// so that only those are marked told, not one named (or named again) by another start meanwhile.
struct UnprovenNote {
    struct Finding {
        int32_t row = 0;
        QString reason, recordedOn;
    };
    QString text;  // empty for another user than an administrator, or when nothing is to be told
    QList<Finding> rows;
};
UnprovenNote UnprovenNoteOf(CorvaneLib& engine);
// Marks the note's findings told by the engine's user; a finding changed since it was read stays
// to be told.
void MarkTold(CorvaneLib& engine, const UnprovenNote& note);
// The start's telling of it: read, shown through the box service, and marked told only once the
// box is closed (a start killed while it is on screen tells it again at the next). Returns the text
// shown; empty when nothing was. Run outside any transaction and any HeldBoxes.
QString UnprovenToTell(CorvaneLib& engine);
// A start whose bringing of the stamps to their files failed (BringToFiles, or a module's part
// of it): the database stays due and the next start does it again; an administrator is told now,
// in a box, that it did not run and why. Another user is told nothing: what it would have found
// is for an administrator, and it runs again at every start until one is told.
void TellNotBrought(CorvaneLib& engine, const QString& cause);

}  // namespace IssuedCfdi
}  // namespace corvane
