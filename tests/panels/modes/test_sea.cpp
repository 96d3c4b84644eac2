// The sea panel: nationality, the shipping agent's authorisation, the vessel prefill,
// the shipping-line search and the containers grid.
#include <QTest>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include "OnDialog.h"
#include "ModesFixture.h"

using namespace modestest;
using namespace transport;

namespace {

QStringList containers(const clsContenedores& list) {
    QStringList out;
    for (const auto& c : list)
        out << QString::number(c->ID) + ":" + c->MatriculaContenedor + ":" + c->TipoContenedor + ":" +
                   QString::number(c->TipoContenedorID) + ":" + c->NumPrecinto + ":" + QString::number(c->VehicleID);
    return out;
}

int32_t itemDataOf(corvane::DataLayer& dl, const char* code) {
    return dl.ExecuteScalar("SELECT ItemData FROM engRefCombo WHERE cboGroupName='CartaPorte_ContenedorMaritimo' AND "
                            "Custom1=?",
                            {Variant(code)})
        .toLong();
}

}  // namespace

TEST_F(ModesTest, AnAuthorisationOutsideTodaysListIsShownAndKept) {
    const int32_t id = storeWaybill();
    // One more authorisation, valid for years.
    sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2, cboOrder) VALUES "
        "('CartaPorte_NumAutorizacionNaviero', 9001, 'SCT418/999/2030', 'SCT418/999/2030', '2099-12-31', 9001)");
    frmMain* w = open(id);
    auto* s = sea(w);
    QStringList listed;
    for (int i = 0; i < s->cboNumAutorizacionNaviero->count(); ++i) listed << s->cboNumAutorizacionNaviero->itemText(i);
    EXPECT_TRUE(listed.contains("SCT418/999/2030"));
    EXPECT_FALSE(listed.contains("SCT418/020/2016"));  // expired in 2021
    EXPECT_EQ(listed.size(), scalar("SELECT COUNT(*) FROM engRefCombo WHERE cboGroupName='CartaPorte_NumAutorizacionNaviero' "
                                    "AND Custom2>=date('now')")
                                 .toLong());
    EXPECT_EQ(s->cboNumAutorizacionNaviero->currentIndex(), -1);
    EXPECT_EQ(s->cboNumAutorizacionNaviero->currentText(), "SCT418/020/2016");
    s->txtNumViaje->setText("MX2240");
    EXPECT_EQ(goods(w).TransporteMaritimo()->NumAutorizacionNaviero, "SCT418/020/2016");

    // A valid one is chosen from the list, or typed; a text the list does not hold is refused
    // naming the box when it is left, and the authorisation stays as it was.
    s->cboNumAutorizacionNaviero->setCurrentIndex(listed.indexOf("SCT418/999/2030"));
    EXPECT_EQ(goods(w).TransporteMaritimo()->NumAutorizacionNaviero, "SCT418/999/2030");
    corvane::Boxes::Reset();
    s->cboNumAutorizacionNaviero->setEditText("SCT418/123/2024");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());  // nothing said while it is typed
    emit s->cboNumAutorizacionNaviero->lineEdit()->editingFinished();
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("«SCT418/123/2024» no está en la lista de «No. Autoriz.»."));
    EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Transporte marítimo"));
    EXPECT_EQ(goods(w).TransporteMaritimo()->NumAutorizacionNaviero, "SCT418/999/2030");
    corvane::Boxes::Reset();
    EXPECT_FALSE(engine.Save(w));
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("«SCT418/123/2024» no está en la lista de «No. Autoriz.»."));
    s->cboNumAutorizacionNaviero->setEditText("sct418/999/2030");
    emit s->cboNumAutorizacionNaviero->lineEdit()->editingFinished();
    EXPECT_EQ(s->cboNumAutorizacionNaviero->currentText(), "SCT418/999/2030");
    EXPECT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(scalar("SELECT NumAutorizacionNaviero FROM docTransportTransporteMaritimo WHERE TransportID=10").text(),
              "SCT418/999/2030");
}

