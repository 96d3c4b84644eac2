#pragma once
// SQLite's result codes as the clerk reads them: every failure of the store that reaches a
// box is told in Spanish, of what happened to the database and its medium, never in
// SQLite's English nor with the statement that failed (those go to the log).
#include <QString>

#include "platform_export.h"

namespace corvane {

// Why the database at `path` cannot be written, said of its disk, its folder or the file
// itself ("el disco o la unidad donde está es de sólo lectura"); empty when it can, and
// for a database held in memory.
PLATFORM_EXPORT QString ReadOnlyReason(const QString& path);

// What a write refused for a read-only medium says, with ReadOnlyReason's words.
PLATFORM_EXPORT QString ReadOnlyMessage(const QString& reason);

// A SQLite result code (primary or extended) as a Spanish sentence: "La base de datos no
// pudo completar la operación: …". A code of the medium (read-only, cannot open) names
// what of the database at `path` is read-only, when something is.
PLATFORM_EXPORT QString SqliteFailureText(int code, const QString& path = QString());

// The same as a clause after what was being done ("No se pudo abrir la base de datos …: ").
PLATFORM_EXPORT QString SqliteFailureReason(int code, const QString& path = QString());

// Whether the code is one of a medium that cannot be written (read-only, cannot open a
// file, no permission) while ReadOnlyReason(path) finds why.
PLATFORM_EXPORT bool ReadOnlyFailure(int code, const QString& path);

}  // namespace corvane
