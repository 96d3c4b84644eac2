#pragma once
// The Tab key follows a window's boxes as a reader goes over them: top to bottom, and
// left to right within a line, whatever order the window's code made them in. A group
// of boxes (a frame, a panel, a page) is gone through whole before what follows it.
#include "platform_export.h"

class QApplication;
class QWidget;

namespace corvane {

// Orders the focus chain of the window's boxes (and of every widget under it) by where
// they are now.
PLATFORM_EXPORT void OrderTabByPosition(QWidget* window);

// Keeps every window of the application in that order: each time a window or something
// in it is shown, a window is resized or a layout places its widgets anew, the window's
// chain is ordered again once the window has been laid out.
PLATFORM_EXPORT void InstallTabOrderByPosition(QApplication& app);

}  // namespace corvane