TEST_F(ModesTest, TheVesselPrefillTakesTheVesselAndItsAuthorisationByText) {
    const int32_t id = storeWaybill();
    sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2, cboOrder) VALUES "
        "('CartaPorte_NumAutorizacionNaviero', 9001, 'SCT418/999/2030', 'SCT418/999/2030', '2099-12-31', 9001)");
    // A vessel as the reconciliation writes it: the authorisation's text.
    sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, MaritimoTipoEmbarcacion, "
        "MaritimoPermSCT, MaritimoMatricula, MaritimoEslora, MaritimoNumAutorizacionNaviero, "
        "MaritimoNacionalidadEmbarcCountryID, MaritimoLineaNavieraBusinessEntityID) VALUES "
        "(9, 'Maersk Essen', 2, 1, 'B07', 'TPTM01', '9V11111', 366.1, 'SCT418/999/2030', 412, 3)");
    frmMain* w = open(id);
    auto* s = sea(w);
    const clsTransporteMaritimo& m = *goods(w).TransporteMaritimo();
    s->cboVehicle->addItem("(ninguno)", 0);

    choose(s->cboVehicle, 9);
    EXPECT_EQ(m.VehicleID, 9);
    EXPECT_EQ(m.NombreEmbarc, "Maersk Essen");
    EXPECT_EQ(m.TipoEmbarcacion, "B07");
    EXPECT_EQ(s->txtTipoEmbarcacion->text(), "B07 - Carga General");
    EXPECT_EQ(m.Matricula, "9V11111");
    EXPECT_EQ(m.Eslora, 366.1);
    EXPECT_EQ(m.NumeroOMI, "");
    EXPECT_EQ(s->cboNumAutorizacionNaviero->currentText(), "SCT418/999/2030");
    EXPECT_GE(s->cboNumAutorizacionNaviero->currentIndex(), 0);
    EXPECT_EQ(m.NumAutorizacionNaviero, "SCT418/999/2030");
    EXPECT_EQ(m.LineaNavieraBusinessEntityID, 3);
    EXPECT_EQ(m.NacionalidadEmbarc, "MEX");
    EXPECT_EQ(m.NumViaje, "MX2231");  // never taken from the vessel
    EXPECT_EQ(m.TipoCarga, "CGC");

    // An expired authorisation of a vessel shows as text and is taken all the same.
    choose(s->cboVehicle, 4);
    EXPECT_EQ(m.NumAutorizacionNaviero, "SCT418/020/2016");
    EXPECT_EQ(m.NacionalidadEmbarc, "PAN");

    // No vessel: the vessel's fields are emptied, codes "0", Mexico, its identifier kept; the
    // shipping line's box emptied is no shipping line.
    choose(s->cboVehicle, 0);
    EXPECT_EQ(m.NombreEmbarc, "");
    EXPECT_EQ(m.TipoEmbarcacion, "0");
    EXPECT_EQ(m.PermSCT, "0");
    EXPECT_EQ(m.NumAutorizacionNaviero, "");
    EXPECT_EQ(m.NacionalidadEmbarc, "MEX");
    EXPECT_EQ(m.LineaNavieraBusinessEntityID, 0);
    EXPECT_EQ(m.LineaNaviera, "");
    EXPECT_EQ(m.VehicleID, 0);
    EXPECT_EQ(m.TipoCarga, "CGC");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, NationalityFallsBackToMexico) {
    const int32_t id = storeWaybill();
    struct Case {
        const char* stored;
        QString shown;
        QString after;
    };
    const Case cases[] = {{"", QString::fromUtf8("México"), "MEX"},
                          {"XXX", QString::fromUtf8("México"), "MEX"},
                          {"PAN", QString::fromUtf8("Panamá"), "PAN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        sql("UPDATE docTransportTransporteMaritimo SET NacionalidadEmbarc=? WHERE TransportID=?",
            {Variant(c.stored), Variant(id)});
        frmMain* w = open(id);
        auto* s = sea(w);
        EXPECT_EQ(s->cboNacionalidadEmbarc->currentText(), c.shown);
        s->txtNumViaje->setText("X");
        EXPECT_EQ(goods(w).TransporteMaritimo()->NacionalidadEmbarc, c.after);
        delete w;
    }
}

