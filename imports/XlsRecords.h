#pragma once
// The records of an ".xls" workbook stream (BIFF5 and BIFF8) that tell what a sheet
// shows and FreeXL does not hand over: which sheets are hidden, each cell format's number
// format, and the value of every cell that is no plain text — numbers with their cell
// format, the stored result of a formula, booleans and error values. Texts of text cells
// stay FreeXL's to read.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace transport::excel {

class XlsRecords {
public:
    // The workbook's stream as it is stored; its globals are read now.
    explicit XlsRecords(QByteArray stream);

    struct Sheet {
        QString name;
        bool visible = true;
        quint32 offset = 0;  // of its BOF record in the stream
    };
    const std::vector<Sheet>& Sheets() const { return sheets_; }

    // A cell of the sheet read, other than a text cell.
    struct Cell {
        enum Kind : char { Number, Bool, Error, Text, Empty };
        Kind kind = Empty;
        quint16 xf = 0;   // the cell format
        double value = 0;  // Number; Bool: 0 or 1
        quint8 code = 0;  // Error: the error's code
    };
    // Reads the cells of the sheet at `offset`; false (and no more read) past `maxCells`.
    bool ReadSheet(quint32 offset, qsizetype maxCells);
    // The cell (0-based row and column); false when the sheet has none but, maybe, a text.
    bool Find(quint32 row, quint16 column, Cell* out) const;
    // The text a formula gave (a Text cell).
    QString FormulaText(quint32 row, quint16 column) const { return formulaTexts_.value(key(row, column)); }
    // The number format code a cell format shows its numbers with, and its built-in id.
    int XfCount() const { return int(xfFormats_.size()); }
    int FormatId(quint16 xf) const { return xf < xfFormats_.size() ? xfFormats_[xf] : 0; }
    QString FormatCode(quint16 xf) const { return formats_.value(FormatId(xf)); }
    // "#N/A", "#DIV/0!", ... for an error's code.
    static QString ErrorText(quint8 code);
    // Each sheet's declared rows and columns, from its DIMENSIONS record (none: 0, 0).
    void DeclaredSize(quint32 offset, quint32* rows, quint32* columns) const;

private:
    static quint32 key(quint32 row, quint16 column) { return row << 16 | column; }  // rows below 65,536
    struct Stored {
        quint32 key;
        Cell cell;
    };
    // Calls `visit(type, body)` for each record from `offset` until its substream's EOF;
    // true from `visit` stops.
    template <class Visit>
    void walk(quint32 offset, Visit visit) const;
    QString string(const QByteArray& body, int at, int lengthBytes) const;

    QByteArray stream_;
    bool biff8_ = true;
    std::vector<Sheet> sheets_;
    QHash<int, QString> formats_;
    std::vector<int> xfFormats_;
    std::vector<Stored> cells_;  // sorted by key
    QHash<quint32, QString> formulaTexts_;
};

}  // namespace transport::excel
