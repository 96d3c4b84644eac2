// The editable grid on its own, bound the way the panels bind it: a collection of
// items with temporary negative IDs for new ones and a companion of deleted stored ones.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

#include "BoxService.h"
#include "SectionTyping.h"
#include "TestDatabase.h"
#include "UnboundGrid.h"

using namespace corvane;

namespace {

struct Item {
    int32_t id = 0;
    QString name;
    int32_t typeId = 0;
    QString typeText;
    QDateTime when;
};

// The application comes before the grid member.
struct WithApplication {
    WithApplication() { test::EnsureApplication(); }
};

class Grid : public WithApplication, public ::testing::Test {
public:
    Grid() {
        Boxes::Reset();
        grid.setObjectName("jgdItems");
        grid.AddColumn({"ID", "ID", false, 100, GridEdit::None});
        grid.AddColumn({"Nombre", "Nombre", true, 200, GridEdit::Text});
        GridColumn type{"TipoID", "Tipo", true, 100, GridEdit::DropDown};
        type.ValueList = {{Variant(int32_t(1)), "Uno"}, {Variant(int32_t(2)), "Dos"}};
        grid.AddColumn(type);
        grid.AddColumn({"Tipo", "Tipo texto", false, 100, GridEdit::None});
        grid.AddColumn({"Fecha", "Fecha/Hora", true, 133, GridEdit::Date, "dd/mm/yyyy hh:nn"});
        grid.resize(600, 300);

        grid.UnboundReadData = [this](int r, GridRow& cells) {
            log << "Read:" + QString::number(r);
            if (failRead == r) throw RuntimeError(5, "lectura");
            const Item& it = items.at(r - 1);
            cells[0] = Variant(it.id);
            cells[1] = it.name.isEmpty() ? Variant::Null() : Variant(it.name);
            cells[2] = Variant(it.typeId);
            cells[3] = Variant(it.typeText);
            cells[4] = it.when.isValid() ? Variant(it.when) : Variant::Null();
        };
        grid.UnboundAddNew = [this](const GridRow& cells) {
            if (failAdd) throw RuntimeError(13, "Type mismatch");
            if (cells[1].text() == refused) throw RuntimeError(13, "No cabe: " + refused);
            Item it;
            it.id = -int32_t(items.size() + 1);  // the ID cell is not copied
            it.name = cells[1].text();
            it.typeId = cells[2].isNull() || cells[2].isEmpty() ? 0 : cells[2].toLong();
            it.typeText = cells[3].text();
            items << it;
            log << "Add";
        };
        grid.UnboundUpdate = [this](int r, const GridRow& cells) {
            if (cells[1].text() == refused) throw RuntimeError(13, "No cabe: " + refused);
            Item& it = items[r - 1];
            it.id = cells[0].toLong();
            it.name = cells[1].text();
            it.typeId = cells[2].isNull() || cells[2].isEmpty() ? 0 : cells[2].toLong();
            it.typeText = cells[3].text();
            if (cells[4].type() == VarType::Date) it.when = cells[4].toDate();
            log << "Update:" + QString::number(r);
        };
        grid.UnboundDelete = [this](int r) {
            if (items.at(r - 1).id > 0) deleted << items.at(r - 1).id;
            items.removeAt(r - 1);
            log << "Delete:" + QString::number(r);
        };
        // The pick rule of a typed list column: the hidden text column follows the pick.
        QObject::connect(&grid, &UnboundGrid::ListSelected, [this](int col, const Variant& v) {
            log << "ListSelected:" + QString::number(col) + ":" + v.text();
            if (col == grid.ColumnIndex("TipoID")) grid.SetValue("Tipo", grid.ListText(col, v));
        });
        QObject::connect(&grid, &UnboundGrid::DblClick, [this] { log << "DblClick:" + QString::number(grid.Row()); });

        items = {{1, "A", 1, "Uno", CivilDateTime(QDate(2024, 3, 5), QTime(14, 30))}, {2, "B", 2, "Dos", {}}};
        grid.SetItemCount(int(items.size()));
        log.clear();
    }