TEST_F(ModesTest, TheShippingLineSearchSelectsTheEntityFound) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* s = sea(w);
    const clsTransporteMaritimo& m = *goods(w).TransporteMaritimo();
    EXPECT_GE(s->cboLineaNaviera->findText("Transportes Baja Norte SA"), 0);  // the load lists deleted entities

    s->cboLineaNaviera->setEditText("AGL990101");  // an RFC finds its entity
    s->cmdLineaNaviera->click();
    EXPECT_EQ(m.LineaNavieraBusinessEntityID, 3);
    EXPECT_EQ(m.LineaNaviera, "Aerocarga Global SA de CV");
    EXPECT_EQ(s->cboLineaNaviera->findText("Transportes Baja Norte SA"), -1);  // live entities only now

    s->cboLineaNaviera->setEditText("Naviera' OR '1'='1");
    // Another window (a list's popup, a closing dialog) is the active one when the search says it found nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    s->cmdLineaNaviera->click();
    EXPECT_EQ(corvane::Boxes::Last().text, "No se encontraron empresas con el criterio de filtro 'Naviera' OR '1'='1'");
    // Titled with the module of the window searched from, whichever window is active.
    EXPECT_EQ(corvane::Boxes::Last().title, w->ModuleName);
    // Found in no company, the name typed is the shipping line, of no company.
    EXPECT_EQ(m.LineaNavieraBusinessEntityID, 0);
    EXPECT_EQ(m.LineaNaviera, "Naviera' OR '1'='1");

    // Several matches: the user picks in the list, or picks nothing.
    auto pick = [](int row) {
        OnDialog<QDialog>([row](QDialog* d) {
            auto* list = d->findChild<QTreeWidget*>("lvEmpresas");
            if (row < 0 || !list) return d->reject();
            list->setCurrentItem(list->topLevelItem(row));
            d->accept();
        });
    };
    s->cboLineaNaviera->setCurrentIndex(-1);
    s->cboLineaNaviera->setEditText("SA de CV");
    pick(-1);
    s->cmdLineaNaviera->click();
    EXPECT_EQ(s->cboLineaNaviera->currentText(), "");  // typed text that selects nothing goes
    EXPECT_EQ(m.LineaNavieraBusinessEntityID, 0);  // and with it the shipping line
    EXPECT_EQ(m.LineaNaviera, "");
    s->cboLineaNaviera->setEditText("SA de CV");
    pick(1);  // "Naviera del Pacífico SA de CV", second by name
    s->cmdLineaNaviera->click();
    EXPECT_EQ(m.LineaNavieraBusinessEntityID, 2);
}

