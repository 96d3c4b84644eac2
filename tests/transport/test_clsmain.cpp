/*
 * Tests transport::clsMain as the module's entry object: its fixed contract values, how OpenForm
 * reuses or creates frmMain windows, clearing of user marks, default tabs, closing, unsaved
 * copies, GetFunction, the side pane and how calls fail with no engine attached. The fixture gives
 * its object module 1 and the shared recording engine before each test. windows() reads the
 * transport form registry, so window counts reflect what OpenForm registered rather than every
 * widget on screen. Several checks go through the database (engModule, docTransport) or the
 * message box recorder rather than the window itself.
 */
#include "TestDatabase.h"
#include "SetupRows.h"
#include "ShellFixture.h"
#include "frmMain.h"
#include "frmPanel.h"
#include "ucGeneral.h"

using namespace shelltest;
using corvane::Variant;
using transport::frmMain;

class EntryObject : public ShellTest {
protected:
    EntryObject() {
        main.ModuleID = 1;
        main.SetCorvaneLib(&engine);
    }
    // Keeps only frmMain entries of the registry. The reuse tests compare this count before and
    // after each OpenForm.
    static QList<frmMain*> windows() {
        QList<frmMain*> out;
        for (QWidget* f : transport::TransportForms().All())
            if (auto* w = qobject_cast<frmMain*>(f)) out << w;
        return out;
    }
    transport::clsMain main;
};

TEST_F(EntryObject, ContractValues) {
    EXPECT_EQ(main.TableName(), "docTransport");
    EXPECT_EQ(main.PrimaryKey(), "TransportID");
    EXPECT_EQ(main.QuerySummary(), "vwQELDocTransportList");
    EXPECT_EQ(main.DLLVersion(), "1.1.2");
    EXPECT_TRUE(main.AllowDeleteRecords().toBool());
    // AffectDB 56 must match the library's free function, while an unknown code such as 57 gives
    // an empty string.
    EXPECT_EQ(main.AffectDB(56), transport::AffectDB(56));
    EXPECT_EQ(main.AffectDB(57), "");
    // The refresh signal is shared library-wide, so constructing a second object also resets what
    // main reports: 3 becomes 0.
    main.SetMustRefreshList(3);
    transport::clsMain second;  // a new entry object resets the library-wide signal
    EXPECT_EQ(main.MustRefreshList(), 0);
    main.SetAllIDs("4,5");
    EXPECT_EQ(transport::Module().allIDs, "4,5");
    // OpenGeneral needs a window and none is open yet, so it throws. About needs none and shows
    // the version.
    EXPECT_THROW(main.ExecuteFunction("OpenGeneral"), corvane::RuntimeError);
    main.ExecuteFunction("About");
    EXPECT_EQ(corvane::Boxes::Last().text, "Version 1.1.2");
}

// The database check shows that opening a window also records this library's version against
// module 1.
TEST_F(EntryObject, OpenFormReusesTheWindowOfTheSameRecordAndModuleOrHandle) {
    const int32_t id = addTransport("Uno");
    main.OpenForm(id);
    frmMain* first = main.CurrentWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(engine.dataLayer()->Dlookup("DLLVersion", "engModule", "ModuleID=1").text(), "1.1.2");

    main.OpenForm(id);
    EXPECT_EQ(main.CurrentWindow(), first);
    EXPECT_EQ(windows().size(), 1);

    // The same record under another module is another window (a second module of this
    // library, so that its window loads).
    dl().ExecuteNonQuery("INSERT INTO engModule (ModuleID, ModuleName, DLL, ProductID) VALUES (9, 'Otro', 'Transport', 1)");
    // A second object under module 9 opens the same record in a new window, so the count goes from
    // 1 to 2.
    transport::clsMain other;
    other.ModuleID = 9;
    other.OpenForm(id);
    EXPECT_NE(other.CurrentWindow(), first);
    EXPECT_EQ(windows().size(), 2);

    // Record 0 never matches by record; the handle does.
    main.OpenForm(0);
    main.OpenForm(0);
    EXPECT_EQ(windows().size(), 4);
    // Passing first's handle selects that window even with record 0, and no fifth window is made.
    main.OpenForm(0, Variant(), false, transport::WindowHandle(first));
    EXPECT_EQ(main.CurrentWindow(), first);
    EXPECT_EQ(windows().size(), 4);

    // A minimised window is only restored.
    first->showMinimized();
    // Lets the minimise take effect before OpenForm checks the window state.
    flush();
    main.OpenForm(id);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_EQ(windows().size(), 4);
    // NbrFormsOpened agrees with the four registered windows.
    EXPECT_EQ(main.NbrFormsOpened(), 4);
}

