#include "ReconcileFixture.h"

using namespace reconcile_test;

TEST_F(ReconcileTest, ANewOperatorBecomesAContactAndEmployee) {
    clsCartaPorte doc;
    auto f = addFigura(doc, 1, "PEPJ800101AB1", "Juan Pérez López");
    f->NumLicencia = "LIC-77";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    ASSERT_GT(f->ContactID, 0);
    const Variant c(f->ContactID);
    EXPECT_EQ(count("orgContact", "ContactID=? AND FirstName='Juan' AND LastNameFather='Pérez' AND "
                                  "LastNameMother='López' AND GenderID=1 AND CountryCityzenshipID=412 AND "
                                  "NationalityID=412 AND LanguageID=3 AND CreatedBy=1",
                    {c}),
              1);
    EXPECT_EQ(scalar("SELECT Zipcode FROM orgContactMainInfo WHERE ContactID=?", {c}).text(), "01000");  // text kept
    EXPECT_EQ(scalar("SELECT OfficialNumber FROM orgContactMainInfo WHERE ContactID=?", {c}).text(), "PEPJ800101AB1");
    EXPECT_EQ(scalar("SELECT AddressName FROM orgContactMainInfo WHERE ContactID=?", {c}).text(), "Dirección Principal");
    EXPECT_EQ(scalar("SELECT CountryName FROM orgContactMainInfo WHERE ContactID=?", {c}).text(), "México");
    EXPECT_EQ(count("orgIdentificationKey", "ContactID=? AND IdentificationTypeID=1 AND IdentificationName='R.F.C.' AND "
                                            "IdentificationValue='PEPJ800101AB1' AND IsMainIdentification<>0",
                    {c}),
              1);
    EXPECT_EQ(count("orgIdentificationKey", "ContactID=? AND IdentificationTypeID=5 AND IdentificationName='Licencia Manejo' "
                                            "AND IdentificationValue='LIC-77' AND IsMainIdentification=0",
                    {c}),
              1);
    EXPECT_EQ(count("orgEmployee", "ContactID=? AND BusinessEntityID=1 AND DeletedOn IS NULL", {c}), 1);
    EXPECT_EQ(count("orgAddress", "ContactID=? AND AddressDetailID=? AND AddressName='Dirección Principal'",
                    {c, Variant(f->AddressDetailID)}),
              1);
    EXPECT_EQ(f->CountryID, 412);
    EXPECT_EQ(f->ResidenciaFiscalFigura, "MEX");
    EXPECT_EQ(f->Domicilio()->CodigoPostal, "01000");
    // The driver list shows the new operator under the name it came with.
    EXPECT_EQ(scalar("SELECT ContactName FROM vwQELContactList WHERE ContactID=?", {c}).text(), "Juan Pérez López");
}

// A figure the file gives no name names nobody to make a party of: no contact or company of
// no name is made, nor an address, employee or key of nobody; the figure stays unbound, with
// what the file gives. One whose RFC is stored is bound to it as any other.
TEST_F(ReconcileTest, AFigureWithoutANameMakesNoPartyOfNoName) {
    const struct {
        const char* what;
        int32_t tipo;
        const char* rfc;
        const char* nombre;
    } cases[] = {
        {"operator of nothing", 1, "", ""},
        {"operator of blanks, with an RFC", 1, "NOHA800101AA1", " \t "},
        {"owner with an RFC", 2, "NOT010101AAA", ""},
        {"lessor of blanks", 3, "", "   "},
    };
    const char* const tables[] = {"orgContact",       "orgContactMainInfo", "orgBusinessEntity",    "orgBusinessEntityMainInfo",
                                  "orgAddressDetail", "orgAddress",         "orgIdentificationKey", "orgEmployee"};
    const auto rows = [&] {
        QStringList out;
        for (const char* t : tables) out << QString("%1=%2").arg(t).arg(count(t));
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = rows();
        clsCartaPorte doc;
        auto f = addFigura(doc, c.tipo, c.rfc, QString::fromUtf8(c.nombre));
        f->NumLicencia = "LIC-77";
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(f->ContactID, 0);
        EXPECT_EQ(f->BusinessEntityID, 0);
        EXPECT_EQ(f->AddressDetailID, 0);
        EXPECT_EQ(f->RFCFigura, QString(c.rfc));
    }

    const int32_t stored = hostContact(db, "Ana", "Ruiz", "RUAA800101AB1", 412);
    clsCartaPorte doc;
    auto f = addFigura(doc, 1, "RUAA800101AB1", "");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(f->ContactID, stored);
    EXPECT_EQ(count("orgContact"), 1);
}

