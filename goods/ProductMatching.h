#pragma once
// Ties a goods line to a product of the host's product master (orgProduct) before the
// line's row is written: found by product key, then by name; without a key, the product
// of the same goods (SAT key, description and SAT unit); or inserted. A found product is
// completed from the line.
#include <QString>
#include <cstdint>

namespace transport {

class clsMercancia;

// Sets line.ProductID; errors reach the caller (the line's save reports them).
void MatchProduct(clsMercancia& line);

// Whether a unit weight gives a line's weight: that many units of it, at the decimals the
// complement states a weight with, are the line's (0.123456789 kg × 3 is 0.370 kg).
bool GivesLineWeight(double unitWeight, double quantity, double lineWeight);

// The product (not deleted) of the same SAT key, name and SAT unit; 0 when none. Goods
// without a code take it rather than a new product on every import.
int32_t SameGoodsProduct(const QString& claveProdServ, const QString& name, const QString& claveUnidad);

}  // namespace transport
