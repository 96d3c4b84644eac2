/*
 * Translates Access- and SQL Server-style SQL into SQLite's, and gives a connection the functions
 * and collation that the translated text calls. Rewrite first splits the text into tokens, so
 * quoted texts, bracketed names and #...# literals are never rewritten from inside. It then copies
 * the tokens out, replacing TOP n, True/False, dbo., @@IDENTITY, IsNull/Left/Right calls, casts to
 * date types and date literals. The rewritten calls name cv_ functions, so a connection needs
 * RegisterFunctions before it runs rewritten text.
 */
#include "SqlDialect.h"

#include <sqlite3.h>

#include <QDateTime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "PartyNames.h"
#include "ReadingOrder.h"
#include "TextSearch.h"

namespace corvane::SqlDialect {

namespace {

// Space tokens are kept so that the output keeps the input's spacing. Text is single-quoted, Name
// is double-quoted or bracketed, DateLit is #...# and Var starts with @.
enum class Tok { Space, Word, Number, Text, Name, Punct, DateLit, Var };

struct Token {
    Tok kind;
    QString text;
};

// Every character lands in exactly one token, and a character no branch claims becomes a
// one-character Punct.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        int j = i + 1;
        Tok kind;
        if (c.isSpace()) {
            while (j < n && s[j].isSpace()) ++j;
            kind = Tok::Space;
        } else if (c == '\'' || c == '"') {
            // A doubled quote inside stays part of the text.
            while (j < n) {
                // A doubled quote skips both characters, so 'it''s' stays one Text token. An
                // unclosed quote runs the token to the end of the text.
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) { j += 2; continue; }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = c == '\'' ? Tok::Text : Tok::Name;
        } else if (c == '[') {
            while (j < n && s[j] != ']') ++j;
            if (j < n) ++j;
            kind = Tok::Name;
        } else if (c == '#') {
            // A # opens a date literal only when another # follows on the same line. Otherwise the
            // lone # is a Punct.
            int k = j;
            while (k < n && s[k] != '#' && s[k] != '\n') ++k;
            if (k < n && s[k] == '#') { j = k + 1; kind = Tok::DateLit; }
            else kind = Tok::Punct;
        } else if (c == '@') {
            while (j < n && (s[j] == '@' || s[j].isLetterOrNumber() || s[j] == '_')) ++j;
            kind = Tok::Var;
        } else if (c.isDigit()) {
            while (j < n && (s[j].isDigit() || s[j] == '.')) ++j;
            kind = Tok::Number;
        } else if (c.isLetter() || c == '_') {
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_')) ++j;
            kind = Tok::Word;
        } else {
            kind = Tok::Punct;
        }
        out.push_back({kind, s.mid(i, j - i)});
        i = j;
    }
    return out;
}

// Only Word tokens match, so 'TOP' in quotes or [True] as a name never does.
bool is(const Token& t, const char* word) {
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

int prevSignificant(const std::vector<Token>& t, int i) {
    for (int k = i - 1; k >= 0; --k)
        if (t[k].kind != Tok::Space) return k;
    return -1;
}
int nextSignificant(const std::vector<Token>& t, int i) {
    for (int k = i + 1; k < static_cast<int>(t.size()); ++k)
        if (t[k].kind != Tok::Space) return k;
    return -1;
}

// The first month-first pattern that CivilFromString reads gives a quoted yyyy-MM-dd HH:mm:ss. Any
// other text is trimmed, its T is turned into a space, and the result is quoted.
QString dateLiteral(const QString& inner) {
    // Access writes #m/d/yyyy [h:nn:ss]#; ISO forms pass through.
    static const char* const us[] = {"M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy"};
    for (const char* f : us) {
        const QDateTime d = CivilFromString(inner.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) return "'" + d.toString("yyyy-MM-dd HH:mm:ss") + "'";
    }
    QString t = inner.trimmed();
    t.replace('T', ' ');
    return "'" + t + "'";
}

}  // namespace

