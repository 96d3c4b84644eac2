#pragma once
// The records of an ".xls" workbook stream (BIFF5 and BIFF8), read by the import itself:
// the sheets with their visibility, the date system, whether the workbook is encrypted,
// each cell format's number format, the shared texts, and every cell of one sheet — texts,
// numbers with their cell format, formulas' stored results, booleans, error values — with
// its merged ranges. Every length the file states is checked against what the stream
// holds: a record, a text or a table that claims more than is there is read as far as it
// goes, never past it. No other library reads the stream.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

#include "MergedCells.h"

namespace transport::excel {

// The most the shared-text table may hold: texts and their characters. Each text costs
// some 60 bytes besides its characters (two bytes each), so these stay near 110 MB.
struct XlsLimits {
    qint64 sharedTexts = 1'000'000;
    qint64 sharedChars = 24'000'000;
};

class XlsRecords {
public:
    using Limits = XlsLimits;
    // The workbook's stream as it is stored; its globals are read now.
    explicit XlsRecords(QByteArray stream, Limits limits = {});

    // Whether the stream starts with the globals of a BIFF5 or BIFF8 workbook.
    bool Ok() const { return ok_; }
    // Whether the workbook is encrypted (a FILEPASS record): its records do not read.
    bool Encrypted() const { return encrypted_; }
    bool Date1904() const { return date1904_; }
    // Why the workbook is larger than any workbook of waybills (its shared texts past the
    // limits, as its table declares them or as they are read); empty when it is not. The
    // texts are not kept then.
    QString TooLarge() const { return tooLarge_; }

    struct Sheet {
        QString name;
        bool visible = true;
        bool worksheet = true;  // not a chart, macro or module sheet
        quint32 offset = 0;     // of its BOF record in the stream
    };
    const std::vector<Sheet>& Sheets() const { return sheets_; }

    // A cell of the sheet read.
    struct Cell {
        enum Kind : char { Number, Bool, Error, Text, Empty };
        Kind kind = Empty;
        quint16 xf = 0;    // the cell format
        double value = 0;  // Number; Bool: 0 or 1
        quint8 code = 0;   // Error: the error's code
        qint32 text = -1;  // Text: its place among the texts
    };
    enum class Read { Done, NoSheet, TooManyCells, Damaged };
    // Reads the cells of the sheet at `offset` (a worksheet's BOF record there, else
    // NoSheet), up to its own EOF: the records of a substream inside it (a chart's BOF to
    // its EOF) are none of its cells. Its records are counted before any cell is kept: more
    // than `maxCells` is TooManyCells. Damaged, with the detail in Damage(): a cell that
    // names a shared text the workbook lacks, a formula's text that ends before the length
    // it states, a sheet that reaches another sheet or the stream's end without its EOF.
    Read ReadSheet(quint32 offset, qsizetype maxCells);
    QString Damage() const { return damage_; }
    // The cell (0-based row and column); false when the sheet has none.
    bool Find(quint32 row, quint16 column, Cell* out) const;
    // The text of a Text cell, and whether the workbook holds it once for many cells (a
    // shared text).
    QString TextOf(const Cell& cell) const;
    bool Shared(const Cell& cell) const { return cell.text >= 0 && cell.text < sharedCount_; }
    // The first row after `row` (0-based) with a cell of the first `columns` columns that
    // shows something; -1 when none.
    qint64 NextFilledRow(quint32 row, int columns) const;
    // The sheet's merged ranges (1-based).
    const std::vector<MergedRange>& Merged() const { return merged_; }

    // The number format id a cell format shows its numbers with, and the format codes the
    // workbook defines (FORMAT records) by id.
    int XfCount() const { return int(xfFormats_.size()); }
    int FormatId(quint16 xf) const { return xf < xfFormats_.size() ? xfFormats_[xf] : 0; }
    const QHash<int, QString>& Formats() const { return formats_; }
    // "#N/A", "#DIV/0!", ... for an error's code.
    static QString ErrorText(quint8 code);

private:
    static quint32 key(quint32 row, quint16 column) { return row << 16 | column; }  // rows below 65,536
    // A cell as kept: 16 bytes, for the millions a sheet may hold.
    struct Stored {
        quint32 key;
        quint16 xf;
        Cell::Kind kind;
        quint8 code;
        union {
            double value;
            qint32 text;
        };
    };
    // Calls `visit(type, body, at, depth)` for each record from `offset` until its
    // substream's EOF (`at`: where the record starts; `depth`: 1 in the substream's own
    // records, more inside a substream it holds); true from `visit` stops.
    template <class Visit>
    void walk(quint32 offset, Visit visit) const;
    // A text of BIFF8 (with its flags) or BIFF5 (bytes of the workbook's code page) at
    // `at`, its length in `lengthBytes` bytes.
    QString string(const QByteArray& body, int at, int lengthBytes) const;
    QString bytes8(const QByteArray& bytes) const;  // BIFF5's 8-bit text
    void readShared(quint32 at);
    qint32 addText(QString text);
    // The text of the STRING record at `at` (a formula's result), with the CONTINUE records
    // that carry the rest of it; false when they end before its stated length.
    bool formulaText(qint64 at, QString* out) const;
    static Stored stored(quint32 key, const Cell& cell);
    static Cell cellOf(const Stored& s);

    QByteArray stream_;
    bool ok_ = false, biff8_ = true, encrypted_ = false, date1904_ = false;
    int codePage_ = 1252;
    std::vector<Sheet> sheets_;
    QHash<int, QString> formats_;
    std::vector<int> xfFormats_;
    std::vector<QString> texts_;  // the shared texts, then the sheet's own
    qint32 sharedCount_ = 0;
    std::vector<Stored> cells_;  // sorted by key
    std::vector<MergedRange> merged_;
    QString damage_, tooLarge_;
    Limits limits_;
};

}  // namespace transport::excel
