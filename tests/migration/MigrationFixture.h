/*
 * Gives each migration test a fresh database and wires the transport module to it. SetUp and
 * TearDown attach and detach the module's engine and clear the recorded message boxes. addModel
 * and addField build an addenda model; each field's item id and module type are remembered under
 * its reference, so set() can store a value for an owner without looking them up. The host-row
 * helpers insert documents, lines, products, addresses, companies, contacts and vehicles and
 * return their new ids. run() lends the module another engine only while one migration runs.
 * addField attaches to whichever model addModel created last, so addModel, or standardModel, must
 * come first.
 */
#pragma once
// A fresh database with an addenda model of the kept road waybills, the host rows its
// values point at, and helpers to store values and read what the migration wrote.
#include <gtest/gtest.h>

#include <QMap>

#include "Migration.h"
#include "MigrationMap.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

namespace corvane {
// gtest finds this overload by argument lookup and uses it in failure messages, so a Null, an
// Empty and a text Variant each print differently rather than as raw bytes.
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << (v.isNull() ? "Null" : v.isEmpty() ? "Empty" : '"' + v.text().toStdString() + '"');
}
}  // namespace corvane

namespace migration_test {

using corvane::Variant;
using namespace transport;

// Module types of the owners of stored values.
constexpr int kDocumento = 2, kProducto = 3, kPartida = 4, kVehiculo = 6;

class MigrationTest : public ::testing::Test {
protected:
    // Module code under test reaches the database through the engine set here, so every test talks
    // to its own fresh database and starts with no recorded boxes.
    void SetUp() override {
        transport::SetEngine(&db.engine());
        corvane::Boxes::Reset();
    }
    // Leaves the module holding no engine once the test ends, and drops the boxes this test
    // recorded.
    void TearDown() override {
        transport::SetEngine(nullptr);
        corvane::Boxes::Reset();
    }

    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    int exec(const QString& sql, const corvane::Params& p = {}) { return corvane::test::FixtureSql(db.dl(), sql, p); }
    Variant scalar(const QString& sql, const corvane::Params& p = {}) { return db.dl().ExecuteScalar(sql, p); }
    // The table and the filter are pasted into the SQL and only p is bound; the default "1=1"
    // counts every row of the table.
    int count(const QString& table, const QString& where = "1=1", const corvane::Params& p = {}) {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toLong();
    }
    // last_insert_rowid belongs to the whole connection, so it must be read right after the insert
    // whose id is wanted, with no other insert in between.
    int32_t lastId() { return scalar("SELECT last_insert_rowid()").toLong(); }
    // Titles come in the order the boxes were shown, so a test can compare the whole sequence.
    static QStringList boxTitles() {
        QStringList t;
        for (const auto& b : corvane::Boxes::Shown()) t << b.title;
        return t;
    }

