#include "UnboundGrid.h"

#include "SectionTyping.h"
#include "StoredBoxes.h"

#include <QHash>

#include <QAbstractTableModel>
#include <QBrush>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "BoxService.h"
#include "EditedBox.h"
#include "InputRules.h"
#include "TextSearch.h"

namespace corvane {

namespace {

QColor bgrColor(long bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

constexpr long kLockedCellColor = 16773864;  // (232, 242, 255), the colour of locked fields

// "dd/mm/yyyy hh:nn" (the grid's masks, "n" for minutes) as a Qt display format.
QString qtDateFormat(const QString& mask) {
    QString out;
    for (QChar c : mask.toLower()) {
        if (c == 'm') out += 'M';
        else if (c == 'n') out += 'm';
        else if (c == 'h') out += 'H';
        else out += c;
    }
    return out.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm") : out;
}

bool sameValue(const Variant& a, const Variant& b) {
    if (a.isNull() || a.isEmpty() || b.isNull() || b.isEmpty()) return a.text() == b.text();
    if (a.isNumeric() && b.isNumeric()) return a.toDouble() == b.toDouble();
    return a.text() == b.text();
}

}  // namespace

// ---------------------------------------------------------------- model

class UnboundGridModel : public QAbstractTableModel {
public:
    explicit UnboundGridModel(UnboundGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    QVector<GridColumn> columns;
    int itemCount = 0;
    QVector<GridRow> cache;  // item rows 1..itemCount at 0..
    QHash<int, QString> unread;  // rows whose read failed, with why
    GridRow newRow;          // what is typed in the new-record line
    int editRow = -1;        // the row whose edit is in progress
    GridRow editBuf;
    bool editReported = false;  // the owner's refusal of the edit in progress was shown

    int firstRow() const { return grid_->allowAddNew_ ? 0 : 1; }
    int gridRow(int modelRow) const { return modelRow + firstRow(); }
    int modelRow(int gridRow) const { return gridRow - firstRow(); }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : itemCount + (grid_->allowAddNew_ ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }

    GridRow blank() const { return GridRow(columns.size()); }

    GridRow rowValues(int row) const {
        if (row == editRow && row >= 0) return editBuf;
        if (row == 0) return newRow.size() == columns.size() ? newRow : blank();
        if (row >= 1 && row <= cache.size()) return cache[row - 1];
        return blank();
    }

    Variant cell(int row, int col) const {
        const GridRow r = rowValues(row);
        return col >= 0 && col < r.size() ? r[col] : Variant();
    }

    QString display(int row, int col) const {
        const Variant v = cell(row, col);
        const GridColumn& c = columns[col];
        if (c.Edit == GridEdit::DropDown) {
            // A list column whose value is 0 and names no entry has nothing chosen.
            const QString text = grid_->ListText(col + 1, v);
            return v.isNumeric() && !v.isEmpty() && v.toDouble() == 0 && text == v.text() ? QString() : text;
        }
        if (c.Edit == GridEdit::Date && !v.isNull() && !v.isEmpty()) {
            try {
                return v.toDate().toString(qtDateFormat(c.Format));
            } catch (const std::exception&) {
                return v.text();
            }
        }
        // A stored number with every digit it holds, as the boxes show one.
        return StoredText(v);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int row = gridRow(index.row());
        if (role == Qt::DisplayRole) return display(row, index.column());
        if (role == Qt::EditRole) return cell(row, index.column()).toQVariant();
        // A locked cell looks read-only, as the panels colour their locked boxes.
        if (role == Qt::BackgroundRole && grid_->IsCellLocked(row, columns[index.column()].Key))
            return QBrush(bgrColor(kLockedCellColor));
        if (role == Qt::TextAlignmentRole) {
            const Variant v = cell(row, index.column());
            if (columns[index.column()].Edit == GridEdit::Text && (v.type() == VarType::Double ||
                                                                   v.type() == VarType::Long ||
                                                                   v.type() == VarType::Integer))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return section < columns.size() ? columns[section].Caption : QString();
        return gridRow(section) == 0 ? QStringLiteral("*") : QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const GridEdit e = columns[index.column()].Edit;
        const int row = gridRow(index.row());
        const bool editable = row == 0 ? grid_->allowAddNew_ : grid_->allowEdit_;
        if (editable && e != GridEdit::None && e != GridEdit::Button &&
            !grid_->IsCellLocked(row, columns[index.column()].Key))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        Variant v = Variant::fromQVariant(value);
        if (v.type() == VarType::String && v.toString().isEmpty()) v = Variant::Null();
        grid_->EditCell(gridRow(index.row()), columns[index.column()].Key, v);
        return true;
    }

    void readAll() {
        cache = QVector<GridRow>(itemCount, blank());
        unread.clear();
        for (int r = 1; r <= itemCount; ++r) readRow(r);
    }
    void readRow(int r) {
        if (r < 1 || r > cache.size()) return;
        GridRow cells = blank();
        unread.remove(r);
        try {
            if (grid_->UnboundReadData) grid_->UnboundReadData(r, cells);
        } catch (const std::exception& e) {
            // A row that fails to read shows what was read; it is marked, so that an edit of
            // it is not written back with the cells that could not be read.
            unread.insert(r, ErrorDescription(e));
        }
        cells.resize(columns.size());
        cache[r - 1] = cells;
    }

    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

    // False when the edit of another row could not be committed: it stays in progress.
    bool beginEdit(int row) {
        if (editRow == row) return true;
        if (!commit()) return false;
        editRow = row;
        editReported = false;
        editBuf = row == 0 ? (newRow.size() == columns.size() ? newRow : blank())
                           : (row >= 1 && row <= cache.size() ? cache[row - 1] : blank());
        return true;
    }

    void dropEdit() {
        editRow = -1;
        editBuf.clear();
        editReported = false;
    }

    // Passes the edit in progress to the owner: a new row is added, an item row updated.
    // False when the owner refused it: the edit then stays in progress, so the row still
    // shows what was typed and the next commit (the save's) tries it again. A refusal is
    // reported once per edit unless announce asks for it again (a save that it stops).
    bool commit(bool announce = false) {
        if (editRow < 0) return true;
        const int row = editRow;
        const GridRow cells = editBuf;
        const bool wasReported = editReported;
        dropEdit();
        auto refused = [&](const std::exception& e) {
            if (announce || !wasReported) grid_->report(e);
            editRow = row;
            editBuf = cells;
            editReported = true;
            if (row <= itemCount)
                emit dataChanged(index(modelRow(row), 0), index(modelRow(row), columnCount() - 1));
            return false;
        };
        if (row == 0) {
            if (!grid_->UnboundAddNew) {
                newRow = blank();
                return true;
            }
            try {
                grid_->UnboundAddNew(cells);
            } catch (const std::exception& e) {
                return refused(e);
            }
            newRow = blank();
            beginInsertRows({}, rowCount(), rowCount());
            ++itemCount;
            cache.append(blank());
            endInsertRows();
            readAll();
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            return true;
        }
        if (row > itemCount) return true;
        if (unread.contains(row)) {
            // Nothing of the row can be written over what was not read: the edit goes, and
            // whoever committed it learns that it was not stored.
            grid_->report(RuntimeError(5, QStringLiteral("La fila %1 no se pudo leer completa (%2); el cambio no se "
                                                         "guardó, para no escribir sobre lo que no se leyó.")
                                              .arg(row)
                                              .arg(unread.value(row))));
            readRow(row);
            emit dataChanged(index(modelRow(row), 0), index(modelRow(row), columnCount() - 1));
            return false;
        }
        try {
            if (grid_->UnboundUpdate) grid_->UnboundUpdate(row, cells);
        } catch (const std::exception& e) {
            return refused(e);
        }
        readRow(row);
        emit dataChanged(index(modelRow(row), 0), index(modelRow(row), columnCount() - 1));
        return true;
    }

    // Says why a typed value was not taken, under the grid's title.
    void refuse(const QString& why) const { grid_->report(RuntimeError(RuntimeError::TypeMismatch, why)); }

private:
    UnboundGrid* grid_;
};

// ---------------------------------------------------------------- editors

namespace {

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(UnboundGridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const GridColumn& c = model_->columns[index.column()];
        QWidget* editor = nullptr;
        if (c.Edit == GridEdit::DropDown) {
            // Typed into, a list cell finds its entries as the windows' lists do (a key, a name,
            // a part of one); a keystroke never jumps to the first entry of a letter.
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const auto& [value, text] : c.ValueList) combo->addItem(text, value.toQVariant());
            TextSearch::FindAccentsAside(combo);
            editor = combo;
        } else if (c.Edit == GridEdit::Date) {
            auto* edit = NewDateBox<QDateTimeEdit>(parent);
            edit->setDisplayFormat(qtDateFormat(c.Format));
            edit->setCalendarPopup(true);
            TypeBySection(edit, c.Caption);
            editor = edit;
        } else if (index.data(Qt::EditRole).typeId() == QMetaType::Bool) {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        } else {
            // A typed cell is a line of text whatever number it holds: a spin box for a number
            // would drop what it cannot read ("1x5" becoming 15, "1,000" refused), where the
            // owner must see what was typed to take it or refuse it naming the column.
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            editor = line;
        }
        open_ = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor == open_) open_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    bool editing() const { return !open_.isNull(); }

    // Hands the open editor's value to the model and closes it.
    void finishEditing() {
        if (!open_) return;
        QWidget* editor = open_;
        open_ = nullptr;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const Variant v = Variant::fromQVariant(index.data(Qt::EditRole));
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(-1);
            for (int i = 0; i < combo->count(); ++i)
                if (sameValue(Variant::fromQVariant(combo->itemData(i)), v)) combo->setCurrentIndex(i);
            return;
        }
        if (auto* edit = qobject_cast<QDateTimeEdit*>(editor)) {
            // An empty cell opens blank: a date is typed into it from today's, and a cell
            // left blank (or whose typed date was refused) stays empty.
            QDateTime d;
            try {
                if (!v.isNull() && !v.isEmpty()) d = v.toDate();
            } catch (const std::exception&) {
                // On error, go on: the cell opens blank; nothing is written unless a date is typed.
            }
            if (!d.isValid()) AllowNoDate(edit, CivilDateTime(QDate(1900, 1, 1)));
            // Shown to the minute, the cell keeps its seconds unless a date or hour is typed.
            ShowDateTime(edit, d);
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(StoredText(v));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // What is typed names one entry or is refused naming the cell: never taken as
            // another entry, never dropped unsaid. An emptied cell keeps its value.
            const QString typed = combo->currentText();
            if (typed.trimmed().isEmpty()) return;
            int i = combo->currentIndex();
            if (i < 0 || combo->itemText(i) != typed) i = TextSearch::EntryNamed(combo, typed);
            if (i < 0) {
                model_->refuse(TextSearch::NotInListText(combo, typed, model_->columns[index.column()].Caption));
                return;
            }
            model->setData(index, combo->itemData(i), Qt::EditRole);
            return;
        }
        if (auto* edit = qobject_cast<QDateTimeEdit*>(editor)) {
            // A cell whose editor shows what it opened with is no edit; a blank is no date.
            if (ShowsStored(edit)) return;
            if (const QDateTime typed = BoxDateTime(edit); typed.isValid()) model->setData(index, typed, Qt::EditRole);
            return;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // Unchanged text is no edit: the row stays as it was read.
            if (line->text() != index.data(Qt::DisplayRole).toString())
                model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (model_->columns[index.column()].Edit != GridEdit::Button) return;
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("…");
        button.state = QStyle::State_Enabled;
        QWidget* w = qobject_cast<QWidget*>(parent());
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }

    static QRect buttonRect(const QRect& cell) { return QRect(cell.right() - 18, cell.top() + 1, 18, cell.height() - 2); }

private:
    UnboundGridModel* model_;
    mutable QPointer<QWidget> open_;
};

}  // namespace

// ---------------------------------------------------------------- grid

UnboundGrid::UnboundGrid(QWidget* parent) : QWidget(parent) {
    model_ = new UnboundGridModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("qt_gridview"));
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(model_, view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_->verticalHeader()->setDefaultSectionSize(17);
    view_->verticalHeader()->setMinimumSectionSize(12);
    view_->verticalHeader()->setFixedWidth(16);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (quiet_) return;
                if (current.isValid() && model_->editRow >= 0 && model_->gridRow(current.row()) != model_->editRow &&
                    !model_->commit()) {
                    // A row whose edit the owner refused is not left: it stays current, as typed.
                    quiet_ = true;
                    const int back = model_->modelRow(model_->editRow);
                    view_->setCurrentIndex(model_->index(back, previous.isValid() ? previous.column() : 0));
                    quiet_ = false;
                    return;
                }
                onCurrentChanged(previous.isValid() ? model_->gridRow(previous.row()) : -1,
                                 previous.isValid() ? previous.column() + 1 : 0);
            });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!quiet_) emit SelectionChange();
    });
}

