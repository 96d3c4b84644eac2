#include "Imports.h"

namespace transport {

// The CFDI imports are in Cfdi*.cpp, the workbook import in ExcelImport.cpp.

}  // namespace transport
