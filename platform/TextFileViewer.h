#pragma once
// A window of the program that shows a text file (the XML preview, a stamped CFDI)
// when the system has no program of its own to open it.
#include <QString>

#include "platform_export.h"

class QWidget;

namespace corvane {

// Shows the file read-only in a window of its own (deleted when closed), over the given
// window; returns the viewer. A file that cannot be read is said so in the window.
PLATFORM_EXPORT QWidget* ShowTextFile(const QString& path, QWidget* over = nullptr);

}  // namespace corvane
