#pragma once
// The amounts of a document's lines as its CFDI 3.3 states them, worked out once, in
// decimal: each concept's Importe (Cantidad × ValorUnitario), its Descuento, the Base of its
// taxes and each tax's Importe, to the six decimals a concept takes; the totals (SubTotal,
// Descuento, each tax by rate, Total) rounded to the currency's decimals only when they are
// summed, as the SAT adds them. The document's stored totals and its CFDI both come from here,
// so that the total a clerk sees is the one the CFDI states. Every amount is a Decimal from
// the stored numbers' digits to the CFDI's text: a double between two steps would hold 17
// digits at most, and a line of 206159010871.70079 would be written as another number.
//
// The host's tax types say only VAT (engTaxType: IVA_Perc, Retencion_IVA): a line's TaxPerc is
// VAT transferred and its RetentionPerc VAT withheld, both tax 002; a line of the tax type
// named "Exento" is exempt from VAT, and a line of no tax type and no rate states no tax.
#include <QList>
#include <QString>
#include <optional>

#include "ExactDecimals.h"

namespace corvane {

class DataLayer;

namespace CfdiAmounts {

inline const QString kIva = QStringLiteral("002");

// What a stored line carries.
struct Carried {
    int32_t itemId = 0;
    Decimal quantity, price;
    Decimal discount;     // the fraction taken off: the line's own and the document's global one
    bool taxed = false;   // it names a tax type the host holds, or a VAT rate
    bool exempt = false;  // of the exempt tax type
    Decimal taxPerc, retentionPerc;
};

// One tax of a concept; an exempt one has no rate and no amount.
struct Tax {
    bool exento = false;
    Decimal tasa;     // TasaOCuota, a fraction to six decimals
    Decimal importe;  // Base × TasaOCuota to six decimals
};

struct Line {
    Decimal importe, descuento, base;
    std::optional<Tax> traslado, retencion;
};

// The comprobante's total of one tax at one rate (transferred) or of one tax (withheld).
struct TaxTotal {
    QString impuesto;
    Decimal tasa;
    Decimal importe;
};

struct Totals {
    Decimal subTotal, descuento, trasladados, retenidos, total;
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
