// Numbers written into the complement and the database never follow the user's locale:
// under es_ES or de_DE the C library's decimal separator is a comma.
#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "clsCartaPorte.h"

using namespace corvane;
using namespace transport;

namespace {

// Each test gets its own database: SetUp points the module's engine at it and clears the recorded
// boxes, and TearDown detaches the engine before the database member is destroyed.
class LocaleFreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngine(&db.engine());
        Boxes::Reset();
    }
    void TearDown() override { SetEngine(nullptr); }

    // Goods with fractions in every kind of number the complement and the rows carry.
    static std::shared_ptr<clsCartaPorte> document() {
        // Every value here is an exact binary fraction (1.5, 0.25, 2.125, -1.75 and so on), so its
        // shortest text is the same digits in any locale and only the separator can tell the two
        // writes apart.
        auto cp = std::make_shared<clsCartaPorte>();
        cp->TranspInternac = "No";
        cp->Autotransporte = true;
        cp->TransporteMaritimo = true;  // the goods' weight detail is written for sea
        cp->Mercancias()->UnidadPeso = "KGM";
        cp->Mercancias()->CargoPorTasacion = 12.5;
        auto o = cp->Ubicaciones()->Add(QStringLiteral("IDNew"));
        o->TipoUbicacion = "Origen";
        auto d = cp->Ubicaciones()->Add(QStringLiteral("IDNew"));
        d->TipoUbicacion = "Destino";
        d->DistanciaRecorrida = 1234.75;
        auto m = cp->Mercancias()->Add(QStringLiteral("IDNew"));
        m->BienesTransp = "24112700";
        m->Descripcion = "Tarimas";
        m->Cantidad = 1.5;
        m->PesoEnKg = 1234.5;
        m->ValorMercancia = 0.25;
        m->DimensionLongitud = 2.125;
        m->Detalle().PesoBruto = 10.5;
        m->Detalle().PesoNeto = 12.25;
        m->Detalle().PesoTara = -1.75;  // a diagnostics entry that carries the number as its value
        auto g = m->GuiasIdentificacion()->Add(QStringLiteral("IDNew"));
        g->NumeroGuiaIdentificacion = "G1";
        g->PesoGuiaIdentificacion = 5.125;
        return cp;
    }

    struct Written {
        QString xml;
        QStringList errors;
        int32_t transportId = 0;
    };
    // A fresh document is built on each call, so the two writes compared below start from the same
    // values; the diagnostics are read after GetXML and before Save, and each Save stores a new
    // document with its own TransportID.
    Written writeDocument() {
        auto cp = document();
        Written w;
        w.xml = cp->GetXML(true);
        // Each entry becomes section|attribute|value, so the tara entry ends in |-1.75 when the
        // number is written with a point.
        for (const auto& e : *cp->Errores()) w.errors << e->Seccion + "|" + e->Atributo + "|" + e->Valor;
        EXPECT_TRUE(cp->Save());
        w.transportId = cp->TransportID;
        return w;
    }
    // The stored rows of one document as text, read back under the C locale, keys left out.
    QString rowsOf(int32_t transportId) {
        // Each field is followed by '|' and each query by one newline, so the goods query yields a
        // line such as 1.5|1234.5|0.25|2.125|10.5|-1.75|real|, where typeof reports the SQLite
        // storage class and real means the weight was stored as a number rather than as text.
        QString out;
        const QString id = QString::number(transportId);
        for (const QString& sql :
             {"SELECT TotalDistRec, MercanciasCargoPorTasacion, MercanciasPesoBrutoTotal, XMLComplemento FROM docTransport "
              "WHERE TransportID=" + id,
              "SELECT DistanciaRecorrida FROM docTransportUbicacion WHERE TransportID=" + id,
              "SELECT Cantidad, PesoEnKg, ValorMercancia, DimensionLongitud, PesoBruto, PesoTara, typeof(PesoEnKg) "
              "FROM docTransportMercancia WHERE TransportID=" + id,
              "SELECT g.PesoGuiaIdentificacion FROM docTransportMercanciaGuia g JOIN docTransportMercancia m ON "
              "m.TransportMercanciaID=g.TransportMercanciaID WHERE m.TransportID=" + id}) {
            RecordsetPtr rs = db.dl().GetRecordset(sql);
            for (; !rs->Eof(); rs->MoveNext())
                for (int c = 0; c < rs->FieldCount(); ++c) out += rs->Fields(c).Value().text() + "|";
            out += "\n";
        }
        return out;
    }
    test::TestDatabase db;
};

}  // namespace

TEST_F(LocaleFreeTest, ComplementAndSavedRowsAreTheSameUnderACommaLocale) {
    const Written plain = writeDocument();
    Written comma;
    {
        test::CommaLocale locale;
        // An empty name means no comma locale could be made, and the comparison would then prove
        // nothing, so the test stops here.
        ASSERT_FALSE(locale.name().empty()) << "no locale with a decimal comma; run scripts/setup.sh";
        comma = writeDocument();
    }
    // Without this, two empty complements would pass the equality check below.
    ASSERT_FALSE(plain.xml.isEmpty());
    EXPECT_EQ(comma.xml, plain.xml);
    EXPECT_TRUE(plain.xml.contains(QLatin1String("PesoEnKg=\"1234.500\""))) << plain.xml.toStdString();
    EXPECT_EQ(comma.errors, plain.errors);
    EXPECT_TRUE(plain.errors.join('\n').contains(QLatin1String("|-1.75"))) << plain.errors.join('\n').toStdString();
    EXPECT_EQ(rowsOf(comma.transportId), rowsOf(plain.transportId));
    EXPECT_TRUE(rowsOf(plain.transportId).contains(QLatin1String("1.5|1234.5|0.25|2.125|10.5|-1.75|real|")))
        << rowsOf(plain.transportId).toStdString();
}
