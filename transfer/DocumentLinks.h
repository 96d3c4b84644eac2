#pragma once
// The links from a waybill or a transfer to the host's other modules: the document module
// in which to create a document, opening a commercial document or a waybill, and having
// documents stamped. Each shows its own box on failure and gives its neutral result.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "HostServices.h"

namespace transport {

// The host document module in which to create a document of a type for a kind of
// recipient: the module parameter ParameterKey of ModuleID when that is set (ModuleID 0
// means this module), else the one module of vwQELDocumentMainParameters, or the one the
// user picks among several in "Módulos", which can store the pick as that parameter. 0
// when there is none or the user cancelled.
int32_t GetCopyToModuleID(int32_t ModuleID, const QString& ParameterKey, const QString& ParameterCaption,
                          int32_t DocumentTypeID, int32_t DocRecipientID);
// Picks one of the modules (identifiers and names, same order) in place of "Módulos"; 0
// for none. Tests set it; setting nothing brings the dialog back.
using ModuleChooserFn = std::function<int32_t(const QList<int32_t>& ids, const QStringList& names)>;
void SetModuleChooser(ModuleChooserFn chooser);

// Opens the document modally in the host's document module (ModuleID 0 or less: the
// document's own module); the document shown, 0 on failure.
int32_t OpenDocument(int32_t DocumentID, int32_t ModuleID);
// Opens the stored waybill in a new window of this module; the waybill, 0 on failure.
int32_t OpenTransport(int32_t TransportID);
// What a stamp did with each listed document, for a caller that tells it in its own box.
struct StampOutcome {
    QList<int32_t> stamped;
    QList<corvane::StampingModule::Refusal> refused;
    // The document at which a failure stopped the whole list, with why; DocumentID 0 for none.
    corvane::StampingModule::Refusal stopped;
};
// Has the listed documents (identifiers separated by commas) stamped by the host's stamping
// module named by the default CFDI_DLL, each on its own; true when every one was stamped.
// Given `outcome`, the stamping shows no box of the documents it stamped or refused, nor of
// the failure that stopped the list at a document (only one of a failure of the whole list
// that is no document's) and fills it instead.
bool TimbrarDocumentos(const QString& AllIDs, StampOutcome* outcome = nullptr);

}  // namespace transport
