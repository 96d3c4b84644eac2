#pragma once
// How a door finds a host product by what a line, a file or a document states (a key, a
// name, SAT keys): only among the products not deleted. A product deleted in "Productos" is
// found by none of them, so no line is ever bound to a deleted product that nobody chose (the
// save would then be refused for it). Every such lookup builds its condition here.
#include <QString>
#include <cstdint>

#include "DataLayer.h"
#include "Recordset.h"

namespace transport {

// The condition of the products the criteria find that are not deleted.
QString LiveProducts(const QString& criteria);

// The first live product the criteria find, with `columns` read ("*" for all); Eof when none.
corvane::RecordsetPtr FindLiveProduct(const QString& columns, const QString& criteria, const corvane::Params& params);

// The identifier of the first live product the criteria find; 0 when none.
int32_t LiveProductID(const QString& criteria, const corvane::Params& params);

}  // namespace transport
