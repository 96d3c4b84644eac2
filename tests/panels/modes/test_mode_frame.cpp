// What the four mode panels share: every kind of field loads from the mode object and
// is written back on its edit; nothing is written before the load; the change report
// of each panel; the lock of a blocked document; clearing.
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "ModesFixture.h"
#include "PanelHelpers.h"

using namespace modestest;
using namespace transport;

namespace {

struct FieldCase {
    const char* panel;    // the panel's name
    const char* control;  // the control's name
    QString shown;        // the text it shows after the load
    QString tag;          // a key box's code ("" for other controls)
    QString typed;        // what the user types (a text or number box), or the item data to choose (a combo)
    std::function<QString(clsMercancias&)> model;  // the model field as text
    QString stored;       // the model field after the edit
};

}  // namespace

TEST_F(ModesTest, EveryKindOfFieldLoadsFromTheModelAndIsWrittenBackOnItsEdit) {
    const int32_t id = storeWaybill();
    const int32_t pan = countryOf("PAN"), usa = countryOf("USA");
    const FieldCase cases[] = {
        // text
        {"ucAutotransporte", "txtPlacaVM", "58AK3R", "", "58AK3T",
         [](clsMercancias& g) { return g.Autotransporte()->IdentificacionVehicular()->PlacaVM; }, "58AK3T"},
        {"ucTransporteMaritimo", "txtNumViaje", "MX2231", "", "MX2232",
         [](clsMercancias& g) { return g.TransporteMaritimo()->NumViaje; }, "MX2232"},
        {"ucTransporteAereo", "txtNumeroGuia", "139-12345675", "", "139-00000001",
         [](clsMercancias& g) { return g.TransporteAereo()->NumeroGuia; }, "139-00000001"},
        {"ucTransporteFerroviario", "txtNumPolizaSeguro", "MAP-3309", "", "MAP-3310",
         [](clsMercancias& g) { return g.TransporteFerroviario()->NumPolizaSeguro; }, "MAP-3310"},
        // number
        {"ucAutotransporte", "txtPrimaSeguro", "1250.5", "", "99.25",
         [](clsMercancias& g) { return corvane::DoubleToText(g.Autotransporte()->Seguros()->PrimaSeguro); }, "99.25"},
        {"ucTransporteMaritimo", "txtEslora", "299.9", "", "",
         [](clsMercancias& g) { return corvane::DoubleToText(g.TransporteMaritimo()->Eslora); }, "0"},
        {"ucTransporteMaritimo", "txtAnioEmbarcacion", "2012", "", "2015",
         [](clsMercancias& g) { return QString::number(g.TransporteMaritimo()->AnioEmbarcacion); }, "2015"},
        // key with the code in Tag (the text is the code list's)
        {"ucAutotransporte", "txtConfigVehicular",
         QString::fromUtf8("T3S2 - Tractocamión Articulado (10 llantas en el tractocamión, 8 llantas en el semirremolque)"),
         "T3S2", "", [](clsMercancias& g) { return g.Autotransporte()->IdentificacionVehicular()->ConfigVehicular; },
         "T3S2"},
        {"ucTransporteMaritimo", "txtTipoCarga", "CGC - Carga General Contenerizada", "CGC", "",
         [](clsMercancias& g) { return g.TransporteMaritimo()->TipoCarga; }, "CGC"},
        {"ucTransporteAereo", "txtCodigoTransportista", "CA142 - Aeromar", "CA142", "",
         [](clsMercancias& g) { return g.TransporteAereo()->CodigoTransportista; }, "CA142"},
        {"ucTransporteFerroviario", "txtTipoDeServicio", "TS02 - Carros Ferroviarios intermodal", "TS02", "",
         [](clsMercancias& g) { return g.TransporteFerroviario()->TipoDeServicio; }, "TS02"},
        // item-data combos
        {"ucTransporteMaritimo", "cboNacionalidadEmbarc", "Panamá", "", QString::number(usa),
         [](clsMercancias& g) { return g.TransporteMaritimo()->NacionalidadEmbarc; }, "USA"},
        {"ucTransporteAereo", "cboEmbarcador", "Pacific Export Inc", "", "3",
         [](clsMercancias& g) { return QString::number(g.TransporteAereo()->EmbarcadorBusinessEntityID); }, "3"},
        {"ucAutotransporte", "cboVehicle", "Kenworth T680 ECO-07", "", "1",
         [](clsMercancias& g) { return QString::number(g.Autotransporte()->VehicleID); }, "1"},
    };
    (void)pan;
    frmMain* w = open(id);
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + "." + c.control);
        Panel* panel = w->findChild<Panel*>(c.panel);
        ASSERT_TRUE(panel);
        engine.ShowPanel(w, c.panel);
        ASSERT_TRUE(panel->DataLoaded());
        QWidget* control = panel->findChild<QWidget*>(c.control);
        ASSERT_TRUE(control);
        if (auto* box = qobject_cast<QLineEdit*>(control)) {
            EXPECT_EQ(box->text(), c.shown);
            EXPECT_EQ(box->property("Tag").toString(), c.tag);
            if (c.tag.isEmpty()) box->setText(c.typed);
            else box->setText(box->text() + " ");  // any edit writes the code, never the text
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(combo->currentText(), c.shown);
            choose(combo, c.typed.toInt());
        }
        EXPECT_EQ(c.model(goods(w)), c.stored);
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, BeforeTheLoadNoEditReachesTheModel) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = static_cast<ucAutotransporte*>(w->ucAutotransporte);
    auto* s = static_cast<ucTransporteMaritimo*>(w->ucTransporteMaritimo);
    ASSERT_FALSE(r->DataLoaded());
    r->txtPlacaVM->setText("XXX");
    r->cboVehicle->addItem("Otro", 99);
    r->cboVehicle->setCurrentIndex(0);
    s->txtNumViaje->setText("XXX");
    s->RefreshData();
    EXPECT_EQ(goods(w).Autotransporte()->IdentificacionVehicular()->PlacaVM, "58AK3R");
    EXPECT_EQ(goods(w).Autotransporte()->VehicleID, 1);
    EXPECT_EQ(goods(w).TransporteMaritimo()->NumViaje, "MX2231");
    EXPECT_FALSE(r->DataHasChanged());
    EXPECT_FALSE(s->DataHasChanged());
}