// depth counts only Punct parentheses, so a parenthesis inside a string does not change it. Each
// TOP n is held with its depth and written as LIMIT n before the ')' closing that depth, at a ';',
// or at the end. For example, SELECT TOP 3 * FROM (SELECT TOP 1 a FROM b) gives SELECT * FROM
// (SELECT a FROM b LIMIT 1) LIMIT 3.
QString Rewrite(const QString& sql) {
    std::vector<Token> t = tokenize(sql);
    struct Pending { int depth; QString n; };
    std::vector<Pending> limits;
    QString out;
    int depth = 0;
    // Writes, innermost first, each pending LIMIT taken at closingDepth. Limits from outer depths
    // wait for their own closing.
    auto flushLimits = [&](int closingDepth) {
        while (!limits.empty() && limits.back().depth == closingDepth) {
            out += " LIMIT " + limits.back().n;
            limits.pop_back();
        }
    };
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const Token& tok = t[i];
        if (tok.kind == Tok::Punct && tok.text == "(") { ++depth; out += tok.text; continue; }
        if (tok.kind == Tok::Punct && tok.text == ")") { flushLimits(depth); --depth; out += tok.text; continue; }
        if (tok.kind == Tok::Punct && tok.text == ";") { flushLimits(depth); out += tok.text; continue; }
        if (is(tok, "TOP")) {
            const int p = prevSignificant(t, i);
            const int nx = nextSignificant(t, i);
            // Only a TOP right after SELECT or DISTINCT with a numeric count is taken. TOP (n), or
            // TOP as a name, is copied unchanged.
            if (p >= 0 && (is(t[p], "SELECT") || is(t[p], "DISTINCT")) && nx >= 0 && t[nx].kind == Tok::Number) {
                limits.push_back({depth, t[nx].text});
                i = nx;  // drop "TOP n" and the space after it
                if (i + 1 < static_cast<int>(t.size()) && t[i + 1].kind == Tok::Space) ++i;
                continue;
            }
        }
        if (is(tok, "True") || is(tok, "False")) {
            const int p = prevSignificant(t, i);
            const int nx = nextSignificant(t, i);
            // True after a dot is a member and True before ( is a call; only the bare word becomes
            // -1 or 0.
            const bool member = p >= 0 && t[p].text == ".";
            const bool call = nx >= 0 && t[nx].text == "(";
            if (!member && !call) { out += is(tok, "True") ? "-1" : "0"; continue; }
        }
        if (is(tok, "dbo")) {
            // dbo goes only when the very next token is a dot, and the dot goes with it, so dbo.T
            // becomes T.
            const int nx = i + 1 < static_cast<int>(t.size()) ? i + 1 : -1;
            if (nx >= 0 && t[nx].text == ".") { i = nx; continue; }
        }
        if (tok.kind == Tok::Var && tok.text.compare("@@IDENTITY", Qt::CaseInsensitive) == 0) {
            out += "last_insert_rowid()";
            continue;
        }
        // IsNull, Left and Right are keywords to SQLite: calls go to our own functions.
        if (is(tok, "IsNull") || is(tok, "Left") || is(tok, "Right")) {
            // The name is renamed only with ( directly after it, and it is lowercased to match the
            // registered names. LEFT(x, 2) becomes cv_left(x, 2).
            if (i + 1 < static_cast<int>(t.size()) && t[i + 1].text == "(") { out += "cv_" + tok.text.toLower(); continue; }
        }
        // CAST(x AS date) gives SQLite's numeric affinity (the year alone); dates are ISO
        // texts here, so casting them to text keeps their order.
        if (is(tok, "date") || is(tok, "datetime") || is(tok, "smalldatetime")) {
            const int p = prevSignificant(t, i);
            const int nx = nextSignificant(t, i);
            // The type must sit between AS and the closing parenthesis: CAST(d AS datetime)
            // becomes CAST(d AS TEXT).
            if (p >= 0 && is(t[p], "AS") && nx >= 0 && t[nx].text == ")") { out += "TEXT"; continue; }
        }
        if (tok.kind == Tok::DateLit) { out += dateLiteral(tok.text.mid(1, tok.text.size() - 2)); continue; }
        out += tok.text;
    }
    // A trailing ";" already flushed its limits; anything left belongs at the end.
    while (!limits.empty()) {
        // Trailing blanks are trimmed so that LIMIT follows the last word.
        QString trimmed = out;
        out = trimmed.trimmed();
        out += " LIMIT " + limits.back().n;
        limits.pop_back();
    }
    return out;
}

namespace {

QString argText(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p)) : QString();
}
void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is freed when this returns.
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, DateToSql(CivilNow()));
}
// IsNull(x): Access's test (True = -1); IsNull(a, b): SQL Server's replacement.
void fnIsNull(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 1) { sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? -1 : 0); return; }
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}
// Returns the first argument when it is not NULL. Otherwise it returns the second, or an empty
// text when there is only one argument.
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) { sqlite3_result_value(ctx, argv[0]); return; }
    if (argc > 1) sqlite3_result_value(ctx, argv[1]);
    else sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}
