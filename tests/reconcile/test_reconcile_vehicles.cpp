/*
 * Tests how ReconstituirDatosFaltante binds a waybill's vehicles to orgVehicle rows, makes rows
 * for the ones it does not find, and passes values between the stored row and the waybill. The
 * vehicles are the truck, its trailers, the vessel and its containers. Each test seeds host rows
 * with hostVehicle (a name, a way, a sub-way and optional columns with their values), builds a
 * clsCartaPorte, runs the reconstitution once and reads the results back through the local column
 * helper. As boundVehicle shows, way 1 with sub-way 1 is a truck, way 1 with sub-way 2 a trailer,
 * way 2 with sub-way 1 a vessel and way 2 with sub-way 2 a container. Tests that run several cases
 * delete orgVehicle between them, so each lookup sees only that case's rows.
 */
#include <functional>

#include "ReconcileFixture.h"

using namespace reconcile_test;

namespace {

// Reads one column of one vehicle row. The column name is pasted into the SQL text, so callers
// pass only names written in these tests.
Variant column(corvane::test::TestDatabase& db, const QString& col, int32_t vehicleId) {
    return db.dl().ExecuteScalar("SELECT " + col + " FROM orgVehicle WHERE VehicleID=?", {Variant(vehicleId)});
}

}  // namespace

// Both seeded rows share the truck's name but not its way, so the lookup must make a third row.
// The check above 2 rests on the two seeded rows taking the identifiers below it.
TEST_F(ReconcileTest, ANewRoadVehicleCarriesTheWaybillsValues) {
    hostVehicle("Torton", 1, 2);  // a trailer of that name does not count
    hostVehicle("Torton", 2, 1);  // nor a vessel
    clsCartaPorte doc;
    auto a = doc.Mercancias()->Autotransporte();
    a->NombreVehiculo = "Torton";
    a->PermSCT = "TPAF01";
    a->IdentificacionVehicular()->PlacaVM = "ABC1234";
    a->IdentificacionVehicular()->AnioModeloVM = "2020";
    a->Seguros()->AseguraRespCivil = "Seguros SA";
    a->Seguros()->PrimaSeguro = 1500.5;
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    ASSERT_GT(a->VehicleID, 2);
    // The new row is of way 1 and sub-way 1 and has no VehicleTypeID. It takes the permit, plate,
    // model year and premium from the waybill. Columns the waybill gave nothing for, such as
    // NumPermisoSCT, stay Null.
    EXPECT_EQ(column(db, "ViaTransporteID", a->VehicleID).toLong(), 1);
    EXPECT_EQ(column(db, "SubViaTransporteID", a->VehicleID).toLong(), 1);
    EXPECT_TRUE(column(db, "VehicleTypeID", a->VehicleID).isNull());
    EXPECT_EQ(column(db, "BusinessEntityID", a->VehicleID).toLong(), 1);
    EXPECT_EQ(column(db, "AutotransportePermSCT", a->VehicleID).text(), "TPAF01");
    EXPECT_EQ(column(db, "PlateNumber", a->VehicleID).text(), "ABC1234");
    EXPECT_EQ(column(db, "AutotransporteAnioModeloVM", a->VehicleID).text(), "2020");
    EXPECT_TRUE(column(db, "AutotransporteNumPermisoSCT", a->VehicleID).isNull());
    EXPECT_DOUBLE_EQ(column(db, "AutotransportePrimaSeguro", a->VehicleID).toDouble(), 1500.5);
    EXPECT_TRUE(column(db, "CreatedOn", a->VehicleID).isNull());
}