// Showing a panel is no change: a clerk who only looked at each mode closes the waybill
// without being asked to save; an edit is a change until the next save.
TEST_F(ModesTest, ShowingAModePanelIsNoChangeAnEditIsUntilTheNextSave) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    auto* s = sea(w);
    auto* a = air(w);
    auto* f = rail(w);
    EXPECT_EQ(engine.exitform(w), 2);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
    const struct {
        ModePanel* panel;
        QLineEdit* box;  // an edit that changes the panel's values
    } cases[] = {{r, r->txtPolizaCarga}, {s, s->txtNumConocEmbarc}, {a, a->txtLugarContrato}, {f, f->txtNombreAseg}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel->objectName().toStdString());
        EXPECT_FALSE(c.panel->DataHasChanged());
        c.box->setText(c.box->text() + "1");
        EXPECT_TRUE(c.panel->DataHasChanged());
        c.panel->SaveData();
        EXPECT_FALSE(c.panel->DataHasChanged());
    }
}

TEST_F(ModesTest, ABlockedDocumentLoadsLockedAndASuppressedOneShowsIt) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    w->DocSuprimido = true;
    auto* s = sea(w);
    EXPECT_TRUE(s->txtNumViaje->isReadOnly());
    EXPECT_FALSE(s->cboVehicle->isEnabled());
    for (const char* b : {"cmdPermSCT", "cmdOpenVehicle", "cmdLineaNaviera", "cmdTipoCarga", "cmdTipoEmbarcacion"})
        EXPECT_FALSE(s->findChild<QToolButton*>(b)->isEnabled()) << b;
    EXPECT_EQ(BackColor(s->picTitle[0]), kModeDeadColor);
    EXPECT_EQ(BackColor(s->picTitle[2]), kModeDeadColor);
    EXPECT_EQ(s->lblDocStatus->text(), "SUPRIMIDO");
    EXPECT_FALSE(s->lblDocStatus->isHidden());

    // Unlocked again (the copy command): editable, keys still chosen from their lists.
    w->DocSuprimido = false;
    s->UnlockFields();
    EXPECT_FALSE(s->txtNumViaje->isReadOnly());
    EXPECT_TRUE(s->txtTipoCarga->isReadOnly());
    EXPECT_TRUE(s->findChild<QToolButton*>("cmdTipoCarga")->isEnabled());
    EXPECT_EQ(BackColor(s->txtNumeroOMI), MandatoryColor);
}

TEST_F(ModesTest, ClearingALoadedPanelShowsTheModeObjectAgainWithoutWritingTheEmptiedBoxes) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    auto* f = rail(w);
    r->ClearData();
    f->ClearData();
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(goods(w).Autotransporte()->IdentificacionVehicular()->PlacaVM, "58AK3R");
    EXPECT_EQ(goods(w).Autotransporte()->PermSCT, "TPAF01");
    EXPECT_EQ(goods(w).TransporteFerroviario()->NombreAseg, QString::fromUtf8("Mapfre México"));
    EXPECT_EQ(r->txtPlacaVM->text(), "58AK3R");
    EXPECT_TRUE(r->DataLoaded());
    EXPECT_TRUE(r->DataHasChanged());  // the snapshot is empty after clearing
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, AFailedWriteBackShowsItsBoxAndKeepsWhatWasWrittenBeforeIt) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* s = sea(w);
    s->txtMatricula->setText("9V00001");
    s->txtEslora->setText("abc");  // no number
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());  // refused once the box is left
    emit s->txtEslora->editingFinished();
    EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Transporte marítimo"));
    EXPECT_EQ(goods(w).TransporteMaritimo()->Matricula, "9V00001");
    EXPECT_EQ(goods(w).TransporteMaritimo()->Eslora, 299.9);
}

// A text box of a mode panel is read by the SAT type of its field: once left, it shows what
// the complement will say (the blanks its type collapses gone); a text the type refuses is
// refused naming the box, and the mode object keeps what it had.
TEST_F(ModesTest, ATextBoxShowsAndStoresWhatItsSatTypeReads) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    r->txtAseguraRespCivil->setText("  Seguros   del   Norte  ");
    emit r->txtAseguraRespCivil->editingFinished();
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
    EXPECT_EQ(r->txtAseguraRespCivil->text(), "Seguros del Norte");
    EXPECT_EQ(goods(w).Autotransporte()->Seguros()->AseguraRespCivil, "Seguros del Norte");
    const QString longer(51, QLatin1Char('A'));
    r->txtAseguraRespCivil->setText(longer);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());  // refused once the box is left
    emit r->txtAseguraRespCivil->editingFinished();
    EXPECT_TRUE(corvane::Boxes::Last().text.contains(QString::fromUtf8("«%1»").arg(longer)))
        << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(r->txtAseguraRespCivil->text(), longer);  // kept as typed, to be mended
    EXPECT_EQ(goods(w).Autotransporte()->Seguros()->AseguraRespCivil, "Seguros del Norte");
}
