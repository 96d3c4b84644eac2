#include "Variant.h"

#include <optional>

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

namespace corvane {

Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::~Variant() = default;
// The value is stored through AsCivil, so a local time keeps its date and clock and only changes
// its spec; equality and arithmetic on stored dates then never depend on a zone.
Variant::Variant(const QDateTime& v) : v_(AsCivil(v)) {}

Object::~Object() = default;

RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number) {}

namespace {

// Each helper throws; [[noreturn]] lets a switch case end in one of them without a return.
[[noreturn]] void typeMismatch() { throw RuntimeError(RuntimeError::TypeMismatch, "Type mismatch"); }
[[noreturn]] void overflow() { throw RuntimeError(RuntimeError::Overflow, "Overflow"); }
[[noreturn]] void invalidNull() { throw RuntimeError(RuntimeError::InvalidUseOfNull, "Invalid use of Null"); }

// Banker's rounding, as CInt and CLng round.
double roundEven(double d) { return std::nearbyint(d); }

}  // namespace

// Held with the UTC spec only so that no zone can skip or move it: the date and time are
// the wall clock the value states, and comparing or adding to two such values is plain
// arithmetic on those.
QDateTime CivilDateTime(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

// No zone shift happens: a local 14:30 becomes 14:30 under UTC, not the UTC instant of that
// moment. Null values and values already in UTC pass unchanged.
QDateTime AsCivil(const QDateTime& d) {
    if (d.timeSpec() == Qt::UTC || d.isNull()) return d;
    return CivilDateTime(d.date(), d.time());
}

QDateTime CivilNow() { return AsCivil(QDateTime::currentDateTime()); }

// The format gains " t" to read the appended zone, so the caller's format must cover the whole of
// text.
QDateTime CivilFromString(const QString& text, const QString& format) {
    // Read as a time of UTC, which skips no hour; read bare, Qt builds a local time and
    // refuses one the zone skips.
    return QDateTime::fromString(text + QLatin1String(" UTC"), format + QLatin1String(" t"));
}

// Day 0 of the serial numbering that DateToSerial and SerialToDate share.
QDateTime Variant::zeroDate() { return CivilDateTime(QDate(1899, 12, 30), QTime(0, 0, 0)); }

// Whole days from the zero date plus the time as a fraction of a day: the zero date plus two days
// at noon gives 2.5. The day before it at 06:00 gives days -1 and fraction 0.25, so the result is
// -1.25.
double DateToSerial(const QDateTime& d) {
    const QDateTime z = Variant::zeroDate();
    const qint64 days = z.date().daysTo(d.date());
    const double frac = d.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the zero date the fraction counts away from it, as the serial dates do.
    return days < 0 ? days - frac : days + frac;
}

// This is the inverse of DateToSerial. trunc picks the day toward zero and the absolute fraction
// gives the time, so -1.25 becomes day -1 at 06:00. The time is rounded to milliseconds, then to
// whole seconds.
QDateTime SerialToDate(double serial) {
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    QDate day = Variant::zeroDate().date().addDays(static_cast<qint64>(whole));
    qint64 ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) { ms -= 86400000; day = day.addDays(1); }
    // Round to whole seconds: the stored text has no fractions.
    ms = ((ms + 500) / 1000) * 1000;
    // The second rounding can carry too: 0.99999999 gives 86399999 ms, which rounds to 86400000,
    // so the result is midnight of the next day.
    if (ms >= 86400000) { ms -= 86400000; day = day.addDays(1); }
    return CivilDateTime(day, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// Writes the 19 characters yyyy-MM-dd HH:mm:ss. Milliseconds are dropped, not rounded.
QString DateToSql(const QDateTime& d) {
    // Written by hand: every date a save binds comes here, and the general formatter costs
    // more than the statement. Years outside four digits go through it.
    if (!d.isValid()) return d.toString("yyyy-MM-dd HH:mm:ss");
    const QDate date = d.date();
    const QTime time = d.time();
    if (date.year() < 0 || date.year() > 9999) return d.toString("yyyy-MM-dd HH:mm:ss");
    // The buffer has room for 20 characters, but only the first 19 are written and passed on.
    char text[20];
    // Writes value right to left in a fixed width, padding with zeros: put(0, 987, 4) gives
    // "0987".
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) text[at + i] = char('0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    return QString::fromLatin1(text, 19);
}

namespace {

// Whether a trimmed text is a decimal number: [+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?, with
// ASCII digits. Read by hand: every cell of an import asks.
bool numberShape(QStringView t) {
    const qsizetype n = t.size();
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
        return i - from;
    };
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    // Integer digits may be followed by a dot with or without a fraction, so "5." is accepted.
    if (digits() > 0) {
        if (i < n && t[i] == u'.') {
            ++i;
            digits();
        }
    } else if (i < n && t[i] == u'.') {
        ++i;
        if (digits() == 0) return false;
    } else {
        return false;
    }
    // An exponent needs at least one digit: "1e" fails and "1e+5" passes.
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over rejects the text, so "12abc" fails, and so do "inf", "nan" and hex forms.
    return i == n;
}

}  // namespace

bool ParseNumber(const QString& s, double* out) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    if (!numberShape(t)) return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    // A text that passes the shape check can still overflow, such as "1e999"; non-finite results
    // are refused.
    if (!ok || !std::isfinite(d)) return false;
    if (out) *out = d;
    return true;
}

