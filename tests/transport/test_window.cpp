/*
 * Drives the transport document window, frmMain, through a fixture that loads module 1's ribbon
 * rows and opens a window on a given record, default tab and panel factory. Tests run commands by
 * name through transport::ExecuteCommand, by ribbon id or by key press. They then read back ribbon
 * controls by caption and place, the visible hosted panel, the window caption and the docTransport
 * row's UserID mark. Scripted panels made by the factory let a test set a panel's changed and
 * valid flags and count its saves, while corvane::Boxes scripts and records message boxes. A
 * window that closes is deleted through the event loop, so tests hold it in a QPointer and flush
 * before checking isNull.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include "TestDatabase.h"
#include "AccessKeys.h"
#include "Dispatcher.h"
#include "ShellFixture.h"
#include "frmErrores.h"
#include "frmMain.h"
#include "ucGeneral.h"
#include "ucSummary.h"

using namespace shelltest;
using corvane::RibbonControl;
using corvane::RibbonPlace;
using corvane::Variant;
using transport::frmMain;

// Fixture shared by every window test; each test gets the engine with module 1 loaded before its
// first window opens.
class Window : public ShellTest {
protected:
    Window() { engine.LoadModule(1); }  // installs the module's ribbon rows
    // ID, ModuleID and DefaultTab are set before show() and the flush after it, so the first state
    // a test reads already reflects the record, module and tab; ID 0 opens a new record. The
    // caller deletes the window unless a close deletes it.
    frmMain* open(int32_t id = 0, int16_t defaultTab = 0, const frmMain::PanelFactory& factory = {}) {
        auto* w = new frmMain(factory);
        w->ID = id;
        w->ModuleID = 1;
        w->DefaultTab = defaultTab;
        w->show();
        flush();
        return w;
    }
    // Captions come in the order Controls() returns them, so tests can compare whole ordered
    // lists; an empty group matches every group.
    static QStringList captions(frmMain* w, RibbonPlace place, const QString& group = QString()) {
        QStringList out;
        for (const RibbonControl& c : w->CommandBars->Controls())
            if (c.Place == place && (group.isEmpty() || c.Group == group)) out << c.Caption;
        return out;
    }
    // Matches the caption exactly, access-key ampersands included, and takes the first match at
    // that place. With no match it records a non-fatal failure and returns a default control, so
    // the test goes on.
    static RibbonControl control(frmMain* w, const QString& caption, RibbonPlace place = RibbonPlace::Ribbon) {
        for (const RibbonControl& c : w->CommandBars->Controls())
            if (c.Caption == caption && c.Place == place) return c;
        ADD_FAILURE() << "no control " << caption.toStdString();
        return {};
    }
    // Returns the first hosted panel whose widget is not hidden, or nullptr when every panel is
    // hidden. Tests compare it with the window's panel members or a scripted panel.
    static QWidget* visiblePanel(frmMain* w) {
        for (corvane::HostedPanel* p : w->Panels())
            if (!p->widget()->isHidden()) return p->widget();
        return nullptr;
    }
};

// "Resumen" shows the waybill's number, description and date, not the number alone.
TEST_F(Window, TheSummaryShowsTheWaybillsDescriptionAndDate) {
    const int32_t id = addTransport("Entrega Monterrey");
    // The date is written straight into the row so the summary's text can be checked in its
    // display form: 2026-11-15 10:30:00 is expected as 15/11/2026 10:30.
    corvane::test::FixtureSql(dl(), "UPDATE docTransport SET TransportDate='2026-11-15 10:30:00' WHERE TransportID=?",
                              {Variant(id)});
    frmMain* w = open(id);
    transport::ExecuteCommand(w, "OpenSummary");
    flush();
    ASSERT_TRUE(w->ucSummary->isVisible());
    QStringList shown;
    // Only visible labels with text are collected, so hidden labels of the summary cannot satisfy
    // an expected text.
    for (QLabel* l : w->ucSummary->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) shown << l->text();
    for (const QString& expected : {QString("ID"), QString::number(id), QString::fromUtf8("Descripción"),
                                    QString("Entrega Monterrey"), QString("Fecha"), QString("15/11/2026 10:30")})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString() << " in " << shown.join('|').toStdString();
    delete w;
}

TEST_F(Window, ANewRecordOpensOnTheGeneralPanelWithTheModuleRibbon) {
    frmMain* w = open();
    EXPECT_EQ(w->windowTitle(), "Nuevo Transporte");
    EXPECT_EQ(visiblePanel(w), w->ucGeneral);
    EXPECT_EQ(w->TableName, "docTransport");
    EXPECT_EQ(w->PrimaryKey, "TransportID");
    EXPECT_EQ(w->QueryPrint, "vwQELDocTransportPrint");
    EXPECT_EQ(w->ModuleName, "Transporte");
    EXPECT_TRUE(w->AllowEdit);

    // Group captions keep their access-key marks, with && for a literal ampersand, so they are
    // compared as the ribbon rows hold them.
    EXPECT_EQ(w->CommandBars->TabCaptions(), QStringList({"General"}));
    EXPECT_EQ(captions(w, RibbonPlace::Ribbon, "Acciones"),
              QStringList({"&Guardar && Cerrar", "Guardar && &Nuevo", "&Suprimir", "Copiar a nuevo"}));
    EXPECT_EQ(captions(w, RibbonPlace::Ribbon, "Mostrar").size(), 9);
    // A new waybill lacks its locations and goods: the count is the document's own.
    EXPECT_GT(w->NumErrores, 0);
    EXPECT_EQ(captions(w, RibbonPlace::Ribbon, "Complemento"),
              QStringList({"Visualizar XML", QString::number(w->NumErrores) + " Errores"}));
    EXPECT_EQ(captions(w, RibbonPlace::QuickAccess),
              QStringList({"&Guardar", "Enviar por email", "Impresión rápida", "&Timbrar CFDI"}));
    // Controls() also lists the entries held inside a submenu, so 'Imprimir' appears twice here
    // but only once among the menu's top-level actions below.
    EXPECT_EQ(captions(w, RibbonPlace::SystemMenu),
              QStringList({"&Guardar", "&Timbrar CFDI", "Imprimir", "Imprimir", "Impresión rápida", "Vista Previa",
                           "Enviar por email", "Cerrar"}));
    // The print entry holds its three entries as a submenu.
    QStringList top;
    // Separators are skipped so only the texts of top-level entries are compared.
    for (QAction* a : w->CommandBars->SystemMenu()->actions())
        if (!a->isSeparator()) top << a->text();
    EXPECT_EQ(top, QStringList({"&Guardar", "&Timbrar CFDI", "Imprimir", "Enviar por email", "Cerrar"}));
}

TEST_F(Window, AStoredRecordOpensOnItsDefaultTabWithItsCaption) {
    const int32_t id = addTransport("Embarque 12");
    struct Case {
        int16_t tab;
        const char* panel;
    };
    // Each default tab index opens its own panel: 0 the summary, 3 road transport, 7 the transport
    // figures. Every stored record gets the caption 'Transporte - ' followed by its description.
    for (const Case& c : {Case{0, "ucSummary"}, Case{3, "ucAutotransporte"}, Case{7, "ucFigurasTransporte"}}) {
        frmMain* w = open(id, c.tab);
        EXPECT_EQ(w->windowTitle(), "Transporte - Embarque 12");
        ASSERT_TRUE(visiblePanel(w));
        EXPECT_EQ(visiblePanel(w)->objectName(), c.panel);
        delete w;
    }
    // A copy is captioned as new whatever its identifier.
    frmMain* w = open(id);
    w->CopyOfID = id;
    w->SetCaption();
    EXPECT_EQ(w->windowTitle(), "Nuevo Transporte");
}

TEST_F(Window, RibbonControlsRunTheirCommandsAndShowTheirStates) {
    frmMain* w = open();
    // Execute by the control's Id runs the same command a click would; states are read only after
    // RequestUpdate recomputes them.
    w->CommandBars->Execute(control(w, "Ubicaciones").Id);
    EXPECT_EQ(visiblePanel(w), w->ucUbicaciones);
    w->CommandBars->RequestUpdate();
    EXPECT_TRUE(control(w, "Ubicaciones").Checked);
    EXPECT_FALSE(control(w, "&General").Checked);
    // The document's modes decide which mode panels can be opened.
    EXPECT_TRUE(control(w, "Autotransporte").Enabled);
    EXPECT_FALSE(control(w, "Transporte marítimo").Enabled);
    // The mode flag and error count are written directly, so RequestUpdate is asked again to
    // recompute enabled states and the error button's caption from them.
    w->ucGeneral->CartaPorte->TransporteMaritimo = true;
    w->NumErrores = 3;
    w->CommandBars->RequestUpdate();
    EXPECT_TRUE(control(w, "Transporte marítimo").Enabled);
    EXPECT_EQ(captions(w, RibbonPlace::Ribbon, "Complemento"), QStringList({"Visualizar XML", "3 Errores"}));
    EXPECT_FALSE(control(w, "Importar EDICP").Visible);
    EXPECT_FALSE(control(w, "Exportar EDICP").Visible);
    EXPECT_FALSE(control(w, "Enviar por email", RibbonPlace::QuickAccess).Visible);
    // The customer-invoice control's visibility follows MostrarFacturarCliente both ways, checked
    // after an update each time.
    w->MostrarFacturarCliente = false;
    w->CommandBars->RequestUpdate();
    EXPECT_FALSE(control(w, "Crear Factura Cliente").Visible);
    w->MostrarFacturarCliente = true;
    w->CommandBars->RequestUpdate();
    EXPECT_TRUE(control(w, "Crear Factura Cliente").Visible);

    // The bar's own buttons fold the ribbon and unfold it.
    w->CommandBars->Execute(60050);
    // Only one of the pair shows at a time: once folded, the unfold control is visible and the
    // fold control is hidden.
    EXPECT_TRUE(w->RibbonBar()->Minimized());
    EXPECT_TRUE(w->CommandBars->FindControl(60051)->Visible);
    EXPECT_FALSE(w->CommandBars->FindControl(60050)->Visible);
    w->CommandBars->Execute(60051);
    EXPECT_FALSE(w->RibbonBar()->Minimized());

    // A parameter whose row the window does not hold runs nothing.
    EXPECT_EQ(w->CommandOf("engRibbonControl ID=999999"), "");
    // A control's own Parameter maps back to the command text of its row, here OpenSummary for
    // 'Resumen'.
    EXPECT_EQ(w->CommandOf(control(w, "Resumen").Parameter), "OpenSummary");
}

TEST_F(Window, ClosingFollowsTheAnswerAndNeverLosesAnInvalidChange) {
    using corvane::vb::Cancel;
    using corvane::vb::No;
    using corvane::vb::Yes;
    // answer is the scripted reply to the close question, valid the panel's validity, closes
    // whether window and module close, saves the panel's save count. A Yes on an invalid change
    // neither saves nor closes, and a No closes without saving.
    struct Case {
        int answer;
        bool valid;
        bool closes;
        int saves;
    };
    // Created with UserID 1; each case puts that mark back at its end so the next case starts with
    // the record marked.
    const int32_t id = addTransport("En uso", Variant(int32_t(1)));
    for (const Case& c : {Case{Cancel, true, false, 0}, Case{Yes, true, true, 1}, Case{Yes, false, false, 0},
                          Case{No, false, true, 0}}) {
        ScriptedPanel* scripted = nullptr;
        // Only ucUbicaciones comes from the factory as a scripted panel; every other name gets
        // nullptr from it. QPointer lets the end of the case see whether the close deleted the
        // window.
        QPointer<frmMain> w = open(id, 0, [&](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
            if (name != "ucUbicaciones") return nullptr;
            return scripted = new ScriptedPanel(name, tag, parent);
        });
        // The scripted panel is opened and then left for the summary, so the close has to find a
        // change on a panel that is not in view.
        transport::ExecuteCommand(w, "OpenUbicaciones");
        transport::ExecuteCommand(w, "OpenSummary");
        scripted->changed = true;
        scripted->valid = c.valid;
        // The module's closed flag and the recorded boxes are cleared before the answer is queued,
        // so each case's checks see only its own close.
        transport::Module().closed = false;
        corvane::Boxes::Reset();
        corvane::Boxes::ScriptAnswer(c.answer);

        const bool closed = w->CloseWindow();
        EXPECT_EQ(closed, c.closes) << c.answer;
        EXPECT_EQ(transport::Module().closed, c.closes) << c.answer;
        EXPECT_EQ(scripted->saves, c.saves) << c.answer;
        // Exactly one box, the question, whatever the answer and validity.
        EXPECT_EQ(corvane::Boxes::Shown().size(), 1);
        // The in-use mark goes only with the window.
        EXPECT_EQ(dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(id)}).isNull(), c.closes);
        // A window left open is deleted here, so the flush and isNull check below hold for every
        // case.
        if (!c.closes) {
            if (!c.valid) {
                EXPECT_EQ(visiblePanel(w), scripted);  // left on the panel to correct
            }
            delete w;
        }
        flush();
        EXPECT_TRUE(w.isNull());
        dl().ExecuteNonQuery("UPDATE docTransport SET UserID=1 WHERE TransportID=?", {Variant(id)});
    }
}

TEST_F(Window, ClosingReleasesOnlyThisUsersMarkAndTheDiagnosticsList) {
    const int32_t mine = addTransport("Mío");
    const int32_t theirs = addTransport("Ajeno", Variant(int32_t(9)));
    frmMain* w = open(mine);
    EXPECT_EQ(dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(mine)}).toLong(), 1);
    // The diagnostics list is a single instance; closing the document window must unload it.
    transport::frmErrores::Instance()->show();
    EXPECT_TRUE(w->CloseWindow());
    EXPECT_TRUE(dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(mine)}).isNull());
    EXPECT_FALSE(transport::frmErrores::IsLoaded());

    // Another user's record opens read-only and keeps that user's mark.
    corvane::Boxes::Reset();
    frmMain* other = open(theirs);
    EXPECT_FALSE(other->AllowEdit);
    EXPECT_TRUE(other->DocBloqueado());
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("El registro está en uso"));
    EXPECT_TRUE(other->CloseWindow());
    EXPECT_EQ(dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(theirs)}).toLong(), 9);

    // A new window has no record to release.
    dl().ExecuteNonQuery("UPDATE docTransport SET UserID=1 WHERE TransportID=?", {Variant(mine)});
    frmMain* fresh = open(0);
    EXPECT_TRUE(fresh->CloseWindow());
    EXPECT_EQ(dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(mine)}).toLong(), 1);
}

TEST_F(Window, KeysSaveAndCloseOrClose) {
    ScriptedPanel* scripted = nullptr;
    QPointer<frmMain> w = open(0, 0, [&](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
        if (name != "ucExtraFields") return nullptr;
        return scripted = new ScriptedPanel(name, tag, parent);
    });
    transport::ExecuteCommand(w, "OpenExtraFields");
    scripted->changed = true;
    scripted->valid = false;
    // take() empties the engine's call log, so each check sees only the calls made by the next key
    // press.
    engine.take();
    // Ctrl+Return with an invalid change runs no SaveAndClose; once the panel is valid, the same
    // key saves once and closes, and the flush lets the deletion happen.
    QTest::keyClick(w.data(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(engine.take().contains("SaveAndClose"));
    scripted->valid = true;
    QTest::keyClick(w.data(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(engine.take().contains("SaveAndClose"));
    EXPECT_EQ(scripted->saves, 1);
    flush();
    EXPECT_TRUE(w.isNull());

    QPointer<frmMain> second = open();
    // Escape on an unchanged new window closes it with no question.
    QTest::keyClick(second.data(), Qt::Key_Escape);
    flush();
    EXPECT_TRUE(second.isNull());
}

TEST_F(Window, KeepsItsMinimumSize) {
    frmMain* w = open();
    // A resize far below the limit leaves both sides at or above the minimum the window enforces.
    w->resize(100, 100);
    EXPECT_GE(w->width(), 12810 / 15);
    EXPECT_GE(w->height(), 7000 / 15);
}

TEST_F(Window, CtrlEnterInAnEditBoxOfAPanelSavesOnce) {
    ScriptedPanel* scripted = nullptr;
    QPointer<frmMain> w = open(0, 0, [&](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
        if (name != "ucUbicaciones") return nullptr;
        return scripted = new ScriptedPanel(name, tag, parent);
    });
    transport::ExecuteCommand(w, "OpenUbicaciones");
    // The box is a child of the scripted panel and gets focus in the active window, so the key
    // press reaches the window from a focused child.
    auto* box = new QLineEdit(scripted);
    box->setObjectName("txtNombre");
    box->show();
    QApplication::setActiveWindow(w);
    box->setFocus();
    scripted->changed = true;
    engine.take();
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    // Read before the closed window (and its panel) is deleted.
    const int saves = scripted->saves;
    flush();
    // count rather than contains: the one key press must run SaveAndClose exactly once.
    EXPECT_EQ(engine.take().count("SaveAndClose"), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(w.isNull());
}

// The ribbon answers the keyboard wherever the focus is: Alt and the letter a caption marks,
// and the usual shortcuts, run their commands; the focused box types none of those keys.
TEST_F(Window, TheRibbonsKeysRunItsCommandsInsteadOfTypingInTheFocusedBox) {
    ScriptedPanel* scripted = nullptr;
    QPointer<frmMain> w = open(0, 0, [&](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
        if (name != "ucUbicaciones") return nullptr;
        return scripted = new ScriptedPanel(name, tag, parent);
    });
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* call;  // what the engine is asked
    };
    // Each case pairs a key press with the text the engine logs for the call it should cause.
    const Case cases[] = {
        {"&Guardar", Qt::Key_G, Qt::AltModifier, "Save"},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "Save"},
        {"Guardar && &Nuevo", Qt::Key_N, Qt::AltModifier, "SaveAndNew"},
        {"Campos E&xtras", Qt::Key_X, Qt::AltModifier, "ShowPanel:ucExtraFields"},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier, "PrintDoc:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The panel is opened again in each round and a new box made in it, so the box's panel is
        // in view whatever the previous key showed.
        transport::ExecuteCommand(w, "OpenUbicaciones");
        auto* box = new QLineEdit(scripted);
        box->show();
        QApplication::setActiveWindow(w);
        box->setFocus();
        engine.take();
        QTest::keyClick(box, c.key, c.modifiers);
        flush();
        ASSERT_TRUE(w);
        EXPECT_TRUE(engine.take().contains(c.call));
        // The key ran a command and typed nothing into the box.
        EXPECT_EQ(box->text(), "");
        delete box;
    }
    // A command that is off runs from no key either.
    const RibbonControl save = control(w, "&Guardar", RibbonPlace::QuickAccess);
    // Every control captioned '&Guardar' is disabled, in every place, so Ctrl+S has no enabled
    // owner and ExecuteKeys returns false.
    for (const RibbonControl& c : w->CommandBars->Controls())
        if (c.Caption == "&Guardar") w->CommandBars->SetEnabled(c.Id, false);
    EXPECT_FALSE(w->CommandBars->ExecuteKeys(QKeySequence(Qt::CTRL | Qt::Key_S)));
    EXPECT_FALSE(w->CommandBars->FindControl(save.Id)->Enabled);
}

// Every letter the window marks is shown and reaches one thing, whichever panel is in view:
// "Guardar" keeps Alt+G, and "Guardar & Cerrar" and "General" show letters of their own.
TEST_F(Window, EachAccessKeyIsShownAndReachesOneCommand) {
    frmMain* w = open(addTransport("Llaves"));
    // Each panel is shown in turn and Faults must return an empty list for the keys visible with
    // that panel.
    for (corvane::HostedPanel* p : w->Panels()) {
        SCOPED_TRACE(p->Name().toStdString());
        engine.ShowPanel(w, p->Name());
        flush();
        EXPECT_EQ(accesskeys::Faults(w), QStringList());
    }
    engine.take();
    // After the loop, Alt+G still reaches exactly one Save call.
    EXPECT_TRUE(w->CommandBars->ExecuteKeys(QKeySequence(Qt::ALT | Qt::Key_G)));
    EXPECT_EQ(engine.take().count("Save"), 1);
    delete w;
}

TEST_F(Window, TheRibbonIsUpdatedOnChangesNotPolled) {
    frmMain* w = open();
    // No QTimer child of the window, and the summary control's Checked flag follows ExecuteCommand
    // and ShowPanel with no RequestUpdate call.
    EXPECT_TRUE(w->findChildren<QTimer*>().isEmpty());
    const RibbonControl summary = control(w, "Resumen");
    transport::ExecuteCommand(w, "OpenSummary");
    EXPECT_TRUE(w->CommandBars->FindControl(summary.Id)->Checked);
    engine.ShowPanel(w, "ucGeneral");
    EXPECT_FALSE(w->CommandBars->FindControl(summary.Id)->Checked);
}

namespace {
// A panel whose save takes the record's key and then fails, as a panel whose rows
// the database refuses does.
class FailingSavePanel : public ScriptedPanel {
public:
    using ScriptedPanel::ScriptedPanel;
    corvane::DataLayer* dl = nullptr;
    // Inserts a header row, moves the window's ID to it, retitles the window and clears its change
    // flag, then returns false. The test checks that the close undoes all of these.
    bool SaveData() override {
        ++saves;
        dl->ExecuteNonQuery("INSERT INTO docTransport (TransportDescription) VALUES ('a medias')");
        Frm->ID = dl->ExecuteScalar("SELECT MAX(TransportID) FROM docTransport").toLong();
        Frm->setWindowTitle("Transporte - a medias");
        snapshot_ = cadena();
        changed = false;
        return false;
    }
};
}  // namespace

TEST_F(Window, AFailedSaveOnCloseKeepsTheWindowAsItWas) {
    const int32_t stored = addTransport("Guardado", Variant(int32_t(1)));
    // Tried for a new window (ID 0) and for a stored record.
    for (const int32_t id : {int32_t(0), stored}) {
        FailingSavePanel* failing = nullptr;
        QPointer<frmMain> w = open(id, 0, [&](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
            if (name != "ucUbicaciones") return nullptr;
            failing = new FailingSavePanel(name, tag, parent);
            failing->dl = &dl();
            return failing;
        });
        transport::ExecuteCommand(w, "OpenUbicaciones");
        failing->changed = true;
        const QString caption = w->windowTitle();
        const int rows = dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong();
        // -1 is set back at the end of each round.
        engine.exitAnswer = 1;  // "save"
        corvane::Boxes::Reset();

        EXPECT_FALSE(w->CloseWindow()) << id;
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(failing->saves, 1);
        EXPECT_EQ(corvane::Boxes::Last().text, "No se pudo guardar el registro.");
        EXPECT_EQ(w->ID, id);
        EXPECT_EQ(w->windowTitle(), caption);
        // The row the failed save inserted is not left behind, and the stored record keeps UserID
        // 1.
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), rows);
        EXPECT_EQ(dl().Dlookup("UserID", "docTransport", "TransportID=?", {Variant(stored)}).toLong(), 1);
        engine.exitAnswer = -1;
        delete w.data();
        flush();
    }
}

TEST_F(Window, TheSummaryShowsTheCurrentIdentifierEachTimeItIsShownAgain) {
    const int32_t id = addTransport("Resumen");
    frmMain* w = open(id);
    transport::ExecuteCommand(w, "OpenSummary");
    // grab() paints the summary before its ID label is read.
    w->ucSummary->grab();
    EXPECT_EQ(w->ucSummary->lblID()->text(), QString::number(id));
    // Copied: the window now holds an unsaved copy; away and back, the label follows.
    transport::ExecuteCommand(w, "OpenGeneral");
    w->CopyOfID = id;
    transport::ExecuteCommand(w, "OpenSummary");
    w->ucSummary->grab();
    // With CopyOfID set, the ID label is empty once the summary is shown again.
    EXPECT_EQ(w->ucSummary->lblID()->text(), "");
}