// Each case seeds one column of the vehicle "Camión", sets the matching waybill field and checks
// both afterwards. A non-empty stored value fills an empty waybill field. A non-empty waybill
// value fills a Null or empty column. When both hold a value, each keeps its own.
TEST_F(ReconcileTest, AKnownRoadVehicleAndTheWaybillFillEachOther) {
    struct Case {
        const char* column;
        // A pointer to a member of clsSeguros picks the insurance field. Null picks PermSCT on the
        // Autotransporte itself.
        QString clsSeguros::*field;  // nullptr: the permit of the vehicle itself
        const char* stored;         // nullptr: Null
        const char* waybill;
        const char* storedAfter;
        const char* waybillAfter;
    };
    const Case cases[] = {
        {"AutotransporteAseguraCarga", &clsSeguros::AseguraCarga, "Stored", "", "Stored", "Stored"},
        {"AutotransporteAseguraCarga", &clsSeguros::AseguraCarga, nullptr, "Waybill", "Waybill", "Waybill"},
        {"AutotransporteAseguraCarga", &clsSeguros::AseguraCarga, "", "Waybill", "Waybill", "Waybill"},
        {"AutotransporteAseguraCarga", &clsSeguros::AseguraCarga, "Stored", "Waybill", "Stored", "Waybill"},
        {"AutotransporteAseguraCarga", &clsSeguros::AseguraCarga, nullptr, "", "", ""},
        {"AutotransportePolizaRespCivil", &clsSeguros::PolizaRespCivil, "P-1", "", "P-1", "P-1"},
        {"AutotransportePermSCT", nullptr, nullptr, "TPAF02", "TPAF02", "TPAF02"},
    };
    for (const auto& c : cases) {
        // Null and "" are seeded apart: the second and third cases show that both count as empty
        // and take the waybill's value.
        const Variant stored = c.stored ? Variant(c.stored) : Variant::Null();
        const int32_t id = hostVehicle("Camión", 1, 1, c.column, {stored});
        clsCartaPorte doc;
        auto a = doc.Mercancias()->Autotransporte();
        a->NombreVehiculo = "Camión";
        // The reference lets a single assignment and a single check serve an insurance field or
        // the permit alike.
        QString& field = c.field ? a->Seguros().get()->*c.field : a->PermSCT;
        field = c.waybill;
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(a->VehicleID, id);
        EXPECT_EQ(column(db, c.column, id).text(), c.storedAfter) << c.column << " " << c.waybill;
        EXPECT_EQ(field, c.waybillAfter) << c.column << " " << c.waybill;
        // Clearing the table keeps the next case's "Camión" from binding to this case's row.
        exec("DELETE FROM orgVehicle");
    }
}

// The premium is numeric, so zero stands for empty. The last case shows that a negative waybill
// premium is not written into a zero stored one, and that the waybill keeps its own -5.
TEST_F(ReconcileTest, PremiumFillsOnlyWhereItIsZero) {
    const std::tuple<double, double, double, double> cases[] = {
        // stored, waybill, stored after, waybill after
        {0, 1500, 1500, 1500},
        {800, 0, 800, 800},
        {800, 1500, 800, 1500},
        {0, -5, 0, -5},
    };
    for (const auto& [stored, waybill, storedAfter, waybillAfter] : cases) {
        const int32_t id = hostVehicle("Camión", 1, 1, "AutotransportePrimaSeguro", {Variant(stored)});
        clsCartaPorte doc;
        auto a = doc.Mercancias()->Autotransporte();
        a->NombreVehiculo = "Camión";
        a->Seguros()->PrimaSeguro = waybill;
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_DOUBLE_EQ(column(db, "AutotransportePrimaSeguro", id).toDouble(), storedAfter) << stored << " " << waybill;
        EXPECT_DOUBLE_EQ(a->Seguros()->PrimaSeguro, waybillAfter) << stored << " " << waybill;
        exec("DELETE FROM orgVehicle");
    }
}

