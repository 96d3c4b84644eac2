/*
 * Tests of how the host installs a module's setup rows and then serves the module through them.
 * HostEngine::LoadModule writes the module's ribbon and parameter rows on each load, and applying
 * them again yields the same counts and puts edited texts back. A database locked by another
 * connection defers the rows to a later load without showing a box. ApplySetupRows treats each
 * row's values as data and undoes every row of a call when any row fails. The last two tests check
 * that HostWindow opens new and stored records through the module, and that SetModulePermissions
 * reads rights from the group's engSecurityModule row.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "DocumentWindow.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "ModuleInstaller.h"
#include "BoxService.h"
#include "ModuleMain.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

// The table name is pasted into the SQL, so a caller can append a filter, as "engRibbonTab WHERE
// ModuleID=8" does below.
long count(DataLayer& dl, const QString& table) { return dl.ExecuteScalar("SELECT COUNT(*) FROM " + table).toLong(); }

// Counts of the five tables the module's setup rows write, compared as one map so that a row
// gained or lost in any of them fails the test.
QMap<QString, long> counts(DataLayer& dl) {
    QMap<QString, long> c;
    for (const char* t : {"engRibbonControl", "engRibbonTab", "engRibbonGroup", "engRibbonMenu", "engModuleParameter"})
        c.insert(t, count(dl, t));
    return c;
}

}  // namespace

TEST(ModuleInstall, SetupRowsApplyOnceAndAgainWithoutDuplicates) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    const QString path = dir.filePath("install.sqlite");
    QMap<QString, long> first;
    {
        // This engine lives in its own block, so its database is closed before the second engine
        // opens the same file, with the caption change made in between.
        HostEngine engine(path);
        ASSERT_TRUE(engine.LoadModule(1));
        first = counts(*engine.dataLayer());
        // Someone changes a caption; the next install puts the module's text back.
        engine.dataLayer()->ExecuteNonQuery("UPDATE engRibbonControl SET ControlCaption='x' WHERE ControlExecute='Save'");
    }
    // Both the first load and the second must match these counts, so applying the rows again adds
    // no duplicates.
    const QMap<QString, long> expected{{"engRibbonControl", 28}, {"engRibbonTab", 1}, {"engRibbonGroup", 4},
                                       {"engRibbonMenu", 20}, {"engModuleParameter", 3}};
    EXPECT_EQ(first, expected);

    HostEngine engine(path);
    DataLayer& dl = *engine.dataLayer();
    ASSERT_TRUE(engine.LoadModule(1));
    EXPECT_EQ(counts(dl), expected);
    // The caption set to 'x' is back to the module's text, so a repeated apply updates rows that
    // already exist rather than skipping them.
    EXPECT_EQ(dl.Dlookup("ControlCaption", "engRibbonControl", "ControlExecute='Save'").text(), "&Guardar");

    // What the rows describe.
    EXPECT_EQ(dl.Dlookup("COUNT(*)", "engRibbonControl", "ControlExecute IN ('VisualizarXML', 'ErroresComplemento')")
                  .toLong(),
              2);
    // The query follows the menu entry to its group and to its control: the third entry of group
    // 'Acciones' is CopyToNewItem.
    EXPECT_EQ(dl.ExecuteScalar("SELECT c.ControlExecute FROM engRibbonMenu m JOIN engRibbonGroup g ON "
                               "g.RibbonGroupID=m.RibbonGroupID JOIN engRibbonControl c ON c.ControlID=m.ControlID "
                               "WHERE g.GroupCaption='Acciones' AND m.ControlOrder=3")
                  .text(),
              "CopyToNewItem");
    EXPECT_NE(dl.Dlookup("ShowOptionButton", "engRibbonGroup", "GroupCaption='Acciones'").toLong(), 0);
    EXPECT_EQ(dl.Dlookup("ShowOptionButton", "engRibbonGroup", "GroupCaption='Mostrar'").toLong(), 0);
    // The popup's ID; the next check counts the controls whose SystemButtonParentID names it,
    // three of them.
    const long popup = dl.Dlookup("ControlID", "engRibbonControl",
                                  "ControlDescription='Opciones de impresión y vista previa'")
                           .toLong();
    EXPECT_EQ(dl.Dlookup("COUNT(*)", "engRibbonControl", "SystemButtonParentID=?", {Variant(int32_t(popup))}).toLong(), 3);
    // getModuleParameter returns the engModuleParameter values that the load wrote for module 1.
    EXPECT_EQ(engine.getModuleParameter(1, "TableName").text(), "docTransport");
    EXPECT_EQ(engine.getModuleParameter(1, "PrimaryKey").text(), "TransportID");
    EXPECT_EQ(engine.getModuleParameter(1, "TableExtraFields").text(), "docTransportExt");
    EXPECT_EQ(dl.Dlookup("ParameterCaption", "engModuleParameter", "ParameterKey='TableExtraFields'").text(),
              "Tabla Campos Extras");
}

// Another process keeping the database past the wait (another start applying the same rows, or
// its upgrade's first start) leaves a module's rows for its next load: the module loads, and the
// clerk is told nothing, as nothing of theirs was at stake. The next load applies them.
TEST(ModuleInstall, ABusyDatabaseLeavesTheRowsForTheNextLoadWithoutABox) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    const QString path = dir.filePath("busy.sqlite");
    { HostEngine made(path); }
    {
        HostEngine engine(path);
        std::atomic<bool> locked{false};
        // The thread opens its own connection and holds BEGIN IMMEDIATE, which blocks every other
        // writer, for 6.5 seconds before it commits; the test relies on that lasting past the
        // host's wait.
        std::thread other([&] {
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(6500));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The record of shown boxes is cleared, so only boxes from this load are counted.
        Boxes::Reset();
        const bool loaded = engine.LoadModule(1) != nullptr;
        // The thread is joined before the checks, so the lock is released and the thread has
        // ended.
        other.join();
        EXPECT_TRUE(loaded);
        QStringList shown;
        for (const ShownBox& b : Boxes::Shown()) shown << b.title + ": " + b.text;
        EXPECT_EQ(shown, QStringList());
        // No tab was written while the lock was held, yet the load succeeded.
        EXPECT_EQ(count(*engine.dataLayer(), "engRibbonTab"), 0);
    }
    // A fresh engine, with the lock gone, applies the deferred rows.
    HostEngine engine(path);
    ASSERT_TRUE(engine.LoadModule(1));
    EXPECT_EQ(count(*engine.dataLayer(), "engRibbonTab"), 1);
}

TEST(ModuleInstall, RowsAreReadAsDataAndABadRowWritesNothing) {
    test::TestDatabase db;
    DataLayer& dl = db.dl();
    // {ProductID} and {ModuleID} take the values 1 and 7 passed below. The caption carries a quote
    // and "; DROP TABLE", and it is stored exactly as written, so values reach the table as data.
    const QString ok = "Table=engRibbonTab WHERE ProductID={ProductID} AND ModuleID={ModuleID}, {Tab1}=RibbonTabID, "
                       "ProductID={ProductID}, ModuleID={ModuleID}, TabCaption=O'Brien; DROP TABLE engRibbonTab, "
                       "TabOrder=0";
    EXPECT_EQ(ApplySetupRows(dl, {ok}, 1, 7), 1);
    EXPECT_EQ(dl.Dlookup("TabCaption", "engRibbonTab", "ModuleID=7").text(), "O'Brien; DROP TABLE engRibbonTab");

    // A valid row for module 8 is placed before each bad row, to show that the failure undoes it
    // as well.
    const QString before = "Table=engRibbonTab WHERE ModuleID={ModuleID}, TabCaption=antes";
    const char* bad[] = {
        "Table=engUser WHERE UserID=1, UserName=x",                            // not a module table
        "Table=engRibbonTab WHERE ModuleID={ModuleID}, TabCaption=x, Nada=1",  // no such column
        "Table=engRibbonTab WHERE ModuleID={ModuleID}, TabCaption; DELETE FROM engUser=1",
        "Table=engRibbonGroup WHERE RibbonTabID={Tab9}, GroupCaption=x",       // never bound
        "Table=engRibbonTab WHERE ModuleID=1 OR 1=1, TabCaption=x",
        "engRibbonTab WHERE ModuleID=1, TabCaption=x",
    };
    // Every bad row must throw RuntimeError and leave no module-8 tab, so a call is applied whole
    // or not at all.
    for (const char* row : bad) {
        EXPECT_THROW(ApplySetupRows(dl, {before, row}, 1, 8), RuntimeError) << row;
        EXPECT_EQ(count(dl, "engRibbonTab WHERE ModuleID=8"), 0) << row;  // the row before goes back too
    }
    // engUser still holds its single row: neither the engUser row nor the DELETE text touched it.
    EXPECT_EQ(count(dl, "engUser"), 1);
}

TEST(ModuleInstall, TheHostOpensNewAndStoredRecordsThroughTheModule) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    test::TestDatabase db;
    HostEngine& engine = db.engine();
    // One stored transport, so the host's list has a row to double-click.
    db.dl().ExecuteNonQuery("INSERT INTO docTransport (TransportDescription) VALUES ('Embarque norte')");
    {
        HostWindow host(engine);
        auto module = host.Module(1);
        ASSERT_TRUE(module);
        // OpenForm(0) opens a blank record, which becomes the first entry of OpenWindows.
        module->OpenForm(0);
        auto* fresh = qobject_cast<QWidget*>(engine.OpenWindows().value(0).window.data());
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->windowTitle(), "Nuevo Transporte");

        host.RefreshList();
        ASSERT_EQ(host.RecordList()->rowCount(), 1);
        host.RecordList()->selectRow(0);
        // Emitting the signal stands in for a user's double click and opens the stored record as
        // the second window.
        emit host.RecordList()->cellDoubleClicked(0, 0);
        ASSERT_EQ(engine.OpenWindows().size(), 2);
        auto* stored = dynamic_cast<transport::DocumentWindow*>(engine.OpenWindows().value(1).window.data());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->windowTitle(), "Transporte - Embarque norte");
        EXPECT_FALSE(stored->findChild<QWidget*>("ucSummary")->isHidden());  // DefaultTab 0
        // Opening the stored record writes the current user's ID into its UserID column.
        EXPECT_EQ(db.dl().Dlookup("UserID", "docTransport", "TransportID=1").toLong(), 1);  // marked in use
        test::DeleteOpenWindows({&host});  // the module's windows; the host's own stays
    }
}

TEST(ModuleInstall, RightsComeFromTheGroupsRow) {
    test::TestDatabase db;
    db.dl().ExecuteNonQuery("INSERT INTO engGroup (GroupID, GroupName) VALUES (3, 'Consulta')");
    db.dl().ExecuteNonQuery("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (3, 'Lector', 3)");
    // Group 3's rights for module 1: add 0, edit -1, delete 0, with -1 read as allowed.
    db.dl().ExecuteNonQuery("INSERT INTO engSecurityModule (ModuleID, GroupID, BusinessEntityID, AllowAdd, AllowEdit, "
                            "AllowDelete) VALUES (1, 3, 1, 0, -1, 0)");
    // The engine runs as user 3, whose group is 3.
    HostEngine reader(db.path(), 3);
    // A bare DocumentWindow whose overrides do nothing, so only the permission fields set on it
    // matter.
    struct Window : transport::DocumentWindow {
        Window() : DocumentWindow(context) {}
        transport::ModuleContext context{"Prueba"};
        QList<HostedPanel*> Panels() override { return {}; }
        void ClearForNew() override {}
        QString AppTitle() const override { return "Transport"; }
        QString QuerySummary() const override { return ""; }
    };
    test::EnsureApplication();
    Window w;
    w.ModuleID = 1;
    reader.SetModulePermissions(&w);
    EXPECT_FALSE(w.AllowAdd);
    EXPECT_TRUE(w.AllowEdit);
    EXPECT_FALSE(w.AllowDelete);
    w.ModuleID = 2;  // no row for the module: not restricted
    reader.SetModulePermissions(&w);
    EXPECT_TRUE(w.AllowAdd && w.AllowEdit && w.AllowDelete);
}