namespace {

// A text of a date and a time apart by separator, or of one of them alone (an empty
// format; a time alone is on the zero date). Date and time are read apart: read together,
// Qt builds a local time, and refuses one the zone skips.
QDateTime civilParts(const QString& text, const char* dateFormat, char separator, const char* timeFormat) {
    // A part the format lacks keeps these defaults: the zero date, or midnight.
    QDate d = Variant::zeroDate().date();
    QTime t(0, 0);
    if (!*dateFormat) {
        t = QTime::fromString(text, QString::fromLatin1(timeFormat));
    } else if (!*timeFormat) {
        d = QDate::fromString(text, QString::fromLatin1(dateFormat));
    } else {
        // Splits at the first separator; text with no separator cannot match a format that has
        // both parts.
        const qsizetype at = text.indexOf(QLatin1Char(separator));
        if (at < 0) return QDateTime();
        d = QDate::fromString(text.left(at), QString::fromLatin1(dateFormat));
        t = QTime::fromString(text.mid(at + 1), QString::fromLatin1(timeFormat));
    }
    // Both parts must be valid, so "25:00" or the 31st of a 30-day month yields a null result.
    return d.isValid() && t.isValid() ? CivilDateTime(d, t) : QDateTime();
}

}  // namespace

namespace {

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or with a T, as the database stores a date: read by
// its digits, as the formats below read it; a date stored is read at every row that has one,
// and Qt's parse of a format costs tens of thousands of instructions. Anything else (another
// shape, a day the calendar lacks) is left to the formats.
bool isoDigits(QStringView t, qsizetype at, int count, int* value) {
    // Reads count ASCII digits starting at at; on any other character it returns false and leaves
    // *value untouched. The caller has already checked the length.
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = t[at + i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    *value = v;
    return true;
}

std::optional<QDateTime> storedIso(QStringView t) {
    // Only lengths 10 and 19 take this path; minute-only and millisecond forms fall through to the
    // formats.
    if (t.size() != 10 && t.size() != 19) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (!isoDigits(t, 0, 4, &y) || t[4] != u'-' || !isoDigits(t, 5, 2, &mo) || t[7] != u'-' ||
        !isoDigits(t, 8, 2, &d))
        return std::nullopt;
    if (t.size() == 19 && ((t[10] != u' ' && t[10] != u'T') || !isoDigits(t, 11, 2, &h) || t[13] != u':' ||
                           !isoDigits(t, 14, 2, &mi) || t[16] != u':' || !isoDigits(t, 17, 2, &se)))
        return std::nullopt;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    // Year 0, month 13 or a day the month lacks give nullopt; the formats in ParseDate then reject
    // the text as well.
    if (y == 0 || !date.isValid() || !time.isValid()) return std::nullopt;
    return CivilDateTime(date, time);
}

}  // namespace

// The trimmed text goes to the fast stored-form reader first, then to each format in table order;
// the first valid result wins.
bool ParseDate(const QString& s, QDateTime* out) {
    const QString t = s.trimmed();
    if (t.isEmpty()) return false;
    if (const auto iso = storedIso(t); iso && iso->isValid()) {
        if (out) *out = *iso;
        return true;
    }
    // Slash dates put the day first, so "03/04/yyyy" is the 3rd of April. A date alone such as
    // yyyy-MM-dd fails every paired entry, because it has no separator, and then matches its
    // date-only entry.
    static const struct {
        const char* date;
        char separator;
        const char* time;
    } formats[] = {
        {"yyyy-MM-dd", ' ', "HH:mm:ss"}, {"yyyy-MM-dd", 'T', "HH:mm:ss"}, {"yyyy-MM-dd", ' ', "HH:mm:ss.zzz"},
        {"yyyy-MM-dd", 'T', "HH:mm:ss.zzz"}, {"yyyy-MM-dd", ' ', "HH:mm"}, {"yyyy-MM-dd", 'T', "HH:mm"},
        {"dd/MM/yyyy", ' ', "HH:mm:ss"}, {"dd/MM/yyyy", ' ', "HH:mm"}, {"d/M/yyyy", ' ', "H:mm:ss"},
        // A date alone is at midnight; a time alone on the zero date.
        {"yyyy-MM-dd", 0, ""}, {"dd/MM/yyyy", 0, ""}, {"d/M/yyyy", 0, ""}, {"yyyyMMdd", 0, ""},
        {"", 0, "HH:mm:ss"}, {"", 0, "HH:mm"}};
    for (const auto& f : formats) {
        const QDateTime d = civilParts(t, f.date, f.separator, f.time);
        if (d.isValid()) {
            if (out) *out = d;
            return true;
        }
    }
    return false;
}

// 15 significant digits with no locale, so 0.1+0.2 prints "0.3". -0.0 compares equal to 0 and also
// gives "0".
QString DoubleToText(double d) {
    if (d == 0) return "0";
    // %.15g without the C library's locale: under es_ES or de_DE that would write a comma.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
    const int e = s.indexOf('e');
    if (e < 0) return s;
    // 1.5e+20 -> 1.5E+20, 1e-05 -> 1E-05 (two exponent digits at least).
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    // The exponent from to_chars always carries a sign. The loop keeps at least two digits, so
    // "e+100" stays as it is.
    const QChar sign = exp[0];
    QString digits = exp.mid(1);
    while (digits.size() > 2 && digits.startsWith('0')) digits.remove(0, 1);
    return mant + "E" + sign + digits;
}

// Index 9 also reports String: str() decodes it from UTF-8 when utf8() gives bytes. Index 8 and
// any unlisted index read as Object.
VarType Variant::type() const {
    switch (v_.index()) {
        case 0: return VarType::Empty;
        case 1: return VarType::Null;
        case 2: return VarType::Integer;
        case 3: return VarType::Long;
        case 4: return VarType::Double;
        case 5: return VarType::Boolean;
        case 6: return VarType::String;
        case 7: return VarType::Date;
        case 9: return VarType::String;
        default: return VarType::Object;
    }
}

// Empty and Boolean count as numeric. Null, Date and Object do not. A String counts only when
// ParseNumber accepts it.
bool Variant::isNumeric() const {
    switch (type()) {
        case VarType::Empty: case VarType::Integer: case VarType::Long: case VarType::Double: case VarType::Boolean:
            return true;
        case VarType::String: return ParseNumber(str(), nullptr);
        default: return false;
    }
}

// True reads as -1. Strings try a number first, then the words True and False in any case. A Date
// gives its serial number.
double Variant::toDouble() const {
    switch (type()) {
        case VarType::Empty: return 0;
        case VarType::Null: invalidNull();
        case VarType::Integer: return std::get<int16_t>(v_);
        case VarType::Long: return std::get<int32_t>(v_);
        case VarType::Double: return std::get<double>(v_);
        case VarType::Boolean: return std::get<bool>(v_) ? -1 : 0;
        case VarType::Date: return DateToSerial(std::get<QDateTime>(v_));
        case VarType::String: {
            const QString s = str();
            double d;
            if (ParseNumber(s, &d)) return d;
            const QString t = s.trimmed();
            if (t.compare("True", Qt::CaseInsensitive) == 0) return -1;
            if (t.compare("False", Qt::CaseInsensitive) == 0) return 0;
            typeMismatch();
        }
        case VarType::Object: typeMismatch();
    }
    typeMismatch();
}

// A Long is returned as stored. Anything else is rounded half to even under the default rounding
// mode: 2.5 gives 2 and 3.5 gives 4. The range check comes before the cast, so 2147483647.6 raises
// Overflow.
int32_t Variant::toLong() const {
    if (type() == VarType::Long) return std::get<int32_t>(v_);
    const double r = roundEven(toDouble());
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) overflow();
    return static_cast<int32_t>(r);
}

