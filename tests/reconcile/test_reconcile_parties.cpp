// Whom a file's RFC and name bind to: the SAT's generic RFCs name nobody alone, and no
// person is taken by name for a record of another RFC.
#include <functional>

#include "BoxService.h"
#include "ReconcileFixture.h"
#include "ReconcileParties.h"

using namespace reconcile_test;

namespace {

constexpr int32_t kUsa = 200, kGuatemala = 201;

// What a party bound to: the record named, or a new one.
constexpr const char* kNew = "";

const char* tableOf(int32_t figura) { return figura == 1 ? "orgContact" : "orgBusinessEntity"; }
const char* keyOf(int32_t figura) { return figura == 1 ? "ContactID" : "BusinessEntityID"; }

}  // namespace

// Every foreign customer has RFC XEXX010101000 and the general public XAXX010101000: with
// them the name, the country (the tax residence) and the foreign tax number decide, for a
// location's sender or receiver as for a figure. A taxpayer's own RFC decides alone.
TEST_F(ReconcileTest, AGenericRfcBindsOnlyTheRecordOfItsNameAndCountry) {
    exec("INSERT INTO engRefCountry (CountryID, CountryName, ISO3, ISO2) VALUES (?, 'Guatemala', 'GTM', 'GT')",
         {Variant(kGuatemala)});
    QMap<QString, int32_t> host;
    host["Seller Inc"] = hostEntity("Seller Inc", "XEXX010101000");
    exec("UPDATE orgBusinessEntity SET CountryID=?, NumRegIdTrib='123456789' WHERE BusinessEntityID=?",
         {Variant(kUsa), Variant(host["Seller Inc"])});
    host["Público en general"] = hostEntity("Público en general", "XAXX010101000");
    host["Vendedora SA"] = hostEntity("Vendedora SA", "VEN010101AAA");
    host["John Smith"] = hostContact(db, "John", "Smith", "XEXX010101000", kUsa);

    struct Case {
        const char* what;
        int32_t figura;  // 0: a destination; 1: an operator (a contact); 2: an owner (a company)
        const char* rfc;
        const char* nombre;
        const char* residencia;
        const char* numRegIdTrib;
        const char* boundTo;  // kNew: a record of its own
    };
    const Case cases[] = {
        {"the foreign company of that name, country and tax number", 0, "XEXX010101000", "Seller Inc", "USA",
         "123456789", "Seller Inc"},
        {"its name in other case and blanks", 0, "XEXX010101000", " SELLER  inc", "USA", "", "Seller Inc"},
        {"another foreign company", 0, "XEXX010101000", "Comprador GT", "GTM", "987654321", kNew},
        {"the same name in another country", 0, "XEXX010101000", "Seller Inc", "GTM", "", kNew},
        {"the same name with another tax number", 0, "XEXX010101000", "Seller Inc", "USA", "555555555", kNew},
        {"the general public under another name", 0, "XAXX010101000", "Mostrador", "", "", kNew},
        {"a taxpayer's own RFC under another name", 0, "VEN010101AAA", "Vendedora del Bajío", "", "", "Vendedora SA"},
        {"a foreign owner of another name", 2, "XEXX010101000", "Dueña Extranjera", "GTM", "", kNew},
        {"the foreign owner of that name", 2, "XEXX010101000", "Seller Inc", "USA", "", "Seller Inc"},
        {"a foreign operator of another name", 1, "XEXX010101000", "Mary Jones", "USA", "", kNew},
        {"the foreign operator of that name", 1, "XEXX010101000", "John Smith", "USA", "", "John Smith"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsCartaPorte doc;
        int32_t* bound = nullptr;
        if (c.figura == 0) {
            auto u = addUbicacion(doc, "Destino", c.rfc, QString::fromUtf8(c.nombre));
            u->ResidenciaFiscal = c.residencia;
            u->NumRegIdTrib = c.numRegIdTrib;
            bound = &u->BusinessEntityID;
        } else {
            auto f = addFigura(doc, c.figura, c.rfc, QString::fromUtf8(c.nombre));
            f->ResidenciaFiscalFigura = c.residencia;
            f->NumRegIdTribFigura = c.numRegIdTrib;
            bound = c.figura == 1 ? &f->ContactID : &f->BusinessEntityID;
        }
        const int before = count(tableOf(c.figura));
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        const QString expected = QString::fromUtf8(c.boundTo);
        if (expected.isEmpty()) {
            EXPECT_EQ(count(tableOf(c.figura)), before + 1);
            EXPECT_EQ(*bound, scalar(QString("SELECT MAX(%1) FROM %2").arg(keyOf(c.figura), tableOf(c.figura))).toLong());
        } else {
            EXPECT_EQ(*bound, host.value(expected));
        }
    }
    // A new foreign company keeps its country and tax number, so the next file that names
    // it finds it.
    const int32_t comprador =
        scalar("SELECT MIN(BusinessEntityID) FROM orgBusinessEntity WHERE OfficialName='Comprador GT'").toLong();
    EXPECT_EQ(scalar("SELECT CountryID || '/' || NumRegIdTrib FROM orgBusinessEntity WHERE BusinessEntityID=?",
                     {Variant(comprador)})
                  .text(),
              "201/987654321");
    clsCartaPorte again;
    auto u = addUbicacion(again, "Destino", "XEXX010101000", "Comprador GT");
    u->ResidenciaFiscal = "GTM";
    u->NumRegIdTrib = "987654321";
    ASSERT_TRUE(again.ReconstituirDatosFaltante());
    EXPECT_EQ(u->BusinessEntityID, comprador);
}

// A person, contact or company, is found by its name only when the record has no RFC or
// the file gives none: the file's RFC never becomes a record of another RFC.
TEST_F(ReconcileTest, ANameNeverBindsARecordOfAnotherRfc) {
    QMap<QString, int32_t> host;
    host["Juan Pérez López"] = hostContact(db, "Juan", "Pérez López", "PELJ800101AB1", 412);
    host["Luis Mora"] = hostContact(db, "Luis", "Mora", "", 412);
    host["Arrendadora SA"] = hostEntity("Arrendadora SA", "ARR010101AAA");
    host["Notificada SA"] = hostEntity("Notificada SA", "");
    struct Case {
        const char* what;
        int32_t figura;
        const char* rfc;
        const char* nombre;
        const char* boundTo;
    };
    const Case cases[] = {
        {"an operator whose RFC is in no record, named as a contact of another RFC", 1, "PEPJ800101AB1",
         "Juan Pérez López", kNew},
        {"the same operator without RFC", 1, "", "Juan Pérez López", "Juan Pérez López"},
        {"an operator named as a contact without RFC", 1, "MOLL800101AB1", "Luis Mora", "Luis Mora"},
        {"an owner named as a company of another RFC", 2, "DUE010101AAA", "Arrendadora SA", kNew},
        {"the same owner without RFC", 3, "", "Arrendadora SA", "Arrendadora SA"},
        {"an owner named as a company without RFC", 4, "NOT010101AAA", "Notificada SA", "Notificada SA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsCartaPorte doc;
        auto f = addFigura(doc, c.figura, c.rfc, QString::fromUtf8(c.nombre));
        const int before = count(tableOf(c.figura));
        ASSERT_TRUE(doc.ReconstituirDatosFaltante());
        const int32_t bound = c.figura == 1 ? f->ContactID : f->BusinessEntityID;
        const QString expected = QString::fromUtf8(c.boundTo);
        if (expected.isEmpty()) {
            EXPECT_EQ(count(tableOf(c.figura)), before + 1);
            EXPECT_EQ(bound, scalar(QString("SELECT MAX(%1) FROM %2").arg(keyOf(c.figura), tableOf(c.figura))).toLong());
        } else {
            EXPECT_EQ(bound, host.value(expected));
        }
    }
}

// A name is the same name whatever the case of its letters (accented ones and "ñ" too) and
// however many blanks (a no-break space, a tab) separate its words: the file's party, its
// figure, its shipping line and its vehicles bind to the stored record, never to a second one.
TEST_F(ReconcileTest, NamesCompareAsAPersonReadsThem) {
    QMap<QString, int32_t> host;
    host["José Pérez"] = hostEntity("José Pérez", "XAXX010101000");
    host["PEÑA Y ASOCIADOS"] = hostEntity("PEÑA  Y   ASOCIADOS", "XEXX010101000");
    host["Ángel Núñez"] = hostContact(db, "Ángel", "Núñez", "", 412);
    host["Naviera Ébano"] = hostEntity("Naviera Ébano", "");
    host["Tractor Ñandú"] = hostVehicle("Tractor  Ñandú", 1, 1);
    host["Buque Águila"] = hostVehicle("Buque Águila", 2, 1);
    struct Case {
        const char* what;
        const char* stored;  // the record it binds to
        std::function<int32_t*(clsCartaPorte&)> named;
    };
    const Case cases[] = {
        {"a generic RFC's name in capitals", "José Pérez",
         [this](clsCartaPorte& d) { return &addUbicacion(d, "Destino", "XAXX010101000", "JOSÉ PÉREZ")->BusinessEntityID; }},
        {"a name in small letters, the stored one with runs of blanks", "PEÑA Y ASOCIADOS",
         [this](clsCartaPorte& d) {
             auto u = addUbicacion(d, "Destino", "XEXX010101000", "peña y asociados");
             u->ResidenciaFiscal = "MEX";
             return &u->BusinessEntityID;
         }},
        {"a no-break space and a tab between the words", "José Pérez",
         [this](clsCartaPorte& d) {
             return &addUbicacion(d, "Origen", "XAXX010101000", QString::fromUtf8("josé\u00A0\tPérez"))->BusinessEntityID;
         }},
        {"an operator by name only", "Ángel Núñez",
         [this](clsCartaPorte& d) { return &addFigura(d, 1, "", "ÁNGEL  NÚÑEZ")->ContactID; }},
        {"a vessel's shipping line", "Naviera Ébano",
         [](clsCartaPorte& d) {
             auto m = d.Mercancias()->TransporteMaritimo();
             m->NombreEmbarc = "Buque Nuevo";  // a new vessel takes its line from the names stored
             m->LineaNaviera = "NAVIERA ÉBANO";
             return &m->LineaNavieraBusinessEntityID;
         }},
        {"a vessel by its name", "Buque Águila",
         [](clsCartaPorte& d) {
             auto m = d.Mercancias()->TransporteMaritimo();
             m->NombreEmbarc = "buque  águila";
             return &m->VehicleID;
         }},
        {"a truck by its name", "Tractor Ñandú",
         [](clsCartaPorte& d) {
             auto a = d.Mercancias()->Autotransporte();
             a->NombreVehiculo = "TRACTOR ÑANDÚ";
             return &a->VehicleID;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QMap<QString, int> before = rowCounts();
        clsCartaPorte doc;
        int32_t* bound = c.named(doc);
        ASSERT_TRUE(doc.ReconstituirDatosFaltante()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(*bound, host.value(QString::fromUtf8(c.stored)));
        const QMap<QString, int> after = rowCounts();
        for (const char* t : {"orgBusinessEntity", "orgContact"}) EXPECT_EQ(after[t], before[t]) << t;
    }
}

// The database compares names and RFCs alike, for any statement that asks it: the key of a
// name and of an RFC is a function of the connection.
TEST_F(ReconcileTest, TheDatabaseComparesNamesAndRfcsAsTheImportsDo) {
    struct Case {
        const char* sql;
        bool same;
    } cases[] = {
        {"cv_name('JOSÉ PÉREZ') = cv_name('José Pérez')", true},
        {"cv_name('PEÑA') = cv_name('peña')", true},
        {"cv_name('  Fletes   del Norte ') = cv_name('FLETES DEL NORTE')", true},
        {"cv_name('José' || char(160) || 'Pérez') = cv_name('josé pérez')", true},
        {"cv_name('Jose Perez') = cv_name('José Pérez')", false},
        {"cv_name('Fletes del Norte') = cv_name('FletesdelNorte')", false},
        {"cv_rfc(' peña800101ab1 ') = 'PEÑA800101AB1'", true},
        {"cv_name(NULL) IS NULL AND cv_rfc(NULL) IS NULL", true},
    };
    for (const Case& c : cases) EXPECT_EQ(scalar(QString("SELECT ") + c.sql).toLong() != 0, c.same) << c.sql;
}

// The database's key of a name is NameKey's, asked once or again, and after more names than the
// keys it keeps (each text is its own key's, never another's kept before).
TEST_F(ReconcileTest, TheDatabasesKeyOfANameIsTheLookupsKeyAskedAgainOrAfterManyNames) {
    QStringList names = {QString::fromUtf8("  José   Pérez "), QString::fromUtf8("JOSÉ PÉREZ"), "Jose Perez",
                         QString::fromUtf8("Straße"), QString("Pe") + QChar(0x00F1) + "a",
                         QString("Pen") + QChar(0x0303) + "a", QString(), "x"};
    for (int i = 0; i < 5000; ++i) names << QString::fromUtf8("Bodega %1 Peña").arg(i);
    for (int round = 0; round < 2; ++round)
        for (qsizetype i = 0; i < names.size(); i += round == 0 ? 1 : 97) {
            const QString stored = scalar("SELECT cv_name(?)", {Variant(names[i])}).text();
            if (stored != corvane::NameKey(names[i])) {
                ADD_FAILURE() << names[i].toStdString() << " (round " << round << ")";
                return;
            }
        }
}

// The key the database keeps of a stored RFC is the one a lookup makes of it, character for
// character, whatever the RFC holds: blanks at its ends, lower case, "ñ", letters no RFC has.
TEST_F(ReconcileTest, TheStoredKeyOfAnRfcIsTheLookupsKeyOfIt) {
    const QString rfcs[] = {" peña800101ab1\t", "\r\nabc010101xy1 ", QString::fromUtf8("pérez010101ab1"),
                            QString::fromUtf8("PÉREZ010101AB1"), QString::fromUtf8("straße0101ab1"), "a&b010101ab1"};
    int n = 0;
    for (const QString& rfc : rfcs) {
        SCOPED_TRACE(rfc.toStdString());
        const int32_t id = hostContact(db, "Persona", QString::number(++n), rfc, 412);
        EXPECT_EQ(scalar("SELECT OfficialNumberKey FROM orgContactMainInfo WHERE ContactID=?", {Variant(id)}).text(),
                  corvane::RfcKey(rfc));
        const reconcile::Party party{rfc, QString(), 0, QString()};
        EXPECT_EQ(reconcile::FindContact(party, reconcile::ByName::No), id);
    }
}

// A company or a person is looked up by its RFC as stored, whatever wrote it: a row written
// by plain SQL, with no key of its RFC or a wrong one, or given another RFC after a lookup had
// keyed it, is found by its RFC and by no other.
TEST_F(ReconcileTest, ACompanyOrAPersonIsFoundByItsRfcWhateverWroteIt) {
    struct Kind {
        const char* what;
        const char* table;  // %1 in the statements below; %2: the owner's column, %3: the row's key
        const char* owner;
        const char* row;
        bool person;
    };
    const Kind kinds[] = {{"a company", "orgBusinessEntityMainInfo", "BusinessEntityID", "BusinessEntityMainInfoID", false},
                          {"a person", "orgContactMainInfo", "ContactID", "ContactMainInfoID", true}};
    struct Case {
        const char* what;
        const char* write;  // plain SQL on the RFC's row (?1: its owner, ?2: a new RFC)
        bool byNewRfc;      // looked up by the new RFC, else by the one it was made with
        bool found;
    };
    const Case cases[] = {
        {"as inserted, its key made by a first lookup", "", false, true},
        {"given another RFC", "UPDATE %1 SET OfficialNumber=?2 WHERE %2=?1", true, true},
        {"given another RFC, by the old one", "UPDATE %1 SET OfficialNumber=?2 WHERE %2=?1", false, false},
        {"given another RFC, the old key written again",
         "UPDATE %1 SET OfficialNumber=?2, OfficialNumberKey=OfficialNumberKey WHERE %2=?1", true, true},
        {"given another RFC's key", "UPDATE %1 SET OfficialNumberKey=?2 WHERE %2=?1", true, false},
        {"replaced by a row with a wrong key",
         "REPLACE INTO %1 (%3, %2, OfficialNumber, OfficialNumberKey) SELECT %3, %2, ' ' || lower(?2), 'x' FROM %1 "
         "WHERE %2=?1",
         true, true},
    };
    int n = 0;
    for (const Kind& k : kinds)
        for (const Case& c : cases) {
            SCOPED_TRACE(QString("%1, %2").arg(k.what, c.what).toStdString());
            ++n;
            const QString rfc = QString("KEY0101%1AAA").arg(n, 2, 10, QChar('0'));
            const QString other = QString("OTR0101%1AAA").arg(n, 2, 10, QChar('0'));
            const int32_t id = k.person ? hostContact(db, "Persona", QString::number(n), rfc, 412)
                                        : hostEntity(QString("Empresa %1").arg(n), rfc);
            auto find = [&](const QString& asked) {
                const reconcile::Party party{asked, QString(), 0, QString()};
                return k.person ? reconcile::FindContact(party, reconcile::ByName::No)
                                : reconcile::FindBusinessEntity(party, reconcile::ByName::No);
            };
            // A first lookup keys the RFCs.
            ASSERT_EQ(find(rfc.toLower() + " "), id);
            if (*c.write)
                exec(QString(c.write).replace("%1", k.table).replace("%2", k.owner).replace("%3", k.row),
                     {Variant(id), Variant(other)});
            EXPECT_EQ(find(c.byNewRfc ? other : rfc), c.found ? id : 0);
        }
}
