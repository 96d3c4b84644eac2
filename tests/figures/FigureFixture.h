#pragma once
// A fresh database with one waybill (TransportID 1) and helpers to read what was written.
#include <gtest/gtest.h>

#include <QMap>

#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsFigurasTransporte.h"

namespace corvane {
// Readable values in assertion messages.
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << (v.isNull() ? "Null" : v.isEmpty() ? "Empty" : '"' + v.text().toStdString() + '"');
}
}  // namespace corvane

namespace figures_test {

using corvane::Variant;

class FigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        transport::SetEngine(&db.engine());
        exec("INSERT INTO docTransport (TransportID, TransportDescription) VALUES (1, 'Viaje')");
    }
    void TearDown() override { transport::SetEngine(nullptr); }

    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    int exec(const QString& sql, const corvane::Params& p = {}) { return corvane::test::FixtureSql(db.dl(), sql, p); }
    Variant scalar(const QString& sql, const corvane::Params& p = {}) { return db.dl().ExecuteScalar(sql, p); }
    int count(const QString& table, const QString& where = "1=1", const corvane::Params& p = {}) {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toLong();
    }
    // Row counts of every table a figure's save may write.
    QMap<QString, int> snapshot() {
        QMap<QString, int> m;
        for (const char* t : {"docTransportFigura", "docTransportFiguraParte", "orgContact", "orgContactMainInfo",
                              "orgBusinessEntity", "orgBusinessEntityMainInfo", "orgAddressDetail", "orgAddress"})
            m[t] = count(t);
        return m;
    }
    static QStringList boxTitles() {
        QStringList t;
        for (const auto& b : corvane::Boxes::Shown()) t << b.title;
        return t;
    }
    // A host address row and its owner's named link; returns the AddressDetailID.
    int32_t hostAddress(const QString& street, const Variant& country, int32_t entity, int32_t contact,
                        const QString& name) {
        exec("INSERT INTO orgAddressDetail (Street, ZipCode, CountryID, CountryCode, StateProvince) VALUES (?, '01000', ?, "
             "'MEX', 'Ciudad de México')",
             {Variant(street), country});
        const int32_t id = scalar("SELECT last_insert_rowid()").toLong();
        exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
             "IsMainAddress) VALUES (?, ?, ?, 1, ?, -1)",
             {Variant(entity), Variant(contact), Variant(id), Variant(name)});
        return id;
    }

    corvane::test::TestDatabase db;
    int32_t transportId = 1;
};

}  // namespace figures_test