// The same for 16 bits: 32766.5 rounds to 32766, while 32767.5 rounds to 32768 and raises
// Overflow.
int16_t Variant::toInteger() const {
    const double r = roundEven(toDouble());
    if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max()) overflow();
    return static_cast<int16_t>(r);
}

bool Variant::toBool() const {
    switch (type()) {
        case VarType::Boolean: return std::get<bool>(v_);
        case VarType::String: {
            const QString t = str().trimmed();
            if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
            if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
            double d;
            if (ParseNumber(t, &d)) return d != 0;
            typeMismatch();
        }
        default: return toDouble() != 0;
    }
}

// Empty gives an empty string, while Null throws; text() is the form that never throws for either.
QString Variant::toString() const {
    switch (type()) {
        case VarType::Empty: return QString();
        case VarType::Null: invalidNull();
        case VarType::Integer: return QString::number(std::get<int16_t>(v_));
        case VarType::Long: return QString::number(std::get<int32_t>(v_));
        case VarType::Double: return DoubleToText(std::get<double>(v_));
        case VarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
        case VarType::String: return str();
        case VarType::Date: return DateToSql(std::get<QDateTime>(v_));
        case VarType::Object: typeMismatch();
    }
    typeMismatch();
}

QString Variant::text() const {
    if (isNull() || isEmpty()) return QString();
    return toString();
}