    // The model and its fields, each field under its reference.
    int32_t addModel(const QString& name = migration::kModelName) {
        // Activado -1 is nonzero and TipoModeloID is 3, so the model passes both the Activado<>0
        // filter and the TipoModeloID=3 filter of the load queries.
        exec("INSERT INTO engAddendaDefinicion (NombreModelo, TipoModeloID, Activado) VALUES (?, 3, -1)", {Variant(name)});
        // Kept in model so that every later addField attaches its item to this model.
        return model = lastId();
    }
    int32_t addField(const QString& reference, int moduleType) {
        // NombreCampo and Referencia both take the reference. Orden is the count of remembered
        // fields plus one, so it keeps rising across models, and a reference added twice reuses
        // the same Orden.
        exec("INSERT INTO engAddendaDefinicionItem (AddendaDefinicionID, ModuleTypeID, NombreCampo, Referencia, Orden) "
             "VALUES (?, ?, ?, ?, ?)",
             {Variant(model), Variant(int32_t(moduleType)), Variant(reference), Variant(reference),
              Variant(int32_t(fields.size() + 1))});
        // Both lastId calls come right after the same insert, so the stored id and the returned id
        // agree.
        fields[reference] = {lastId(), moduleType};
        return lastId();
    }
    // The model of the kept waybills with every field the migration reads.
    void standardModel() {
        // Adds the 48 fields in this order, so Orden runs 1–23 for the document fields, 24–28 for
        // products, 29–42 for lines and 43–48 for vehicles, provided no field was added before.
        addModel();
        for (const char* r :
             {"TranspInternac", "EntradaSalidaMerc", "PaisOrigenDestinoID", "FechaHoraSalida", "FechaHoraLlegada",
              "CartaPorte_RemitenteID", "CartaPorte_DestinatarioID", "CartaPorte_TipoDomicilioOrigenID",
              "CartaPorte_TipoDomicilioDestinoID", "TotalDistRec", "CartaPorte_AutotransporteID", "AseguraMedAmbiente",
              "PolizaMedAmbiente", "AseguraCarga", "PolizaCarga", "PrimaSeguro", "CartaPorte_RemolqueID",
              "CartaPorte_RemolqueID2", "CartaPorte_OperadorID", "CartaPorte_PropietarioID", "CartaPorte_ArrendatarioID",
              "ParteTransportePropietario", "ParteTransporteArrendatario"})
            addField(r, kDocumento);
        for (const char* r : {"FraccionArancelaria", "MaterialPeligroso", "CveMaterialPeligroso", "Embalaje", "DescripEmbalaje"})
            addField(r, kProducto);
        for (const char* r : {"Dimensiones", "PesoEnKg", "Moneda", "UUIDComercioExt", "ValorMercancia"}) addField(r, kPartida);
        // Each line reference comes in three numbered copies, for example
        // NumeroGuiaIdentificacion1 to NumeroGuiaIdentificacion3, which makes nine fields.
        for (int i = 1; i <= 3; ++i)
            for (const char* r : {"NumeroGuiaIdentificacion", "DescripGuiaIdentificacion", "PesoGuiaIdentificacion"})
                addField(r + QString::number(i), kPartida);
        for (const char* r : {"PermSCT", "NumPermisoSCT", "ConfigVehicular", "AseguraRespCivil", "PolizaRespCivil", "SubTipoRem"})
            addField(r, kVehiculo);
    }
    // The model, a product and a sender with its address of type 2: what most documents use.
    void standardHost() {
        standardModel();
        prod = product("1010101");
        sender = entity("Remitente SA", "REM010101AAA");
        // The sender's address is linked with contact 0, address type 2 and the main-address flag
        // set.
        link(address("Av. Juárez", Variant(int32_t(412)), "MEX"), sender, 0, 2, true);
    }
    void set(const QString& reference, int32_t owner, const QString& value) {
        // QMap::value returns a default pair (0, 0) for a reference that was never added, and the
        // assertion below catches it.
        const auto f = fields.value(reference);
        // ASSERT in a void helper ends only this helper. The test then goes on, with the failure
        // recorded and no value stored.
        ASSERT_GT(f.first, 0) << reference.toStdString();
        // The ID column holds the owner, whose kind (document, product, line or vehicle) is given
        // by the field's module type.
        exec("INSERT INTO orgAddendaValor (ID, ModuleTypeID, AddendaDefinicionItemID, Valor) VALUES (?, ?, ?, ?)",
             {Variant(owner), Variant(int32_t(f.second)), Variant(f.first), Variant(value)});
    }

