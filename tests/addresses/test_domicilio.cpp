// The address entity, its grid columns, the address set, and saving to the host rows.
#include <gtest/gtest.h>

#include <functional>

#include "AddressFixture.h"
#include "AddressRows.h"
#include "KeyedCollection.h"
#include "clsDomicilios.h"

using namespace corvane;
using namespace transport;
using addresses_test::AddressDb;

namespace {

class Domicilio : public AddressDb {};

std::shared_ptr<clsDomicilio> Filled() {
    auto a = std::make_shared<clsDomicilio>();
    a->Calle = "Av. O'Higgins";
    a->NumeroExterior = "12";
    a->Colonia = "Centro";
    a->ColoniaCode = "0100";
    a->Localidad = "Monterrey";
    a->LocalidadCode = "01";
    a->Municipio = "Monterrey";
    a->MunicipioCode = "039";
    a->Estado = "Nuevo León";
    a->EstadoCode = "NLE";
    a->CountryID = 412;
    a->CodigoPostal = "01000";
    a->Referencia = "Junto al parque";
    a->Nombre = "Bodega";
    return a;
}

}  // namespace

TEST_F(Domicilio, ValueColumns) {
    struct Case { Variant col; Variant expected; };
    clsDomicilio a;
    a.AddressDetailID = 125;
    a.Calle = "Reforma";
    a.Localidad = "Monterrey";
    a.Pais = "México";
    a.CodigoPostal = "01000";
    a.ColoniaCode = "0100";  // codes have no column
    const Case reads[] = {
        {Variant(int32_t(1)), Variant(int32_t(125))},
        {Variant(int32_t(2)), Variant("Reforma")},
        {Variant(int32_t(3)), Variant::Null()},          // empty text reads Null
        {Variant(int32_t(6)), Variant("Monterrey")},
        {Variant(int32_t(10)), Variant(int32_t(0))},     // no country: 0, not Null
        {Variant(int32_t(11)), Variant("México")},
        {Variant(int32_t(12)), Variant("01000")},        // the postal code stays text
        {Variant(int32_t(13)), Variant()},               // past the last column: Empty
        {Variant(int32_t(0)), Variant()},
        {Variant("Calle"), Variant("Reforma")},
        {Variant("calle"), Variant()},                   // names match letter case exactly
        {Variant("ColoniaCode"), Variant()},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.col.text().toStdString());
        EXPECT_EQ(a.Value(c.col), c.expected);
    }

    struct Write { Variant col; Variant value; QString clsDomicilio::*field; QString expected; };
    const Write writes[] = {
        {Variant(int32_t(2)), Variant::Null(), &clsDomicilio::Calle, ""},
        {Variant(int32_t(6)), Variant("Apodaca"), &clsDomicilio::Localidad, "Apodaca"},
        {Variant(int32_t(12)), Variant(int32_t(64000)), &clsDomicilio::CodigoPostal, "64000"},
        {Variant("Estado"), Variant("Jalisco"), &clsDomicilio::Estado, "Jalisco"},
        {Variant("estado"), Variant("Colima"), &clsDomicilio::Estado, "Jalisco"},  // no such column: unchanged
        {Variant(int32_t(13)), Variant("x"), &clsDomicilio::Calle, ""},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.col.text().toStdString());
        a.SetValue(w.col, w.value);
        EXPECT_EQ(a.*w.field, w.expected);
    }
    a.SetValue(Variant(int32_t(10)), Variant::Null());
    EXPECT_EQ(a.CountryID, 0);
    a.SetValue(Variant("AddressDetailID"), Variant("77"));
    EXPECT_EQ(a.AddressDetailID, 77);
    EXPECT_THROW(a.SetValue(Variant(int32_t(1)), Variant("abc")), RuntimeError);
    EXPECT_FALSE(a.Dirty);  // writing through Value does not mark the address
}

TEST_F(Domicilio, AddNumbersNewAddressesIntoAddressDetailID) {
    struct Case { const char* name; QStringList existing; AddressBuild build; QString key; int id; QString itemKey; };
    const Case cases[] = {
        {"empty set", {}, AddressBuild::Transport, "ID-1", -1, ""},
        {"ID7 ID-4 ID9", {"ID7", "ID-4", "ID9"}, AddressBuild::Transport, "ID-5", -5, ""},
        {"two stored, catalogue build", {"ID7", "ID9"}, AddressBuild::Estrava, "ID-3", -3, "ID-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsDomicilios set(c.build);
        for (const QString& k : c.existing) set.Add(k);
        QString key = "IDNew";
        auto a = set.Add(key);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(a->AddressDetailID, c.id);
        EXPECT_EQ(a->Key, c.itemKey);
        EXPECT_EQ(a->Build, c.build);
        EXPECT_EQ(set.Item(c.key), a);
    }

    clsDomicilios set(AddressBuild::Estrava);
    auto a = set.Add("ID17");
    EXPECT_EQ(a->AddressDetailID, 0);
    EXPECT_TRUE(a->Key.isEmpty());  // only the "IDNew" request sets Key
    EXPECT_THROW(set.Add("ID17"), RuntimeError);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Item("ID99"), nullptr);
    EXPECT_EQ(set.Item(1), a);
    EXPECT_EQ(set.Item(2), nullptr);
    EXPECT_THROW(set.Remove("ID99"), RuntimeError);
}

