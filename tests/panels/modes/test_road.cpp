// The road panel: the trailer slots, the rows the configuration shows, the vehicle
// prefill and the permit picker.
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "Dispatcher.h"
#include "ModesFixture.h"
#include "PanelHelpers.h"

using namespace modestest;
using namespace transport;

namespace {

QStringList trailers(clsMercancias& g) {
    QStringList out;
    for (const auto& t : *g.Autotransporte()->Remolques())
        out << t->Key + ":" + t->SubTipoRem + ":" + t->Placa + ":" + QString::number(t->VehicleID);
    return out;
}

}  // namespace

TEST_F(ModesTest, TrailerSlotsFollowTheirSubTypeCode) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    EXPECT_EQ(r->cboRemolque[1]->currentData().toInt(), 2);
    EXPECT_EQ(r->txtSubTipoRem[1]->text(), "CTR004 - Caja Cerrada");
    EXPECT_EQ(r->txtSubTipoRem[1]->property("Tag").toString(), "CTR004");
    EXPECT_EQ(r->txtRemolquePlaca[1]->text(), "7HT4521");
    EXPECT_EQ(r->cboRemolque[2]->currentIndex(), -1);

    // Choosing a trailer vehicle fills its row and creates its slot.
    choose(r->cboRemolque[2], 3);
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID1:CTR004:7HT4521:2", "ID2:CTR021:2UP9086:3"}));
    EXPECT_EQ(r->txtRemolquePlaca[2]->text(), "2UP9086");

    // The Delete key in a trailer combo clears the row and removes the trailer.
    QTest::keyClick(r->cboRemolque[1], Qt::Key_Delete);
    EXPECT_EQ(r->cboRemolque[1]->currentIndex(), -1);
    EXPECT_EQ(r->txtSubTipoRem[1]->text(), "");
    EXPECT_EQ(r->txtSubTipoRem[1]->property("Tag").toString(), "0");
    EXPECT_EQ(r->txtRemolquePlaca[1]->text(), "");
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID2:CTR021:2UP9086:3"}));

    // A sub-type picked in the list creates the slot of an empty row.
    answerPicker("CTR002");
    r->findChild<QToolButton*>("cmdSubTipoRem1")->click();
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID2:CTR021:2UP9086:3", "ID1:CTR002::0"}));

    // Stored by slot: the first slot's columns hold trailer 1 whatever the order.
    ASSERT_TRUE(w->ucGeneral->SaveData());
    EXPECT_EQ(scalar("SELECT Remolque1SubTipoRem || '|' || Remolque2SubTipoRem || '|' || Remolque2VehicleID FROM "
                     "docTransportAutotransporte WHERE TransportID=10")
                  .text(),
              "CTR002|CTR021|3");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

// "Guardar y nuevo" after a waybill with a code in every key box: no panel of the new
// waybill keeps a code behind a box it emptied, and the new waybill has no trailer.
TEST_F(ModesTest, SaveAndNewLeavesNoCodeBehindAnEmptiedKeyBox) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    const QList<transport::Panel*> panels = {w->ucGeneral, road(w), sea(w), air(w), rail(w)};
    transport::ExecuteCommand(w, "SaveAndNew");
    ASSERT_EQ(w->ID, 0);
    for (transport::Panel* p : panels) {
        for (QLineEdit* box : p->findChildren<QLineEdit*>()) {
            const QVariant tag = box->property("Tag");
            if (!tag.isValid()) continue;  // a box without a code of its own
            const QString code = tag.toString();
            EXPECT_TRUE(code.isEmpty() || code == "0" || !box->text().isEmpty())
                << p->objectName().toStdString() << "." << box->objectName().toStdString() << " keeps " << code.toStdString();
        }
    }
    // The new waybill's truck, whose configuration takes a trailer: the choice writes the panel back.
    choose(road(w)->cboVehicle, 1);
    EXPECT_EQ(goods(w).Autotransporte()->IdentificacionVehicular()->ConfigVehicular, "T3S2");
    EXPECT_EQ(trailers(goods(w)), QStringList());
    ASSERT_TRUE(engine.Save(w));
    ASSERT_NE(w->ID, id);
    const Variant newId(w->ID);
    EXPECT_TRUE(scalar("SELECT Remolque1SubTipoRem FROM docTransportAutotransporte WHERE TransportID=?", {newId}).isNull());
    const QString xml = scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {newId}).text();
    EXPECT_TRUE(xml.contains("ConfigVehicular=\"T3S2\"")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("SubTipoRem")) << xml.toStdString();
}

