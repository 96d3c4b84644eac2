#include "CrearFactura.h"

#include "BoxService.h"

namespace transport {

// No customer-invoice module is reachable from here yet.
int32_t CrearFactura() {
    corvane::Boxes::MsgBox("No se encontró un módulo de factura en el sistema", corvane::vb::Information, "Error");
    return 0;
}

}  // namespace transport