// A String tries date texts before numbers, so "2.5" means the zero date plus two days at noon.
// Numbers, Boolean and Empty become serials: Empty gives the zero date, True the day before it.
QDateTime Variant::toDate() const {
    switch (type()) {
        case VarType::Date: return std::get<QDateTime>(v_);
        case VarType::Null: invalidNull();
        case VarType::String: {
            QDateTime d;
            const QString s = str();
            if (ParseDate(s, &d)) return d;
            double n;
            if (ParseNumber(s, &n)) return SerialToDate(n);
            typeMismatch();
        }
        case VarType::Object: typeMismatch();
        default: return SerialToDate(toDouble());
    }
}

// Empty reads as no object (nullptr); every other non-object value is a mismatch.
ObjectPtr Variant::toObject() const {
    if (type() == VarType::Object) return std::get<ObjectPtr>(v_);
    if (isEmpty()) return nullptr;  // Nothing
    typeMismatch();
}

// An Integer widens to int, a Boolean is sent as the number -1 or 0, and a Date as its SQL text.
// Empty gives an invalid QVariant, which is distinct from the typed null used for Null.
QVariant Variant::toQVariant() const {
    switch (type()) {
        case VarType::Empty: return QVariant();
        case VarType::Null: return QVariant(QMetaType(QMetaType::QString));  // a null QVariant of a type: SQL NULL
        case VarType::Integer: return QVariant(static_cast<int>(std::get<int16_t>(v_)));
        case VarType::Long: return QVariant(std::get<int32_t>(v_));
        case VarType::Double: return QVariant(std::get<double>(v_));
        case VarType::Boolean: return QVariant(std::get<bool>(v_) ? -1 : 0);  // True is stored as -1
        case VarType::String: return QVariant(str());
        case VarType::Date: return QVariant(DateToSql(std::get<QDateTime>(v_)));
        case VarType::Object: typeMismatch();
    }
    return QVariant();
}

Variant Variant::fromQVariant(const QVariant& v) {
    // Invalid and null QVariants both become Null, so a round trip never gives back Empty.
    if (!v.isValid()) return Variant::Null();
    if (v.isNull()) return Variant::Null();
    switch (v.typeId()) {
        case QMetaType::Bool: return Variant(v.toBool());
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
            return Variant(static_cast<int16_t>(v.toInt()));
        case QMetaType::Int: return Variant(static_cast<int32_t>(v.toInt()));
        // Wider integers that fit 32 bits become Long; others such as 3000000000 become Double,
        // which loses exactness above 2^53.
        case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Long: {
            const qlonglong n = v.toLongLong();
            if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
                return Variant(static_cast<int32_t>(n));
            return Variant(static_cast<double>(n));
        }
        case QMetaType::Double: case QMetaType::Float: return Variant(v.toDouble());
        // Goes through the date constructor, which relabels the value as civil time.
        case QMetaType::QDateTime: return Variant(v.toDateTime());
        case QMetaType::QDate: return Variant(CivilDateTime(v.toDate()));
        // Strings, and any type not listed, are kept as their text.
        default: return Variant(v.toString());
    }
}

// std::get throws std::bad_variant_access when the value holds neither UTF-8 bytes nor a QString,
// so it is called only for String values.
QString Variant::str() const {
    if (const QByteArray* bytes = utf8()) return QString::fromUtf8(*bytes);
    return std::get<QString>(v_);
}