TEST_F(Domicilio, SaveInsertsThenUpdatesTheSameRows) {
    auto a = Filled();
    a->AddressDetailID = -1;
    a->NumeroInterior = "";
    a->Nombre = "";
    a->Dirty = true;
    ASSERT_TRUE(a->Save(5, 0));
    const int id = a->AddressDetailID;
    EXPECT_GT(id, 0);
    EXPECT_TRUE(a->Dirty);  // saving does not clear the mark

    struct Col { const char* column; Variant expected; };
    const Col detail[] = {
        {"Street", Variant("Av. O'Higgins")}, {"ExtNumber", Variant("12")}, {"IntNumber", Variant::Null()},
        {"City", Variant("Centro")},           {"CityCode", Variant("0100")}, {"Region", Variant("Monterrey")},
        {"ProvinceCode", Variant("01")},       {"Comments", Variant("Junto al parque")},
        {"Municipality", Variant("Monterrey")}, {"MunicipalityCode", Variant("039")},
        {"StateProvince", Variant("Nuevo León")}, {"StateProvinceCode", Variant("NLE")},
        {"CountryID", Variant(int32_t(412))},  {"ZipCode", Variant("01000")},
        {"CountryCode", Variant("MEX")},       // the country chosen, by its SAT code
        {"DeletedOn", Variant::Null()},
    };
    for (const Col& c : detail) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(Detail(c.column, id), c.expected);
    }
    EXPECT_EQ(Link("BusinessEntityID", id), Variant(int32_t(5)));
    EXPECT_EQ(Link("ContactID", id), Variant(int32_t(0)));  // 0, not Null
    EXPECT_EQ(Link("AddressTypeID", id), Variant(int32_t(1)));
    EXPECT_EQ(Link("AddressName", id), Variant(""));  // an empty name is stored as empty text
    EXPECT_EQ(Link("IsMainAddress", id), Variant(true));

    // Again, with a deletion: same rows; the link keeps its owner, type and main mark and
    // takes the deletion.
    a->Calle = "";
    a->DeletedOn = corvane::CivilDateTime(QDate(2022, 3, 4), QTime(5, 6, 7));
    a->DeletedBy = 1;
    ASSERT_TRUE(a->Save(5, 0));
    EXPECT_EQ(a->AddressDetailID, id);
    EXPECT_EQ(CountRows("orgAddressDetail"), 1);
    EXPECT_EQ(CountRows("orgAddress"), 1);
    EXPECT_EQ(Detail("Street", id), Variant::Null());
    EXPECT_EQ(Link("BusinessEntityID", id), Variant(int32_t(5)));
    EXPECT_EQ(Link("ContactID", id), Variant(int32_t(0)));
    EXPECT_EQ(Link("IsMainAddress", id), Variant(true));
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT DeletedOn FROM orgAddress").text(), "2022-03-04 05:06:07");
    EXPECT_EQ(Detail("DeletedBy", id), Variant(int32_t(1)));

    // An address read without deletion does not undo the one stored.
    clsDomicilio again;
    again.AddressDetailID = id;
    again.RowVersion = Detail("RowVersion", id).toLong();  // as it was read
    ASSERT_TRUE(again.Save(5, 0));
    EXPECT_FALSE(Detail("DeletedOn", id).isNull());
    EXPECT_FALSE(Link("DeletedOn", id).isNull());
}

TEST_F(Domicilio, SaveAddsTheMissingLinkOfAStoredAddress) {
    db.dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (40, 'Juárez')");
    clsDomicilio a;
    a.AddressDetailID = 40;
    a.Calle = "Juárez";
    ASSERT_TRUE(a.Save(0, 3));
    EXPECT_EQ(Link("ContactID", 40), Variant(int32_t(3)));
    EXPECT_EQ(CountRows("orgAddressDetail"), 1);
}

