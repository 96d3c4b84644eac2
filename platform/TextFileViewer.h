#pragma once
// The program's one window for reading a text file it wrote (the XML preview, a stamped
// CFDI), used where the system has no program of its own to open it and to show a
// stamped CFDI.
#include <QString>
#include <functional>

#include "platform_export.h"

class QWidget;

namespace corvane {

// XML one element per line, indented, its prefixes as written; the text as it is when it
// is no XML, or when an element has more attributes than any CFDI (XmlAttributeBound.h):
// the reader would take minutes over it.
PLATFORM_EXPORT QString ReadableXml(const QByteArray& bytes);

// Shows the file read-only in a window of its own (deleted when closed), over the given
// window, and returns the window. XML is shown one element per line, its prefixes as
// written; other text as it is; a file that cannot be read is said so in the window. The file
// is read once, as every reader reads one (ReadBoundedFile).
// `title` comes before the file's name in the window's title; with `openFolder`, an
// "Abrir carpeta" button hands it the file's folder.
PLATFORM_EXPORT QWidget* ShowTextFile(const QString& path, QWidget* over = nullptr,
                                      const QString& title = QString::fromUtf8("Vista previa"),
                                      const std::function<void(const QString& folder)>& openFolder = {});
// The same window showing `content`, the bytes a reader read of the file at `path` and
// checked: the window reads nothing itself, so it shows what was checked, whatever the file
// holds by now.
PLATFORM_EXPORT QWidget* ShowFileContent(const QString& path, const QByteArray& content, QWidget* over = nullptr,
                                         const QString& title = QString::fromUtf8("Vista previa"),
                                         const std::function<void(const QString& folder)>& openFolder = {});

// Hands a file or folder to the desktop's opener (`opener`: empty for the system's own).
// False when it says at once that no program took it. An opener still at work after
// `waitMs` counts as taking it for now; should it fail after all, `lateFailure` runs then,
// so that the caller's fallback still shows the file: a loaded machine's opener may take
// seconds to give up, and the clerk must not be left with nothing shown.
PLATFORM_EXPORT bool OpenWithDesktop(const QString& path, const std::function<void()>& lateFailure,
                                     const QString& opener = QString(), int waitMs = 3000);

}  // namespace corvane
