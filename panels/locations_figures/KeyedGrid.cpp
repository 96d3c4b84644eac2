#include "KeyedGrid.h"

#include "Twips.h"

namespace transport {

void SetUpKeyedGrid(corvane::UnboundGrid& grid, std::initializer_list<KeyedGridColumn> columns) {
    for (const KeyedGridColumn& c : columns) {
        corvane::GridColumn col;
        col.Key = c.key;
        col.Caption = QString::fromUtf8(c.caption);
        col.Visible = c.shown;
        col.Edit = c.edit;
        col.Width = c.width;
        if (col.Edit == corvane::GridEdit::Date) col.Format = "dd/mm/yyyy hh:nn";
        grid.AddColumn(col);
    }
    grid.SetAllowAddNew(true);
    grid.SetAllowDelete(true);
    grid.SetMultiSelect(true);
    grid.SetColors(0xF5F5F5, 0x793F0F);
    grid.SetRowHeight(17);
    grid.SetHeaderHeight(Px(285));
}

}  // namespace transport
