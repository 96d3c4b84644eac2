#pragma once
// Read access to the first worksheet of a workbook file, as the workbook import needs it:
// a cell's value turned into the text a spreadsheet shows. ".xlsx" files are streamed
// from their zip package (XlsxPackage.h), ".xls" files read through FreeXL. Numbers and dates are
// written with one fixed convention (es-MX: "." as decimal separator, dd/MM/yyyy dates),
// whatever the user's locale. The workbook is never written.
#include <QDateTime>
#include <QString>
#include <memory>

namespace transport::excel {

class ExcelWorkbook {
public:
    virtual ~ExcelWorkbook();
    // The trimmed text of the cell (1-based row and column) of the first worksheet; empty
    // text for an empty cell or one outside the sheet. A cell holding an error value
    // (#N/A, #DIV/0!, ...) cannot be turned into text and fails naming the cell and the
    // error (type mismatch). Reading on may fail as well for a workbook found damaged.
    virtual QString CellText(int row, int column) const = 0;
    // The name of the first worksheet, as its tab shows it.
    virtual QString SheetName() const = 0;
    QString Path() const { return path_; }

protected:
    QString path_;
};

// Opens the workbook, choosing the reader by the file's content (a zip package or an OLE
// compound file), not by its name. Fails with a readable description when the file is
// missing, is no workbook, or has no worksheet.
std::unique_ptr<ExcelWorkbook> OpenWorkbook(const QString& path);

// "A" for 1, "XFD" for 16384.
QString ColumnName(int column);

// The texts a spreadsheet shows, in the fixed convention.
// A number: whole numbers without decimals ("12", not "12.0"), others with up to 15
// significant digits and "." as separator.
QString NumberText(double value);
// A date-time: "dd/MM/yyyy", with " HH:mm:ss" when it has a time of day; a time alone
// (no date part) as "HH:mm:ss".
QString DateText(const QDateTime& value, bool hasDate, bool hasTime);
// A serial date (days since 1899-12-30, the fraction being the time of day) under a date
// or time number format, as a date value reads: the date when the serial has a whole
// part, the time when it has a fraction.
QString SerialText(double serial);
// Whether a number format shows a date or a time: the built-in ids 14 to 22, 27 to 36,
// 45 to 47 and 50 to 58, or a format code with d, m, y, h or s outside quoted text,
// escapes and brackets (elapsed "[h]" counts).
bool IsDateFormat(int numFmtId, const QString& formatCode);

}  // namespace transport::excel
