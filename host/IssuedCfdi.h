#pragma once
// The stand-in host's issued CFDIs: the owning company's folder of issued XML files
// (orgBusinessEntityCFD.RutaXMLEmitidos), whose "Procesado" subfolder holds the files,
// and the list of issued CFDIs (docDocumentCFDiSAT), each with the administrative
// document (docDocument) it was issued for.
#include <QDir>
#include <QString>

namespace corvane {

class CorvaneLib;
class DataLayer;

namespace IssuedCfdi {

// The owning company's folder of issued files; empty when it has none.
QString Folder(CorvaneLib& engine);
void SetFolder(CorvaneLib& engine, const QString& folder);

// The folder of issued files for a folder the user chose: the folder itself, or its
// parent when the user chose the "Procesado" subfolder.
QString IssuedFolderFor(const QString& chosen);

// A stamped file is written under a pending name of this database until the stamp is
// committed, and takes its final name only then: a session that stops in between leaves
// no file that reads as issued. The pending name never ends in ".xml".
QString PendingName(DataLayer& dl, const QString& fileName);
// Whether a stamped file may take that name: no file has it, final or pending (of any
// database writing into the folder).
bool NameIsFree(const QDir& folder, const QString& fileName);
// Gives a pending file its final name once its stamp is committed; false when the file
// still has its pending name (the next settling gives it).
bool GiveFinalName(const QDir& folder, const QString& pendingName, const QString& fileName);
// The pending files of this database in a folder of stamped files: a stamp that was
// committed gives its file the final name, one that never was removes its file. To be
// run inside a write transaction: no stamp of this database is then halfway.
void SettlePending(DataLayer& dl, const QDir& folder);
// Whether the folder holds pending files of this database.
bool HasPending(DataLayer& dl, const QDir& folder);

struct Registration {
    QString folder;  // the issued folder stored for the company
    int added = 0;   // files listed now
    int known = 0;   // files listed before
    int own = 0;     // this database's own stamps of its documents, never listed as others
    int copies = 0;  // copies, under other names, of stamps this database lists already
};

// Stores the folder for the owning company and lists every *.xml file of its
// "Procesado" subfolder that is not listed yet, in name order: one administrative
// document and one issued-CFDI row each, with the CFDI's date, series, folio, type,
// receiver, total and UUID as far as the file can be read. A file that cannot be read
// is listed too (dated by the file), so that the waybill import reports why. A file that
// is this database's own stamp of one of its documents (its name, type, series, folio
// and issuer say so) makes no new document. Pending stamps are settled first.
Registration RegisterFolder(CorvaneLib& engine, const QString& chosen);

}  // namespace IssuedCfdi
}  // namespace corvane
