#pragma once
// One address row (orgAddressDetail) is shared: a company's delivery address, a location
// of the catalogue and the locations of waybills may all name it, and each of their
// windows edits it. Every writer of an address row goes through this check, the one
// mechanism for all of them: the row's version as the writer read it must still be the
// stored one. The row is changed in place, so everything not stamped that names it follows at
// once; a stamped waybill names its own copy (StampedAddresses.h). The name under which an
// owner lists the address (orgAddress.AddressName) counts as part of the address.
#include <QString>

#include "DataLayer.h"
#include "platform_export.h"

namespace corvane {

// The stored version of an address row; 0 for no row (or a database without versions).
PLATFORM_EXPORT qint64 StoredAddressVersion(DataLayer& dl, int32_t addressDetailId);

// For a writer of an address that is not a catalogue location's own window (the waybill's
// location dialog): refuses, with a RuntimeError naming who holds it, an address row that a
// catalogue location another session holds open names. That session's window may still save
// its own edit of the address, which a write here would make it refuse.
PLATFORM_EXPORT void RefuseAddressOfHeldLocation(DataLayer& dl, int32_t addressDetailId);

// Run inside the writer's transaction, before it writes the address row it read at version
// `loaded`. Refuses, with a RuntimeError that says in Spanish what happened and what to do,
// when another window or session wrote the row since; otherwise claims it (the stored version
// moved on) and returns the new version, which the writer keeps only once its transaction has
// committed. A stamped waybill's copy is refused by the rules.
PLATFORM_EXPORT qint64 ClaimAddressForWrite(DataLayer& dl, int32_t addressDetailId, qint64 loaded);

}  // namespace corvane
