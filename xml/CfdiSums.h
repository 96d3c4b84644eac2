#pragma once
// The SAT's arithmetic of a CFDI 3.3 the schema has taken: each concept's Importe is its
// Cantidad × ValorUnitario and each tax's Importe its Base × TasaOCuota (each the exact
// product rounded to the decimals it is written with); no Descuento above its Importe; the
// SubTotal, the Descuento and each of the comprobante's taxes (transferred by tax, factor and
// rate, withheld by tax) the concepts' sum rounded to the currency's decimals, and written
// with no more; TotalImpuestosTrasladados and TotalImpuestosRetenidos the sums of those; and
// Total = SubTotal − Descuento + transferred − withheld. Every amount is read from its
// decimal text into one Decimal (ExactDecimals.h), never through a double.
#include <QByteArray>
#include <vector>

#include "SatFields.h"

namespace transport {

// What does not add up, each named by its element, concept and attribute (`suma` set).
std::vector<corvane::CfdiFault> CfdiSumFaults(const QByteArray& utf8, int currencyDecimals);

}  // namespace transport
