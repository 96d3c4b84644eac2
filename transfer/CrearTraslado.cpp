#include "CrearTraslado.h"

#include "BoxService.h"

namespace transport {

// Checks the selection; the transfer dialog and document come with the transfer module.
void CrearTraslado(QString& allIDs) {
    corvane::GuardedRun("CrearTraslado", [&] {
        if (allIDs.trimmed().isEmpty()) return;
        if (allIDs.split(',', Qt::SkipEmptyParts).size() > 1)
            corvane::Boxes::MsgBox("Solo puede seleccionar un documento a la vez", corvane::vb::Information,
                                   "CrearTraslado");
    });
}

}  // namespace transport
