/*
 * Base fixture for transfer tests. Each test gets a fresh TestDatabase and fake Document,
 * Transport and stamping modules, registered under the identifiers a transfer looks up. All three
 * fakes append to one shared call log. SetUp binds the transport code to this test's engine and
 * clears the log; TearDown unbinds it. The row helpers insert through FixtureSql and return
 * last_insert_rowid. Their ids feed each other: addresses go into entities, depots and drivers,
 * and entities and products go into documents and lines.
 */
#pragma once
// A fresh database with the host rows a transfer reads (own company, customers, addresses,
// products, vehicles, a driver), fakes of the host modules a transfer opens, and readers of
// what was written.
#include <gtest/gtest.h>

#include <QMap>

#include "DocumentLinks.h"
#include "HostServices.h"
#include "ModuleEngine.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "TestDatabase.h"
#include "clsDocument.h"

namespace transfer_test {

using corvane::Variant;
using namespace transport;

// What the fake host modules were asked to do, in order ("Document:12", "Transport:3",
// "Timbrar:44:12").
inline QStringList& Calls() {
    // A function-local static: one list for the whole process that survives between tests, which
    // is why SetUp clears it.
    static QStringList calls;
    return calls;
}

// Every override does nothing or returns an empty or fixed value, except OpenForm. OpenForm logs
// "name:ID", so a test can see which module opened which record.
class FakeModule : public corvane::ModuleMain {
public:
    explicit FakeModule(QString name) : name_(std::move(name)) {}
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    QString PrimaryKey() const override { return {}; }
    QString TableName() const override { return {}; }
    QString QuerySummary() const override { return {}; }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    void OpenForm(int ID, const Variant&, bool, intptr_t) override { Calls() << name_ + ":" + QString::number(ID); }
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1.0.0"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return {}; }

private:
    QString name_;
};

// Logs the DocumentTypeID and AllIDs it holds when called and reports success. For example, type
// 44 and ids "12" log "Timbrar:44:12".
class FakeStamping : public corvane::StampingModule {
public:
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    bool Timbrar() override {
        Calls() << "Timbrar:" + QString::number(DocumentTypeID) + ":" + AllIDs;
        return true;
    }
};

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        corvane::test::EnsureApplication();
        // The transport code writes through this engine. TearDown sets it back to null, so no
        // later code reaches a database that has been destroyed.
        transport::SetEngine(&db.engine());
        Calls().clear();
        // Each factory builds a new fake on every lookup. The fakes share only the call log.
        corvane::ObjectRegistry::Register("Document.clsMain", [] { return std::make_shared<FakeModule>("Document"); });
        corvane::ObjectRegistry::Register("Transport.clsMain", [] { return std::make_shared<FakeModule>("Transport"); });
        corvane::ObjectRegistry::Register("CFDI3.clsMain", [] { return std::make_shared<FakeStamping>(); });
        // Read after the engine exists. driver() makes its employees belong to this entity.
        own = db.engine().OwnedBusinessEntityID();
        // The transfer module: the host's document module (3), as the host's set-up makes
        // it the one for type 44.
    }
    void TearDown() override { transport::SetEngine(nullptr); }

    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    int exec(const QString& sql, const corvane::Params& p = {}) { return corvane::test::FixtureSql(db.dl(), sql, p); }
    // A plain read, outside any claim or transaction of FixtureSql.
    Variant scalar(const QString& sql, const corvane::Params& p = {}) { return db.dl().ExecuteScalar(sql, p); }
    int count(const QString& table, const QString& where = "1=1", const corvane::Params& p = {}) {
        // table and where are pasted into the SQL text; only the values in p are bound.
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toLong();
    }
    // last_insert_rowid is per connection, so it is valid only while every insert goes through
    // db.dl(), and it must be read right after the insert whose id is wanted. After an UPDATE it
    // can return the id of a claim row that FixtureSql inserted.
    int32_t lastId() { return scalar("SELECT last_insert_rowid()").toLong(); }

    // Row counts of every table a transfer may write.
    QMap<QString, int> rowCounts() {
        QMap<QString, int> m;
        // Comparing two of these maps checks every listed table's count at once. Tests compare
        // snapshots taken before and after a run to show that nothing was written.
        for (const char* t : {"docDocument", "docDocumentCFD", "docDocumentItem", "orgProduct", "cEstrava", "orgAddress",
                              "orgAddressDetail", "docTransport", "docTransportUbicacion", "docTransportMercancia",
                              "docTransportFigura", "docTransportAutotransporte", "engFolioSerie"})
            m[t] = count(t);
        return m;
    }
    static QStringList boxTexts() {
        QStringList t;
        // Lists each box as "title: text", in the order the boxes were recorded.
        for (const auto& b : corvane::Boxes::Shown()) t << b.title + ": " + b.text;
        return t;
    }

    int32_t address(const QString& street) {
        // Zip code 76000 and country 412/MEX are fixed; only the street varies, and tests use it
        // to tell addresses apart.
        exec("INSERT INTO orgAddressDetail (Street, ZipCode, CountryID, CountryCode) VALUES (?, '76000', 412, 'MEX')",
             {Variant(street)});
        return lastId();
    }
    // A business entity with its RFC and, when given, delivery and fiscal addresses.
    int32_t entity(const QString& name, int32_t delivery = 0, int32_t fiscal = 0) {
        exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES (?, 412)", {Variant(name)});
        const int32_t id = lastId();
        // The RFC is "RFC" followed by the entity id, so entity 7 gets "RFC7". An address left at
        // 0 is stored as 0, not NULL.
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber, AddressDeliveryDetailID, "
             "AddressFiscalDetailID) VALUES (?, ?, ?, ?)",
             {Variant(id), Variant(QString("RFC%1").arg(id)), Variant(delivery), Variant(fiscal)});
        return id;
    }
    int32_t depot(const QString& name, int32_t addressDetail) {
        exec("INSERT INTO orgDepot (DepotName, AddressDetailID) VALUES (?, ?)", {Variant(name), Variant(addressDetail)});
        return lastId();
    }
    int32_t document(int32_t type, int32_t recipient, int32_t be, const QString& more = QString(),
                     const corvane::Params& values = {}) {
        // values follow type, recipient and entity, in the order of the column names in more. For
        // example, more "VehicleID, DepotID" with two values gives five columns and five marks,
        // then ModuleID 3 and a fixed date. The number of names must equal the number of values.
        corvane::Params p{Variant(type), Variant(recipient), Variant(be)};
        p.insert(p.end(), values.begin(), values.end());
        QString cols = "DocumentTypeID, DocRecipientID, BusinessEntityID", marks = "?, ?, ?";
        for (const QString& c : more.split(',', Qt::SkipEmptyParts)) {
            cols += ", " + c.trimmed();
            marks += ", ?";
        }
        exec("INSERT INTO docDocument (" + cols + ", ModuleID, DateDocument) VALUES (" + marks + ", 3, '2024-01-02')", p);
        return lastId();
    }
    int32_t line(int32_t doc, int n, const Variant& product, const QString& key, const QString& description, double qty) {
        // UnitPrice is fixed at 10. A line without a product passes an empty-string Variant as its
        // product.
        exec("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, "
             "UnitPrice) VALUES (?, ?, ?, ?, ?, ?, 10)",
             {Variant(doc), Variant(int32_t(n)), product, Variant(key), Variant(description), Variant(qty)});
        return lastId();
    }
    int32_t product(const QString& key, const QString& name, int32_t type = 1, double weight = 0,
                    const QString& hazardous = "No") {
        // The dimensions are fixed: width 12.5, height 20, length 30. Only the type, key, name,
        // weight and hazard mark vary.
        exec("INSERT INTO orgProduct (ProductTypeID, ProductKey, ProductName, Unit, CurrencyID, ClaveProdServ, "
             "ClaveUnidad, TaxTypeID, ProductWidth, ProductHeight, ProductLength, ProductWeight, MaterialPeligroso) "
             "VALUES (?, ?, ?, 'Pieza', 3, '24101500', 'H87', 5, 12.5, 20, 30, ?, ?)",
             {Variant(type), Variant(key), Variant(name), Variant(weight), Variant(hazardous)});
        return lastId();
    }
    int32_t vehicle(const QString& name, int16_t sub, const QString& plate) {
        // The plate is written both as the vehicle's plate and as its trailer plate.
        exec("INSERT INTO orgVehicle (VehicleName, ViaTransporteID, SubViaTransporteID, PlateNumber, "
             "AutotransporteConfigVehicular, AutotransporteSubTipoRem, AutotransporteRemolquePlaca, "
             "AutotransportePermSCT, AutotransporteAseguraRespCivil, AutotransportePrimaSeguro) "
             "VALUES (?, 1, ?, ?, 'C2', 'CTR004', ?, 'TPAF01', 'Seguros MX', 1500)",
             {Variant(name), Variant(int32_t(sub)), Variant(plate), Variant(plate)});
        return lastId();
    }
    // An employee with a licence and a main address.
    int32_t driver(const QString& first, const QString& last) {
        exec("INSERT INTO orgContact (FirstName, LastNameFather, CountryCityzenshipID) VALUES (?, ?, 412)",
             {Variant(first), Variant(last)});
        const int32_t id = lastId();
        exec("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, 'XAXX010101000')", {Variant(id)});
        // The contact becomes an employee of own, so own must already be set by SetUp.
        exec("INSERT INTO orgEmployee (BusinessEntityID, ContactID) VALUES (?, ?)", {Variant(own), Variant(id)});
        exec("INSERT INTO orgIdentificationKey (ContactID, IdentificationName, IdentificationValue) VALUES "
             "(?, 'Licencia Manejo', 'LIC-77')",
             {Variant(id)});
        // Gives the driver a main address, with IsMainAddress -1 and address type 1, on the street
        // "Calle del chofer".
        const int32_t home = address("Calle del chofer");
        exec("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, IsMainAddress) VALUES (?, ?, 1, -1)",
             {Variant(id), Variant(home)});
        return id;
    }

    // Built with the fixture, before SetUp, with the large catalogues left out.
    corvane::test::TestDatabase db;
    int32_t own = 0;
};

}  // namespace transfer_test
