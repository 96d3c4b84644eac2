#include <QSet>

#include "ReconcileFixture.h"
#include "ReconcileAddresses.h"

#include <functional>

using namespace reconcile_test;

TEST_F(ReconcileTest, ANewLocationGetsEntityAddressAndCatalogueRow) {
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Destino", "XAXX010101000", "Cliente Uno");
    u->NavegacionTrafico = "Cabotaje";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());

    // Name, country and names from the codes.
    EXPECT_EQ(u->UbicacionNombre, "Dirección Entrega");
    const auto& d = *u->Domicilio();
    EXPECT_EQ(d.Nombre, "Dirección Entrega");
    EXPECT_EQ(d.CountryCode, "MEX");
    EXPECT_EQ(d.Pais, "MEXICO");
    EXPECT_EQ(d.CountryID, 412);
    EXPECT_EQ(d.Estado, "Querétaro");
    EXPECT_EQ(d.Colonia, "Centro");
    EXPECT_EQ(u->ResidenciaFiscal, "MEX");

    // The entity, its main info, its address and the catalogue row.
    ASSERT_GT(u->BusinessEntityID, 1);
    const QString be = QString::number(u->BusinessEntityID);
    EXPECT_EQ(scalar("SELECT OfficialName FROM orgBusinessEntity WHERE BusinessEntityID=" + be).text(), "Cliente Uno");
    EXPECT_EQ(scalar("SELECT Comments FROM orgBusinessEntity WHERE BusinessEntityID=" + be).text(), "XAXX010101000");
    EXPECT_EQ(scalar("SELECT CountryID FROM orgBusinessEntity WHERE BusinessEntityID=" + be).toLong(), 412);
    EXPECT_FALSE(scalar("SELECT CreatedOn FROM orgBusinessEntity WHERE BusinessEntityID=" + be).isNull());
    EXPECT_EQ(scalar("SELECT OfficialNumber FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=" + be).text(),
              "XAXX010101000");
    EXPECT_EQ(scalar("SELECT AddressDeliveryCountryName FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=" + be).text(),
              "MEXICO");
    EXPECT_EQ(scalar("SELECT AddressDeliveryZipCode FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=" + be).text(),
              "76000");
    EXPECT_EQ(scalar("SELECT AddressDeliveryDetailID FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=" + be).toLong(),
              u->AddressDetailID);
    EXPECT_EQ(count("orgAddress", "BusinessEntityID=? AND AddressDetailID=? AND AddressName='Dirección Entrega'",
                    {Variant(u->BusinessEntityID), Variant(u->AddressDetailID)}),
              1);
    EXPECT_EQ(count("cEstrava", "UbicacionID=? AND BusinessEntityID=? AND AddressDetailID=? AND TipoTransporteID=1 AND "
                                "UbicacionNombre='Dirección Entrega' AND CreatedBy=1",
                    {Variant(u->UbicacionID), Variant(u->BusinessEntityID), Variant(u->AddressDetailID)}),
              1);
    EXPECT_EQ(u->TipoTransporteID, 2);  // sea traffic, while the catalogue row stays road
    EXPECT_EQ(doc.Document()->BusinessEntityID, u->BusinessEntityID);
}

TEST_F(ReconcileTest, IDUbicacionIsTheKindAndTheCatalogueNumber) {
    const std::tuple<const char*, int32_t, const char*> cases[] = {
        {"Origen", 57, "OR000057"},
        {"Destino", 1234, "DE001234"},
        {"Destino", 1234567, "DE1234567"},
    };
    for (const auto& [tipo, id, expected] : cases) {
        const int32_t be = hostEntity("Entidad", QString("RFC%1").arg(id), "Dirección Entrega", "Av. Juárez");
        const int32_t address = scalar("SELECT AddressDetailID FROM orgAddress WHERE BusinessEntityID=?", {Variant(be)}).toLong();
        exec("UPDATE orgAddressDetail SET CityCode='0001' WHERE AddressDetailID=?", {Variant(address)});  // its place
        exec("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID) VALUES (?, 'Almacén', ?, ?)",
             {Variant(id), Variant(be), Variant(address)});
        clsCartaPorte doc;
        auto u = addUbicacion(doc, tipo, QString("RFC%1").arg(id), "");
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(u->UbicacionID, id);
        EXPECT_EQ(u->IDUbicacion, expected);
        EXPECT_EQ(u->UbicacionNombre, "Almacén");  // the catalogue's name wins
    }
    // A location that arrives with its catalogue row keeps what the caller gave it.
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Origen", "", "Otro");
    u->UbicacionID = 9;
    u->IDUbicacion = "OR999999";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(u->UbicacionID, 9);
    EXPECT_EQ(u->IDUbicacion, "OR999999");
}