bool Variant::operator==(const Variant& o) const {
    // When either side holds UTF-8 bytes, both compare as text. Otherwise std::variant equality
    // needs the same alternative, so Integer 1 and Long 1 differ.
    if (utf8() || o.utf8()) return type() == o.type() && str() == o.str();  // a String either way
    return v_ == o.v_;
}

// Must give exactly the byte count EncodeUtf8 writes, because AppendUtf8 and Utf8Exact size their
// buffers by it. A surrogate pair counts 4 and a lone surrogate counts 1, for its '?'.
qsizetype Utf8Size(QStringView text) {
    const qsizetype n = text.size();
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) bytes += 1;
        else if (c < 0x800) bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) bytes += 4, ++i;
        else if (QChar::isSurrogate(c)) bytes += 1;
        else bytes += 3;
    }
    return bytes;
}

// Writes no terminator and returns the position after the last byte; the buffer must hold
// Utf8Size(text) bytes. U+00E9 becomes C3 A9.
char* EncodeUtf8(QStringView text, char* p) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *p++ = '?';
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p;
}

void AppendUtf8(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    // Grows out by the exact size, then encodes straight into the new tail.
    out.resize(at + Utf8Size(text));
    EncodeUtf8(text, out.data() + at);
}

QByteArray Utf8Exact(QStringView text) {
    // Left uninitialized because EncodeUtf8 then writes every byte of it.
    QByteArray out(Utf8Size(text), Qt::Uninitialized);
    EncodeUtf8(text, out.data());
    return out;
}

namespace {

// Tokens are matched on an upper-case copy, so case is ignored, and YYYY is tried before YY. MM is
// the month and NN the minute. Other characters are copied from the original mask, so "dd/mm/yyyy
// hh:nn" gives day/month/year hour:minute. An empty mask gives an empty result.
QString formatDate(const QDateTime& d, const QString& mask) {
    QString out;
    const QString up = mask.toUpper();
    int i = 0;
    while (i < up.size()) {
        auto take = [&](const char* tok) {
            const int n = static_cast<int>(qstrlen(tok));
            if (up.mid(i, n) == QLatin1String(tok)) { i += n; return true; }
            return false;
        };
        if (take("YYYY")) out += QString::number(d.date().year()).rightJustified(4, '0');
        else if (take("YY")) out += QString::number(d.date().year() % 100).rightJustified(2, '0');
        else if (take("MM")) out += QString::number(d.date().month()).rightJustified(2, '0');
        else if (take("DD")) out += QString::number(d.date().day()).rightJustified(2, '0');
        else if (take("HH")) out += QString::number(d.time().hour()).rightJustified(2, '0');
        else if (take("NN")) out += QString::number(d.time().minute()).rightJustified(2, '0');
        else if (take("SS")) out += QString::number(d.time().second()).rightJustified(2, '0');
        else { out += mask[i]; ++i; }
    }
    return out;
}

bool isNumberMask(const QString& mask) {
    // Only zeros, optionally followed by a dot and more zeros: "000" or "0.00".
    static const QRegularExpression re(R"(^0+(\.0+)?$)");
    return re.match(mask).hasMatch();
}

// Mask "00.00" means two decimals and two integer digits: 3.456 gives the digits "346", then "03"
// and "46", so the result is "03.46". An integer part longer than the mask is kept whole.
QString formatNumber(double d, const QString& mask) {
    const int dot = mask.indexOf('.');
    const int decimals = dot < 0 ? 0 : mask.size() - dot - 1;
    const int intDigits = dot < 0 ? mask.size() : dot;
    if (!std::isfinite(d)) return DoubleToText(d);
    const std::string rounded = RoundedDigits(d, decimals);
    QString digits = QString::fromLatin1(rounded.data(), static_cast<qsizetype>(rounded.size()));
    // The minus sign goes only on nonzero rounded digits, so -0.001 with "0.00" gives "0.00".
    const bool negative = d < 0 && digits != QLatin1String("0");
    // Pads so at least one integer digit remains: 0.05 with two decimals gives "5", then "005", so
    // the result is "0.05".
    if (digits.size() <= decimals) digits = digits.rightJustified(decimals + 1, '0');
    QString intPart = digits.left(digits.size() - decimals);
    const QString fracPart = digits.right(decimals);
    intPart = intPart.rightJustified(intDigits, '0');
    QString out = intPart;
    if (decimals > 0) out += "." + fracPart;
    return negative ? "-" + out : out;
}

}  // namespace

