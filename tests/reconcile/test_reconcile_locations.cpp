#include "ReconcileFixture.h"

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
        const int32_t be = hostEntity("Entidad", QString("RFC%1").arg(id), "Dirección Entrega", "Calle");
        const int32_t address = scalar("SELECT AddressDetailID FROM orgAddress WHERE BusinessEntityID=?", {Variant(be)}).toLong();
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

TEST_F(ReconcileTest, AnEntityFoundByRfcHasItsNamedAddressRefreshed) {
    const int32_t be = hostEntity("Cliente", "CLI010101AAA", "Bodega", "Calle Vieja");
    const int32_t detail = scalar("SELECT AddressDetailID FROM orgAddress WHERE BusinessEntityID=?", {Variant(be)}).toLong();
    exec("UPDATE orgAddressDetail SET Comments='Stored note' WHERE AddressDetailID=?", {Variant(detail)});
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Origen", "CLI010101AAA", "Cliente");
    u->UbicacionNombre = "Bodega";
    u->Domicilio()->ColoniaCode = "123456789012";  // longer than the column keeps
    u->Domicilio()->Referencia = "";
    const auto before = rowCounts();
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());

    EXPECT_EQ(u->BusinessEntityID, be);
    EXPECT_EQ(u->AddressDetailID, detail);
    const QString where = " FROM orgAddressDetail WHERE AddressDetailID=" + QString::number(detail);
    EXPECT_EQ(scalar("SELECT Street" + where).text(), "Av. Juárez");     // a value replaces
    EXPECT_EQ(scalar("SELECT Comments" + where).text(), "Stored note");  // an empty one keeps
    EXPECT_EQ(scalar("SELECT CityCode" + where).text(), "1234567890");   // first 10 characters
    EXPECT_EQ(scalar("SELECT StateProvince" + where).text(), "Querétaro");
    // No entity or address was made; only the catalogue row.
    auto after = rowCounts();
    EXPECT_EQ(after["orgBusinessEntity"], before["orgBusinessEntity"]);
    EXPECT_EQ(after["orgAddressDetail"], before["orgAddressDetail"]);
    EXPECT_EQ(after["cEstrava"], before["cEstrava"] + 1);
}

TEST_F(ReconcileTest, FoundEntityWithoutThatAddressNameGetsANewAddress) {
    const int32_t be = hostEntity("Cliente", "CLI010101AAA", "Oficinas", "Calle Vieja");
    clsCartaPorte doc;
    auto u = addUbicacion(doc, "Origen", "CLI010101AAA", "Cliente");
    u->UbicacionNombre = "Planta Norte";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(u->BusinessEntityID, be);
    EXPECT_EQ(count("orgAddress", "BusinessEntityID=? AND AddressName='Planta Norte' AND AddressDetailID=?",
                    {Variant(be), Variant(u->AddressDetailID)}),
              1);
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
