// An invoice's CFDI states what its lines carry and adds up: each concept's VAT transferred
// (16 %, 8 %, 0 % or exempt) and VAT withheld with its base, rate and amount, its discount,
// and the comprobante's totals by tax and rate; the document's own total is the CFDI's. A
// CFDI that does not add up is never stamped, and the refusal names what does not.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <random>

#include "DocumentEditor.h"
#include "DocumentLinks.h"
#include "CfdiSchema.h"
#include "HostServices.h"
#include "InputRules.h"
#include "ProductModule.h"
#include "SatFields.h"
#include "StampingFixture.h"

using namespace stamptest;

namespace {

class CfdiTaxes : public InvoiceStamping {
protected:
    CfdiTaxes() {
        saved = corvane::CfdiStamping::Presenter();
        corvane::CfdiStamping::Presenter() = [](const QString&, bool, const QByteArray&, const QString&) {};
        sql("INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc, Retencion_IVA) VALUES (8, 'IVA 8 %', 0.08, 0), "
            "(9, 'Flete con retención', 0.16, 0.04)");
        sql("INSERT INTO orgProduct (ProductName, ProductKey, ClaveProdServ, ClaveUnidad) VALUES ('Flete', 'FL-1', "
            "'78101800', 'E48')");
        product = lastId();
    }
    ~CfdiTaxes() override { corvane::CfdiStamping::Presenter() = saved; }

    struct Line {
        double quantity, price;
        Variant taxType;  // Null: none, as a line made by hand carries
        double taxPerc, retentionPerc, discountPerc;
    };
    // An invoice of the lines, its totals worked out as its save does, and its waybill.
    int32_t invoiceOf(const QList<Line>& lines, const QString& folio) {
        const int32_t doc = document(5, folio);
        int number = 0;
        for (const Line& l : lines)
            sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, "
                "UnitPrice, Total, TaxTypeID, TaxPerc, RetentionPerc, DiscountPerc) VALUES (?, ?, ?, 'FL-1', 'Flete', ?, "
                "?, ?, ?, ?, ?, ?)",
                {Variant(doc), Variant(int32_t(++number)), Variant(product), Variant(l.quantity), Variant(l.price),
                 Variant(corvane::SatProduct(l.quantity, l.price, "Importe")), l.taxType, Variant(l.taxPerc),
                 Variant(l.retentionPerc), Variant(l.discountPerc)});
        auto recalc = corvane::ObjectRegistry::CreateAs<corvane::DocumentRecalculation>("Doc.clsMain");
        recalc->SetCorvaneLib(&engine);
        recalc->RecalcDocument(doc);
        delete openStoredWaybill(doc);
        return doc;
    }
    QByteArray fileOf(int32_t doc) {
        const QString name =
            scalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DeletedOn is Null AND DocumentID=?", {Variant(doc)}).text();
        QFile f(issued.filePath("Procesado/" + name));
        return !name.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    int32_t product = 0;
    std::function<void(const QString&, bool, const QByteArray&, const QString&)> saved;
};

// Each element's attributes, "|"-joined, each element apart by ";".
QString attributes(const xmltest::StampedCfdi& cfdi, const QString& path, const QStringList& names) {
    QStringList out;
    const int n = int(cfdi.All(path + "/@" + names.first()).size());
    for (int i = 1; i <= n; ++i) {
        QStringList values;
        for (const QString& a : names) values << cfdi.At(QString("(%1)[%2]/@%3").arg(path).arg(i).arg(a));
        out << values.join('|');
    }
    return out.join(';');
}

}  // namespace