TEST_F(ModesTest, AStoredTrailerWhoseSubTypeHasNoListRowIsKeptByTheWriteBack) {
    const int32_t id = storeWaybill();
    sql("UPDATE docTransportAutotransporte SET Remolque1SubTipoRem='CTR999' WHERE TransportID=10");
    frmMain* w = open(id);
    auto* r = road(w);
    EXPECT_EQ(r->txtSubTipoRem[1]->text(), "");  // no text to show
    EXPECT_EQ(r->txtSubTipoRem[1]->property("Tag").toString(), "CTR999");
    r->txtPlacaVM->setText("58AK3S");  // any write-back
    r->SaveData();
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID1:CTR999:7HT4521:2"}));
}

TEST_F(ModesTest, TrailerRowsShowWhileTheConfigurationRequiresOrAllowsATrailerOrTheRowHoldsOne) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    auto roadData = goods(w).Autotransporte();
    const auto stored = roadData->Remolques();  // the waybill's trailer in slot 1
    struct Case {
        const char* config;
        bool heldInRow1;  // the waybill's trailer stays in slot 1
        bool shown[2];
        long firstRowColour;
    };
    const Case cases[] = {
        {"T3S2", true, {true, true}, MandatoryColor},  // required
        {"VL", true, {true, true}, kModeWhite},        // allowed
        // Not allowed: the trailer held stays in view (the diagnostics report it), the empty row does not.
        {"C2", true, {true, false}, kModeWhite},
        {"C2", false, {false, false}, kModeWhite},
        {"", false, {false, false}, kModeWhite},
        {"0", false, {false, false}, kModeWhite},  // a code without a list row
        {"0", true, {true, false}, kModeWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + (c.heldInRow1 ? " with a trailer" : " without a trailer"));
        roadData->SetRemolques(c.heldInRow1 ? stored : std::make_shared<clsRemolques>());
        roadData->IdentificacionVehicular()->ConfigVehicular = c.config;
        r->SetControlsColor();
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(!r->cboRemolque[i]->isHidden(), c.shown[i - 1]) << i;
            EXPECT_EQ(!r->txtSubTipoRem[i]->isHidden(), c.shown[i - 1]) << i;
            EXPECT_EQ(!r->lblTipoRemolque[i]->isHidden(), c.shown[i - 1]) << i;
        }
        EXPECT_EQ(BackColor(r->cboRemolque[1]), c.firstRowColour);
        EXPECT_EQ(BackColor(r->txtRemolquePlaca[1]), c.firstRowColour);
        EXPECT_EQ(BackColor(r->txtAseguraMedAmbiente), kModeWhite);
    }
    roadData->SetRemolques(stored);
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID1:CTR004:7HT4521:2"}));

    // The picker writes the configuration at once, and a cancel recolours all the same.
    answerPicker("C2R2");
    r->findChild<QToolButton*>("cmdConfigVehicular")->click();
    EXPECT_EQ(goods(w).Autotransporte()->IdentificacionVehicular()->ConfigVehicular, "C2R2");
    EXPECT_FALSE(r->cboRemolque[1]->isHidden());
    goods(w).Autotransporte()->IdentificacionVehicular()->ConfigVehicular = "C2";
    r->txtConfigVehicular->setProperty("Tag", "C2");
    answerPicker("");
    r->findChild<QToolButton*>("cmdConfigVehicular")->click();
    EXPECT_FALSE(r->cboRemolque[1]->isHidden());  // it holds the trailer
    EXPECT_TRUE(r->cboRemolque[2]->isHidden());

    // A locked first row is painted as locked.
    goods(w).Autotransporte()->IdentificacionVehicular()->ConfigVehicular = "T3S2";
    r->cboRemolque[1]->setEnabled(false);
    r->SetControlsColor();
    EXPECT_EQ(BackColor(r->cboRemolque[1]), kModeLockedColor);
}

