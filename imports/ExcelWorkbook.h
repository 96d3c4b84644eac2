#pragma once
// Read access to the first worksheet of a workbook file, as the workbook import needs it:
// a cell's value turned into the text a spreadsheet shows. ".xlsx" files are streamed
// from their zip package (XlsxPackage.h), ".xls" files read from their records
// (XlsRecords.h). Numbers and dates are written with one fixed convention (es-MX: "." as
// decimal separator, dd/MM/yyyy dates), whatever the user's locale. The workbook is never
// written.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "MergedCells.h"
#include "Variant.h"

namespace transport::excel {

// The sheet the import template names; without it, the first sheet the user sees.
inline const QString kTemplateSheet = QStringLiteral("Plantilla");

// A worksheet as the workbook lists it, in the order of its tabs.
struct SheetEntry {
    QString name;
    bool visible = true;
};
// The worksheet the import reads, by its place in `sheets`. A sheet could be the template
// when it bears the template's name or the name a spreadsheet gives a copy of it
// ("Plantilla (2)", "plantilla_2"), shown or hidden; and, when no shown sheet bears such a
// name, the first shown sheet (the one read then). Exactly one such sheet is read; two or
// more refuse the workbook naming them (error 1004), as does a workbook without a shown
// sheet.
int ChooseSheet(const std::vector<SheetEntry>& sheets);

// What a cell holds, as the import reads it.
struct CellValue {
    QString text;         // what the sheet shows, trimmed; a number at 15 significant digits
    bool number = false;  // a number cell (also one shown as a date or a time)
    bool held = false;    // the text is held by the workbook once (a long shared text): copies cost nothing
    // A number cell: the text its number format shows, digit for digit (ShownNumberText,
    // ShownDateText), which a text column takes; `inexact` when it shows more
    // digits than the double keeps (1E+20 shown whole); `unshown`, instead, why the text
    // the sheet shows is not known ("su formato '*-0' rellena ...").
    QString shown;
    bool inexact = false;
    QString unshown;
};

class ExcelWorkbook {
public:
    virtual ~ExcelWorkbook();
    // The cell (1-based row and column) of the sheet read as the sheet shows it: a cell of
    // a merged range shows the range's first cell. Empty for an empty cell or one outside
    // the sheet. A cell holding an error value (#N/A, #DIV/0!, ...), or a formula whose
    // value was never stored, cannot be turned into text and fails naming the cell (type
    // mismatch). Reading on may fail as well for a workbook found damaged.
    CellValue Cell(int row, int column) const;
    QString CellText(int row, int column) const { return Cell(row, column).text; }
    // The cell's own value: inside a merged range, empty but for the range's first cell.
    virtual CellValue OwnCell(int row, int column) const = 0;
    // The merged range holding the cell; null for a cell of none.
    const MergedRange* Merged(int row, int column) const;
    // The first row after `row` with a value (or an error) in columns 1 to `lastColumn`;
    // 0 when the sheet has none.
    virtual int NextFilledRow(int row, int lastColumn) const = 0;
    // The name of the sheet read, as its tab shows it.
    virtual QString SheetName() const = 0;
    // Whether the workbook counts its date serials from 1904 (days since 1904-01-01).
    virtual bool Date1904() const { return false; }
    // Only the columns up to `last` are kept from here on (those the template uses).
    virtual void KeepColumns(int /*last*/) const {}
    QString Path() const { return path_; }

protected:
    // The sheet's merged ranges, once the reader knows them (MergedCells::Set).
    void SetMerged(const std::vector<MergedRange>& ranges) { merged_.Set(ranges, path_); }
    QString path_;

private:
    MergedCells merged_;
    // The first cells of merged ranges, read once each: a reader may have let go of their
    // row when a later row of the range asks for them.
    struct Shown {
        CellValue value;
        int error = 0;  // the failure reading it, rethrown each time
        QString description;
    };
    mutable QHash<quint64, Shown> firstCells_;
};

// Opens the workbook, choosing the reader by the file's content (a zip package or an OLE
// compound file), not by its name. Fails with a readable description when the file is
// missing, is no workbook, is protected with a password, or has no worksheet to read.
std::unique_ptr<ExcelWorkbook> OpenWorkbook(const QString& path);

// "A" for 1, "XFD" for 16384.
QString ColumnName(int column);

// The texts a spreadsheet shows, in the fixed convention.
// A number as a spreadsheet shows it: fifteen significant digits, without trailing zeros
// ("12", not "12.0"; 0.58 for the double saved as 0.57999999999999996), "." as separator.
// The .xlsx and .xls readers write every number cell through it.
QString NumberText(double value);
// A date-time: "dd/MM/yyyy", with " HH:mm:ss" when it has a time of day; a time alone
// (no date part) as "HH:mm:ss".
QString DateText(const QDateTime& value, bool hasDate, bool hasTime);
// Days from 1899-12-30 to 1904-01-01: a serial of the 1904 date system plus this is the
// same day's serial in the 1900 system.
inline constexpr double kDays1904 = 1462;
// A serial date (days since 1899-12-30, the fraction being the time of day) under a date
// or time number format, as a date value reads: the date when the serial has a whole
// part, the time when it has a fraction.
QString SerialText(double serial);
// A number under an elapsed-time format ("[h]:mm"): its whole hours, as many as there are
// ("24:00:00" for 1), then minutes and seconds.
QString ElapsedText(double serial);
// A number as its format code shows it in a cell, digit for digit, from the section for
// the number's sign, its blanks at both ends left out. "General" (or "@", or no code)
// writes an integer whole (1234567890123456, 1000000000000000) and any other number at its
// 15 significant digits without an exponent (0.00001). A code's placeholders take the
// digits: integer ones filled from the right, the first taking any digits left over, "0"
// padding with a zero, "?" with a blank, "#" with nothing; decimals rounded and filled from
// the point, a trailing zero shown only by "0" ("?" a blank). Its texts (quoted, escaped
// with "\", or characters written as themselves: "-", "(", "/", a blank...) stand where the
// code writes them, between digits too ("000-000": 001-234); "_x" is a blank. Thousands
// commas, a percent, trailing commas (thousands), an exponent ("0.00E+00", "##0.0E+0" in
// multiples of three) and fractions ("# ?/?": 1 1/2, "?/?": 3/2, "# ??/16": 1  4/16, the
// nearest fraction whose denominator has the digits given, where every program shows it; a whole number's fraction
// blank, or "0/1" where the numerator has a "0") are written as the sheet shows them. A
// section with "@" shows texts, never a number ('@" kg"' shows 1234); a section a condition
// chooses ("[<=9999999]###-####;(###) ###-####": 555-1234) shows a number from zero up.
// `exact` false when the text would show digits the double does not keep: an integer from
// 2^53 on, or a fraction of 16 or more integer digits, written without an exponent. A code
// that shows no one text (a fill as wide as the column, a section a condition chooses for
// a negative number or for General, digits of another script; a point, a "#", a thousands
// separator, a fraction or the sign of one that spreadsheet programs write each its own
// way: LibreOffice takes the nearest fraction, Gnumeric one of its own, and a value whose
// fractions differ, or that is as near a tie as a double tells, is refused; nothing at
// all) gives no text, and `fault`
// says why, continuing "el número 12 no se lee como lo muestra la hoja: ".
QString ShownNumberText(double value, const QString& formatCode, bool* exact, QString* fault);
// A number under a date or time format as the sheet shows it ("yyyy-mm-dd": 2023-03-15,
// "[h]:mm": 36:00), the code's texts where it writes them. A code or a number that programs
// show each their own way gives no text, and `fault` says why: names of months and days and
// a. m./p. m. (each program writes them in its language), the computer's own date formats,
// "y" and "yyy", a date before March 1900, a negative time, a part of a second the format
// does not show that one program rounds and another cuts. `date1904`: the workbook counts
// its dates from 1904.
QString ShownDateText(double number, bool date1904, const QString& formatCode, QString* fault);
// A number written with at least `zeros` integer digits, as a format "000" shows it
// ("014" for 14 and 3 zeros).
QString PaddedNumberText(double value, int zeros);
// How a cell format shows its number: as a date, as elapsed time, or with its integer
// digits padded with zeros.
struct NumberLook {
    enum Kind : char { Plain, Date, Elapsed };
    Kind kind = Plain;
    char zeros = 0;  // Plain: the integer digits always shown ("000": 3)
    QString code;    // the format code (a built-in id's own): empty for "General", or for a date format of the computer's
    // The look of a cell format's number format id, given the codes the file defines by id:
    // a code the file defines holds over any built-in meaning of its id; an id it does not
    // define is the built-in one. Every reader resolves its formats here.
    static NumberLook Of(int numFmtId, const QHash<int, QString>& defined);
    // The look of a built-in id (kNoBuiltIn for none) with a format code.
    static NumberLook Of(int numFmtId, const QString& formatCode);
    // Why the number shows nothing a cell could hold: not finite (no spreadsheet keeps
    // one), or under a date or time format, no date or time of a spreadsheet (before
    // 1900, after 9999: "####"). Empty when it shows; continues "La celda C4 ...".
    QString Fault(double number, bool date1904) const;
    // Its text; only for a number without a fault.
    QString Text(double number, bool date1904) const;
    // The cell of that number as a reader gives it: its text, and what a text column takes.
    CellValue Cell(double number, bool date1904) const;
};
// The failure of a number cell whose number has that fault, naming the cell.
corvane::RuntimeError NumberFault(int row, int column, const QString& fault);
// A text of the workbook's XML with its escapes decoded: "_xHHHH_" is the character of
// that hexadecimal code ("_x000D_" a carriage return, "_x0009_" a tab), and "_x005F_"
// escapes an underscore, so that "_x005F_x000D_" reads "_x000D_".
QString DecodeEscapes(const QString& text);
// A boolean as a spreadsheet in Spanish shows it.
inline QString BoolText(bool value) { return value ? QStringLiteral("VERDADERO") : QStringLiteral("FALSO"); }
// The failure of a cell holding an error value ("#N/A"), naming the cell.
corvane::RuntimeError ErrorCell(int row, int column, const QString& error);

// The id of no built-in format: a format the file defines is read by its code alone.
inline constexpr int kNoBuiltIn = -1;
// Whether a number format shows a date or a time: the built-in ids 14 to 22, 27 to 36,
// 45 to 47 and 50 to 58, or a format code with d, m, y, h or s outside quoted text,
// escapes and brackets (elapsed "[h]" counts).
bool IsDateFormat(int numFmtId, const QString& formatCode);
// Whether a number format shows elapsed time, not a time of day: the built-in ids 45 to 47
// ("mm:ss", "[h]:mm:ss", "mm:ss.0"), or a format code with "[h]", "[mm]" or "[ss]".
bool IsElapsedFormat(int numFmtId, const QString& formatCode);
// The integer digits a format code always shows ("000" gives 3, "0.00" 1, "#,##0" 1).
int FormatZeros(const QString& formatCode);

}  // namespace transport::excel
