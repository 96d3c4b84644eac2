#pragma once
// The unbound grids of the panels and dialogs over one keyed collection of the document:
// row r is the collection's r-th item and each column's key is the item field it
// shows (Value by name). A removed stored item leaves its key and ID in the owner's
// companion collection, which the document's save deletes; a new one leaves nothing.
#include <QList>
#include <QPair>
#include <QString>

#include "InputRules.h"
#include "UnboundGrid.h"
#include "Variant.h"

namespace transport::modegrid {

// Fills a list column from one group of the code lists (value ItemData, text
// ItemValue, in the group's order); a failure shows its box under title and keeps the
// entries added so far.
void FillValueList(corvane::UnboundGrid* grid, const QString& key, const QString& group, const QString& title);
// The code (Custom1) of the list entry with that ItemData; empty when there is none.
QString CodeOfItem(const QString& group, const corvane::Variant& itemData);

// Row r's cells; a cell that fails to read stays empty, and the grid then keeps an edit of
// the row from being written back.
template <class C>
void Read(corvane::UnboundGrid& grid, const C& items, int row, corvane::GridRow& cells) {
    if (grid.ItemCount() <= 0 || items.Count() < row) return;
    auto item = items.Item(row);
    if (!item) return;
    corvane::ReadCells(grid, *item, cells);
}

// Writes one cell into its item field; a typed text the field cannot take fails with a
// message that names the column and the text. A number field takes a typed number by the
// rule of every number box (comma thousands, point decimals, no more decimals than the SAT
// keeps, none in a whole number, above zero where the SAT wants it so); a text field as the
// SAT's type of its attribute reads it (blanks it collapses taken off, a code in capitals)
// and only when that type takes it.
// An item type whose fields read typed text in a way of their own (the goods line, whose
// dialog reads its boxes the same way) declares TypedCell for it beside the type.
template <class Item>
corvane::Variant TypedCell(const Item& item, const QString& key, const QString& caption, const corvane::Variant& cell) {
    return corvane::SatTypedValue(cell, item.Value(corvane::Variant(key)).type(), caption, key);
}

template <class Item>
void SetCell(corvane::UnboundGrid& grid, Item& item, int column, const corvane::Variant& cell) {
    const QString key = grid.Column(column).Key;
    const QString caption = grid.Column(column).Caption;
    const corvane::Variant value = TypedCell(item, key, caption, cell);
    try {
        item.SetValue(corvane::Variant(key), value);
    } catch (const corvane::RuntimeError& e) {
        if (e.Number() != corvane::RuntimeError::TypeMismatch && e.Number() != corvane::RuntimeError::Overflow) throw;
        throw corvane::RuntimeError(e.Number(), corvane::NotConvertibleText(cell.text(), grid.Column(column).Caption));
    }
}

// The item at row r gets every cell but those the grid locks for that row (a value the
// item derives, which it must not take as its own). The row is taken whole or not at
// all: when a cell fails, the cells set before it get their values back.
template <class C>
void Update(corvane::UnboundGrid& grid, const C& items, int row, const corvane::GridRow& cells) {
    if (grid.ItemCount() <= 0) return;
    auto item = items.Item(row);
    if (!item) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    QList<QPair<int, corvane::Variant>> before;
    try {
        for (int i = 1; i <= grid.ColumnCount() && i <= cells.size(); ++i) {
            if (grid.IsCellLocked(row, grid.Column(i).Key)) continue;
            before.append({i, item->Value(corvane::Variant(grid.Column(i).Key))});
            SetCell(grid, *item, i, cells[i - 1]);
        }
    } catch (const std::exception&) {
        for (const auto& [i, value] : before) {
            try {
                item->SetValue(corvane::Variant(grid.Column(i).Key), value);
            } catch (const std::exception&) {
                // On error, go on: a value read from the item goes back into it; one that does
                // not is left as the failed edit set it, and the edit is refused anyway.
            }
        }
        throw;
    }
}

// A new item under "IDNew"; the cells from firstColumn on (2 leaves the ID out). A cell
// that fails takes the new item away again: the row is added whole or not at all.
template <class C>
void Add(corvane::UnboundGrid& grid, C& items, const corvane::GridRow& cells, int firstColumn = 2) {
    QString key = QStringLiteral("IDNew");
    auto item = items.Add(key);
    try {
        for (int i = firstColumn; i <= grid.ColumnCount() && i <= cells.size(); ++i)
            SetCell(grid, *item, i, cells[i - 1]);
    } catch (const std::exception&) {
        items.Remove(items.Count());
        throw;
    }
}

template <class C>
void Delete(C& items, C& deleted, int row) {
    auto item = items.Item(row);
    if (!item) throw corvane::RuntimeError(5, "Invalid procedure call or argument");
    if (item->ID > 0) {
        auto placeholder = deleted.Add(item->Key);
        placeholder->ID = item->ID;
    }
    items.Remove(row);
}

// Every item's Value 1..columns, in collection order; empty values add nothing.
template <class C>
QString Values(const C& items, int columns) {
    QString out;
    for (const auto& item : items)
        for (int i = 1; i <= columns; ++i) out += item->Value(corvane::Variant(int32_t(i))).text();
    return out;
}

}  // namespace transport::modegrid
