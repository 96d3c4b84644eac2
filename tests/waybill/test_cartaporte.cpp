/*
 * Tests the waybill object, clsCartaPorte, against a test database: saving and loading the header,
 * locations, goods, customs documents, mode rows, addresses and figures, copying through
 * ResetData, and what a failed save leaves. The fixture binds the shared engine to the test
 * database for each test and clears recorded message boxes, and fullDocument builds a complete
 * waybill with a new DocumentID on each call. Checks read rows back with count, Dlookup or
 * snapshot, load into a second object, or count UPDATEs with temporary triggers. Boxes records
 * each error box's title and text, so a failure can be matched to the procedure that raised it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ForeignWriter.h"
#include "ModuleEngine.h"
#include "RowClaims.h"
#include "StampedAddresses.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

class CartaPorteTest : public ::testing::Test {
protected:
    // SetEngine points the shared engine at this test's database; TearDown sets it back to nullptr
    // so the engine does not keep pointing at the database the fixture destroys.
    void SetUp() override {
        SetEngine(&db.engine());
        Boxes::Reset();
    }
    void TearDown() override { SetEngine(nullptr); }
    DataLayer& dl() { return db.dl(); }
    // where is pasted into the SQL as written and defaults to every row.
    int32_t count(const QString& table, const QString& where = "1=1") {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).toLong();
    }
    // Every row of the transport tables, as text, to compare the database before and after.
    QString snapshot() {
        // Each table's rows are listed after its name with fields joined by '|', so two snapshots
        // match only when the listed tables read back identically.
        QString out;
        for (const char* t : {"docTransport", "docTransportUbicacion", "docTransportMercancia",
                              "docTransportMercanciaPedimento", "docTransportAutotransporte", "orgAddressDetail",
                              "orgAddress"}) {
            RecordsetPtr rs = dl().GetRecordset(QString("SELECT * FROM ") + t);
            out += QString(t) + ":";
            while (!rs->Eof()) {
                for (int c = 0; c < rs->FieldCount(); ++c) out += rs->Fields(c).Value().text() + "|";
                out += "\n";
                rs->MoveNext();
            }
        }
        return out;
    }
    // The key 'IDNew' is used throughout for a row not yet stored; the new location is returned so
    // callers can set more fields.
    std::shared_ptr<clsUbicacion> addLocation(clsCartaPorte& cp, const QString& tipo, double distance) {
        auto u = cp.Ubicaciones()->Add(QStringLiteral("IDNew"));
        u->TipoUbicacion = tipo;
        u->DistanciaRecorrida = distance;
        return u;
    }
    // A document with every header field, two origins and three destinations, goods with
    // customs documents, and road data.
    std::shared_ptr<clsCartaPorte> fullDocument() {
        auto cp = std::make_shared<clsCartaPorte>();
        cp->Fecha = corvane::CivilDateTime(QDate(2022, 3, 1), QTime(14, 5, 0));
        cp->Descripcion = "Envío de prueba";
        cp->TranspInternac = "Sí";
        cp->EntradaSalidaMerc = "Salida";
        // The country is set by ID only; the round trip reads back the code 'MEX' for 412, and the
        // via '1' is stored as '01'.
        cp->PaisOrigenDestinoID = 412;
        cp->ViaEntradaSalida = "1";
        cp->Autotransporte = true;
        // A document goes with one waybill: the first is 77, each further one its own.
        cp->DocumentID = 77 + documents_++;
        // INSERT OR IGNORE lets a DocumentID that already exists pass without failing; each call
        // takes the next number through documents_.
        dl().ExecuteNonQuery("INSERT OR IGNORE INTO docDocument (DocumentID, Title) VALUES (?, 'Documento de prueba')",
                             {Variant(cp->DocumentID)});
        cp->Mercancias()->UnidadPeso = "KGM";
        cp->Mercancias()->CargoPorTasacion = 12.5;
        auto o1 = addLocation(*cp, "Origen", 0);
        o1->RFCRemitenteDestinatario = "AAA010101AAA";
        // The apostrophe and ampersand test quoting through save and load.
        o1->NombreRemitenteDestinatario = "O'Higgins & Cía";
        o1->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2022, 3, 1), QTime(14, 5, 0));
        o1->IDUbicacion = "OR000001";
        // An empty station text is stored as Null.
        addLocation(*cp, "Origen", 0)->NumEstacion = "";
        addLocation(*cp, "Destino", 120.5)->TipoTransporteID = 1;
        addLocation(*cp, "Destino", 80);
        addLocation(*cp, "Destino", 0.25)->UbicacionNombre = "Bodega";
        auto m = cp->Mercancias()->Add(QStringLiteral("IDNew"));
        m->BienesTransp = "10101500";
        m->Descripcion = "Tubo 1/2' acero";
        m->Cantidad = 3;
        m->PesoEnKg = 10;
        m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = "21  47  3807  8003832";
        m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = "21  47  3807  8003833";
        cp->Mercancias()->Autotransporte()->PermSCT = "TPAF01";
        return cp;
    }
    test::TestDatabase db;
    // Counts fullDocument calls, so the documents are 77, 78 and so on.
    int32_t documents_ = 0;
};

}  // namespace

TEST_F(CartaPorteTest, TotalDistanceCountsDestinationsOfRoadOrRail) {
    struct Case { bool road, rail, air; QStringList kinds; QList<double> distances; const char* expected; };
    // Only destinations count, and only with road or rail on. Row one gives 120.5 + 80 = 200.50
    // without the origin's 10; air alone gives 0.00; 'destino' in lower case is not counted, so
    // row four is 1.00. The last row keeps three decimals: 12.345 + 100.1 = 112.445.
    const Case cases[] = {
        {true, false, false, {"Origen", "Destino", "Destino"}, {10, 120.5, 80}, "200.50"},
        {false, false, true, {"Destino"}, {50}, "0.00"},
        {false, true, false, {}, {}, "0.00"},
        {true, false, false, {"destino", "Destino"}, {5, 1}, "1.00"},  // case-sensitive kind
        // The decimals of the most precise distance, so that the total is the distances' sum.
        {true, false, false, {"Origen", "Destino", "Destino"}, {0, 12.345, 100.1}, "112.445"},
    };
    for (const Case& c : cases) {
        clsCartaPorte cp;
        cp.Autotransporte = c.road;
        cp.TransporteFerroviario = c.rail;
        cp.TransporteAereo = c.air;
        for (int i = 0; i < c.kinds.size(); ++i) addLocation(cp, c.kinds[i], c.distances[i]);
        // The total is text with at least two decimals.
        EXPECT_EQ(cp.TotalDistRec(), c.expected);
    }
}

TEST_F(CartaPorteTest, LazyMembersAreMadeAgainAfterBeingCleared) {
    clsCartaPorte cp;
    // Errores and Ubicaciones are made on first read; set to nullptr, each is made again on the
    // next read as a new, empty collection.
    EXPECT_EQ(cp.Errores()->Count(), 0);
    cp.SetErrores(nullptr);
    EXPECT_TRUE(cp.Errores());
    auto old = cp.Ubicaciones();
    cp.SetUbicaciones(nullptr);
    EXPECT_NE(cp.Ubicaciones(), old);
    EXPECT_EQ(cp.Ubicaciones()->Count(), 0);
    EXPECT_TRUE(cp.Document());
}

TEST_F(CartaPorteTest, SaveLoadRoundTripAndSecondSaveUpdates) {
    auto cp = fullDocument();
    ASSERT_TRUE(cp->Save());
    ASSERT_GT(cp->TransportID, 0);
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    const int32_t id = cp->TransportID;
    // The date is stored as 'yyyy-MM-dd hh:mm:ss' text.
    EXPECT_EQ(dl().Dlookup("TransportDate", "docTransport", "TransportID=" + QString::number(id)).toString(),
              "2022-03-01 14:05:00");
    EXPECT_EQ(dl().Dlookup("ViaEntradaSalida", "docTransport", "TransportID=" + QString::number(id)).toString(), "01");
    EXPECT_EQ(dl().Dlookup("PaisOrigenDestino", "docTransport", "TransportID=" + QString::number(id)).toString(), "MEX");
    // Destinations with road on: 120.5 + 80 + 0.25 = 200.75.
    EXPECT_EQ(dl().Dlookup("TotalDistRec", "docTransport", "TransportID=" + QString::number(id)).toString(), "200.75");
    EXPECT_EQ(dl().Dlookup("CreatedBy", "docTransport", "TransportID=" + QString::number(id)).toLong(), 1);
    EXPECT_EQ(count("docTransportUbicacion"), 5);
    // Empty texts are stored as Null, a missing date as Null, zero numbers as 0.
    EXPECT_EQ(count("docTransportUbicacion", "NumEstacion is Null AND FechaHoraSalidaLlegada is Null AND UbicacionID=0"), 4);
    // Each of the four mode tables gets one row for the waybill, though only road is on.
    for (const char* mode : {"docTransportAutotransporte", "docTransportTransporteMaritimo",
                             "docTransportTransporteAereo", "docTransportTransporteFerroviario"})
        EXPECT_EQ(count(mode, "TransportID=" + QString::number(id)), 1) << mode;

    clsCartaPorte loaded;
    loaded.Load(id);
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    EXPECT_EQ(loaded.TranspInternac, "Sí");
    EXPECT_EQ(loaded.EntradaSalidaMerc, "Salida");
    EXPECT_EQ(loaded.PaisOrigenDestinoID, 412);
    EXPECT_EQ(loaded.PaisOrigenDestino, "MEX");
    EXPECT_EQ(loaded.ViaEntradaSalida, "01");
    EXPECT_TRUE(loaded.Autotransporte);
    EXPECT_FALSE(loaded.TransporteMaritimo);
    EXPECT_EQ(loaded.DocumentID, 77);
    EXPECT_EQ(loaded.TransportID, 0);  // the caller sets it
    EXPECT_EQ(loaded.Mercancias()->UnidadPeso, "KGM");
    EXPECT_EQ(loaded.Mercancias()->CargoPorTasacion, 12.5);
    EXPECT_EQ(loaded.Mercancias()->Autotransporte()->PermSCT, "TPAF01");
    ASSERT_EQ(loaded.Ubicaciones()->Count(), 5);
    // Items are numbered from 1 in the order they were added.
    auto o1 = loaded.Ubicaciones()->Item(1);
    EXPECT_EQ(o1->NombreRemitenteDestinatario, "O'Higgins & Cía");
    EXPECT_EQ(o1->FechaHoraSalidaLlegada, corvane::CivilDateTime(QDate(2022, 3, 1), QTime(14, 5)));
    // Kind becomes an ID: 0 for the origin here, 1 for the destination at item 3.
    EXPECT_EQ(o1->TipoUbicacionID, 0);
    EXPECT_EQ(loaded.Ubicaciones()->Item(3)->TipoUbicacionID, 1);
    // A location saved with no date loads as Variant's zero date, not Null.
    EXPECT_EQ(loaded.Ubicaciones()->Item(2)->FechaHoraSalidaLlegada, Variant::zeroDate());
    EXPECT_EQ(loaded.Ubicaciones()->countOrigen(), 2);
    EXPECT_EQ(loaded.Ubicaciones()->countDestino(), 3);
    ASSERT_EQ(loaded.Mercancias()->Count(), 1);
    EXPECT_EQ(loaded.Mercancias()->Item(1)->Descripcion, "Tubo 1/2' acero");
    EXPECT_EQ(loaded.Mercancias()->Item(1)->Pedimentos()->Count(), 2);

    // A second save of the loaded document updates every row.
    loaded.TransportID = id;
    loaded.Descripcion = "";
    loaded.TranspInternac = "No";
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(loaded.TransportID, id);
    EXPECT_EQ(count("docTransport"), 1);
    EXPECT_EQ(count("docTransportUbicacion"), 5);
    EXPECT_EQ(count("docTransportMercanciaPedimento"), 2);
    // With TranspInternac 'No' the save stores 0 for it and Null for entry or exit, country code
    // and via, although the object still holds those values; the country ID keeps 412, and the
    // emptied description becomes Null.
    EXPECT_EQ(count("docTransport", "TransportDescription is Null AND TranspInternac=0 AND EntradaSalidaMerc is Null "
                                    "AND PaisOrigenDestino is Null AND ViaEntradaSalida is Null AND PaisOrigenDestinoID=412"),
              1);
    clsCartaPorte again;
    again.Load(id);
    EXPECT_EQ(again.TranspInternac, "No");
}

TEST_F(CartaPorteTest, HeaderReadingRules) {
    struct Case { const char* intl; const char* via; int country; const char* code; const char* expIntl; const char* expVia; const char* expCode; };
    // Flags '1' and '-1' read 'Sí', '0' reads 'No'. A one-digit via is padded ('4' to '04'). The
    // code comes from the stored code when present, else from the country ID (412 to 'MEX'), else
    // empty.
    const Case cases[] = {
        {"1", "4", 412, nullptr, "Sí", "04", "MEX"},
        {"-1", "04", 0, nullptr, "Sí", "04", ""},
        {"0", "", 412, "USA", "No", "", "USA"},
        {nullptr, nullptr, 0, nullptr, "Sí", "", ""},  // a Null flag reads as international
    };
    for (const Case& c : cases) {
        auto v = [](const char* s) { return s ? Variant(QString(s)) : Variant::Null(); };
        dl().ExecuteNonQuery("INSERT INTO docTransport (TranspInternac, ViaEntradaSalida, PaisOrigenDestinoID, "
                             "PaisOrigenDestino) VALUES (?, ?, ?, ?)",
                             {v(c.intl), v(c.via), Variant(int32_t(c.country)), v(c.code)});
        clsCartaPorte cp;
        // The inserted row has no description, and the value set before Load is still there after
        // it.
        cp.Descripcion = "keep";
        cp.Load(dl().ExecuteScalar("SELECT last_insert_rowid()").toLong());
        EXPECT_EQ(cp.TranspInternac, c.expIntl);
        EXPECT_EQ(cp.ViaEntradaSalida, c.expVia);
        EXPECT_EQ(cp.PaisOrigenDestino, c.expCode);
        EXPECT_EQ(cp.Descripcion, "keep");
    }
}

TEST_F(CartaPorteTest, RemovedRowsAreDeletedWithTheirChildren) {
    // A host database that does not cascade deletes: the code must remove every row.
    dl().ExecuteNonQuery("PRAGMA foreign_keys=OFF");
    auto cp = fullDocument();
    ASSERT_TRUE(cp->Save());
    const int32_t id = cp->TransportID;
    clsCartaPorte loaded;
    loaded.Load(id);
    loaded.TransportID = id;
    // The ID is read before removal to check afterwards that exactly that row is gone.
    const int32_t goneLocation = loaded.Ubicaciones()->Item(2)->ID;
    auto locDeleted = loaded.UbicacionesDeleted();
    // RemoveInEditor is given the collection, the waybill's deleted list and the item's key; the
    // stored row goes at the next Save.
    RemoveInEditor(*loaded.Ubicaciones(), locDeleted, loaded.Ubicaciones()->Item(2)->Key);
    auto goodsDeleted = loaded.MercanciasDeleted();
    RemoveInEditor(*loaded.Mercancias(), goodsDeleted, loaded.Mercancias()->Item(1)->Key);
    auto fresh = loaded.Ubicaciones()->Add(QStringLiteral("IDNew"));  // a new one removed again leaves nothing
    RemoveInEditor(*loaded.Ubicaciones(), locDeleted, fresh->Key);
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(count("docTransportUbicacion"), 4);
    EXPECT_EQ(count("docTransportUbicacion", "TransportUbicacionID=" + QString::number(goneLocation)), 0);
    EXPECT_EQ(count("docTransportMercancia"), 0);
    EXPECT_EQ(count("docTransportMercanciaPedimento"), 0);  // the goods line's children went with it
    ASSERT_TRUE(loaded.Save());  // the companions still hold their placeholders; nothing else goes
    EXPECT_EQ(count("docTransportUbicacion"), 4);
}

// "Copiar" of a stamped waybill names the rows its copies were made of, as they are now (its
// origin's own address, the catalogue location's its destination reads, its figure's), never
// the stamped waybill's copies; the copy saves.
TEST_F(CartaPorteTest, ACopyOfAStampedWaybillNamesTheLiveAddresses) {
    {
        // One transaction sets up a document titled as stamped with an origin at address 70 and a
        // destination at catalogue location 1, which points at address 71. A figure of contact 9
        // is at address 70, which the contact lists as 'Casa'.
        TransactionScope tx(dl());
        for (const char* st : {
                 "INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (70, 'Av. Juárez'), (71, 'Patio')",
                 "INSERT INTO cEstrava (UbicacionID, UbicacionNombre, AddressDetailID) VALUES (1, 'Patio Común', 71)",
                 "INSERT INTO docDocument (DocumentID, Title) VALUES (501, 'Timbrado')",
                 "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (501, 3)",
                 "INSERT INTO docTransport (TransportID, DocumentID) VALUES (501, 501)",
                 "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, AddressDetailID) VALUES (501, 'Origen', 70)",
                 "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, UbicacionID) VALUES (501, 'Destino', 1)",
                 "INSERT INTO orgContact (ContactID, FirstName) VALUES (9, 'Ana')",
                 "INSERT INTO orgAddress (ContactID, AddressDetailID, AddressName, IsMainAddress) VALUES (9, 70, 'Casa', -1)",
                 "INSERT INTO docTransportFigura (TransportID, TipoFigura, ContactID, AddressDetailID) VALUES (501, '01', 9, 70)",
             })
            dl().ExecuteNonQuery(QString::fromUtf8(st));
        tx.Commit();
    }
    {
        TransactionScope tx(dl());
        // Address 70's street changes after the stamp; the stamped waybill's loaded origin no
        // longer points at 70, while ResetData turns back to the live rows.
        corvane::ClaimRow(dl(), "orgAddressDetail", 70);
        dl().ExecuteNonQuery("UPDATE orgAddressDetail SET Street='Av. Reforma' WHERE AddressDetailID=70");
        tx.Commit();
    }
    clsCartaPorte copy;
    copy.Load(501);
    ASSERT_NE(copy.Ubicaciones()->Item(1)->AddressDetailID, 70);  // the stamped waybill's copy
    // Named as its owner lists the row it was made of.
    EXPECT_EQ(copy.FigurasTransporte()->Item(1)->Domicilio()->Nombre, "Casa");
    EXPECT_EQ(copy.FigurasTransporte()->Item(1)->Domicilio()->Calle, QString::fromUtf8("Av. Juárez"));
    // ResetData swaps each copied address for the row it was made of: origin 70 with the new
    // street, destination 71 through the catalogue, figure 70 named 'Casa'.
    copy.ResetData();
    EXPECT_EQ(copy.Ubicaciones()->Item(1)->AddressDetailID, 70);
    EXPECT_EQ(copy.Ubicaciones()->Item(1)->Domicilio()->Calle, "Av. Reforma");
    EXPECT_EQ(copy.Ubicaciones()->Item(2)->AddressDetailID, 71);
    EXPECT_EQ(copy.FigurasTransporte()->Item(1)->AddressDetailID, 70);
    EXPECT_EQ(copy.FigurasTransporte()->Item(1)->Domicilio()->Calle, "Av. Reforma");
    EXPECT_EQ(copy.FigurasTransporte()->Item(1)->Domicilio()->Nombre, "Casa");
    // Both IDs are cleared so Save writes the copy as a new waybill.
    copy.TransportID = 0;
    copy.DocumentID = 0;
    ASSERT_TRUE(copy.Save()) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
    // Ordered by row ID, origin then destination: '70,71'.
    EXPECT_EQ(dl().ExecuteScalar("SELECT group_concat(AddressDetailID) FROM (SELECT AddressDetailID FROM docTransportUbicacion "
                                 "WHERE TransportID=? ORDER BY TransportUbicacionID)",
                                 {Variant(copy.TransportID)})
                  .text(),
              "70,71");
    EXPECT_EQ(dl().ExecuteScalar("SELECT AddressDetailID FROM docTransportFigura WHERE TransportID=?", {Variant(copy.TransportID)})
                  .toLong(),
              70);
}

// A location of a catalogue entry that had no address states none at the stamp; the entry given
// an address afterwards (a plain statement) leaves the stamped waybill without one, while an open
// waybill at that entry reads it.
TEST_F(CartaPorteTest, AStampedLocationWithoutAnAddressReadsNoneGivenLater) {
    {
        TransactionScope tx(dl());
        for (const char* st : {
                 "INSERT INTO cEstrava (UbicacionID, UbicacionNombre) VALUES (1, 'Patio sin domicilio')",
                 "INSERT INTO docDocument (DocumentID, Title) VALUES (601, 'Timbrado'), (602, 'Abierto')",
                 "INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (601, 3)",
                 "INSERT INTO docTransport (TransportID, DocumentID) VALUES (601, 601), (602, 602)",
                 "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, UbicacionID) VALUES (601, 'Origen', 1), "
                 "(602, 'Origen', 1)",
             })
            dl().ExecuteNonQuery(QString::fromUtf8(st));
        tx.Commit();
    }
    // Plain statements outside any transaction give the catalogue entry address 72 and a higher
    // RowVersion after both waybills exist.
    for (const char* st : {"INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode) VALUES (72, 'Calle Nueva', '64000')",
                           "UPDATE cEstrava SET AddressDetailID=72, RowVersion=RowVersion+1 WHERE UbicacionID=1"})
        dl().ExecuteNonQuery(st);
    clsCartaPorte stamped;
    stamped.Load(601);
    const auto origin = stamped.Ubicaciones()->Item(1);
    // The stamped waybill keeps what the entry had at the stamp, no address (0), and
    // LocationAddress agrees. The open waybill 602 reads 72.
    EXPECT_EQ(origin->AddressDetailID, 0);
    EXPECT_TRUE(!origin->HasDomicilio() || origin->Domicilio()->Calle.isEmpty());
    EXPECT_EQ(corvane::StampedAddresses::LocationAddress(dl(), 601, 0, 1), 0);
    clsCartaPorte open;
    open.Load(602);
    EXPECT_EQ(open.Ubicaciones()->Item(1)->AddressDetailID, 72);
    EXPECT_EQ(open.Ubicaciones()->Item(1)->Domicilio()->Calle, "Calle Nueva");
    EXPECT_EQ(corvane::StampedAddresses::LocationAddress(dl(), 602, 0, 1), 72);
}

TEST_F(CartaPorteTest, CopySavedAsNewDocumentLeavesTheSourceAlone) {
    auto cp = fullDocument();
    cp->TransporteFerroviario = true;
    auto rail = cp->Mercancias()->TransporteFerroviario();
    auto car = rail->Carros()->Add(QStringLiteral("IDNew"));
    car->TipoCarro = "TC01";
    car->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 1000;
    rail->DerechosDePaso()->Add(QStringLiteral("IDNew"))->KilometrajePagado = 5;
    ASSERT_TRUE(cp->Save());
    const int32_t source = cp->TransportID;
    // Rail without sea: the net total is the cars' kilograms, like the gross total.
    EXPECT_EQ(dl().Dlookup("MercanciasPesoNetoTotal", "docTransport", "TransportID=" + QString::number(source)),
              Variant(1000.0));

    clsCartaPorte copy;
    copy.Load(source);
    copy.TransportID = source;
    // Kept to compare the customs document's key after ResetData and after the save.
    const QString loadedPedKey = copy.Mercancias()->Item(1)->Pedimentos()->Item(1)->Key;
    // The copy has no document, location 1 has key 'ID-6' and ID -6, customs documents have ID 0
    // and keep their loaded key, and rail cars have ID 0.
    copy.ResetData();
    EXPECT_EQ(copy.DocumentID, 0);
    EXPECT_EQ(copy.Ubicaciones()->Item(1)->Key, "ID-6");
    EXPECT_EQ(copy.Ubicaciones()->Item(1)->ID, -6);
    auto ped = copy.Mercancias()->Item(1)->Pedimentos()->Item(1);
    EXPECT_EQ(ped->ID, 0);
    EXPECT_EQ(ped->Key, loadedPedKey);  // keys stay as loaded
    EXPECT_EQ(copy.Mercancias()->TransporteFerroviario()->Carros()->Item(1)->ID, 0);
    copy.TransportID = 0;
    // The copy's rows are added beside the source's: car containers 1 + 1 = 2, rights of way 2,
    // customs documents 2 + 2 = 4.
    ASSERT_TRUE(copy.Save());
    EXPECT_NE(copy.TransportID, source);
    EXPECT_EQ(count("docTransportUbicacion", "TransportID=" + QString::number(copy.TransportID)), 5);
    EXPECT_EQ(count("docTransportTransporteFerroviarioCarro", "TransportID=" + QString::number(copy.TransportID)), 1);
    EXPECT_EQ(count("docTransportTransporteFerroviarioCarro", "TransportID=" + QString::number(source)), 1);
    EXPECT_EQ(count("docTransportTransporteFerroviarioCarroContenedor"), 2);
    EXPECT_EQ(count("docTransportTransporteFerroviarioDerechoDePaso"), 2);
    EXPECT_EQ(count("docTransportMercanciaPedimento"), 4);
    // The save gave the copied customs document a new row and left its key alone.
    EXPECT_GT(ped->ID, 0);
    EXPECT_NE("ID" + QString::number(ped->ID), loadedPedKey);
    EXPECT_EQ(ped->Key, loadedPedKey);
    // The source document's rows are untouched.
    clsCartaPorte reread;
    reread.Load(source);
    EXPECT_EQ(reread.Ubicaciones()->Count(), 5);
    EXPECT_EQ(reread.Mercancias()->Item(1)->Pedimentos()->Count(), 2);
    EXPECT_EQ(reread.DocumentID, 77);
}

// Rows another program writes for the number the next waybill takes (a goods line as a stamp
// would take it, a location, a figure, a mode's row) are refused: the waybill saved next, a copy
// of another saved as new, holds its own rows and no other.
TEST_F(CartaPorteTest, RowsWrittenForTheNextWaybillAreNotTakenByIt) {
    auto source = fullDocument();
    ASSERT_TRUE(source->Save());
    // The TransportID the copy will take, one above the source's.
    const QString next = QString::number(source->TransportID + 1);
    // Opened on the database file to write as another program would.
    test::ForeignWriter writer(db.path());
    for (const QString& planted :
         {"INSERT INTO docTransportMercancia (TransportID, BienesTransp, Descripcion, Cantidad, ClaveUnidad, PesoEnKg) VALUES (" +
              next + ", '10101500', 'MERCANCIA PLANTADA', 7, 'KGM', 1)",
          "INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, IDUbicacion) VALUES (" + next +
              ", 'Destino', 'DE999999')",
          "INSERT INTO docTransportFigura (TransportID, TipoFigura, RFCFigura) VALUES (" + next + ", '01', 'PLA010101AAA')",
          "INSERT INTO docTransportTransporteMaritimo (TransportID, NombreEmbarc) VALUES (" + next + ", 'Plantado')"}) {
        SCOPED_TRACE(planted.toStdString());
        // Each planted row must be refused: run returns an error text starting with
        // 'corvane-regla:falta:'.
        EXPECT_EQ(writer.run(planted).rfind("corvane-regla:falta:", 0), 0u);
    }
    clsCartaPorte copy;
    copy.Load(source->TransportID);
    copy.TransportID = source->TransportID;
    copy.ResetData();
    copy.TransportID = 0;
    // The copy gets a document of its own, inserted before the save.
    copy.DocumentID = source->DocumentID + 1;
    dl().ExecuteNonQuery("INSERT INTO docDocument (DocumentID, Title) VALUES (?, 'Copia')", {Variant(copy.DocumentID)});
    ASSERT_TRUE(copy.Save());
    // The copy did take the number the rows were planted for. It holds only its own rows: one
    // goods line, five locations, no figure (the source has none), and no ship name.
    ASSERT_EQ(QString::number(copy.TransportID), next);
    EXPECT_EQ(count("docTransportMercancia", "TransportID=" + next), 1);
    EXPECT_EQ(count("docTransportUbicacion", "TransportID=" + next), 5);
    EXPECT_EQ(count("docTransportFigura", "TransportID=" + next), 0);
    clsCartaPorte saved;
    saved.Load(copy.TransportID);
    ASSERT_EQ(saved.Mercancias()->Count(), 1);
    EXPECT_EQ(saved.Mercancias()->Item(1)->Descripcion, "Tubo 1/2' acero");
    EXPECT_EQ(saved.Mercancias()->TransporteMaritimo()->NombreEmbarc, "");
}

TEST_F(CartaPorteTest, FailureInAChildSaveLeavesTheDatabaseAsBefore) {
    auto stored = fullDocument();
    ASSERT_TRUE(stored->Save());
    const QString before = snapshot();

    // A customs document that the database refuses, in the middle of the tree.
    dl().ExecuteNonQuery("CREATE TRIGGER tFail BEFORE INSERT ON docTransportMercanciaPedimento "
                         "WHEN NEW.Pedimento = 'falla' BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
    stored->Descripcion = "cambiada";
    stored->Ubicaciones()->Item(1)->NombreRemitenteDestinatario = "Otro";
    stored->Mercancias()->Item(1)->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = "falla";
    EXPECT_FALSE(stored->Save());
    EXPECT_EQ(snapshot(), before);
    ASSERT_FALSE(Boxes::Shown().isEmpty());
    // The box's title names the procedure that failed.
    EXPECT_EQ(Boxes::Last().title, "Pedimento.Save");

    auto fresh = fullDocument();
    fresh->Mercancias()->Item(1)->Pedimentos()->Item(1)->Pedimento = "falla";
    EXPECT_FALSE(fresh->Save());
    EXPECT_EQ(fresh->TransportID, 0);  // still unsaved: no header row was kept
    EXPECT_EQ(snapshot(), before);
    // The identifiers the rolled-back rows had are forgotten, so a later save cannot
    // write over rows that receive the same numbers.
    EXPECT_EQ(fresh->Ubicaciones()->Item(1)->ID, -1);
    EXPECT_EQ(fresh->Mercancias()->Item(1)->ID, -1);
    // The goods line's ProductID is cleared too.
    EXPECT_EQ(fresh->Mercancias()->Item(1)->ProductID, 0);
    auto other = fullDocument();
    ASSERT_TRUE(other->Save());  // takes the numbers the failed save had used
    fresh->Mercancias()->Item(1)->Pedimentos()->Item(1)->Pedimento = "bien";
    // With the trigger still in place, a good value lets the same object save, with its five
    // locations under a new TransportID.
    ASSERT_TRUE(fresh->Save());
    EXPECT_EQ(count("docTransportUbicacion", "TransportID=" + QString::number(other->TransportID)), 5);
    EXPECT_EQ(count("docTransportUbicacion", "TransportID=" + QString::number(fresh->TransportID)), 5);
}

TEST_F(CartaPorteTest, LocationsFallBackToTheCatalogue) {
    // Catalogue location 3 points at entity 7 and address 12, which the entity lists as 'Planta';
    // the address's CountryID is Null.
    dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, City, CountryID, CountryCode) "
                         "VALUES (12, 'Insurgentes', '01000', 'San Ángel', NULL, 'MEX')");
    dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (7, 'Planta Sur SA')");
    dl().ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressName) VALUES (7, 12, 'Planta')");
    dl().ExecuteNonQuery("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID) "
                         "VALUES (3, 'Planta Sur', 7, 12)");
    clsCartaPorte cp;
    auto u = addLocation(cp, "Origen", 0);
    u->UbicacionID = 3;
    auto v = addLocation(cp, "Destino", 0);  // nothing to look up
    ASSERT_TRUE(cp.Save());
    EXPECT_EQ(u->BusinessEntityID, 7);  // taken from the catalogue and kept
    // The save copies the entity from the catalogue into the location but stores AddressDetailID
    // 0; the load finds address 12 again through the catalogue.
    EXPECT_EQ(count("docTransportUbicacion", "BusinessEntityID=7 AND AddressDetailID=0"), 1);

    clsCartaPorte loaded;
    loaded.Load(cp.TransportID);
    auto lu = loaded.Ubicaciones()->Item(1);
    EXPECT_EQ(lu->AddressDetailID, 12);
    ASSERT_TRUE(lu->HasDomicilio());
    EXPECT_EQ(lu->Domicilio()->Calle, "Insurgentes");
    EXPECT_EQ(lu->Domicilio()->CodigoPostal, "01000");
    EXPECT_EQ(lu->Domicilio()->Nombre, "Planta");
    EXPECT_EQ(lu->Domicilio()->CountryID, 0);  // a Null country does not stop the load
    // The destination has no catalogue entry and no address, and loads without one.
    EXPECT_FALSE(loaded.Ubicaciones()->Item(2)->HasDomicilio());
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

TEST_F(CartaPorteTest, NewLocationAddressCreatesHostRowsOnce) {
    clsCartaPorte cp;
    auto u = addLocation(cp, "Destino", 0);
    u->BusinessEntityID = 1;
    auto d = u->Domicilio();
    // An address with AddressDetailID -1 is created by the save, which puts the new ID on the
    // location and leaves the address object's own field at -1.
    d->AddressDetailID = -1;
    d->Calle = "Reforma";
    d->CodigoPostal = "06600";
    // A 60-character name, to check that it is stored whole in orgAddress.
    d->Nombre = QString(60, 'x');
    d->CountryID = 412;
    ASSERT_TRUE(cp.Save());
    EXPECT_GT(u->AddressDetailID, 0);
    EXPECT_EQ(d->AddressDetailID, -1);
    EXPECT_EQ(dl().Dlookup("ZipCode", "orgAddressDetail", "AddressDetailID=" + QString::number(u->AddressDetailID)).toString(), "06600");
    EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "BusinessEntityID=1").toString().size(), 60);
    // A second save creates nothing more: still one orgAddressDetail row.
    ASSERT_TRUE(cp.Save());
    EXPECT_EQ(count("orgAddressDetail"), 1);
    EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "BusinessEntityID=1").toString().size(), 60);  // whole
}

// A waybill's save leaves a catalogue location's address link as it was when the waybill
// did not change its name, however long that name (76 characters); a name the waybill
// changed is stored whole.
TEST_F(CartaPorteTest, ASaveLeavesTheAddressNameItDidNotChange) {
    const QString longName = QString::fromUtf8("Centro de distribución y almacenaje de materiales de construcción, Querétaro");
    ASSERT_EQ(longName.size(), 76);
    dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID, CountryCode) "
                         "VALUES (12, 'Insurgentes', '76000', 412, 'MEX')");
    dl().ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName) "
                         "VALUES (7, 12, 1, ?)",
                         {Variant(longName)});
    dl().ExecuteNonQuery("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID) "
                         "VALUES (3, ?, 7, 12)",
                         {Variant(longName)});
    // Every column of address 12's orgAddress row as name=value text, to show whether a save
    // changed any of it.
    auto link = [&] {
        RecordsetPtr rs = dl().GetRecordset("SELECT * FROM orgAddress WHERE AddressDetailID=12");
        QString row;
        for (int c = 0; c < rs->FieldCount(); ++c) row += rs->Fields(c).Name() + "=" + rs->Fields(c).Value().text() + "|";
        dl().Dispose(rs);
        return row;
    };
    const QString stored = link();
    clsCartaPorte cp;
    auto u = addLocation(cp, "Origen", 0);
    u->UbicacionID = 3;
    u->BusinessEntityID = 7;
    // The location is set to the catalogue entry's own entity and address.
    u->AddressDetailID = 12;
    ASSERT_TRUE(cp.Save()) << Boxes::Last().text.toStdString();
    // Read back, the location holds the address with its name; saved again unchanged.
    clsCartaPorte loaded;
    loaded.Load(cp.TransportID);
    loaded.TransportID = cp.TransportID;
    auto lu = loaded.Ubicaciones()->Item(1);
    ASSERT_TRUE(lu->HasDomicilio());
    EXPECT_EQ(lu->Domicilio()->Nombre, longName);
    ASSERT_TRUE(loaded.Save()) << Boxes::Last().text.toStdString();
    // The name was not changed, so the row reads as before the saves.
    EXPECT_EQ(link(), stored);

    // 76 + 10 = 86 characters, stored in full.
    const QString renamed = longName + QString::fromUtf8(" (andén 2)");
    lu->Domicilio()->Nombre = renamed;
    ASSERT_TRUE(loaded.Save()) << Boxes::Last().text.toStdString();
    EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "AddressDetailID=12").toString(), renamed);
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

// A mode object set to nothing: each procedure of the document that needs it shows its
// own box with the "object not set" error and returns, and nothing is stored.
TEST_F(CartaPorteTest, AModeObjectSetToNothingIsErrorNinetyOneNotACrash) {
    auto stored = fullDocument();
    // The chained assignment turns sea, air and rail on, so each mode object has stored rows to
    // read.
    stored->TransporteMaritimo = stored->TransporteAereo = stored->TransporteFerroviario = true;
    ASSERT_TRUE(stored->Save());
    const int32_t id = stored->TransportID;
    const QString notSet = "Object variable or With block variable not set";
    using Clear = std::function<void(clsMercancias&)>;
    struct Case { const char* what; Clear clear; bool resetUsesIt; };
    // resetUsesIt says whether ResetData needs the cleared mode object and so shows its own box:
    // sea and rail do, road and air do not.
    const Case cases[] = {
        {"road", [](clsMercancias& g) { g.SetAutotransporte(nullptr); }, false},
        {"sea", [](clsMercancias& g) { g.SetTransporteMaritimo(nullptr); }, true},
        {"air", [](clsMercancias& g) { g.SetTransporteAereo(nullptr); }, false},
        {"rail", [](clsMercancias& g) { g.SetTransporteFerroviario(nullptr); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = snapshot();
        Boxes::Reset();
        clsCartaPorte loaded;
        // The mode object is cleared before Load, so reading into it shows a 'CartaPorte.Load'
        // box.
        c.clear(*loaded.Mercancias());
        loaded.Load(id);
        ASSERT_FALSE(Boxes::Shown().isEmpty());
        EXPECT_EQ(Boxes::Shown().first().title, "CartaPorte.Load");
        EXPECT_TRUE(Boxes::Shown().first().text.contains(notSet));

        Boxes::Reset();
        auto doc = fullDocument();
        doc->TransporteMaritimo = doc->TransporteAereo = doc->TransporteFerroviario = true;
        c.clear(*doc->Mercancias());
        // GetXML shows a single 'GetXML' box and adds to Errores.
        doc->GetXML(false);
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().title, "GetXML");
        EXPECT_TRUE(Boxes::Last().text.contains(notSet));
        EXPECT_GT(doc->Errores()->Count(), 0);

        Boxes::Reset();
        // The save fails with a 'CartaPorte.Save' box, keeps TransportID 0 and leaves the tables
        // as the snapshot had them.
        EXPECT_FALSE(doc->Save());
        ASSERT_FALSE(Boxes::Shown().isEmpty());
        EXPECT_EQ(Boxes::Last().title, "CartaPorte.Save");
        EXPECT_TRUE(Boxes::Last().text.contains(notSet));
        EXPECT_EQ(doc->TransportID, 0);
        EXPECT_EQ(snapshot(), before);

        Boxes::Reset();
        doc->ResetData();
        EXPECT_EQ(Boxes::Shown().size(), c.resetUsesIt ? 1 : 0);
        if (c.resetUsesIt) {
            EXPECT_EQ(Boxes::Last().title, "ResetData");
        }
    }
}

// A save writes a stored row again only where a value differs from what the row holds
// (a letter's case included): the rules' checks and the file's writes are for changes.
TEST_F(CartaPorteTest, ASaveWritesAgainOnlyTheRowsThatChanged) {
    auto cp = fullDocument();
    ASSERT_TRUE(cp->Save());
    const QStringList tables = {"docTransportUbicacion", "docTransportMercancia", "docTransportMercanciaPedimento",
                                "docTransportAutotransporte"};
    // A temporary table plus an AFTER UPDATE trigger per table log the table name of each updated
    // row; writes() reads the log sorted and empties it.
    dl().ExecuteNonQuery("CREATE TEMP TABLE tWrites (TableName TEXT)");
    for (const QString& t : tables)
        dl().ExecuteNonQuery("CREATE TEMP TRIGGER tCount" + t + " AFTER UPDATE ON main." + t +
                             " BEGIN INSERT INTO tWrites VALUES ('" + t + "'); END");
    auto writes = [&] {
        QStringList out;
        RecordsetPtr rs = dl().GetRecordset("SELECT TableName FROM tWrites ORDER BY TableName");
        for (; !rs->Eof(); rs->MoveNext()) out << rs->Fields(0).Value().text();
        dl().Dispose(rs);
        dl().ExecuteNonQuery("DELETE FROM tWrites");
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(clsCartaPorte&)> change;
        QStringList written;
    };
    // Cases run in order on the same waybill, and each save's log is read before the next change;
    // the first case checks that a save of unchanged data updates nothing.
    const Case cases[] = {
        {"nothing changed", [](clsCartaPorte&) {}, {}},
        {"one customs document",
         [](clsCartaPorte& d) { d.Mercancias()->Item(1)->Pedimentos()->Item(2)->Pedimento = "21  47  3807  8003899"; },
         {"docTransportMercanciaPedimento"}},
        {"a name's letter case", [](clsCartaPorte& d) { d.Ubicaciones()->Item(1)->NombreRemitenteDestinatario = "O'HIGGINS & CÍA"; },
         {"docTransportUbicacion"}},
        {"a number of the line", [](clsCartaPorte& d) { d.Mercancias()->Item(1)->PesoEnKg = 10.25; },
         {"docTransportMercancia"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*cp);
        ASSERT_TRUE(cp->Save());
        EXPECT_EQ(writes(), c.written);
    }
    clsCartaPorte loaded;
    loaded.Load(cp->TransportID);
    EXPECT_EQ(loaded.Mercancias()->Item(1)->Pedimentos()->Item(2)->Pedimento, "21  47  3807  8003899");
    EXPECT_EQ(loaded.Ubicaciones()->Item(1)->NombreRemitenteDestinatario, "O'HIGGINS & CÍA");
    EXPECT_EQ(loaded.Mercancias()->Item(1)->PesoEnKg, 10.25);
    // Still two customs documents: the edited one was updated in place, not added.
    EXPECT_EQ(count("docTransportMercanciaPedimento"), 2);
}