TEST_F(CfdiTaxes, TheCfdiStatesTheTaxesItsLinesCarryAndAddsUp) {
    const Variant none = Variant::Null();
    struct Case {
        const char* what;
        QList<Line> lines;
        const char* traslados;    // each concept's: Base|Impuesto|TipoFactor|TasaOCuota|Importe
        const char* retenciones;  // each concept's
        const char* descuentos;   // each concept's
        const char* totales;      // SubTotal|Descuento|TotalImpuestosTrasladados|TotalImpuestosRetenidos|Total
        const char* porTasa;      // the comprobante's transfers: Impuesto|TipoFactor|TasaOCuota|Importe
    };
    const Case cases[] = {
        {"VAT 16 % on a price of three decimals", {{3, 1000.125, Variant(int32_t(5)), 0.16, 0, 0}},
         "3000.375|002|Tasa|0.160000|480.06", "", "", "3000.38|(falta)|480.06|(falta)|3480.44", "002|Tasa|0.160000|480.06"},
        {"VAT 8 %", {{1, 16500, Variant(int32_t(8)), 0.08, 0, 0}}, "16500.00|002|Tasa|0.080000|1320.00", "", "",
         "16500.00|(falta)|1320.00|(falta)|17820.00", "002|Tasa|0.080000|1320.00"},
        {"VAT 0 %", {{1, 16500, Variant(int32_t(2)), 0, 0, 0}}, "16500.00|002|Tasa|0.000000|0.00", "", "",
         "16500.00|(falta)|0.00|(falta)|16500.00", "002|Tasa|0.000000|0.00"},
        {"exempt", {{1, 16500, Variant(int32_t(1)), 0, 0, 0}}, "16500.00|002|Exento|(falta)|(falta)", "", "",
         "16500.00|(falta)|(falta)|(falta)|16500.00", ""},
        {"VAT withheld", {{1, 16500, Variant(int32_t(9)), 0.16, 0.04, 0}}, "16500.00|002|Tasa|0.160000|2640.00",
         "16500.00|002|Tasa|0.040000|660.00", "", "16500.00|(falta)|2640.00|660.00|18480.00", "002|Tasa|0.160000|2640.00"},
        {"a discount", {{1, 16500, Variant(int32_t(5)), 0.16, 0, 0.1}}, "14850.00|002|Tasa|0.160000|2376.00", "", "1650.00",
         "16500.00|1650.00|2376.00|(falta)|17226.00", "002|Tasa|0.160000|2376.00"},
        {"a line made by hand, with no tax", {{1, 16500, none, 0, 0, 0}}, "", "", "",
         "16500.00|(falta)|(falta)|(falta)|16500.00", ""},
        // What a waybill's line gets from a product of no tax type.
        {"a tax type 0, which names none", {{1, 16500, Variant(int32_t(0)), 0, 0, 0}}, "", "", "",
         "16500.00|(falta)|(falta)|(falta)|16500.00", ""},
        // Each rate totalled apart, rounded once: 0.333333 × 0.16 three times is 0.16, not 0.15.
        {"several lines and rates", {{1, 0.333333, Variant(int32_t(5)), 0.16, 0, 0}, {1, 0.333333, Variant(int32_t(5)), 0.16, 0, 0},
                                     {1, 0.333333, Variant(int32_t(5)), 0.16, 0, 0}, {2, 100, Variant(int32_t(8)), 0.08, 0, 0}},
         "0.333333|002|Tasa|0.160000|0.053333;0.333333|002|Tasa|0.160000|0.053333;0.333333|002|Tasa|0.160000|0.053333;"
         "200.00|002|Tasa|0.080000|16.00", "", "", "201.00|(falta)|16.16|(falta)|217.16",
         "002|Tasa|0.080000|16.00;002|Tasa|0.160000|0.16"},
    };
    int folio = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t doc = invoiceOf(c.lines, QString::number(++folio));
        corvane::Boxes::Reset();
        ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
        const QByteArray file = fileOf(doc);
        ASSERT_FALSE(file.isEmpty());
        const xmltest::StampedCfdi cfdi(file);
        ASSERT_TRUE(cfdi.Loaded());
        EXPECT_EQ(cfdi.SchemaErrors(), QStringList());
        // The project's own cfdv33.xsd and the SAT's sums take it.
        EXPECT_TRUE(corvane::CheckCfdi(file, 2).empty());
        const QString concepto = "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto";
        const QStringList tax{"Base", "Impuesto", "TipoFactor", "TasaOCuota", "Importe"};
        EXPECT_EQ(attributes(cfdi, concepto + "/cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado", tax), c.traslados);
        EXPECT_EQ(attributes(cfdi, concepto + "/cfdi:Impuestos/cfdi:Retenciones/cfdi:Retencion", tax), c.retenciones);
        EXPECT_EQ(cfdi.All(concepto + "/@Descuento").join(';'), c.descuentos);
        const QString impuestos = "cfdi:Comprobante/cfdi:Impuestos/@";
        EXPECT_EQ(QStringList({cfdi.At("cfdi:Comprobante/@SubTotal"), cfdi.At("cfdi:Comprobante/@Descuento"),
                               cfdi.At(impuestos + "TotalImpuestosTrasladados"), cfdi.At(impuestos + "TotalImpuestosRetenidos"),
                               cfdi.At("cfdi:Comprobante/@Total")})
                      .join('|'),
                  c.totales);
        EXPECT_EQ(attributes(cfdi, "cfdi:Comprobante/cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado",
                             {"Impuesto", "TipoFactor", "TasaOCuota", "Importe"}),
                  c.porTasa);
        // What the document says it totals is what its CFDI states.
        EXPECT_EQ(QString::number(scalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(), 'f', 2),
                  cfdi.At("cfdi:Comprobante/@Total"));
    }
}

