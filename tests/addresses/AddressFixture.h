#pragma once
// A fresh database with a tiny SAT postal catalogue and a few owners, for the address tests.
//
// Postal catalogue (country 412):
//   01000  one colonia, one locality, one municipality (Ciudad de México)
//   64000  three colonias (Centro, O'Higgins, Obispado) of one locality and municipality
//   64010  colonia Mitras, same locality and municipality (Nuevo León)
//   66000  colonia Rancho Viejo without locality (Null), colonia Hacienda in locality García
//   67000  colonia Los Pinos in two localities (Juárez "01", San Roque "05")
// Owners: business entity 5 (Mexico), entity 6 (country 840, no catalogue), contact 3
// (Mexico), contact 4 (no country).
#include <gtest/gtest.h>

#include "BoxService.h"
#include "EditorCombo.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"

namespace addresses_test {

// The entries of a list, in order.
inline QStringList Entries(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

// Chooses an entry of a list by its text, as a click on it does.
inline void Choose(transport::EditorCombo* c, const QString& text) {
    const int i = c->findText(text, Qt::MatchExactly);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
}

class AddressDb : public ::testing::Test {
protected:
    void SetUp() override {
        transport::SetEngine(&db.engine());
        auto& dl = db.dl();
        dl.ExecuteNonQuery("INSERT INTO engRefCountry (CountryID, CountryName, ISO3) VALUES (840, 'Estados Unidos', 'USA')");
        dl.ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES "
                           "(5, 'Fletes', 412), (6, 'Freight Inc', 840), (8, 'Otra', 412)");
        dl.ExecuteNonQuery("INSERT INTO orgContact (ContactID, FirstName, CountryCityzenshipID) VALUES (3, 'Ana', 412), (4, 'Luis', NULL)");
        const char* rows[][9] = {
            {"01000", "Ciudad de México", "CMX", "San Ángel", "0001", "Ciudad de México", "01", "Álvaro Obregón", "010"},
            {"64000", "Nuevo León", "NLE", "Centro", "0100", "Monterrey", "01", "Monterrey", "039"},
            {"64000", "Nuevo León", "NLE", "Obispado", "0101", "Monterrey", "01", "Monterrey", "039"},
            {"64000", "Nuevo León", "NLE", "O'Higgins", "0102", "Monterrey", "01", "Monterrey", "039"},
            {"64010", "Nuevo León", "NLE", "Mitras", "0103", "Monterrey", "01", "Monterrey", "039"},
            {"66000", "Nuevo León", "NLE", "Rancho Viejo", "0200", nullptr, "0", "García", "018"},
            {"66000", "Nuevo León", "NLE", "Hacienda", "0201", "García", "02", "García", "018"},
            {"67000", "Nuevo León", "NLE", "Los Pinos", "0300", "Juárez", "01", "Juárez", "031"},
            {"67000", "Nuevo León", "NLE", "Los Pinos", "0300", "San Roque", "05", "Juárez", "031"},
        };
        for (const auto& r : rows) {
            corvane::Params p{corvane::Variant(int32_t(412))};
            for (const char* v : r) p.push_back(v ? corvane::Variant(QString::fromUtf8(v)) : corvane::Variant::Null());
            dl.ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, "
                               "Autonomia, AutonomiaCode, Municipality, MunicipalityCode) VALUES (?,?,?,?,?,?,?,?,?,?)",
                               p);
        }
    }
    void TearDown() override { transport::SetEngine(nullptr); }

    // A stored address of an owner, with its detail id chosen by the test.
    void StoreAddress(int detailId, int entity, int contact, const QString& name, const QString& street,
                      const QString& zip = QString(), int country = 412) {
        db.dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID) VALUES (?,?,?,?)",
                                {corvane::Variant(int32_t(detailId)), corvane::Variant(street),
                                 zip.isEmpty() ? corvane::Variant::Null() : corvane::Variant(zip),
                                 corvane::Variant(int32_t(country))});
        db.dl().ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, "
                                "AddressName, IsMainAddress) VALUES (?,?,?,1,?,-1)",
                                {corvane::Variant(int32_t(entity)), corvane::Variant(int32_t(contact)),
                                 corvane::Variant(int32_t(detailId)), corvane::Variant(name)});
    }

    corvane::Variant Detail(const QString& column, int detailId) {
        return db.dl().Dlookup(column, "orgAddressDetail", "AddressDetailID=?", {corvane::Variant(int32_t(detailId))});
    }
    corvane::Variant Link(const QString& column, int detailId) {
        return db.dl().Dlookup(column, "orgAddress", "AddressDetailID=?", {corvane::Variant(int32_t(detailId))});
    }
    int CountRows(const QString& table) {
        return db.dl().ExecuteScalar("SELECT COUNT(*) FROM " + table).toLong();
    }

    corvane::test::TestDatabase db;
};

}  // namespace addresses_test