TEST_F(ModesTest, TheVehiclePrefillCopiesAFoundVehicleEmptiesForNoneAndLeavesAMissingOne) {
    const int32_t id = storeWaybill();
    sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, PlateNumber, "
        "AutotransportePermSCT, AutotransporteNumPermisoSCT, AutotransporteConfigVehicular, AutotransporteAnioModeloVM, "
        "AutotransporteAseguraRespCivil, AutotransportePolizaRespCivil, AutotransportePrimaSeguro) VALUES "
        "(8, 'Freightliner Cascadia ECO-09', 1, 1, '71AB2C', 'TPAF02', 'SCT-1100-2021', 'C2', '2021', 'GNP Seguros', "
        "'GNP-100', 300)");
    frmMain* w = open(id);
    auto* r = road(w);
    const clsAutotransporte& a = *goods(w).Autotransporte();
    r->cboVehicle->addItem("(ninguno)", 0);
    r->cboVehicle->addItem("Dado de baja", 999);

    // A full vehicle: every prefilled field, the premium with two decimals, the rows recoloured.
    choose(r->cboVehicle, 8);
    EXPECT_EQ(a.VehicleID, 8);
    EXPECT_EQ(a.PermSCT, "TPAF02");
    EXPECT_EQ(r->txtPermSCT->text(), QString::fromUtf8("TPAF02 - Transporte privado de carga."));
    EXPECT_EQ(a.NumPermisoSCT, "SCT-1100-2021");
    EXPECT_EQ(a.IdentificacionVehicular()->ConfigVehicular, "C2");
    EXPECT_EQ(a.IdentificacionVehicular()->PlacaVM, "71AB2C");
    EXPECT_EQ(a.IdentificacionVehicular()->AnioModeloVM, "2021");
    EXPECT_EQ(a.Seguros()->AseguraRespCivil, "GNP Seguros");
    EXPECT_EQ(a.Seguros()->AseguraCarga, "");  // Null columns empty the field
    EXPECT_EQ(r->txtPrimaSeguro->text(), "300");
    EXPECT_EQ(a.Seguros()->PrimaSeguro, 300.0);
    EXPECT_TRUE(r->cboRemolque[2]->isHidden());    // C2 takes no trailer,
    EXPECT_FALSE(r->cboRemolque[1]->isHidden());  // but the one held stays in view
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID1:CTR004:7HT4521:2"}));

    // A vehicle no longer in the catalogue leaves the fields as they are.
    choose(r->cboVehicle, 999);
    EXPECT_EQ(a.VehicleID, 999);
    EXPECT_EQ(a.IdentificacionVehicular()->PlacaVM, "71AB2C");

    // An identifier below 1 empties the prefilled fields; the codes become "0".
    choose(r->cboVehicle, 0);
    EXPECT_EQ(a.VehicleID, 0);
    EXPECT_EQ(a.PermSCT, "0");
    EXPECT_EQ(a.IdentificacionVehicular()->ConfigVehicular, "0");
    EXPECT_EQ(a.IdentificacionVehicular()->PlacaVM, "");
    EXPECT_EQ(a.Seguros()->PrimaSeguro, 0.0);
    EXPECT_EQ(trailers(goods(w)), QStringList({"ID1:CTR004:7HT4521:2"}));
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, APickedPermitReachesTheModelWithTheNextWriteBack) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    answerPicker("TPAF03");
    r->findChild<QToolButton*>("cmdPermSCT")->click();
    EXPECT_FALSE(offered.contains("TPTM01"));  // road permits only
    EXPECT_TRUE(offered.contains("TPAF01"));
    EXPECT_EQ(r->txtPermSCT->property("Tag").toString(), "TPAF03");
    EXPECT_EQ(goods(w).Autotransporte()->PermSCT, "TPAF01");
    r->txtNumPermisoSCT->setText("SCT-2");
    EXPECT_EQ(goods(w).Autotransporte()->PermSCT, "TPAF03");
}