TEST_F(Domicilio, EveryBuildWritesTheCountryCodeOfItsCountry) {
    struct Case { AddressBuild build; int country; Variant expected; };
    const int usa = db.dl().ExecuteScalar("SELECT CountryID FROM engRefCountry WHERE ISO3='USA'").toLong();
    ASSERT_GT(usa, 0);
    const Case cases[] = {
        {AddressBuild::Estrava, 412, Variant("MEX")},
        {AddressBuild::Estrava, 999, Variant::Null()},  // unknown country: the lookup's empty result
        // The waybill's windows (a figure's new address) store the country chosen too.
        {AddressBuild::Transport, 412, Variant("MEX")},
        {AddressBuild::Transport, usa, Variant("USA")},
    };
    for (const Case& c : cases) {
        clsDomicilio a;
        a.Build = c.build;
        a.AddressDetailID = -1;
        a.CountryID = c.country;
        a.CountryCode = "XXX";  // not what is written
        ASSERT_TRUE(a.Save(5, 0));
        EXPECT_EQ(Detail("CountryCode", a.AddressDetailID), c.expected);
        EXPECT_EQ(a.CountryCode, "XXX");
    }
}

// A row stored without its country's code (by a writer that kept none) holds the country
// its CountryID names: the catalogue's window that only shows it does not take it for an
// edit, which a stamped waybill's address would refuse. Another country's code is one.
TEST_F(Domicilio, AStoredEmptyCountryCodeIsNoChange) {
    struct Case { const char* name; corvane::Variant stored; bool differs; };
    const Case cases[] = {
        {"no code stored", corvane::Variant::Null(), false},
        {"the country's code", corvane::Variant("USA"), false},
        {"another country's code", corvane::Variant("MEX"), true},
    };
    // The state is stored by name only, as the row of a writer without the state's list:
    // read, it has its code, and that is no edit either.
    db.dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, State, StateCode) VALUES (840, 'Texas', 'TX')");
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAddress(++id, 6, 0, "Laredo", "San Bernardo Ave", "78040", 840);
        db.dl().ExecuteNonQuery("UPDATE orgAddressDetail SET CountryCode=?, StateProvince='Texas', RowVersion=RowVersion+1 "
                                "WHERE AddressDetailID=?",
                                {c.stored, corvane::Variant(int32_t(id))});
        const corvane::Variant version = Detail("RowVersion", id);
        for (AddressBuild build : {AddressBuild::Estrava, AddressBuild::Transport}) {
            clsDomicilio a;
            a.Build = build;
            a.AddressDetailID = id;
            a.Nombre = "Laredo";
            a.Calle = "San Bernardo Ave";
            a.CodigoPostal = "78040";
            a.Estado = "Texas";
            a.EstadoCode = "TX";
            a.CountryID = 840;
            a.RowVersion = version.toLong();
            EXPECT_EQ(a.DiffersFromStored(transport::TransportContext(), 6, 0), c.differs)
                << db.dl().ExecuteScalar("SELECT group_concat(IFNULL(Street,'-') || '/' || IFNULL(ZipCode,'-') || '/' || "
                                         "IFNULL(StateProvince,'-') || '/' || IFNULL(StateProvinceCode,'-') || '/' || "
                                         "IFNULL(CountryID,'-') || '/' || IFNULL(CountryCode,'-') || '/' || IFNULL(City,'-')) "
                                         "FROM orgAddressDetail WHERE AddressDetailID=?", {corvane::Variant(int32_t(id))})
                       .text()
                       .toStdString();
            if (!c.differs) {
                ASSERT_TRUE(a.Save(6, 0));
                EXPECT_EQ(Detail("RowVersion", id), version);  // nothing written
            }
        }
    }
}

TEST_F(Domicilio, FailedSaveWritesNothingAndKeepsTheIdentifier) {
    // A stored identifier whose row is gone.
    clsDomicilio gone;
    gone.AddressDetailID = 55;
    EXPECT_FALSE(gone.Save(5, 0));
    EXPECT_EQ(Boxes::Last().title, "Domicilio.Save");
    EXPECT_EQ(Boxes::Last().style & vb::Information, vb::Information);
    EXPECT_EQ(gone.AddressDetailID, 55);
    EXPECT_EQ(CountRows("orgAddress"), 0);

    // The link row fails after the detail row was written: both are undone.
    db.dl().ExecuteNonQuery("DROP TABLE orgAddress");
    auto a = Filled();
    a->AddressDetailID = -2;
    EXPECT_FALSE(a->Save(5, 0));
    EXPECT_EQ(a->AddressDetailID, -2);
    EXPECT_EQ(CountRows("orgAddressDetail"), 0);
}

