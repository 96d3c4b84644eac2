#pragma once
// Waybills from CFDI XML files and Excel workbooks.
#include <cstdint>

namespace transport {

class TransportWindow;

// Goods of the window's open document from a chosen CFDI's concepts.
void ImportarXML(TransportWindow* window);
// Mode 1: one waybill of a workbook into the window; mode 0: every waybill, listed.
void ImportarExcel(TransportWindow* window, int16_t mode);
// One waybill per selected issued CFDI (the library-wide selection).
void CrearTransporteDesdeXML(TransportWindow* window);

}  // namespace transport
