/*
 * Gives a keyed grid its columns and shared settings, and refills a drop-down column's value list
 * from the rows of a query.
 */
#include "KeyedGrid.h"

#include "BoxService.h"
#include "ModuleEngine.h"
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

void FillValueList(corvane::UnboundGrid& grid, const QString& column, const char* procedure, const QString& sql,
                   const char* valueColumn, const char* textColumn) {
    // Emptied before the query, so a refill never stacks onto the old entries; rows read before a
    // failure stay listed.
    grid.ClearValueList(column);
    corvane::GuardedRun(procedure, [&] {
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(sql);
        while (!rs->Eof()) {
            grid.AddValueListItem(column, rs->Value(valueColumn), rs->Value(textColumn).text());
            rs->MoveNext();
        }
        dl.Dispose(rs);
    });
    // Outside the guarded run, so the grid takes the list as it was built even when the read threw
    // part way.
    grid.ApplyColumns();
}

}  // namespace transport
