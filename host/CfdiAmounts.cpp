#include "CfdiAmounts.h"

#include <map>

#include "DataLayer.h"
#include "InputRules.h"

namespace corvane::CfdiAmounts {

namespace {
// The decimals of a concept's amounts and of a tax rate.
constexpr int kConcept = 6;
// The decimals a discount's fraction is taken to.
constexpr int kFraction = 9;
}  // namespace

QString LinesQuery(const QString& columns, const QString& joins) {
    return QStringLiteral("SELECT %1 FROM docDocumentItem i %2 WHERE i.DocumentID=? AND i.DeletedOn is Null "
                          "ORDER BY i.LineNumber, i.DocumentItemID")
        .arg(columns, joins);
}

QList<Carried> Read(DataLayer& dl, int32_t documentId) {
    QList<Carried> out;
    const Decimal global = Decimal::Stored(
        StoredNumber(dl.ExecuteScalar("SELECT DiscountGlobalPerc FROM docDocument WHERE DocumentID=?", {Variant(documentId)})));
    RecordsetPtr rs = dl.GetRecordset(
        LinesQuery(QStringLiteral(
                       "i.DocumentItemID, i.Quantity, i.UnitPrice, i.DiscountPerc, "
                       // A flag however its writer stored it (-1, 1, "True"): set unless empty or zero.
                       "CASE WHEN IFNULL(i.ApplyGlobalDiscount,0)<>0 THEN 1 ELSE 0 END AS ApplyGlobal, i.TaxTypeID, "
                       "i.TaxPerc, i.RetentionPerc, t.TaxTypeName"),
                   QStringLiteral("LEFT JOIN engTaxType t ON t.TaxTypeID = i.TaxTypeID")),
        true, {Variant(documentId)});
    for (; !rs->Eof(); rs->MoveNext()) {
        Carried c;
        c.itemId = int32_t(StoredNumber(rs->Value("DocumentItemID")));
        const auto stored = [&](const char* column) { return Decimal::Stored(StoredNumber(rs->Value(column))); };
        c.quantity = stored("Quantity");
        c.price = stored("UnitPrice");
        const Decimal own = stored("DiscountPerc");
        const Decimal document = StoredNumber(rs->Value("ApplyGlobal")) != 0 ? global : Decimal();
        const Decimal one(1);
        c.discount = one - (one - own) * (one - document);
        c.taxPerc = stored("TaxPerc");
        c.retentionPerc = stored("RetentionPerc");
        // A tax type the host holds (its "IVA 0 %" a rate of its own), or a rate the line
        // carries. The 0 a line of a product of no tax type gets is no type: it states no tax,
        // whichever window made the line, not a VAT of 0 %.
        c.taxed = !rs->Value("TaxTypeName").isNull() || c.taxPerc.Sign() != 0;
        c.exempt = rs->Value("TaxTypeName").text().trimmed().startsWith(QStringLiteral("Exento"), Qt::CaseInsensitive);
        out << c;
    }
    dl.Dispose(rs);
    return out;
}

Line Work(const Carried& c) {
    Line l;
    // As the CFDI writes them: the quantity and the price to the decimals their types take.
    l.importe = (c.quantity.Rounded(SatDecimals(QStringLiteral("ConceptoCantidad"))) *
                 c.price.Rounded(SatDecimals(QStringLiteral("ValorUnitario"))))
                    .Rounded(kConcept);
    if (c.discount.Sign() > 0) l.descuento = (l.importe * c.discount.Rounded(kFraction)).Rounded(kConcept);
    l.base = l.importe - l.descuento;
    // The schema takes a tax only on a base above zero.
    if (l.base.Sign() <= 0) return l;
    const auto tax = [&](const Decimal& perc) {
        Tax t;
        t.tasa = perc.Rounded(kConcept);
        t.importe = (l.base * t.tasa).Rounded(kConcept);
        return t;
    };
    if (c.exempt) l.traslado = Tax{true, Decimal(), Decimal()};
    else if (c.taxed) l.traslado = tax(c.taxPerc);
    if (c.retentionPerc.Sign() > 0) l.retencion = tax(c.retentionPerc);
    return l;
}

Totals Sum(const QList<Line>& lines, int places) {
    Totals t;
    std::map<Decimal, Decimal> traslados;  // by rate
    bool anyRetencion = false;
    Decimal retenciones;
    for (const Line& l : lines) {
        t.subTotal = t.subTotal + l.importe;
        t.descuento = t.descuento + l.descuento;
        t.anyDescuento = t.anyDescuento || l.descuento.Sign() > 0;
        if (l.traslado && !l.traslado->exento) traslados[l.traslado->tasa] = traslados[l.traslado->tasa] + l.traslado->importe;
        if (l.retencion) {
            anyRetencion = true;
            retenciones = retenciones + l.retencion->importe;
        }
    }
    // Each total is the concepts' exact sum, rounded once to the currency's decimals.
    t.subTotal = t.subTotal.Rounded(places);
    t.descuento = t.descuento.Rounded(places);
    for (const auto& [tasa, importe] : traslados) {
        t.traslados << TaxTotal{kIva, tasa, importe.Rounded(places)};
        t.trasladados = t.trasladados + t.traslados.last().importe;
    }
    if (anyRetencion) {
        t.retenciones << TaxTotal{kIva, Decimal(), retenciones.Rounded(places)};
        t.retenidos = t.retenciones.last().importe;
    }
    t.total = (t.subTotal - t.descuento + t.trasladados - t.retenidos).Rounded(places);
    return t;
}

}  // namespace corvane::CfdiAmounts