    QString state() const {
        QStringList out;
        for (const Item& it : items)
            out << QString("%1:%2:%3:%4").arg(it.id).arg(it.name).arg(it.typeId).arg(it.typeText);
        QStringList del;
        for (int id : deleted) del << QString::number(id);
        return out.join(" ") + " | " + del.join(",");
    }
    QStringList take() {
        QStringList out;
        for (const QString& l : log)
            if (!l.startsWith("Read:")) out << l;  // reads follow every change; not asserted here
        log.clear();
        return out;
    }
    void select(const QList<int>& rows) {
        QTableView* v = grid.View();
        v->clearSelection();
        for (int r : rows)
            v->selectionModel()->select(v->model()->index(r, 0),  // model row = grid row with the new line at 0
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    UnboundGrid grid;
    QList<Item> items;
    QList<int32_t> deleted;
    QStringList log;
    int failRead = 0;
    bool failAdd = false;
    QString refused = "1x5";  // a name the owner cannot take
};

struct Step {
    const char* what;
    std::function<void(Grid&)> act;
    QString state;         // the collection afterwards
    QStringList events;    // what the owner was asked or told
};

// Runs each step and compares the collection and the owner's events afterwards.
void runSteps(Grid& g, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(g);
        EXPECT_EQ(g.state(), s.state);
        EXPECT_EQ(g.take(), s.events);
    }
}

TEST_F(Grid, ATableOfOperationsReachesTheCollection) {
    const std::vector<Step> steps = {
        {"cells are read by position and key", [](Grid& g) {
             EXPECT_EQ(g.grid.CellText(1, 2), "A");
             EXPECT_EQ(g.grid.CellText(2, g.grid.ColumnIndex("TipoID")), "Dos");  // the list's text
             EXPECT_EQ(g.grid.CellValue(2, 3).toLong(), 2);                        // the value behind it
             EXPECT_EQ(g.grid.CellText(1, 5), "05/03/2024 14:30");
             EXPECT_EQ(g.grid.CellText(2, 5), "");
         }, "1:A:1:Uno 2:B:2:Dos | ", {}},
        {"what is typed in the new-record line is readable by key and not yet added", [](Grid& g) {
             g.grid.EditCell(0, "Nombre", Variant("C"));
             EXPECT_EQ(g.grid.Row(), 0);
             EXPECT_EQ(g.grid.Value("nombre").text(), "C");
             EXPECT_EQ(g.grid.ItemCount(), 2);
         }, "1:A:1:Uno 2:B:2:Dos | ", {}},
        {"a pick in the new-record line raises the list event; the handler's cell goes with the row", [](Grid& g) {
             g.grid.EditCell(0, "TipoID", Variant(int32_t(2)));
         }, "1:A:1:Uno 2:B:2:Dos | ", {"ListSelected:3:2"}},
        {"leaving the new-record line adds it (the ID cell is the owner's)", [](Grid& g) {
             g.grid.SetRow(1);
             EXPECT_EQ(g.grid.ItemCount(), 3);
             EXPECT_EQ(g.grid.CellText(3, 2), "C");
             EXPECT_EQ(g.grid.CellText(0, 2), "");  // the new-record line is empty again
         }, "1:A:1:Uno 2:B:2:Dos -3:C:2:Dos | ", {"Add"}},
        {"an edited row is held until it is committed", [](Grid& g) {
             g.grid.EditCell(2, "Nombre", Variant("B2"));
             EXPECT_EQ(g.grid.CellText(2, 2), "B2");
         }, "1:A:1:Uno 2:B:2:Dos -3:C:2:Dos | ", {}},
        {"Update commits it, every cell including the hidden ID", [](Grid& g) { g.grid.Update(); },
         "1:A:1:Uno 2:B2:2:Dos -3:C:2:Dos | ", {"Update:2"}},
        {"a pick in an item row and moving away updates that row once", [](Grid& g) {
             g.grid.EditCell(1, "TipoID", Variant(int32_t(2)));
             g.grid.SetRow(3);
         }, "1:A:2:Dos 2:B2:2:Dos -3:C:2:Dos | ", {"ListSelected:3:2", "Update:1"}},
        {"Refresh passes an edit in progress and reads again", [](Grid& g) {
             g.grid.EditCell(3, "Nombre", Variant("C2"));
             g.grid.Refresh();
             EXPECT_EQ(g.grid.Row(), 3);  // the current row stays
         }, "1:A:2:Dos 2:B2:2:Dos -3:C2:2:Dos | ", {"Update:3"}},
        {"deleting asks first; No keeps the rows", [](Grid& g) {
             g.grid.SetDeleteConfirmation("¿Está seguro de querer suprimir este registro?", "Suprimir registro");
             Boxes::ScriptAnswer(vb::No);
             g.select({1});
             EXPECT_FALSE(g.grid.DeleteSelected());
             EXPECT_EQ(Boxes::Last().title, "Suprimir registro");
             EXPECT_EQ(Boxes::Last().style, vb::YesNo | vb::Question);
         }, "1:A:2:Dos 2:B2:2:Dos -3:C2:2:Dos | ", {}},
        {"Yes deletes every selected row, the last first; only stored ones are remembered", [](Grid& g) {
             Boxes::ScriptAnswer(vb::Yes);
             g.select({1, 3});
             EXPECT_EQ(g.grid.SelectedRows(), QList<int>({1, 3}));
             EXPECT_TRUE(g.grid.DeleteSelected());
             EXPECT_EQ(g.grid.ItemCount(), 1);
             EXPECT_EQ(g.grid.CellText(1, 2), "B2");
         }, "2:B2:2:Dos | 1", {"Delete:3", "Delete:1"}},
        {"without the delete permission nothing is deleted or asked", [](Grid& g) {
             g.grid.SetAllowDelete(false);
             const int boxes = int(Boxes::Shown().size());
             g.select({1});
             EXPECT_FALSE(g.grid.DeleteSelected());
             EXPECT_EQ(int(Boxes::Shown().size()), boxes);
             g.grid.SetAllowDelete(true);
         }, "2:B2:2:Dos | 1", {}},
        {"the Delete key on the view deletes the selection", [](Grid& g) {
             g.grid.SetDeleteConfirmation(QString(), QString());
             g.select({1});
             QTest::keyClick(g.grid.View(), Qt::Key_Delete);
         }, " | 1,2", {"Delete:1"}},
        {"without the add permission there is no new-record line", [](Grid& g) {
             g.grid.SetAllowAddNew(false);
             EXPECT_EQ(g.grid.View()->model()->rowCount(), 0);
             g.grid.EditCell(0, "Nombre", Variant("X"));
             g.grid.Update();
             g.grid.SetAllowAddNew(true);
             EXPECT_EQ(g.grid.View()->model()->rowCount(), 1);
         }, " | 1,2", {}},
        {"a double-click with no row under it leaves no current row", [](Grid& g) { g.grid.DoubleClick(-1); },
         " | 1,2", {"DblClick:-1"}},
        {"a double-click on the new-record line makes it current", [](Grid& g) { g.grid.DoubleClick(0); },
         " | 1,2", {"DblClick:0"}},
    };
    runSteps(*this, steps);
}

// What the user typed reaches the owner before the owner acts on it: a double-click on
// an edited row, a save or change check of the window around the grid (CommitGridEdits),
// and nothing of it while the grid is locked.
TEST_F(Grid, TypedValuesReachTheOwnerBeforeItActsAndALockedGridTakesNone) {
    QWidget window;
    UnboundGrid* other = new UnboundGrid(&window);
    other->AddColumn({"ID", "ID", false, 100, GridEdit::None});
    other->AddColumn({"Pedimento", "Pedimento", true, 200, GridEdit::Text});
    QStringList added;
    other->UnboundAddNew = [&](const GridRow& cells) { added << cells[1].text(); };
    grid.setParent(&window);
    const std::vector<Step> steps = {
        {"a double-click on an edited item row commits the row first", [](Grid& g) {
             g.grid.EditCell(2, "Nombre", Variant("B2"));
             g.grid.DoubleClick(2);
         }, "1:A:1:Uno 2:B2:2:Dos | ", {"Update:2", "DblClick:2"}},
        {"a double-click on the new-record line leaves what is typed there readable", [](Grid& g) {
             g.grid.EditCell(0, "Nombre", Variant("C"));
             g.grid.DoubleClick(0);
             EXPECT_EQ(g.grid.Value("Nombre").text(), "C");
         }, "1:A:1:Uno 2:B2:2:Dos | ", {"DblClick:0"}},
        {"the window's commit adds the typed line of every grid in it", [&](Grid& g) {
             other->EditCell(0, "Pedimento", Variant("21 47 3807 8003832"));
             CommitGridEdits(&window);
             EXPECT_EQ(added, QStringList({"21 47 3807 8003832"}));
             EXPECT_EQ(other->CellText(0, 2), "");
             EXPECT_EQ(g.grid.CellText(3, g.grid.ColumnIndex("TipoID")), "");  // no type chosen shows no "0"
         }, "1:A:1:Uno 2:B2:2:Dos -3:C:0: | ", {"Add"}},
        {"a grid that may not be edited takes no typed cell", [](Grid& g) {
             g.grid.SetAllowEdit(false);
             g.grid.EditCell(1, "Nombre", Variant("X"));
             g.grid.Update();
             QAbstractItemModel* m = g.grid.View()->model();
             EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
             EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);  // adding is its own permission
         }, "1:A:1:Uno 2:B2:2:Dos -3:C:0: | ", {}},
        {"an edit typed before the lock is dropped with it", [](Grid& g) {
             g.grid.SetAllowEdit(true);
             g.grid.EditCell(1, "Nombre", Variant("Y"));
             g.grid.SetAllowEdit(false);
             g.grid.Update();
             EXPECT_EQ(g.grid.CellText(1, 2), "A");
             g.grid.SetAllowEdit(true);
         }, "1:A:1:Uno 2:B2:2:Dos -3:C:0: | ", {}},
    };
    runSteps(*this, steps);
    grid.setParent(nullptr);
}

// A typed row the owner refuses is neither stored nor put back: it stays as typed and
// current, each save of the window around it is stopped and told why, and once the value
// is fixed the row goes through. The new-record line keeps a refused line the same way.
TEST_F(Grid, ARowTheOwnerRefusesStaysAsTypedAndStopsEverySave) {
    QWidget window;
    grid.setParent(&window);
    auto boxes = [] { return Boxes::Shown().size(); };
    const std::vector<Step> steps = {
        {"the refused edit is shown once and stays in its row", [&](Grid& g) {
             Boxes::Reset();
             g.grid.EditCell(1, "Nombre", Variant("1x5"));
             EXPECT_FALSE(g.grid.Update());
             EXPECT_EQ(boxes(), 1);
             EXPECT_EQ(Boxes::Last().text, "No cabe: 1x5");
             EXPECT_EQ(g.grid.CellText(1, 2), "1x5");
         }, "1:A:1:Uno 2:B:2:Dos | ", {}},
        {"the row is not left for another", [&](Grid& g) {
             g.grid.SetRow(2);
             EXPECT_EQ(g.grid.Row(), 1);
             g.grid.EditCell(2, "Nombre", Variant("X"));
             g.grid.DoubleClick(2);
             EXPECT_EQ(g.grid.Row(), 1);
             EXPECT_EQ(g.grid.CellText(2, 2), "B");
             EXPECT_EQ(boxes(), 1);  // the same refusal is not shown again
         }, "1:A:1:Uno 2:B:2:Dos | ", {}},
        {"each save is stopped and says why", [&](Grid& g) {
             for (int save = 1; save <= 2; ++save) {
                 EXPECT_FALSE(CommitGridEdits(&window));
                 EXPECT_EQ(boxes(), 1 + save);
             }
             EXPECT_EQ(g.grid.CellText(1, 2), "1x5");
         }, "1:A:1:Uno 2:B:2:Dos | ", {}},
        {"the fixed value goes through", [&](Grid& g) {
             g.grid.EditCell(1, "Nombre", Variant("A2"));
             EXPECT_TRUE(CommitGridEdits(&window));
         }, "1:A2:1:Uno 2:B:2:Dos | ", {"Update:1"}},
        {"a refused new line keeps what was typed and adds nothing", [&](Grid& g) {
             g.grid.EditCell(0, "Nombre", Variant("1x5"));
             EXPECT_FALSE(CommitGridEdits(&window));
             EXPECT_EQ(g.grid.CellText(0, 2), "1x5");
             EXPECT_EQ(g.grid.ItemCount(), 2);
             EXPECT_EQ(g.grid.Row(), 0);
         }, "1:A2:1:Uno 2:B:2:Dos | ", {}},
        {"the new line fixed is added", [&](Grid& g) {
             g.grid.EditCell(0, "Nombre", Variant("C"));
             EXPECT_TRUE(CommitGridEdits(&window));
             EXPECT_EQ(g.grid.ItemCount(), 3);
         }, "1:A2:1:Uno 2:B:2:Dos -3:C:0: | ", {"Add"}},
    };
    runSteps(*this, steps);
    grid.setParent(nullptr);
}

// Qt's warnings while the user types a new line into the grid's editors and leaves it.
namespace {
QStringList* g_warnings = nullptr;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type == QtWarningMsg && text.contains("QAbstractItemView")) *g_warnings << text;
}
}  // namespace