// Rows A and B are marked by user 1 and C by user 9. The first OpenForm clears only the user 1
// marks.
TEST_F(EntryObject, TheFirstWindowClearsThisUsersMarks) {
    const int32_t a = addTransport("A", Variant(int32_t(1)));
    const int32_t b = addTransport("B", Variant(int32_t(1)));
    const int32_t c = addTransport("C", Variant(int32_t(9)));
    auto mark = [&](int32_t id) { return dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(id)}); };
    main.OpenForm(0);
    EXPECT_TRUE(mark(a).isNull());
    EXPECT_TRUE(mark(b).isNull());
    EXPECT_EQ(mark(c).toLong(), 9);
    // With a window loaded, marks stay.
    dl().ExecuteNonQuery("UPDATE docTransport SET UserID=1 WHERE TransportID=?", {Variant(b)});
    // A window is already loaded, so this second OpenForm leaves B's new mark at 1.
    main.OpenForm(0);
    EXPECT_EQ(mark(b).toLong(), 1);
}

// A missing, zero, negative or non-numeric tab falls back to 0 and the summary panel. Only 4 is
// taken, and it shows the maritime panel.
TEST_F(EntryObject, OnlyAPositiveDefaultTabIsTaken) {
    const int32_t id = addTransport("Pestañas");
    struct Case {
        Variant tab;
        int16_t expected;
        const char* panel;
    };
    const Case cases[] = {{Variant(), 0, "ucSummary"},
                          {Variant(int32_t(0)), 0, "ucSummary"},
                          {Variant(int32_t(-2)), 0, "ucSummary"},
                          {Variant("x"), 0, "ucSummary"},
                          {Variant(int32_t(4)), 4, "ucTransporteMaritimo"}};
    for (const Case& c : cases) {
        main.OpenForm(id, c.tab);
        frmMain* w = main.CurrentWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->DefaultTab, c.expected);
        EXPECT_FALSE(w->findChild<QWidget*>(c.panel)->isHidden()) << c.panel;
        // Deleting the window makes the next OpenForm of the same id build a fresh window instead
        // of reusing this one.
        delete w;
    }
}

// exitAnswer 2 lets the close go through: BCLClosed returns true and, after the event loop runs,
// the window is gone. exitAnswer 0 cancels: false, and the window stays visible.
TEST_F(EntryObject, BCLClosedReportsWhetherThisCloseWentThrough) {
    EXPECT_THROW(main.BCLClosed(), corvane::RuntimeError);  // no window yet
    main.OpenForm(0);
    QPointer<frmMain> first = main.CurrentWindow();
    engine.exitAnswer = 2;
    EXPECT_TRUE(main.BCLClosed());
    flush();
    EXPECT_TRUE(first.isNull());

    // After one window closed, a cancelled close is still reported as not done.
    main.OpenForm(0);
    QPointer<frmMain> second = main.CurrentWindow();
    engine.exitAnswer = 0;
    EXPECT_FALSE(main.BCLClosed());
    flush();
    EXPECT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
}

