#pragma once
// One prepared SQLite statement of the host's own set-up, bound again for every row. The
// catalogues the host ships hold tens of thousands of rows: going through SQLite itself,
// with one statement for all of them, keeps their load to a small part of creating a
// database. Failures throw the data layer's error with the statement's text.
#include <QList>
#include <QSet>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

namespace corvane {

class SqliteStatement {
public:
    SqliteStatement(const QSqlDatabase& db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values in order (a null text binds Null) and runs the statement.
    void Run(const QList<QString>& values);
    // Binds the values and returns the first column of every row, as text.
    QSet<QString> Texts(const QList<QString>& values);
    // Binds the values and returns every row, each column as text (Null as a null text).
    QList<QStringList> Rows(const QList<QString>& values);
    // The key of the row the last Run inserted.
    qint64 LastInsertRowId() const;
    // The rows the last Run changed.
    int Changes() const;

    // The SQLite connection under a Qt database; throws when it is no SQLite one.
    static sqlite3* Handle(const QSqlDatabase& db);

private:
    void bind(const QList<QString>& values);
    [[noreturn]] void fail() const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    QString sql_;
};

}  // namespace corvane
