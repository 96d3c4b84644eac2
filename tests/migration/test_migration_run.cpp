// The migration run over a small host: two invoices with consignment-note lines and one
// deleted document, each becoming a stored road waybill; reruns, failures of one
// document, and host rows with Nulls where values belong.
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

#include "ChildRuns.h"
#include "HostWindow.h"
#include "MigrationFixture.h"
#include "RunProgress.h"

namespace migration_test {
namespace {

class MigrationRunTest : public MigrationTest {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        standardHost();
        receiver = entity("Destinatario SA", "DES010101AAA");
        receiverAddress = address("Calle 5", Variant(int32_t(412)), "");
        link(receiverAddress, receiver, 0, 3, false);
        truck = vehicle("Torton 1", 1, "ABC123", 2020);
        trailer = vehicle("Caja 1", 2, "TR1");
        op = contact("Juan", "Pérez", "PEPJ800101AB1", "LIC-1");
        link(address("Insurgentes", Variant(int32_t(412))), 0, op, 1, true);
        owner = entity("Propietario SA", "PRO010101AAA");
        link(address("Reforma", Variant(int32_t(412))), owner, 0, 1, true);

        inv1 = document(5, "2022-03-01 10:00:00");
        lineA = line(inv1, prod, 2, true);
        lineB = line(inv1, prod, 3, false);
        lineC = line(inv1, prod, 0, true);
        set("TranspInternac", inv1, "No");
        set("FechaHoraSalida", inv1, "2022-03-01T08:30:45");
        set("FechaHoraLlegada", inv1, "2022-03-02 18:00:00");
        set("CartaPorte_RemitenteID", inv1, QString::number(sender));
        set("CartaPorte_DestinatarioID", inv1, QString::number(receiver));
        set("CartaPorte_TipoDomicilioOrigenID", inv1, "2");
        set("CartaPorte_TipoDomicilioDestinoID", inv1, "3");
        set("TotalDistRec", inv1, "350.5");
        set("CartaPorte_AutotransporteID", inv1, QString::number(truck));
        set("AseguraCarga", inv1, "Seguros MX");
        set("PolizaCarga", inv1, "PC-1");
        set("PrimaSeguro", inv1, "1200.5");
        set("CartaPorte_RemolqueID", inv1, QString::number(trailer));
        set("CartaPorte_OperadorID", inv1, QString::number(op));
        set("CartaPorte_PropietarioID", inv1, QString::number(owner));
        set("ParteTransportePropietario", inv1, "PT01");
        set("PermSCT", truck, "TPAF01");
        set("ConfigVehicular", truck, "C2");
        set("AseguraRespCivil", truck, "Qualitas");
        set("SubTipoRem", trailer, "CTR004");
        set("Embalaje", prod, "4G");
        set("Dimensiones", lineA, "30/20/10cm");
        set("PesoEnKg", lineA, "12.5");
        set("ValorMercancia", lineA, "1000");
        set("NumeroGuiaIdentificacion1", lineA, "G1, G2");
        set("DescripGuiaIdentificacion1", lineA, "Caja");
        set("PesoGuiaIdentificacion1", lineA, "6");

        // The second invoice stores no TranspInternac; its sender is its own.
        inv2 = document(5, "2022-03-02 09:00:00");
        lineE = line(inv2, prod, 5, true);
        sender2 = entity("Remitente Dos", "RED010101AAA");
        set("FechaHoraSalida", inv2, "2022-03-02 07:15:00");
        set("CartaPorte_RemitenteID", inv2, QString::number(sender2));
        set("CartaPorte_AutotransporteID", inv2, QString::number(truck));

        // A deleted transfer keeps its consignment lines.
        gone = document(44, "2022-04-01 08:00:00", "2022-04-02 11:22:33", 7);
        lineG = line(gone, prod, 1, true);
        set("EntradaSalidaMerc", gone, "Salida");

        set("TranspInternac", 999, "No");  // an owner that is no commercial document
    }

    // Row counts of every table the run writes.
    QMap<QString, int> counts() {
        QMap<QString, int> m;
        for (const char* t : {"docTransport", "docTransportUbicacion", "docTransportMercancia", "docTransportMercanciaGuia",
                              "docTransportAutotransporte", "docTransportFigura", "docTransportFiguraParte", "cEstrava",
                              "orgBusinessEntity", "orgAddressDetail", "orgContact", "orgVehicle"})
            m[t] = count(t);
        m["lineas borradas"] = count("docDocumentItem", "DeletedOn is not Null");
        return m;
    }
    Variant lineDeletedBy(int32_t l) {
        return scalar("SELECT DeletedBy FROM docDocumentItem WHERE DocumentItemID=?", {Variant(l)});
    }

