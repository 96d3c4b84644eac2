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

// The first stamped waybill whose complement names the address (a location's or a
// figure's own, or the catalogue location's of a location without one); 0 for none.
PLATFORM_EXPORT int32_t StampedWaybillUsing(DataLayer& dl, int32_t addressDetailId);

// What a window asks before it keeps an edit of an address the stamped waybill `waybill`
// names as a new address row of its record: that waybill keeps the row as it was stamped.
PLATFORM_EXPORT QString StampedAddressQuestion(DataLayer& dl, int32_t addressDetailId, int32_t waybill);

// The stored version of an address row; 0 for no row (or a database without versions).
PLATFORM_EXPORT qint64 StoredAddressVersion(DataLayer& dl, int32_t addressDetailId);

// Run inside the writer's transaction, before it writes the address row it read at version
// `loaded`. Refuses, with a RuntimeError that says in Spanish what happened and what to do,
// when another session wrote the row since, or when a stamped waybill used it; otherwise
// moves the stored version on and returns the new one, which the writer keeps only once
// its transaction has committed.
PLATFORM_EXPORT qint64 ClaimAddressForWrite(DataLayer& dl, int32_t addressDetailId, qint64 loaded);

}  // namespace corvane
