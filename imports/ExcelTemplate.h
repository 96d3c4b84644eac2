#pragma once
// The workbook's import template: section, group and field names in rows 1 to 3, one
// column per field (at most 200), one record per row from row 4 with its ID in column A.
// The header pass maps every recognised field to its column; a record keeps one row's
// texts by column.
#include <QHash>
#include <QString>
#include <QVector>

#include "ExcelWorkbook.h"

namespace transport::excel {

// Columns the template may use: A to GR.
constexpr int kMaxColumns = 200;

// The key of a recognised field: section, the group as the reader names it, and field,
// joined by "|" ("Ubicaciones|Domicilio Origen|Calle"). Goods fields whose group is empty
// are filed under "Mercancia", road and sea fields under "General"; the customs-document
// column is "Mercancias|Pedimentos|*" and the weight unit "Mercancias|*|UnidadPeso".
QString FieldKey(const QString& section, const QString& group, const QString& field);
// The key of a header triple (trimmed texts), or empty text when the reader does not
// recognise it. Names are compared exactly: case, accents and inner blanks count.
QString Recognise(const QString& section, const QString& group, const QString& field);

struct HeaderMap {
    QHash<QString, int> columns;  // field key -> column; a field the header lacks is absent
    QHash<int, QString> headers;  // column -> "'Field' (Section / Group)", for messages
    int lastColumn = 0;           // the last field column (0: no fields)
    bool tooWide = false;         // a field column past kMaxColumns; the pass stopped there
    // The first field named by two columns (0: none): which of them the user meant is
    // anybody's guess, so the import refuses the workbook naming both.
    int repeated = 0, repeatedAgain = 0;
    int Column(const QString& key) const { return columns.value(key, 0); }
};

// Reads rows 1 to 3 from column A until a column whose three cells are all empty. A blank
// section or group cell continues the one to its left; a new section clears group and
// field, a new group clears the field. A field in two columns sets `repeated` (the
// right-most is mapped). Stops at column kMaxColumns: a further field column sets tooWide.
HeaderMap HeaderPass(const ExcelWorkbook& book);

// What one run keeps at most, far beyond any real workbook of waybills, so that no file
// takes the machine's memory: record rows, goods lines of one waybill, and characters of
// the texts read (a text the workbook holds once counts nothing).
struct ReadLimits {
    int records = 10'000;
    int goodsLines = 5'000;
    qint64 textChars = 32'000'000;
};

// One record row's texts by column (0 to kMaxColumns; entry 0 is always empty).
class Record {
public:
    Record() : cells_(kMaxColumns + 1), errors_(kMaxColumns + 1), merged_(kMaxColumns + 1) {}
    // Reads columns 1 to lastColumn of the row as the sheet shows them (a merged range's
    // value in each of its cells); false when columns B onwards are all empty (the end of
    // the records). A cell holding an error value (#N/A) is kept as the reason it cannot be
    // read, and counts as filled.
    bool Read(const ExcelWorkbook& book, int row, int lastColumn);
    QString Text(const HeaderMap& map, const QString& key) const { return cells_[map.Column(key)].text; }
    QString Column(int c) const { return TextAt(c); }
    // The same, without a copy: valid until the next Read.
    const QString& TextAt(int c) const { return c >= 0 && c <= kMaxColumns ? cells_[c].text : none(); }
    const CellValue& CellAt(int c) const {
        static const CellValue empty;
        return c >= 0 && c <= kMaxColumns ? cells_[c] : empty;
    }
    const QString& ErrorAt(int c) const { return c >= 0 && c <= kMaxColumns ? errors_[c] : none(); }
    CellValue Cell(int c) const { return c >= 0 && c <= kMaxColumns ? cells_[c] : CellValue(); }
    // Why the cell of column c cannot be read; empty for a readable cell.
    QString Error(int c) const { return c >= 0 && c <= kMaxColumns ? errors_[c] : QString(); }
    int Row() const { return row_; }
    // The merged range that shows the cell of column c; null for a cell of none. It lives
    // as long as the workbook read.
    const MergedRange* Merged(int c) const { return c >= 0 && c <= kMaxColumns ? merged_[c] : nullptr; }

private:
    static const QString& none() {
        static const QString empty;
        return empty;
    }
    QVector<CellValue> cells_;
    QVector<QString> errors_;
    QVector<const MergedRange*> merged_;
    int row_ = 0;
};

}  // namespace transport::excel
