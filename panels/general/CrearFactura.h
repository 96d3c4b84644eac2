#pragma once
// A customer invoice for the open waybill, made in the host's document module.
#include <cstdint>

namespace transport {

// The DocumentID of the invoice made, 0 when none was made.
int32_t CrearFactura();

}  // namespace transport
