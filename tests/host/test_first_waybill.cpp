// A new user's first waybill, from a fresh database made by the host's own set-up to a
// stamped CFDI, done through the windows alone: the company's data in "Empresa"; two
// locations added to the catalogue from the location dialog, each with an address whose
// state comes from the shipped places; a goods line with its keys typed by hand; a truck
// made in the host's "Vehículos" while the waybill is open and chosen in the road panel;
// the driver created from the figure dialog; saved with no diagnostics left, stamped in
// test mode, the written CFDI valid against the SAT's schema set, and the waybill opened
// again from the host's list as it was saved, with "0 Errores".
#include <QDir>
#include <QFile>
#include <QDateTimeEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "CfdiSchema.h"
#include "DocumentWindow.h"
#include "FirstWaybill.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "TestDatabase.h"
#include "XmlDom.h"

using namespace firstwaybill;
using corvane::Boxes;
namespace vb = corvane::vb;

namespace {

class FirstWaybill : public ::testing::Test {
protected:
    FirstWaybill() {
        corvane::test::EnsureApplication();
        corvane::test::UsePluginsFromBuild();
        QStandardPaths::setTestModeEnabled(true);
        // The user's data folder (issued CFDIs) of this test process alone.
        QCoreApplication::setApplicationName(QString("primera-%1").arg(QCoreApplication::applicationPid()));
        Boxes::Reset();
    }
    ~FirstWaybill() override {
        host.reset();
        corvane::test::DeleteOpenWindows();
        Flush();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    }

    // The host as it starts: its set-up makes the database.
    void start() {
        engine = corvane::HostEngine::Open(dir.filePath("nueva.sqlite"));
        ASSERT_TRUE(engine);
        host = std::make_unique<corvane::HostWindow>(*engine);
        host->show();
        Flush();
    }
    void hostButton(const char* caption) { ClickButton(host.get(), QString::fromUtf8(caption)); }
    void module(const char* name) { ClickEntry(host->findChild<QListWidget*>(), QString::fromUtf8(name)); }
    // The waybill windows the host holds open.
    QWidget* waybillWindow() {
        for (const corvane::HostEngine::OpenWindow& w : engine->OpenWindows())
            if (w.window && w.window->isVisible() && w.library.startsWith("Transport")) return w.window;
        return nullptr;
    }
    QWidget* panel(QWidget* window, const char* name) {
        QWidget* p = Child(window, name);
        if (p && p->isHidden()) ADD_FAILURE() << name << " is not shown";
        return p;
    }
    corvane::UnboundGrid* grid(QWidget* window, const char* panelName) {
        return Child<corvane::UnboundGrid>(panel(window, panelName), "jgdItems");
    }
    QString errorsCaption(QWidget* window) {
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->text().endsWith(" Errores")) return b->defaultAction()->text();
        return "(sin cuenta de errores)";
    }

    void companyData();
    void location(QWidget* w, bool destino, const QString& catalogueName, const QString& addressName,
                  const QString& street, const QString& zip, const QString& state, const QString& municipality);
    void goodsLine(QWidget* w);
    void truck();
    void driver(QWidget* w);
    QString stamp(QWidget* w);
    void reopenedAsSaved();

    QTemporaryDir dir;
    std::unique_ptr<corvane::HostEngine> engine;
    std::unique_ptr<corvane::HostWindow> host;
};

void FirstWaybill::companyData() {
    WhenShown("frmDatosEmpresa", [](QWidget* d) {
        Type(Child(d, "txtNombre"), "Transportes Corvane");
        Type(Child(d, "txtRFC"), "EKU9003173C9");
        Choose(Child<QComboBox>(d, "cboRegimenFiscal"), "601 ");
        Type(Child(d, "txtCodigoPostal"), "64000");
        Press(d, "cmdGuardar");
    });
    hostButton("Empresa");
    EXPECT_EQ(BoxesShown(), QStringList());
}