// Starts from the shortest fixed text that reads back as |value|, not its full binary expansion.
// It keeps decimals digits, pads with zeros, and rounds half up on the first dropped digit, so
// 2.675 with two decimals gives "268". The result has no point, and its leading zeros are
// stripped.
std::string RoundedDigits(double value, int decimals) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    const size_t point = text.find('.');
    std::string digits(text.substr(0, point));
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const size_t kept = std::min(fraction.size(), size_t(decimals));
    digits.append(fraction.substr(0, kept));
    digits.append(size_t(decimals) - kept, '0');
    if (fraction.size() > size_t(decimals) && fraction[size_t(decimals)] >= '5') {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
    const size_t nonZero = digits.find_first_not_of('0');
    return nonZero == std::string::npos ? std::string("0") : digits.substr(nonZero);
}

int FewDecimals(double value, long long* units) {
    // A k-decimal text reads back as the value exactly when its units over 10^k (both exact
    // doubles, divided correctly rounded) are the value. Under 2^50 the units taken as the
    // nearest whole number to value × 10^k are those of such a text, when there is one; the
    // first k that reads back is the shortest text's decimals.
    if (!std::isfinite(value)) return -1;
    const double magnitude = std::fabs(value);
    double scale = 1;
    for (int k = 0; k <= 9; ++k, scale *= 10) {
        const double scaled = magnitude * scale;
        // Below 2^50, llround is exact and fits long long; larger magnitudes, and values needing
        // more than 9 decimals, give -1. For 0.1, k=0 gives 0, which fails, and k=1 gives units 1,
        // so the answer is 1. The units count is of the magnitude, so the sign is dropped.
        if (scaled >= 0x1p50) return -1;
        const long long n = std::llround(scaled);
        if (static_cast<double>(n) / scale == magnitude) {
            if (units) *units = n;
            return k;
        }
    }
    return -1;
}

// For values FewDecimals declines, counts the digits after the point in the shortest fixed text:
// 1e-12 gives 12, and a value at or above 2^50 with no point gives 0.
int ShortestDecimals(double value) {
    if (!std::isfinite(value)) return 0;
    if (const int few = FewDecimals(value, nullptr); few >= 0) return few;
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    const size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : int(text.size() - point - 1);
}

// Any mask that is not all zeros is treated as a date mask. Under a number mask, a non-numeric
// string is returned unchanged, a Date prints its serial, and Empty prints as 0. Under a date
// mask, numbers and numeric strings are read as serials.
QString Format(const Variant& value, const QString& mask) {
    if (value.isNull()) return QString();
    if (isNumberMask(mask)) {
        if (value.type() == VarType::String && !value.isNumeric()) return value.toString();
        if (value.type() == VarType::Date) return formatNumber(DateToSerial(value.toDate()), mask);
        return formatNumber(value.toDouble(), mask);
    }
    if (value.type() == VarType::String && !value.isNumeric()) {
        QDateTime d;
        if (!ParseDate(value.toString(), &d)) return value.toString();
        return formatDate(d, mask);
    }
    return formatDate(value.toDate(), mask);
}

// ---------------------------------------------------------------- values typed for a field

QString NotConvertibleText(const QString& text, const QString& field) {
    // The message puts the raw text and the field name into the quoted places of a Spanish
    // sentence.
    return QString::fromUtf8("El valor «%1» de «%2» no es un número válido.").arg(text, field);
}

namespace {

template <class R, class F>
R forField(const Variant& value, const QString& field, F&& convert) {
    // An absent value, Null or Empty, counts as zero for the field.
    if (value.isNull() || value.isEmpty()) return R(0);
    try {
        return convert(value);
    } catch (const RuntimeError& e) {
        // Only mismatch and overflow are reworded; any other error passes through. text() is used
        // because it never throws on the value.
        if (e.Number() != RuntimeError::TypeMismatch && e.Number() != RuntimeError::Overflow) throw;
        throw RuntimeError(RuntimeError::TypeMismatch, NotConvertibleText(value.text(), field));
    }
}

}  // namespace

// "abc" raises the field's not-a-number message instead of a bare Type mismatch.
double NumberForField(const Variant& value, const QString& field) {
    return forField<double>(value, field, [](const Variant& v) { return v.toDouble(); });
}

// Rounds like toLong, so "2.5" gives 2. "3000000000" overflows and is reported with the same
// not-a-number message.
int32_t WholeForField(const Variant& value, const QString& field) {
    return forField<int32_t>(value, field, [](const Variant& v) { return v.toLong(); });
}

}  // namespace corvane