namespace {

// Amounts in millionths, worked out here apart from the program: plain whole numbers.
using Micros = __int128;

// n / 10^shift rounded half away from zero (n is never negative here).
Micros roundedDown(Micros n, int shift) {
    Micros step = 1;
    for (int i = 0; i < shift; ++i) step *= 10;
    return (n + step / 2) / step;
}

// A count of 10^-places units as text with exactly `places` decimals.
QString unitsText(Micros n, int places) {
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(n % 10)));
        n /= 10;
    } while (n > 0);
    if (places == 0) return QString::fromStdString(digits);
    if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
    digits.insert(digits.size() - size_t(places), 1, '.');
    return QString::fromStdString(digits);
}

// A concept's amount as the CFDI writes it: its millionths, two decimals at least.
QString conceptText(Micros n) {
    QString t = unitsText(n, 6);
    while (t.endsWith('0') && t.size() - t.indexOf('.') - 1 > 2) t.chop(1);
    return t;
}

// A random number of `whole` integer digits and `decimals` decimals, as text and in millionths.
struct Factor {
    QString text;
    Micros micros = 0;
};
Factor randomFactor(std::mt19937_64& random, int whole, int decimals) {
    // No more digits than a stored number keeps exactly.
    decimals = std::min(decimals, 15 - whole);
    std::uniform_int_distribution<int> digit(0, 9), lead(1, 9);
    Factor f;
    Micros units = lead(random);
    QString text = QString::number(int(units));
    for (int i = 1; i < whole; ++i) {
        const int d = digit(random);
        units = units * 10 + d;
        text += QChar('0' + d);
    }
    if (decimals > 0) text += '.';
    for (int i = 0; i < 6; ++i) {
        const int d = i < decimals ? (i == decimals - 1 ? lead(random) : digit(random)) : 0;
        units = units * 10 + d;
        if (i < decimals) text += QChar('0' + d);
    }
    f.text = text;
    f.micros = units;
    return f;
}

}  // namespace