// A preset identifier is taken without a lookup by name only when it names a host vehicle
// of the road way: one of a vessel, of a trailer, without way columns or not there at all
// is unknown, so the truck is found by its name within the road way or made, and the other
// vehicle's row is never touched.
TEST_F(ReconcileTest, APresetVehicleIdCountsOnlyWithinTheRoadWay) {
    // Each seeded row gets its own plate. PlacaVM is filled from the bound row, so the plate shows
    // which row was taken.
    const int32_t truck = hostVehicle("Otro nombre", 1, 1, "PlateNumber", {Variant("PLT1")});
    const int32_t byName = hostVehicle("Torton", 1, 1, "PlateNumber", {Variant("TOR1")});
    const int32_t vessel = hostVehicle("Buque", 2, 1, "PlateNumber", {Variant("BUQ1")});
    const int32_t trailer = hostVehicle("Caja", 1, 2, "PlateNumber", {Variant("CAJ1")});
    // A row written by plain SQL, with no way or sub-way columns at all.
    exec("INSERT INTO orgVehicle (VehicleName, PlateNumber) VALUES ('Sin vía', 'SVI1')");
    const int32_t noWay = lastId();
    struct Case {
        const char* what;
        int32_t preset;
        const char* name;
        // The plate expected in PlacaVM; empty when a new vehicle is made.
        int32_t expected;  // 0: a new road vehicle
        const char* plate;
    };
    const Case cases[] = {
        {"a road vehicle", truck, "Torton", truck, "PLT1"},
        {"a vessel", vessel, "Torton", byName, "TOR1"},
        {"a trailer", trailer, "Torton", byName, "TOR1"},
        {"no way", noWay, "Torton", byName, "TOR1"},
        {"no such vehicle", 999, "Torton", byName, "TOR1"},
        {"a vessel, and no truck of the name", vessel, "Rabón", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsCartaPorte doc;
        auto a = doc.Mercancias()->Autotransporte();
        a->NombreVehiculo = QString::fromUtf8(c.name);
        // The preset identifier is set before reconstitution, so the check below shows whether it
        // was kept or replaced.
        a->VehicleID = c.preset;
        a->PermSCT = "TPAF01";
        const int vehiclesBefore = count("orgVehicle");
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        // A new vehicle has no plate to give, so PlacaVM stays empty in the last case.
        EXPECT_EQ(a->IdentificacionVehicular()->PlacaVM, c.plate);
        if (c.expected != 0) {
            EXPECT_EQ(a->VehicleID, c.expected);
            EXPECT_EQ(count("orgVehicle"), vehiclesBefore);
        } else {
            EXPECT_EQ(count("orgVehicle"), vehiclesBefore + 1);
            EXPECT_EQ(column(db, "VehicleName", a->VehicleID).text(), "Rabón");
            EXPECT_EQ(column(db, "ViaTransporteID", a->VehicleID).toLong(), 1);
            EXPECT_EQ(column(db, "SubViaTransporteID", a->VehicleID).toLong(), 1);
        }
        // The permit is written onto whichever row was bound, the preset one, the one found by
        // name or the new one.
        EXPECT_EQ(column(db, "AutotransportePermSCT", a->VehicleID).text(), "TPAF01");
    }
    // The other vehicles keep their way and take nothing of the waybill.
    for (int32_t other : {vessel, trailer, noWay})
        EXPECT_TRUE(column(db, "AutotransportePermSCT", other).isNull()) << other;
    // The rows passed over keep their way columns. The plain-SQL row keeps its Null way.
    EXPECT_EQ(column(db, "ViaTransporteID", vessel).toLong(), 2);
    EXPECT_EQ(column(db, "SubViaTransporteID", trailer).toLong(), 2);
    EXPECT_TRUE(column(db, "ViaTransporteID", noWay).isNull());

    // A trailer preset with the vessel's identifier is found by its name among the trailers.
    clsCartaPorte doc;
    // The vessel's identifier is preset on a trailer, so the trailer must be looked up by its name
    // "Caja" within the trailers.
    auto r = doc.Mercancias()->Autotransporte()->Remolques()->Add("ID1");
    r->Nombre = "Caja";
    r->VehicleID = vessel;
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(r->VehicleID, trailer);
}

TEST_F(ReconcileTest, TrailersKnownAndNew) {
    const int32_t known = hostVehicle("Caja 1", 1, 2, "AutotransporteRemolquePlaca", {Variant("REM001")});
    clsCartaPorte doc;
    // The truck's identifier 44 is preset with no truck name, and the check below shows that it
    // stays 44.
    auto a = doc.Mercancias()->Autotransporte();  // no road vehicle named: only the trailers
    a->VehicleID = 44;
    auto r1 = a->Remolques()->Add("ID1");
    r1->Nombre = "Caja 1";
    r1->SubTipoRem = "CTR004";
    auto r2 = a->Remolques()->Add("ID2");
    r2->Nombre = "Caja 2";
    r2->Placa = "REM002";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(a->VehicleID, 44);
    // The known trailer gives its stored plate to the waybill and takes the waybill's SubTipoRem.
    EXPECT_EQ(r1->VehicleID, known);
    EXPECT_EQ(r1->Placa, "REM001");
    EXPECT_EQ(column(db, "AutotransporteSubTipoRem", known).text(), "CTR004");
    // The unknown trailer gets a new row, sub-way 2, with its plate stored and no SubTipoRem.
    ASSERT_GT(r2->VehicleID, known);
    EXPECT_EQ(column(db, "SubViaTransporteID", r2->VehicleID).toLong(), 2);
    EXPECT_EQ(column(db, "AutotransporteRemolquePlaca", r2->VehicleID).text(), "REM002");
    EXPECT_TRUE(column(db, "AutotransporteSubTipoRem", r2->VehicleID).isNull());

    // Two new trailers of one name: the second finds the first's row and takes its plate.
    clsCartaPorte twice;
    // Both trailers are in one document, so the second finds the row the first made during the
    // same run.
    auto t1 = twice.Mercancias()->Autotransporte()->Remolques()->Add("ID1");
    t1->Nombre = "Caja 3";
    t1->Placa = "REM003";
    auto t2 = twice.Mercancias()->Autotransporte()->Remolques()->Add("ID2");
    t2->Nombre = "Caja 3";
    ASSERT_TRUE(twice.ReconstituirDatosFaltante());
    EXPECT_EQ(t2->VehicleID, t1->VehicleID);
    EXPECT_EQ(t2->Placa, "REM003");
}

// The cases cover a new shipping line, a known one and none. They also cover an empty nationality,
// which reads as "MEX" with country 412, "USA" with 200, and an unknown "ZZZ", which keeps its
// text and stores 0.
TEST_F(ReconcileTest, ANewVesselWithItsShippingLine) {
    struct Case {
        const char* linea;          // "" for none
        bool lineKnown;
        const char* nacionalidad;
        int32_t countryId;
        const char* nacionalidadAfter;
    };
    const Case cases[] = {
        {"Naviera Nueva", false, "", 412, "MEX"},
        {"Naviera Conocida", true, "USA", 200, "USA"},
        {"", false, "ZZZ", 0, "ZZZ"},
    };
    // Seeded before the loop, so the second case binds its line to 88 and adds no entity.
    exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (88, 'Naviera Conocida')");
    for (const auto& c : cases) {
        clsCartaPorte doc;
        auto m = doc.Mercancias()->TransporteMaritimo();
        m->NombreEmbarc = "Estrella";
        m->LineaNaviera = c.linea;
        // The preset line identifier 5 survives only when the waybill names no line.
        m->LineaNavieraBusinessEntityID = 5;
        m->NacionalidadEmbarc = c.nacionalidad;
        m->VehicleID = 123;  // an identifier the host does not know under this name is replaced
        m->Matricula = "MAT-1";
        const int entitiesBefore = count("orgBusinessEntity");
        ASSERT_TRUE(doc.ReconstituirDatosFaltante()) << c.linea;
        ASSERT_GT(m->VehicleID, 0);
        EXPECT_NE(m->VehicleID, 123);
        const int32_t v = m->VehicleID;
        EXPECT_EQ(column(db, "ViaTransporteID", v).toLong(), 2);
        EXPECT_EQ(column(db, "SubViaTransporteID", v).toLong(), 1);
        EXPECT_EQ(column(db, "MaritimoMatricula", v).text(), "MAT-1");
        EXPECT_TRUE(column(db, "MaritimoNumeroOMI", v).isNull());
        // The year and length of a new vessel are stored as zero, not Null.
        EXPECT_EQ(column(db, "MaritimoAnioEmbarcacion", v), Variant(int32_t(0)));  // 0, not Null
        EXPECT_EQ(column(db, "MaritimoEslora", v), Variant(0.0));
        EXPECT_EQ(column(db, "MaritimoNacionalidadEmbarcCountryID", v).toLong(), c.countryId) << c.linea;
        EXPECT_EQ(m->NacionalidadEmbarc, c.nacionalidadAfter);
        // The expected line identifier: 5 with no line, 88 for the known line, and for a new line
        // the one reconstitution set, which the count below checks against its row.
        const int32_t line = QString(c.linea).isEmpty() ? 5 : c.lineKnown ? 88 : m->LineaNavieraBusinessEntityID;
        EXPECT_EQ(m->LineaNavieraBusinessEntityID, line) << c.linea;
        EXPECT_EQ(column(db, "MaritimoLineaNavieraBusinessEntityID", v).toLong(), line) << c.linea;
        EXPECT_EQ(count("orgBusinessEntity"), entitiesBefore + (QString(c.linea).isEmpty() || c.lineKnown ? 0 : 1));
        if (!QString(c.linea).isEmpty() && !c.lineKnown) {
            // The new line's entity is made with these defaults and a creation time.
            EXPECT_EQ(count("orgBusinessEntity", "BusinessEntityID=? AND OfficialName=? AND CountryID=412 AND "
                                                 "BusinessEntityTypeID=1 AND CategoryTypeID=1 AND LanguageID=3 AND "
                                                 "CreatedOn IS NOT NULL",
                            {Variant(line), Variant(c.linea)}),
                      1);
        }
        // Each case then makes "Estrella" anew instead of binding to the previous case's vessel.
        exec("DELETE FROM orgVehicle");
    }
}

// A known vessel only fills the waybill. The stored year, gross tonnage and length fill empty
// fields, and the waybill's Manga, registration and line identifier are kept. Nothing is written
// back: no rows are added, the registration stays "STORED" and Manga stays Null, unlike the road
// vehicle's columns above.
TEST_F(ReconcileTest, AKnownVesselOnlyFillsTheWaybill) {
    exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (88, 'Naviera 88')");
    const int32_t id = hostVehicle("Estrella", 2, 1,
                                   "MaritimoAnioEmbarcacion, MaritimoUnidadesDeArqBruto, MaritimoEslora, "
                                   "MaritimoNacionalidadEmbarcCountryID, MaritimoLineaNavieraBusinessEntityID, "
                                   "MaritimoMatricula",
                                   {Variant(int32_t(2005)), Variant(30000.0), Variant(180.5), Variant::Null(),
                                    Variant(int32_t(88)), Variant("STORED")});
    clsCartaPorte doc;
    auto m = doc.Mercancias()->TransporteMaritimo();
    m->NombreEmbarc = "Estrella";
    m->LineaNavieraBusinessEntityID = 3;
    m->Matricula = "MINE";
    m->Manga = 20;
    const auto before = rowCounts();
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(m->VehicleID, id);
    EXPECT_EQ(m->AnioEmbarcacion, 2005);
    EXPECT_DOUBLE_EQ(m->UnidadesDeArqBruto, 30000);
    EXPECT_DOUBLE_EQ(m->Eslora, 180.5);
    EXPECT_DOUBLE_EQ(m->Manga, 20);
    // The stored country is Null, so the nationality reads as "MEX".
    EXPECT_EQ(m->NacionalidadEmbarc, "MEX");  // no stored country: Mexico's code
    // The line's name is read from entity 88, yet the waybill's identifier 3 stays.
    EXPECT_EQ(m->LineaNaviera, "Naviera 88");
    EXPECT_EQ(m->LineaNavieraBusinessEntityID, 3);
    EXPECT_EQ(m->Matricula, "MINE");
    EXPECT_EQ(rowCounts(), before);
    EXPECT_EQ(column(db, "MaritimoMatricula", id).text(), "STORED");
    EXPECT_TRUE(column(db, "MaritimoManga", id).isNull());
}

TEST_F(ReconcileTest, ContainersNewAndKnown) {
    // A trailer named like the first container must not be taken for it.
    hostVehicle("MSCU1", 1, 2);  // a trailer of that name is not a container
    clsCartaPorte doc;
    auto m = doc.Mercancias()->TransporteMaritimo();  // no vessel named: only the containers
    struct Case {
        const char* name;
        const char* tipo;
        int32_t tipoIdBefore;
        int32_t tipoIdAfter;
        const char* tipoAfter;
        const char* matriculaAfter;
    };
    const Case cases[] = {
        {"MSCU1", "CM002", 3, 8, "CM002", "M1"},  // new: the type's identifier replaces the old one
        {"MSCU2", "", 3, 3, "", ""},             // new without type keeps its identifier
        {"MSCU3", "XX999", 3, 0, "XX999", ""},    // a type the list lacks reads as 0, the run goes on
        {"MSCU1", "", 0, 8, "CM002", "M1"},      // the first one's row, its type and registration
        {"MSCU1", "", 5, 5, "CM002", "M1"},      // an identifier already set is kept
    };
    for (const auto& c : cases) {
        auto item = m->Contenedores()->Add("IDNew");
        item->NombreContenedor = c.name;
        item->TipoContenedor = c.tipo;
        item->TipoContenedorID = c.tipoIdBefore;
        // Only the first MSCU1 gets a registration. The fourth case shows that the later one takes
        // it from that first row.
        if (QString(c.name) == "MSCU1" && c.tipoIdBefore == 3) item->MatriculaContenedor = "M1";
    }
    // A figure added after the containers shows that the run goes on past the unknown type XX999
    // and still binds it.
    auto figura = addFigura(doc, 2, "", "Después");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    int i = 1;
    int32_t first = 0;
    for (const auto& c : cases) {
        // Items are counted from 1, in the order they were added.
        auto item = m->Contenedores()->Item(i++);
        EXPECT_GT(item->VehicleID, 1) << c.name;
        EXPECT_EQ(item->TipoContenedorID, c.tipoIdAfter) << c.name << " " << i;
        EXPECT_EQ(item->TipoContenedor, c.tipoAfter) << c.name << " " << i;
        EXPECT_EQ(item->MatriculaContenedor, c.matriculaAfter) << c.name << " " << i;
        if (QString(c.name) == "MSCU1") {
            if (!first) first = item->VehicleID;
            EXPECT_EQ(item->VehicleID, first);
        }
    }
    // Three container rows for five items: both later MSCU1 items reuse the first one's row.
    EXPECT_EQ(count("orgVehicle", "ViaTransporteID=2 AND SubViaTransporteID=2"), 3);
    EXPECT_EQ(count("orgVehicle", "VehicleName='MSCU1' AND ViaTransporteID=2 AND MaritimoTipoContenedor='CM002' AND "
                                  "MaritimoMatriculaContenedor='M1' AND VehicleTypeID IS NULL"),
              1);
    EXPECT_GT(figura->BusinessEntityID, 0);
    // No message box was shown, even for the type the list lacks.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

namespace {

// The vehicle a waybill of one named vehicle of the way and sub-way is bound to.
int32_t boundVehicle(int via, int subVia, const QString& name) {
    clsCartaPorte doc;
    const auto mercancias = doc.Mercancias();
    // The lambdas hold the item, so the identifier is read only after the reconstitution has set
    // it.
    std::function<int32_t()> bound;
    if (via == 1 && subVia == 1) {
        auto a = mercancias->Autotransporte();
        a->NombreVehiculo = name;
        bound = [a] { return a->VehicleID; };
    } else if (via == 1) {
        auto r = mercancias->Autotransporte()->Remolques()->Add("ID1");
        r->Nombre = name;
        bound = [r] { return r->VehicleID; };
    } else if (subVia == 1) {
        auto m = mercancias->TransporteMaritimo();
        m->NombreEmbarc = name;
        bound = [m] { return m->VehicleID; };
    } else {
        auto c = mercancias->TransporteMaritimo()->Contenedores()->Add("ID1");
        c->NombreContenedor = name;
        bound = [c] { return c->VehicleID; };
    }
    // -1 marks a failed run. The callers require a positive result.
    return doc.ReconstituirDatosFaltante() ? bound() : -1;
}

}  // namespace

// A vehicle of each kind is looked up by its way and its name as read, whatever wrote the
// stored name: a row written by plain SQL, with no key of its name or a wrong one, or
// renamed after a lookup had keyed it, is found by its name and by no other; the key a
// lookup writes moves no vehicle's version.
TEST_F(ReconcileTest, AVehicleIsFoundByItsNameWhateverWroteIt) {
    // Each case seeds "Torton  Uno" (two blanks), binds it once, optionally rewrites the row by
    // plain SQL, and looks it up again. The lookup finds it by its current name whatever the key
    // column holds, never by an old name or a foreign key, and never once DeletedOn is set.
    struct Case {
        const char* what;
        int via, subVia;
        const char* write;  // plain SQL on the vehicle "Torton  Uno" (?1: its VehicleID)
        const char* lookedUp;
        bool taken;
    };
    // Shared by three cases, which look the vehicle up by the new name, by the old one, and after
    // writing the old key back.
    const char* renamed = "UPDATE orgVehicle SET VehicleName='Rabón' WHERE VehicleID=?1";
    const Case cases[] = {
        {"a truck, as inserted", 1, 1, "", " TORTON UNO", true},
        {"a trailer, as inserted", 1, 2, "", "torton uno", true},
        {"a vessel, as inserted", 2, 1, "", "Torton Uno ", true},
        {"a container, as inserted", 2, 2, "", "TORTON\tuno", true},
        {"another name", 1, 1, "", "Torton Dos", false},
        {"renamed", 1, 1, renamed, "RABÓN", true},
        {"renamed, by the old name", 1, 1, renamed, "Torton Uno", false},
        {"renamed, the old key written again", 1, 1,
         "UPDATE orgVehicle SET VehicleName='Rabón', VehicleNameKey='torton uno' WHERE VehicleID=?1", "rabón", true},
        {"given another name's key", 2, 1, "UPDATE orgVehicle SET VehicleNameKey='rabón' WHERE VehicleID=?1", "Rabón",
         false},
        {"replaced by a row with a wrong key", 2, 2,
         "REPLACE INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, VehicleNameKey) "
         "SELECT VehicleID, 'Caja Fría', 2, 2, 'x' FROM orgVehicle WHERE VehicleID=?1",
         "caja fría", true},
        {"deleted", 1, 2, "UPDATE orgVehicle SET DeletedOn='2022-01-01' WHERE VehicleID=?1",
         "Torton Uno", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, so the seeded row is the only candidate.
        exec("DELETE FROM orgVehicle");
        const int32_t id = hostVehicle("Torton  Uno", c.via, c.subVia);
        // A first lookup keys the way's names, unclaimed: the version stays as it was.
        const Variant version = column(db, "RowVersion", id);
        ASSERT_EQ(boundVehicle(c.via, c.subVia, "Torton Uno"), id);
        EXPECT_EQ(column(db, "RowVersion", id), version);
        if (*c.write) exec(c.write, {Variant(id)});
        const int32_t found = boundVehicle(c.via, c.subVia, QString::fromUtf8(c.lookedUp));
        // A vehicle not taken is made anew, so a positive identifier is required either way.
        ASSERT_GT(found, 0);
        EXPECT_EQ(found == id, c.taken) << found << " " << id;
    }
}
