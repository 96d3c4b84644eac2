#include "CrearFactura.h"

#include "BoxService.h"
#include "DocumentLinks.h"

namespace transport {

int32_t CrearFactura() {
    return corvane::Guarded("CrearFactura", int32_t(0), []() -> int32_t {
        const int32_t module =
            GetCopyToModuleID(0, "CrearFacturaModuleID", QString::fromUtf8("ID Módulo (Factura)"), 5, 1);
        // A new invoice, opened modal in that module; what the module reports after its
        // window closes is the invoice made (0 when none was saved).
        if (module != 0) return OpenDocument(0, module);
        corvane::Boxes::MsgBox(QString::fromUtf8("No se encontró un módulo de factura en el sistema"),
                               corvane::vb::Information, "Error");
        return 0;
    });
}

}  // namespace transport