void fnIIf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A text is read by its numeric value, so 'abc' is false. Access's -1, like any other non-zero
    // number, is true.
    const bool cond = sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_double(argv[0]) != 0;
    sqlite3_result_value(ctx, cond ? argv[1] : argv[2]);
}
void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // Counts UTF-16 units, so a character outside the basic plane counts as 2.
    sqlite3_result_int(ctx, argText(argv[0]).size());
}
void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).left(sqlite3_value_int(argv[1])));
}
void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).right(sqlite3_value_int(argv[1])));
}
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString s = argText(argv[0]);
    // Access's Mid counts from 1, so Mid('abcdef', 2, 3) starts at index 1 and gives 'bcd'.
    const int start = sqlite3_value_int(argv[1]) - 1;
    resultText(ctx, argc > 2 ? s.mid(start, sqlite3_value_int(argv[2])) : s.mid(start));
}
void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).toUpper());
}
void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, argText(argv[0]).toLower());
}
// The searches' folding of a text (TextSearch::Fold).
void fnFold(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, TextSearch::Fold(argText(argv[0])));
}

// Names and RFCs as they compare (NameKey, RfcKey).
void fnName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    // The key of each text asked is kept, by its bytes: a lookup asks the key of the same names
    // (an owner's streets, its addresses' names) row after row, statement after statement.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    // Each thread has its own map. The transparent Hash and equal_to<> let find take the
    // string_view without building a std::string.
    thread_local std::unordered_map<std::string, std::string, Hash, std::equal_to<>> keys;
    const unsigned char* p = sqlite3_value_text(argv[0]);
    const std::string_view text(p ? reinterpret_cast<const char*>(p) : "");
    auto it = keys.find(text);
    if (it == keys.end()) {
        if (keys.size() >= 4096) keys.clear();  // bounded: a long run's names come and go
        const QByteArray key = NameKey(QString::fromUtf8(text.data(), qsizetype(text.size()))).toUtf8();
        it = keys.emplace(std::string(text), std::string(key.constData(), size_t(key.size()))).first;
    }
    // SQLite copies the key, because a later call may clear the map that holds it.
    sqlite3_result_text(ctx, it->second.data(), int(it->second.size()), SQLITE_TRANSIENT);
}
void fnRfc(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, RfcKey(argText(argv[0])));
}

// Names in Spanish reading order (CompareForReader), for "COLLATE cv_es".
int collateSpanish(void*, int lengthA, const void* a, int lengthB, const void* b) {
    // SQLite passes byte lengths rather than terminated strings, so each side is converted with
    // its length.
    return CompareForReader(QString::fromUtf8(static_cast<const char*>(a), lengthA),
                            QString::fromUtf8(static_cast<const char*>(b), lengthB));
}

}  // namespace

// Call this on each connection that runs rewritten SQL. A name listed with two argument counts,
// such as Nz or Mid, becomes two SQLite functions, chosen by the call's argument count.
void RegisterFunctions(sqlite3* db) {
    sqlite3_create_collation_v2(db, "cv_es", SQLITE_UTF8, nullptr, collateSpanish, nullptr);
    struct Fn { const char* name; int argc; void (*f)(sqlite3_context*, int, sqlite3_value**); bool deterministic; };
    static const Fn fns[] = {
        {"Now", 0, fnNow, false},      {"GetDate", 0, fnNow, false},  {"cv_isnull", 1, fnIsNull, true},
        {"cv_isnull", 2, fnIsNull, true}, {"Nz", 1, fnNz, true},         {"Nz", 2, fnNz, true},
        {"IIf", 3, fnIIf, true},       {"Len", 1, fnLen, true},       {"cv_left", 2, fnLeft, true},
        {"cv_right", 2, fnRight, true},   {"Mid", 2, fnMid, true},       {"Mid", 3, fnMid, true},
        {"UCase", 1, fnUCase, true},   {"LCase", 1, fnLCase, true},   {"cv_fold", 1, fnFold, true},
        {"cv_name", 1, fnName, true},  {"cv_rfc", 1, fnRfc, true},
    };
    for (const Fn& f : fns) {
        // Now and GetDate read the clock, so they are left without SQLITE_DETERMINISTIC. That flag
        // would let SQLite treat repeated calls as giving one value.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.argc, flags, nullptr, f.f, nullptr, nullptr, nullptr);
    }
}

}  // namespace corvane::SqlDialect