    int32_t sender2 = 0, receiver = 0, receiverAddress = 0, truck = 0, trailer = 0, op = 0, owner = 0;
    int32_t inv1 = 0, inv2 = 0, gone = 0, lineA = 0, lineB = 0, lineC = 0, lineE = 0, lineG = 0;
};

TEST_F(MigrationRunTest, EachDocumentBecomesAStoredRoadWaybill) {
    const auto r = run();
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
    EXPECT_EQ(r.Migrated(), (QList<int32_t>{inv1, inv2, gone}));
    EXPECT_FALSE(modelActive());
    ASSERT_EQ(count("docTransport"), 3);

    const int32_t t1 = transportOf(inv1);
    EXPECT_EQ(transportColumn(inv1, "TransportDescription").text(), "Documento migrado");
    EXPECT_EQ(transportColumn(inv1, "TransportDate").text(), "2022-03-01 10:00:00");
    EXPECT_EQ(transportColumn(inv1, "TranspInternac").toLong(), 0);
    EXPECT_EQ(transportColumn(inv1, "ViaTranspNacAutotransporte").toLong(), 1);
    EXPECT_EQ(transportColumn(inv1, "TotalDistRec").text(), "350.50");
    EXPECT_EQ(transportColumn(inv1, "MercanciasUnidadPeso").text(), "KGM");
    EXPECT_TRUE(transportColumn(inv1, "DeletedOn").isNull());

    // Origin and destination.
    auto ubic = [&](const QString& tipo, const QString& column) {
        return scalar("SELECT " + column + " FROM docTransportUbicacion WHERE TransportID=? AND TipoUbicacion=?",
                      {Variant(t1), Variant(tipo)});
    };
    EXPECT_EQ(ubic("Origen", "FechaHoraSalidaLlegada").text(), "2022-03-01 08:30:45");  // its seconds, as stored
    EXPECT_EQ(ubic("Origen", "NombreRemitenteDestinatario").text(), "Remitente SA");
    EXPECT_EQ(ubic("Origen", "RFCRemitenteDestinatario").text(), "REM010101AAA");
    EXPECT_EQ(ubic("Origen", "ResidenciaFiscal").text(), "MEX");
    EXPECT_EQ(ubic("Origen", "BusinessEntityID").toLong(), sender);
    EXPECT_EQ(ubic("Origen", "TipoTransporteID").toLong(), 1);
    EXPECT_GT(ubic("Origen", "UbicacionID").toLong(), 0);
    EXPECT_EQ(ubic("Destino", "NombreRemitenteDestinatario").text(), "Destinatario SA");
    EXPECT_EQ(ubic("Destino", "AddressDetailID").toLong(), receiverAddress);  // not the main one, but of the type
    EXPECT_EQ(ubic("Destino", "ResidenciaFiscal").text(), "MEX");             // the catalogue's ISO3
    EXPECT_EQ(ubic("Destino", "DistanciaRecorrida").toDouble(), 350.5);

    // One goods line: the other lines are no consignment note or carry nothing.
    ASSERT_EQ(count("docTransportMercancia", "TransportID=?", {Variant(t1)}), 1);
    auto goods = [&](const QString& column) {
        return scalar("SELECT " + column + " FROM docTransportMercancia WHERE TransportID=?", {Variant(t1)});
    };
    EXPECT_EQ(goods("Cantidad").toDouble(), 2);
    EXPECT_EQ(goods("BienesTransp").text(), "01010101");
    EXPECT_EQ(goods("ClaveUnidad").text(), "H87");
    EXPECT_EQ(goods("Unidad").text(), "Pieza");
    EXPECT_EQ(goods("Embalaje").text(), "4G");
    EXPECT_EQ(goods("PesoEnKg").toDouble(), 12.5);
    EXPECT_EQ(goods("ValorMercancia").toDouble(), 1000);
    EXPECT_EQ(goods("DimensionLongitud").toDouble(), 30);
    EXPECT_EQ(goods("DimensionUnidad").text(), "cm");
    const Variant m1 = goods("TransportMercanciaID");
    EXPECT_EQ(scalar("SELECT group_concat(NumeroGuiaIdentificacion || ':' || DescripGuiaIdentificacion || ':' || "
                     "PesoGuiaIdentificacion, '|') FROM docTransportMercanciaGuia WHERE TransportMercanciaID=?",
                     {m1})
                  .text(),
              "G1:Caja:6.0|G2:Caja:6.0");

    // Road transport with its trailer.
    auto road = [&](const QString& column) {
        return scalar("SELECT " + column + " FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t1)});
    };
    EXPECT_EQ(road("VehicleID").toLong(), truck);
    EXPECT_EQ(road("PermSCT").text(), "TPAF01");
    EXPECT_EQ(road("ConfigVehicular").text(), "C2");
    EXPECT_EQ(road("PlacaVM").text(), "ABC123");
    EXPECT_EQ(road("AnioModeloVM").text(), "2020");
    EXPECT_EQ(road("AseguraRespCivil").text(), "Qualitas");
    EXPECT_EQ(road("AseguraCarga").text(), "Seguros MX");
    EXPECT_EQ(road("PrimaSeguro").toDouble(), 1200.5);
    EXPECT_EQ(road("Remolque1VehicleID").toLong(), trailer);
    EXPECT_EQ(road("Remolque1SubTipoRem").text(), "CTR004");
    EXPECT_EQ(road("Remolque1Placa").text(), "TR1");
    // The second invoice used the same truck: it shares what is stored under the vehicle.
    EXPECT_EQ(scalar("SELECT PermSCT FROM docTransportAutotransporte WHERE TransportID=?", {Variant(transportOf(inv2))})
                  .text(),
              "TPAF01");

    // Operator and owner with its part of transport.
    EXPECT_EQ(scalar("SELECT group_concat(TipoFigura || ':' || NombreFigura || ':' || IFNULL(RFCFigura, '') || ':' || "
                     "IFNULL(NumLicencia, ''), '|') FROM (SELECT * FROM docTransportFigura WHERE TransportID=? "
                     "ORDER BY TransportFiguraID)",
                     {Variant(t1)})
                  .text(),
              "01:Juan Pérez:PEPJ800101AB1:LIC-1|02:Propietario SA:PRO010101AAA:");
    EXPECT_EQ(scalar("SELECT ContactID FROM docTransportFigura WHERE TransportID=? AND TipoFigura='01'", {Variant(t1)})
                  .toLong(),
              op);
    EXPECT_EQ(scalar("SELECT p.ParteTransporte FROM docTransportFiguraParte p JOIN docTransportFigura f ON "
                     "f.TransportFiguraID=p.TransportFiguraID WHERE f.TransportID=? AND f.TipoFigura='02'",
                     {Variant(t1)})
                  .text(),
              "PT01");

    // Without a stored TranspInternac the transport is national.
    EXPECT_EQ(transportColumn(inv2, "TranspInternac").toLong(), 0);
    EXPECT_TRUE(transportColumn(inv2, "EntradaSalidaMerc").isNull());

    // The invoices' consignment-note lines are soft-deleted; other lines and other
    // documents' lines stay.
    for (const int32_t l : {lineA, lineC, lineE}) EXPECT_EQ(lineDeletedBy(l).toLong(), -1) << l;
    EXPECT_TRUE(lineDeletedBy(lineB).isNull());
    EXPECT_TRUE(lineDeletedBy(lineG).isNull());

    // The deleted document's waybill carries its deletion.
    EXPECT_EQ(transportColumn(gone, "DeletedOn").text(), "2022-04-02 11:22:33");
    EXPECT_EQ(transportColumn(gone, "DeletedBy").toLong(), 7);
    EXPECT_EQ(count("docTransportMercancia", "TransportID=?", {Variant(transportOf(gone))}), 1);
}

TEST_F(MigrationRunTest, ASecondRunDoesNothing) {
    run();
    const auto before = counts();
    corvane::Boxes::Reset();
    const auto again = run();
    EXPECT_EQ(again.ModelID(), 0);
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// A run that stopped part-way leaves the model active; the next run must not migrate the
// documents it finished a second time, nor find their invoices without lines.
TEST_F(MigrationRunTest, ARunAfterAPartialOneSkipsTheMigratedDocuments) {
    run();
    exec("UPDATE engAddendaDefinicion SET DeletedOn=Null, DeletedBy=Null");
    const auto before = counts();
    corvane::Boxes::Reset();
    const auto again = run();
    EXPECT_EQ(again.MigratedBefore(), (QList<int32_t>{inv1, inv2, gone}));
    EXPECT_TRUE(again.Skipped().isEmpty());
    EXPECT_TRUE(again.Migrated().isEmpty());
    EXPECT_EQ(counts(), before);
    EXPECT_FALSE(modelActive());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// Consignment-note lines deleted before the run keep who deleted them and when.
TEST_F(MigrationRunTest, LinesDeletedBeforeKeepTheirDeletion) {
    const int32_t before = line(inv1, prod, 4, true);
    exec("UPDATE docDocumentItem SET DeletedOn='2021-01-01 09:00:00', DeletedBy=3 WHERE DocumentItemID=?",
         {Variant(before)});
    run();
    EXPECT_EQ(lineDeletedBy(before).toLong(), 3);
    EXPECT_EQ(scalar("SELECT DeletedOn FROM docDocumentItem WHERE DocumentItemID=?", {Variant(before)}).text(),
              "2021-01-01 09:00:00");
    EXPECT_EQ(lineDeletedBy(lineA).toLong(), -1);
}

// A document that already has a waybill the migration did not make is not migrated, is
// listed for an administrator, who is told of it once (a clerk, who cannot act on it, not
// at all), and keeps the model active until that waybill is gone.
TEST_F(MigrationRunTest, AWaybillMadeOtherwiseIsListedToldOnceToAnAdministratorAndKeepsTheModel) {
    exec("INSERT INTO docTransport (DocumentID, TransportDescription) VALUES (?, 'a mano')", {Variant(inv2)});
    const int32_t byHand = lastId();
    // A deleted one of the deleted document does not block it and keeps its own deletion.
    exec("INSERT INTO docTransport (DocumentID, TransportDescription, DeletedOn, DeletedBy) VALUES (?, 'borrado', "
         "'2021-06-06 06:06:06', 9)",
         {Variant(gone)});
    const int32_t deletedByHand = lastId();
    exec("INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Capturistas')");
    exec("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)");
    corvane::HostEngine clerk(db.path(), 2, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    const auto listed = [&] {
        return scalar("SELECT group_concat(DocumentID || ':' || TransportID || ':' || (ShownOn IS NOT NULL) || ':' || "
                      "IFNULL(ShownBy, ''), '|') FROM docTransportMigracionOmitido")
            .text();
    };
    const QString doc2 = QString::number(inv2) + ":" + QString::number(byHand);

    // A clerk starts first: the document is listed, and the clerk sees no box.
    const auto first = run(&clerk);
    EXPECT_EQ(first.Migrated(), (QList<int32_t>{inv1, gone}));
    EXPECT_EQ(first.Skipped(), QList<int32_t>{inv2});
    EXPECT_TRUE(modelActive());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
    EXPECT_EQ(listed(), doc2 + ":0:");
    EXPECT_EQ(count("docTransport", "DocumentID=?", {Variant(inv2)}), 1);
    EXPECT_TRUE(lineDeletedBy(lineE).isNull());  // the invoice keeps its lines
    EXPECT_EQ(scalar("SELECT DeletedOn || ' ' || DeletedBy FROM docTransport WHERE TransportID=?",
                     {Variant(deletedByHand)})
                  .text(),
              "2021-06-06 06:06:06 9");

    // The administrator's start tells of it once, saying where the list is and what to do.
    const auto second = run();
    EXPECT_EQ(second.MigratedBefore(), (QList<int32_t>{inv1, gone}));
    EXPECT_EQ(second.Skipped(), QList<int32_t>{inv2});
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << boxTitles().join(", ").toStdString();
    const auto box = corvane::Boxes::Last();
    EXPECT_EQ(box.title, "MigracionDatosCCPv2");
    EXPECT_TRUE(box.text.startsWith("El documento " + QString::number(inv2) + " ya tiene el transporte " +
                                    QString::number(byHand)))
        << box.text.toStdString();
    for (const char* says : {"docTransportMigracionOmitido", "este aviso no se repetirá", "elimine el otro transporte"})
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(says))) << says;
    EXPECT_EQ(listed(), doc2 + ":1:1");

    // Later starts, the administrator's and the clerk's, say nothing more.
    for (corvane::CorvaneLib* as : {static_cast<corvane::CorvaneLib*>(&db.engine()),
                                    static_cast<corvane::CorvaneLib*>(&clerk)}) {
        corvane::Boxes::Reset();
        EXPECT_EQ(run(as).Skipped(), QList<int32_t>{inv2});
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
    }
    EXPECT_TRUE(modelActive());

    // Once the administrator has deleted the waybill made by hand, the document migrates
    // and leaves the list.
    exec("UPDATE docTransport SET DeletedOn='2023-01-01 00:00:00', DeletedBy=4 WHERE TransportID=?", {Variant(byHand)});
    corvane::Boxes::Reset();
    const auto third = run();
    EXPECT_EQ(third.Migrated(), QList<int32_t>{inv2});
    EXPECT_FALSE(modelActive());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    EXPECT_EQ(lineDeletedBy(lineE).toLong(), -1);
    EXPECT_EQ(count("docTransportMigracionOmitido"), 0);
}

// What the migration tells of a skipped document is marked told only once its box is closed: an
// administrator's start ended while the box is on screen tells it again at the next start.
TEST_F(MigrationRunTest, ASkippedDocumentIsToldAgainUntilItsBoxIsClosed) {
    exec("INSERT INTO docTransport (DocumentID, TransportDescription) VALUES (?, 'a mano')", {Variant(inv2)});
    const QString said = "El documento " + QString::number(inv2) + " ya tiene el transporte";
    struct Killed {};
    corvane::Boxes::SetObserver([](const corvane::ShownBox&) { throw Killed(); });
    EXPECT_THROW(run(), Killed);
    corvane::Boxes::SetObserver({});
    EXPECT_EQ(count("docTransportMigracionOmitido", "ShownOn IS NULL"), 1);
    for (int told : {1, 0}) {
        SCOPED_TRACE(told);
        corvane::Boxes::Reset();
        run();
        EXPECT_EQ(corvane::Boxes::Shown().size(), told) << boxTitles().join(", ").toStdString();
        if (told) EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(said)) << corvane::Boxes::Last().text.toStdString();
    }
    EXPECT_EQ(count("docTransportMigracionOmitido", "ShownOn IS NULL"), 0);
}

// The host starts as a clerk starts it, twice, on the older installation's database: the
// first start makes the waybills and its list shows them; the second finds nothing to do.
TEST_F(MigrationRunTest, EveryHostStartRunsTheMigrationAndASecondStartMakesNothingTwice) {
    corvane::test::EnsureApplication();
    corvane::test::UsePluginsFromBuild();
    QMap<QString, int> afterFirst;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        corvane::Boxes::Reset();
        corvane::HostEngine engine(db.path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
        corvane::HostWindow window(engine);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
        EXPECT_FALSE(modelActive());
        EXPECT_EQ(count("docTransport", "MigracionAddendaDefinicionID=?", {Variant(model)}), 3);
        for (int32_t doc : {inv1, inv2, gone}) EXPECT_EQ(count("docTransport", "DocumentID=?", {Variant(doc)}), 1) << doc;
        // The transport list the host opens on lists the live ones (the deleted document's is deleted).
        EXPECT_EQ(window.SelectedModuleID(), 1);
        EXPECT_EQ(window.RecordList()->rowCount(), 2);
        if (start == 1) afterFirst = counts();
        else EXPECT_EQ(counts(), afterFirst);
    }
}

// Addenda that name a company, contact, vehicle or product deleted since (in its window)
// carry the waybill over as it was kept, naming that row on purpose, for a stamped invoice,
// an open one and a deleted document alike; the host's first start migrates them and its
// second says nothing.
struct DeletedNamed {
    const char* name;
    const char* table;
    const char* key;
    const char* role;    // which of the set-up's rows
    const char* named;   // where the migrated waybill names it: "table.column"; none for a vehicle,
                         // which the reconciliation finds again by its name or makes anew
};

void PrintTo(const DeletedNamed& d, std::ostream* os) { *os << d.name; }

class MigrationDeletedNamedTest : public MigrationRunTest, public ::testing::WithParamInterface<DeletedNamed> {};

TEST_P(MigrationDeletedNamedTest, AddendaNamingADeletedRowMigrateAsKeptAndTheNextStartSaysNothing) {
    corvane::test::EnsureApplication();
    corvane::test::UsePluginsFromBuild();
    const QMap<QString, int32_t> roles{{"sender", sender}, {"operator", op}, {"truck", truck}, {"trailer", trailer},
                                       {"product", prod}, {"owner", owner}};
    const int32_t id = roles.value(GetParam().role);
    ASSERT_GT(id, 0);
    // The first invoice was stamped by the earlier version, and a stamped invoice deleted
    // since names the same rows.
    exec("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, 3)", {Variant(inv1)});
    const int32_t stampedGone = document(5, "2022-03-03 10:00:00", "2022-05-01 09:00:00", 7);
    line(stampedGone, prod, 1, true);
    exec("INSERT INTO orgAddendaValor (ID, ModuleTypeID, AddendaDefinicionItemID, Valor) SELECT ?, ModuleTypeID, "
         "AddendaDefinicionItemID, Valor FROM orgAddendaValor WHERE ID=? AND ModuleTypeID=?",
         {Variant(stampedGone), Variant(inv1), Variant(int32_t(kDocumento))});
    exec("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, 3)", {Variant(stampedGone)});
    exec(QString("UPDATE %1 SET DeletedOn='2023-02-01 00:00:00', DeletedBy=4 WHERE %2=?").arg(GetParam().table, GetParam().key),
         {Variant(id)});
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        corvane::Boxes::Reset();
        corvane::HostEngine engine(db.path(), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
        corvane::HostWindow window(engine);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(" | ").toStdString() << "\n"
                                                       << (corvane::Boxes::Shown().isEmpty()
                                                               ? std::string()
                                                               : corvane::Boxes::Last().text.toStdString());
        EXPECT_FALSE(modelActive());
        for (int32_t doc : {inv1, inv2, gone, stampedGone})
            EXPECT_EQ(count("docTransport", "DocumentID=? AND MigracionAddendaDefinicionID=?", {Variant(doc), Variant(model)}), 1)
                << doc;
        EXPECT_EQ(count("docTransportMigracionFallido"), 0);
    }
    // The stamped invoices' waybills name the deleted row as their addenda did.
    if (!GetParam().named) return;
    const QStringList named = QString(GetParam().named).split('.');
    for (int32_t doc : {inv1, stampedGone})
        EXPECT_GE(scalar(QString("SELECT COUNT(*) FROM docTransport t INNER JOIN %1 x ON x.TransportID = t.TransportID "
                                 "WHERE t.DocumentID=? AND x.%2=?")
                             .arg(named[0], named[1]),
                         {Variant(doc), Variant(id)})
                      .toLong(),
                  1)
            << GetParam().named << " " << doc;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MigrationDeletedNamedTest,
    ::testing::Values(
        DeletedNamed{"sender_company", "orgBusinessEntity", "BusinessEntityID", "sender",
                     "docTransportUbicacion.BusinessEntityID"},
        DeletedNamed{"owner_company", "orgBusinessEntity", "BusinessEntityID", "owner", "docTransportFigura.BusinessEntityID"},
        DeletedNamed{"operator_contact", "orgContact", "ContactID", "operator", "docTransportFigura.ContactID"},
        DeletedNamed{"truck", "orgVehicle", "VehicleID", "truck", nullptr},
        DeletedNamed{"trailer", "orgVehicle", "VehicleID", "trailer", nullptr},
        DeletedNamed{"product", "orgProduct", "ProductID", "product", "docTransportMercancia.ProductID"}),
    [](const auto& info) { return std::string(info.param.name); });

// A migrated truck of a configuration that takes no trailer keeps its trailer, and the
// diagnostics say it is left out of the complement; the same truck without one says nothing.
TEST_F(MigrationRunTest, AMigratedTrailerTheConfigurationDoesNotTakeIsReported) {
    run();
    auto trailerEntries = [&](int32_t doc, QString* xml) {
        transport::clsCartaPorte waybill;
        waybill.Load(transportOf(doc));
        *xml = waybill.GetXML(true);
        QStringList out;
        for (const auto& e : *waybill.Errores())
            if (e->Atributo == "ConfigVehicular")
                out << e->Seccion + "|" + e->Elemento + "|" + e->Valor + "|" + e->Descripcion;
        return out;
    };
    QString xml;
    EXPECT_EQ(trailerEntries(inv1, &xml),
              QStringList({"Autotransporte:Remolque|TR1|C2|La configuración vehicular C2 no lleva remolque: el remolque 1 "
                           "no se escribe en el complemento. Quítelo o elija una configuración vehicular que lleve "
                           "remolque."}));
    EXPECT_FALSE(xml.contains("Remolque")) << xml.toStdString();
    EXPECT_EQ(scalar("SELECT Remolque1Placa FROM docTransportAutotransporte WHERE TransportID=?",
                     {Variant(transportOf(inv1))})
                  .text(),
              "TR1");  // still stored
    EXPECT_TRUE(trailerEntries(inv2, &xml).isEmpty());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
}

// A trailer whose vehicle stores no sub-type reads back with the migrated waybill.
TEST_F(MigrationRunTest, ATrailerWithoutSubTypeReadsBack) {
    exec("DELETE FROM orgAddendaValor WHERE ID=? AND AddendaDefinicionItemID IN (SELECT AddendaDefinicionItemID FROM "
         "engAddendaDefinicionItem WHERE Referencia='SubTipoRem')",
         {Variant(trailer)});
    run();
    transport::clsCartaPorte doc;
    doc.Load(transportOf(inv1));
    ASSERT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
    const auto trailers = doc.Mercancias()->Autotransporte()->Remolques();
    ASSERT_EQ(trailers->Count(), 1);
    EXPECT_EQ(trailers->Item(1)->VehicleID, trailer);
    EXPECT_EQ(trailers->Item(1)->Placa, "TR1");
    EXPECT_TRUE(trailers->Item(1)->SubTipoRem.isEmpty());
}

// Cancel stops the run after the document in hand: what migrated stays, the model stays
// active, and the next run takes up the rest.
TEST_F(MigrationRunTest, CancelStopsAfterTheDocumentInHandAndTheNextRunGoesOn) {
    corvane::test::EnsureApplication();
    QStringList labels;
    RunProgress::OnStep() = [&labels](RunProgress& p) {
        ASSERT_TRUE(p.Dialog());
        labels << p.Dialog()->labelText();
        if (labels.size() == 2) p.Dialog()->findChild<QPushButton*>()->click();
    };
    const auto r = run();
    RunProgress::OnStep() = nullptr;
    EXPECT_EQ(labels, QStringList({QString("Documento 1 de 3: documento %1").arg(inv1),
                                   QString("Documento 2 de 3: documento %1").arg(inv2)}));
    EXPECT_TRUE(r.Cancelled());
    EXPECT_EQ(r.Migrated(), QList<int32_t>{inv1});
    EXPECT_TRUE(modelActive());
    EXPECT_EQ(count("docTransport"), 1);
    ASSERT_EQ(boxTitles(), QStringList({migration::kTitle}));
    EXPECT_EQ(corvane::Boxes::Last().text, "Se canceló la migración después de 1 de 3 documentos. Los transportes ya "
                                           "migrados se conservan; los demás se migrarán en la siguiente migración.");
    const auto again = run();
    EXPECT_EQ(again.Migrated(), (QList<int32_t>{inv2, gone}));
    EXPECT_FALSE(modelActive());
}

struct Failure {
    const char* name;
    const char* cause;       // makes the second invoice fail
    const char* cure;        // takes the cause away
    const char* innerTitle;  // the step that failed; nullptr: the reading of a value
    const char* reason;      // what it said
    bool addenda;            // the reason names a stored addenda value, which no window edits
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class MigrationFailureTest : public MigrationRunTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(MigrationFailureTest, OneFailedDocumentIsReportedAndLeftAsItWas) {
    exec(QString::fromUtf8(GetParam().cause).arg(inv2));
    const int stores = count("cEstrava");
    const auto r = run();
    EXPECT_EQ(r.Failed(), QList<int32_t>{inv2});
    EXPECT_EQ(r.Migrated(), (QList<int32_t>{inv1, gone}));
    // Nothing of the failed document stays: no waybill, no catalogue row, its lines.
    EXPECT_EQ(count("docTransport", "DocumentID=?", {Variant(inv2)}), 0);
    EXPECT_EQ(count("cEstrava", "UbicacionNombre='Remitente Dos'"), 0);
    EXPECT_TRUE(lineDeletedBy(lineE).isNull());
    EXPECT_EQ(count("cEstrava"), stores + 2);  // the first invoice's two locations
    EXPECT_EQ(lineDeletedBy(lineA).toLong(), -1);
    EXPECT_TRUE(modelActive());
    // One box names the document, what its step said and what the clerk can do: a record of
    // a window is mended there; a stored addenda value, which no window edits, otherwise.
    const auto shown = corvane::Boxes::Shown();
    ASSERT_EQ(shown.size(), 1) << boxTitles().join(", ").toStdString();
    EXPECT_EQ(shown[0].title, "MigracionDatosCCPv2");
    const QString addendaAdvice = QString::fromUtf8(
        "Ese valor es de los datos de addenda guardados, que ninguna ventana del programa cambia: mientras siga así, el "
        "documento no se migra. Para que el documento tenga su carta porte, captúrela en «Transporte» y relaciónela con "
        "él (la migración entonces lo deja de lado), o pida a soporte técnico que corrija el valor guardado; corregido, "
        "el documento se migrará al siguiente inicio.");
    QStringList said{"No se migró el documento " + QString::number(inv2), QString::fromUtf8(GetParam().reason),
                     QString::fromUtf8("Un motivo que nombra un registro con ventana propia (una empresa, un contacto, "
                                       "un vehículo, un producto o el documento) se corrige en esa ventana")};
    if (GetParam().innerTitle) said << "[" + QString(GetParam().innerTitle) + "]";
    if (GetParam().addenda) said << addendaAdvice;
    for (const QString& s : said) EXPECT_TRUE(shown[0].text.contains(s)) << s.toStdString() << "\n" << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].text.contains(addendaAdvice), GetParam().addenda);
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("Corrija lo que dice el motivo")));

    // Every later start tries it again and, for the same reason, says nothing.
    for (int start = 2; start <= 3; ++start) {
        corvane::Boxes::Reset();
        EXPECT_EQ(run().Failed(), QList<int32_t>{inv2}) << start;
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << start << ": " << boxTitles().join(", ").toStdString();
    }

    // Once the cause is gone, the next run migrates that document alone and retires the model.
    exec(QString::fromUtf8(GetParam().cure).arg(inv2));
    corvane::Boxes::Reset();
    const auto again = run();
    EXPECT_EQ(again.Migrated(), QList<int32_t>{inv2});
    EXPECT_EQ(count("docTransport"), 3);
    EXPECT_EQ(lineDeletedBy(lineE).toLong(), -1);
    EXPECT_FALSE(modelActive());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MigrationFailureTest,
    ::testing::Values(
        Failure{"save", "CREATE TRIGGER falla BEFORE INSERT ON docTransport WHEN NEW.DocumentID=%1 "
                        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END",
                "DROP TRIGGER falla", "CartaPorte.Save", "disco lleno", false},
        Failure{"reconciliation", "CREATE TRIGGER falla BEFORE INSERT ON cEstrava WHEN NEW.UbicacionNombre='Remitente Dos' "
                                  "AND %1>0 BEGIN SELECT RAISE(ABORT, 'catálogo bloqueado'); END",
                "DROP TRIGGER falla", "ReconstruirDatosFaltante", "catálogo bloqueado", false},
        Failure{"addendaValue", "UPDATE orgAddendaValor SET Valor='mañana' WHERE ID=%1 AND AddendaDefinicionItemID IN "
                                 "(SELECT AddendaDefinicionItemID FROM engAddendaDefinicionItem WHERE "
                                 "Referencia='FechaHoraSalida')",
                "UPDATE orgAddendaValor SET Valor='2022-03-02 07:15:00' WHERE ID=%1 AND AddendaDefinicionItemID IN "
                "(SELECT AddendaDefinicionItemID FROM engAddendaDefinicionItem WHERE Referencia='FechaHoraSalida')",
                nullptr, "el valor «mañana» de FechaHoraSalida no es una fecha", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Host rows with Nulls where a value belongs: the document still migrates, with those
// values empty, and the run notes each one.
TEST_F(MigrationRunTest, NullNamesDatesAndCountriesMigrateEmpty) {
    const int32_t doc = document(5, QString());  // no date
    const int32_t nameless = vehicle(Variant::Null(), 1, "SIN1");
    const int32_t nobody = entity(Variant::Null(), "");
    exec("UPDATE orgBusinessEntityMainInfo SET OfficialNumber=Null WHERE BusinessEntityID=?", {Variant(nobody)});
    link(address("Sin país", Variant::Null()), nobody, 0, 1, true);
    set("TranspInternac", doc, "No");
    set("CartaPorte_AutotransporteID", doc, QString::number(nameless));
    set("CartaPorte_RemolqueID2", doc, "998");      // no such vehicle
    set("CartaPorte_OperadorID", doc, "997");       // no such contact
    set("CartaPorte_ArrendatarioID", doc, QString::number(nobody));

    const auto r = run();
    EXPECT_TRUE(r.Failed().isEmpty());
    EXPECT_TRUE(r.Migrated().contains(doc));
    EXPECT_FALSE(modelActive());
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTitles().join(", ").toStdString();
    const QStringList notes = r.Notes().filter("Documento " + QString::number(doc) + ":");
    EXPECT_EQ(notes.size(), 6) << notes.join("\n").toStdString();
    for (const char* what : {"docDocument.DateDocument", "orgVehicle.VehicleName (VehicleID=" , "VehicleID=998",
                             "vwQELContactList.ContactName", "orgBusinessEntity.OfficialName", "orgAddressDetail.CountryID"})
        EXPECT_FALSE(r.Notes().filter(what).isEmpty()) << what;

    // Migrated without a date, as the note says: never the time of the save.
    EXPECT_TRUE(transportColumn(doc, "TransportDate").isNull()) << transportColumn(doc, "TransportDate").text().toStdString();
    const int32_t t = transportOf(doc);
    // The trailer of the second slot keeps its slot when it is saved.
    EXPECT_EQ(scalar("SELECT Remolque2VehicleID FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t)}).toLong(),
              998);
    EXPECT_EQ(scalar("SELECT PlacaVM FROM docTransportAutotransporte WHERE TransportID=?", {Variant(t)}).text(), "SIN1");
    EXPECT_EQ(count("docTransportFigura", "TransportID=?", {Variant(t)}), 2);
    // The operator that is not stored is no employee of the company.
    EXPECT_EQ(count("orgEmployee", "ContactID=997"), 0);
}

const char* kTwoRunsDb = "CORVANE_MIGRATION_TWO_RUNS_DB";
const char* kTwoRunsGo = "CORVANE_MIGRATION_TWO_RUNS_GO";

// Two hosts start the migration at once on one database file: each document gets one
// waybill, whichever process comes to it first.
TEST_F(MigrationRunTest, TwoRunsAtOnceMigrateEachDocumentOnce) {
    if (!qEnvironmentVariableIsEmpty(kTwoRunsDb)) GTEST_SKIP() << "a child of this test";
    corvane::test::EnsureApplication();
    QList<int32_t> documents{inv1, inv2, gone};
    for (int i = 0; i < 30; ++i) {
        const int32_t d = document(44, "2022-05-01 08:00:00");
        set("FechaHoraSalida", d, "2022-05-01 07:15:00");
        set("CartaPorte_RemitenteID", d, QString::number(sender2));
        set("CartaPorte_AutotransporteID", d, QString::number(truck));
        documents << d;
    }
    QTemporaryDir here;
    corvane::test::ChildRuns children(2, "MigrationTwoRuns.DISABLED_OneOfTwo", {{kTwoRunsDb, db.path()}}, kTwoRunsGo,
                                      here.filePath("ya"));
    ASSERT_TRUE(children.Started());
    children.Go();
    int migrated = 0;
    for (const QString& out : children.Outputs()) {
        const auto m = QRegularExpression("migrados=(\\d+) fallidos=(\\d+)").match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        EXPECT_EQ(m.captured(2).toInt(), 0) << out.toStdString();
        migrated += m.captured(1).toInt();
    }
    for (int32_t d : documents) EXPECT_EQ(count("docTransport", "DocumentID=?", {Variant(d)}), 1) << d;
    EXPECT_EQ(migrated, int(documents.size()));
    EXPECT_FALSE(modelActive());
}

// Disabled in the suite's own list: it runs only as a child of the test above.
TEST(MigrationTwoRuns, DISABLED_OneOfTwo) {
    const QString path = qEnvironmentVariable(kTwoRunsDb);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of TwoRunsAtOnceMigrateEachDocumentOnce";
    corvane::test::EnsureApplication();
    corvane::HostEngine engine(path, 1, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    transport::SetEngine(&engine);
    corvane::test::ChildRuns::WaitToGo(kTwoRunsGo);
    migration::MigrationRun r(engine);
    r.Run();
    std::printf("migrados=%d fallidos=%d\n", int(r.Migrated().size()), int(r.Failed().size()));
    transport::SetEngine(nullptr);
}

TEST_F(MigrationRunTest, AReferenceHeldTwiceStopsTheRunBeforeAnyDocument) {
    addField("tipo de cambio", kDocumento);
    addField("Tipo De Cambio", kDocumento);
    const auto r = run();
    EXPECT_EQ(count("docTransport"), 0);
    EXPECT_TRUE(modelActive());
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "MigracionDatosCCPv2");
}

TEST_F(MigrationTest, WithoutAnActiveModelNothingHappens) {
    addModel();
    addField("TranspInternac", kDocumento);
    exec("UPDATE engAddendaDefinicion SET DeletedOn='2022-01-01 00:00:00'");
    const int32_t doc = document(5, "2022-03-01 10:00:00");
    set("TranspInternac", doc, "No");
    transport::MigracionDatosCCPv2();
    EXPECT_EQ(count("docTransport"), 0);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

TEST_F(MigrationTest, WithoutTheEngineTheRunReportsIt) {
    transport::SetEngine(nullptr);
    transport::MigracionDatosCCPv2();
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "MigracionDatosCCPv2");
}

}  // namespace
}  // namespace migration_test