// A line typed into the cell editors of the new-record line is added as the user leaves it,
// whichever way, and the editors hand their values over without a warning from the view.
TEST_F(Grid, ANewLineTypedInTheEditorsIsAddedWithoutWarnings) {
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    grid.show();
    QTableView* v = grid.View();
    struct Case {
        const char* what;
        std::function<void(QWidget* editor)> leave;
    };
    const Case cases[] = {
        {"Return in the editor, then Return", [&](QWidget* e) {
             QTest::keyClick(e, Qt::Key_Return);
             QTest::keyClick(v, Qt::Key_Return);
         }},
        {"a click on another row", [&](QWidget*) { QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 1)).center()); }},
        {"the window's save", [&](QWidget*) { EXPECT_TRUE(CommitGridEdits(&grid)); }},
        {"Down in the editor", [&](QWidget* e) { QTest::keyClick(e, Qt::Key_Down); }},
    };
    int count = grid.ItemCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        v->setCurrentIndex(v->model()->index(0, 1));
        v->edit(v->model()->index(0, 1));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) editor = v->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        editor->setText(QString("Nueva %1").arg(count));
        c.leave(editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.ItemCount(), ++count);
        EXPECT_EQ(items.last().name, QString("Nueva %1").arg(count - 1));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
        warnings.clear();
    }
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
}

