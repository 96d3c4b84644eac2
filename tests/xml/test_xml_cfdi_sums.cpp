// The SAT's arithmetic of a whole CFDI 3.3 the schema takes, checked before it is stamped:
// each amount a product or a sum of others, within the SAT's rounding, else named with its
// place, its attribute and what it should add up to.
#include <gtest/gtest.h>

#include "SatFields.h"
#include "SatSchema.h"

using transport::SatSchema;

namespace {

// A price of three decimals times three, a discount, VAT 16 % and 4 % withheld on what
// remains, and an exempt concept: every total rounded from the concepts' six decimals.
QByteArray cfdi(const QString& from = QString(), const QString& to = QString()) {
    // Concept 1 is 3 × 1000.125 = 3000.375, less 300.0375, giving a base of 2700.3375 that carries
    // 432.054 of VAT and 108.0135 withheld. SubTotal is 3000.375 + 500.00 = 3500.375, written
    // 3500.38. The Total is 3500.38 − 300.04 + 432.05 − 108.01 = 3524.38.
    QString x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Serie=\"A\" Folio=\"7\" "
        "Fecha=\"2026-12-01T10:00:00\" Sello=\"\" NoCertificado=\"00000000000000000000\" Certificado=\"\" "
        "SubTotal=\"3500.38\" Descuento=\"300.04\" Moneda=\"MXN\" Total=\"3524.38\" TipoDeComprobante=\"I\" "
        "LugarExpedicion=\"06600\">"
        "<cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"Transportes del Norte\" RegimenFiscal=\"601\"/>"
        "<cfdi:Receptor Rfc=\"CNO010101AA1\" Nombre=\"Cliente\" UsoCFDI=\"P01\"/>"
        "<cfdi:Conceptos>"
        "<cfdi:Concepto ClaveProdServ=\"78101800\" Cantidad=\"3\" ClaveUnidad=\"E48\" Descripcion=\"Flete\" "
        "ValorUnitario=\"1000.125\" Importe=\"3000.375\" Descuento=\"300.0375\"><cfdi:Impuestos>"
        "<cfdi:Traslados><cfdi:Traslado Base=\"2700.3375\" Impuesto=\"002\" TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" "
        "Importe=\"432.054\"/></cfdi:Traslados>"
        "<cfdi:Retenciones><cfdi:Retencion Base=\"2700.3375\" Impuesto=\"002\" TipoFactor=\"Tasa\" "
        "TasaOCuota=\"0.040000\" Importe=\"108.0135\"/></cfdi:Retenciones></cfdi:Impuestos></cfdi:Concepto>"
        "<cfdi:Concepto ClaveProdServ=\"78101800\" Cantidad=\"1\" ClaveUnidad=\"E48\" Descripcion=\"Maniobras\" "
        "ValorUnitario=\"500.00\" Importe=\"500.00\"><cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base=\"500.00\" "
        "Impuesto=\"002\" TipoFactor=\"Exento\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto>"
        "</cfdi:Conceptos>"
        "<cfdi:Impuestos TotalImpuestosRetenidos=\"108.01\" TotalImpuestosTrasladados=\"432.05\">"
        "<cfdi:Retenciones><cfdi:Retencion Impuesto=\"002\" Importe=\"108.01\"/></cfdi:Retenciones>"
        "<cfdi:Traslados><cfdi:Traslado Impuesto=\"002\" TipoFactor=\"Tasa\" TasaOCuota=\"0.160000\" "
        "Importe=\"432.05\"/></cfdi:Traslados></cfdi:Impuestos>"
        "</cfdi:Comprobante>";
    // An empty search text leaves the fixture as it is, which is the case that adds up.
    if (!from.isEmpty()) {
        // Only the first occurrence is replaced, so each case's text must be unique enough to hit
        // the intended attribute. "TasaOCuota=\"0.160000\" Importe=\"432.05\"" occurs only in the
        // Comprobante's Traslado, since the concept's amount is 432.054.
        const qsizetype at = x.indexOf(from);
        // A search text absent from the fixture fails the case here and names the text.
        EXPECT_GE(at, 0) << from.toStdString();
        x.replace(at, from.size(), to);
    }
    return x.toUtf8();
}

// Renders the faults as "element#concept@attribute=value" joined by spaces, so a whole result
// compares as one string.
QString faults(const std::vector<corvane::CfdiFault>& found) {
    QStringList out;
    for (const corvane::CfdiFault& f : found) {
        // Every fault these cases expect is an arithmetic one, so a schema fault that slips in
        // fails here with its description.
        EXPECT_TRUE(f.suma) << f.description.toStdString();
        // The number is the concept's position, or 0 outside the concepts. Traslado#1 belongs to
        // concept 1, Traslado#2 to concept 2, and Traslado#0 is the Comprobante's own.
        out << QString("%1#%2@%3=%4").arg(f.element).arg(f.concepto).arg(f.attribute, f.value);
    }
    return out.join(" ");
}

}  // namespace

TEST(CfdiSums, ACfdiThatAddsUpHasNoFault) {
    // The 2 is the currency's decimals. Totals are checked at two decimals while concept amounts
    // keep their six.
    EXPECT_EQ(faults(SatSchema::Instance().CheckCfdi(cfdi(), 2)), "");
    // An amount of the concept rounded to the decimals it is written with is the product still.
    EXPECT_EQ(faults(SatSchema::Instance().CheckCfdi(cfdi("Importe=\"432.054\"", "Importe=\"432.05\""), 2)), "");
}

