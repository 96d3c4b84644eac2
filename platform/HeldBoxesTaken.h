#pragma once
// Boxes held (HeldBoxes) that a caller says its own way instead of showing them.
#include <QList>

#include "BoxService.h"
#include "platform_export.h"

namespace corvane {

// Takes the boxes held since `since` began off the list: they are not shown when the
// outermost HeldBoxes goes. Returns them, in order.
PLATFORM_EXPORT QList<ShownBox> TakeHeld(const HeldBoxes& since);

}  // namespace corvane