// A box's text that does not convert to the number its field keeps is told in Spanish when
// the box is left, naming the field by its caption and the text typed, under the panel's
// title (never a procedure's name); the field keeps its value.
TEST_F(ModesTest, ATextThatIsNoNumberNamesTheFieldAndTheText) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* field;
        std::function<double()> value;
        const char* title;
    };
    auto* r = road(w);
    auto* s = sea(w);
    const double prima = goods(w).Autotransporte()->Seguros()->PrimaSeguro;
    const double eslora = goods(w).TransporteMaritimo()->Eslora;
    const Case cases[] = {
        {r->txtPrimaSeguro, "1x5", "Prima seguro", [&] { return goods(w).Autotransporte()->Seguros()->PrimaSeguro; },
         "Autotransporte"},
        {s->txtEslora, "doce", "Eslora", [&] { return goods(w).TransporteMaritimo()->Eslora; },
         "Transporte marítimo"},
    };
    const double before[] = {prima, eslora};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        corvane::Boxes::Reset();
        c.box->setText(QString::fromUtf8(c.text));
        // Refused when the box is left: not while it is typed, since "1," is on its way to "1,500".
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        emit c.box->editingFinished();
        const corvane::ShownBox box = corvane::Boxes::Last();
        EXPECT_EQ(box.title, QString::fromUtf8(c.title));
        EXPECT_EQ(box.text, QString::fromUtf8("El valor «%1» de «%2» no es un número válido.").arg(c.text, c.field));
        EXPECT_EQ(c.value(), before[i++]);
    }
}

// The model year takes four digits as they are typed: a letter, or a digit that can make
// no year, is refused at once and leaves what was typed before it ("20" of "2100"). The
// clerk sees that is no year; the waybill keeps the last whole one (or none), and the save
// refuses it naming the box.
TEST_F(ModesTest, TheModelYearTakesOnlyAFourDigitYear) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    const struct {
        const char* typed;
        const char* kept;
        const char* model;  // the waybill's year once typed
        bool refused;       // by the save
    } cases[] = {{"2019", "2019", "2019", false}, {"20x9", "209", "", true},  {"19999", "1999", "1999", false},
                 {"x", "", "", false},            {"3019", "19", "", true},   {"1899", "199", "", true},
                 {"2100", "200", "", true},       {"1987", "1987", "1987", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        r->txtAnioModeloVM->clear();
        r->txtAnioModeloVM->setFocus();
        QTest::keyClicks(r->txtAnioModeloVM, c.typed);
        EXPECT_EQ(r->txtAnioModeloVM->text(), c.kept);
        EXPECT_EQ(goods(w).Autotransporte()->IdentificacionVehicular()->AnioModeloVM, c.model);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(engine.Save(w), !c.refused);
        if (c.refused) {
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("El año «%1» de «Año modelo» no es válido: escriba el año con sus cuatro "
                                        "cifras, de 1900 a 2099.")
                          .arg(c.kept));
        } else {
            EXPECT_EQ(scalar("SELECT AnioModeloVM FROM docTransportAutotransporte WHERE TransportID=?", {Variant(id)})
                          .text(),
                      c.model);
        }
    }
}

