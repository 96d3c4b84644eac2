/*
 * Tests how each transport mode of a clsMercancias (road, sea, air and rail) saves to and loads
 * from its docTransport table row for a TransportID, and how their child lists behave: trailer
 * slots, sea containers, rail cars and their containers, and rights of way. The Modes fixture
 * empties engRefCombo, so every code lookup sees only the rows a test adds through AddCode. Row
 * turns a stored row into column=value text so two rows can be compared. Error boxes are checked
 * through Boxes and BoxTitles, and a failed save must stop before the later children run.
 */
#include "GoodsFixture.h"
#include "clsMercancias.h"

using namespace corvane;
using namespace transport;

namespace {

// Each test starts with no code-list rows, so a code resolves only if the test added it, and
// anything else must read back as unknown.
class Modes : public GoodsFixture {
protected:
    // The tests use code lists of their own instead of the shipped SAT catalogues.
    void SetUp() override {
        GoodsFixture::SetUp();
        // Runs after the base setup, so code rows left by that setup are gone as well.
        Exec("DELETE FROM engRefCombo");
    }
    // Stores the code in Custom1 and "Texto " plus the code in ItemValue; Custom2 becomes Null
    // when no value is given. For example AddCode("G", 31, "CM001") gives a row whose code CM001
    // resolves to the identifier 31.
    void AddCode(const QString& group, int itemData, const QString& code, const QString& custom2 = QString()) {
        Exec("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2) VALUES (?, ?, ?, ?, ?)",
             {Variant(group), Variant(int32_t(itemData)), Variant("Texto " + code), Variant(code),
              custom2.isNull() ? Variant::Null() : Variant(custom2)});
    }
    // The stored columns of one row, as text, for comparing a row before and after.
    QStringList Row(const QString& table, int32_t transportId) {
        // Only TransportID is bound as a parameter; the table name is joined into the text, so
        // only the fixed table names the tests use are passed here.
        RecordsetPtr rs = db.dl().GetRecordset("SELECT * FROM " + table + " WHERE TransportID=?", true, {Variant(transportId)});
        QStringList out;
        // A missing row gives an empty list, and a Null column gives "<null>", so a Null and an
        // empty string never compare equal.
        if (!rs->Eof())
            for (const QString& c : rs->FieldNames()) out << c + "=" + (rs->Value(c).isNull() ? "<null>" : rs->Value(c).text());
        return out;
    }
};

// One entry per trailer, in list order, e.g. "ID2:S02:P-ID2:22", so a whole trailer list is
// checked with a single equality.
QStringList trailerKeys(const clsAutotransporte& a) {
    QStringList k;
    for (const auto& t : *a.Remolques()) k << t->Key + ":" + t->SubTipoRem + ":" + t->Placa + ":" + QString::number(t->VehicleID);
    return k;
}

}  // namespace