// Random lines (seeded), from small amounts to fourteen integer digits with six decimals:
// the CFDI states each concept's Importe, Descuento and taxes, the SubTotal, the taxes'
// totals and the Total as their exact decimal values, which no double holds (363728.92903 ×
// 566793 is 206159010871.70079), and the program's own sums take what it wrote; the document's
// stored total is the CFDI's.
TEST_F(CfdiTaxes, EveryAmountIsTheExactDecimalOfItsLines) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> wholeDigits(1, 14), places(0, 6), coin(0, 1), lineCount(1, 3);
    int folio = 1200;
    int checkedLines = 0;
    for (int n = 0; n < 24; ++n) {
        struct Expected {
            Micros importe, descuento, traslado, retencion;
        };
        QList<Line> lines;
        QList<Expected> expected;
        Micros importes = 0, descuentos = 0, traslados = 0, retenciones = 0;
        // The first document is the one the fault was seen in.
        const int count = n == 0 ? 1 : lineCount(random);
        for (int l = 0; l < count; ++l) {
            Factor q, p;
            if (n == 0) {
                q = {"363728.92903", Micros(363728929030)};
                p = {"566793", Micros(566793000000)};
            } else {
                // The amount's integer digits split between the two factors.
                const int whole = wholeDigits(random);
                const int quantityWhole = std::uniform_int_distribution<int>(1, std::max(1, std::min(whole, 7)))(random);
                q = randomFactor(random, quantityWhole, places(random));
                p = randomFactor(random, std::max(1, whole - quantityWhole), places(random));
            }
            const bool discounted = coin(random) == 1;
            lines << Line{q.text.toDouble(), p.text.toDouble(), Variant(int32_t(9)), 0.16, 0.04, discounted ? 0.1 : 0};
            Expected e;
            e.importe = roundedDown(q.micros * p.micros, 6);
            e.descuento = discounted ? roundedDown(e.importe * 100000, 6) : 0;
            const Micros base = e.importe - e.descuento;
            e.traslado = roundedDown(base * 160000, 6);
            e.retencion = roundedDown(base * 40000, 6);
            expected << e;
            importes += e.importe;
            descuentos += e.descuento;
            traslados += e.traslado;
            retenciones += e.retencion;
        }
        SCOPED_TRACE(QString("document %1, first line %2 × %3")
                         .arg(n)
                         .arg(corvane::ExactNumberText(lines[0].quantity), corvane::ExactNumberText(lines[0].price))
                         .toStdString());
        const int32_t doc = invoiceOf(lines, QString::number(++folio));
        corvane::Boxes::Reset();
        ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
        const QByteArray file = fileOf(doc);
        const xmltest::StampedCfdi cfdi(file);
        ASSERT_TRUE(cfdi.Loaded());
        EXPECT_TRUE(corvane::CheckCfdi(file, 2).empty());
        QStringList importe, descuento, traslado, retencion;
        for (const Expected& e : expected) {
            importe << conceptText(e.importe);
            if (e.descuento > 0) descuento << conceptText(e.descuento);
            traslado << conceptText(e.traslado);
            retencion << conceptText(e.retencion);
        }
        const QString concepto = "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto";
        EXPECT_EQ(cfdi.All(concepto + "/@Importe"), importe);
        EXPECT_EQ(cfdi.All(concepto + "/@Descuento"), descuento);
        EXPECT_EQ(cfdi.All(concepto + "/cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado/@Importe"), traslado);
        EXPECT_EQ(cfdi.All(concepto + "/cfdi:Impuestos/cfdi:Retenciones/cfdi:Retencion/@Importe"), retencion);
        // The totals: each sum of the concepts rounded once to the peso's two decimals.
        const Micros subTotal = roundedDown(importes, 4), descuentoTotal = roundedDown(descuentos, 4),
                     trasladados = roundedDown(traslados, 4), retenidos = roundedDown(retenciones, 4);
        const QString total = unitsText(subTotal - descuentoTotal + trasladados - retenidos, 2);
        const QString impuestos = "cfdi:Comprobante/cfdi:Impuestos/@";
        EXPECT_EQ(QStringList({cfdi.At("cfdi:Comprobante/@SubTotal"), cfdi.At("cfdi:Comprobante/@Descuento"),
                               cfdi.At(impuestos + "TotalImpuestosTrasladados"),
                               cfdi.At(impuestos + "TotalImpuestosRetenidos"), cfdi.At("cfdi:Comprobante/@Total")}),
                  QStringList({unitsText(subTotal, 2), descuentos > 0 ? unitsText(descuentoTotal, 2) : "(falta)",
                               unitsText(trasladados, 2), unitsText(retenidos, 2), total}));
        EXPECT_EQ(cfdi.At("cfdi:Comprobante/cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado/@Importe"), unitsText(trasladados, 2));
        // The document's stored total is the double nearest to the CFDI's.
        EXPECT_EQ(scalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(), total.toDouble());
        checkedLines += int(expected.size());
    }
    EXPECT_GT(checkedLines, 40);
}

// A CFDI whose sums do not hold is refused before anything is written, naming the document,
// the concept and what it should add up to: the check is handed the text a faulty writer
// would have made, a tax amount off by a cent.
TEST_F(CfdiTaxes, ACfdiThatDoesNotAddUpIsNeverStamped) {
    const corvane::CfdiChecker real = corvane::SetCfdiChecker({});
    corvane::SetCfdiChecker([real](const QByteArray& cfdi, int places) {
        QByteArray changed = cfdi;
        changed.replace("Importe=\"480.06\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto>",
                        "Importe=\"480.07\"/></cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto>");
        return real(changed, places);
    });
    const int32_t doc = invoiceOf({{3, 1000.125, Variant(int32_t(5)), 0.16, 0, 0}}, "950");
    corvane::Boxes::Reset();
    EXPECT_FALSE(transport::TimbrarDocumentos(QString::number(doc)));
    corvane::SetCfdiChecker(real);
    EXPECT_EQ(cfdStatus(doc), 1);
    EXPECT_TRUE(issuedFiles().isEmpty());
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    const QString told = corvane::Boxes::Last().text;
    EXPECT_TRUE(told.startsWith(QString("El CFDI del documento con ID %1 no cuadra con las cuentas del SAT").arg(doc)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QString("La línea 1 del documento con ID %1, «Importe» = «480.07»: No es Base × TasaOCuota: "
                                      "3000.375 × 0.160000 = 480.06")
                                  .arg(doc)))
        << told.toStdString();
}