// The identifiers an import brought give way to the catalogue's, and the quantities carried
// that named a location by the old one follow it, even where the old identifiers of two
// locations are the new ones of each other. A quantity that names no location is left as
// it is (the complement's checks report it).
TEST_F(ReconcileTest, QuantitiesFollowTheirLocationsNewIdentifiers) {
    clsCartaPorte doc;
    auto origen = addUbicacion(doc, "Origen", "AAA010101AAA", "Remitente");
    auto destino1 = addUbicacion(doc, "Destino", "", "Destinatario uno");
    auto destino2 = addUbicacion(doc, "Destino", "", "Destinatario dos");
    origen->IDUbicacion = "OR123456";
    destino1->IDUbicacion = "DE000003";  // becomes DE000002
    destino2->IDUbicacion = "DE000002";  // becomes DE000003
    auto cantidades = doc.Mercancias()->Add("IDNew")->CantidadesTransporta();
    auto quantity = [&](const char* origenId, const char* destinoId) {
        auto c = cantidades->Add("IDNew");
        c->Cantidad = 1;
        c->SetIDOrigen(origenId);
        c->SetIDDestino(destinoId);
        return c;
    };
    auto q1 = quantity("OR123456", "DE000003");
    auto q2 = quantity("OR123456", "DE000002");
    auto q3 = quantity("OR999999", "DE000009");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    ASSERT_EQ(origen->IDUbicacion, "OR000001");
    ASSERT_EQ(destino1->IDUbicacion, "DE000002");
    ASSERT_EQ(destino2->IDUbicacion, "DE000003");
    EXPECT_EQ(q1->IDOrigen(), "OR000001");
    EXPECT_EQ(q1->OrigenUbicacionID, origen->UbicacionID);
    EXPECT_EQ(q1->IDDestino(), "DE000002");
    EXPECT_EQ(q1->DestinoUbicacionID, destino1->UbicacionID);
    EXPECT_EQ(q2->IDOrigen(), "OR000001");
    EXPECT_EQ(q2->IDDestino(), "DE000003");
    EXPECT_EQ(q2->DestinoUbicacionID, destino2->UbicacionID);
    EXPECT_EQ(q3->IDOrigen(), "OR999999");
    EXPECT_EQ(q3->OrigenUbicacionID, 0);
    EXPECT_EQ(q3->IDDestino(), "DE000009");
}

