#pragma once
// A dialog that is placed and filled when it first shows, not when it is made: the
// caller may still size it or set what it shows in between.
#include "platform_export.h"

class QWidget;

namespace corvane {

// Centres the window on its screen the first time it is shown and returns true then
// (the caller loads it); every later show returns false and leaves it where it is.
PLATFORM_EXPORT bool CentreOnFirstShow(QWidget* window, bool& shown);

}  // namespace corvane
