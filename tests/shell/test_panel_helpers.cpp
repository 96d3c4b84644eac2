/*
 * Tests the transport panel helpers: locking and unlocking controls and painting the mandatory
 * ones, copying field values between controls and a recordset, the refresh signal raised by a
 * save, the status caption drawn from the window's flags, the walk over a window's changed panels,
 * and the choice of dialog controls to lock. TestWindow returns its scripted panels in the order
 * they were added. Each panel writes what it was asked into a shared log, while the fixture's
 * engine records panel showings, which engine.take() returns and clears. FailingSaveEngine is
 * swapped in for one test and the fixture's engine is put back at its end.
 */
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>

#include "ShellFixture.h"

using namespace shelltest;
using corvane::Variant;

namespace {

// A window holding scripted panels in a given order.
class TestWindow : public transport::DocumentWindow {
public:
    TestWindow() : DocumentWindow(transport::TransportContext()) {}
    QList<corvane::HostedPanel*> panels;
    QList<corvane::HostedPanel*> Panels() override { return panels; }
    void ClearForNew() override {}
    QString AppTitle() const override { return "Transport"; }
    QString QuerySummary() const override { return "vwQELDocTransportList"; }
    // Sets changed and valid after LoadData, so the scripted values are the ones the helpers read;
    // the panel's index is its position in panels.
    ScriptedPanel* add(const QString& name, bool changed, bool valid, QStringList* log) {
        auto* p = new ScriptedPanel(name, panels.size(), this);
        p->Frm = this;
        p->LoadData();
        p->changed = changed;
        p->valid = valid;
        p->log = log;
        panels << p;
        return p;
    }
};

// Every SaveDataUC through this engine throws a RuntimeError with code 3265, so any save that
// reaches it fails.
class FailingSaveEngine : public RecordingEngine {
public:
    using RecordingEngine::RecordingEngine;
    void SaveDataUC(const corvane::Controls&, corvane::Recordset&) override {
        throw corvane::RuntimeError(3265, "Item cannot be found in the collection");
    }
};

}  // namespace

class PanelHelpers : public ShellTest {};

TEST_F(PanelHelpers, UnlockPaintsOnlyMandatoryTxtAndCboControls) {
    QWidget panel;
    struct Case {
        const char* name;
        const char* kind;
        const char* dataMember;
        bool painted;
    };
    // Only the first two rows, a lowercase txt or cbo name with DataMember exactly "Mandatory",
    // are painted; a capital prefix, a label, lowercase "mandatory", an empty value or a trailing
    // space each leave the control unpainted.
    const Case cases[] = {
        {"txtNombre", "edit", "Mandatory", true},  {"cboTipo", "combo", "Mandatory", true},
        {"TxtNombre", "edit", "Mandatory", false},  // prefix compared with its case
        {"lblNombre", "label", "Mandatory", false}, {"txtMinusculas", "edit", "mandatory", false},
        {"txtLibre", "edit", "", false},            {"cboLibre", "combo", "Mandatory ", false},
    };
    corvane::Controls controls;
    for (const Case& c : cases) {
        QWidget* w = QString(c.kind) == "edit"    ? static_cast<QWidget*>(new QLineEdit(&panel))
                     : QString(c.kind) == "combo" ? static_cast<QWidget*>(new QComboBox(&panel))
                                                  : static_cast<QWidget*>(new QLabel(&panel));
        w->setObjectName(c.name);
        // An empty dataMember leaves the property unset instead of setting it to an empty string.
        if (*c.dataMember) w->setProperty("DataMember", c.dataMember);
        controls << w;
    }
    // controls[0] is txtNombre, a QLineEdit; locking it first makes the read-only flag something
    // that unlocking has to undo.
    auto* locked = qobject_cast<QLineEdit*>(controls[0]);
    transport::LockPanelFields(controls);
    ASSERT_TRUE(locked->isReadOnly());

    transport::UnlockPanelFields(controls);
    EXPECT_FALSE(locked->isReadOnly());
    for (int i = 0; i < controls.size(); ++i) {
        // A control counts as painted only when its BackColor equals MandatoryColor.
        const bool painted = transport::BackColor(controls[i]) == transport::MandatoryColor;
        EXPECT_EQ(painted, cases[i].painted) << cases[i].name;
    }
    // Pins the actual base colour that cboTipo receives, in addition to the comparison with
    // MandatoryColor.
    EXPECT_EQ(controls[1]->palette().color(QPalette::Base), QColor(253, 202, 207));
}

TEST_F(PanelHelpers, FillReturnsTheValuesTextAndSaveRaisesTheRefreshSignal) {
    const int32_t id = addTransport("Viaje a Monterrey");
    QWidget panel;
    auto* txt = new QLineEdit(&panel);
    txt->setObjectName("txtDescripcion");
    txt->setProperty("DataField", "TransportDescription");
    const corvane::Controls controls{txt};

    corvane::RecordsetPtr rs = dl().GetRecordset("SELECT * FROM docTransport WHERE TransportID=?", false, {Variant(id)});
    // FillPanelFields fills each bound control and returns "DataField=value" for it.
    EXPECT_EQ(transport::FillPanelFields(controls, *rs), "TransportDescription=Viaje a Monterrey");
    EXPECT_EQ(txt->text(), "Viaje a Monterrey");

    transport::clsMain main;  // a new entry object puts the signal back to 0
    ASSERT_EQ(main.MustRefreshList(), 0);
    txt->setText("Viaje a Saltillo");
    EXPECT_EQ(transport::GetPanelValues(controls), "TransportDescription=Viaje a Saltillo");
    // The new text goes into the recordset and raises the signal, but the table keeps the old
    // value until rs->Update() stores the row.
    transport::SavePanelFields(controls, *rs);
    EXPECT_EQ(main.MustRefreshList(), 1);  // before the caller stores the row
    EXPECT_EQ(dl().Dlookup("TransportDescription", "docTransport", "TransportID=?", {Variant(id)}).text(),
              "Viaje a Monterrey");
    rs->Update();
    EXPECT_EQ(dl().Dlookup("TransportDescription", "docTransport", "TransportID=?", {Variant(id)}).text(),
              "Viaje a Saltillo");
}

