#include "CfdiAmounts.h"

#include <QMap>

#include "DataLayer.h"
#include "InputRules.h"

namespace corvane::CfdiAmounts {

namespace {
// The decimals of a concept's amounts and of a tax rate.
constexpr int kConcept = 6;
}  // namespace

QString LinesQuery(const QString& columns, const QString& joins) {
    return QStringLiteral("SELECT %1 FROM docDocumentItem i %2 WHERE i.DocumentID=? AND i.DeletedOn is Null "
                          "ORDER BY i.LineNumber, i.DocumentItemID")
        .arg(columns, joins);
}

QList<Carried> Read(DataLayer& dl, int32_t documentId) {
    QList<Carried> out;
    const double global =
        StoredNumber(dl.ExecuteScalar("SELECT DiscountGlobalPerc FROM docDocument WHERE DocumentID=?", {Variant(documentId)}));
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
        c.quantity = StoredNumber(rs->Value("Quantity"));
        c.price = StoredNumber(rs->Value("UnitPrice"));
        const double own = StoredNumber(rs->Value("DiscountPerc"));
        const double document = StoredNumber(rs->Value("ApplyGlobal")) != 0 ? global : 0;
        c.discount = 1 - (1 - own) * (1 - document);
        c.taxPerc = StoredNumber(rs->Value("TaxPerc"));
        c.retentionPerc = StoredNumber(rs->Value("RetentionPerc"));
        // A tax type the host holds (its "IVA 0 %" a rate of its own), or a rate the line
        // carries. The 0 a line of a product of no tax type gets is no type: it states no tax,
        // whichever window made the line, not a VAT of 0 %.
        c.taxed = !rs->Value("TaxTypeName").isNull() || c.taxPerc != 0;
        c.exempt = rs->Value("TaxTypeName").text().trimmed().startsWith(QStringLiteral("Exento"), Qt::CaseInsensitive);
        out << c;
    }
    dl.Dispose(rs);
    return out;
}

Line Work(const Carried& c) {
    Line l;
    // As the CFDI writes them: the quantity and the price to the decimals their types take.
    l.importe = DecimalProduct(SatRounded(c.quantity, QStringLiteral("ConceptoCantidad")),
                               SatRounded(c.price, QStringLiteral("ValorUnitario")), kConcept);
    l.descuento = c.discount > 0 ? DecimalProduct(l.importe, c.discount, kConcept) : 0;
    l.base = DecimalSum({l.importe, -l.descuento}, kConcept);
    // The schema takes a tax only on a base above zero.
    if (l.base <= 0) return l;
    const auto tax = [&](double perc) {
        Tax t;
        t.tasa = RoundedNumber(perc, kConcept);
        t.importe = DecimalProduct(l.base, t.tasa, kConcept);
        return t;
    };
    if (c.exempt) l.traslado = Tax{true, 0, 0};
    else if (c.taxed) l.traslado = tax(c.taxPerc);
    if (c.retentionPerc > 0) l.retencion = tax(c.retentionPerc);
    return l;
}

Totals Sum(const QList<Line>& lines, int places) {
    Totals t;
    std::vector<double> importes, descuentos;
    QMap<double, std::vector<double>> traslados;  // by rate
    std::vector<double> retenciones;
    for (const Line& l : lines) {
        importes.push_back(l.importe);
        descuentos.push_back(l.descuento);
        t.anyDescuento = t.anyDescuento || l.descuento > 0;
        if (l.traslado && !l.traslado->exento) traslados[l.traslado->tasa].push_back(l.traslado->importe);
        if (l.retencion) retenciones.push_back(l.retencion->importe);
    }
    t.subTotal = DecimalSum(importes, places);
    t.descuento = DecimalSum(descuentos, places);
    std::vector<double> trasladados, retenidos;
    for (auto it = traslados.cbegin(); it != traslados.cend(); ++it) {
        t.traslados << TaxTotal{kIva, it.key(), DecimalSum(it.value(), places)};
        trasladados.push_back(t.traslados.last().importe);
    }
    if (!retenciones.empty()) {
        t.retenciones << TaxTotal{kIva, 0, DecimalSum(retenciones, places)};
        retenidos.push_back(t.retenciones.last().importe);
    }
    t.trasladados = DecimalSum(trasladados, places);
    t.retenidos = DecimalSum(retenidos, places);
    t.total = DecimalSum({t.subTotal, -t.descuento, t.trasladados, -t.retenidos}, places);
    return t;
}

}  // namespace corvane::CfdiAmounts
