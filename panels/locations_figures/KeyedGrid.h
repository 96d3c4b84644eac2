#pragma once
// The grids of the location and figure panels and of the figure dialog: a keyed
// collection shown one item a row, the grid's columns named after the item's fields.
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>

#include "ModuleContext.h"
#include "UnboundGrid.h"

namespace transport {

struct KeyedGridColumn {
    const char* key;
    const char* caption;
    bool shown;
    corvane::GridEdit edit;
    int width;
};

// Adds the columns (a date column shows the day and the time), then the look these
// grids share: rows added and deleted in the grid, several selected at once, the colours
// and the heights.
void SetUpKeyedGrid(corvane::UnboundGrid& grid, std::initializer_list<KeyedGridColumn> columns);

// Refills the list of a drop-down column from a query's value and text columns; a failed
// read shows the procedure's box and keeps what was listed, and the grid takes the list.
void FillValueList(corvane::UnboundGrid& grid, const QString& column, const char* procedure, const QString& sql,
                   const char* valueColumn, const char* textColumn);

// Reads and writes a keyed collection through its grid. A row read shows the item as it
// is; a row added becomes a new item ("IDNew") from the cells after the ID column; an
// edited row goes back cell by cell; a deleted stored item goes as a placeholder (its key
// and ID) into the companion collection, or, without one, to Dropped.
template <class Items>
class KeyedGridBinding {
public:
    using Item = std::decay_t<decltype(*std::declval<Items&>().Item(1))>;

    // items (and deleted, when given) are the owner's: the binding follows what they hold.
    explicit KeyedGridBinding(std::shared_ptr<Items>& items, std::shared_ptr<Items>* deleted = nullptr)
        : items_(items), deleted_(deleted) {}

    void Attach(corvane::UnboundGrid* grid) {
        grid_ = grid;
        grid->UnboundReadData = [this](int row, corvane::GridRow& cells) { read(row, cells); };
        grid->UnboundAddNew = [this](const corvane::GridRow& cells) {
            if (!items_) ThrowObjectNotSet();
            write(*items_->Add("IDNew"), cells, 2);
        };
        grid->UnboundUpdate = [this](int row, const corvane::GridRow& cells) {
            if (grid_->ItemCount() <= 0 || !items_) return;
            auto item = items_->Item(row);
            if (!item) ThrowObjectNotSet();
            write(*item, cells, 1);
        };
        grid->UnboundDelete = [this](int row) { remove(row); };
    }

    // After an added or edited row was written into its item.
    std::function<void(Item&)> Written;
    // A deleted stored item's key and ID, where there is no companion collection.
    std::function<void(const QString& key, int32_t id)> Dropped;

private:
    void read(int row, corvane::GridRow& cells) {
        if (grid_->ItemCount() <= 0 || !items_ || row > items_->Count()) return;
        auto item = items_->Item(row);
        if (!item) return;
        corvane::ReadCells(*grid_, *item, cells);
    }
    void write(Item& item, const corvane::GridRow& cells, int first) {
        for (int c = first; c <= grid_->ColumnCount(); ++c)
            item.SetValue(corvane::Variant(grid_->Column(c).Key), cells[c - 1]);
        if (Written) Written(item);
    }
    void remove(int row) {
        if (!items_ || (deleted_ && !*deleted_)) ThrowObjectNotSet();
        auto item = items_->Item(row);
        if (!item) throw corvane::RuntimeError(5, "Invalid procedure call or argument");
        if (item->ID > 0) {
            const QString key = item->Key.isEmpty() ? "ID" + QString::number(item->ID) : item->Key;
            if (deleted_) (*deleted_)->Add(key)->ID = item->ID;
            else if (Dropped) Dropped(key, item->ID);
        }
        items_->Remove(row);
    }

    std::shared_ptr<Items>& items_;
    std::shared_ptr<Items>* deleted_;
    corvane::UnboundGrid* grid_ = nullptr;
};

}  // namespace transport