TEST_F(PanelHelpers, AFailedSaveLeavesTheRefreshSignalAlone) {
    FailingSaveEngine failing(dir.filePath("failing.sqlite"));
    transport::SetEngine(&failing);
    // The flag is cleared by hand, so a 0 after the throw shows that the failed save did not raise
    // it.
    transport::MustRefreshListFlag() = 0;
    corvane::RecordsetPtr rs = failing.dataLayer()->GetRecordset("SELECT * FROM docTransport WHERE TransportID=0", false);
    EXPECT_THROW(transport::SavePanelFields({}, *rs), corvane::RuntimeError);
    EXPECT_EQ(transport::MustRefreshListFlag(), 0);
    // The EXPECT checks above do not abort the test, so this restore runs even when they fail.
    transport::SetEngine(&engine);
}

TEST_F(PanelHelpers, StatusLabelFollowsTheWindowFlags) {
    TestWindow window;
    auto* label = new QLabel(&window);
    struct Case {
        bool cancelled, suppressed;
        const char* caption;
    };
    // Cancelled wins over suppressed; the label is shown only when either flag is set, and is
    // empty otherwise.
    for (const Case& c : {Case{true, true, "CANCELEDO"}, Case{true, false, "CANCELEDO"},
                          Case{false, true, "SUPRIMIDO"}, Case{false, false, ""}}) {
        window.DocCancelado = c.cancelled;
        window.DocSuprimido = c.suppressed;
        window.DocTimbrado = true;  // stamping does not show here
        transport::SetDocStatusLabel(label, &window);
        EXPECT_EQ(label->text(), c.caption);
        EXPECT_EQ(!label->isHidden(), c.cancelled || c.suppressed);
    }
}

TEST_F(PanelHelpers, ValidChangedPanelsWalksInOrderAndStopsAtTheFirstRefusal) {
    TestWindow window;
    QStringList log;
    // The walk shows and asks ucExtraFields, which passes, then ucUbicaciones, which refuses;
    // xyzNotAPanel is neither shown nor asked even though it is changed and invalid.
    window.add("ucExtraFields", true, true, &log);
    window.add("ucGeneral", false, false, &log);      // unchanged: never asked
    window.add("xyzNotAPanel", true, false, &log);    // not a panel: skipped
    ScriptedPanel* refusing = window.add("ucUbicaciones", true, false, &log);
    window.add("ucFigurasTransporte", true, false, &log);  // after the refusal: not examined
    window.show();
    // Discards the showings recorded while the panels were loaded and shown, so only those made by
    // the validation are compared.
    engine.take();

    EXPECT_FALSE(transport::ValidChangedPanels(&window));
    EXPECT_EQ(engine.take(), QStringList({"ShowPanel:ucExtraFields", "ShowPanel:ucUbicaciones"}));
    EXPECT_EQ(log, QStringList({"ValidData:ucExtraFields", "ValidData:ucUbicaciones"}));
    EXPECT_FALSE(refusing->isHidden());  // the refusing panel stays in view
}

TEST_F(PanelHelpers, ValidChangedPanelsPassesUnchangedWindowsAndPanelsWithoutValidation) {
    TestWindow window;
    QStringList log;
    window.add("ucGeneral", false, false, &log);
    // Clears earlier records, so an empty take() proves that no panel was shown for an unchanged
    // window.
    engine.take();
    EXPECT_TRUE(transport::ValidChangedPanels(&window));
    EXPECT_TRUE(engine.take().isEmpty());
    EXPECT_TRUE(log.isEmpty());

    // A changed panel whose validation cannot run (the summary has none) counts as valid.
    window.add("ucSummary", true, true, &log)->throwsOnValid = true;
    // The panel whose ValidData throws is still shown, and the walk still returns true.
    EXPECT_TRUE(transport::ValidChangedPanels(&window));
    EXPECT_EQ(engine.take(), QStringList({"ShowPanel:ucSummary"}));
}

// A locked dialog keeps the buttons that close it: neither they nor what holds them is
// locked (a disabled frame disables its buttons); every other named control is.
TEST_F(PanelHelpers, ADialogsLockKeepsTheButtonsThatCloseIt) {
    QWidget dialog;
    (new QLineEdit(&dialog))->setObjectName("txtNombre");
    auto* band = new QFrame(&dialog);
    band->setObjectName("picTitle");
    (new QLineEdit(band))->setObjectName("txtCalle");
    auto* footer = new QFrame(&dialog);
    footer->setObjectName("picFooter");
    auto* ok = new QPushButton(footer);
    ok->setObjectName("cmdOK");
    auto* cancel = new QPushButton(footer);
    cancel->setObjectName("cmdCancel");
    new QLabel(&dialog);  // unnamed: not a field
    // picFooter is left out because it holds ok and cancel; picTitle and its child txtCalle are
    // kept, and the unnamed label is never a candidate.
    const corvane::Controls locked = transport::DialogFieldsToLock(&dialog, {ok, cancel});
    QStringList names;
    for (QWidget* w : locked) names << w->objectName();
    names.sort();
    EXPECT_EQ(names, QStringList({"picTitle", "txtCalle", "txtNombre"}));
    transport::LockPanelFields(locked);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    // Locking the frame disables it, and with it any control it holds.
    EXPECT_FALSE(band->isEnabled());
}
