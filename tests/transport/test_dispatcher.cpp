/*
 * Tests transport::ExecuteCommand, which turns a command name into panel changes on a frmMain or
 * into calls on the recording engine. engine.take() returns and clears the engine calls recorded
 * so far, and corvane::Boxes records the message boxes shown. Each check therefore runs a command,
 * takes the calls and compares them with an expected list. The cases cover letter case, unknown
 * names, commands with no window, save validation, copying, rights, stamping, label translation
 * and clearing.
 */
#include "TestDatabase.h"
#include "Dispatcher.h"
#include "ShellFixture.h"
#include "frmMain.h"
#include "ucGeneral.h"

using namespace shelltest;
using corvane::Variant;
using transport::frmMain;

class Dispatcher : public ShellTest {
protected:
    // Builds and shows a window with an optional panel factory, then flushes events. It discards
    // the engine calls and boxes caused by loading, so each check sees only its own command.
    frmMain* open(int32_t id = 0, const frmMain::PanelFactory& factory = {}) {
        auto* w = new frmMain(factory);
        w->ID = id;
        w->ModuleID = 1;
        w->show();
        flush();
        engine.take();
        corvane::Boxes::Reset();
        return w;
    }
};

TEST_F(Dispatcher, NamesMatchWhateverTheirLetterCase) {
    frmMain* w = open();
    struct Case {
        const char* name;
        QStringList calls;
    };
    // Each name lists the engine calls it must cause in order. For example, saveandnew saves and
    // then brings the general panel forward for the new record.
    const Case cases[] = {
        {"OPENSUMMARY", {"ShowPanel:ucSummary"}},
        {"opengeneral", {"ShowPanel:ucGeneral"}},
        {"OpenUbicaciones", {"ShowPanel:ucUbicaciones"}},
        {"openautotransporte", {"ShowPanel:ucAutotransporte"}},
        {"OpenTransporteMARITIMO", {"ShowPanel:ucTransporteMaritimo"}},
        {"opentransporteaereo", {"ShowPanel:ucTransporteAereo"}},
        {"OPENTRANSPORTEFERROVIARIO", {"ShowPanel:ucTransporteFerroviario"}},
        {"openFigurasTransporte", {"ShowPanel:ucFigurasTransporte"}},
        {"OpenExtraFields", {"ShowPanel:ucExtraFields"}},
        {"newitem", {"NewInstanceOfThisModule"}},
        {"MULTILINGUALSHOWTRANSLATIONLIST", {"ShowMultilingualForm:Transport"}},
        // Panels only shown are unchanged: the check before the save brings none forward.
        {"SAVE", {"Save"}},
        {"saveandnew", {"SaveAndNew", "ShowPanel:ucGeneral"}},
        // A new waybill nobody touched is not stored first; the engine prints.
        {"printpreview", {"PrintDoc:2"}},
        {"PRINTDOC", {"PrintDoc:1"}},
    };
    for (const Case& c : cases) {
        transport::ExecuteCommand(w, c.name);
        EXPECT_EQ(engine.take(), c.calls) << c.name;
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << c.name;
        corvane::Boxes::Reset();
        // The panel shown last is the one in view.
        const QStringList shown = c.calls.filter("ShowPanel:");
        const QString panel = shown.isEmpty() ? QString() : shown.last().section(':', 1);
        if (!c.calls.isEmpty() && c.calls.first().startsWith("ShowPanel:")) {
            EXPECT_FALSE(w->findChild<QWidget*>(panel)->isHidden()) << c.name;
        }
    }
    // The dispatcher knows 32 names, more than this table runs.
    EXPECT_EQ(transport::CommandNames().size(), 32);
}

// Any unrecognised name, including the empty one, is shown with EXECUTE in front as an OK-only box
// titled Transport, and the engine gets no call.
TEST_F(Dispatcher, AnUnknownNameShowsItAsReceived) {
    frmMain* w = open();
    for (const char* name : {"Guardar y Cerrar", "ImportarEDICP", "SendModuleByMail", ""}) {
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, name);
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << name;
        EXPECT_EQ(corvane::Boxes::Last().text, QString("EXECUTE ") + name);
        EXPECT_EQ(corvane::Boxes::Last().title, "Transport");
        EXPECT_EQ(corvane::Boxes::Last().style, corvane::vb::OKOnly);
    }
    EXPECT_TRUE(engine.take().isEmpty());
}

