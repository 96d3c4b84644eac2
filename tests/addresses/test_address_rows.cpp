// Creating host addresses, filling an address from a stored one and finding an equal one.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "AddressFixture.h"
#include "AddressRows.h"

using namespace corvane;
using namespace transport;
using addresses_test::AddressDb;

namespace {
class AddressRows : public AddressDb {};
}  // namespace

// Nothing is cut: a Mexican place's key of digits is stored whole, and a text that is no key
// is the place's name, whole in the name column; abroad it stays as written.
TEST_F(AddressRows, CrearDireccionDefaultsAndWholePlaces) {
    struct Case { const char* name; int country; QString code; int expectedCountry; QString expectedCode; bool mexico; };
    const Case cases[] = {
        {"no country", 0, "", 412, "MEX", true},
        {"country without code", 840, "", 840, "USA", false},   // the code follows the country
        {"unknown country", 999, "", 999, "MEX", false},
        {"code given", 0, "GTM", 412, "GTM", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsDomicilio a;
        a.AddressDetailID = -7;
        a.CountryID = c.country;
        a.CountryCode = c.code;
        a.ColoniaCode = "012345678901";
        a.MunicipioCode = "ABCDEFGHIJKL";
        a.LocalidadCode = "01";
        a.CodigoPostal = "01000";
        a.Calle = "O'Higgins";
        const int32_t id = CrearDireccion(a, 5, 0);
        ASSERT_GT(id, 0);
        EXPECT_EQ(a.AddressDetailID, -7);  // the caller keeps the returned identifier
        EXPECT_EQ(a.CountryID, c.expectedCountry);
        EXPECT_EQ(a.CountryCode, c.expectedCode);
        EXPECT_EQ(Detail("CountryID", id), Variant(int32_t(c.expectedCountry)));
        EXPECT_EQ(Detail("CountryCode", id), Variant(c.expectedCode));
        EXPECT_EQ(Detail("CityCode", id), Variant("012345678901"));
        EXPECT_EQ(Detail("MunicipalityCode", id), c.mexico ? Variant::Null() : Variant("ABCDEFGHIJKL"));
        EXPECT_EQ(Detail("Municipality", id), Variant("ABCDEFGHIJKL"));
        EXPECT_EQ(Detail("ProvinceCode", id), Variant("01"));
        EXPECT_EQ(Detail("ZipCode", id), Variant("01000"));
        EXPECT_EQ(Detail("Street", id), Variant("O'Higgins"));
        EXPECT_EQ(Detail("Comments", id), Variant::Null());
        EXPECT_EQ(Link("AddressTypeID", id), Variant(int32_t(2)));
        EXPECT_EQ(Link("AddressName", id), Variant::Null());  // an empty name is Null here
        // The owner's first address is its main one; later ones are not.
        EXPECT_EQ(Link("IsMainAddress", id), Variant(&c == &cases[0]));
        EXPECT_EQ(Link("BusinessEntityID", id), Variant(int32_t(5)));
    }
}

TEST_F(AddressRows, CrearDireccionFailureWritesNothing) {
    db.dl().ExecuteNonQuery("DROP TABLE orgAddress");
    clsDomicilio a;
    a.Calle = "Reforma";
    EXPECT_EQ(CrearDireccion(a, 5, 0), 0);
    EXPECT_EQ(Boxes::Last().title, "CrearDireccion");
    EXPECT_EQ(CountRows("orgAddressDetail"), 0);
}

// A new address takes a name none of the owner's live addresses has, as names compare: the
// names written by other programs (without their key) count, another owner's and deleted
// ones do not, nor names that only begin alike.
TEST_F(AddressRows, CrearDireccionNamesTheAddressApartFromTheOwnersOthers) {
    auto& dl = db.dl();
    dl.ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (900, 'Una')");
    struct Row { int owner; const char* name; bool deleted; };
    const Row rows[] = {{5, "bodega  NORTE", false},   {5, "Bodega Norte (2)", false}, {5, "Bodega Norte (4)", true},
                        {5, "Bodega Norte (x)", false}, {5, "Bodega Norteña", false},   {5, "Bodega Norte 3", false},
                        {6, "Bodega Norte (3)", false}};
    for (const Row& r : rows)
        dl.ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, "
                           "DeletedOn) VALUES (?, 900, 2, ?, ?)",
                           {Variant(int32_t(r.owner)), Variant(r.name), r.deleted ? Variant("2024-01-01") : Variant::Null()});
    const QStringList expected{"Bodega Norte (3)", "Bodega Norte (4)", "Bodega Norte (5)"};
    for (const QString& want : expected) {
        clsDomicilio a;
        a.Nombre = "Bodega Norte";
        a.Calle = "Reforma";
        const int32_t id = CrearDireccion(a, 5, 0);
        ASSERT_GT(id, 0);
        EXPECT_EQ(Link("AddressName", id), Variant(want));
    }
    clsDomicilio other;
    other.Nombre = "BODEGA norte";
    other.Calle = "Reforma";
    EXPECT_EQ(Link("AddressName", CrearDireccion(other, 6, 0)), Variant("BODEGA norte"));  // only "(3)" is taken there
}

