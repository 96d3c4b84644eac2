// The Tab key goes through every window's boxes as a reader does, top to bottom and
// left to right: the host's main window, each module's window for a new record (the
// waybill with each of its panels), the host's dialogs and the waybill's dialogs, all
// opened from the running host as a user opens them.
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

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
        for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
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
    void dialog(const char* name, const std::function<void()>& open, const char* close) {
        WhenShown(name, [&](QWidget* d) {
            check(d, name);
            Press(d, close);
        });
        open();
        Flush();
    }

    QTemporaryDir dir;
    std::unique_ptr<corvane::HostEngine> engine;
    std::unique_ptr<corvane::HostWindow> host;
    QStringList checked;
};

}  // namespace

TEST_F(TabOrder, EveryWindowGoesTopToBottomLeftToRight) {
    check(host.get(), "Corvane");
    for (const char* module : {"Empresas", "Contactos", "Vehículos", "Documentos", "Ubicaciones"}) {
        QWidget* w = openNew(module);
        check(w, module, QString(module) == "Ubicaciones");
        if (w) w->close();
    }
    dialog("frmDatosEmpresa", [&] { ClickButton(host.get(), "Empresa"); }, "cmdCancelar");
    ClickEntry(host->findChild<QListWidget*>(), "Transporte");
    dialog("frmCamposExtras", [&] { ClickButton(host.get(), "Campos extras"); }, "cmdCerrar");
    ClickButton(host.get(), "CFDI emitidos");
    Flush();
    check(host->findChild<corvane::frmCfdiEmitidos*>(), "CFDI emitidos");

    QWidget* waybill = openNew("Transporte");
    auto* hosted = dynamic_cast<corvane::HostedWindow*>(waybill);
    ASSERT_TRUE(hosted);
    for (corvane::HostedPanel* p : hosted->Panels()) {
        engine->ShowPanel(waybill, p->Name());
        check(waybill, "Transporte " + p->Name(), true);
    }
    engine->ShowPanel(waybill, "ucUbicaciones");
    QWidget* locations = Child(waybill, "ucUbicaciones");
    dialog("frmUbicacion", [&] { DoubleClickLine(Child<corvane::UnboundGrid>(locations, "jgdItems"), 0); }, "cmdCancel");
    EXPECT_TRUE(checked.contains("frmUbicacion"));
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