// Every invoice states how it is paid, which the SAT asks of each: as its CFDI row says, else
// as its customer's row with the company says, else deferred and to be defined; a deferred
// payment of another form is refused. A transfer states none.
TEST_F(CfdiTaxes, AnInvoiceStatesHowItIsPaid) {
    struct Case {
        const char* what;
        const char* document;  // the CFDI row's MetodoPago|FormaPago, "" for none
        const char* customer;  // the customer's row, "" for none
        const char* stated;    // MetodoPago|FormaPago written, "" when refused
    };
    const Case cases[] = {
        {"as the document states it", "PUE|03", "PPD|99", "PUE|03"},
        {"as the customer's row states it", "", "PUE|04", "PUE|04"},
        {"deferred, of a form stated nowhere", "", "", "PPD|99"},
        {"deferred with no form", "PPD|", "", "PPD|99"},
        {"deferred of another form", "PPD|03", "", ""},
    };
    int folio = 960;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM orgCustomer");
        const QStringList customer = QString(c.customer).split('|');
        if (customer.size() == 2)
            sql("INSERT INTO orgCustomer (BusinessEntityID, OwnedBusinessEntityID, MetodoPago, FormaPago) VALUES (?, ?, ?, ?)",
                {Variant(this->customer), Variant(own), Variant(customer[0]), Variant(customer[1])});
        const int32_t doc = invoiceOf({{1, 16500, Variant(int32_t(5)), 0.16, 0, 0}}, QString::number(++folio));
        const QStringList document = QString(c.document).split('|');
        if (document.size() == 2)
            sql("UPDATE docDocumentCFD SET MetodoPago=?, FormaPago=? WHERE DocumentID=?",
                {Variant(document[0]), document[1].isEmpty() ? Variant::Null() : Variant(document[1]), Variant(doc)});
        corvane::Boxes::Reset();
        const bool stamped = transport::TimbrarDocumentos(QString::number(doc));
        if (QString(c.stated).isEmpty()) {
            EXPECT_FALSE(stamped);
            EXPECT_EQ(cfdStatus(doc), 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.contains(
                QString::fromUtf8("(MetodoPago «PPD»), que el SAT pide con la forma de pago «99» (por definir), y dice la "
                                  "forma «03»")))
                << corvane::Boxes::Last().text.toStdString();
            continue;
        }
        ASSERT_TRUE(stamped) << corvane::Boxes::Last().text.toStdString();
        const xmltest::StampedCfdi cfdi(fileOf(doc));
        ASSERT_TRUE(cfdi.Loaded());
        EXPECT_EQ(cfdi.SchemaErrors(), QStringList());
        EXPECT_EQ(cfdi.At("cfdi:Comprobante/@MetodoPago") + "|" + cfdi.At("cfdi:Comprobante/@FormaPago"), c.stated);
    }
}

