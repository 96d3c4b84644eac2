#pragma once
// A value with the semantics the modules rely on: Empty and Null kept apart,
// 16/32-bit integers, double, Boolean, text, date-time and object references.
#include <QDateTime>
#include <QString>
#include <string>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>

#include "platform_export.h"

namespace corvane {

// Base of every object a Variant can carry (entities, collections, modules).
class PLATFORM_EXPORT Object {
public:
    virtual ~Object();
};
using ObjectPtr = std::shared_ptr<Object>;

// Run-time error with a number and description, as the error boxes show them.
class PLATFORM_EXPORT RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& description);
    int Number() const { return number_; }
    QString Description() const { return QString::fromUtf8(what()); }

    static constexpr int Overflow = 6;
    static constexpr int TypeMismatch = 13;
    static constexpr int InvalidUseOfNull = 94;
    static constexpr int InvalidProcedureCall = 5;

private:
    int number_;
};

enum class VarType { Empty = 0, Null = 1, Integer = 2, Long = 3, Double = 5, Date = 7, String = 8, Object = 9, Boolean = 11 };

class PLATFORM_EXPORT Variant {
public:
    Variant() = default;  // Empty
    // Out of line: inlined into every caller, the variant's copy and move of a text made
    // the compiler warn of reading a member the variant does not hold.
    Variant(const Variant&);
    Variant(Variant&&) noexcept;
    Variant& operator=(const Variant&);
    Variant& operator=(Variant&&) noexcept;
    ~Variant();
    Variant(int16_t v) : v_(v) {}
    Variant(int32_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(const QString& v) : v_(v) {}
    Variant(const char* v) : v_(QString::fromUtf8(v)) {}
    // Kept as the wall clock it shows (see CivilDateTime).
    Variant(const QDateTime& v);
    Variant(ObjectPtr v) : v_(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(std::shared_ptr<T> v) : v_(ObjectPtr(std::move(v))) {}

    static Variant Null() { Variant r; r.v_ = NullTag{}; return r; }
    // A text held as UTF-8, as the store keeps it: a document of tens of megabytes goes to
    // the store without a second, wider copy. It is a String like any other.
    static Variant Utf8(QByteArray text) { Variant r; r.v_ = std::move(text); return r; }
    // The UTF-8 bytes of a text made by Utf8, else nothing.
    const QByteArray* utf8() const { return std::get_if<QByteArray>(&v_); }

    VarType type() const;
    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isNull() const { return std::holds_alternative<NullTag>(v_); }
    bool isNumeric() const;  // a number, Boolean, Empty, or text that parses as a number
    bool isObject() const { return std::holds_alternative<ObjectPtr>(v_); }

    // Strict conversions: they fail where Visual Basic's CInt/CLng/CDbl/CBool/CStr/CDate fail.
    int16_t toInteger() const;
    int32_t toLong() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    QDateTime toDate() const;
    ObjectPtr toObject() const;
    template <class T> std::shared_ptr<T> as() const { return std::dynamic_pointer_cast<T>(toObject()); }

    // "" & value: Null and Empty give empty text; never fails for scalars.
    QString text() const;

    // To and from Qt's value type, for the data layer and widgets.
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& v);

    // Same type and same value (Empty == Empty, Null == Null).
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    static QDateTime zeroDate();  // 1899-12-30 00:00:00

private:
    struct NullTag { bool operator==(const NullTag&) const { return true; } };
    QString str() const;  // the text of a String
    std::variant<std::monostate, NullTag, int16_t, int32_t, double, bool, QString, QDateTime, ObjectPtr, QByteArray> v_;
};

// Text of a double: at most 15 significant digits, "." as separator, "1E+20" for large values.
// UTF-8 in a buffer of its exact size (QString::toUtf8 reserves three bytes a character).
// A lone surrogate becomes '?', as toUtf8 writes it.
PLATFORM_EXPORT QByteArray Utf8Exact(QStringView text);
PLATFORM_EXPORT void AppendUtf8(QByteArray& out, QStringView text);
// The parts: the bytes text takes, and its encoding at p (returns the end).
PLATFORM_EXPORT qsizetype Utf8Size(QStringView text);
PLATFORM_EXPORT char* EncodeUtf8(QStringView text, char* p);
PLATFORM_EXPORT QString DoubleToText(double d);
// Parses a number the way the conversions do ("" and non-numbers give false).
PLATFORM_EXPORT bool ParseNumber(const QString& s, double* out);
// A value typed for a field, as the number the field keeps (empty and Null are 0). One
// that does not convert fails with error 13 and a Spanish message that names the field
// and the text, so the user knows which box to mend.
PLATFORM_EXPORT double NumberForField(const Variant& value, const QString& field);
PLATFORM_EXPORT int32_t WholeForField(const Variant& value, const QString& field);
// The message of a value that does not convert for a field.
PLATFORM_EXPORT QString NotConvertibleText(const QString& text, const QString& field);
// A date and time as the wall clock states it: the SAT's, a workbook's, the database's and
// the boxes' date-times carry no zone, and none may be skipped or moved by this computer's
// (the hour a border zone's clocks jump forward is a real departure). Every date-time of
// the program is built here, never as a local QDateTime.
PLATFORM_EXPORT QDateTime CivilDateTime(const QDate& date, const QTime& time = QTime(0, 0));
// The wall clock a date-time shows (a local one's date and time), as CivilDateTime holds it.
PLATFORM_EXPORT QDateTime AsCivil(const QDateTime& d);
// This computer's wall clock now.
PLATFORM_EXPORT QDateTime CivilNow();
// A text of exactly one form (QDateTime::fromString's), as the wall clock it states;
// invalid when it is not of that form.
PLATFORM_EXPORT QDateTime CivilFromString(const QString& text, const QString& format);
// Parses the date texts the system writes and reads ("YYYY-MM-DD HH:NN:SS", ISO "T" form, "DD/MM/YYYY").
PLATFORM_EXPORT bool ParseDate(const QString& s, QDateTime* out);
// Date as stored in fields and SQL: "YYYY-MM-DD HH:NN:SS".
PLATFORM_EXPORT QString DateToSql(const QDateTime& d);
// Days since 1899-12-30 (with fraction) and back.
PLATFORM_EXPORT double DateToSerial(const QDateTime& d);
PLATFORM_EXPORT QDateTime SerialToDate(double serial);

// Format(value, mask) for the masks in use: "0", "00", "0.00", "0.000", "0.000000", and date masks
// built of YYYY, MM, DD, HH, NN, SS and literal characters ("YYYY-MM-DDTHH:NN:SS").
// Numbers round half away from zero. Null gives empty text; non-numeric text is returned as is.
PLATFORM_EXPORT QString Format(const Variant& value, const QString& mask);
// The digits of |value| rounded half away from zero to `decimals` places, without sign or
// point ("268" for 2.675 and 2): rounded from the shortest text that reads back as value,
// so a value comes out as it was typed or computed and a 15-digit whole number exactly.
// "0" when nothing is left. Format's numeric masks use it.
PLATFORM_EXPORT std::string RoundedDigits(double value, int decimals);
// The decimals of the shortest text that reads back as value: 3 for 12.345, 1 for 12.5, 0
// for 12 and for a value that is not finite.
PLATFORM_EXPORT int ShortestDecimals(double value);
// The same, found without writing the text, for a value of at most nine decimals under 2^50
// units, with its units (the magnitude × 10^decimals, a whole number) when `units` is given;
// -1 for another value.
PLATFORM_EXPORT int FewDecimals(double value, long long* units);

}  // namespace corvane