UnboundGrid::~UnboundGrid() = default;

QString UnboundGrid::Title() const {
    if (!title_.isEmpty()) return title_;
    const QString window = this->window() ? this->window()->windowTitle() : QString();
    return window.isEmpty() ? QStringLiteral("Corvane") : window;
}

void UnboundGrid::report(const std::exception& e) { ReportError(Title(), e); }

void UnboundGrid::onCurrentChanged(int lastRow, int lastCol) { emit RowColChange(lastRow, lastCol); }

// ---------------------------------------------------------------- columns

int UnboundGrid::AddColumn(const GridColumn& column) {
    model_->reset([&] {
        model_->columns.append(column);
        for (GridRow& r : model_->cache) r.resize(model_->columns.size());
        model_->newRow.resize(model_->columns.size());
        if (model_->editRow >= 0) model_->editBuf.resize(model_->columns.size());
    });
    ApplyColumns();
    return ColumnCount();
}

int UnboundGrid::ColumnCount() const { return static_cast<int>(model_->columns.size()); }

int UnboundGrid::ColumnIndex(const QString& key) const {
    for (int i = 0; i < model_->columns.size(); ++i)
        if (model_->columns[i].Key.compare(key, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

GridColumn& UnboundGrid::Column(int position) {
    if (position < 1 || position > ColumnCount()) throw RuntimeError(9, "Subscript out of range");
    return model_->columns[position - 1];
}

GridColumn& UnboundGrid::Column(const QString& key) { return Column(ColumnIndex(key)); }

void UnboundGrid::ApplyColumns() {
    for (int i = 0; i < model_->columns.size(); ++i) {
        const GridColumn& c = model_->columns[i];
        view_->setColumnHidden(i, !c.Visible);
        view_->setColumnWidth(i, c.Width);
    }
    emit model_->headerDataChanged(Qt::Horizontal, 0, std::max(0, ColumnCount() - 1));
}

void UnboundGrid::ClearValueList(const QString& key) { Column(key).ValueList.clear(); }

void UnboundGrid::AddValueListItem(const QString& key, const Variant& value, const QString& text) {
    Column(key).ValueList.append({value, text});
}

QString UnboundGrid::ListText(int position, const Variant& value) const {
    if (position < 1 || position > ColumnCount()) return value.text();
    for (const auto& [v, text] : model_->columns[position - 1].ValueList)
        if (sameValue(v, value)) return text;
    return value.text();
}

// ---------------------------------------------------------------- rows

void UnboundGrid::SetItemCount(int count) {
    model_->reset([&] {
        model_->dropEdit();
        model_->newRow = model_->blank();
        model_->itemCount = std::max(0, count);
        model_->readAll();
    });
}

int UnboundGrid::ItemCount() const { return model_->itemCount; }

void UnboundGrid::finishEditor() {
    if (auto* d = dynamic_cast<GridDelegate*>(view_->itemDelegate())) d->finishEditing();
}

bool UnboundGrid::Update() {
    // An open editor hands its value over first.
    finishEditor();
    return model_->commit();
}

bool UnboundGrid::CommitForSave() {
    finishEditor();
    return model_->commit(true);
}

void UnboundGrid::Refresh() {
    const int row = Row();
    const int col = Col();
    Update();
    model_->reset([&] { model_->readAll(); });
    quiet_ = true;
    if (row >= model_->firstRow() && model_->modelRow(row) < model_->rowCount())
        view_->setCurrentIndex(model_->index(model_->modelRow(row), std::max(0, col - 1)));
    quiet_ = false;
}

// ---------------------------------------------------------------- settings

void UnboundGrid::SetAllowAddNew(bool on) {
    if (on == allowAddNew_) return;
    model_->reset([&] {
        if (model_->editRow == 0) model_->dropEdit();
        allowAddNew_ = on;
    });
}

void UnboundGrid::SetAllowEdit(bool on) {
    if (on == allowEdit_) return;
    finishEditor();
    model_->reset([&] {
        if (model_->editRow >= 1) model_->dropEdit();
        allowEdit_ = on;
    });
}

void UnboundGrid::SetMultiSelect(bool on) {
    view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool UnboundGrid::MultiSelect() const { return view_->selectionMode() == QAbstractItemView::ExtendedSelection; }

void UnboundGrid::SetDeleteConfirmation(const QString& text, const QString& title) {
    confirmText_ = text;
    confirmTitle_ = title;
}

void UnboundGrid::SetColors(long headerAndBackBgr, long gridLinesBgr) {
    const QString back = bgrColor(headerAndBackBgr).name();
    view_->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; background-color: %2; }"
                                        "QHeaderView::section { background-color: %2; border: 0px;"
                                        " border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8;"
                                        " padding-left: 3px; }")
                             .arg(bgrColor(gridLinesBgr).name(), back));
}

void UnboundGrid::SetRowHeight(int px) { view_->verticalHeader()->setDefaultSectionSize(px); }
void UnboundGrid::SetHeaderHeight(int px) { view_->horizontalHeader()->setFixedHeight(px); }

// ---------------------------------------------------------------- current row and cells

int UnboundGrid::Row() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? model_->gridRow(i.row()) : -1;
}

