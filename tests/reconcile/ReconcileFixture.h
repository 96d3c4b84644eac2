/*
 * A gtest fixture that points the transport engine at a per-test database, trims the country,
 * container and document-module catalogues to known rows, and offers small SQL helpers plus
 * builders for host rows and waybill objects. SetUp installs the engine before any reconciliation
 * call can reach it, and TearDown clears it again. The host-row builders read each new id through
 * last_insert_rowid, so every id has to be read before the next insert on that connection.
 * fullWaybill builds a document from addUbicacion and addFigura, and rowCounts takes a snapshot of
 * the host tables so two runs can be compared.
 */
#pragma once
// A fresh database from the real schema with the host catalogues the reconciliation reads,
// and helpers to build a waybill and read what was written.
#include <gtest/gtest.h>

#include <QMap>

#include "ModuleEngine.h"
#include "Reconciliation.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace corvane {
// gtest calls this to print a Variant in a failure message; null is tested before empty, so a null
// value prints as "Null" even if it would also count as empty.
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << (v.isNull() ? "Null" : v.isEmpty() ? "Empty" : '"' + v.text().toStdString() + '"');
}
}  // namespace corvane

namespace reconcile_test {

using corvane::Variant;
using namespace transport;

// A live contact with its citizenship and, when given, its RFC (written as a fixture is, the
// contact claimed for its RFC row).
inline int32_t hostContact(corvane::test::TestDatabase& db, const QString& first, const QString& father, const QString& rfc,
                    int32_t country) {
    // Unlike the fixture's exec, this first insert goes through ExecuteNonQuery directly; only the
    // RFC row below is written with FixtureSql.
    db.dl().ExecuteNonQuery("INSERT INTO orgContact (FirstName, LastNameFather, CountryCityzenshipID) VALUES (?, ?, ?)",
                            {Variant(first), Variant(father), Variant(country)});
    // Read immediately, before the optional RFC insert, which would otherwise replace the last
    // inserted row id.
    const int32_t id = db.dl().ExecuteScalar("SELECT last_insert_rowid()").toLong();
    // An empty rfc leaves the contact with no orgContactMainInfo row at all.
    if (!rfc.isEmpty())
        corvane::test::FixtureSql(db.dl(), "INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, ?)",
                                  {Variant(id), Variant(rfc)});
    return id;
}

class ReconcileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the catalogue edits and before any test body runs; TearDown resets it
        // to nullptr so no later code keeps this fixture's engine.
        transport::SetEngine(&db.engine());
        // Small catalogues of their own instead of the shipped SAT ones ("ZZZ" is a code they lack).
        exec("DELETE FROM engRefCountry WHERE CountryID <> 412");
        exec("DELETE FROM engRefCombo WHERE cboGroupName = 'CartaPorte_ContenedorMaritimo'");
        exec("INSERT INTO engRefCountry (CountryID, CountryName, ISO3, ISO2) VALUES (200, 'Estados Unidos', 'USA', 'US')");
        // Document modules of the fixture's own instead of the host's.
        exec("DELETE FROM docDocumentMainParameter");
        // Only these two modules remain, so a document with ModuleID 30 or 31 resolves against
        // these type ids and no others.
        exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID) VALUES (30, 44), (31, 1)");
        exec("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, Autonomia, "
             "AutonomiaCode, Municipality, MunicipalityCode) VALUES (412, '76000', 'Querétaro', 'QUE', 'Centro', "
             "'0001', 'Santiago', '01', 'Querétaro', '014')");
        // Two container types, each with its Custom1 code, replacing every shipped row of that
        // group deleted above.
        exec("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1) VALUES "
             "('CartaPorte_ContenedorMaritimo', 7, 'Contenedor de 20 pies', 'CM001'), "
             "('CartaPorte_ContenedorMaritimo', 8, 'Contenedor de 40 pies', 'CM002')");
    }
    void TearDown() override { transport::SetEngine(nullptr); }

    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    int exec(const QString& sql, const corvane::Params& p = {}) { return corvane::test::FixtureSql(db.dl(), sql, p); }
    Variant scalar(const QString& sql, const corvane::Params& p = {}) { return db.dl().ExecuteScalar(sql, p); }
    // The table and where text are spliced into the statement and only the values in p are bound;
    // the default "1=1" counts every row.
    int count(const QString& table, const QString& where = "1=1", const corvane::Params& p = {}) {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toLong();
    }
    // Valid only directly after the insert whose id is wanted, on the same connection.
    int32_t lastId() { return scalar("SELECT last_insert_rowid()").toLong(); }

    // Row counts of every host table the reconciliation may write.
    QMap<QString, int> rowCounts() {
        QMap<QString, int> m;
        for (const char* t : {"orgBusinessEntity", "orgBusinessEntityMainInfo", "orgAddressDetail", "orgAddress", "cEstrava",
                              "orgVehicle", "orgContact", "orgContactMainInfo", "orgIdentificationKey", "orgEmployee"})
            m[t] = count(t);
        return m;
    }
    // Collects the titles of the boxes recorded as shown, in the order Shown returns them.
    static QStringList boxTitles() {
        QStringList t;
        for (const auto& b : corvane::Boxes::Shown()) t << b.title;
        return t;
    }

    // A live business entity with its main info (RFC) and one named address.
    int32_t hostEntity(const QString& name, const QString& rfc, const QString& addressName = QString(),
                       const QString& street = QString()) {
        // Every host entity is created with CountryID 412; any other country would need its own
        // insert.
        exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES (?, 412)", {Variant(name)});
        const int32_t id = lastId();
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, ?)",
             {Variant(id), Variant(rfc)});
        // ContactID 0 attaches the address to the entity alone.
        if (!addressName.isEmpty()) hostAddress(id, 0, addressName, street);
        return id;
    }
    // Writes the detail row first, then the orgAddress that links it as AddressTypeID 2 with
    // IsMainAddress -1, and returns the detail id, not the orgAddress id.
    int32_t hostAddress(int32_t entity, int32_t contact, const QString& name, const QString& street) {
        exec("INSERT INTO orgAddressDetail (Street, ZipCode, CityCode, CountryID, CountryCode) VALUES (?, '76000', "
             "'OLD', 412, 'MEX')",
             {Variant(street)});
        const int32_t detail = lastId();
        exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
             "IsMainAddress) VALUES (?, ?, ?, 2, ?, -1)",
             {Variant(entity), Variant(contact), Variant(detail), Variant(name)});
        return detail;
    }
    int32_t hostVehicle(const QString& name, int via, int subVia, const QString& extraColumns = QString(),
                        const corvane::Params& extra = {}) {
        // The three fixed values come first, so the extra values must follow extraColumns in the
        // same order.
        corvane::Params p{Variant(name), Variant(int32_t(via)), Variant(int32_t(subVia))};
        p.insert(p.end(), extra.begin(), extra.end());
        QString marks;
        // One ", ?" is added for each extra value; for example "PlateNumber" with {"PLT1"} gives
        // VALUES (?, ?, ?, ?). extraColumns must name exactly as many columns as extra holds.
        for (size_t i = 0; i < extra.size(); ++i) marks += ", ?";
        exec("INSERT INTO orgVehicle (VehicleName, ViaTransporteID, SubViaTransporteID" +
                 (extraColumns.isEmpty() ? QString() : ", " + extraColumns) + ") VALUES (?, ?, ?" + marks + ")",
             p);
        return lastId();
    }

    std::shared_ptr<clsUbicacion> addUbicacion(clsCartaPorte& doc, const QString& tipo, const QString& rfc,
                                               const QString& nombre) {
        auto u = doc.Ubicaciones()->Add("IDNew");
        u->TipoUbicacion = tipo;
        u->RFCRemitenteDestinatario = rfc;
        u->NombreRemitenteDestinatario = nombre;
        // These address values match the engRefCountryAddress row seeded in SetUp: zip 76000,
        // state QUE, colonia 0001.
        u->Domicilio()->Calle = "Av. Juárez";
        u->Domicilio()->CodigoPostal = "76000";
        u->Domicilio()->EstadoCode = "QUE";
        u->Domicilio()->ColoniaCode = "0001";
        return u;
    }
    std::shared_ptr<clsFiguraTransporte> addFigura(clsCartaPorte& doc, int32_t tipo, const QString& rfc,
                                                   const QString& nombre) {
        auto f = doc.FigurasTransporte()->Add("IDNew");
        f->TipoFiguraID = tipo;
        f->RFCFigura = rfc;
        f->NombreFigura = nombre;
        // Zip 01000 has no row in the seeded address catalogue, unlike the location addresses.
        f->Domicilio()->Calle = "Insurgentes";
        f->Domicilio()->CodigoPostal = "01000";
        return f;
    }
    // A waybill that names something for every step.
    std::shared_ptr<clsCartaPorte> fullWaybill() {
        // The destination is given an empty RFC, there is one trailer keyed "ID1" and one
        // container, and the figures are created with TipoFiguraID 1 and 2.
        auto doc = std::make_shared<clsCartaPorte>();
        addUbicacion(*doc, "Origen", "AAA010101AAA", "Remitente");
        addUbicacion(*doc, "Destino", "", "Destinatario");
        auto m = doc->Mercancias()->Add("IDNew");
        m->Dimensiones = "30/20/10cm";
        m->DetalleMercancia()->PesoBruto = 12;
        m->DetalleMercancia()->PesoNeto = 10;
        auto a = doc->Mercancias()->Autotransporte();
        a->NombreVehiculo = "Torton 1";
        a->Remolques()->Add("ID1")->Nombre = "Caja 1";
        auto mar = doc->Mercancias()->TransporteMaritimo();
        mar->NombreEmbarc = "Estrella";
        mar->LineaNaviera = "Naviera del Golfo";
        mar->Contenedores()->Add("IDNew")->NombreContenedor = "MSCU1234567";
        addFigura(*doc, 1, "PEPJ800101AB1", "Juan Pérez López");
        addFigura(*doc, 2, "TRA010101AAA", "Transportes SA");
        return doc;
    }

    // A member, so it is built before SetUp runs and is destroyed together with the fixture.
    corvane::test::TestDatabase db;
};

}  // namespace reconcile_test