// A location of the waybill: typed in the location dialog, added to the catalogue in the
// catalogue window (the company as its sender, a new address of the company there), and
// accepted with the address the catalogue gave it.
void FirstWaybill::location(QWidget* w, bool destino, const QString& catalogueName, const QString& addressName,
                            const QString& street, const QString& zip, const QString& state,
                            const QString& municipality) {
    WhenShown("frmUbicacion", [&](QWidget* d) {
        if (destino) {
            Choose(Child<QComboBox>(d, "cboTipoUbicacion"), "Destino");
            auto* date = Child<QDateTimeEdit>(d, "dtpFechaSalidaLlegada");
            if (date) date->setDate(date->date().addDays(1));
            Type(Child(d, "txtDistanciaRecorrida"), "540");
        }
        // Not in the catalogue yet: the dialog offers to add it.
        Boxes::ScriptAnswer(vb::Yes);
        WhenShown("frmMain", [&](QWidget* catalogue) {
            EXPECT_EQ(Child<QLineEdit>(catalogue, "txtName")->text(), catalogueName);
            TypeAndLeave(Child(catalogue, "cboTipoFigura"), "Transportes Corvane");
            Boxes::ScriptInput(addressName);
            auto* address = Child(catalogue, "ucDomicilio");
            Choose(Child<QComboBox>(address, "cboAddressName"), QString::fromUtf8("(Añadir dirección)"));
            Type(Child(address, "txtCalle"), street);
            Type(Child(address, "txtNumeroExterior"), "100");
            Type(Child(address, "txtCodigoPostal"), zip);
            TypeAndLeave(Child(address, "cboEstado"), state);
            TypeAndLeave(Child(address, "cboMunicipio"), municipality);
            ClickButton(catalogue, "Guardar & Cerrar");
        });
        TypeAndLeave(Child(d, "cboUbicacion"), catalogueName);
        EXPECT_EQ(Child<QComboBox>(d, "cboUbicacion")->currentText(), catalogueName);
        EXPECT_EQ(Child<QComboBox>(d, "cboTipoFigura")->currentText(), "Transportes Corvane");
        EXPECT_EQ(Child<QLineEdit>(d, "txtCalle")->text(), street);
        Press(d, "cmdOK");
    });
    DoubleClickLine(grid(w, "ucUbicaciones"), 0);
    EXPECT_EQ(BoxesShown(), QStringList({QString::fromUtf8("La ubicación «%1» no existe en el catálogo. ¿Desea agregarla?\n\nSe abrirá el catálogo de "
                                  "ubicaciones con lo que escribió aquí (nombre, remitente o destinatario, vía de "
                                  "transporte y domicilio): complete lo que falte y guárdela; al cerrar, quedará elegida "
                                  "en esta ubicación.").arg(catalogueName),
                                         "Nueva dirección:"}));
}

// A goods line whose product and unit keys the user knows by heart and types.
void FirstWaybill::goodsLine(QWidget* w) {
    WhenShown("frmMercancia", [](QWidget* d) {
        Type(Child(d, "txtCantidad"), "10");
        Type(Child(d, "txtDescripcion"), "Tornillos de acero");
        TypeAndLeave(Child(d, "txtBienesTransp"), "31161500");
        TypeAndLeave(Child(d, "txtClaveUnidad"), "H87");
        Type(Child(d, "txtPesoEnKg"), "500");
        Type(Child(d, "txtValorMercancia"), "15000");
        Press(d, "cmdOK");
    });
    DoubleClickLine(grid(w, "ucGeneral"), 0);
    EXPECT_EQ(BoxesShown(), QStringList());
}

// The truck, made in the host's vehicle window while the waybill stays open.
void FirstWaybill::truck() {
    module("Vehículos");
    hostButton("Nuevo");
    QPointer<QWidget> v;  // the window deletes itself once closed
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == "frmVehiculo" && t->isVisible()) v = t;
    ASSERT_TRUE(v) << "the vehicle window did not open";
    Type(Child(v, "VehicleName"), "Tractocamion 01");
    Type(Child(v, "PlateNumber"), "ABC1234");
    Choose(Child<QComboBox>(v, "AutotransportePermSCT"), "TPAF01");
    Type(Child(v, "AutotransporteNumPermisoSCT"), "SCT-12345");
    Choose(Child<QComboBox>(v, "AutotransporteConfigVehicular"), "C2 ");
    Type(Child(v, "AutotransporteAnioModeloVM"), "2020");
    Type(Child(v, "AutotransporteAseguraRespCivil"), "Seguros Atlas");
    Type(Child(v, "AutotransportePolizaRespCivil"), "POL-001");
    Press(v, "cmdGuardar");
    Flush();
    EXPECT_TRUE(!v || !v->isVisible());
    EXPECT_EQ(BoxesShown(), QStringList());
}

