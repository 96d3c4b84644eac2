#pragma once
// Stand-in for the editable grid the panels and dialogs run in unbound mode: the grid
// holds no data of its own. The owner says how many items there are; the grid asks
// for each row's cells (read), and reports a committed new row (add), a committed
// edited row (update) and each deleted row (delete), rows counted from 1 in the
// owner's collection order. Above the rows sits the new-record line (row 0) while
// adding is allowed; what is typed there stays readable by column key until it is
// committed. Columns are addressed by key or by 1-based position.
//
// An edit is committed when the current row changes, on Update() and on Refresh(); a
// save and a change check commit every grid of the window first (CommitGridEdits). An
// edit the owner refuses stays in progress and keeps its row current until it is fixed.
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>
#include <exception>
#include <functional>

#include "Variant.h"

class QTableView;

namespace corvane {

class UnboundGridModel;

enum class GridEdit {
    Text,      // typed
    None,      // read-only
    DropDown,  // picked from the column's value list (value, text); the cell holds the value
    Date,      // a date-time editor; the cell holds a date-time
    Button,    // read-only, with a button in the cell (ButtonClick)
};

struct GridColumn {
    QString Key;
    QString Caption;
    bool Visible = true;
    int Width = 100;  // pixels
    GridEdit Edit = GridEdit::Text;
    QString Format;   // display mask of a date column ("dd/mm/yyyy hh:nn")
    QList<QPair<Variant, QString>> ValueList;
};

using GridRow = QVector<Variant>;  // cells by 0-based column index

class PLATFORM_EXPORT UnboundGrid : public QWidget {
    Q_OBJECT
public:
    explicit UnboundGrid(QWidget* parent = nullptr);
    ~UnboundGrid() override;

    // The title of the boxes about this grid's rows: what the clerk sees the grid called
    // (the window's title when none is given), never its object name.
    void SetTitle(const QString& title) { title_ = title; }
    QString Title() const;

    // --- Columns (positions from 1)
    int AddColumn(const GridColumn& column);
    int ColumnCount() const;
    // 0 when no column has that key (case-insensitive).
    int ColumnIndex(const QString& key) const;
    GridColumn& Column(int position);
    GridColumn& Column(const QString& key);
    // Re-applies captions, widths, visibility and edit kinds after the caller changed them.
    void ApplyColumns();
    void ClearValueList(const QString& key);
    void AddValueListItem(const QString& key, const Variant& value, const QString& text);
    // The text the value list gives a value; the value's own text when none matches.
    QString ListText(int position, const Variant& value) const;

    // --- Rows
    // Sets the number of item rows; an edit in progress is dropped (the owner changed
    // the collection outside the grid). The rows are read again.
    void SetItemCount(int count);
    int ItemCount() const;
    // Commits an edit in progress, then reads every row again.
    void Refresh();
    // Commits an edit in progress (new row: add; item row: update). False when the owner
    // refused it: the edit stays in progress, shown as typed, and its row stays current;
    // the refusal is shown once for each edit.
    bool Update();
    // The same before the window's record is saved: a refusal is shown every time, since
    // it stops the save.
    bool CommitForSave();

    // Unbound callbacks. Each failure they raise is reported under the grid's name and
    // leaves the grid usable.
    std::function<void(int row, GridRow& cells)> UnboundReadData;
    std::function<void(const GridRow& cells)> UnboundAddNew;
    std::function<void(int row, const GridRow& cells)> UnboundUpdate;
    std::function<void(int row)> UnboundDelete;

    // --- Permissions and settings
    void SetAllowAddNew(bool on);
    bool AllowAddNew() const { return allowAddNew_; }
    void SetAllowDelete(bool on) { allowDelete_ = on; }
    bool AllowDelete() const { return allowDelete_; }
    // Whether the cells of the item rows may be edited (the new-record line follows AllowAddNew).
    void SetAllowEdit(bool on);
    bool AllowEdit() const { return allowEdit_; }
    // Whether one cell of an item row is read-only although its column is editable (a
    // value the row derives from elsewhere); asked as the cell is shown and edited. The
    // new-record line is never asked. None when unset.
    std::function<bool(int row, const QString& key)> CellLocked;
    bool IsCellLocked(int row, const QString& key) const;
    void SetMultiSelect(bool on);
    bool MultiSelect() const;
    // A question asked (Yes/No, question icon) before rows are deleted; none when empty.
    void SetDeleteConfirmation(const QString& text, const QString& title);
    void SetColors(long headerAndBackBgr, long gridLinesBgr);
    void SetRowHeight(int px);
    void SetHeaderHeight(int px);

    // --- Current row: -1 none, 0 the new-record line, 1.. an item row
    int Row() const;
    void SetRow(int row);
    int Col() const;  // 1-based column of the current cell; 0 none
    // A cell of the current row (by key), as shown: the edit in progress included.
    Variant Value(const QString& key) const;
    // Writes a cell of the current row into the edit in progress (committed with the row).
    void SetValue(const QString& key, const Variant& value);
    // A cell of any row, as shown.
    Variant CellValue(int row, int position) const;
    QString CellText(int row, int position) const;
    // The selected rows, ascending (the new-record line excluded).
    QList<int> SelectedRows() const;

    // --- What a user does (the view calls these; tests drive them too)
    // Types or picks a value into a cell of a row; the row becomes current.
    void EditCell(int row, const QString& key, const Variant& value);
    // Deletes the selected item rows after the confirmation, if any; false when nothing
    // was deleted (not allowed, nothing selected, or declined).
    bool DeleteSelected();
    // Makes the row current and raises DblClick. An edit of an item row is committed
    // first, so the owner works on what the row shows; what is typed in the new-record
    // line stays readable by key (Value).
    void DoubleClick(int row);

    QTableView* View() const { return view_; }

signals:
    void DblClick();
    // A value picked from a column's list (column position, the entry's value).
    void ListSelected(int column, const corvane::Variant& value);
    void ButtonClick(int column);
    void SelectionChange();
    void RowColChange(int lastRow, int lastCol);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class UnboundGridModel;
    void report(const std::exception& e);
    // An open cell editor hands its value to the row's edit.
    void finishEditor();
    void onCurrentChanged(int lastRow, int lastCol);
    // Return on the new-record line with nothing typed in it: the entry of a new line
    // begins, in the editor of its current cell or of its first cell that takes typing.
    void startNewLine();

    UnboundGridModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    bool allowAddNew_ = true;
    bool allowDelete_ = true;
    bool allowEdit_ = true;
    QString title_;
    bool quiet_ = false;  // the grid moves its own current row: no notifications
    QString confirmText_, confirmTitle_;
};

// Commits the edits in progress inside root (root included): the box being edited, whose
// leave runs as a move of the focus would (TakeEditedBox), then every grid's typed cell
// whose row was not left, or typed new-record line. Run before a window is saved or asked
// whether it changed, so that no typed value is lost or missed. False, after the box or the
// grid showed why, when an edit could not be committed: a save must stop there.
PLATFORM_EXPORT bool CommitGridEdits(QWidget* root);

// Reads one row's cells from an item that offers Value(key), column by column: a cell that
// fails stays empty and the others are still read; the first failure is raised at the end,
// so that the grid knows the row was not read whole and refuses to write an edit of it back.
template <class Item>
void ReadCells(UnboundGrid& grid, const Item& item, GridRow& cells) {
    std::exception_ptr failed;
    for (int i = 1; i <= grid.ColumnCount() && i <= cells.size(); ++i) {
        try {
            cells[i - 1] = item.Value(Variant(grid.Column(i).Key));
        } catch (const std::exception&) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
}

}  // namespace corvane