TEST_F(ReconcileTest, AnOperatorIsFoundByRfcThenByName) {
    const int32_t byRfc = hostContact(db, "Ana", "Ruiz", "RUAA800101AB1", 200);
    const int32_t byName = hostContact(db, "Luis", "Mora", "", 0);
    exec("INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (1, ?)", {Variant(byRfc)});
    exec("INSERT INTO orgEmployee (BusinessEntityID, ContactID, DeletedOn) VALUES (1, ?, '2022-01-01')", {Variant(byName)});
    clsCartaPorte doc;
    auto a = addFigura(doc, 1, "RUAA800101AB1", "Otro Nombre");
    auto b = addFigura(doc, 1, "NOHAY800101AA", "Luis Mora");
    const auto before = rowCounts();
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(a->ContactID, byRfc);
    EXPECT_EQ(a->CountryID, 200);  // the contact's citizenship
    EXPECT_EQ(a->ResidenciaFiscalFigura, "USA");
    EXPECT_EQ(b->ContactID, byName);
    EXPECT_EQ(b->CountryID, 412);
    // Only a soft-deleted employee row: a new one; a live one: none.
    EXPECT_EQ(count("orgEmployee", "ContactID=? AND DeletedOn IS NULL", {Variant(byRfc)}), 1);
    EXPECT_EQ(count("orgEmployee", "ContactID=? AND DeletedOn IS NULL", {Variant(byName)}), 1);
    // The named address is new to both contacts; a found contact gets no main info or key.
    auto after = rowCounts();
    EXPECT_EQ(after["orgContact"], before["orgContact"]);
    EXPECT_EQ(after["orgContactMainInfo"], before["orgContactMainInfo"]);
    EXPECT_EQ(after["orgIdentificationKey"], before["orgIdentificationKey"]);
    EXPECT_EQ(after["orgEmployee"], before["orgEmployee"] + 1);
}

// A contact's name is kept in parts joined by one blank: an operator whose name has a
// doubled, leading or trailing blank, or a tab, finds the contact the first import made.
TEST_F(ReconcileTest, AnOperatorImportedAgainIsTheSameContactWhateverItsBlanks) {
    int32_t first = 0;
    for (const char* name : {"Juan  Pérez López", "Juan Pérez López ", " Juan Pérez\tLópez", "Juan Pérez López"}) {
        SCOPED_TRACE(name);
        clsCartaPorte doc;
        auto f = addFigura(doc, 1, "", QString::fromUtf8(name));
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        if (first == 0) first = f->ContactID;
        EXPECT_EQ(f->ContactID, first);
    }
    EXPECT_GT(first, 0);
    EXPECT_EQ(count("orgContact"), 1);
}