// The driver: unknown to the program, searched among the contacts and made there.
void FirstWaybill::driver(QWidget* w) {
    WhenShown("frmFiguraTransporte", [](QWidget* d) {
        Boxes::ScriptAnswer(vb::Yes);  // search for the contact
        Boxes::ScriptAnswer(vb::Yes);  // create it
        WhenShown("frmContacto", [](QWidget* c) {
            EXPECT_EQ(Child<QLineEdit>(c, "txtLastNameMother")->text(), QString::fromUtf8("López"));
            Type(Child(c, "txtRFC"), "PELJ800101AB1");
            Type(Child(c, "txtLicencia"), "LIC123456");
            Type(Child(c, "txtCalle"), "Calle Hidalgo");
            Type(Child(c, "txtNumExt"), "15");
            Type(Child(c, "txtCodigoPostal"), "64000");
            Choose(Child<QComboBox>(c, "cboEstado"), QString::fromUtf8("Nuevo León"));
            Choose(Child<QComboBox>(c, "cboMunicipio"), "Monterrey");
            Press(c, "cmdGuardar");
        });
        TypeAndLeave(Child(d, "cboChofer"), QString::fromUtf8("Juan Pérez López"));
        EXPECT_EQ(Child<QLineEdit>(d, "txtNumLicencia")->text(), "LIC123456");
        Press(d, "cmdOK");
    });
    DoubleClickLine(grid(w, "ucFigurasTransporte"), 0);
    EXPECT_EQ(BoxesShown(), QStringList({QString::fromUtf8("Este contacto no existe en la lista. ¿Desea buscarlo?"),
                                         QString::fromUtf8("No se encontraron contactos con el criterio de filtro "
                                                           "'Juan Pérez López'. ¿Desea crear un contacto nuevo?")}));
}

// Stamps with a transfer document made on the spot; the file the user is told of.
QString FirstWaybill::stamp(QWidget* w) {
    WhenShown("frmTimbradoSinDocAsociado", [](QWidget* d) {
        QTest::mouseClick(Child<QRadioButton>(d, "optAsociacionDocumento1"), Qt::LeftButton);
        Press(d, "cmdOK");
    });
    ClickButton(w, "Timbrar CFDI");
    Flush();
    const QStringList shown = BoxesShown();
    EXPECT_EQ(shown.size(), 1) << shown.join(" / ").toStdString();
    const QString told = shown.value(0);
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("El documento se timbró en modo de prueba"))) << told.toStdString();
    return told.section("Archivo: ", 1).trimmed();
}

void FirstWaybill::reopenedAsSaved() {
    module("Transporte");
    auto* list = host->RecordList();
    ASSERT_EQ(list->rowCount(), 1);
    DoubleClick(list->viewport(), list->visualItemRect(list->item(0, 1)).center());
    Flush();
    QWidget* w = waybillWindow();
    ASSERT_TRUE(w) << "the waybill did not open from the list";
    EXPECT_EQ(errorsCaption(w), "0 Errores");

    ClickButton(w, "Ubicaciones");
    corvane::UnboundGrid* places = grid(w, "ucUbicaciones");
    ASSERT_TRUE(places);
    ASSERT_EQ(places->ItemCount(), 2);
    const int name = places->ColumnIndex("UbicacionID");
    EXPECT_EQ(places->CellText(1, name), "Bodega Monterrey");
    EXPECT_EQ(places->CellText(2, name), "Bodega Guadalajara");

    ClickButton(w, "General");
    corvane::UnboundGrid* goods = grid(w, "ucGeneral");
    ASSERT_TRUE(goods);
    ASSERT_EQ(goods->ItemCount(), 1);
    for (const auto& [key, value] : {std::pair{"BienesTransp", "31161500"}, std::pair{"ClaveUnidad", "H87"}})
        EXPECT_EQ(goods->CellText(1, goods->ColumnIndex(key)), value) << key;

    ClickButton(w, "Autotransporte");
    QWidget* road = panel(w, "ucAutotransporte");
    EXPECT_EQ(Child<QComboBox>(road, "cboVehicle")->currentText(), "Tractocamion 01");
    EXPECT_EQ(Child<QLineEdit>(road, "txtPlacaVM")->text(), "ABC1234");
    EXPECT_EQ(Child<QLineEdit>(road, "txtAnioModeloVM")->text(), "2020");

    ClickButton(w, "Figuras de transporte");
    corvane::UnboundGrid* figures = grid(w, "ucFigurasTransporte");
    ASSERT_TRUE(figures);
    ASSERT_EQ(figures->ItemCount(), 1);
    EXPECT_EQ(figures->CellText(1, figures->ColumnIndex("NombreFigura")), QString::fromUtf8("Juan Pérez López"));
    EXPECT_EQ(errorsCaption(w), "0 Errores");
    EXPECT_EQ(BoxesShown(), QStringList());
}

}  // namespace

