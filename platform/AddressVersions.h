#pragma once
// One address row (orgAddressDetail) is shared: a company's delivery address, a location
// of the catalogue and the locations of waybills may all name it, and each of their
// windows edits it. Every writer of an address row goes through this check, the one
// mechanism for all of them: the row's version as the writer read it must still be the
// stored one, and no stamped waybill may have used the row (its CFDI says what the row
// said then). The name under which an owner lists the address (orgAddress.AddressName)
// counts as part of the address.
#include <QString>

#include "DataLayer.h"
#include "platform_export.h"

namespace corvane {

// The stamped waybills whose complement names the address (a location's or a figure's
// own, or the catalogue location's of a location without one), in order; none for none.
PLATFORM_EXPORT QList<int32_t> StampedWaybillsUsing(DataLayer& dl, int32_t addressDetailId);
// The first of them; 0 for none.
PLATFORM_EXPORT int32_t StampedWaybillUsing(DataLayer& dl, int32_t addressDetailId);

// What a window asks before it keeps an edit of an address stamped waybills name as a new
// address row: it names the stamped waybills (and the catalogue locations they use) that
// keep the row as it was stamped, while the rest follows the edit (NewAddressForUnstamped).
PLATFORM_EXPORT QString StampedAddressQuestion(DataLayer& dl, int32_t addressDetailId);

// Run inside the writer's transaction when the clerk agreed to keep an edit of the stamped
// address row `stamped`, read at version `loaded`, as a new row: refuses as
// ClaimAddressForWrite does when another window or session wrote the row since; otherwise adds a copy of the row (every field the edit does not
// write stays as stored), and moves to it everything not stamped that named the old row, as
// an edit in place would have reached it: the locations and figures of waybills not stamped
// (each waybill claimed), the catalogue locations no stamped waybill uses through the
// catalogue (each claimed), the owners' address links (a copy of each, not the main one,
// stays on the old row, which the stamped waybills list it by), the companies' delivery and
// fiscal addresses and the warehouses. Returns the new row's AddressDetailID, which the
// writer then writes the edit into. A claim refused (another session holds one of those
// records open) reaches the writer as its RuleError.
PLATFORM_EXPORT int32_t NewAddressForUnstamped(DataLayer& dl, int32_t stamped, qint64 loaded);

// The stored version of an address row; 0 for no row (or a database without versions).
PLATFORM_EXPORT qint64 StoredAddressVersion(DataLayer& dl, int32_t addressDetailId);

// For a writer of an address that is not a catalogue location's own window (the waybill's
// location dialog): refuses, with a RuntimeError naming who holds it, an address row that a
// catalogue location another session holds open names. That session's window may still save
// its own edit of the address, which a write here would make it refuse.
PLATFORM_EXPORT void RefuseAddressOfHeldLocation(DataLayer& dl, int32_t addressDetailId);

// Run inside the writer's transaction, before it writes the address row it read at version
// `loaded`. Refuses, with a RuntimeError that says in Spanish what happened and what to do,
// when another session wrote the row since, or when a stamped waybill used it; otherwise
// moves the stored version on and returns the new one, which the writer keeps only once
// its transaction has committed.
PLATFORM_EXPORT qint64 ClaimAddressForWrite(DataLayer& dl, int32_t addressDetailId, qint64 loaded);

}  // namespace corvane