// Saves every mode untouched and then filled under one transport, reloads into fresh objects, and
// saves those under a second transport to compare the rows column by column.
TEST_F(Modes, EveryModeRowRoundTripsAndIsUpdatedInPlace) {
    int32_t t = NewTransport();
    clsMercancias goods;
    // Untouched objects: each save still makes an empty row.
    ASSERT_TRUE(goods.Autotransporte()->Save(t));
    ASSERT_TRUE(goods.TransporteMaritimo()->Save(t));
    ASSERT_TRUE(goods.TransporteAereo()->Save(t));
    ASSERT_TRUE(goods.TransporteFerroviario()->Save(t));
    // An untouched object still writes a row: its numbers store 0 and its texts store Null.
    EXPECT_EQ(Scalar("SELECT VehicleID FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t)}), Variant(int32_t(0)));
    EXPECT_EQ(Scalar("SELECT PrimaSeguro FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t)}), Variant(0.0));
    EXPECT_TRUE(Scalar("SELECT PermSCT FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t)}).isNull());
    EXPECT_EQ(Scalar("SELECT Eslora FROM docTransportTransporteMaritimo WHERE TransportID=?", {Variant(t)}), Variant(0.0));
    EXPECT_TRUE(Scalar("SELECT NombreEmbarcador FROM docTransportTransporteAereo WHERE TransportID=?", {Variant(t)}).isNull());
    EXPECT_TRUE(Scalar("SELECT TipoDeServicio FROM docTransportTransporteFerroviario WHERE TransportID=?", {Variant(t)}).isNull());

    auto road = goods.Autotransporte();
    road->VehicleID = 3;
    road->PermSCT = "TPAF01";
    road->NumPermisoSCT = "0X2XTXZ0X5X0X3X2X1X0";
    road->IdentificacionVehicular()->ConfigVehicular = "C2";
    road->IdentificacionVehicular()->PlacaVM = "501AAA";
    road->IdentificacionVehicular()->AnioModeloVM = "2020";
    auto s = road->Seguros();
    // The apostrophe checks that quoted text survives the save and the load.
    s->AseguraRespCivil = "Seguros O'Neill";
    s->PolizaRespCivil = "123";
    s->AseguraMedAmbiente = "Eco";
    s->PolizaMedAmbiente = "456";
    s->AseguraCarga = "Carga";
    s->PolizaCarga = "789";
    s->PrimaSeguro = 1250.5;
    auto sea = goods.TransporteMaritimo();
    sea->PermSCT = "TPTM01";
    sea->TipoEmbarcacion = "B01";
    sea->Matricula = "MAT-1";
    sea->NumeroOMI = "IMO1234567";
    sea->AnioEmbarcacion = 2015;
    sea->NombreEmbarc = "La Paz";
    sea->NacionalidadEmbarc = "MEX";
    sea->UnidadesDeArqBruto = 1200.75;
    sea->TipoCarga = "CGS";
    sea->Eslora = 120.5;
    sea->Manga = 20;
    // A zero draft must be stored as 0.0 and not as Null, as the check after the saves expects.
    sea->Calado = 0;
    sea->LineaNaviera = "Naviera";
    sea->LineaNavieraBusinessEntityID = 1;
    sea->NumViaje = "V1";
    sea->NumConocEmbarc = "BL1";
    sea->VehicleID = 8;
    auto air = goods.TransporteAereo();
    air->PermSCT = "TPTA01";
    air->MatriculaAeronave = "XA-ABC";
    air->NumeroGuia = "0123456789";
    air->CodigoTransportista = "CA001";
    air->RFCEmbarcador = "AAA010101AAA";
    air->ResidenciaFiscalEmbarc = "USA";
    air->NombreEmbarcador = "Embarcador";
    air->VehicleID = 9;
    air->EmbarcadorBusinessEntityID = 1;
    auto rail = goods.TransporteFerroviario();
    rail->TipoDeServicio = "TS01";
    rail->TipoDeTrafico = "TT01";
    rail->NombreAseg = "Aseguradora";
    rail->NumPolizaSeguro = "P-1";
    // Second save for the same TransportID; the count loop below shows each table still holds one
    // row.
    ASSERT_TRUE(road->Save(t));
    ASSERT_TRUE(sea->Save(t));
    ASSERT_TRUE(air->Save(t));
    ASSERT_TRUE(rail->Save(t));
    for (const char* table : {"docTransportAutotransporte", "docTransportTransporteMaritimo", "docTransportTransporteAereo",
                              "docTransportTransporteFerroviario"})
        EXPECT_EQ(Count(table), 1) << table;  // updated, not added again
    EXPECT_EQ(Scalar("SELECT Calado FROM docTransportTransporteMaritimo WHERE TransportID=?", {Variant(t)}), Variant(0.0));

    // A separate clsMercancias, so every value it holds can only come from the stored rows.
    clsMercancias loaded;
    ASSERT_TRUE(loaded.Autotransporte()->LoadRow(t));
    ASSERT_TRUE(loaded.TransporteMaritimo()->LoadRow(t));
    ASSERT_TRUE(loaded.TransporteAereo()->LoadRow(t));
    ASSERT_TRUE(loaded.TransporteFerroviario()->LoadRow(t));
    // Saved from the loaded objects under another document, each row is the same.
    int32_t other = NewTransport();
    ASSERT_TRUE(loaded.Autotransporte()->Save(other));
    ASSERT_TRUE(loaded.TransporteMaritimo()->Save(other));
    ASSERT_TRUE(loaded.TransporteAereo()->Save(other));
    ASSERT_TRUE(loaded.TransporteFerroviario()->Save(other));
    for (const char* table : {"docTransportAutotransporte", "docTransportTransporteMaritimo", "docTransportTransporteAereo",
                              "docTransportTransporteFerroviario"}) {
        QStringList a = Row(table, t), b = Row(table, other);
        // Drops the first column of SELECT *, taken here as TransportID, the one column that has
        // to differ between the two rows.
        a.removeFirst();  // TransportID
        b.removeFirst();
        EXPECT_EQ(a, b) << table;
    }
    EXPECT_EQ(loaded.Autotransporte()->Seguros()->AseguraRespCivil, "Seguros O'Neill");
    EXPECT_EQ(loaded.TransporteMaritimo()->AnioEmbarcacion, 2015);
    EXPECT_EQ(loaded.TransporteAereo()->EmbarcadorBusinessEntityID, 1);

    // A field emptied since is written back as Null.
    air->NombreEmbarcador = "";
    // A text emptied after an earlier save must overwrite the stored value with Null.
    ASSERT_TRUE(air->Save(t));
    EXPECT_TRUE(Scalar("SELECT NombreEmbarcador FROM docTransportTransporteAereo WHERE TransportID=?", {Variant(t)}).isNull());
    clsTransporteAereo none;
    // LoadRow returns false when the transport has no row and leaves the defaults as they were,
    // e.g. VehicleID stays 0.
    EXPECT_FALSE(none.LoadRow(NewTransport()));  // no row: nothing changes
    EXPECT_EQ(none.VehicleID, 0);
}

// A trailer's slot comes from its key (ID1 or ID2), not from the order it was added; a second save
// must clear any slot left empty.
TEST_F(Modes, TrailersAreStoredInTheSlotOfTheirKey) {
    struct Case { const char* what; QStringList first; QStringList second; QStringList reloaded; };
    // Each case saves first, then refills with second and saves again. In "added in reverse
    // order", ID2 and ID1 reload as ID1 then ID2. In "a third is not stored", ID3 saves without
    // error but does not reload.
    const Case cases[] = {
        {"both, then both removed", {"ID1", "ID2"}, {}, {}},
        {"both, then slot 1 removed", {"ID1", "ID2"}, {"ID2"}, {"ID2:S02:P-ID2:22"}},
        {"slot 2 alone", {"ID2"}, {"ID2"}, {"ID2:S02:P-ID2:22"}},
        {"added in reverse order", {"ID2", "ID1"}, {"ID2", "ID1"}, {"ID1:S01:P-ID1:11", "ID2:S02:P-ID2:22"}},
        {"a third is not stored", {"ID1", "ID2", "ID3"}, {"ID1", "ID2", "ID3"}, {"ID1:S01:P-ID1:11", "ID2:S02:P-ID2:22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t t = NewTransport();
        clsAutotransporte road;
        // Clears the list before adding, so the second save writes only the trailers listed there.
        // The fields come from the key: "ID2" gives SubTipoRem "S02", Placa "P-ID2" and VehicleID
        // 2*11 = 22.
        auto fill = [&](const QStringList& keys) {
            road.Remolques()->Clear();
            for (const QString& k : keys) {
                auto r = road.Remolques()->Add(k);
                r->SubTipoRem = "S0" + k.mid(2);
                r->Placa = "P-" + k;
                r->VehicleID = k.mid(2).toInt() * 11;
            }
        };
        fill(c.first);
        ASSERT_TRUE(road.Save(t));
        fill(c.second);
        ASSERT_TRUE(road.Save(t));
        clsAutotransporte loaded;
        ASSERT_TRUE(loaded.LoadRow(t));
        EXPECT_EQ(trailerKeys(loaded), c.reloaded);
    }
    // An empty slot is written empty, not left as it was.
    EXPECT_TRUE(Scalar("SELECT Remolque1SubTipoRem FROM docTransportAutotransporte ORDER BY TransportID LIMIT 1").isNull());
    // Only the row with the lowest TransportID is checked; an emptied slot must hold a Null
    // sub-type and a zero vehicle there.
    EXPECT_EQ(Scalar("SELECT Remolque2VehicleID FROM docTransportAutotransporte ORDER BY TransportID LIMIT 1"), Variant(int32_t(0)));

    // A slot reads back as a trailer when it names a sub-type or a vehicle; a slot with a
    // plate alone holds none.
    struct Slot { const char* what; QString subTipo; int32_t vehicle; QString placa; QStringList reloaded; };
    // A slot with a sub-type or a vehicle reads back as a trailer, while a plate alone is still
    // written but reads back as no trailer.
    const Slot trailerSlots[] = {
        {"sub-type, no vehicle", "CTR004", 0, "P1", {"ID1:CTR004:P1:0"}},
        {"vehicle, no sub-type", "", 2, "P2", {"ID1::P2:2"}},
        {"plate alone", "", 0, "SOLO-PLACA", {}},
    };
    for (const Slot& c : trailerSlots) {
        SCOPED_TRACE(c.what);
        int32_t t = NewTransport();
        clsAutotransporte road;
        auto r = road.Remolques()->Add("ID1");
        r->SubTipoRem = c.subTipo;
        r->VehicleID = c.vehicle;
        r->Placa = c.placa;
        ASSERT_TRUE(road.Save(t));
        // The plate is stored in every case, including the one that reloads no trailer.
        EXPECT_EQ(Scalar("SELECT Remolque1Placa FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t)}).text(),
                  c.placa);
        clsAutotransporte loaded;
        // The return value is not checked; only the reloaded trailer list matters here.
        loaded.LoadRow(t);
        EXPECT_EQ(trailerKeys(loaded), c.reloaded);
    }
    clsAutotransporte loaded;
    loaded.Remolques()->Add("ID1");
    // Adding a key that is already in the list throws RuntimeError.
    EXPECT_THROW(loaded.Remolques()->Add("ID1"), RuntimeError);  // a slot holds one trailer
}

TEST_F(Modes, TrailerRulesFromTheVehicleConfiguration) {
    // Custom2 carries the rule: "0" means no trailer, "1" means a trailer is required (C2R2), and
    // "0,1" means a trailer is optional (OTROEVGP), as the cases below expect.
    AddCode("CartaPorte20_ConfigAutotransporte", 1, "C2", "0");
    AddCode("CartaPorte20_ConfigAutotransporte", 2, "C2R2", "1");
    AddCode("CartaPorte20_ConfigAutotransporte", 3, "OTROEVGP", "0,1");
    // The same kind of code in another group must not count.
    AddCode("OtraLista", 4, "T3S2", "1");
    struct Case { QString config; bool requerido; bool opcional; };
    // An empty configuration, and a value with quotes and an OR clause, both match no code and
    // give false for both rules.
    const Case cases[] = {
        {"", false, false}, {"C2", false, false}, {"C2R2", true, false}, {"OTROEVGP", false, true},
        {"T3S2", false, false},  // only the configuration list counts
        {"C2R2' OR '1'='1", false, false},
    };
    clsAutotransporte road;
    for (const Case& c : cases) {
        road.IdentificacionVehicular()->ConfigVehicular = c.config;
        EXPECT_EQ(road.RemolqueRequerido(), c.requerido) << c.config.toStdString();
        EXPECT_EQ(road.RemolqueOpcional(), c.opcional) << c.config.toStdString();
    }
    // None of the lookups may show an error box.
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

TEST_F(Modes, ContainersAndRightsOfWayLoadPastUnknownCodesAndNulls) {
    // The item number becomes the code's identifier on load, e.g. CM001 gives TipoContenedorID 31.
    AddCode("CartaPorte_ContenedorMaritimo", 31, "CM001");
    AddCode("CartaPorte_DerechosDePaso", 41, "CDP001");
    AddCode("CartaPorte_TipoCarro", 51, "TC01");
    AddCode("CartaPorte_Contenedor", 61, "TC02");
    // A code containing a quote, matched later by the car container stored as '0''1'.
    AddCode("CartaPorte_Contenedor", 62, "0'1");
    int32_t t = NewTransport();
    // Three sea containers: a known code, an unknown code with a Null vehicle, and a Null code.
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportTransporteMaritimoContenedor (TransportID, MatriculaContenedor, TipoContenedor, VehicleID) "
         "VALUES (?, 'A', 'CM001', 5), (?, 'B', 'CM999', NULL), (?, 'C', NULL, 7)",
         {Variant(t), Variant(t), Variant(t)});
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportTransporteFerroviarioDerechoDePaso (TransportID, TipoDerechoDePaso, KilometrajePagado) "
         "VALUES (?, 'CDP999', 5), (?, NULL, NULL), (?, 'CDP001', 8)",
         {Variant(t), Variant(t), Variant(t)});
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportTransporteFerroviarioCarro (TransportID, TipoCarro, ToneladasNetasCarro) "
         "VALUES (?, 'TC99', 1.5), (?, 'TC01', NULL)", {Variant(t), Variant(t)});
    // The car with the lowest identifier, TC99, is the one that holds the two containers below.
    const int32_t car = Scalar("SELECT MIN(TransportTransporteFerroviarioCarroID) FROM docTransportTransporteFerroviarioCarro").toLong();
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportTransporteFerroviarioCarroContenedor "
         "(TransportTransporteFerroviarioCarroID, TipoContenedor, PesoContenedorVacio, PesoNetoMercancia) "
         "VALUES (?, 'XX', NULL, 2000), (?, '0''1', 100, NULL)", {Variant(car), Variant(car)});

    clsMercancias goods;  // a document without goods lines still gets its lists
    ASSERT_TRUE(goods.Load(t));
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    struct Row { QString code; int32_t id; double number; };
    // Maps each item of a list to a Row; same compares the rows in order, with exact double
    // equality.
    auto rows = [](const auto& list, auto read) {
        QList<Row> out;
        for (const auto& i : list) out << read(*i);
        return out;
    };
    auto same = [](const QList<Row>& a, const QList<Row>& b) {
        if (a.size() != b.size()) return false;
        for (int i = 0; i < a.size(); ++i)
            if (a[i].code != b[i].code || a[i].id != b[i].id || a[i].number != b[i].number) return false;
        return true;
    };
    // Rows keep insertion order. An unknown code keeps its text with identifier 0, and a Null code
    // or number reads back as "" or 0.
    EXPECT_TRUE(same(rows(*goods.TransporteMaritimo()->Contenedores(),
                          [](const clsContenedor& c) { return Row{c.TipoContenedor, c.TipoContenedorID, double(c.VehicleID)}; }),
                     {{"CM001", 31, 5}, {"CM999", 0, 0}, {"", 0, 7}}));
    EXPECT_TRUE(same(rows(*goods.TransporteFerroviario()->DerechosDePaso(),
                          [](const clsDerechoDePaso& d) { return Row{d.TipoDerechoDePaso, d.TipoDerechoDePasoID, d.KilometrajePagado}; }),
                     {{"CDP999", 0, 5}, {"", 0, 0}, {"CDP001", 41, 8}}));
    auto cars = goods.TransporteFerroviario()->Carros();
    // TC99's stored 1.5 t is replaced by its containers' net weight: 2000 kg / 1000 = 2.0 t. TC01
    // has no containers and a Null tonnage, so it reads 0.
    EXPECT_TRUE(same(rows(*cars, [](const clsCarro& c) { return Row{c.TipoCarro, c.TipoCarroID, c.ToneladasNetasCarro()}; }),
                     {{"TC99", 0, 2.0}, {"TC01", 51, 0}}));
    EXPECT_TRUE(same(rows(*cars->Item(1)->CarroContenedores(),
                          [](const clsCarroContenedor& c) { return Row{c.TipoContenedor, c.TipoContenedorID, c.PesoContenedorVacio}; }),
                     {{"XX", 0, 0}, {"0'1", 62, 100}}));
}

TEST_F(Modes, SeaContainersSaveUpdateAndDelete) {
    int32_t t = NewTransport();
    clsTransporteMaritimo sea;
    // Two items can both be added with "IDNew"; each gets its own key.
    auto a = sea.Contenedores()->Add(QStringLiteral("IDNew"));
    a->MatriculaContenedor = "ABCU1234567";
    a->TipoContenedor = "CM001";
    a->NumPrecinto = "";
    auto b = sea.Contenedores()->Add(QStringLiteral("IDNew"));
    b->MatriculaContenedor = "ZZZU7654321";
    ASSERT_TRUE(sea.Save(t));
    // The key given on add stays after the save, while ID becomes the positive row identifier; a
    // list loaded later keys the item as "ID" plus that identifier.
    EXPECT_EQ(a->Key, "ID-1");
    EXPECT_GT(a->ID, 0);
    // An empty NumPrecinto is stored as Null.
    EXPECT_TRUE(Scalar("SELECT NumPrecinto FROM docTransportTransporteMaritimoContenedor WHERE TransportTransporteMaritimoContenedorID=?",
                       {Variant(a->ID)}).isNull());
    auto removed = sea.ContenedoresDeleted();
    // Moves b into the deleted list, which the next save deletes from the table.
    RemoveInEditor(*sea.Contenedores(), removed, b->Key);
    a->NumPrecinto = "SELLO-1";
    ASSERT_TRUE(sea.Save(t));
    ASSERT_TRUE(sea.Save(t));  // the delete runs again and finds nothing
    EXPECT_EQ(Count("docTransportTransporteMaritimoContenedor"), 1);
    clsContenedores loaded;
    ASSERT_TRUE(loaded.Load(t));
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.Item(1)->Key, "ID" + QString::number(a->ID));
    EXPECT_EQ(loaded.Item(1)->NumPrecinto, "SELLO-1");
}

TEST_F(Modes, RailCarsKeepTheirTonnesAndTakeTheirContainersAlong) {
    // A host database that does not cascade deletes: the code must remove every row.
    Exec("PRAGMA foreign_keys=OFF");
    int32_t t = NewTransport();
    clsTransporteFerroviario rail;
    auto loadedCar = rail.Carros()->Add(QStringLiteral("IDNew"));
    loadedCar->TipoCarro = "TC01";
    auto c1 = loadedCar->CarroContenedores()->Add(QStringLiteral("IDNew"));
    c1->PesoNetoMercancia = 12500;
    auto c2 = loadedCar->CarroContenedores()->Add(QStringLiteral("IDNew"));
    // The two net weights, 12500 + 7500 = 20000 kg, give the car 20 t.
    c2->PesoNetoMercancia = 7500;
    auto bareCar = rail.Carros()->Add(QStringLiteral("IDNew"));
    // A car without containers keeps the tonnes typed for it.
    bareCar->SetToneladasNetasCarro(42.5);
    auto dp = rail.DerechosDePaso()->Add(QStringLiteral("IDNew"));
    dp->TipoDerechoDePaso = "CDP001";
    dp->KilometrajePagado = 120;
    ASSERT_TRUE(rail.Save(t));
    EXPECT_EQ(Count("docTransportTransporteFerroviarioCarroContenedor", "TransportTransporteFerroviarioCarroID=?",
                    {Variant(loadedCar->ID)}), 2);
    EXPECT_EQ(Scalar("SELECT ToneladasNetasCarro FROM docTransportTransporteFerroviarioCarro WHERE TransportTransporteFerroviarioCarroID=?",
                     {Variant(loadedCar->ID)}), Variant(20.0));  // 20,000 kg are 20 t

    auto reload = [&] {
        clsMercancias goods;
        EXPECT_TRUE(goods.Load(t));
        return goods.TransporteFerroviario();
    };
    auto again = reload();
    ASSERT_EQ(again->Carros()->Count(), 2);
    EXPECT_EQ(again->Carros()->Item(1)->ToneladasNetasCarro(), 20.0);
    EXPECT_EQ(again->Carros()->Item(2)->ToneladasNetasCarro(), 42.5);
    // Saving right after a load must keep the typed 42.5 t of the second car.
    ASSERT_TRUE(again->Save(t));  // a save after a load writes back what was read
    EXPECT_EQ(reload()->Carros()->Item(2)->ToneladasNetasCarro(), 42.5);
    EXPECT_EQ(Count("docTransportTransporteFerroviarioCarro"), 2);
    EXPECT_EQ(Count("docTransportTransporteFerroviarioDerechoDePaso"), 1);

    // One container removed from the first car, and the second car as a whole.
    auto car = again->Carros()->Item(1);
    auto removedContainers = car->CarroContenedoresDeleted();
    RemoveInEditor(*car->CarroContenedores(), removedContainers, car->CarroContenedores()->Item(2)->Key);
    // Removing the 7500 kg container leaves 12500 kg, which is 12.5 t.
    EXPECT_EQ(car->ToneladasNetasCarro(), 12.5);
    auto removedCars = again->CarrosDeleted();
    // Removes the first car together with the container it still holds; the counts after the save
    // show both rows gone.
    RemoveInEditor(*again->Carros(), removedCars, again->Carros()->Item(1)->Key);
    ASSERT_TRUE(again->Save(t));
    EXPECT_EQ(Count("docTransportTransporteFerroviarioCarro"), 1);
    EXPECT_EQ(Count("docTransportTransporteFerroviarioCarroContenedor"), 0);  // the removed car's container went too
    // The remaining car is now Item(1) and still holds 42.5 t.
    EXPECT_EQ(reload()->Carros()->Item(1)->ToneladasNetasCarro(), 42.5);
}

TEST_F(Modes, AFailingChildStopsTheModeSave) {
    int32_t t = NewTransport();
    // Aborts any car container insert whose TipoContenedor is Null, so the first child save fails.
    Exec("CREATE TRIGGER trNoVacio BEFORE INSERT ON docTransportTransporteFerroviarioCarroContenedor "
         "WHEN NEW.TipoContenedor IS NULL BEGIN SELECT RAISE(ABORT, 'falta el tipo'); END");
    clsTransporteFerroviario rail;
    auto car = rail.Carros()->Add(QStringLiteral("IDNew"));
    car->CarroContenedores()->Add(QStringLiteral("IDNew"));  // no type: refused
    auto dp = rail.DerechosDePaso()->Add(QStringLiteral("IDNew"));
    // The mode save returns false and shows exactly one box, titled after the child save that
    // failed.
    EXPECT_FALSE(rail.Save(t));
    EXPECT_EQ(BoxTitles(), QStringList({"CarroContenedor.Save"}));
    // The right of way keeps its negative new-item ID, which shows it is saved after the cars and
    // is skipped once a car fails.
    EXPECT_LT(dp->ID, 0);  // nothing after the failure ran
    Boxes::Reset();
    clsAutotransporte road;
    // A TransportID with no document, so the road save fails with a box titled
    // "Autotranporte.Save".
    int32_t noDocument = 999;
    EXPECT_FALSE(road.Save(noDocument));
    EXPECT_EQ(BoxTitles(), QStringList({"Autotranporte.Save"}));
}

TEST_F(Modes, CarTonnesComeFromItsContainersAndOtherwiseFromWhatWasTyped) {
    int32_t t = NewTransport();
    clsTransporteFerroviario rail;
    auto full = rail.Carros()->Add(QStringLiteral("IDNew"));
    // While the car has containers, its tonnes come from their weights: (12500 + 7500) / 1000 =
    // 20, and the typed 99 is ignored.
    full->SetToneladasNetasCarro(99);  // not used while the car has containers
    full->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 12500;
    full->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 7500;
    rail.Carros()->Add(QStringLiteral("IDNew"))->SetToneladasNetasCarro(42.5);
    ASSERT_TRUE(rail.Save(t));

    auto reload = [&] {
        clsMercancias goods;
        EXPECT_TRUE(goods.Load(t));
        return goods.TransporteFerroviario();
    };
    auto loaded = reload();
    auto car = loaded->Carros()->Item(1);
    // The changes build on each other for the same car, so each case starts from the state the
    // previous one left.
    struct Case { const char* what; std::function<void()> change; double tonnes, kilos, stored; };
    const Case cases[] = {
        {"as loaded", [] {}, 20, 20000, 20},
        {"every container removed: nothing typed, no tonnes",
         [&] {
             auto removed = car->CarroContenedoresDeleted();
             while (car->CarroContenedores()->Count() > 0)
                 RemoveInEditor(*car->CarroContenedores(), removed, car->CarroContenedores()->Item(1)->Key);
         },
         0, 0, 0},
        {"typed", [&] { car->SetValue("ToneladasNetasCarro", Variant(3.25)); }, 3.25, 3250, 3.25},
        {"a container again", [&] { car->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 1000; },
         1, 1000, 1},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_DOUBLE_EQ(car->ToneladasNetasCarro(), c.tonnes) << c.what;
        // Kilograms are always the tonnes times 1000, e.g. 3.25 t gives 3250 kg.
        EXPECT_DOUBLE_EQ(car->KilogramosNetosCarro(), c.kilos) << c.what;
        ASSERT_TRUE(loaded->Save(t)) << c.what;
        // The stored tonnage must match what the object reports, and the reload just after must
        // read the same value.
        EXPECT_EQ(Scalar("SELECT ToneladasNetasCarro FROM docTransportTransporteFerroviarioCarro "
                         "WHERE TransportTransporteFerroviarioCarroID=?", {Variant(car->ID)}),
                  Variant(c.stored)) << c.what;
        EXPECT_DOUBLE_EQ(reload()->Carros()->Item(1)->ToneladasNetasCarro(), c.stored) << c.what;
    }
    // The car without containers keeps what was typed for it through every load.
    EXPECT_DOUBLE_EQ(reload()->Carros()->Item(2)->ToneladasNetasCarro(), 42.5);
}

// A mode object set to nothing is the "object not set" error (91) in the box of the
// procedure that needed it, never a crash.
TEST_F(Modes, AModeObjectSetToNothingIsErrorNinetyOne) {
    int32_t t = NewTransport();
    using Clear = std::function<void(clsMercancias&)>;
    struct Case { const char* what; Clear clear; bool loads; bool railTotal; };
    // Load fails only when the sea or rail object is cleared. The total with a false first
    // argument raises error 91 only when rail is cleared, and with true it returns 0 in every
    // case.
    const Case cases[] = {
        {"road", [](clsMercancias& g) { g.SetAutotransporte(nullptr); }, true, true},
        {"sea", [](clsMercancias& g) { g.SetTransporteMaritimo(nullptr); }, false, true},
        {"air", [](clsMercancias& g) { g.SetTransporteAereo(nullptr); }, true, true},
        {"rail", [](clsMercancias& g) { g.SetTransporteFerroviario(nullptr); }, false, false},
    };
    // Compared as contained text, since the box may wrap the message in other words.
    const QString notSet = "Object variable or With block variable not set";
    for (const Case& c : cases) {
        // Clears the boxes of the previous case so each case counts only its own.
        Boxes::Reset();
        clsMercancias goods;
        c.clear(goods);
        // The goods load reads the sea containers and the rail lists whatever the modes.
        EXPECT_EQ(goods.Load(t), c.loads) << c.what;
        if (!c.loads) {
            // Exactly one box, raised by the goods load itself.
            ASSERT_EQ(BoxTitles(), QStringList{"Mercancias.Load"}) << c.what;
            EXPECT_TRUE(Boxes::Last().text.contains(notSet)) << c.what;
        } else {
            EXPECT_TRUE(Boxes::Shown().isEmpty()) << c.what;
        }
        if (c.railTotal) {
            EXPECT_EQ(goods.PesoNetoTotal(false, true), 0) << c.what;
        } else {
            try {
                // Expected to throw; reaching the next line means no error was raised.
                goods.PesoNetoTotal(false, true);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.Number(), 91) << c.what;
            }
        }
        // With true as the first argument the total is 0 whatever mode was cleared.
        EXPECT_EQ(goods.PesoNetoTotal(true, true), 0) << c.what;  // sea counts the lines only
    }
}
