#pragma once
// The two file readers behind OpenWorkbook.
#include "ExcelWorkbook.h"

namespace transport::excel {

// Of the sheet's rows past the three header rows, the most recent are kept up to
// `windowBytes`; a row let go is read again from the start of the sheet when asked for.
inline constexpr qint64 kWindowBytes = qint64(32) << 20;
std::unique_ptr<ExcelWorkbook> OpenXlsx(const QString& path, qint64 windowBytes = kWindowBytes);
std::unique_ptr<ExcelWorkbook> OpenXls(const QString& path);

}  // namespace transport::excel