TEST_F(FirstWaybill, FromAFreshDatabaseToAStampedCfdiThroughTheWindows) {
    ASSERT_NO_FATAL_FAILURE(start());
    companyData();

    module("Transporte");
    hostButton("Nuevo");
    Flush();
    QPointer<QWidget> w = waybillWindow();
    ASSERT_TRUE(w) << "no waybill window opened";

    ClickButton(w, "Ubicaciones");
    location(w, false, "Bodega Monterrey", "Bodega", "Av. Constitución", "64000", QString::fromUtf8("Nuevo León"),
             "Monterrey");
    location(w, true, "Bodega Guadalajara", "Bodega GDL", "Av. Vallarta", "44100", "JAL", "Guadalajara");

    ClickButton(w, "General");
    goodsLine(w);

    // The road panel has no truck to offer yet: the user makes one in the host.
    ClickButton(w, "Autotransporte");
    QWidget* road = panel(w, "ucAutotransporte");
    EXPECT_EQ(Child<QComboBox>(road, "cboVehicle")->count(), 0);
    truck();
    Choose(Child<QComboBox>(road, "cboVehicle"), "Tractocamion 01");
    EXPECT_EQ(Child<QLineEdit>(road, "txtPermSCT")->text().left(6), "TPAF01");
    EXPECT_EQ(Child<QLineEdit>(road, "txtPlacaVM")->text(), "ABC1234");

    ClickButton(w, "Figuras de transporte");
    driver(w);

    ClickButton(w, "Guardar");
    Flush();
    EXPECT_EQ(BoxesShown(), QStringList());
    EXPECT_EQ(errorsCaption(w), "0 Errores");

    const QString file = stamp(w);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "no stamped file at «" << file.toStdString() << "»";
    const xmltest::StampedCfdi stamped(written.readAll());
    EXPECT_EQ(stamped.SchemaErrors(), QStringList());
    ASSERT_TRUE(stamped.Loaded());
    auto at = [&](const QString& path) { return stamped.At(path); };
    const QString cp = "cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte/";
    EXPECT_EQ(at("cfdi:Comprobante/cfdi:Emisor/@RegimenFiscal"), "601");
    EXPECT_EQ(at("cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto/@ClaveUnidad"), "H87");
    EXPECT_EQ(stamped.All(cp + "cartaporte20:Ubicaciones/cartaporte20:Ubicacion/cartaporte20:Domicilio/@Estado"),
              QStringList({"NLE", "JAL"}));
    EXPECT_EQ(at(cp + "cartaporte20:Mercancias/cartaporte20:Mercancia/@BienesTransp"), "31161500");
    EXPECT_EQ(at(cp + "cartaporte20:Mercancias/cartaporte20:Mercancia/@Dimensiones"), "(falta)");  // none were given
    EXPECT_EQ(at(cp + "cartaporte20:FiguraTransporte/cartaporte20:TiposFigura/@NumLicencia"),
              "LIC123456");
    if (w) w->close();
    Flush();

    reopenedAsSaved();
}
