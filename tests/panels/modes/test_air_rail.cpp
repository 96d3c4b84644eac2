// The air panel's shipper and aircraft prefill; the rail panel's grids, its cars'
// containers dialog and the cars' tonnes in the panel's values.
#include <QPushButton>

#include "ModesFixture.h"
#include "frmContenedoresFerroviario.h"

using namespace modestest;
using namespace transport;

TEST_F(ModesTest, TheShipperDataFollowTheChosenEntity) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* a = air(w);
    const clsTransporteAereo& m = *goods(w).TransporteAereo();
    struct Case {
        int32_t entity;
        const char* rfc;
        const char* name;
        const char* taxId;
        const char* residence;
    };
    // A country row numbered 0, as some hosts keep one: an entity without a country (Null)
    // has no residence, and must not take that row's as if its country were 0.
    sql("INSERT INTO engRefCountry (CountryID, CountryName, ISO3) VALUES (0, 'Sin país', 'ZZZ')");
    const Case cases[] = {
        {4, "", "Pacific Export Inc", "123456789", "USA"},  // no summary row: no RFC
        {2, "NPA010203AB1", "Naviera del Pacífico SA de CV", "", "MEX"},
        {5, "CSP150505KL3", "Comercializadora Sin País SA", "", ""},  // no country: no residence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        choose(a->cboEmbarcador, c.entity);
        EXPECT_EQ(m.EmbarcadorBusinessEntityID, c.entity);
        EXPECT_EQ(m.RFCEmbarcador, c.rfc);
        EXPECT_EQ(m.NombreEmbarcador, QString::fromUtf8(c.name));
        EXPECT_EQ(m.NumRegIdTribEmbarc, c.taxId);
        EXPECT_EQ(m.ResidenciaFiscalEmbarc, c.residence);
        // Every keystroke derives them again, without a failure.
        a->txtLugarContrato->setText(a->txtLugarContrato->text() + "x");
        EXPECT_EQ(m.NombreEmbarcador, QString::fromUtf8(c.name));
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, TheAircraftPrefillCopiesTheAircraftOrEmptiesItsFields) {
    const int32_t id = storeWaybill();
    sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, AereoPermSCT, "
        "AereoCodigoTransportista, AereoNumeroGuia, AereoMatriculaAeronave, AereoEmbarcadorBusinessEntityID) VALUES "
        "(11, 'Airbus A330F XA-AMX', 3, 1, 'TPTA02', 'CA140', '139-99999999', 'XA-AMX', NULL)");
    frmMain* w = open(id);
    auto* a = air(w);
    const clsTransporteAereo& m = *goods(w).TransporteAereo();
    EXPECT_FALSE(a->DataHasChanged());
    a->cboVehicle->addItem("(ninguno)", 0);

    choose(a->cboVehicle, 11);
    EXPECT_EQ(m.VehicleID, 11);
    EXPECT_EQ(m.PermSCT, "TPTA02");
    EXPECT_EQ(m.CodigoTransportista, "CA140");
    EXPECT_EQ(a->txtCodigoTransportista->text(), QString::fromUtf8("CA140 - Aéreo Calafia"));
    EXPECT_EQ(m.NumeroGuia, "139-99999999");
    EXPECT_EQ(m.NumPermisoSCT, "");  // a Null column empties its field
    EXPECT_EQ(a->cboEmbarcador->currentIndex(), -1);  // a Null shipper selects none
    EXPECT_EQ(m.EmbarcadorBusinessEntityID, 4);       // and the kept one still counts

    a->txtNumPermisoSCT->setText("TA-1");
    choose(a->cboVehicle, 0);
    EXPECT_EQ(m.PermSCT, "0");
    EXPECT_EQ(m.CodigoTransportista, "0");
    EXPECT_EQ(m.NumeroGuia, "");
    EXPECT_EQ(m.NumPermisoSCT, "TA-1");  // kept
    EXPECT_EQ(m.VehicleID, 0);
    EXPECT_EQ(m.NombreEmbarcador, "Pacific Export Inc");
    EXPECT_TRUE(a->DataHasChanged());
}