// A vehicle made in the host's vehicle window while the waybill is open is offered as
// soon as the list is opened; what was chosen stays chosen and nothing is written back.
TEST_F(ModesTest, AVehicleMadeWhileTheWaybillIsOpenIsListedWhenTheListOpens) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    struct Case {
        const char* combo;
        std::function<QComboBox*()> get;
        int way, subWay;
    };
    const Case cases[] = {
        {"road vehicle", [&] { return road(w)->cboVehicle; }, 1, 1},
        {"trailer 2", [&] { return road(w)->cboRemolque[2]; }, 1, 2},
        {"vessel", [&] { return static_cast<QComboBox*>(sea(w)->findChild<QComboBox*>("cboVehicle")); }, 2, 1},
        {"aircraft", [&] { return static_cast<QComboBox*>(air(w)->findChild<QComboBox*>("cboVehicle")); }, 3, 1},
    };
    int32_t made = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        QComboBox* combo = c.get();
        ASSERT_TRUE(combo);
        const int chosen = combo->currentData().toInt();
        const QString before = w->ucGeneral->CartaPorte->GetXML(false);
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID) VALUES (?, ?, ?, ?)",
            {Variant(++made), Variant(QString("Nuevo %1").arg(made)), Variant(int32_t(c.way)), Variant(int32_t(c.subWay))});
        EXPECT_EQ(combo->findData(made), -1);
        combo->showPopup();
        EXPECT_GE(combo->findData(made), 0);
        EXPECT_EQ(combo->currentData().toInt(), chosen);
        combo->hidePopup();
        EXPECT_EQ(w->ucGeneral->CartaPorte->GetXML(false), before);
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

// Every edit recounts the complement's diagnostics: the ribbon shows the new count at once.
TEST_F(ModesTest, TheRibbonShowsTheCountAfterAnEdit) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* r = road(w);
    const int32_t before = w->NumErrores;
    r->txtPlacaVM->setText("");  // a plate is required
    ASSERT_EQ(w->NumErrores, before + 1);
    QStringList counts;
    for (const corvane::RibbonControl& c : w->CommandBars->Controls())
        if (c.Caption.endsWith(" Errores")) counts << c.Caption;
    EXPECT_EQ(counts, QStringList({QString::number(before + 1) + " Errores"}));
}

// Every number box a chosen vehicle fills shows the vehicle's value as stored, and that
// very value reaches the waybill and its complement: a premium of six decimals is not cut
// to two on its way.
TEST_F(ModesTest, EveryNumberAVehicleFillsIsShownAndKeptAsStored) {
    const int32_t id = storeWaybill();
    sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, AutotransportePrimaSeguro) "
        "VALUES (18, 'Kenworth T680', 1, 1, 1234.567891)");
    sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, MaritimoUnidadesDeArqBruto, "
        "MaritimoEslora, MaritimoManga, MaritimoCalado) VALUES (19, 'Maersk Elba', 2, 1, 98765.432, 366.15, 48.25, 15.05)");
    frmMain* w = open(id);
    clsMercancias& g = goods(w);
    struct Case {
        const char* box;
        QComboBox* combo;
        int32_t vehicle;
        QLineEdit* shown;
        double stored;
        const char* text;
        std::function<double()> model;
        const char* written;  // in the complement
    };
    const Case cases[] = {
        {"Prima seguro", road(w)->cboVehicle, 18, road(w)->txtPrimaSeguro, 1234.567891, "1234.567891",
         [&] { return g.Autotransporte()->Seguros()->PrimaSeguro; }, "PrimaSeguro=\"1234.567891\""},
        {"Unidades arqueo", sea(w)->cboVehicle, 19, sea(w)->txtUnidadesDeArqBruto, 98765.432, "98765.432",
         [&] { return g.TransporteMaritimo()->UnidadesDeArqBruto; }, "UnidadesDeArqBruto=\"98765.432\""},
        {"Eslora", sea(w)->cboVehicle, 19, sea(w)->txtEslora, 366.15, "366.15",
         [&] { return g.TransporteMaritimo()->Eslora; }, "Eslora=\"366.15\""},
        {"Manga", sea(w)->cboVehicle, 19, sea(w)->txtManga, 48.25, "48.25",
         [&] { return g.TransporteMaritimo()->Manga; }, "Manga=\"48.25\""},
        {"Calado", sea(w)->cboVehicle, 19, sea(w)->txtCalado, 15.05, "15.05",
         [&] { return g.TransporteMaritimo()->Calado; }, "Calado=\"15.05\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        choose(c.combo, c.vehicle);
        EXPECT_EQ(c.shown->text(), c.text);
        EXPECT_EQ(c.model(), c.stored);  // exactly
        EXPECT_TRUE(w->ucGeneral->CartaPorte->GetXML().contains(c.written));
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}
