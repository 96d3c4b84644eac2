// The whole CFDI 3.3 checked against the SAT's cfdv33 schema before it is stamped: each
// attribute of the Comprobante the schema refuses is named with its place (the concept's
// position), its name and its value; the complement's content is left to its own check.
#include <gtest/gtest.h>

#include "SatFields.h"
#include "SatSchema.h"

using transport::SatSchema;

namespace {

// A Comprobante the schema takes, with one concept (or two), in which a case replaces one text.
QByteArray cfdi(const QString& from = QString(), const QString& to = QString(), bool twoConcepts = false) {
    const QString concepto = "<cfdi:Concepto ClaveProdServ=\"78101800\" NoIdentificacion=\"FLETE\" Cantidad=\"2\" "
                             "ClaveUnidad=\"E48\" Unidad=\"Servicio\" Descripcion=\"Flete local\" "
                             "ValorUnitario=\"100.00\" Importe=\"200.00\"/>";
    const QString sum = twoConcepts ? "400.00" : "200.00";
    QString x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" "
                "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\" Version=\"3.3\" Serie=\"A\" Folio=\"7\" "
                "Fecha=\"2026-12-01T10:00:00\" Sello=\"\" NoCertificado=\"00000000000000000000\" Certificado=\"\" "
                "SubTotal=\"" + sum + "\" Moneda=\"MXN\" Total=\"" + sum + "\" TipoDeComprobante=\"I\" LugarExpedicion=\"06600\">"
                "<cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"Transportes del Norte\" RegimenFiscal=\"601\"/>"
                "<cfdi:Receptor Rfc=\"CNO010101AA1\" Nombre=\"Cliente\" UsoCFDI=\"P01\"/>"
                "<cfdi:Conceptos>" + concepto + (twoConcepts ? concepto : QString()) + "</cfdi:Conceptos>"
                "<cfdi:Complemento><cartaporte20:CartaPorte Version=\"2.0\" TranspInternac=\"Quizá\"/></cfdi:Complemento>"
                "</cfdi:Comprobante>";
    if (!from.isEmpty()) {
        // The last occurrence: with two concepts, the second one's.
        const qsizetype at = x.lastIndexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        x.replace(at, from.size(), to);
    }
    return x.toUtf8();
}

QString faults(const std::vector<corvane::CfdiFault>& found) {
    QStringList out;
    for (const corvane::CfdiFault& f : found)
        out << QString("%1#%2@%3=%4").arg(f.element).arg(f.concepto).arg(f.attribute, f.value);
    return out.join(" ");
}

}  // namespace

// The Comprobante as written, its complement's own faults (TranspInternac="Quizá") not
// among them: those are the complement check's.
TEST(CfdiCheck, AComprobanteTheSchemaTakesHasNoFault) {
    EXPECT_EQ(faults(SatSchema::Instance().CheckCfdi(cfdi(), 2)), "");
    EXPECT_EQ(faults(SatSchema::Instance().CheckCfdi(cfdi({}, {}, true), 2)), "");
}

TEST(CfdiCheck, EachAttributeTheSchemaRefusesIsNamedWithItsPlaceAndValue) {
    const QString unidad32 = "Servicio de transporte terrestre";
    struct Case {
        const char* what;
        QString from, to;
        bool two;
        QString fault;  // element#concept@attribute=value
        QString words;  // part of the description
    };
    const Case cases[] = {
        {"a unit of 32 characters", "Unidad=\"Servicio\"", "Unidad=\"" + unidad32 + "\"", false,
         "Concepto#1@Unidad=" + unidad32, "32 caracteres"},
        {"a description with the SAT's separator", "Descripcion=\"Flete local\"", "Descripcion=\"Flete | local\"", false,
         "Concepto#1@Descripcion=Flete | local", "forma"},
        {"the second concept's price beyond six decimals", "ValorUnitario=\"100.00\"", "ValorUnitario=\"100.1234567\"",
         true, "Concepto#2@ValorUnitario=100.1234567", ""},
        {"an amount of 19 whole digits", "Importe=\"200.00\"", "Importe=\"1234567890123456789.00\"", false,
         "Concepto#1@Importe=1234567890123456789.00", ""},
        {"a negative total", "Total=\"200.00\"", "Total=\"-200.00\"", false, "Comprobante#0@Total=-200.00", ""},
        {"an empty required name of the unit key", "ClaveUnidad=\"E48\"", "ClaveUnidad=\"\"", false,
         "Concepto#1@ClaveUnidad=", ""},
        {"a required attribute left out", " LugarExpedicion=\"06600\"", "", false, "Comprobante#0@LugarExpedicion=",
         "Falta"},
        {"an issuer's RFC of the wrong form", "Rfc=\"EKU9003173C9\"", "Rfc=\"EKU-9003173\"", false,
         "Emisor#0@Rfc=EKU-9003173", ""},
        {"a use the receiver's list lacks", "UsoCFDI=\"P01\"", "UsoCFDI=\"P99\"", false, "Receptor#0@UsoCFDI=P99", ""},
        {"a unit key of no catalogue (a long one, checked from its set)", "ClaveUnidad=\"E48\"", "ClaveUnidad=\"ZZ9\"",
         false, "Concepto#1@ClaveUnidad=ZZ9", "c_ClaveUnidad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<corvane::CfdiFault> found = SatSchema::Instance().CheckCfdi(cfdi(c.from, c.to, c.two), 2);
        EXPECT_EQ(faults(found), c.fault);
        if (!found.empty()) EXPECT_TRUE(found.front().description.contains(c.words)) << found.front().description.toStdString();
    }
}

// The host reaches the check through the platform, without the library's headers.
TEST(CfdiCheck, TheHostsCheckIsTheSchemas) {
    const std::vector<corvane::CfdiFault> found = corvane::CheckCfdi(cfdi("Unidad=\"Servicio\"", "Unidad=\"\""), 2);
    EXPECT_EQ(faults(found), "Concepto#1@Unidad=");
}
