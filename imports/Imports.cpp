#include "Imports.h"

#include "BoxService.h"
#include "clsMain.h"

namespace transport {

// The readers of CFDI files and workbooks come with the imports module.
void ImportarXML(frmMain*) {}
void ImportarExcel(frmMain*, int16_t) {}

void CrearTransporteDesdeXML(frmMain*) {
    corvane::GuardedRun("CrearTransporteDesdeXML", [] {
        if (Module().allIDs.isEmpty()) {
            corvane::Boxes::MsgBox("Tiene que seleccionar un documento", corvane::vb::Information, "Generar transporte");
            return;
        }
        corvane::Boxes::MsgBox("Ningun documento creado", corvane::vb::Information, "Generar transporte");
    });
}

}  // namespace transport
