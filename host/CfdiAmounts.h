#pragma once
// The amounts of a document's lines as its CFDI 3.3 states them, worked out once, in
// decimal: each concept's Importe (Cantidad × ValorUnitario), its Descuento, the Base of its
// taxes and each tax's Importe, to the six decimals a concept takes; the totals (SubTotal,
// Descuento, each tax by rate, Total) rounded to the currency's decimals only when they are
// summed, as the SAT adds them. The document's stored totals and its CFDI both come from here,
// so that the total a clerk sees is the one the CFDI states.
//
// The host's tax types say only VAT (engTaxType: IVA_Perc, Retencion_IVA): a line's TaxPerc is
// VAT transferred and its RetentionPerc VAT withheld, both tax 002; a line of the tax type
// named "Exento" is exempt from VAT, and a line of no tax type and no rate states no tax.
#include <QList>
#include <QString>
#include <optional>

namespace corvane {

class DataLayer;

namespace CfdiAmounts {

inline const QString kIva = QStringLiteral("002");

// What a stored line carries.
struct Carried {
    int32_t itemId = 0;
    double quantity = 0, price = 0;
    double discount = 0;  // the fraction taken off: the line's own and the document's global one
    bool taxed = false;   // it names a tax type the host holds, or a VAT rate
    bool exempt = false;  // of the exempt tax type
    double taxPerc = 0, retentionPerc = 0;
};

// One tax of a concept; an exempt one has no rate and no amount.
struct Tax {
    bool exento = false;
    double tasa = 0;     // TasaOCuota, a fraction to six decimals
    double importe = 0;  // Base × TasaOCuota to six decimals
};

struct Line {
    double importe = 0, descuento = 0, base = 0;
    std::optional<Tax> traslado, retencion;
};

// The comprobante's total of one tax at one rate (transferred) or of one tax (withheld).
struct TaxTotal {
    QString impuesto;
    double tasa = 0;
    double importe = 0;
};

struct Totals {
    double subTotal = 0, descuento = 0, trasladados = 0, retenidos = 0, total = 0;
    bool anyDescuento = false;  // some concept states one
    QList<TaxTotal> traslados, retenciones;
};

// The query of a document's lines (deleted ones left out, `i` the line, `joins` any other
// table), in the order its CFDI lists them: the amounts and the concepts read the same lines.
QString LinesQuery(const QString& columns, const QString& joins);
// The document's lines as LinesQuery lists them.
QList<Carried> Read(DataLayer& dl, int32_t documentId);
Line Work(const Carried& carried);
Totals Sum(const QList<Line>& lines, int currencyDecimals);

}  // namespace CfdiAmounts
}  // namespace corvane
