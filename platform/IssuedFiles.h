#pragma once
// The host's list of issued CFDIs (docDocumentCFDiSAT) as a module reads one of its files: read
// once, whole, and proved its row's CFDI by the one check the host makes of every listed file,
// for every reader (the print, "Ver archivo", "Registrar carpeta…", "Crear transporte desde
// XML"). The reader takes `content`, never the file again.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform_export.h"

namespace corvane {

class CorvaneLib;

struct ListedCfdiFile {
    QString path;           // where the row says its file is; empty when it names none
    QByteArray content;     // what was read and proved; empty when `problem` says why
    QString problem;        // why it is not the row's CFDI, in the clerk's words; empty when it is
    bool unproven = false;  // the row keeps nothing that proves a file its own (an earlier version listed it)
    bool unread = false;    // the file was not read whole (gone, larger than any CFDI, unreadable): `problem` says why
};

// The host's reading of the file of the listed row `docSatId`; a host that keeps no list of
// issued CFDIs leaves it empty, and ReadIssuedFile then proves nothing.
PLATFORM_EXPORT std::function<ListedCfdiFile(CorvaneLib& engine, int32_t docSatId)>& IssuedFileReader();
PLATFORM_EXPORT ListedCfdiFile ReadIssuedFile(CorvaneLib& engine, int32_t docSatId);

// The name this database's stamp gives the file of a document's CFDI: CFDI_<document>.xml, then
// CFDI_<document>_<n>.xml for a later one.
PLATFORM_EXPORT QString StampFileName(int32_t documentId, int n = 1);
// Whether a listed file is this database's own stamp of its document (its name is one the stamp
// gives that document) rather than a file registered from the folder, whose document the
// registration made of it. A registered file is what its document states; a stamp states what
// its document stated.
PLATFORM_EXPORT bool IsOwnStampName(const QString& fileName, int32_t documentId);

// What a start found of one listed CFDI whose records do not state what its file states, and
// could not be brought to it: the row of the list, its file and why, in the clerk's words.
struct IssuedNote {
    int32_t row = 0;
    QString path;
    QString reason;
};

}  // namespace corvane
