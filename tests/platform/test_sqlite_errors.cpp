// Every failure of the store reaches the clerk in Spanish, of what happened to the
// database and its medium: never SQLite's English words, nor the statement that failed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DataLayer.h"
#include "OwnMount.h"
#include "SqliteErrors.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

const QString kFailed = QStringLiteral("La base de datos no pudo completar la operación: ");

// What the failure of `run` says.
template <class F>
QString failureOf(F&& run) {
    try {
        run();
    } catch (const RuntimeError& e) {
        return e.Description();
    }
    return QString();
}

}  // namespace

// A table of SQLite's codes, primary and extended, and what the clerk reads of each.
TEST(SqliteErrors, EachResultCodeIsToldInSpanish) {
    struct Case {
        int code;
        const char* says;
    };
    const Case cases[] = {
        {SQLITE_ERROR, "la instrucción del programa no corresponde a esta base de datos"},
        {SQLITE_PERM, "el sistema no da permiso de usar el archivo"},
        {SQLITE_NOMEM, "no hay memoria suficiente"},
        {SQLITE_READONLY, "la base de datos está abierta sólo para lectura"},
        {SQLITE_READONLY_DBMOVED, "la base de datos está abierta sólo para lectura"},
        {SQLITE_IOERR_READ, "falla de lectura o escritura del disco"},
        {SQLITE_CORRUPT, "el archivo de la base de datos está dañado"},
        {SQLITE_FULL, "el disco está lleno"},
        {SQLITE_CANTOPEN, "no se pudo abrir el archivo de la base de datos"},
        {SQLITE_PROTOCOL, "falló el bloqueo del archivo"},
        {SQLITE_SCHEMA, "la estructura de la base de datos cambió"},
        {SQLITE_TOOBIG, "más grande de lo que la base de datos admite"},
        {SQLITE_CONSTRAINT_UNIQUE, "ya hay un registro con la misma clave"},
        {SQLITE_CONSTRAINT_PRIMARYKEY, "ya hay un registro con la misma clave"},
        {SQLITE_CONSTRAINT_NOTNULL, "falta un dato obligatorio"},
        {SQLITE_CONSTRAINT_FOREIGNKEY, "un registro relacionado no existe"},
        {SQLITE_CONSTRAINT_CHECK, "los datos no cumplen una regla"},
        {SQLITE_MISMATCH, "un dato no es del tipo"},
        {SQLITE_MISUSE, "el programa usó la base de datos de forma incorrecta"},
        {SQLITE_NOLFS, "no admite archivos tan grandes"},
        {SQLITE_RANGE, "fuera de rango"},
        {SQLITE_NOTADB, "el archivo no es una base de datos SQLite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString text = SqliteFailureText(c.code);
        EXPECT_TRUE(text.startsWith(kFailed) && text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    }
    // Whatever the code, never SQLite's own English.
    for (int code = 1; code <= SQLITE_NOTADB; ++code) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(SqliteFailureText(code).contains(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive));
    }
}

// Failures of statements through the data layer: the sentence, without SQLite's words or the
// statement (a trigger's refusal is a sentence of ours and is said as written).
TEST(SqliteErrors, AFailedStatementIsToldInSpanishWithoutTheStatement) {
    QTemporaryDir dir;
    DataLayer dl(dir.filePath("codigos.sqlite"));
    dl.ExecuteNonQuery("CREATE TABLE tCliente (ClienteID INTEGER PRIMARY KEY, Rfc TEXT NOT NULL UNIQUE)");
    dl.ExecuteNonQuery("CREATE TRIGGER tNoBorrar BEFORE DELETE ON tCliente BEGIN "
                       "SELECT RAISE(ABORT, 'El cliente no se elimina.'); END");
    dl.ExecuteNonQuery("INSERT INTO tCliente (ClienteID, Rfc) VALUES (1, 'XAXX010101000')");
    struct Case {
        const char* what;
        const char* statement;
        QString says;
    };
    const Case cases[] = {
        {"a key twice", "INSERT INTO tCliente (Rfc) VALUES ('XAXX010101000')",
         kFailed + "ya hay un registro con la misma clave."},
        {"a value missing", "INSERT INTO tCliente (Rfc) VALUES (Null)", kFailed + "falta un dato obligatorio."},
        {"a trigger's refusal", "DELETE FROM tCliente", "El cliente no se elimina."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf([&] { dl.ExecuteNonQuery(c.statement); }), c.says);
    }
}

// A database on a read-only medium: the start says it cannot be written, not that it cannot
// be read, and a write through a connection already open says so, in Spanish.
TEST(SqliteErrors, ADatabaseOnAReadOnlyMediumIsSaidToBeReadOnly) {
    test::OwnMount medium;
    if (!medium.Mounted()) GTEST_SKIP() << "this system lets the test mount no file system of its own";
    const QString path = medium.FilePath("lectura.sqlite");
    {
        DataLayer dl(path);
        ASSERT_EQ(dl.JournalMode(), "wal");
        dl.ExecuteNonQuery("CREATE TABLE t (x INTEGER)");
    }
    ASSERT_TRUE(medium.MakeReadOnly());
    const QString readOnly = "el disco o la unidad donde está es de sólo lectura";
    EXPECT_EQ(ReadOnlyReason(path), readOnly);
    const QString written = failureOf([&] {
        DataLayer dl(path);
        dl.ExecuteNonQuery("INSERT INTO t (x) VALUES (1)");
    });
    EXPECT_EQ(written, ReadOnlyMessage(readOnly));
    EXPECT_TRUE(written.startsWith("No se puede escribir en la base de datos: " + readOnly)) << written.toStdString();
}
