// A stored row that cannot be read whole is never written back half-read.
#include <gtest/gtest.h>

#include <functional>

#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

// Each test has its own database, wired into the module's engine in SetUp and detached in
// TearDown; the recorded boxes start empty.
class UnreadRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngine(&db.engine());
        Boxes::Reset();
    }
    void TearDown() override { SetEngine(nullptr); }
    DataLayer& dl() { return db.dl(); }

    // A document with one of every stored list the cases spoil, all their columns filled.
    int32_t storedDocument() {
        clsCartaPorte cp;
        cp.TranspInternac = "No";
        cp.Autotransporte = true;
        cp.TransporteMaritimo = true;
        cp.TransporteFerroviario = true;
        auto u = cp.Ubicaciones()->Add(QStringLiteral("IDNew"));
        u->TipoUbicacion = "Destino";
        u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2022, 3, 1), QTime(14, 5, 0));
        u->TipoEstacion = "02";
        u->DistanciaRecorrida = 120.5;
        u->UbicacionNombre = "Bodega norte";
        auto m = cp.Mercancias()->Add(QStringLiteral("IDNew"));
        m->BienesTransp = "24112700";
        m->Descripcion = "Tarimas";
        m->PesoEnKg = 10.5;
        m->ValorMercancia = 99.5;
        m->Moneda = "MXN";
        m->Detalle().PesoBruto = 11;
        auto q = m->CantidadesTransporta()->Add(QStringLiteral("IDNew"));
        q->Cantidad = 2;
        // The quantity points from location ID 1 to 2; the quantities case reads the destination
        // back as 2.
        q->OrigenUbicacionID = 1;
        q->DestinoUbicacionID = 2;
        q->CvesTransporte = 1;
        auto car = cp.Mercancias()->TransporteFerroviario()->Carros()->Add(QStringLiteral("IDNew"));
        car->TipoCarro = "TC01";
        car->MatriculaCarro = "ABC123";
        car->GuiaCarro = "G-7";
        car->SetToneladasNetasCarro(3.5);
        auto sea = cp.Mercancias()->TransporteMaritimo();
        sea->Matricula = "XYZ";
        sea->Eslora = 120.25;
        sea->Manga = 20.5;
        sea->NumViaje = "V-9";
        // Save assigns the TransportID returned below.
        EXPECT_TRUE(cp.Save());
        return cp.TransportID;
    }
    // The table's rows with each value's storage class, as the database holds them.
    QString rows(const QString& table) {
        QString out;
        // Columns come from the table's definition, so each line lists them in one fixed order and
        // two calls compare text for text.
        const QStringList columns = dl().TableColumns(table);
        RecordsetPtr rs = dl().GetRecordset("SELECT * FROM " + table);
        for (; !rs->Eof(); rs->MoveNext()) {
            for (const QString& c : columns) out += c + "=" + rs->Value(c).text() + "|";
            out += "\n";
        }
        return out;
    }
    // The titles of every box shown since the last Boxes::Reset, in the order shown.
    QStringList titles() {
        QStringList t;
        for (const auto& b : Boxes::Shown()) t << b.title;
        return t;
    }
    test::TestDatabase db;
};

// One case: the text put into one column of one table, the box the load must show for it, and a
// later value of the same row that proves the load went on past it.
struct SpoiledValue {
    const char* table;
    const char* column;
    const char* stored;  // a text the column's field cannot take
    const char* title;   // of the box the load shows
    // A value of the same row read after the spoiled one, as the loaded document gives it.
    std::function<QString(clsCartaPorte&)> readAfter;
    const char* expectedAfter;
};

}  // namespace