TEST_F(ModesTest, RightsOfWayAndCarsGridsAddUpdateDeleteAndPick) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    clsTransporteFerroviario& m = *goods(w).TransporteFerroviario();
    corvane::UnboundGrid& d = *f->jgdDerechosPaso;
    corvane::UnboundGrid& c = *f->jgdCarros;
    auto item = [&](const char* group, const char* code) {
        return scalar("SELECT ItemData FROM engRefCombo WHERE cboGroupName=? AND Custom1=?", {Variant(group), Variant(code)})
            .toLong();
    };
    ASSERT_EQ(d.ItemCount(), 2);
    ASSERT_EQ(c.ItemCount(), 2);
    EXPECT_EQ(d.CellText(1, 4), "120.5");
    EXPECT_EQ(c.CellText(2, 4), "TFM 908172");
    EXPECT_EQ(c.CellText(2, c.ColumnIndex("Contenedores")), "");  // the containers cell shows no value

    // Picks fill the hidden code; an entry deleted meanwhile gives an empty code.
    d.EditCell(1, "TipoDerechoDePasoID", Variant(item("CartaPorte_DerechosDePaso", "CDP003")));
    d.Update();
    EXPECT_EQ(m.DerechosDePaso()->Item(1)->TipoDerechoDePaso, "CDP003");
    sql("UPDATE engRefCombo SET DeletedOn='2024-01-01' WHERE cboGroupName='CartaPorte_TipoCarro' AND Custom1='TC03'");
    c.EditCell(1, "TipoCarroID", Variant(item("CartaPorte_TipoCarro", "TC03")));
    c.EditCell(1, "Contenedores", Variant("ignored"));
    c.Update();
    EXPECT_EQ(m.Carros()->Item(1)->TipoCarro, "");
    EXPECT_EQ(m.Carros()->Item(1)->ToneladasNetasCarro(), 45.2);

    // New rows: a right of way keeps its temporary ID, a car gets ID 0 under its temporary key.
    d.EditCell(0, "TipoDerechoDePasoID", Variant(item("CartaPorte_DerechosDePaso", "CDP001")));
    d.EditCell(0, "KilometrajePagado", Variant("15"));
    d.Update();
    EXPECT_EQ(m.DerechosDePaso()->Item(3)->ID, -3);
    EXPECT_EQ(m.DerechosDePaso()->Item(3)->KilometrajePagado, 15.0);
    c.EditCell(0, "MatriculaCarro", Variant("FXE 100200"));
    c.Update();
    ASSERT_EQ(m.Carros()->Count(), 3);
    EXPECT_EQ(m.Carros()->Item(3)->ID, 0);
    EXPECT_EQ(m.Carros()->KeyAt(3), "id-3");

    // Deleting: new rows leave no trace, stored ones their key and ID.
    for (corvane::UnboundGrid* g : {&d, &c}) {
        g->SetRow(3);
        g->DeleteSelected();
        g->SetRow(1);
        g->DeleteSelected();
    }
    ASSERT_EQ(m.CarrosDeleted()->Count(), 1);
    EXPECT_EQ(m.CarrosDeleted()->Item(1)->ID, 51);
    ASSERT_EQ(m.DerechosDePasoDeleted()->Count(), 1);
    EXPECT_EQ(m.DerechosDePasoDeleted()->Item(1)->ID, 41);
    ASSERT_TRUE(w->ucGeneral->SaveData());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportTransporteFerroviarioCarro WHERE TransportID=10").toLong(), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportTransporteFerroviarioDerechoDePaso WHERE TransportID=10").toLong(), 1);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, ACarsContainersAreEditedInPlaceAndItsTonnesCountInThePanelsValues) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    clsTransporteFerroviario& m = *goods(w).TransporteFerroviario();
    corvane::UnboundGrid& c = *f->jgdCarros;
    const int32_t tc02 = scalar("SELECT ItemData FROM engRefCombo WHERE cboGroupName='CartaPorte_Contenedor' AND "
                                "Custom1='TC02'")
                             .toLong();
    f->SaveData();
    EXPECT_FALSE(f->DataHasChanged());
    EXPECT_DOUBLE_EQ(m.Carros()->Item(2)->ToneladasNetasCarro(), 42.0);  // 24000 + 18000 kg

    std::function<void(frmContenedoresFerroviario&)> edit;
    f->ShowContenedores = [&](frmContenedoresFerroviario& d) {
        d.show();
        edit(d);
        d.hide();
    };
    // Cancel keeps what was edited: a new container and a changed weight.
    edit = [&](frmContenedoresFerroviario& d) {
        ASSERT_EQ(d.jgdItems->ItemCount(), 2);
        EXPECT_EQ(d.jgdItems->CellText(1, 3), "TC02 - 40', Contenedor de 12.2 Mts de longitud");
        d.jgdItems->EditCell(1, "PesoNetoMercancia", Variant("25000"));
        d.jgdItems->EditCell(0, "TipoContenedorID", Variant(tc02));
        d.jgdItems->EditCell(0, "PesoNetoMercancia", Variant("1000"));
        d.cmdCancel->click();
    };
    c.SetRow(2);
    f->jgdCarros_Contenedores();
    ASSERT_EQ(m.Carros()->Item(2)->CarroContenedores()->Count(), 2);  // the row still being typed was not committed
    edit = [&](frmContenedoresFerroviario& d) {
        d.jgdItems->EditCell(0, "TipoContenedorID", Variant(tc02));
        d.jgdItems->EditCell(0, "PesoNetoMercancia", Variant("1000"));
        d.cmdOK->click();  // commits the row being typed
    };
    f->jgdCarros_Contenedores();
    const auto& list = *m.Carros()->Item(2)->CarroContenedores();
    ASSERT_EQ(list.Count(), 3) << titles().join(", ").toStdString() << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(list.Item(3)->TipoContenedor, "TC02");
    EXPECT_EQ(list.Item(3)->ID, -3);
    EXPECT_DOUBLE_EQ(m.Carros()->Item(2)->ToneladasNetasCarro(), 44.0);  // 25000 + 18000 + 1000 kg
    EXPECT_TRUE(f->DataHasChanged());  // through the car's tonnes

    // A new car, not yet stored (ID 0), opens its own containers, found by its key.
    c.EditCell(0, "MatriculaCarro", Variant("FXE 100200"));
    edit = [&](frmContenedoresFerroviario& d) {
        EXPECT_EQ(d.jgdItems->ItemCount(), 0);
        d.jgdItems->EditCell(0, "PesoNetoMercancia", Variant("5000"));
        d.cmdOK->click();
    };
    f->jgdCarros_Contenedores();  // the new row is still being typed
    ASSERT_EQ(m.Carros()->Count(), 3);
    EXPECT_EQ(m.Carros()->Item(3)->ID, 0);
    EXPECT_EQ(m.Carros()->Item(3)->MatriculaCarro, "FXE 100200");
    EXPECT_DOUBLE_EQ(m.Carros()->Item(3)->ToneladasNetasCarro(), 5.0);
    edit = [&](frmContenedoresFerroviario& d) {
        EXPECT_EQ(d.jgdItems->ItemCount(), 1);
        d.cmdOK->click();
    };
    c.SetRow(3);
    f->jgdCarros_Contenedores();
    EXPECT_EQ(m.Carros()->Count(), 3);

    // The car and its containers are stored under the car's new identifier.
    ASSERT_TRUE(w->ucGeneral->SaveData());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransportTransporteFerroviarioCarroContenedor k JOIN "
                     "docTransportTransporteFerroviarioCarro c ON c.TransportTransporteFerroviarioCarroID = "
                     "k.TransportTransporteFerroviarioCarroID WHERE c.MatriculaCarro='FXE 100200'")
                  .toLong(),
              1);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, TheContainersDialogOfABlockedDocumentIsLocked) {
    const int32_t id = storeWaybill();
    frmMain* w = open(id);
    auto* f = rail(w);
    w->DocTimbrado = true;
    bool locked = false;
    f->ShowContenedores = [&](frmContenedoresFerroviario& d) {
        d.show();
        locked = !d.jgdItems->AllowEdit() && !d.jgdItems->AllowAddNew() && !d.jgdItems->AllowDelete();
        d.hide();
    };
    f->jgdCarros->SetRow(2);
    f->jgdCarros_Contenedores();
    EXPECT_TRUE(locked);
}
