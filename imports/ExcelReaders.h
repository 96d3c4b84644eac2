#pragma once
// The two file readers behind OpenWorkbook.
#include "ExcelWorkbook.h"

namespace transport::excel {

std::unique_ptr<ExcelWorkbook> OpenXlsx(const QString& path);
std::unique_ptr<ExcelWorkbook> OpenXls(const QString& path);

}  // namespace transport::excel