// A reader of a stored address ("Crear traslado", the reconciliation of an import) takes the
// row as it is and writes nothing: a name without its code keeps none (the catalogue would
// give one) and a code without its name none, the row's version stays, and an empty text is
// left as it is.
TEST_F(AddressRows, SetDomicilioReadsTheRowAsStoredAndWritesNothing) {
    db.dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, City, CityCode, Municipality, "
                            "MunicipalityCode, Autonomia, AutonomiaCode) VALUES (412, 'Nuevo León', 'NLE', 'Centro', "
                            "'0102', 'Monterrey', '039', 'Monterrey', '07')");
    db.dl().ExecuteNonQuery(
        "INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, StateProvince, City, CityCode, Region, "
        "ProvinceCode, Municipality, MunicipalityCode, Comments, CountryID) VALUES "
        "(21, 'Hidalgo', '01000', 'Nuevo León', 'Centro', NULL, NULL, '07', 'Monterrey', NULL, 'Ref', 412), "
        "(22, NULL, NULL, NULL, '', NULL, NULL, NULL, NULL, NULL, NULL, 412)");
    const QString all = "SELECT quote(StateProvinceCode) || quote(City) || quote(CityCode) || quote(Region) || "
                        "quote(ProvinceCode) || quote(MunicipalityCode) || quote(ZipCode) || RowVersion FROM "
                        "orgAddressDetail WHERE AddressDetailID=?";
    const QString before21 = db.dl().ExecuteScalar(all, {Variant(21)}).text(),
                  before22 = db.dl().ExecuteScalar(all, {Variant(22)}).text();
    clsDomicilio a;
    a.Nombre = "Matriz";
    ASSERT_TRUE(SetDomicilio(a, 412, 21));
    struct Check { const char* what; QString actual; QString expected; };
    const Check checks[] = {
        {"country name", a.Pais, "México"},      {"country code", a.CountryCode, "MEX"},
        {"street", a.Calle, "Hidalgo"},           {"postal code", a.CodigoPostal, "01000"},
        {"state", a.Estado, "Nuevo León"},        {"state code", a.EstadoCode, ""},
        {"colonia", a.Colonia, "Centro"},         {"colonia code", a.ColoniaCode, ""},
        {"locality", a.Localidad, ""},            {"locality code", a.LocalidadCode, "07"},
        {"municipality", a.Municipio, "Monterrey"}, {"municipality code", a.MunicipioCode, ""},
        {"reference", a.Referencia, "Ref"},       {"name untouched", a.Nombre, "Matriz"},
    };
    for (const Check& c : checks) EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(a.CountryID, 412);  // the argument, not the row's
    EXPECT_EQ(a.AddressDetailID, 21);
    EXPECT_EQ(a.RowVersion, Detail("RowVersion", 21).toLong());
    EXPECT_EQ(db.dl().ExecuteScalar(all, {Variant(21)}).text(), before21);

    clsDomicilio empty;
    ASSERT_TRUE(SetDomicilio(empty, 412, 22));
    EXPECT_EQ(db.dl().ExecuteScalar(all, {Variant(22)}).text(), before22);
    EXPECT_EQ(Detail("City", 22), Variant(""));
}

