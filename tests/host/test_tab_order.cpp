// The keys of every window, all opened from the running host as a user opens them: the
// Tab key goes through the boxes as a reader does, top to bottom and left to right, and
// each letter marked for Alt is shown and reaches one thing.
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AccessKeys.h"
#include "FirstWaybill.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "HostedWindow.h"
#include "TabOrder.h"
#include "TabOrderCheck.h"
#include "TestDatabase.h"
#include "frmCfdiEmitidos.h"

using namespace firstwaybill;
using corvane::Boxes;

namespace {

class TabOrder : public ::testing::Test {
protected:
    TabOrder() {
        corvane::test::EnsureApplication();
        corvane::test::UsePluginsFromBuild();
        corvane::InstallTabOrderByPosition(*qApp);
        Boxes::Reset();
        engine = corvane::HostEngine::Open(dir.filePath("tab.sqlite"));
        host = std::make_unique<corvane::HostWindow>(*engine);
        host->show();
        Flush();
    }
    ~TabOrder() override {
        host.reset();
        corvane::test::DeleteOpenWindows();
        Flush();
    }
    // The window's Tab order once what was shown has been placed.
    // In a module's window only the boxes under the ribbon are checked: where Tab goes
    // between the ribbon and the panel is left to the ribbon.
    void check(QWidget* w, const QString& what, bool underRibbon = false) {
        ASSERT_TRUE(w) << what.toStdString();
        Flush();
        checked << what;
        QStringList faults = corvane::test::TabOrderFaults(w);
        if (underRibbon) faults = faults.filter(QRegularExpression("^(?!.*CommandBars)"));
        EXPECT_EQ(faults, QStringList()) << what.toStdString();
    }
    QWidget* openNew(const char* module) {
        ClickEntry(host->findChild<QListWidget*>(), QString::fromUtf8(module));
        const QWidget* before = QApplication::activeWindow();
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) shown << w;
        ClickButton(host.get(), "Nuevo");
        Flush();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !shown.contains(w)) return w;
        return before == QApplication::activeWindow() ? nullptr : QApplication::activeWindow();
    }
    using See = std::function<void(QWidget* window, const QString& what, bool underRibbon)>;
    void dialog(const char* name, const std::function<void()>& open, const char* close, const See& see) {
        WhenShown(name, [&](QWidget* d) {
            see(d, name, false);
            Press(d, close);
        });
        open();
        Flush();
    }
    // Opens every window as a user does and hands each to see: the main window, each
    // module's window for a new record (the waybill once for each of its panels), the
    // host's dialogs and the waybill's location dialog.
    void everyWindow(const See& see) {
        see(host.get(), "Corvane", false);
        for (const char* module : {"Empresas", "Contactos", "Vehículos", "Documentos", "Ubicaciones"}) {
            QWidget* w = openNew(module);
            see(w, module, QString(module) == "Ubicaciones");
            if (w) w->close();
        }
        dialog("frmDatosEmpresa", [&] { ClickButton(host.get(), "Empresa"); }, "cmdCancelar", see);
        ClickEntry(host->findChild<QListWidget*>(), "Transporte");
        dialog("frmCamposExtras", [&] { ClickButton(host.get(), "Campos extras"); }, "cmdCerrar", see);
        ClickButton(host.get(), "CFDI emitidos");
        Flush();
        see(host->findChild<corvane::frmCfdiEmitidos*>(), "CFDI emitidos", false);

        QWidget* waybill = openNew("Transporte");
        auto* hosted = dynamic_cast<corvane::HostedWindow*>(waybill);
        ASSERT_TRUE(hosted);
        for (corvane::HostedPanel* p : hosted->Panels()) {
            engine->ShowPanel(waybill, p->Name());
            see(waybill, "Transporte " + p->Name(), true);
        }
        engine->ShowPanel(waybill, "ucUbicaciones");
        QWidget* locations = Child(waybill, "ucUbicaciones");
        dialog("frmUbicacion", [&] { DoubleClickLine(Child<corvane::UnboundGrid>(locations, "jgdItems"), 0); },
               "cmdCancel", see);
    }

    QTemporaryDir dir;
    std::unique_ptr<corvane::HostEngine> engine;
    std::unique_ptr<corvane::HostWindow> host;
    QStringList checked;
};

}  // namespace

TEST_F(TabOrder, EveryWindowGoesTopToBottomLeftToRight) {
    everyWindow([&](QWidget* w, const QString& what, bool underRibbon) { check(w, what, underRibbon); });
    EXPECT_TRUE(checked.contains("frmUbicacion"));
}

// In every window each letter marked for Alt is shown and reaches one thing: no two
// commands, buttons or tabs share it.
TEST_F(TabOrder, EveryWindowsAccessKeysAreShownAndReachOneThing) {
    QStringList seen;
    everyWindow([&](QWidget* w, const QString& what, bool) {
        ASSERT_TRUE(w) << what.toStdString();
        Flush();
        seen << what;
        EXPECT_EQ(accesskeys::Faults(w), QStringList()) << what.toStdString();
    });
    EXPECT_TRUE(seen.contains("frmUbicacion"));
    EXPECT_TRUE(seen.contains("Ubicaciones"));
}

// The company's window as it was reported: its RFC right after its name.
TEST_F(TabOrder, EmpresasNameThenRfc) {
    QWidget* w = openNew("Empresas");
    ASSERT_TRUE(w);
    Flush();
    QStringList names;
    for (QWidget* stop : corvane::test::TabStops(w)) names << stop->objectName();
    EXPECT_EQ(names, QStringList({"OfficialName", "OfficialNumber", "NumRegIdTrib", "CountryID", "cmdGuardar",
                                  "cmdCancelar"}));
}
