#pragma once
// A stamped waybill keeps its own copy of every address it states. An address row is shared
// (a company's delivery address, a contact's, catalogue locations, the locations and figures
// of waybills) and every editor changes it in place, so everything not stamped that names it
// follows at once. When a waybill becomes stamped (its document's CFDI stamped or registered,
// or the waybill made for a document that has one), the same transaction copies each address
// it states (a location's own, or the catalogue location's it reads; each figure's) into a
// row of its own and names the copies from its locations and figures. A copy names the
// stamped waybill it belongs to and the row it was made of, marks that only the stamp writes;
// the rules (RowRules.h) keep it sealed, and keep any other record from naming it.
#include <QString>
#include <QStringList>

#include "DataLayer.h"
#include "platform_export.h"

namespace corvane::StampedAddresses {

// The copy's columns: the waybill it belongs to and the row it was made of.
inline const QString kWaybillColumn = QStringLiteral("StampedTransportID");
inline const QString kSourceColumn = QStringLiteral("StampedFromAddressDetailID");

// Whether this database keeps copies (its address rows have the columns, and it has waybills).
PLATFORM_EXPORT bool Kept(DataLayer& dl);

// The statements that give each waybill that `waybills` lists (a SELECT of TransportIDs, which
// may name a trigger's NEW) its own copy of every address it states and name the copies from
// its locations and figures; a copy made already is used again. With `claim`, the waybills are
// first claimed under the transaction's token, their rows being written (their versions stay:
// what they state is the same). Run by the rules' triggers at the stamp; empty without the
// tables.
PLATFORM_EXPORT QStringList CopyStatements(DataLayer& dl, const QString& waybills, bool claim);

// The same for one address a waybill states: the statements that give the waybill `waybill` its
// copy of the row `source` (made once), and name it from the location whose rowid is `location`
// and from the figure whose rowid is `figure` (either may be NULL). Each an SQL expression, a
// trigger's NEW.… say: the rules run them for each location and figure of a waybill at its stamp,
// and for each one written to a waybill stamped already (a row written pays for itself alone).
PLATFORM_EXPORT QStringList CopyRowStatements(DataLayer& dl, const QString& waybill, const QString& source,
                                              const QString& location, const QString& figure);

// The addresses a waybill states, defined once for every reader and the rules. A figure states
// its own (AddressDetailID). A location, of a row `row` that names its own address and its
// catalogue location (UbicacionID), states its own, and without one its catalogue location's while
// `open` holds (an SQL condition): the stamp names every address a stamped waybill states from the
// location's own column (its copy), so a location stamped without one states none afterwards,
// whatever its catalogue location is given later. The stamp itself asks with "1".
PLATFORM_EXPORT QString LocationAddressSql(const QString& row, const QString& open = QStringLiteral("1"));

// The address a stored location of the waybill states when its own is `ownAddress` (0 for none) and
// its catalogue location is `ubicacionId`: 0 for none.
PLATFORM_EXPORT int32_t LocationAddress(DataLayer& dl, int32_t transportId, int32_t ownAddress, int32_t ubicacionId);

// Whether the row `row` (a trigger's NEW) is a copy as CopyStatements makes it: of a row that is no
// copy and that its waybill states (a location's own, the catalogue location's one reads, a
// figure's), saying all that row says, and that waybill's first copy of it. The rules add a row
// carrying the copy's marks only so (a new row, not one stored), and only under the waybill's claim.
PLATFORM_EXPORT QString IsCopySql(DataLayer& dl, const QString& row);

// Gives every live stamped waybill its own copies: the first start of a database whose stamped
// waybills still name shared rows. Run inside the caller's transaction, with the rules off
// (RowRules::WithoutRules).
PLATFORM_EXPORT void CopyForStampedWaybills(DataLayer& dl);

// The row a copy was made of, for a record that takes the addresses of a stamped waybill
// ("Copiar"); the row itself when it is no copy (or for 0).
PLATFORM_EXPORT int32_t LiveAddressOf(DataLayer& dl, int32_t addressDetailId);

// Whether the row is the copy of a stamped waybill, which no writer changes.
PLATFORM_EXPORT bool IsStampedCopy(DataLayer& dl, int32_t addressDetailId);

}  // namespace corvane::StampedAddresses
