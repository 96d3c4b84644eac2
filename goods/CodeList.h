#pragma once
// The host code lists (groups of engRefCombo): a SAT code is stored, and the entry's
// ItemData, which the editing grids key on, is found again on load.
#include <QString>
#include <cstdint>

namespace transport {

// ItemData of the entry with that code in the group; 0 for an empty code or one that
// the list does not hold, so that a load goes on with the rows after it.
int32_t CodeItemData(const QString& group, const QString& code);

}  // namespace transport