// The clerk gives the product its tax type in the product window and bills it in
// "Documentos": the line takes the type's VAT and VAT withheld, the document's total counts
// them, and the stamped CFDI states them; a line of no product carries no tax.
TEST_F(CfdiTaxes, ADocumentosLineCarriesTheTaxOfItsProduct) {
    struct Case {
        const char* impuesto;     // the type chosen in the product window, by name
        const char* traslados;    // the concept's: Base|Impuesto|TipoFactor|TasaOCuota|Importe
        const char* retenciones;  // the concept's
        const char* totales;      // SubTotal|Descuento|TotalImpuestosTrasladados|TotalImpuestosRetenidos|Total
    };
    const Case cases[] = {
        {"IVA 16 % con retención 4 %", "16500.00|002|Tasa|0.160000|2640.00", "16500.00|002|Tasa|0.040000|660.00",
         "16500.00|(falta)|2640.00|660.00|18480.00"},
        {"IVA 16 %", "16500.00|002|Tasa|0.160000|2640.00", "", "16500.00|(falta)|2640.00|(falta)|19140.00"},
        {"Exento", "16500.00|002|Exento|(falta)|(falta)", "", "16500.00|(falta)|(falta)|(falta)|16500.00"},
        {"", "", "", "16500.00|(falta)|(falta)|(falta)|16500.00"},
    };
    const QStringList tax{"Base", "Impuesto", "TipoFactor", "TasaOCuota", "Importe"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impuesto);
        {
            corvane::frmProducto window(engine, product);
            window.cboImpuesto->setCurrentIndex(window.cboImpuesto->findText(QString::fromUtf8(c.impuesto)));
            ASSERT_EQ(window.cboImpuesto->currentText(), QString::fromUtf8(c.impuesto));
            ASSERT_TRUE(window.Store()) << corvane::Boxes::Last().text.toStdString();
        }
        int32_t doc = 0;
        {
            corvane::frmDocumento window(engine, 0);
            window.cboEmpresa->setCurrentIndex(window.cboEmpresa->findData(customer));
            window.SetLineProduct(0, product);
            window.SetLineText(0, corvane::frmDocumento::Cantidad, "1");
            window.SetLineText(0, corvane::frmDocumento::Precio, "16500");
            ASSERT_TRUE(window.Save()) << corvane::Boxes::Last().text.toStdString();
            doc = window.RecordID();
        }
        sql("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID, ReceptorUsoCFDI) VALUES (?, 1, 'P01')", {Variant(doc)});
        delete openStoredWaybill(doc);
        corvane::Boxes::Reset();
        ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc))) << corvane::Boxes::Last().text.toStdString();
        const xmltest::StampedCfdi cfdi(fileOf(doc));
        ASSERT_TRUE(cfdi.Loaded());
        EXPECT_EQ(cfdi.SchemaErrors(), QStringList());
        const QString concepto = "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto";
        EXPECT_EQ(attributes(cfdi, concepto + "/cfdi:Impuestos/cfdi:Traslados/cfdi:Traslado", tax), QString::fromUtf8(c.traslados));
        EXPECT_EQ(attributes(cfdi, concepto + "/cfdi:Impuestos/cfdi:Retenciones/cfdi:Retencion", tax), QString::fromUtf8(c.retenciones));
        const QString impuestos = "cfdi:Comprobante/cfdi:Impuestos/@";
        EXPECT_EQ(QStringList({cfdi.At("cfdi:Comprobante/@SubTotal"), cfdi.At("cfdi:Comprobante/@Descuento"),
                               cfdi.At(impuestos + "TotalImpuestosTrasladados"),
                               cfdi.At(impuestos + "TotalImpuestosRetenidos"), cfdi.At("cfdi:Comprobante/@Total")})
                      .join('|'),
                  QString::fromUtf8(c.totales));
        EXPECT_EQ(QString::number(scalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(), 'f', 2),
                  cfdi.At("cfdi:Comprobante/@Total"));
    }
    // A product chosen and then taken off: the line carries no tax of it.
    corvane::frmDocumento window(engine, 0);
    window.cboEmpresa->setCurrentIndex(window.cboEmpresa->findData(customer));
    sql("UPDATE orgProduct SET TaxTypeID=6 WHERE ProductID=?", {Variant(product)});
    window.SetLineProduct(0, product);
    window.SetLineProduct(0, 0);
    window.SetLineText(0, corvane::frmDocumento::Descripcion, "Maniobras");
    window.SetLineText(0, corvane::frmDocumento::Cantidad, "1");
    window.SetLineText(0, corvane::frmDocumento::Precio, "100");
    ASSERT_TRUE(window.Save()) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(scalar("SELECT IFNULL(TaxTypeID, 'ninguno') || '|' || TaxPerc || '|' || RetentionPerc FROM docDocumentItem "
                     "WHERE DocumentID=?",
                     {Variant(window.RecordID())})
                  .text(),
              "ninguno|0.0|0.0");
    EXPECT_EQ(scalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(window.RecordID())}).toDouble(), 100.0);
}