TEST(CfdiSums, WhatDoesNotAddUpIsNamedWithWhatItShouldBe) {
    struct Case {
        const char* what;
        QString from, to;
        QString found;    // element#concept@attribute=value ...
        QString words;    // in the first fault's description
    };
    // Each case also lists the totals that stop adding up. Raising concept 1's Importe by 1 moves
    // the concepts' sum to 3501.375, so SubTotal 3500.38 is named too.
    const Case cases[] = {
        {"a concept's amount that is not quantity by price", "Importe=\"3000.375\"", "Importe=\"3001.375\"",
         "Concepto#1@Importe=3001.375 Comprobante#0@SubTotal=3500.38", "3 × 1000.125 = 3000.375"},
        {"a tax that is not its base by its rate", "Importe=\"432.054\"", "Importe=\"432.06\"",
         "Traslado#1@Importe=432.06 Traslado#0@Importe=432.05", "2700.3375 × 0.160000 = 432.054"},
        {"a withholding that is not its base by its rate", "TasaOCuota=\"0.040000\"", "TasaOCuota=\"0.106667\"",
         "Retencion#1@Importe=108.0135", "Base × TasaOCuota"},
        {"a subtotal other than the concepts'", "SubTotal=\"3500.38\"", "SubTotal=\"3500.37\"",
         "Comprobante#0@SubTotal=3500.37 Comprobante#0@Total=3524.38", "3500.38"},
        {"a subtotal with more decimals than the currency's", "SubTotal=\"3500.38\"", "SubTotal=\"3500.375\"",
         "Comprobante#0@SubTotal=3500.375", "decimales"},
        {"a discount other than the concepts'", "Descuento=\"300.04\"", "Descuento=\"300.00\"",
         "Comprobante#0@Descuento=300.00 Comprobante#0@Total=3524.38", "300.04"},
        {"a concept's discount above its amount", "Importe=\"500.00\">", "Importe=\"500.00\" Descuento=\"600.00\">",
         "Concepto#2@Descuento=600.00 Comprobante#0@Descuento=300.04", "mayor"},
        {"a total of the transferred taxes other than theirs", "TotalImpuestosTrasladados=\"432.05\"",
         "TotalImpuestosTrasladados=\"432.50\"",
         "Impuestos#0@TotalImpuestosTrasladados=432.50 Comprobante#0@Total=3524.38", "432.05"},
        {"a total other than subtotal - discount + transferred - withheld", "Total=\"3524.38\"", "Total=\"3524.39\"",
         "Comprobante#0@Total=3524.39", "3524.38"},
        {"a rate the concepts do not carry", "TasaOCuota=\"0.160000\" Importe=\"432.05\"",
         "TasaOCuota=\"0.080000\" Importe=\"432.05\"", "Traslado#0@Importe=432.05 Impuestos#0@=", "Ningún concepto"},
        {"an exempt tax with a rate", "TipoFactor=\"Exento\"", "TipoFactor=\"Exento\" TasaOCuota=\"0.000000\"",
         "Traslado#2@TasaOCuota=0.000000", "exento"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<corvane::CfdiFault> found = SatSchema::Instance().CheckCfdi(cfdi(c.from, c.to), 2);
        EXPECT_EQ(faults(found), c.found);
        // Only the first fault's description is checked for the words, and an empty word list
        // matches any description.
        if (!found.empty())
            EXPECT_TRUE(found.front().description.contains(c.words)) << found.front().description.toStdString();
    }
}

// The comprobante without its taxes, while its concepts carry some: each missing total named,
// and the total that no longer adds up.
TEST(CfdiSums, TaxesTheConceptsCarryMustBeTotalled) {
    QByteArray x = cfdi();
    // The cut runs from the Comprobante's Impuestos to the closing tag, so the concepts keep their
    // taxes while every total of them is gone.
    const qsizetype from = x.indexOf("<cfdi:Impuestos TotalImpuestos"), to = x.indexOf("</cfdi:Comprobante>");
    x.remove(from, to - from);
    const std::vector<corvane::CfdiFault> found = SatSchema::Instance().CheckCfdi(x, 2);
    EXPECT_EQ(faults(found), "Comprobante#0@= Comprobante#0@= Comprobante#0@Total=3524.38");
    // Asserted before indexing, so a shorter result stops the test instead of reading past the
    // vector.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(found[0].description.contains("traslado")) << found[0].description.toStdString();
    EXPECT_TRUE(found[1].description.contains("retención")) << found[1].description.toStdString();
    // Without the taxes, the Total should be 3500.38 − 300.04 = 3200.34, which the fault states
    // against the written 3524.38.
    EXPECT_TRUE(found[2].description.contains("3200.34")) << found[2].description.toStdString();
}

// A currency of no decimals: the same totals written with cents are refused.
TEST(CfdiSums, TotalsTakeTheDecimalsOfTheirCurrency) {
    // With 0 decimals for the currency, the first fault is SubTotal's 3500.38 with its cents.
    const std::vector<corvane::CfdiFault> found = SatSchema::Instance().CheckCfdi(cfdi(), 0);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().attribute, "SubTotal");
    EXPECT_TRUE(found.front().description.contains("más decimales que los 0 de la moneda")) << found.front().description.toStdString();
}