    // Host rows.
    int32_t document(int type, const QString& date, const QString& deletedOn = QString(), int deletedBy = 0) {
        // A null date stores Null, but an empty non-null date stores an empty text. An empty
        // deletedOn or a deletedBy of 0 stores Null, so document(5, "2022-01-01") gives a row that
        // is not deleted.
        exec("INSERT INTO docDocument (DocumentTypeID, DateDocument, DeletedOn, DeletedBy) VALUES (?, ?, ?, ?)",
             {Variant(int32_t(type)), date.isNull() ? Variant::Null() : Variant(date),
              deletedOn.isEmpty() ? Variant::Null() : Variant(deletedOn),
              deletedBy ? Variant(int32_t(deletedBy)) : Variant::Null()});
        return lastId();
    }
    int32_t line(int32_t doc, int32_t product, double quantity, bool consignment, bool deleted = false) {
        // The consignment flag is stored as -1 or 0. A deleted line gets a fixed DeletedOn, while
        // a live one gets Null.
        exec("INSERT INTO docDocumentItem (DocumentID, ProductID, ProductKey, Description, Quantity, IsConsignmentNote, "
             "DeletedOn) VALUES (?, ?, 'P-1', 'Tornillos', ?, ?, ?)",
             {Variant(doc), Variant(product), Variant(quantity), Variant(int32_t(consignment ? -1 : 0)),
              deleted ? Variant("2022-01-01 00:00:00") : Variant::Null()});
        return lastId();
    }
    int32_t product(const QString& claveProdServ) {
        exec("INSERT INTO orgProduct (ProductKey, ProductName, Unit, ClaveProdServ, ClaveUnidad) VALUES ('P-1', "
             "'Tornillos', 'Pieza', ?, 'H87')",
             {Variant(claveProdServ)});
        return lastId();
    }
    // countryId is a Variant so that a test can store Null in place of a country.
    int32_t address(const QString& street, const Variant& countryId, const QString& countryCode = "MEX") {
        exec("INSERT INTO orgAddressDetail (Street, ExtNumber, ZipCode, City, CityCode, Municipality, StateProvince, "
             "StateProvinceCode, CountryID, CountryCode) VALUES (?, '10', '76000', 'Centro', '0001', 'Querétaro', "
             "'Querétaro', 'QUE', ?, ?)",
             {Variant(street), countryId, Variant(countryCode)});
        return lastId();
    }
    void link(int32_t detail, int32_t entity, int32_t contact, int type, bool main) {
        // IsMainAddress is written as -1 for main and 0 otherwise, the same convention as the
        // other flags here.
        exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
             "IsMainAddress) VALUES (?, ?, ?, ?, 'Dirección', ?)",
             {Variant(entity), Variant(contact), Variant(detail), Variant(int32_t(type)), Variant(int32_t(main ? -1 : 0))});
    }
    int32_t entity(const Variant& name, const QString& rfc) {
        // A company of no name is one stored before a company needed one: made named, then
        // its name taken away as a file written before the rules held it.
        const bool nameless = name.isNull() || name.text().trimmed().isEmpty();
        // Every company gets CountryID 412. A nameless one is first inserted as "Antigua", so the
        // insert itself goes through.
        exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES (?, 412)", {nameless ? Variant("Antigua") : name});
        const int32_t id = lastId();
        if (nameless)
            corvane::test::WithoutRules(db.dl(), "UPDATE orgBusinessEntity SET OfficialName=? WHERE BusinessEntityID=?",
                                        {name, Variant(id)});
        // The RFC is stored twice, as the main official number and as an identification key of
        // type 1.
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)",
             {Variant(id), Variant(rfc)});
        exec("INSERT INTO orgIdentificationKey (BusinessEntityID, IdentificationTypeID, IdentificationValue) "
             "VALUES (?, 1, ?)",
             {Variant(id), Variant(rfc)});
        return id;
    }
    int32_t contact(const QString& first, const QString& last, const QString& rfc, const QString& licence) {
        exec("INSERT INTO orgContact (FirstName, LastNameFather) VALUES (?, ?)", {Variant(first), Variant(last)});
        const int32_t id = lastId();
        exec("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, ?)", {Variant(id), Variant(rfc)});
        // The contact's RFC is stored under identification type 2 and its licence under type 5,
        // beside the official number in its main info.
        exec("INSERT INTO orgIdentificationKey (ContactID, IdentificationTypeID, IdentificationValue) VALUES (?, 2, ?)",
             {Variant(id), Variant(rfc)});
        exec("INSERT INTO orgIdentificationKey (ContactID, IdentificationTypeID, IdentificationValue) VALUES (?, 5, ?)",
             {Variant(id), Variant(licence)});
        return id;
    }
    int32_t vehicle(const Variant& name, int subVia, const QString& plate, int model = 0) {
        // ViaTransporteID is always 1 here. A model of 0 stores Null.
        exec("INSERT INTO orgVehicle (VehicleName, ViaTransporteID, SubViaTransporteID, PlateNumber, Model) "
             "VALUES (?, 1, ?, ?, ?)",
             {name, Variant(int32_t(subVia)), Variant(plate), model ? Variant(int32_t(model)) : Variant::Null()});
        return lastId();
    }

    // Runs a fresh migration as the host does, as the administrator or another user (whose
    // engine the module then holds, as in that user's host).
    migration::MigrationRun run(corvane::CorvaneLib* as = nullptr) {
        corvane::CorvaneLib& engine = as ? *as : db.engine();
        // Lets the migration reach the given engine through the module as well as through the run
        // object.
        transport::SetEngine(&engine);
        migration::MigrationRun r(engine);
        r.Run();
        // Points the module back at the database's own engine even when another user's engine ran,
        // so the helpers that follow read through the usual one.
        transport::SetEngine(&db.engine());
        return r;
    }
    int32_t transportOf(int32_t doc) {
        return scalar("SELECT TransportID FROM docTransport WHERE DocumentID=?", {Variant(doc)}).toLong();
    }
    Variant transportColumn(int32_t doc, const QString& column) {
        return scalar("SELECT " + column + " FROM docTransport WHERE DocumentID=?", {Variant(doc)});
    }
    bool modelActive() {
        // Checks only that the model is not soft-deleted. Activado is not looked at.
        return scalar("SELECT DeletedOn FROM engAddendaDefinicion WHERE AddendaDefinicionID=?", {Variant(model)}).isNull();
    }

    corvane::test::TestDatabase db;
    int32_t model = 0;
    // Zero until standardHost fills them.
    int32_t prod = 0, sender = 0;  // of standardHost
    // Filled by addField and read by set(). Because it is never cleared between models, the Orden
    // numbering keeps counting.
    QMap<QString, std::pair<int32_t, int>> fields;  // reference -> (item, module type)
};

}  // namespace migration_test
