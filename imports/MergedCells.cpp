/*
 * Validates a sheet's merged ranges and indexes them by column so that a cell lookup finds its
 * range with one binary search. Set swaps corners into order, drops single cells, ranges starting
 * before row or column 1 and ranges starting past kColumns, and clips the last column to kColumns.
 * It then sorts each column's range indexes by first row and rejects overlaps. Find depends on
 * that sorted, non-overlapping order, so Set must run first; before that Find returns null because
 * ranges_ is empty.
 */
#include "MergedCells.h"

#include <algorithm>

#include "ExcelWorkbook.h"

namespace transport::excel {

namespace {
[[noreturn]] void fail(const QString& description) { throw corvane::RuntimeError(1004, description); }
}  // namespace

QString MergedRange::Name() const {
    return ColumnName(firstColumn) + QString::number(firstRow) + QLatin1Char(':') + ColumnName(lastColumn) +
           QString::number(lastRow);
}

void MergedCells::Set(const std::vector<MergedRange>& ranges, const QString& path) {
    ranges_.clear();
    // There are kColumns + 1 slots so that a 1-based column number indexes its slot directly; slot
    // 0 stays empty.
    byColumn_.assign(kColumns + 1, {});
    const auto tooMany = [&path]() {
        fail(QStringLiteral("El libro '%1' combina celdas en más de %2 rangos; un libro de cartas porte no lleva "
                            "tantos. Separe las celdas combinadas en Excel e impórtelo de nuevo.")
                 .arg(path)
                 .arg(kMaxRanges));
    };
    qsizetype entries = 0;
    for (MergedRange r : ranges) {
        if (r.firstRow > r.lastRow) std::swap(r.firstRow, r.lastRow);
        if (r.firstColumn > r.lastColumn) std::swap(r.firstColumn, r.lastColumn);
        if (r.firstRow < 1 || r.firstColumn < 1) continue;
        if (r.firstRow == r.lastRow && r.firstColumn == r.lastColumn) continue;
        if (r.firstColumn > kColumns) continue;
        // The check runs before the range is added, so a range that would be past kMaxRanges
        // throws.
        if (qsizetype(ranges_.size()) >= kMaxRanges) tooMany();
        const int last = std::min(r.lastColumn, kColumns);
        // Counts one entry per column spanned after clipping: A1:C2 adds 3, and a range from
        // column 250 to 300 adds 7.
        entries += last - r.firstColumn + 1;
        if (entries > kMaxEntries) tooMany();
        for (int c = r.firstColumn; c <= last; ++c) byColumn_[size_t(c)].push_back(int(ranges_.size()));
        ranges_.push_back(r);
    }
    for (std::vector<int>& column : byColumn_) {
        std::sort(column.begin(), column.end(),
                  [this](int a, int b) { return ranges_[size_t(a)].firstRow < ranges_[size_t(b)].firstRow; });
        for (size_t i = 1; i < column.size(); ++i) {
            const MergedRange &before = ranges_[size_t(column[i - 1])], &after = ranges_[size_t(column[i])];
            // Within one column the indexes are sorted by first row, so comparing neighbours
            // catches every overlap. This includes two ranges with the same first row.
            if (after.firstRow <= before.lastRow)
                fail(QStringLiteral("El libro '%1' tiene celdas combinadas que se superponen (%2 y %3); Excel no guarda "
                                    "un libro así. Separe esas celdas en Excel e impórtelo de nuevo.")
                         .arg(path, before.Name(), after.Name()));
        }
    }
}

const MergedRange* MergedCells::Find(int row, int column) const {
    if (ranges_.empty() || column < 1 || column > kColumns) return nullptr;
    const std::vector<int>& in = byColumn_[size_t(column)];
    // The last range that starts at the row or above it.
    const auto it = std::upper_bound(in.begin(), in.end(), row,
                                     [this](int r, int index) { return r < ranges_[size_t(index)].firstRow; });
    if (it == in.begin()) return nullptr;
    const MergedRange& range = ranges_[size_t(*(it - 1))];
    return row <= range.lastRow ? &range : nullptr;
}

}  // namespace transport::excel
