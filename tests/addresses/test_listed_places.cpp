// What the catalogue's lists say of a place's text: a state among its country's, a
// municipality or locality among its state's (Mexico City as "DIF" or "CMX"), a colonia
// among its postal code's; and whether a place's key is in its list.
#include <gtest/gtest.h>

#include "AddressFixture.h"
#include "AddressPlaces.h"

using namespace corvane;
using namespace corvane::AddressCatalogue;
using addresses_test::AddressDb;

namespace {

class ListedPlaces : public AddressDb {
protected:
    void SetUp() override {
        AddressDb::SetUp();
        // Besides the fixture's Nuevo León and Mexico City ("CMX"): a state whose rows name
        // it twice, one whose key the catalogue keeps in small letters, the older key of
        // Mexico City under both its names, a row of no state, and Texas.
        db.dl().ExecuteNonQuery(
            "INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Municipality, MunicipalityCode) VALUES "
            "(412, 'Coahuila de Zaragoza', 'COA', 'Saltillo', '030'), (412, 'Coahuila', 'COA', 'Torreón', '035'), "
            "(412, 'Jalisco', 'Jal', NULL, NULL), (412, 'Distrito Federal', 'DIF', 'Coyoacán', '003'), "
            "(412, 'Ciudad de México', 'DIF', NULL, NULL), (412, 'Ninguno', '0', NULL, NULL), "
            "(840, 'Texas', 'TX', NULL, NULL)");
    }
};

TEST_F(ListedPlaces, ATextIsAKeyInAnyLetterCaseOrANameAsAPersonReadsIt) {
    const struct Case {
        const char* what;
        Place place;
        const char* text;
        int32_t country;
        const char* estado;
        const char* cp;
        bool held;
        const char* key;
        bool several;
    } cases[] = {
        {"a state's key", Place::Estado, "NLE", 412, "", "", true, "NLE", false},
        {"a state's key in small letters", Place::Estado, " nle ", 412, "", "", true, "NLE", false},
        {"a key the catalogue keeps in small letters", Place::Estado, "JAL", 412, "", "", true, "Jal", false},
        {"its name", Place::Estado, "jalisco", 412, "", "", true, "Jal", false},
        {"a name in capitals and other blanks", Place::Estado, "  NUEVO   LEÓN ", 412, "", "", true, "NLE", false},
        {"a name without its accent is another", Place::Estado, "Nuevo Leon", 412, "", "", true, "", false},
        {"a name a later row of its state has", Place::Estado, "coahuila", 412, "", "", true, "COA", false},
        {"the older name of Mexico City", Place::Estado, "Distrito Federal", 412, "", "", true, "DIF", false},
        {"a name of two keys", Place::Estado, "ciudad de méxico", 412, "", "", true, "", true},
        {"the key of no state", Place::Estado, "0", 412, "", "", true, "", false},
        {"the name of no state", Place::Estado, "Ninguno", 412, "", "", true, "", false},
        {"a name the list lacks", Place::Estado, "Xalisco", 412, "", "", true, "", false},
        {"nothing typed", Place::Estado, "", 412, "", "", true, "", false},
        {"a foreign state's name", Place::Estado, "texas", 840, "", "", true, "TX", false},
        {"another country's state", Place::Estado, "NLE", 840, "", "", true, "", false},
        {"a country without states", Place::Estado, "Texas", 999, "", "", false, "", false},
        {"a municipality's name", Place::Municipio, "monterrey", 412, "nle", "", true, "039", false},
        {"a municipality's key", Place::Municipio, "018", 412, "NLE", "", true, "018", false},
        {"Mexico City's by its older key", Place::Municipio, "Álvaro Obregón", 412, "DIF", "", true, "010", false},
        {"and by its later", Place::Municipio, "coyoacán", 412, "CMX", "", true, "003", false},
        {"a municipality of another state", Place::Municipio, "Saltillo", 412, "NLE", "", true, "", false},
        {"a state without municipalities", Place::Municipio, "Guadalajara", 412, "JAL", "", false, "", false},
        {"abroad", Place::Municipio, "Monterrey", 840, "TX", "", false, "", false},
        {"a locality's name", Place::Localidad, "SAN ROQUE", 412, "NLE", "", true, "05", false},
        {"a colonia's name", Place::Colonia, "obispado", 412, "NLE", "64000", true, "0101", false},
        {"a colonia of another postal code", Place::Colonia, "Mitras", 412, "NLE", "64000", true, "", false},
        {"a postal code without colonias", Place::Colonia, "Centro", 412, "NLE", "99999", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ListedPlace found = FindListed(db.dl(), c.place, QString::fromUtf8(c.text), c.country,
                                             QString::fromUtf8(c.estado), QString::fromUtf8(c.cp));
        EXPECT_EQ(found.held, c.held);
        EXPECT_EQ(found.key, QString::fromUtf8(c.key));
        EXPECT_EQ(found.several, c.several);
    }
}

TEST_F(ListedPlaces, AKeyIsInItsStatesOrItsPostalCodesListOrUnknownWithoutOne) {
    const struct Case {
        const char* what;
        Place place;
        const char* code;
        const char* estado;
        const char* cp;
        std::optional<bool> listed;
    } cases[] = {
        {"a municipality of the state", Place::Municipio, "039", "NLE", "", true},
        {"one of another state", Place::Municipio, "030", "NLE", "", false},
        {"Mexico City's under its older key", Place::Municipio, "010", "DIF", "", true},
        {"and under its later", Place::Municipio, "003", "CMX", "", true},
        {"\"0\" is no municipality", Place::Municipio, "0", "NLE", "", false},
        {"a state without municipalities", Place::Municipio, "039", "JAL", "", std::nullopt},
        {"a locality of the state", Place::Localidad, "05", "NLE", "", true},
        {"one it lacks", Place::Localidad, "07", "NLE", "", false},
        {"a colonia of the postal code", Place::Colonia, "0101", "NLE", "64000", true},
        {"one of another postal code", Place::Colonia, "0103", "NLE", "64000", false},
        {"a postal code without colonias", Place::Colonia, "0100", "NLE", "99999", std::nullopt},
        {"a state", Place::Estado, "NLE", "", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CodeListed(db.dl(), c.place, QString::fromUtf8(c.code), QString::fromUtf8(c.estado),
                             QString::fromUtf8(c.cp)),
                  c.listed);
    }
}

// The one rule every reader and writer of a place passes. In Mexico a colonia, locality or
// municipality written as digits is its key, listed or not ("0": none there), and any other
// text its name, a cut one too; abroad every such text is a name. A state is a key where its
// country's list holds it; without a list a Mexican state is its key, a foreign one a name.
TEST_F(ListedPlaces, APlacesTextIsItsKeyOrItsNameByOneRule) {
    const struct Case {
        const char* what;
        int32_t country;
        Place place;
        const char* text;
        PlaceForm form;
    } cases[] = {
        {"a colonia's key", 412, Place::Colonia, "0425", PlaceForm::Key},
        {"a key amid blanks", 412, Place::Colonia, " 0425 ", PlaceForm::Key},
        {"a key its list lacks", 412, Place::Municipio, "999", PlaceForm::Key},
        {"none there", 412, Place::Localidad, "0", PlaceForm::Key},
        {"a colonia's name", 412, Place::Colonia, "Centro Histórico", PlaceForm::Name},
        {"a name cut short", 412, Place::Colonia, "Centro His", PlaceForm::Name},
        {"a key with a name after it", 412, Place::Colonia, "0425 Centro", PlaceForm::Name},
        {"a municipality's name its list has", 412, Place::Municipio, "Monterrey", PlaceForm::Name},
        {"digits abroad", 840, Place::Colonia, "0425", PlaceForm::Name},
        {"a state's key", 412, Place::Estado, "NLE", PlaceForm::Key},
        {"a state's name", 412, Place::Estado, "Nuevo León", PlaceForm::Name},
        {"a foreign state's key", 840, Place::Estado, "TX", PlaceForm::Key},
        {"a foreign state's name", 840, Place::Estado, "Texas", PlaceForm::Name},
        {"a state of a country the catalogue lists none of", 999, Place::Estado, "BY", PlaceForm::Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormOf(db.dl(), c.country, c.place, QString::fromUtf8(c.text)), c.form);
    }
    // Without a list a Mexican state is its key; a list's key of another form is a key.
    EXPECT_EQ(FormOf(true, Place::Estado, "Jalisco"), PlaceForm::Key);
    EXPECT_EQ(FormOf(true, Place::Colonia, "A1", true), PlaceForm::Key);
}

// What the complement states of a place as an address keeps it, by the same rule: its key
// ("0": nothing); a Mexican place kept without a key by its name, whole, a Mexican state only
// by its key; abroad the name, a state's key where it has one.
TEST(StatedPlaces, APlaceIsStatedByItsKeyOrItsName) {
    const struct Case {
        const char* what;
        bool mexico;
        Place place;
        const char* code;
        const char* name;
        PlaceForm form;
        const char* text;  // empty: nothing stated
    } cases[] = {
        {"a key", true, Place::Colonia, "0425", "Centro", PlaceForm::Key, "0425"},
        {"a name without a key", true, Place::Colonia, "", "Centro Histórico", PlaceForm::Name, "Centro Histórico"},
        {"none there", true, Place::Localidad, "0", "San Roque", PlaceForm::Name, ""},
        {"nothing", true, Place::Municipio, "", " ", PlaceForm::Name, ""},
        {"a state without its key", true, Place::Estado, "", "Jalisco", PlaceForm::Name, ""},
        {"a state's key", true, Place::Estado, "JAL", "Jalisco", PlaceForm::Key, "JAL"},
        {"a foreign colonia with a code", false, Place::Colonia, "12", "Downtown", PlaceForm::Name, "Downtown"},
        {"a foreign state's key", false, Place::Estado, "TX", "Texas", PlaceForm::Key, "TX"},
        {"a foreign state without one", false, Place::Estado, "", "Bayern", PlaceForm::Name, "Bayern"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatedPlace stated = Stated(c.mexico, c.place, QString::fromUtf8(c.code), QString::fromUtf8(c.name));
        EXPECT_EQ(stated.text, QString::fromUtf8(c.text));
        if (!stated.text.isEmpty()) EXPECT_EQ(stated.form, c.form);
    }
}

}  // namespace