// Window commands throw when the window is null. About, NewItem, CrearTransporteDesdeXML (which
// asks for a document) and unknown names still run.
TEST_F(Dispatcher, WithoutAWindowOnlyTheListCommandsRun) {
    for (const char* name : {"OpenGeneral", "Save", "Delete", "CopyToNewItem", "Exit", "PrintDoc", "TimbrarCFDI"})
        EXPECT_THROW(transport::ExecuteCommand(nullptr, name), corvane::RuntimeError) << name;
    transport::ExecuteCommand(nullptr, "about");
    EXPECT_EQ(corvane::Boxes::Last().text, "Version 1.1.2");
    EXPECT_EQ(corvane::Boxes::Last().title, "Transport");
    transport::ExecuteCommand(nullptr, "NewItem");
    EXPECT_EQ(engine.take(), QStringList({"NewInstanceOfThisModule"}));
    transport::ExecuteCommand(nullptr, "CrearTransporteDesdeXML");
    EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que seleccionar un documento");
    EXPECT_EQ(corvane::Boxes::Last().title, "Generar transporte");
    transport::ExecuteCommand(nullptr, "no existe");
    EXPECT_EQ(corvane::Boxes::Last().text, "EXECUTE no existe");
}

TEST_F(Dispatcher, SaveCommandsWaitForTheChangedPanelsToValidate) {
    ScriptedPanel* scripted = nullptr;
    // Only ucUbicaciones is replaced by a scripted panel. Returning nullptr leaves every other
    // panel to the window's own creation.
    frmMain* w = open(0, [&](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
        if (name != "ucUbicaciones") return nullptr;
        return scripted = new ScriptedPanel(name, tag, parent);
    });
    transport::ExecuteCommand(w, "OpenUbicaciones");
    scripted->changed = true;
    scripted->valid = false;
    engine.take();
    // Every save variant stops at the changed, invalid panel: it brings that panel forward, and no
    // save reaches the engine or the panel.
    for (const char* name : {"Save", "SaveAndClose", "SaveAndNew"}) {
        transport::ExecuteCommand(w, name);
        EXPECT_EQ(engine.take(), QStringList({"ShowPanel:ucUbicaciones"})) << name;
    }
    EXPECT_EQ(scripted->saves, 0);
    // Delete asks no panel: it replaces the selection and hands over to the engine.
    w->ID = 7;
    corvane::Boxes::ScriptAnswer(corvane::vb::No);
    transport::ExecuteCommand(w, "Delete");
    EXPECT_EQ(engine.take(), QStringList({"Delete"}));
    EXPECT_EQ(transport::Module().allIDs, "7");
}

TEST_F(Dispatcher, CopyToNewItemMakesAnUnsavedCopy) {
    const int32_t id = addTransport("Original");
    // A complete national road waybill: the copy is a change, so its save checks the header.
    corvane::test::FixtureSql(dl(), "UPDATE docTransport SET TranspInternac=0, ViaTranspNacAutotransporte=1, MercanciasUnidadPeso='KGM' WHERE TransportID=?",
                              {corvane::Variant(id)});
    frmMain* w = open(id);
    transport::ExecuteCommand(w, "OpenGeneral");  // a stored record opens on the summary
    engine.take();
    // The copy must reset the stamped, deleted and cancelled flags and the related document, and
    // it first saves the original through the engine.
    w->DocTimbrado = w->DocSuprimido = w->DocCancelado = true;
    w->ucGeneral->CartaPorte->DocumentID = 55;
    transport::ExecuteCommand(w, "CopyToNewItem");
    EXPECT_EQ(engine.take().first(), "Save");
    EXPECT_EQ(w->CopyOfID, id);
    EXPECT_EQ(w->ID, 0);
    EXPECT_FALSE(w->DocTimbrado || w->DocSuprimido || w->DocCancelado);
    EXPECT_EQ(w->windowTitle(), "Nuevo Transporte");
    EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, 0);
    EXPECT_TRUE(w->isVisible());
    // The next save writes a new row.
    corvane::Boxes::Reset();
    // The copy is a change, so this save validates the header set up above. It must show no box,
    // and it writes a second row with a higher ID.
    transport::ExecuteCommand(w, "Save");
    EXPECT_TRUE(corvane::Boxes::Shown().empty()) << corvane::Boxes::Last().title.toStdString() << ": "
                                                 << corvane::Boxes::Last().text.toStdString();
    EXPECT_GT(w->ID, id);
    EXPECT_EQ(w->CopyOfID, 0);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 2);
}

