#pragma once
// The merged ranges of the sheet read. A spreadsheet shows a merged range's value (the
// value of its first, top-left cell) over every cell of the range, so the import reads
// it in each of them. Only the columns a template may use are kept.
#include <QString>
#include <vector>

namespace transport::excel {

struct MergedRange {
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;  // 1-based, inclusive
    QString Name() const;  // "A4:B5"
};

class MergedCells {
public:
    // Columns past this one are not kept: no template reaches them.
    static constexpr int kColumns = 256;
    // Far beyond the ranges of any workbook of waybills; a (range, column) pair counts once
    // for each column the range spans.
    static constexpr qsizetype kMaxRanges = 100'000, kMaxEntries = 2'000'000;

    // The sheet's ranges (corners in any order; a single cell is no range). Fails with the
    // reason (error 1004) past the bounds above, or when two ranges overlap: no spreadsheet
    // saves that, and which value a cell shows would be a guess.
    void Set(const std::vector<MergedRange>& ranges, const QString& path);
    // The range holding the cell, or null.
    const MergedRange* Find(int row, int column) const;
    bool Empty() const { return ranges_.empty(); }

private:
    std::vector<MergedRange> ranges_;
    std::vector<std::vector<int>> byColumn_;  // column -> its ranges (indexes), by first row
};

}  // namespace transport::excel
