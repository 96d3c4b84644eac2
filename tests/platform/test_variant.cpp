#include <gtest/gtest.h>

#include <cmath>

#include "CommaLocale.h"
#include "TestDatabase.h"

#include "Variant.h"

namespace test = corvane::test;
using corvane::Format;
using corvane::RuntimeError;
using corvane::Variant;
using corvane::VarType;

TEST(Variant, EmptyAndNullAreDistinct) {
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_FALSE(Variant().isNull());
    EXPECT_TRUE(Variant::Null().isNull());
    EXPECT_NE(Variant(), Variant::Null());
    EXPECT_EQ(Variant().text(), "");
    EXPECT_EQ(Variant::Null().text(), "");
    EXPECT_EQ(Variant().toLong(), 0);  // Empty converts to 0 ...
    EXPECT_THROW(Variant::Null().toLong(), RuntimeError);  // ... Null does not
    EXPECT_THROW(Variant::Null().toString(), RuntimeError);
}

struct NumberCase {
    Variant input;
    bool fails;
    double asDouble;
    int32_t asLong;
};

TEST(Variant, NumberConversionsFailWhereTheyShould) {
    const NumberCase cases[] = {
        {Variant(""), true, 0, 0},
        {Variant("abc"), true, 0, 0},
        {Variant("12,5"), true, 0, 0},  // "." is the only separator, whatever the locale
        {Variant(" 12 "), false, 12, 12},
        {Variant("12.5"), false, 12.5, 12},  // CLng rounds half to even
        {Variant("13.5"), false, 13.5, 14},
        {Variant("-2.5"), false, -2.5, -2},
        {Variant("1e3"), false, 1000, 1000},
        {Variant(true), false, -1, -1},
        {Variant("True"), false, -1, -1},
        {Variant(int16_t(7)), false, 7, 7},
        {Variant(), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.text().toStdString());
        if (c.fails) {
            EXPECT_THROW(c.input.toDouble(), RuntimeError);
            EXPECT_THROW(c.input.toLong(), RuntimeError);
        } else {
            EXPECT_DOUBLE_EQ(c.input.toDouble(), c.asDouble);
            EXPECT_EQ(c.input.toLong(), c.asLong);
        }
    }
}

