#pragma once
// A window's handlers are code of the window: once its destructor has begun, none may run.
// Yet ~QWidget still moves the focus (a window shown is hidden, the box holding the focus
// loses it), and the boxes say so: a line edit's editingFinished, an address combo's
// LostFocus, a FocusOut that the window's or a box's own event filter reads. Those would
// run on a window whose members are already gone, or show a box while it goes.
//
// A window or widget that handles its children's signals or events takes QuietDestruction
// as a base listed after its Qt base. Bases go in reverse order, so it goes after the
// class's own members and before the Qt base: it silences every descendant then (their
// signals blocked, their focus events swallowed before any other filter reads them).
#include "platform_export.h"

class QWidget;

namespace corvane {

class PLATFORM_EXPORT QuietDestruction {
protected:
    explicit QuietDestruction(QWidget* self) : self_(self) {}
    ~QuietDestruction();
    QuietDestruction(const QuietDestruction&) = delete;
    QuietDestruction& operator=(const QuietDestruction&) = delete;

private:
    QWidget* self_;
};

}  // namespace corvane