void UnboundGrid::SetRow(int row) {
    if (row < model_->firstRow() || model_->modelRow(row) >= model_->rowCount()) {
        if (!model_->commit()) return;  // the refused row stays current
        view_->selectionModel()->clearCurrentIndex();
        view_->clearSelection();
        return;
    }
    const int col = std::max(0, Col() - 1);
    view_->setCurrentIndex(model_->index(model_->modelRow(row), col));
}

int UnboundGrid::Col() const {
    const QModelIndex i = view_->currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

Variant UnboundGrid::Value(const QString& key) const {
    const int row = Row();
    const int col = ColumnIndex(key);
    if (row < 0 || col == 0) return Variant();
    return model_->cell(row, col - 1);
}

void UnboundGrid::SetValue(const QString& key, const Variant& value) {
    const int row = Row();
    const int col = ColumnIndex(key);
    if (row < 0 || col == 0) throw RuntimeError(9, "Subscript out of range");
    if (!model_->beginEdit(row)) return;
    model_->editBuf[col - 1] = value;
    model_->editReported = false;
    const int m = model_->modelRow(row);
    emit model_->dataChanged(model_->index(m, col - 1), model_->index(m, col - 1));
}

Variant UnboundGrid::CellValue(int row, int position) const {
    if (position < 1 || position > ColumnCount()) return Variant();
    return model_->cell(row, position - 1);
}

QString UnboundGrid::CellText(int row, int position) const {
    if (position < 1 || position > ColumnCount()) return QString();
    return model_->display(row, position - 1);
}

QList<int> UnboundGrid::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : view_->selectionModel()->selectedRows()) {
        const int r = model_->gridRow(i.row());
        if (r >= 1 && !rows.contains(r)) rows << r;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---------------------------------------------------------------- user actions

bool UnboundGrid::IsCellLocked(int row, const QString& key) const {
    if (row < 1 || !CellLocked) return false;
    try {
        return CellLocked(row, key);
    } catch (const std::exception&) {
        // On error, go on: a cell whose state cannot be told stays as its column says; the
        // owner's update still decides what it takes.
        return false;
    }
}

void UnboundGrid::EditCell(int row, const QString& key, const Variant& value) {
    const int col = ColumnIndex(key);
    if (col == 0) throw RuntimeError(9, "Subscript out of range");
    if (row < model_->firstRow() || row > model_->itemCount) return;
    if (row == 0 ? !allowAddNew_ : !allowEdit_) return;
    if (IsCellLocked(row, model_->columns[col - 1].Key)) return;
    if (Row() != row) SetRow(row);  // commits the row left
    // The row left kept an edit its owner refused: it stays current, and this value waits.
    if (Row() != row || !model_->beginEdit(row)) return;
    model_->editBuf[col - 1] = value;
    model_->editReported = false;
    const int m = model_->modelRow(row);
    emit model_->dataChanged(model_->index(m, col - 1), model_->index(m, col - 1));
    if (model_->columns[col - 1].Edit == GridEdit::DropDown) emit ListSelected(col, value);
}

bool UnboundGrid::DeleteSelected() {
    if (!allowDelete_) return false;
    QList<int> rows = SelectedRows();
    if (rows.isEmpty() && Row() >= 1) rows << Row();
    if (rows.isEmpty()) return false;
    if (!confirmText_.isEmpty() &&
        Boxes::MsgBox(confirmText_, vb::YesNo | vb::Question, confirmTitle_) != vb::Yes)
        return false;
    finishEditor();
    if (rows.contains(model_->editRow)) model_->dropEdit();
    else if (!model_->commit()) return false;
    int removed = 0;
    // From the last so that each reported position still names the same item.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        try {
            if (UnboundDelete) UnboundDelete(*it);
        } catch (const std::exception& e) {
            report(e);
            break;
        }
        ++removed;
    }
    model_->reset([&] {
        model_->itemCount = std::max(0, model_->itemCount - removed);
        model_->readAll();
    });
    return removed > 0;
}