TEST(Variant, IntegerOverflowAndBoolean) {
    EXPECT_EQ(Variant("32767").toInteger(), 32767);
    try {
        Variant("32768").toInteger();
        FAIL() << "expected overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), RuntimeError::Overflow);
    }
    EXPECT_THROW(Variant(3e10).toLong(), RuntimeError);
    EXPECT_TRUE(Variant("-1").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_TRUE(Variant("true").toBool());
    EXPECT_THROW(Variant("").toBool(), RuntimeError);
    EXPECT_THROW(Variant("si").toBool(), RuntimeError);
}

TEST(Variant, NumbersAndTextConvertWithADotUnderACommaLocale) {
    // The application takes the user's locale (LANG) for the C library; es_ES and de_DE
    // write "1234,5". Stored and exported numbers must not follow it.
    test::CommaLocale comma;
    ASSERT_FALSE(comma.name().empty()) << "no locale with a decimal comma; run scripts/setup.sh";
    const std::pair<double, const char*> cases[] = {
        {0.1 + 0.2, "0.3"},          {1.5, "1.5"},
        {-1234.5678, "-1234.5678"},  {1.0 / 3, "0.333333333333333"},
        {1e20, "1E+20"},             {123456789012345678.0, "1.23456789012346E+17"},
        {0.00001, "1E-05"},          {0, "0"},
        {100, "100"},                {999999999999999.0, "999999999999999"},
        {1.25e-7, "1.25E-07"},       {-2.5e300, "-2.5E+300"},
    };
    for (const auto& [d, text] : cases) {
        EXPECT_EQ(Variant(d).toString(), QString(text)) << d;
        // and back: the text reads as the number it was written from (to its 15 digits)
        EXPECT_NEAR(Variant(QString(text)).toDouble(), d, std::fabs(d) * 1e-14) << text;
    }
    // Text to number: the dot is the separator, a comma makes it no number at all.
    EXPECT_DOUBLE_EQ(Variant("1234.5").toDouble(), 1234.5);
    EXPECT_FALSE(Variant("1234,5").isNumeric());
    EXPECT_EQ(Format(Variant(1234.5), "0.00"), "1234.50");
    EXPECT_EQ(Variant(QVariant(2.75).toString()).toDouble(), 2.75);
}

TEST(Variant, DatesUseTheZeroDateAndSqlText) {
    EXPECT_EQ(Variant::zeroDate(), corvane::CivilDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(Variant(0.0).toDate(), Variant::zeroDate());
    EXPECT_EQ(Variant(1.5).toDate(), corvane::CivilDateTime(QDate(1899, 12, 31), QTime(12, 0)));
    const QDateTime d = corvane::CivilDateTime(QDate(2021, 5, 1), QTime(10, 30, 5));
    EXPECT_EQ(Variant(d).toString(), "2021-05-01 10:30:05");
    EXPECT_EQ(Variant("2021-05-01 10:30:05").toDate(), d);
    EXPECT_EQ(Variant("2021-05-01T10:30:05").toDate(), d);
    EXPECT_EQ(Variant("01/05/2021").toDate(), corvane::CivilDateTime(QDate(2021, 5, 1), QTime(0, 0)));
    EXPECT_THROW(Variant("mañana").toDate(), RuntimeError);
    EXPECT_DOUBLE_EQ(Variant(corvane::CivilDateTime(QDate(1900, 1, 1), QTime(6, 0))).toDouble(), 2.25);
}

// The SQL text of a date, written by hand, is what the general formatter writes.
TEST(Variant, SqlTextOfDatesAsTheFormatterWritesIt) {
    const QDateTime cases[] = {
        Variant::zeroDate(),
        corvane::CivilDateTime(QDate(2021, 12, 31), QTime(23, 59, 59, 999)),
        corvane::CivilDateTime(QDate(5, 1, 2), QTime(3, 4, 5)),
        corvane::CivilDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        corvane::CivilDateTime(QDate(-44, 3, 15), QTime(12, 0)),
        QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime& d : cases) EXPECT_EQ(corvane::DateToSql(d), d.toString("yyyy-MM-dd HH:mm:ss")) << d.toString().toStdString();
}

TEST(Variant, QVariantBridgeStoresTrueAsMinusOne) {
    EXPECT_EQ(Variant(true).toQVariant().toInt(), -1);
    EXPECT_TRUE(Variant::Null().toQVariant().isNull());
    EXPECT_EQ(Variant(corvane::CivilDateTime(QDate(2022, 1, 2), QTime(3, 4, 5))).toQVariant().toString(), "2022-01-02 03:04:05");
    EXPECT_EQ(Variant::fromQVariant(QVariant(qlonglong(42))).type(), VarType::Long);
    EXPECT_TRUE(Variant::fromQVariant(QVariant()).isNull());
}

struct FormatCase {
    Variant value;
    const char* mask;
    const char* expected;
};

TEST(Format, MasksInUse) {
    const QDateTime d = corvane::CivilDateTime(QDate(2021, 3, 4), QTime(5, 6, 7));
    const FormatCase cases[] = {
        {Variant(2.5), "0", "3"},                 // half away from zero
        {Variant(-2.5), "0", "-3"},
        {Variant(3), "00", "03"},
        {Variant(123), "00", "123"},
        {Variant(2.675), "0.00", "2.68"},         // despite 2.67499999... in binary
        {Variant(1.0), "0.000", "1.000"},
        {Variant(0.0005), "0.000", "0.001"},
        {Variant(1234.5), "0.000000", "1234.500000"},
        {Variant(-0.0001), "0.00", "0.00"},       // no negative zero
        {Variant(1.005), "0.00", "1.01"},         // 1.00499999... in binary
        {Variant(9.995), "0.00", "10.00"},        // the carry reaches the whole part
        // Whole numbers up to 15 digits and the decimals the SAT's patterns allow, exact.
        {Variant(1234567890123.0), "0", "1234567890123"},
        {Variant(999999999999999.0), "0", "999999999999999"},
        {Variant(99999999999.999), "0.000", "99999999999.999"},
        {Variant(1234567.123456), "0.000000", "1234567.123456"},
        {Variant(0.000001), "0.000000", "0.000001"},
        {Variant(-123456789012.25), "0.00", "-123456789012.25"},
        {Variant("12.5"), "0.00", "12.50"},       // numeric text formats as a number
        {Variant("ABC"), "0.00", "ABC"},          // other text passes through
        {Variant::Null(), "0.00", ""},
        {Variant(d), "YYYY-MM-DDTHH:NN:SS", "2021-03-04T05:06:07"},
        {Variant("2021-03-04 05:06:07"), "YYYY-MM-DDTHH:NN:SS", "2021-03-04T05:06:07"},
        {Variant(d), "yyyy-mm-dd hh:nn:ss", "2021-03-04 05:06:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.value.text().toStdString());
        EXPECT_EQ(Format(c.value, c.mask), QString(c.expected));
    }
}

// Texts go to the store as UTF-8 of their exact length, as Qt would write them, and a
// text held as UTF-8 is a String like any other.
TEST(Variant, TextsInUtf8AreTheSameTexts) {
    const QString cases[] = {
        QString(),
        QStringLiteral("plain"),
        QString::fromUtf8("acentos: áéíóú ñ Ñ ü"),
        QString::fromUtf8("€ and \xF0\x9F\x9A\x9A at the end \xF0\x9F\x9A\x9A"),
        QString(QChar(0xD83D)) + "lone high",       // as Qt writes them: '?'
        "lone low " + QString(QChar(0xDE9A)),
        QString(QChar(0xDE9A)) + QString(QChar(0xD83D)),  // a pair in the wrong order
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray exact = corvane::Utf8Exact(text);
        EXPECT_EQ(exact, text.toUtf8());
        const Variant v = Variant::Utf8(exact);
        EXPECT_EQ(v.type(), VarType::String);
        ASSERT_NE(v.utf8(), nullptr);
        EXPECT_EQ(v.toString(), QString::fromUtf8(exact));
        EXPECT_EQ(v, Variant(QString::fromUtf8(exact)));
        EXPECT_EQ(Variant(QString::fromUtf8(exact)), v);
        EXPECT_EQ(Variant(text).utf8(), nullptr);
    }
    // A long text takes its own length, not the three bytes a character toUtf8 reserves.
    const QByteArray big = corvane::Utf8Exact(QString(100'000, QLatin1Char('x')));
    EXPECT_LT(big.capacity(), big.size() + 64);
    EXPECT_NE(Variant::Utf8("1"), Variant(int32_t(1)));
    EXPECT_NE(Variant::Utf8("a"), Variant::Utf8("b"));
    EXPECT_EQ(Variant::Utf8("2.5").toDouble(), 2.5);
}