// The copy opens as a new unsaved window that points at its template through CopyOfID and drops
// the related document (77 becomes 0). Saving it inserts a second row with a higher ID and clears
// CopyOfID.
TEST_F(EntryObject, OpenNewFormBasedOnOpensAnUnsavedCopy) {
    const int32_t id = addTransport("Plantilla");
    dl().ExecuteNonQuery("INSERT INTO docDocument (DocumentID, Title) VALUES (77, 'Relacionado')");
    corvane::test::FixtureSql(dl(), "UPDATE docTransport SET DocumentID=77 WHERE TransportID=?", {Variant(id)});
    main.OpenNewFormBasedOn(id);
    frmMain* w = main.CurrentWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CopyOfID, id);
    EXPECT_EQ(w->windowTitle(), "Nuevo Transporte");
    EXPECT_FALSE(w->ucGeneral->isHidden());
    EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, 0);
    engine.Save(w);
    EXPECT_GT(w->ID, id);
    EXPECT_EQ(w->CopyOfID, 0);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 2);
}

// The lookup goes by related DocumentID. Stored XML is returned, while NULL and an unknown
// document both give an empty string. The function name is case-sensitive: the lower-case name
// gives an empty Variant. The migration calls only have to run without throwing.
TEST_F(EntryObject, GetFunctionHandsOutTheStoredComplementByRelatedDocument) {
    dl().ExecuteNonQuery("INSERT INTO docDocument (DocumentID, Title) VALUES (40, 'Uno'), (41, 'Dos')");
    dl().ExecuteNonQuery("INSERT INTO docTransport (DocumentID, XMLComplemento) VALUES (40, '<cartaporte20:CartaPorte/>')");
    dl().ExecuteNonQuery("INSERT INTO docTransport (DocumentID, XMLComplemento) VALUES (41, NULL)");
    EXPECT_EQ(main.GetFunction("XMLComplemento", 40), Variant("<cartaporte20:CartaPorte/>"));
    EXPECT_EQ(main.GetFunction("XMLComplemento", 41), Variant(""));
    EXPECT_EQ(main.GetFunction("XMLComplemento", 99), Variant(""));
    EXPECT_TRUE(main.GetFunction("xmlcomplemento", 40).isEmpty());
    main.MigracionDatosv1();
    main.MigracionDatosv2();
}

// With no ShowPanel parameter the pane handle is 0. With ShowPanel set to 1 the handle is that of
// the context's frmPanel instance, and LoadPaneData passes the ID, string ID and nucleus widget on
// to it.
TEST_F(EntryObject, SidePaneOnlyWhenTheModuleAsksForIt) {
    EXPECT_EQ(main.GetPanelPane(), 0);
    dl().ExecuteNonQuery("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (1, 'ShowPanel', '1')");
    const intptr_t pane = main.GetPanelPane();
    EXPECT_EQ(pane, transport::WindowHandle(transport::frmPanel::Instance(main.Context())));
    EXPECT_EQ(main.GetPanelHeight(), 3630);
    QWidget nucleus;
    main.frmNucleus = &nucleus;
    main.LoadPaneData(12, "12");
    EXPECT_EQ(transport::frmPanel::Instance(main.Context())->ID, 12);
    EXPECT_EQ(transport::frmPanel::Instance(main.Context())->sID, "12");
    EXPECT_EQ(transport::frmPanel::Instance(main.Context())->frmNucleus, &nucleus);
    // While the pane is loaded the module counts it.
    EXPECT_GE(main.NbrFormsOpened(), 1);
}

TEST_F(EntryObject, WithoutAnEngineCallsFailInsteadOfCrashing) {
    main.SetCorvaneLib(nullptr);
    // Records a failure if the call returns. Otherwise it expects a RuntimeError numbered 91.
    auto failsWith91 = [](const char* what, auto&& call) {
        try {
            call();
            ADD_FAILURE() << what << " did not fail";
        } catch (const corvane::RuntimeError& e) {
            EXPECT_EQ(e.Number(), 91) << what;
        }
    };
    failsWith91("OpenForm", [&] { main.OpenForm(0); });
    failsWith91("NewItem", [&] { main.ExecuteFunction("NewItem"); });
    failsWith91("GetPanelPane", [&] { main.GetPanelPane(); });
    // No window was left behind that could neither load nor close.
    EXPECT_TRUE(windows().isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<frmMain*>(w));
    // Reattaches the fixture engine after the checks.
    main.SetCorvaneLib(&engine);
}