TEST_F(ModesTest, ContainersGridReadsAddsUpdatesDeletesAndPicks) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* s = sea(w);
    clsTransporteMaritimo& m = *goods(w).TransporteMaritimo();
    corvane::UnboundGrid& g = *s->jgdItems;
    const int32_t cm001 = itemDataOf(dl(), "CM001"), cm002 = itemDataOf(dl(), "CM002"), cm003 = itemDataOf(dl(), "CM003");
    ASSERT_EQ(g.ItemCount(), 2);
    EXPECT_EQ(g.CellText(1, 2), "Contenedor MSKU 123456-5");
    EXPECT_EQ(g.CellText(1, 5), "CM002 - Contenedores refrigerados de 40FT");
    EXPECT_EQ(g.CellText(2, 3), "TGHU7654321");
    EXPECT_EQ(g.Column(2).ValueList.size(), 2);  // the container vehicles

    // A type picked in its list changes the type code only.
    g.EditCell(2, "TipoContenedorID", Variant(cm003));
    g.Update();
    EXPECT_EQ(containers(*m.Contenedores())[1], QString("32:TGHU7654321:CM003:%1:PR-44522:0").arg(cm003));
    // A container vehicle brings its plate and type over what was typed.
    g.EditCell(2, "MatriculaContenedor", Variant("TYPED0001"));
    g.EditCell(2, "VehicleID", Variant(int32_t(5)));
    g.Update();
    EXPECT_EQ(containers(*m.Contenedores())[1], QString("32:MSKU1234565:CM002:%1:PR-44522:5").arg(cm002));
    // A vehicle without a type leaves the type empty.
    g.EditCell(1, "VehicleID", Variant(int32_t(7)));
    g.Update();
    EXPECT_EQ(containers(*m.Contenedores())[0], "31:TGHU0000001::0:PR-44521:7");

    // A new row, typed by hand: a temporary negative ID and no vehicle.
    g.EditCell(0, "MatriculaContenedor", Variant("CAIU5550001"));
    g.EditCell(0, "TipoContenedorID", Variant(cm001));
    g.EditCell(0, "NumPrecinto", Variant("PR-10"));  // the SAT takes 5 to 20 characters
    g.Update();
    ASSERT_EQ(m.Contenedores()->Count(), 3);
    EXPECT_EQ(containers(*m.Contenedores())[2], QString("-3:CAIU5550001:CM001:%1:PR-10:0").arg(cm001));

    // Deleting: a stored row leaves its key and ID, a new one nothing.
    g.SetRow(3);
    g.DeleteSelected();
    g.SetRow(1);
    g.DeleteSelected();
    EXPECT_EQ(containers(*m.Contenedores()), QStringList({QString("32:MSKU1234565:CM002:%1:PR-44522:5").arg(cm002)}));
    ASSERT_EQ(m.ContenedoresDeleted()->Count(), 1);
    EXPECT_EQ(m.ContenedoresDeleted()->Item(1)->Key.toLower(), "id31");
    EXPECT_EQ(m.ContenedoresDeleted()->Item(1)->ID, 31);

    // The panel's values include every container, so the grid's edits count as changes.
    s->SaveData();
    EXPECT_FALSE(s->DataHasChanged());
    g.EditCell(1, "NumPrecinto", Variant("PR-99"));
    EXPECT_TRUE(s->DataHasChanged());

    ASSERT_TRUE(w->ucGeneral->SaveData());
    EXPECT_EQ(scalar("SELECT group_concat(TransportTransporteMaritimoContenedorID || ':' || NumPrecinto) FROM "
                     "docTransportTransporteMaritimoContenedor WHERE TransportID=10")
                  .text(),
              "32:PR-99");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

// A container added in "Vehículos" while the waybill is open is offered in the containers
// grid once the user comes back to the waybill's window.
TEST_F(ModesTest, AContainerAddedMeanwhileIsOfferedOnComingBack) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    corvane::UnboundGrid& g = *sea(w)->jgdItems;
    ASSERT_EQ(g.Column(2).ValueList.size(), 2);
    sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, MaritimoMatriculaContenedor) "
        "VALUES (40, 'Contenedor nuevo', 2, 2, 'MSCU1234567')");
    QEvent back(QEvent::WindowActivate);
    QApplication::sendEvent(w, &back);
    QStringList offered;
    for (const auto& [value, text] : g.Column(2).ValueList) offered << text;
    EXPECT_TRUE(offered.contains("Contenedor nuevo")) << offered.join(", ").toStdString();
    EXPECT_EQ(g.CellText(1, 2), "Contenedor MSKU 123456-5");  // the rows keep showing their containers
}
