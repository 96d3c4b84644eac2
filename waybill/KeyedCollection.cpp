/*
 * Counts down from start to the first number whose "ID" key is still free.
 */
#include "KeyedCollection.h"

#include "BoxService.h"
#include "EntityFields.h"
#include "ModuleEngine.h"

namespace transport {

int32_t NextTemporaryNumber(const std::function<bool(const QString&)>& hasKey, int32_t start) {
    int32_t n = start;
    // Decrements before testing, so start itself is never returned: start 0 with ID-1 taken gives
    // -2.
    do {
        --n;
    } while (hasKey("ID" + QString::number(n)));
    return n;
}

}  // namespace transport