// A stored address of the company binds the catalogue location only where it is the
// location's place (postal code, street, numbers, state, country). Another place, or a value
// that says otherwise, is a new address. The stored one is never written, and the waybill
// names a row that says what the file says (the stored one holds a reference the file lacks).
// The place lookup of a location of no name, asked again in one transaction (a document's
// locations are), finds what the transaction wrote meanwhile of the owner's addresses: by a
// statement, by another table's trigger, or undone by a rollback.
TEST_F(ReconcileTest, APlaceAskedAgainFindsWhatTheTransactionWroteMeanwhile) {
    corvane::DataLayer& dl = db.dl();
    dl.ExecuteNonQuery("CREATE TEMP TABLE tNudge (AddressDetailID INTEGER)");
    dl.ExecuteNonQuery("CREATE TEMP TRIGGER tNudgeStreet AFTER INSERT ON tNudge BEGIN UPDATE orgAddressDetail SET "
                       "Street='Av. Juárez', RowVersion=RowVersion+1 WHERE AddressDetailID=NEW.AddressDetailID; END");
    struct Case {
        const char* what;
        const char* street;  // of the owner's one address
        std::function<void(int32_t entity, int32_t detail)> change;
        bool before, after;  // whether the address is found at the place
    };
    const Case cases[] = {
        {"its street changed to the place's", "Calle Vieja",
         [&](int32_t, int32_t detail) {
             exec("UPDATE orgAddressDetail SET Street='Av. Juárez' WHERE AddressDetailID=?", {Variant(detail)});
         },
         false, true},
        {"its street changed by another table's trigger", "Calle Vieja",
         [&](int32_t, int32_t detail) {
             dl.ExecuteNonQuery("INSERT INTO tNudge (AddressDetailID) VALUES (?)", {Variant(detail)});
         },
         false, true},
        {"taken off its owner's list", "Av. Juárez",
         [&](int32_t, int32_t detail) {
             exec("UPDATE orgAddress SET DeletedOn='2026-01-01' WHERE AddressDetailID=?", {Variant(detail)});
         },
         true, false},
        {"its street changed and the change rolled back", "Av. Juárez",
         [&](int32_t entity, int32_t detail) {
             corvane::TransactionScope undone(dl);
             exec("UPDATE orgAddressDetail SET Street='Calle Vieja' WHERE AddressDetailID=?", {Variant(detail)});
             clsDomicilio d;
             d.Calle = "Av. Juárez";
             d.CodigoPostal = "76000";
             d.CountryID = 412;
             EXPECT_EQ(reconcile::SamePlace(entity, 0, d, false), 0);
         },
         true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t be = hostEntity("Cliente", QString("PLA0101%1AAA").arg(++n, 2, 10, QChar('0')));
        const int32_t detail = hostAddress(be, 0, "Bodega", c.street);
        const auto lookup = [&] {
            clsDomicilio d;
            d.Calle = "Av. Juárez";
            d.CodigoPostal = "76000";
            d.CountryID = 412;
            return reconcile::SamePlace(be, 0, d, false);
        };
        corvane::TransactionScope tx(dl);
        EXPECT_EQ(lookup(), c.before ? detail : 0);
        c.change(be, detail);
        EXPECT_EQ(lookup(), c.after ? detail : 0);
    }
}

TEST_F(ReconcileTest, ACompanysAddressIsTakenOnlyAtTheSamePlace) {
    struct Case {
        const char* what;
        const char* storedColumns;  // besides Street, ZipCode and CountryID
        const char* street;
        const char* zip;
        int32_t country;
        bool usedByWaybill;
        bool taken;
        const char* colonia;  // the stored row's City, before and after
    };
    const Case cases[] = {
        {"the same place lacking colonia and state", "", "Av. Juárez", "76000", 412, false, true, ""},
        {"the same place written in other case and blanks", "", "AV.  JUÁREZ ", "76000", 412, false, true, ""},
        {"the same place, complete, that a waybill reads",
         ", City='Centro', CityCode='0001', StateProvince='Querétaro', StateProvinceCode='QUE'",
         "Av. Juárez", "76000", 412, true, true, "Centro"},
        {"the same place lacking colonia that a waybill reads", "", "Av. Juárez", "76000", 412, true, true, ""},
        {"the same place, its street not stored", "", "", "76000", 412, false, true, ""},
        {"the same place, its street of blanks", "", "   ", "76000", 412, false, true, ""},
        {"another street", "", "Calle Vieja", "76000", 412, false, false, ""},
        {"an outside number the location lacks", ", ExtNumber='12'", "Av. Juárez", "76000", 412, false, false, ""},
        {"another postal code", "", "Av. Juárez", "76001", 412, false, false, ""},
        {"another state", ", StateProvince='Jalisco'", "Av. Juárez", "76000", 412, false, false, ""},
        {"another country", "", "Av. Juárez", "76000", 200, false, false, ""},
        {"an interior number the location lacks", ", IntNumber='B'", "Av. Juárez", "76000", 412, false, false, ""},
        {"another colonia", ", City='Norte', CityCode='0009'", "Av. Juárez", "76000", 412, false, false, "Norte"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rfc = QString("CLI0101%1AAA").arg(++n, 2, 10, QChar('0'));
        const int32_t be = hostEntity("Cliente", rfc);
        exec(QString("INSERT INTO orgAddressDetail (Street, ZipCode, CountryID, Comments) VALUES (?, ?, ?, 'Nota')"),
             {Variant(c.street), Variant(c.zip), Variant(c.country)});
        const int32_t detail = lastId();
        if (*c.storedColumns)
            exec(QString("UPDATE orgAddressDetail SET ") + (c.storedColumns + 2) + " WHERE AddressDetailID=?",
                 {Variant(detail)});
        exec("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName) VALUES (?, ?, 2, "
             "'Bodega')",
             {Variant(be), Variant(detail)});
        if (c.usedByWaybill) {
            exec("INSERT INTO docTransport (TransportDescription) VALUES ('Guardado')");
            exec("INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, AddressDetailID, BusinessEntityID) "
                 "VALUES (?, 'Destino', ?, ?)",
                 {Variant(lastId()), Variant(detail), Variant(be)});
        }
        clsCartaPorte doc;
        auto u = addUbicacion(doc, "Destino", rfc, "Cliente");
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(u->BusinessEntityID, be);
        EXPECT_NE(u->AddressDetailID, detail);
        EXPECT_EQ(scalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?", {Variant(u->UbicacionID)}).toLong() ==
                      detail,
                  c.taken);
        const QString where = " FROM orgAddressDetail WHERE AddressDetailID=" + QString::number(detail);
        EXPECT_EQ(scalar("SELECT Street" + where).text(), c.street);  // never moved
        EXPECT_EQ(scalar("SELECT City" + where).text(), c.colonia);
        EXPECT_EQ(scalar("SELECT Comments" + where).text(), "Nota");  // what the location lacks stays
        // The location's own address holds what it said, under the name its row has.
        const QString mine = " FROM orgAddressDetail WHERE AddressDetailID=" + QString::number(u->AddressDetailID);
        EXPECT_EQ(scalar("SELECT ZipCode" + mine).text(), "76000");
        EXPECT_EQ(scalar("SELECT City" + mine).text(), "Centro");
        EXPECT_EQ(scalar("SELECT IFNULL(IntNumber, '')" + mine).text(), "");
        EXPECT_EQ(scalar("SELECT IFNULL(Comments, '')" + mine).text(), "");
        EXPECT_EQ(u->Domicilio()->Nombre, "Dirección Entrega");
        EXPECT_EQ(count("orgAddress", "BusinessEntityID=?", {Variant(be)}), 2);
    }
}

// An issuer's own transfer and a customer's three stores in one file: each location keeps
// its own address and catalogue location, and the goods' quantities each their own.
TEST_F(ReconcileTest, LocationsOfOneCompanyAtOtherPlacesStayApart) {
    struct Place {
        const char* tipo;
        const char* rfc;
        const char* id;
        const char* calle;
        const char* interior;
        const char* zip;
    };
    const Place places[] = {
        {"Origen", "EKU9003173C9", "OR000001", "Av. Juárez", "5", "76000"},
        {"Destino", "EKU9003173C9", "DE000002", "Hidalgo", "", "76000"},
        {"Destino", "CACX7605101P8", "DE000003", "Centro 1", "", "44100"},
        {"Destino", "CACX7605101P8", "DE000004", "Norte 2", "", "64000"},
        {"Destino", "CACX7605101P8", "DE000005", "Sur 3", "", "97000"},
    };
    clsCartaPorte doc;
    auto cantidades = doc.Mercancias()->Add("IDNew")->CantidadesTransporta();
    std::vector<std::shared_ptr<clsUbicacion>> locations;
    std::vector<std::shared_ptr<clsCantidadTransporta>> quantities;
    for (const Place& p : places) {
        auto u = addUbicacion(doc, p.tipo, p.rfc, "Empresa");
        u->IDUbicacion = p.id;
        u->Domicilio()->Calle = p.calle;
        u->Domicilio()->NumeroInterior = p.interior;
        u->Domicilio()->CodigoPostal = p.zip;
        locations.push_back(u);
        if (QString(p.tipo) == "Destino") {
            auto c = cantidades->Add("IDNew");
            c->Cantidad = 1;
            c->SetIDOrigen("OR000001");
            c->SetIDDestino(p.id);
            quantities.push_back(c);
        }
    }
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    QSet<int32_t> addresses, catalogue;
    QSet<QString> ids;
    for (size_t i = 0; i < locations.size(); ++i) {
        const auto& u = locations[i];
        SCOPED_TRACE(places[i].calle);
        addresses << u->AddressDetailID;
        catalogue << u->UbicacionID;
        ids << u->IDUbicacion;
        const QString where = " FROM orgAddressDetail WHERE AddressDetailID=" + QString::number(u->AddressDetailID);
        EXPECT_EQ(scalar("SELECT Street" + where).text(), places[i].calle);
        EXPECT_EQ(scalar("SELECT IFNULL(IntNumber, '')" + where).text(), places[i].interior);
        EXPECT_EQ(scalar("SELECT ZipCode" + where).text(), places[i].zip);
        if (i > 0) { EXPECT_EQ(quantities[i - 1]->IDDestino(), u->IDUbicacion); }
    }
    EXPECT_EQ(addresses.size(), 5);
    EXPECT_EQ(catalogue.size(), 5);
    EXPECT_EQ(ids.size(), 5);
    EXPECT_EQ(locations[0]->BusinessEntityID, locations[1]->BusinessEntityID);
    EXPECT_EQ(locations[2]->BusinessEntityID, locations[4]->BusinessEntityID);
    EXPECT_EQ(count("orgBusinessEntity", "BusinessEntityID > 1"), 2);
}

// Two locations of one kind at the same place of one company keep two catalogue locations:
// the file named two, and its quantities name each.
TEST_F(ReconcileTest, TwoLocationsOfOneFileAtOnePlaceStayTwo) {
    clsCartaPorte doc;
    auto a = addUbicacion(doc, "Destino", "CACX7605101P8", "Cliente");
    auto b = addUbicacion(doc, "Destino", "CACX7605101P8", "Cliente");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(a->AddressDetailID, b->AddressDetailID);
    EXPECT_NE(a->UbicacionID, b->UbicacionID);
    EXPECT_NE(a->IDUbicacion, b->IDUbicacion);
}

// A name the file gives is the clerk's: an address of another name, even at the same place,
// is left to its own locations.
TEST_F(ReconcileTest, FoundEntityWithoutThatAddressNameGetsANewAddress) {
    const int32_t be = hostEntity("Cliente", "CLI010101AAA", "Oficinas", "Av. Juárez");
    exec("UPDATE orgAddressDetail SET CityCode=NULL");  // the location's place
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Origen", "CLI010101AAA", "Cliente");
    u->UbicacionNombre = "Planta Norte";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(u->BusinessEntityID, be);
    EXPECT_EQ(count("orgAddress", "BusinessEntityID=? AND AddressName='Planta Norte' AND AddressDetailID=?",
                    {Variant(be), Variant(u->AddressDetailID)}),
              1);
    // The address of its name at its place is taken (its catalogue location is bound to it).
    clsCartaPorte again;
    auto o = addUbicacion(again, "Origen", "CLI010101AAA", "Cliente");
    o->UbicacionNombre = "Oficinas";
    ASSERT_TRUE(again.ReconstituirDatosFaltante());
    EXPECT_EQ(scalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?", {Variant(o->UbicacionID)}).toLong(),
              scalar("SELECT AddressDetailID FROM orgAddress WHERE AddressName='Oficinas'").toLong());
}

// A location's address is looked up by its company and its name as read, whatever wrote
// the stored name: a row written by plain SQL, with no key of its name or a wrong one, or
// renamed after a lookup had keyed it, is found by its name and by no other.
TEST_F(ReconcileTest, AnAddressIsFoundByItsNameWhateverWroteIt) {
    struct Case {
        const char* what;
        const char* write;  // plain SQL on the company's address "Oficinas" (?1: its AddressID)
        const char* lookedUp;
        bool taken;
    };
    const Case cases[] = {
        {"as inserted, its key made by a first lookup", "", "OFICINAS ", true},
        {"renamed", "UPDATE orgAddress SET AddressName='  Patio   Sur' WHERE AddressID=?1", "patio sur", true},
        {"renamed, by the old name", "UPDATE orgAddress SET AddressName='Patio Sur' WHERE AddressID=?1", "Oficinas",
         false},
        {"renamed, the old key written again",
         "UPDATE orgAddress SET AddressName='Patio', AddressNameKey='oficinas' WHERE AddressID=?1", "Patio", true},
        {"given another name's key", "UPDATE orgAddress SET AddressNameKey='bodega' WHERE AddressID=?1", "Bodega", false},
        {"replaced by a row with a wrong key",
         "REPLACE INTO orgAddress (AddressID, BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, "
         "AddressNameKey) SELECT AddressID, BusinessEntityID, AddressDetailID, 2, 'Almacén', 'x' FROM orgAddress "
         "WHERE AddressID=?1",
         "ALMACÉN", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rfc = QString("NOM0101%1AAA").arg(++n, 2, 10, QChar('0'));
        const int32_t be = hostEntity("Cliente", rfc, "Oficinas", "Av. Juárez");
        exec("UPDATE orgAddressDetail SET CityCode=NULL");  // the location's place
        const int32_t detail = scalar("SELECT AddressDetailID FROM orgAddress WHERE BusinessEntityID=?", {Variant(be)}).toLong();
        const Variant address = scalar("SELECT AddressID FROM orgAddress WHERE BusinessEntityID=?", {Variant(be)});
        // A first lookup keys the company's names.
        clsCartaPorte first;
        auto f = addUbicacion(first, "Origen", rfc, "Cliente");
        f->UbicacionNombre = "Oficinas";
        ASSERT_TRUE(first.ReconstituirDatosFaltante());
        ASSERT_EQ(scalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?", {Variant(f->UbicacionID)}).toLong(),
                  detail);
        if (*c.write) exec(c.write, {address});
        clsCartaPorte doc;
        auto u = addUbicacion(doc, "Origen", rfc, "Cliente");
        u->UbicacionNombre = c.lookedUp;
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(u->BusinessEntityID, be);
        EXPECT_NE(u->AddressDetailID, detail);
        EXPECT_EQ(scalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionID=?", {Variant(u->UbicacionID)}).toLong() ==
                      detail,
                  c.taken);
    }
}

TEST_F(ReconcileTest, ASoftDeletedEntityIsNotFoundByRfc) {
    const int32_t be = hostEntity("Borrada", "DEL010101AAA");
    exec("UPDATE orgBusinessEntity SET DeletedOn='2022-01-01' WHERE BusinessEntityID=?", {Variant(be)});
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Origen", "DEL010101AAA", "Nueva");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_GT(u->BusinessEntityID, be);
}

TEST_F(ReconcileTest, TwoLocationsWithoutRfcMakeTwoEntities) {
    clsCartaPorte doc;
    auto a = addUbicacion(doc, "Origen", "", "Mismo");
    auto b = addUbicacion(doc, "Destino", "", "Mismo");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_NE(a->BusinessEntityID, b->BusinessEntityID);
    EXPECT_NE(a->AddressDetailID, b->AddressDetailID);
    EXPECT_NE(a->UbicacionID, b->UbicacionID);
}

TEST_F(ReconcileTest, CountryAndPlaceNamesOfTheAddress) {
    struct Case {
        const char* code;
        const char* pais;
        const char* codeAfter;
        const char* paisAfter;
        int32_t countryId;
        const char* estado;
    };
    const Case cases[] = {
        {"", "MEX", "MEX", "MEX", 412, "Querétaro"},
        {"", "", "MEX", "MEXICO", 412, "Querétaro"},
        {"USA", "", "USA", "MEXICO", 200, "QUE"},  // outside Mexico the names are the codes
        {"ZZZ", "", "ZZZ", "MEXICO", 0, "QUE"},    // a code the host lacks: country 0
    };
    for (const auto& c : cases) {
        clsCartaPorte doc;
        auto u = addUbicacion(doc, "Origen", "", "Alguien");
        u->Domicilio()->CountryCode = c.code;
        u->Domicilio()->Pais = c.pais;
        u->Domicilio()->MunicipioCode = "014";
        ASSERT_TRUE(doc.ReconstituirDatosFaltante()) << c.code;
        const auto& d = *u->Domicilio();
        EXPECT_EQ(d.Pais, c.paisAfter) << c.code;
        EXPECT_EQ(d.Estado, c.estado) << c.code;
        EXPECT_EQ(d.Colonia, c.countryId == 412 ? "Centro" : "0001") << c.code;
        EXPECT_EQ(d.Municipio, c.countryId == 412 ? "Querétaro" : "014") << c.code;
        EXPECT_EQ(scalar("SELECT CountryID FROM orgBusinessEntity WHERE BusinessEntityID=?", {Variant(u->BusinessEntityID)})
                      .toLong(),
                  c.countryId)
            << c.code;
        // CrearDireccion gives an address without country Mexico afterwards.
        if (c.countryId != 0) {
            EXPECT_EQ(d.CountryCode, c.codeAfter) << c.code;
            EXPECT_EQ(d.CountryID, c.countryId) << c.code;
        }
    }
}

TEST_F(ReconcileTest, ABoundLocationIsOnlyCatalogued) {
    const int32_t be = hostEntity("Migrada", "MIG010101AAA");
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Destino", "OTRO010101AA", "Migrada");
    u->BusinessEntityID = be;  // as the migration passes it, without address
    doc.Document()->BusinessEntityID = 77;
    const auto before = rowCounts();
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(u->AddressDetailID, 0);
    EXPECT_EQ(u->Domicilio()->Pais, "");  // the address is not touched
    EXPECT_EQ(u->ResidenciaFiscal, "");
    EXPECT_EQ(count("cEstrava", "BusinessEntityID=? AND AddressDetailID=0", {Variant(be)}), 1);
    auto after = rowCounts();
    after["cEstrava"] -= 1;
    EXPECT_EQ(after, before);
    EXPECT_EQ(doc.Document()->BusinessEntityID, 77);  // a document entity the caller set stays
}

// A location that names no sender or receiver and whose RFC is no company's makes no company
// ("Empresas" would list it blank, and the next file of no name would take it): it stays
// without one, its address a row of its own that no company lists, and it gets a catalogue
// location of its own, never a row of no company there was (another's, or a legacy one).
TEST_F(ReconcileTest, ALocationOfNoNameMakesNoCompany) {
    const struct {
        const char* what;
        const char* rfc;
        const char* nombre;
        const char* ubicacion;  // the location's own name
        bool place;             // the file states an address
        const char* catalogued; // the catalogue row's name
    } cases[] = {
        {"an RFC of no company", "NOE010101AAA", "", "", true, "NOE010101AAA, Av. Juárez 12, Centro, 76000"},
        {"blanks and no RFC", "", " \t ", "", true, "Av. Juárez 12, Centro, 76000"},
        {"no address", "NOE010101AAA", "", "", false, "NOE010101AAA"},
        {"a name of its own", "", "", "Andén 4", true, "Andén 4"},
    };
    // Catalogue rows of no company, one of no address: none of them is the file's party.
    exec("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID) VALUES "
         "(40, 'Cruce de otro', NULL, 0), (41, 'Cruce viejo', 0, 0)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsCartaPorte doc;
        auto u = addUbicacion(doc, "Origen", c.rfc, QString::fromUtf8(c.nombre));
        u->UbicacionNombre = QString::fromUtf8(c.ubicacion);
        if (c.place) u->Domicilio()->NumeroExterior = "12";
        else *u->Domicilio() = clsDomicilio();
        const auto before = rowCounts();
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());

        EXPECT_EQ(u->BusinessEntityID, 0);
        auto after = rowCounts();
        EXPECT_EQ(after["orgAddressDetail"] - before["orgAddressDetail"], c.place ? 1 : 0);
        EXPECT_EQ(after["cEstrava"] - before["cEstrava"], 1);
        after["orgAddressDetail"] = before["orgAddressDetail"];
        after["cEstrava"] = before["cEstrava"];
        EXPECT_EQ(after, before);  // no company, main info, address link, contact

        // The address as the file states it, which the waybill names.
        if (c.place) {
            ASSERT_GT(u->AddressDetailID, 0);
            EXPECT_EQ(scalar("SELECT Street || ' ' || ExtNumber || ' ' || ZipCode FROM orgAddressDetail WHERE "
                             "AddressDetailID=?",
                             {Variant(u->AddressDetailID)})
                          .text(),
                      "Av. Juárez 12 76000");
        } else {
            EXPECT_EQ(u->AddressDetailID, 0);
        }
        EXPECT_FALSE(u->UbicacionID == 40 || u->UbicacionID == 41);
        EXPECT_EQ(count("cEstrava", "UbicacionID=? AND BusinessEntityID is Null AND AddressDetailID=? AND UbicacionNombre=?",
                        {Variant(u->UbicacionID), Variant(u->AddressDetailID), Variant(QString::fromUtf8(c.catalogued))}),
                  1);
        EXPECT_EQ(u->IDUbicacion, "OR" + QString::number(u->UbicacionID).rightJustified(6, '0'));
        EXPECT_EQ(u->RFCRemitenteDestinatario, QString(c.rfc));

        // A second run writes nothing.
        const auto once = rowCounts();
        const int32_t catalogued = u->UbicacionID, address = u->AddressDetailID;
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(rowCounts(), once);
        EXPECT_EQ(u->UbicacionID, catalogued);
        EXPECT_EQ(u->AddressDetailID, address);
    }
}

// No writer makes a company of no name: the reconciliation's paths (a location's sender, a
// figure, a vessel's shipping line) go on without one, and the database refuses one to any
// other writer, plain SQL included.
TEST_F(ReconcileTest, NoPathMakesACompanyOfNoName) {
    const auto companies = [this] { return count("orgBusinessEntity"); };
    const int before = companies();
    {
        clsCartaPorte doc;
        addUbicacion(doc, "Destino", "", "  ");
        addFigura(doc, 2, "", " \t");
        auto m = doc.Mercancias()->TransporteMaritimo();
        m->NombreEmbarc = "Estrella";
        m->LineaNaviera = "   ";
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(m->LineaNavieraBusinessEntityID, 0);
        EXPECT_EQ(doc.Document()->BusinessEntityID, 0);
    }
    EXPECT_EQ(companies(), before);

    const struct {
        const char* name;
        bool refused;
    } names[] = {{nullptr, true}, {"", true}, {"  ", true}, {"\t\r\n ", true}, {" Fletes ", false}, {"Ñ", false}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name ? n.name : "Null");
        const int was = companies();
        bool thrown = false;
        try {
            db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES (?, 412)",
                                    {n.name ? Variant(QString::fromUtf8(n.name)) : Variant::Null()});
        } catch (const std::exception&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, n.refused);
        EXPECT_EQ(companies(), was + (n.refused ? 0 : 1));
    }
}
