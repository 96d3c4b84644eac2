#include "Imports.h"

#include "BoxService.h"
#include "clsMain.h"

namespace transport {

// The reader of CFDI files comes with the imports module; the workbook import is in ExcelImport.cpp.
void ImportarXML(frmMain*) {}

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