void UnboundGrid::DoubleClick(int row) {
    finishEditor();
    SetRow(row);
    // The owner acts on what the row shows, never on an edit it refused.
    if (model_->editRow >= 1 && (Row() != row || !model_->commit())) return;
    emit DblClick();
}

bool UnboundGrid::eventFilter(QObject* watched, QEvent* e) {
    if (watched == view_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Return in a cell editor reaches the view after the editor; the delegate has
            // queued the editor's own commit and close, which must come first: closing the
            // editor here would leave that queued commit an editor the view no longer has.
            auto* d = dynamic_cast<GridDelegate*>(view_->itemDelegate());
            if (d && d->editing()) QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
            else if (Row() == 0 && model_->editRow != 0) startNewLine();
            else Update();
            return true;
        }
    }
    if (watched == view_->viewport()) {
        if (e->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex i = view_->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            DoubleClick(i.isValid() ? model_->gridRow(i.row()) : -1);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            const QModelIndex i = view_->indexAt(p);
            if (i.isValid() && model_->columns[i.column()].Edit == GridEdit::Button &&
                GridDelegate::buttonRect(view_->visualRect(i)).contains(p)) {
                SetRow(model_->gridRow(i.row()));
                emit ButtonClick(i.column() + 1);
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

void UnboundGrid::startNewLine() {
    auto takesTyping = [this](const QModelIndex& i) {
        return i.isValid() && i.row() == 0 && !view_->isColumnHidden(i.column()) &&
               (model_->flags(i) & Qt::ItemIsEditable);
    };
    // The current cell when it takes typing, else the line's first cell that does.
    QModelIndex target = view_->currentIndex();
    for (int c = 0; !takesTyping(target) && c < model_->columnCount(); ++c) target = model_->index(0, c);
    if (!takesTyping(target)) return;
    view_->setCurrentIndex(target);
    view_->edit(target);
}

bool CommitGridEdits(QWidget* root) {
    if (!root) return true;
    // The box being edited first, as leaving it would: a text typed there and not left is
    // stored with the rest, or refused, and a save stops.
    if (!TakeEditedBox(root)) return false;
    QList<UnboundGrid*> grids = root->findChildren<UnboundGrid*>();
    if (auto* self = qobject_cast<UnboundGrid*>(root)) grids.prepend(self);
    // The first refusal is enough to stop the save; the other grids keep their edits.
    for (UnboundGrid* g : grids)
        if (!g->CommitForSave()) return false;
    return true;
}

}  // namespace corvane
