/*
 * Finds an entry's ItemData in one group of engRefCombo by its SAT code.
 */
#include "CodeList.h"

#include "ModuleEngine.h"

namespace transport {

int32_t CodeItemData(const QString& group, const QString& code) {
    if (code.isEmpty()) return 0;
    const corvane::Variant v = Engine()->DlookupValue("ItemData", "engRefCombo", "cboGroupName=? AND Custom1=?",
                                                      {corvane::Variant(group), corvane::Variant(code)});
    // Any non-numeric result gives 0.
    return v.isNumeric() ? v.toLong() : 0;
}

}  // namespace transport