TEST_F(Domicilio, SetSavesOnlyMarkedAddressesEachTime) {
    clsDomicilios set;
    auto marked = set.Add("IDNew");
    marked->Calle = "Uno";
    marked->Dirty = true;
    auto unmarked = set.Add("IDNew");
    unmarked->Calle = "Dos";
    ASSERT_TRUE(set.Save(5, 0));
    EXPECT_GT(marked->AddressDetailID, 0);
    EXPECT_EQ(unmarked->AddressDetailID, -2);
    EXPECT_EQ(set.Item("ID-1"), marked);  // the set is not re-keyed
    marked->Calle = "Uno bis";
    ASSERT_TRUE(set.Save(5, 0));
    EXPECT_EQ(CountRows("orgAddressDetail"), 1);
    EXPECT_EQ(Detail("Street", marked->AddressDetailID), Variant("Uno bis"));

    // One failing address does not stop the others, and the set reports it.
    auto broken = set.Add("IDNew");
    broken->AddressDetailID = 999;
    broken->Dirty = true;
    auto later = set.Add("IDNew");
    later->Dirty = true;
    EXPECT_FALSE(set.Save(5, 0));
    EXPECT_GT(later->AddressDetailID, 0);
}

// Whatever editor filled it, an address is written with the codes of the places it names:
// a place (or the postal code or state it lies in) named anew while its code is still the
// stored one is coded from the postal catalogue, and left without a code when the
// catalogue has none; a code the writer set stays, and an unchanged place keeps its code.
TEST_F(Domicilio, AStoredCodeIsWrittenOnlyUnderThePlaceItNames) {
    struct Case {
        const char* what;
        std::function<void(clsDomicilio&)> change;
        const char* codes;  // state|municipality|locality|colonia as written
    };
    const Case cases[] = {
        {"la calle", [](clsDomicilio& a) { a.Calle = "Otra"; }, "NLE|039|01|0100"},
        {"otra colonia del código postal", [](clsDomicilio& a) { a.Colonia = "Obispado"; }, "NLE|039|01|0101"},
        {"otro código postal, la misma colonia", [](clsDomicilio& a) { a.CodigoPostal = "64010"; }, "NLE|039|01|"},
        {"colonia y código postal",
         [](clsDomicilio& a) {
             a.Colonia = "Mitras";
             a.CodigoPostal = "64010";
         },
         "NLE|039|01|0103"},
        {"la colonia con su código, elegida en el editor",
         [](clsDomicilio& a) {
             a.Colonia = "Obispado";
             a.ColoniaCode = "0101";
         },
         "NLE|039|01|0101"},
        {"otro estado con sus lugares",
         [](clsDomicilio& a) {
             a.Estado = "Ciudad de México";
             a.Municipio = "Álvaro Obregón";
             a.Localidad = "Ciudad de México";
             a.Colonia = "San Ángel";
             a.CodigoPostal = "01000";
         },
         "CMX|010|01|0001"},
        {"una colonia que el catálogo no tiene", [](clsDomicilio& a) { a.Colonia = "Colonia Nueva"; }, "NLE|039|01|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.dl().ExecuteNonQuery("DELETE FROM orgAddress");
        corvane::test::FixtureSql(db.dl(), "DELETE FROM orgAddressDetail");
        auto a = Filled();
        a->CodigoPostal = "64000";
        a->AddressDetailID = -1;
        ASSERT_TRUE(a->Save(5, 0));
        c.change(*a);
        ASSERT_TRUE(a->Save(5, 0));
        const int id = a->AddressDetailID;
        QStringList codes;
        for (const char* column : {"StateProvinceCode", "MunicipalityCode", "ProvinceCode", "CityCode"})
            codes << Detail(column, id).text();
        EXPECT_EQ(codes.join('|'), c.codes);
    }
}

// What tells an edited address: every value the clerk types, the postal code among them
// (its column is named a code), and none of the SAT codes the editor looks up.
TEST(AddressTexts, ThePostalCodeIsTypedTheSatCodesAreNot) {
    clsDomicilio a;
    a.Calle = "Av. Uno";
    a.CodigoPostal = "64000";
    const QString stored = AddressTexts(a);
    struct Case {
        const char* what;
        std::function<void(clsDomicilio&)> change;
        bool edited;
    };
    const Case cases[] = {
        {"postal code", [](clsDomicilio& d) { d.CodigoPostal = "64099"; }, true},
        {"street", [](clsDomicilio& d) { d.Calle = "Av. Dos"; }, true},
        {"colonia's code", [](clsDomicilio& d) { d.ColoniaCode = "0001"; }, false},
        {"state's code", [](clsDomicilio& d) { d.EstadoCode = "NLE"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsDomicilio b = a;
        c.change(b);
        EXPECT_EQ(AddressTexts(b) != stored, c.edited);
    }
}
