#pragma once
// The stand-in host's issued CFDIs: the owning company's folder of issued XML files
// (orgBusinessEntityCFD.RutaXMLEmitidos), whose "Procesado" subfolder holds the files,
// and the list of issued CFDIs (docDocumentCFDiSAT), each with the administrative
// document (docDocument) it was issued for.
#include <QString>

namespace corvane {

class CorvaneLib;

namespace IssuedCfdi {

// The owning company's folder of issued files; empty when it has none.
QString Folder(CorvaneLib& engine);
void SetFolder(CorvaneLib& engine, const QString& folder);

// The folder of issued files for a folder the user chose: the folder itself, or its
// parent when the user chose the "Procesado" subfolder.
QString IssuedFolderFor(const QString& chosen);

struct Registration {
    QString folder;  // the issued folder stored for the company
    int added = 0;   // files listed now
    int known = 0;   // files listed before
};

// Stores the folder for the owning company and lists every *.xml file of its
// "Procesado" subfolder that is not listed yet, in name order: one administrative
// document and one issued-CFDI row each, with the CFDI's date, series, folio, type,
// receiver, total and UUID as far as the file can be read. A file that cannot be read
// is listed too (dated by the file), so that the waybill import reports why.
Registration RegisterFolder(CorvaneLib& engine, const QString& chosen);

}  // namespace IssuedCfdi
}  // namespace corvane
