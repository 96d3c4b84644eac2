#pragma once
// Every file dialog of the host and its modules. The process holds the database's file
// locks, and a lock of a file is lost as soon as any descriptor of that file is closed in
// the process: a dialog that opens the files of the folder it lists (to choose an icon or
// name a file's type from its content) drops them, and another session may then take
// itself for the last one and remove the journal this one still writes into. These
// dialogs are the program's own (never the desktop's) and list files by name only. A file
// chosen in one that is a file of the open database, by whatever name, is refused there
// (DatabaseFiles::OfOpenDatabase).
#include <QString>
#include <QStringList>

#include "platform_export.h"

class QWidget;

namespace corvane::FileDialogs {

// A file to open: its path, or empty when cancelled. `filters` as Qt writes them
// ("Libro de Excel (*.xlsx)"). A file of an open database (by any name: a link is the
// file) is refused, and the dialog shows again.
PLATFORM_EXPORT QString OpenFile(QWidget* owner, const QString& title, const QString& folder,
                                 const QStringList& filters);
// A file to write: its path, or empty when cancelled; `suggested` is the path offered. A
// file of an open database is refused, and the dialog shows again.
PLATFORM_EXPORT QString SaveFile(QWidget* owner, const QString& title, const QString& suggested,
                                 const QStringList& filters);
// A folder: its path, or empty when cancelled.
PLATFORM_EXPORT QString Folder(QWidget* owner, const QString& title, const QString& folder);

}  // namespace corvane::FileDialogs
