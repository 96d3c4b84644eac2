/*
 * Wraps one sqlite3 statement on the raw connection under a Qt database. The constructor prepares
 * it; each Run, Rows or Texts call resets it, rebinds the values and steps it. Any SQLite error
 * goes through fail(), which logs the details and throws.
 */
#include "SqliteStatement.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

#include "DataLayer.h"
#include "SqliteErrors.h"

namespace corvane {

sqlite3* SqliteStatement::Handle(const QSqlDatabase& db) {
    sqlite3* handle = DataLayer::Handle(db);
    if (!handle) throw RuntimeError(kDatabaseErrorNumber, "La base de datos no es SQLite");
    return handle;
}

SqliteStatement::SqliteStatement(const QSqlDatabase& db, const QString& sql) : db_(Handle(db)), sql_(sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st_, nullptr) != SQLITE_OK) fail();
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(st_); }

void SqliteStatement::Run(const QList<QString>& values) {
    bind(values);
    if (sqlite3_step(st_) != SQLITE_DONE) fail();
}

QSet<QString> SqliteStatement::Texts(const QList<QString>& values) {
    QSet<QString> out;
    for (const QStringList& row : Rows(values)) out.insert(row.value(0));
    return out;
}

QList<QStringList> SqliteStatement::Rows(const QList<QString>& values) {
    bind(values);
    QList<QStringList> out;
    const int columns = sqlite3_column_count(st_);
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << (sqlite3_column_type(st_, i) == SQLITE_NULL
                        ? QString()
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)),
                                            sqlite3_column_bytes(st_, i)));
        out << row;
    }
    if (rc != SQLITE_DONE) fail();
    return out;
}

// sqlite3_last_insert_rowid and sqlite3_changes belong to the connection, so they report the last
// statement run on it, which must be this one's Run.
qint64 SqliteStatement::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteStatement::Changes() const { return sqlite3_changes(db_); }

void SqliteStatement::bind(const QList<QString>& values) {
    // Reset first so the same statement can be stepped again for the next set of values.
    sqlite3_reset(st_);
    for (int i = 0; i < values.size(); ++i) {
        const QByteArray v = values[i].toUtf8();
        const int rc = values[i].isNull() ? sqlite3_bind_null(st_, i + 1)
                                          : sqlite3_bind_text(st_, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) fail();
    }
}

void SqliteStatement::fail() const {
    // In Spanish for the clerk; SQLite's words and the statement are the log's.
    const int code = sqlite3_extended_errcode(db_);
    qWarning("SQLite %d: %s\n%s", code, sqlite3_errmsg(db_), qPrintable(sql_));
    // The low byte of the extended code is the primary code; busy or locked throws BusyError so
    // callers can tell a lock apart from other failures.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) throw BusyError(kDatabaseErrorNumber, kBusyMessage);
    // Null for a database without a file, then passed on as an empty text.
    const char* file = sqlite3_db_filename(db_, "main");
    throw RuntimeError(kDatabaseErrorNumber,
                       "Catálogos del SAT: " + SqliteFailureText(code, QString::fromUtf8(file ? file : "")));
}

}  // namespace corvane