// Runs as user 2 in group 2 with its own recording engine. With no engSecurityModule row the copy
// is allowed. With AllowAdd 0 the copy shows an information box, makes no engine call and keeps
// the original ID.
TEST_F(Dispatcher, CopyToNewItemNeedsTheRightToAdd) {
    dl().ExecuteNonQuery("INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Captura')");
    dl().ExecuteNonQuery("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)");
    RecordingEngine clerk(dir.filePath("shell.sqlite"), 2);
    clerk.SetActiveModuleID(1);
    transport::SetEngine(&clerk);
    const int32_t id = addTransport("Original");
    auto* w = new frmMain;
    w->ID = id;
    w->ModuleID = 1;
    w->show();
    flush();

    // No rights row: the copy goes on.
    transport::ExecuteCommand(w, "CopyToNewItem");
    EXPECT_EQ(w->CopyOfID, id);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());

    dl().ExecuteNonQuery(
        "INSERT INTO engSecurityModule (ModuleID, GroupID, BusinessEntityID, AllowAdd) VALUES (1, 2, 1, 0)");
    w->ID = id;
    w->CopyOfID = 0;
    clerk.take();
    transport::ExecuteCommand(w, "CopyToNewItem");
    EXPECT_EQ(corvane::Boxes::Last().text, "No tiene permiso para añadir un nuevo registro");
    EXPECT_EQ(corvane::Boxes::Last().title, "Validación");
    EXPECT_EQ(corvane::Boxes::Last().style, corvane::vb::Information);
    EXPECT_TRUE(clerk.take().isEmpty());  // nothing saved
    EXPECT_EQ(w->ID, id);
    delete w;
    // Puts the fixture engine back, since the dispatcher would otherwise keep pointing at the
    // local clerk.
    transport::SetEngine(&engine);
}

TEST_F(Dispatcher, StampingAStampedDocumentRaisesTheRefreshSignal) {
    frmMain* w = open();
    // An unstamped document leaves the refresh flag at 0. Stamping again once DocTimbrado is set
    // shows a message and sets the flag to -1.
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(transport::MustRefreshListFlag(), 0);
    w->DocTimbrado = true;
    transport::ExecuteCommand(w, "timbrarcfdi");
    EXPECT_EQ(corvane::Boxes::Last().text, "Este documento ya se timbro");
    EXPECT_EQ(transport::MustRefreshListFlag(), -1);
}

TEST_F(Dispatcher, LabelTranslationsShowSaveAndHideOverLoadedPanels) {
    frmMain* w = open();
    // Labels may still be shown by an earlier test, so one save first brings the toggle back to
    // hidden.
    transport::ExecuteCommand(w, "MultilingualSaveLabels");  // whatever an earlier test left
    engine.take();
    transport::ExecuteCommand(w, "MultilingualSaveLabels");
    EXPECT_TRUE(engine.take().isEmpty());  // not shown: nothing to save
    // Each show command toggles labels over the loaded panels, and only ucGeneral is loaded. Save
    // acts only while labels are shown.
    transport::ExecuteCommand(w, "MultilingualShowLabels");
    EXPECT_EQ(engine.take(), QStringList({"LoadLabels:ucGeneral"}));  // the only loaded panel
    transport::ExecuteCommand(w, "MultilingualShowLabels");
    EXPECT_EQ(engine.take(), QStringList({"HideLabels:ucGeneral"}));
    transport::ExecuteCommand(w, "MultilingualShowLabels");
    transport::ExecuteCommand(w, "MultilingualSaveLabels");
    EXPECT_EQ(engine.take(), QStringList({"LoadLabels:ucGeneral", "SaveLabels:ucGeneral"}));
}

TEST_F(Dispatcher, ClearFormEmptiesTheWindowForANewRecord) {
    const int32_t id = addTransport("Guardado");
    frmMain* w = open(id);
    transport::MustRefreshListFlag() = 5;
    // ClearData resets the ID and the refresh flag (5 becomes 0) and shows the general panel for a
    // new record.
    w->ClearData();
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(transport::MustRefreshListFlag(), 0);
    EXPECT_EQ(engine.take(), QStringList({"ShowPanel:ucGeneral"}));
    EXPECT_FALSE(w->ucGeneral->isHidden());
}