TEST_F(AddressRows, SetDomicilioWithoutARowSetsOnlyTheCountry) {
    for (int id : {0, 555}) {
        clsDomicilio a;
        a.Calle = "Sin cambio";
        ASSERT_TRUE(SetDomicilio(a, 840, id));
        EXPECT_EQ(a.CountryID, 840);
        EXPECT_EQ(a.Pais, "Estados Unidos");
        EXPECT_EQ(a.CountryCode, "USA");
        EXPECT_EQ(a.Calle, "Sin cambio");
        EXPECT_EQ(a.AddressDetailID, 0);
    }
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

TEST_F(AddressRows, SearchFindsAnEqualAddressOfTheOwner) {
    StoreAddress(30, 5, 0, "Fiscal", "O'Higgins", "01000");
    StoreAddress(31, 8, 0, "Fiscal", "O'Higgins", "01000");
    StoreAddress(32, 5, 0, "Vieja", "Morelos", "64000");
    corvane::test::FixtureSql(db.dl(), "UPDATE orgAddressDetail SET DeletedOn='2022-01-01 00:00:00' WHERE AddressDetailID=32");

    struct Case { const char* name; QString street; QString zip; int country; int entity; int contact; int expected; };
    const Case cases[] = {
        {"street with a quote, owner 8", "O'Higgins", "01000", 412, 8, 0, 31},
        {"any owner: the first", "O'Higgins", "", 0, 0, 0, 30},
        {"other postal code", "O'Higgins", "64000", 412, 5, 0, -1},
        {"other country", "O'Higgins", "", 840, 5, 0, -1},
        {"deleted address", "Morelos", "", 0, 5, 0, -1},
        {"contact without addresses", "O'Higgins", "", 0, 0, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsDomicilio a;
        a.AddressDetailID = -1;
        a.Calle = c.street;
        a.CodigoPostal = c.zip;
        a.CountryID = c.country;
        a.Referencia = "not compared";
        EXPECT_EQ(a.SearchAddressDetailID(c.entity, c.contact), c.expected > 0);
        EXPECT_EQ(a.AddressDetailID, c.expected);
    }
    EXPECT_TRUE(Boxes::Shown().isEmpty());  // no message, found or not
}

TEST_F(AddressRows, ReadAddressDetailTakesANullCountryAsNone) {
    db.dl().ExecuteNonQuery(
        "INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CityCode, CountryCode) VALUES (9, 'A', '01000', '0001', 'MEX')");
    auto rs = db.dl().GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=9");
    clsDomicilio a;
    a.Nombre = "kept";
    ReadAddressDetail(a, *rs);
    EXPECT_EQ(a.CountryID, 0);
    EXPECT_EQ(a.CodigoPostal, "01000");
    EXPECT_EQ(a.ColoniaCode, "0001");
    EXPECT_EQ(a.CountryCode, "MEX");
    EXPECT_EQ(a.Nombre, "kept");
}

// Rows a writer stored without their codes (plain SQL here, as any older writer did) read
// with their country's code and, abroad, their state's: the complement then writes them.
// A stored code is never replaced, and a Mexican state is coded by the editor's own list.
TEST_F(AddressRows, ReadAddressDetailGivesARowWithoutCodesThoseOfItsCountryAndState) {
    db.dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, State, StateCode) VALUES (840, 'Texas', 'TX')");
    struct Case {
        const char* name;
        int country;
        const char* storedCountry;  // nullptr: Null
        const char* state;
        const char* storedState;
        const char* country_;       // read
        const char* stateCode;      // read
    };
    const Case cases[] = {
        {"foreign without codes", 840, nullptr, "Texas", nullptr, "USA", "TX"},
        {"foreign state by its code", 840, nullptr, "TX", nullptr, "USA", "TX"},
        {"foreign state not listed", 840, nullptr, "Nowhere", nullptr, "USA", ""},
        {"codes stored stay", 840, "USA", "Texas", "XX", "USA", "XX"},
        {"Mexican without codes", 412, nullptr, "Jalisco", nullptr, "MEX", ""},
    };
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = [](const char* v) { return v ? corvane::Variant(QString::fromUtf8(v)) : corvane::Variant::Null(); };
        db.dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street, CountryID, CountryCode, "
                                "StateProvince, StateProvinceCode) VALUES (?, 'A', ?, ?, ?, ?)",
                                {corvane::Variant(int32_t(++id)), corvane::Variant(int32_t(c.country)),
                                 text(c.storedCountry), text(c.state), text(c.storedState)});
        auto rs = db.dl().GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=" + QString::number(id));
        clsDomicilio a;
        ReadAddressDetail(a, *rs);
        EXPECT_EQ(a.CountryCode, QString::fromUtf8(c.country_));
        EXPECT_EQ(a.EstadoCode, QString::fromUtf8(c.stateCode));
        EXPECT_EQ(a.Estado, QString::fromUtf8(c.state));
    }
}
