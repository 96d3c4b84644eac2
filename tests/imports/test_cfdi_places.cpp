// A waybill made from a registered CFDI keeps each place of its addresses as the file writes
// it: a Mexican colonia, locality or municipality written as a name (not as the SAT's key)
// is that name, whole, in the rows, in the stamp's copies and in what the waybill writes.
#include <QRegularExpression>

#include "CfdiFixture.h"
#include "CfdiTransportes.h"

using namespace transport;
using cfditest::Cfdi;
using cfditest::CfdiTest;
using corvane::Variant;

namespace {

class CfdiPlaces : public CfdiTest {};

// The attributes of the first `cartaporte20:Domicilio` after `from` in an XML text.
QString domicilioAfter(const QString& xml, const QString& from) {
    const qsizetype start = xml.indexOf(from);
    if (start < 0) return QString();
    static const QRegularExpression tag(R"(<cartaporte20:Domicilio ([^>]*)/>)");
    return tag.match(xml, start).captured(1);
}

}  // namespace

TEST_F(CfdiPlaces, APlaceWrittenAsANameIsKeptWholeAsThatName) {
    const struct {
        const char* what;
        const char* places;  // the origin's colonia, locality and municipality as the file writes them
        const char* stored;  // City|CityCode|Region|ProvinceCode|Municipality|MunicipalityCode of the rows
    } cases[] = {
        {"names", R"(Colonia="Centro Historico" Localidad="Santiago de Querétaro" Municipio="Querétaro")",
         "Centro Historico||Santiago de Querétaro||Querétaro|"},
        {"keys", R"(Colonia="0001" Localidad="01" Municipio="014")", "|0001||01||014"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cfdi file;
        const QString origin = R"(Colonia="0001" Localidad="01" Municipio="014" Estado="QUE")";
        ASSERT_TRUE(file.ubicaciones.contains(origin));
        file.ubicaciones.replace(origin, QString::fromUtf8(c.places) + R"( Estado="QUE")");
        const int32_t row = issuedFile(QString("lugares%1.xml").arg(++n), file);
        const CfdiCorrida result = CrearTransportes({row});
        ASSERT_EQ(result.Creados(), 1) << result.Resultados[0].Comments.toStdString();
        const Variant waybill(result.Resultados[0].TransportID);

        // The origin's row, which is the stamp's copy, and the row it was made of.
        const QString columns = "SELECT IFNULL(City, '') || '|' || IFNULL(CityCode, '') || '|' || IFNULL(Region, '') || "
                                "'|' || IFNULL(ProvinceCode, '') || '|' || IFNULL(Municipality, '') || '|' || "
                                "IFNULL(MunicipalityCode, '') FROM orgAddressDetail WHERE AddressDetailID=?";
        const int32_t copy =
            scalar("SELECT AddressDetailID FROM docTransportUbicacion WHERE TransportID=? AND TipoUbicacion='Origen'",
                   {waybill})
                .toLong();
        const Variant source = scalar("SELECT StampedFromAddressDetailID FROM orgAddressDetail WHERE AddressDetailID=?",
                                      {Variant(copy)});
        ASSERT_FALSE(source.isNull());
        EXPECT_EQ(scalar(columns, {Variant(copy)}).text(), QString::fromUtf8(c.stored));
        EXPECT_EQ(scalar(columns, {source}).text(), QString::fromUtf8(c.stored));

        // What the waybill writes ("Visualizar XML") states the file's places as the stored
        // complement does.
        clsCartaPorte loaded;
        loaded.Load(result.Resultados[0].TransportID);
        const QString written = domicilioAfter(loaded.GetXML(true), "TipoUbicacion=\"Origen\"");
        const QString complement = domicilioAfter(
            scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {waybill}).text(), "TipoUbicacion=\"Origen\"");
        for (const QString& attribute : QString::fromUtf8(c.places).split("\" ", Qt::SkipEmptyParts)) {
            const QString said = attribute.endsWith('"') ? attribute : attribute + '"';
            EXPECT_TRUE(written.contains(said)) << said.toStdString() << " in " << written.toStdString();
            EXPECT_TRUE(complement.contains(said)) << said.toStdString() << " in " << complement.toStdString();
        }
    }
}
