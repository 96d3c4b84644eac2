#pragma once
// The program's one window for reading a text file it wrote (the XML preview, a stamped
// CFDI), used where the system has no program of its own to open it and to show a
// stamped CFDI.
#include <QString>
#include <functional>

#include "platform_export.h"

class QWidget;

namespace corvane {

// Shows the file read-only in a window of its own (deleted when closed), over the given
// window, and returns the window. It shows the file's own text, as written (nothing of it
// parsed or rewritten), read in the encoding it declares and within the bounds every reader
// of a CFDI applies (XmlDocument::FileText); a file beyond them, or that cannot be read, is
// said so in the window instead. The file is read once, as every reader reads one
// (ReadBoundedFile).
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
