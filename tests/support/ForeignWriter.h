#pragma once
// Another program's connection to a database file, for the tests of what the database keeps
// itself whoever writes it.
#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <string>

namespace corvane::test {

// Another program's connection to the same file, with SQLite's defaults (no foreign keys,
// no recursive triggers) and none of this program's functions or claims.
class ForeignWriter {
public:
    explicit ForeignWriter(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~ForeignWriter() { sqlite3_close(db_); }
    ForeignWriter(const ForeignWriter&) = delete;
    ForeignWriter& operator=(const ForeignWriter&) = delete;
    // SQLite's message when the statement failed; empty when it ran.
    std::string run(const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK) return {};
        std::string text = message ? message : "?";
        sqlite3_free(message);
        return text;
    }
    // The first column of the query's rows, joined by ",".
    std::string value(const QString& query) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, query.toUtf8().constData(), -1, &st, nullptr);
        std::string out;
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* v = sqlite3_column_text(st, 0);
            out += (out.empty() ? "" : ",") + std::string(v ? reinterpret_cast<const char*>(v) : "~");
        }
        sqlite3_finalize(st);
        return out;
    }
    // Every row of the tables, as text: what a refused statement must leave as it was.
    std::string rows(const QStringList& tables) {
        std::string out;
        for (const QString& t : tables) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db_, ("SELECT * FROM " + t + " ORDER BY rowid").toUtf8().constData(), -1, &st, nullptr);
            out += t.toStdString() + ":";
            while (st && sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const auto* v = sqlite3_column_text(st, c);
                    out += v ? reinterpret_cast<const char*>(v) : "~";
                    out += '|';
                }
                out += '\n';
            }
            sqlite3_finalize(st);
        }
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace corvane::test
