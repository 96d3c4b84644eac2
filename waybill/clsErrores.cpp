/*
 * Adds one diagnostic, taking as its ID whatever nonzero number ResolveKey gives its key, then
 * appends it.
 */
#include "clsErrores.h"

namespace transport {

clsErrores::Ptr clsErrores::Add(QString& Key, const QString& sKey) {
    auto entry = std::make_shared<clsError>();
    const int32_t n = ResolveKey(Key, Numbering::Rule1);
    if (n != 0) entry->ID = n;
    entry->Key = Key;
    return Append(sKey, entry);
}

}  // namespace transport
