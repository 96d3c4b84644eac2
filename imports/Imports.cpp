#include "Imports.h"

namespace transport {

// The workbook reader comes with the workbook import.
void ImportarExcel(frmMain*, int16_t) {}

}  // namespace transport
