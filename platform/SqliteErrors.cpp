/*
 * Turns SQLite result codes into Spanish sentences for the user, and picks out failures that come
 * from a disk, folder or file that cannot be written. ReadOnlyReason probes the database file and
 * its folder through writable(). ReadOnlyFailure joins the primary part of a code with that probe.
 * SqliteFailureReason and SqliteFailureText then give either the read-only explanation or
 * primaryText's wording of the code. Nothing is cached: each call probes the filesystem again.
 */
#include "SqliteErrors.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#endif

namespace corvane {

namespace {

// Whether the system lets this process write the file or folder; on a read-only mount,
// whoever asks (root too) is told so.
enum class Writable { Yes, No, ReadOnlyMedium };

// On Unix this asks the kernel through access(W_OK), so its answer matches what a write would
// meet, and EROFS tells a read-only mount apart from missing permission. Elsewhere
// QFileInfo::isWritable is used, which never yields ReadOnlyMedium.
Writable writable(const QString& path) {
#ifdef Q_OS_UNIX
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0) return Writable::Yes;
    // errno is read straight after access failed; any other cause (no permission, missing path)
    // counts as No.
    return errno == EROFS ? Writable::ReadOnlyMedium : Writable::No;
#else
    return QFileInfo(path).isWritable() ? Writable::Yes : Writable::No;
#endif
}

// Receives the full extended code. Unique and primary-key violations share one text, and any other
// extended constraint code (a CHECK, say) falls to the general sentence.
QString constraintText(int code) {
    switch (code) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: return QStringLiteral("ya hay un registro con la misma clave");
        case SQLITE_CONSTRAINT_NOTNULL: return QStringLiteral("falta un dato obligatorio");
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return QStringLiteral("un registro relacionado no existe, o el registro todavía se usa en otro");
        default: return QStringLiteral("los datos no cumplen una regla de la base de datos");
    }
}

QString primaryText(int code) {
    // Masking keeps the primary code, so extended codes reach their family:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
    switch (code & 0xff) {
        case SQLITE_ERROR:
            return QStringLiteral("la instrucción del programa no corresponde a esta base de datos (le falta una tabla o "
                                  "una columna, o la instrucción está mal escrita); avise al responsable del sistema");
        case SQLITE_INTERNAL: return QStringLiteral("falla interna del motor de la base de datos");
        case SQLITE_PERM: return QStringLiteral("el sistema no da permiso de usar el archivo de la base de datos");
        case SQLITE_ABORT: return QStringLiteral("la operación se canceló");
        case SQLITE_BUSY: return QStringLiteral("otro proceso está usando la base de datos y no terminó a tiempo");
        case SQLITE_LOCKED: return QStringLiteral("otra operación de esta sesión tiene ocupada la tabla");
        case SQLITE_NOMEM: return QStringLiteral("no hay memoria suficiente en el equipo");
        case SQLITE_READONLY: return QStringLiteral("la base de datos está abierta sólo para lectura");
        case SQLITE_INTERRUPT: return QStringLiteral("la operación se interrumpió");
        case SQLITE_IOERR: return QStringLiteral("falla de lectura o escritura del disco o del sistema de archivos");
        case SQLITE_CORRUPT: return QStringLiteral("el archivo de la base de datos está dañado");
        case SQLITE_NOTFOUND: return QStringLiteral("no se encontró una parte interna de la base de datos");
        case SQLITE_FULL: return QStringLiteral("el disco está lleno");
        case SQLITE_CANTOPEN:
            return QStringLiteral("no se pudo abrir el archivo de la base de datos o uno de sus archivos de trabajo");
        case SQLITE_PROTOCOL: return QStringLiteral("falló el bloqueo del archivo entre los procesos que lo usan");
        case SQLITE_SCHEMA:
            return QStringLiteral("la estructura de la base de datos cambió mientras se usaba; intente de nuevo");
        case SQLITE_TOOBIG: return QStringLiteral("un texto o un dato es más grande de lo que la base de datos admite");
        // The unmasked code is passed on so constraintText can still tell which constraint failed.
        case SQLITE_CONSTRAINT: return constraintText(code);
        case SQLITE_MISMATCH: return QStringLiteral("un dato no es del tipo que la base de datos espera");
        case SQLITE_MISUSE: return QStringLiteral("el programa usó la base de datos de forma incorrecta");
        case SQLITE_NOLFS: return QStringLiteral("el sistema de archivos no admite archivos tan grandes");
        case SQLITE_AUTH: return QStringLiteral("la operación no está autorizada");
        case SQLITE_RANGE: return QStringLiteral("un dato de la instrucción está fuera de rango");
        case SQLITE_NOTADB: return QStringLiteral("el archivo no es una base de datos SQLite");
        // The whole code is printed as it came in, extended bits included.
        default: return QStringLiteral("el motor de la base de datos respondió con el código %1").arg(code);
    }
}

}  // namespace

QString ReadOnlyReason(const QString& path) {
    // An in-memory or temporary database has no file whose medium could be blamed, so it yields an
    // empty reason and ReadOnlyFailure stays false.
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file::memory:")))
        return QString();
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const Writable inFolder = writable(folder);
    // A read-only medium is checked first, on the folder or on the existing file, so the message
    // names the disk rather than the file's permissions. The file itself is probed only when it
    // exists.
    if (inFolder == Writable::ReadOnlyMedium || (file.exists() && writable(path) == Writable::ReadOnlyMedium))
        return QStringLiteral("el disco o la unidad donde está es de sólo lectura");
    // An existing file that cannot be written on a writable medium.
    if (file.exists() && writable(path) == Writable::No) return QStringLiteral("el archivo es de sólo lectura");
    // Its journal files are made beside it.
    if (inFolder == Writable::No)
        return QString::fromUtf8("su carpeta «%1» es de sólo lectura, y en ella se crean los archivos de trabajo de la "
                                 "base de datos")
            .arg(QDir::toNativeSeparators(folder));
    // Everything writable: the caller then falls back to primaryText.
    return QString();
}

QString ReadOnlyMessage(const QString& reason) {
    return QStringLiteral("No se puede escribir en la base de datos: %1. No se guardó nada; abra una copia en un disco "
                          "y una carpeta donde se pueda escribir, o pida permiso de escritura.")
        .arg(reason);
}

// Only these three primary codes qualify, and only when the probe finds a cause. For example,
// SQLITE_READONLY on a file the probe finds writable returns false, so the generic sentence is
// used.
bool ReadOnlyFailure(int code, const QString& path) {
    const int primary = code & 0xff;
    return (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) &&
           !ReadOnlyReason(path).isEmpty();
}

QString SqliteFailureReason(int code, const QString& path) {
    if (ReadOnlyFailure(code, path)) return ReadOnlyReason(path);
    return primaryText(code);
}

QString SqliteFailureText(int code, const QString& path) {
    if (ReadOnlyFailure(code, path)) return ReadOnlyMessage(ReadOnlyReason(path));
    // Same wording as SqliteFailureReason, wrapped in a full sentence.
    return QStringLiteral("La base de datos no pudo completar la operación: %1.").arg(primaryText(code));
}

}  // namespace corvane