// Return on the empty new-record line starts a new line: the editor opens on the current
// cell when it takes typing, else on the line's first cell that does; what is typed there
// and Return add the line.
TEST_F(Grid, ReturnOnTheEmptyNewLineStartsTheEntryOfALine) {
    grid.show();
    QTableView* v = grid.View();
    auto openEditor = [&]() -> QWidget* {
        for (QWidget* w : v->viewport()->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) return w;
        return nullptr;
    };
    const struct {
        const char* what;
        int current;  // the current cell's column (0-based) on the new-record line
        int edited;   // the column whose editor opens
    } cases[] = {
        {"on the hidden ID", 0, 1},
        {"on a list cell", 2, 2},
        {"on the hidden text of the list", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v->setCurrentIndex(v->model()->index(0, c.current));
        QTest::keyClick(v, Qt::Key_Return);
        EXPECT_EQ(v->currentIndex(), v->model()->index(0, c.edited));
        QWidget* editor = openEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(c.edited == 2, qobject_cast<QComboBox*>(editor) != nullptr);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(grid.ItemCount(), 2);
    }
    QTest::keyClick(v, Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(openEditor());
    ASSERT_TRUE(editor);
    editor->setText("Nueva");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(v, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(state(), "1:A:1:Uno 2:B:2:Dos -3:Nueva:0: | ");
    EXPECT_EQ(take(), QStringList({"Add"}));
}

TEST_F(Grid, ColumnsAreHiddenSizedAndEditedByKind) {
    QTableView* v = grid.View();
    EXPECT_TRUE(v->isColumnHidden(0));
    EXPECT_FALSE(v->isColumnHidden(1));
    EXPECT_TRUE(v->isColumnHidden(3));
    EXPECT_EQ(v->columnWidth(1), 200);
    EXPECT_EQ(v->model()->headerData(1, Qt::Horizontal).toString(), "Nombre");
    EXPECT_EQ(v->model()->headerData(0, Qt::Vertical).toString(), "*");
    EXPECT_EQ(v->selectionMode(), QAbstractItemView::ExtendedSelection);
    grid.SetMultiSelect(false);
    EXPECT_FALSE(grid.MultiSelect());
    EXPECT_FALSE(v->model()->flags(v->model()->index(1, 0)) & Qt::ItemIsEditable);  // the hidden ID

    // Each kind of column gets its own editor, which hands its value to the row.
    QAbstractItemDelegate* d = v->itemDelegate();
    QStyleOptionViewItem opt;
    const QModelIndex typeCell = v->model()->index(2, 2);
    std::unique_ptr<QWidget> combo(d->createEditor(v->viewport(), opt, typeCell));
    auto* c = qobject_cast<QComboBox*>(combo.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->count(), 2);
    d->setEditorData(c, typeCell);
    EXPECT_EQ(c->currentText(), "Dos");
    c->setCurrentIndex(0);
    d->setModelData(c, v->model(), typeCell);
    EXPECT_EQ(take(), QStringList({"ListSelected:3:1"}));

    const QModelIndex dateCell = v->model()->index(2, 4);
    std::unique_ptr<QWidget> date(d->createEditor(v->viewport(), opt, dateCell));
    auto* de = qobject_cast<QDateTimeEdit*>(date.get());
    ASSERT_TRUE(de);
    de->setDateTime(CivilDateTime(QDate(2024, 1, 2), QTime(8, 15)));
    d->setModelData(de, v->model(), dateCell);

    const QModelIndex nameCell = v->model()->index(2, 1);
    std::unique_ptr<QWidget> line(d->createEditor(v->viewport(), opt, nameCell));
    auto* le = qobject_cast<QLineEdit*>(line.get());
    ASSERT_TRUE(le);
    le->setText("Beta");
    d->setModelData(le, v->model(), nameCell);
    grid.Update();
    EXPECT_EQ(state(), "1:A:1:Uno 2:Beta:1:Uno | ");
    EXPECT_EQ(items[1].when, CivilDateTime(QDate(2024, 1, 2), QTime(8, 15)));
}

// An empty date cell opens blank: left as it is, or with a typed date refused, it stays
// empty, where its editor used to start at the current date and hand that to the row.
TEST_F(Grid, AnEmptyDateCellStaysEmptyUnlessADateIsTyped) {
    QTableView* v = grid.View();
    QAbstractItemDelegate* d = v->itemDelegate();
    const QModelIndex dateCell = v->model()->index(2, 4);  // item 2 has no date
    const struct {
        const char* typed;  // empty: left untouched
        bool refused;
    } cases[] = {{"", false}, {"3104", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes::Reset();
        std::unique_ptr<QWidget> editor(d->createEditor(v->viewport(), QStyleOptionViewItem(), dateCell));
        auto* de = qobject_cast<QDateTimeEdit*>(editor.get());
        ASSERT_TRUE(de);
        d->setEditorData(de, dateCell);
        EXPECT_TRUE(HoldsNoDate(de));
        de->show();
        de->setFocus();
        QTest::keyClicks(de, c.typed);
        EXPECT_EQ(Boxes::Shown().size(), c.refused ? 1 : 0);
        d->setModelData(de, v->model(), dateCell);
        grid.Update();
        EXPECT_FALSE(items[1].when.isValid()) << items[1].when.toString().toStdString();
    }
}

// A date cell shows its minutes: opened and left as it is, the row keeps its seconds and is
// not written; a minute typed writes what the cell shows.
TEST_F(Grid, ADateCellKeepsItsSecondsUnlessItIsRetyped) {
    QTableView* v = grid.View();
    QAbstractItemDelegate* d = v->itemDelegate();
    const QModelIndex dateCell = v->model()->index(1, 4);
    const struct {
        const char* name;
        std::function<void(QDateTimeEdit*)> edit;  // none: left as it is
        const char* stored;
    } cases[] = {
        {"left as it is", nullptr, "2024-03-05 14:30:45"},
        // The editor keeps the seconds it does not show under a typed minute.
        {"a minute typed", [](QDateTimeEdit* e) { e->setTime(QTime(14, 31, 45)); }, "2024-03-05 14:31:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        items[0].when = CivilDateTime(QDate(2024, 3, 5), QTime(14, 30, 45));
        grid.Refresh();
        take();
        std::unique_ptr<QWidget> editor(d->createEditor(v->viewport(), QStyleOptionViewItem(), dateCell));
        auto* de = qobject_cast<QDateTimeEdit*>(editor.get());
        ASSERT_TRUE(de);
        d->setEditorData(de, dateCell);
        EXPECT_EQ(de->text(), "05/03/2024 14:30");
        if (c.edit) c.edit(de);
        d->setModelData(de, v->model(), dateCell);
        grid.Update();
        EXPECT_EQ(DateToSql(items[0].when), c.stored);
        EXPECT_EQ(take().contains("Update:1"), c.edit != nullptr);
    }
}

TEST_F(Grid, FailuresOfTheOwnerLeaveTheGridUsable) {
    // A row that fails to read shows what was filled before the failure.
    failRead = 2;
    grid.Refresh();
    EXPECT_EQ(grid.CellText(1, 2), "A");
    EXPECT_EQ(grid.CellText(2, 2), "");
    // An edit of that row is not written back over what could not be read.
    grid.EditCell(2, "Nombre", Variant("C"));
    grid.Update();
    EXPECT_EQ(items[1].name, "B");
    // Under the window's title when the grid has none of its own: never its object name.
    EXPECT_EQ(Boxes::Last().title, "Corvane");
    EXPECT_TRUE(Boxes::Last().text.startsWith("La fila 2 no se pudo leer completa")) << Boxes::Last().text.toStdString();
    failRead = 0;

    // An add that fails is reported under the grid's name; nothing is counted.
    grid.SetTitle(QString::fromUtf8("Artículos"));
    failAdd = true;
    grid.EditCell(0, "Nombre", Variant("Z"));
    grid.Update();
    EXPECT_EQ(Boxes::Last().title, QString::fromUtf8("Artículos"));
    EXPECT_EQ(Boxes::Last().text, "Type mismatch");
    EXPECT_EQ(grid.ItemCount(), 2);
    failAdd = false;
    grid.EditCell(0, "Nombre", Variant("Z"));
    grid.Update();
    EXPECT_EQ(grid.ItemCount(), 3);

    // Setting the count from outside drops an edit in progress.
    grid.EditCell(1, "Nombre", Variant("perdido"));
    grid.SetItemCount(int(items.size()));
    grid.Update();
    EXPECT_EQ(items[0].name, "A");
}

// A list cell takes what is typed into it as the windows' lists do: the entry it reads as,
// the one listed under it as key or name (in any letter case, accents aside), or the only one
// that holds it. A text that names no single entry is refused naming the cell, which keeps
// its value: never the first entry of its letter, never emptied.
TEST(ListCells, ATypedTextIsTakenByKeyOrNameOrRefusedNamingTheCell) {
    test::EnsureApplication();
    UnboundGrid grid;
    grid.SetTitle("Carros");
    grid.AddColumn({"ID", "ID", false, 100, GridEdit::None});
    GridColumn type{"TipoCarroID", "Tipo Carro", true, 200, GridEdit::DropDown};
    type.ValueList = {{Variant(int32_t(1)), QString::fromUtf8("TC01 - Furgón")},
                      {Variant(int32_t(2)), QString::fromUtf8("TC02 - Góndola")},
                      {Variant(int32_t(3)), "TC03 - Tolva"},
                      {Variant(int32_t(11)), "TC11 - Plataforma de 89 pies"}};
    grid.AddColumn(type);
    int32_t stored = 1;
    grid.UnboundReadData = [&](int, GridRow& cells) {
        cells[0] = Variant(int32_t(7));
        cells[1] = Variant(stored);
    };
    grid.UnboundUpdate = [&](int, const GridRow& cells) { stored = cells[1].toLong(); };
    grid.resize(400, 200);
    grid.SetItemCount(1);
    QTableView* v = grid.View();
    QAbstractItemDelegate* d = v->itemDelegate();
    const struct {
        const char* typed;  // UTF-8
        int32_t value;      // the cell's value afterwards
        const char* said;   // the box's text, empty: none
    } cases[] = {
        {"Tolva", 3, ""},
        {"tc02", 2, ""},
        {"gondola", 2, ""},
        {"TC01", 1, ""},
        {"TC1", 11, ""},  // held by one entry only
        {"Celaya", 1, "«Celaya» no está en la lista de «Tipo Carro»."},
        {"TC0", 1, "«TC0» está en 3 entradas de la lista de «Tipo Carro»"},
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        stored = 1;
        grid.Refresh();
        Boxes::Reset();
        const QModelIndex cell = v->model()->index(1, 1);
        std::unique_ptr<QWidget> editor(d->createEditor(v->viewport(), QStyleOptionViewItem(), cell));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_TRUE(combo);
        d->setEditorData(combo, cell);
        ASSERT_TRUE(combo->isEditable());
        combo->lineEdit()->selectAll();
        combo->lineEdit()->insert(QString::fromUtf8(c.typed));
        d->setModelData(combo, v->model(), cell);
        grid.Update();
        EXPECT_EQ(stored, c.value);
        const QList<ShownBox> shown = Boxes::Shown();
        if (*c.said) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].text.startsWith(QString::fromUtf8(c.said))) << shown[0].text.toStdString();
            EXPECT_EQ(shown[0].title, "Carros");
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.value(0).text.toStdString();
        }
    }
}

}  // namespace