// A found figure's address is its owner's stored one where that says exactly what the file
// says; where the stored one is the same place but says more or otherwise (a colonia, a note,
// no municipality), and at another place or under another name the file gives, it is another
// address of the owner, which says what the file says with the names of its codes. The stored
// row is never written.
TEST_F(ReconcileTest, AFiguresAddressIsItsOwnersAtTheSamePlaceElseItsOwn) {
    struct Case {
        const char* what;
        int32_t tipo;              // 1: an operator (a contact), 2: an owner (a company)
        const char* stored;        // columns of the stored row besides Street, ZipCode and country
        const char* exterior;      // the file's exterior number ("25" is the stored place's)
        const char* nombre;        // the file's address name
        bool usedByWaybill;
        bool taken;
        const char* linkName;      // the figure's address's name afterwards
    };
    const char* exact = ", ExtNumber='25', Municipality='Querétaro', MunicipalityCode='014', StateProvince='Querétaro', "
                        "StateProvinceCode='QUE', Comments=NULL";
    const char* complete =
        ", ExtNumber='25', City='Centro', CityCode='0001', Municipality='Querétaro', MunicipalityCode='014', "
        "StateProvince='Querétaro', StateProvinceCode='QUE'";
    const char* lacking = ", ExtNumber='25', StateProvince='Querétaro'";
    const Case cases[] = {
        {"an operator at its stored place, stored as the file says it", 1, exact, "25", "", false, true,
         "Dirección Principal"},
        // A new address under the name of the stored one is named apart from it.
        {"an operator at its stored place that says more", 1, complete, "25", "", false, false,
         "Dirección Principal (2)"},
        {"an operator at its stored place that lacks the municipality", 1, lacking, "25", "", false, false,
         "Dirección Principal (2)"},
        {"the same, but a saved waybill reads the stored place", 1, lacking, "25", "", true, false,
         "Dirección Principal (2)"},
        {"an operator at another place", 1, complete, "30", "", false, false, "Dirección Principal (2)"},
        {"an operator's address of another name at the stored place", 1, exact, "25", "Casa", false, false, "Casa"},
        {"an operator's address of the stored name and place", 1, exact, "25", "Dirección Principal", false, true,
         "Dirección Principal"},
        {"an owner at its stored place", 2, exact, "25", "", false, true, "Dirección Principal"},
        {"an owner at another place", 2, complete, "30", "", false, false, "Dirección Fiscal"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rfc = QString("FIG0101%1AAA").arg(++n, 2, 10, QChar('0'));
        const bool person = c.tipo == 1;
        const int32_t owner = person ? hostContact(db, "Juan", QString("Pérez %1").arg(n), rfc, 412)
                                     : hostEntity(QString("Dueña %1").arg(n), rfc);
        // The stored address as the host's windows write it: a contact's without entity.
        exec("INSERT INTO orgAddressDetail (Street, ZipCode, CountryID, Comments) VALUES ('Hidalgo', '76000', 412, "
             "'Nota')");
        const int32_t detail = lastId();
        exec(QString("UPDATE orgAddressDetail SET ") + (c.stored + 2) + " WHERE AddressDetailID=?", {Variant(detail)});
        exec(QString("INSERT INTO orgAddress (%1, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) VALUES "
                     "(?, ?, 1, 'Dirección Principal', -1)")
                 .arg(person ? "ContactID" : "BusinessEntityID"),
             {Variant(owner), Variant(detail)});
        if (c.usedByWaybill) {
            exec("INSERT INTO docTransport (TransportDescription) VALUES ('Guardado')");
            exec("INSERT INTO docTransportFigura (TransportID, TipoFigura, ContactID, AddressDetailID) VALUES (?, '01', "
                 "?, ?)",
                 {Variant(lastId()), Variant(owner), Variant(detail)});
        }
        const QString all = "SELECT quote(ExtNumber) || quote(City) || quote(Municipality) || quote(MunicipalityCode) || "
                            "quote(Comments) || RowVersion FROM orgAddressDetail WHERE AddressDetailID=?";
        const QString storedBefore = scalar(all, {Variant(detail)}).text();
        // The address as a stamped file gives it: codes, no names.
        clsCartaPorte doc;
        auto f = addFigura(doc, c.tipo, rfc, "");
        clsDomicilio& d = *f->Domicilio();
        d.Nombre = c.nombre;
        d.Calle = "Hidalgo";
        d.NumeroExterior = c.exterior;
        d.MunicipioCode = "014";
        d.EstadoCode = "QUE";
        d.CountryCode = d.Pais = "MEX";
        d.CodigoPostal = "76000";
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(person ? f->ContactID : f->BusinessEntityID, owner);
        EXPECT_EQ(f->AddressDetailID == detail, c.taken) << f->AddressDetailID << " " << detail;
        const char* ownerColumn = person ? "ContactID=?" : "BusinessEntityID=?";
        EXPECT_EQ(count("orgAddress", ownerColumn, {Variant(owner)}), c.taken ? 1 : 2);
        EXPECT_EQ(scalar(all, {Variant(detail)}).text(), storedBefore);
        // The figure's address holds the place's names, never its codes, under a name, and a
        // contact's belongs to no entity; nothing the file does not say.
        const Variant mine(f->AddressDetailID);
        EXPECT_EQ(scalar("SELECT quote(City) || quote(CityCode) || quote(Comments) FROM orgAddressDetail WHERE "
                         "AddressDetailID=?",
                         {mine})
                      .text(),
                  "NULLNULLNULL");
        EXPECT_EQ(scalar("SELECT Municipality || '/' || MunicipalityCode || '/' || StateProvince || '/' || ExtNumber "
                         "FROM orgAddressDetail WHERE AddressDetailID=?",
                         {mine})
                      .text(),
                  QString("Querétaro/014/Querétaro/") + c.exterior);
        EXPECT_EQ(scalar("SELECT AddressName FROM orgAddress WHERE AddressDetailID=?", {mine}).text(), c.linkName);
        if (person) {
            EXPECT_TRUE(scalar("SELECT BusinessEntityID FROM orgAddress WHERE AddressDetailID=?", {mine}).isNull());
        }
        EXPECT_EQ(d.Municipio, "Querétaro");
        EXPECT_EQ(d.Estado, "Querétaro");
        EXPECT_EQ(d.Nombre, c.linkName);
    }
}

// A figure whose file gives no address (it is optional) gets no empty address of its own.
TEST_F(ReconcileTest, AFigureWithoutAddressGetsNoNewOne) {
    const int32_t contact = hostContact(db, "Ana", "Ruiz", "RUAA800101AB1", 412);
    clsCartaPorte doc;
    auto f = addFigura(doc, 1, "RUAA800101AB1", "Ana Ruiz");
    f->Domicilio()->Calle = "";
    f->Domicilio()->CodigoPostal = "";
    const int before = count("orgAddressDetail");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(f->ContactID, contact);
    EXPECT_EQ(f->AddressDetailID, 0);
    EXPECT_EQ(count("orgAddressDetail"), before);
}

// Nor does it state an address of its owner's, not even one that says no more than the file
// (its country): the waybill says no address where the file says none.
TEST_F(ReconcileTest, AFigureWithoutAddressStatesNoneOfItsOwner) {
    struct Case {
        const char* what;
        const char* street;  // the owner's stored address; Null: none of a place
        bool taken;
    };
    const Case cases[] = {{"an address at a place", "Insurgentes", false}, {"an address of its country alone", nullptr, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString rfc = QString("RUAA80010%1AB").arg(++n);
        const int32_t contact = hostContact(db, "Ana", QString("Ruiz %1").arg(n), rfc, 412);
        exec("INSERT INTO orgAddressDetail (Street, CountryID) VALUES (?, 412)",
             {c.street ? Variant(c.street) : Variant::Null()});
        const int32_t stored = lastId();
        exec("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) VALUES "
             "(?, ?, 1, 'Casa', -1)",
             {Variant(contact), Variant(stored)});
        clsCartaPorte doc;
        auto f = addFigura(doc, 1, rfc, "Ana Ruiz");
        f->Domicilio()->Calle = "";
        f->Domicilio()->CodigoPostal = "";
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        EXPECT_EQ(f->ContactID, contact);
        EXPECT_EQ(f->AddressDetailID, c.taken ? stored : 0);
        EXPECT_EQ(f->Domicilio()->Calle, "");
    }
}

TEST_F(ReconcileTest, IdentifiersTheCallerSetAreKept) {
    const int32_t contact = hostContact(db, "Preset", "Contacto", "", 412);
    const int32_t other = hostContact(db, "Otro", "Contacto", "SAME800101AB1", 412);
    const int32_t entity = hostEntity("Preset SA", "");
    clsCartaPorte doc;
    auto p = addFigura(doc, 1, "NOTFOUND0101A", "Nadie");
    p->ContactID = contact;
    auto q = addFigura(doc, 1, "SAME800101AB1", "Nadie");
    q->ContactID = contact;  // even an RFC of another contact does not replace it
    auto e = addFigura(doc, 3, "NOTFOUND0101B", "Nadie SA");
    e->BusinessEntityID = entity;
    const int contactsBefore = count("orgContact"), entitiesBefore = count("orgBusinessEntity");
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_EQ(p->ContactID, contact);
    EXPECT_EQ(q->ContactID, contact);
    EXPECT_NE(q->ContactID, other);
    EXPECT_EQ(e->BusinessEntityID, entity);
    EXPECT_EQ(count("orgContact"), contactsBefore);
    EXPECT_EQ(count("orgBusinessEntity"), entitiesBefore);
}

TEST_F(ReconcileTest, CompaniesFoundOrMade) {
    const int32_t byRfc = hostEntity("Dueño SA", "DUE010101AAA");
    exec("UPDATE orgBusinessEntity SET DeletedOn='2022-01-01', CountryID=200 WHERE BusinessEntityID=?", {Variant(byRfc)});
    exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Arrendadora SA', 0)");
    const int32_t byName = lastId();
    clsCartaPorte doc;
    auto a = addFigura(doc, 2, "DUE010101AAA", "Otro");       // a deleted entity is not found by RFC
    auto b = addFigura(doc, 3, "", "Arrendadora SA");
    auto n = addFigura(doc, 4, "NOT010101AAA", "Notificada SA");
    n->Domicilio()->Nombre = "";
    ASSERT_TRUE(doc.ReconstituirDatosFaltante());
    EXPECT_GT(a->BusinessEntityID, byRfc);
    EXPECT_EQ(a->CountryID, 412);
    EXPECT_EQ(b->BusinessEntityID, byName);
    EXPECT_EQ(b->CountryID, 412);  // an entity without country: Mexico
    EXPECT_EQ(a->ContactID, 0);
    ASSERT_GT(n->BusinessEntityID, byName);
    const Variant be(n->BusinessEntityID);
    EXPECT_EQ(count("orgBusinessEntity", "BusinessEntityID=? AND OfficialName='Notificada SA' AND Comments='NOT010101AAA' "
                                         "AND CountryID=412 AND LanguageID=3",
                    {be}),
              1);
    EXPECT_EQ(count("orgBusinessEntityMainInfo", "BusinessEntityID=? AND OfficialNumber='NOT010101AAA' AND "
                                                 "AddressDeliveryName='Dirección Fiscal' AND "
                                                 "AddressDeliveryCountryName='México' AND AddressDeliveryZipCode='01000' "
                                                 "AND AddressDeliveryDetailID=?",
                    {be, Variant(n->AddressDetailID)}),
              1);
    EXPECT_EQ(n->Domicilio()->Nombre, "Dirección Fiscal");
    EXPECT_EQ(count("orgEmployee"), 0);  // companies are no employees
}

// What was deleted in the host is never bound again, whichever lookup would have found it:
// the waybill gets a live record of the same name or RFC, or a new one.
TEST_F(ReconcileTest, DeletedMasterDataIsNeverBoundAgain) {
    const int32_t operador = hostContact(db, "Juan", "Pérez López", "PEPJ800101AB1", 412);
    exec("UPDATE orgContact SET DeletedOn='2022-01-01' WHERE ContactID=?", {Variant(operador)});
    const int32_t porRfc = hostEntity("Transportes SA", "TRA010101AAA");
    const int32_t porNombre = hostEntity("Arrendadora SA", "");
    const int32_t naviera = hostEntity("Naviera del Golfo", "");
    exec("UPDATE orgBusinessEntity SET DeletedOn='2022-01-01' WHERE BusinessEntityID IN (?, ?, ?)",
         {Variant(porRfc), Variant(porNombre), Variant(naviera)});
    // A live company whose address of the figure's name was deleted.
    const int32_t duena = hostEntity("Dueña SA", "DUE010101AAA");
    const int32_t direccion = hostAddress(duena, 0, "Fiscal", "Calle Borrada");
    exec("UPDATE orgAddress SET DeletedOn='2022-01-01' WHERE AddressDetailID=?", {Variant(direccion)});
    const int32_t vehiculo = hostVehicle("Torton 1", 1, 1);
    const int32_t remolque = hostVehicle("Caja 1", 1, 2);
    const int32_t barco = hostVehicle("Estrella", 2, 1);
    const int32_t contenedor = hostVehicle("MSCU1234567", 2, 2);
    exec("UPDATE orgVehicle SET DeletedOn='2022-01-01'");

    auto doc = fullWaybill();
    auto arrendador = addFigura(*doc, 3, "", "Arrendadora SA");
    auto propietaria = addFigura(*doc, 2, "DUE010101AAA", "Dueña SA");
    propietaria->Domicilio()->Nombre = "Fiscal";
    ASSERT_TRUE(doc->ReconstituirDatosFaltante());
    const auto figuras = doc->FigurasTransporte();
    const auto mercancias = doc->Mercancias();
    const std::tuple<const char*, int32_t, int32_t> bound[] = {
        {"operator by RFC", figuras->Item(1)->ContactID, operador},
        {"company by RFC", figuras->Item(2)->BusinessEntityID, porRfc},
        {"company by name", arrendador->BusinessEntityID, porNombre},
        {"address by name", propietaria->AddressDetailID, direccion},
        {"vehicle by name", mercancias->Autotransporte()->VehicleID, vehiculo},
        {"trailer by name", mercancias->Autotransporte()->Remolques()->Item(1)->VehicleID, remolque},
        {"vessel by name", mercancias->TransporteMaritimo()->VehicleID, barco},
        {"container by name", mercancias->TransporteMaritimo()->Contenedores()->Item(1)->VehicleID, contenedor},
        {"shipping line by name", mercancias->TransporteMaritimo()->LineaNavieraBusinessEntityID, naviera},
    };
    for (const auto& [what, id, deleted] : bound) {
        EXPECT_GT(id, 0) << what;
        EXPECT_NE(id, deleted) << what;
    }
    EXPECT_EQ(propietaria->BusinessEntityID, duena);  // the live company itself is found
}
