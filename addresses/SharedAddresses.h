#pragma once
// An address row may be the address of several locations of the catalogue. The windows that
// edit a location's address (the catalogue's own and the waybill's location dialog) ask
// before an edit changes it for the others too, with this one question.
#include <memory>
#include <vector>

#include "ModuleContext.h"
#include "clsDomicilio.h"

namespace transport {

class ucDomicilio;

// For each stored address of `edited` that catalogue locations other than ownLocationId
// (0: none is the window's own) also use, asks whether to change it for all of them. "No"
// puts that address back in the editor as stored (nothing of it is written then) and the
// answer is false: the caller stores nothing and lets the clerk add a new address instead.
bool SharedAddressesAgreed(ModuleContext& context, ucDomicilio& editor,
                           const std::vector<std::shared_ptr<clsDomicilio>>& edited, int32_t ownLocationId);

// Runs the version claims (AddressVersions.h) of the edited stored addresses in a
// transaction that is rolled back: throws the refusal a save would meet now (another window
// or session wrote one since it was read, a catalogue location at it is open in another
// session) and writes nothing.
// For a window whose edits are written later, with its record's save.
void CheckAddressesWritable(ModuleContext& context, const std::vector<std::shared_ptr<clsDomicilio>>& edited);

}  // namespace transport