TEST_F(UnreadRowTest, ASpoiledValueIsKeptAsStoredAndTheRestOfItsRowIsRead) {
    // The cases spoil a date and a number in locations, and a number each in goods, quantities,
    // cars and the sea section; 10,5 is a weight written with a decimal comma.
    const SpoiledValue cases[] = {
        {"docTransportUbicacion", "FechaHoraSalidaLlegada", "mañana a las 3", "Ubicaciones.Load",
         [](clsCartaPorte& cp) {
             auto u = cp.Ubicaciones()->Item(1);
             return u->TipoEstacion + "/" + Variant(u->DistanciaRecorrida).text() + "/" + u->UbicacionNombre;
         },
         "02/120.5/Bodega norte"},
        {"docTransportUbicacion", "DistanciaRecorrida", "ciento veinte", "Ubicaciones.Load",
         [](clsCartaPorte& cp) { return cp.Ubicaciones()->Item(1)->UbicacionNombre; }, "Bodega norte"},
        {"docTransportMercancia", "PesoEnKg", "10,5", "Mercancias.Load",
         [](clsCartaPorte& cp) {
             auto m = cp.Mercancias()->Item(1);
             return Variant(m->ValorMercancia).text() + "/" + m->Moneda + "/" + Variant(m->Detalle().PesoBruto).text();
         },
         "99.5/MXN/11"},
        {"docTransportMercanciaCantidadTransporta", "Cantidad", "dos", "CantidadesTransporta.Load",
         [](clsCartaPorte& cp) {
             return Variant(cp.Mercancias()->Item(1)->CantidadesTransporta()->Item(1)->DestinoUbicacionID).text();
         },
         "2"},
        {"docTransportTransporteFerroviarioCarro", "ToneladasNetasCarro", "tres y media", "Carros.Load",
         [](clsCartaPorte& cp) { return cp.Mercancias()->TransporteFerroviario()->Carros()->Item(1)->GuiaCarro; }, "G-7"},
        {"docTransportTransporteMaritimo", "Eslora", "larga", "CartaPorte.Load",
         [](clsCartaPorte& cp) {
             auto sea = cp.Mercancias()->TransporteMaritimo();
             return Variant(sea->Manga).text() + "/" + sea->NumViaje;
         },
         "20.5/V-9"},
    };
    for (const SpoiledValue& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const int32_t id = storedDocument();
        // With no WHERE clause every row of the table takes the text; it goes in as a bound
        // parameter, so no quoting is needed.
        corvane::test::FixtureSql(dl(), QString("UPDATE %1 SET %2=?").arg(c.table, c.column), {Variant(QString::fromUtf8(c.stored))});
        // Taken after the spoiling, so the check after saving expects the spoiled text to still be
        // there.
        const QString before = rows(c.table);
        // Boxes from storing and spoiling are dropped, so only the load's boxes are examined.
        Boxes::Reset();

        clsCartaPorte cp;
        cp.TransportID = id;
        cp.Load(id);
        // A failed ASSERT here returns from the test body, so the remaining cases are skipped too.
        ASSERT_TRUE(titles().contains(c.title)) << titles().join(",").toStdString();
        const QString text = Boxes::Last().text;
        EXPECT_TRUE(text.contains(c.column) && text.contains(QString::fromUtf8(c.stored))) << text.toStdString();
        EXPECT_EQ(c.readAfter(cp), QString::fromUtf8(c.expectedAfter));

        // Saving what was loaded leaves the row as it was stored, the spoiled value too.
        Boxes::Reset();
        ASSERT_TRUE(cp.Save()) << titles().join(",").toStdString();
        EXPECT_EQ(rows(c.table), before);
        // Emptying docTransport lets the next case's storedDocument start over; rows() reads whole
        // tables, not one document.
        corvane::test::FixtureSql(dl(), "DELETE FROM docTransport");
    }
}

TEST_F(UnreadRowTest, AValueCapturedOverASpoiledOneIsSaved) {
    const int32_t id = storedDocument();
    // 31 February at hour 25 is not a date and time, so the load cannot read it; assigning a new
    // value afterwards must replace it, stored in the ISO form checked below.
    corvane::test::FixtureSql(dl(), "UPDATE docTransportUbicacion SET FechaHoraSalidaLlegada='31/02/2022 25:00'");
    clsCartaPorte cp;
    cp.TransportID = id;
    cp.Load(id);
    auto u = cp.Ubicaciones()->Item(1);
    u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2022, 4, 2), QTime(8, 0, 0));
    ASSERT_TRUE(cp.Save());
    EXPECT_EQ(dl().ExecuteScalar("SELECT FechaHoraSalidaLlegada FROM docTransportUbicacion").text(), "2022-04-02 08:00:00");

    // A copy of a document keeps the stored text in its new row, as the source has it.
    corvane::test::FixtureSql(dl(), "UPDATE docTransportUbicacion SET FechaHoraSalidaLlegada='pronto'");
    clsCartaPorte source;
    source.Load(id);
    // ResetData with TransportID set to 0 makes the save store a new document; the count of 2
    // means both the source row and the copy's row hold the stored text.
    source.ResetData();
    source.TransportID = 0;
    ASSERT_TRUE(source.Save());
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportUbicacion WHERE FechaHoraSalidaLlegada='pronto'").toLong(),
              2);
}

TEST_F(UnreadRowTest, AnItemWhoseLookupsFailIsLeftOutAndItsRowsUntouched) {
    // A figure linked to an entity's named address; its load reads the name from orgAddress.
    clsCartaPorte cp;
    cp.TranspInternac = "No";
    auto f = cp.FigurasTransporte()->Add(QStringLiteral("IDNew"));
    f->TipoFigura = "02";
    f->TipoFiguraID = 2;
    f->NombreFigura = "Transportes del Norte";
    f->RFCFigura = "TNO010101AAA";
    f->Domicilio()->Nombre = "Matriz";
    f->Domicilio()->Calle = "Reforma";
    // Saving with a named address creates the host address rows; AddressName=Matriz in the
    // captured rows confirms the link exists before it is broken.
    ASSERT_TRUE(cp.Save());
    const QString hostRows = rows("orgAddress") + rows("orgAddressDetail") + rows("docTransportFigura");
    ASSERT_TRUE(hostRows.contains("AddressName=Matriz|")) << hostRows.toStdString();

    // The address name cannot be read this time: the figure is not kept half-read.
    dl().ExecuteNonQuery("ALTER TABLE orgAddress RENAME TO orgAddressAway");
    Boxes::Reset();
    clsCartaPorte loaded;
    loaded.TransportID = cp.TransportID;
    loaded.Load(cp.TransportID);
    // Renamed back right after the load, so the save below and the row comparison reach the table
    // again.
    dl().ExecuteNonQuery("ALTER TABLE orgAddressAway RENAME TO orgAddress");
    EXPECT_TRUE(titles().contains("FigurasTransporte.Load"));
    // The figure is left out of the loaded list rather than kept with an empty address name.
    EXPECT_EQ(loaded.FigurasTransporte()->Count(), 0);

    ASSERT_TRUE(loaded.Save());
    // The left-out figure is not treated as removed: its own row and the host address rows are
    // exactly as before.
    EXPECT_EQ(rows("orgAddress") + rows("orgAddressDetail") + rows("docTransportFigura"), hostRows);
}
