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

// The same for one location or figure row, a trigger's NEW of `table` (docTransportUbicacion or
// docTransportFigura), written to a waybill stamped already: the copy of the address that row
// states, and the row named from it. Each row written pays for itself alone: the whole waybill's
// statements run for every row an import writes made its save grow with the square of its rows.
PLATFORM_EXPORT QStringList CopyRowStatements(DataLayer& dl, const QString& table);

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
