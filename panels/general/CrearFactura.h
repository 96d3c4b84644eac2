#pragma once
// A new customer invoice, made in the host's document module.
#include <cstdint>

namespace transport {

// The document module for customer invoices (the stored choice, the only one, or the one
// the user picks), then a new invoice opened modal in it. The DocumentID the module
// reports after its window closes, 0 when none was made.
int32_t CrearFactura();

}  // namespace transport
