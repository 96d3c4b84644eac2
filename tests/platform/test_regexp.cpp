#include <gtest/gtest.h>

#include "RegExp.h"

using namespace corvane;

namespace {

bool test(const QString& pattern, const QString& text, bool ignoreCase = false) {
    RegExp re;
    re.setPattern(pattern);
    re.setIgnoreCase(ignoreCase);
    return re.Test(text);
}

}  // namespace

TEST(RegExp, TestSearchesAnywhereUnlessThePatternAnchors) {
    struct Case {
        const char* pattern;
        QString text;
        bool ignoreCase;
        bool expected;
    };
    const Case cases[] = {
        // The stored patterns carry no anchors, so any matching part passes.
        {"[^|]{1,50}", QString(60, QLatin1Char('x')), false, true},
        {"[^|]{6,40}", "abc|defghi", false, true},
        {"[^|]{6,40}", "abc|defgh", false, false},
        {"[0-9]{5}", "CP 44100 centro", false, true},
        {"[0-9]{5}", "4410", false, false},
        // Anchored, the whole text has to match.
        {"^[0-9]{5}$", "CP 44100", false, false},
        {"^[0-9]{5}$", "44100", false, true},
        {"^[A-Z&Ñ]{3,4}[0-9]{2}", QString::fromUtf8("ÑAXX010101000"), false, true},
        // Case-sensitive by default.
        {"^[A-Z]{3}$", "mex", false, false},
        {"^[A-Z]{3}$", "mex", true, true},
        {"Origen", "ORIGEN", true, true},
        // An empty pattern matches every text.
        {"", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text.toStdString());
        EXPECT_EQ(test(c.pattern, c.text, c.ignoreCase), c.expected);
    }
}

TEST(RegExp, ExecuteReturnsFirstOrAllMatches) {
    RegExp re;
    re.setPattern("[0-9]+");
    std::vector<RegExpMatch> m = re.Execute(QString::fromUtf8("añ 12 b 345 c"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Value, "12");
    EXPECT_EQ(m[0].FirstIndex, 3);
    EXPECT_EQ(m[0].Length, 2);

    re.setGlobal(true);
    m = re.Execute(QString::fromUtf8("añ 12 b 345 c"));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].Value, "345");
    EXPECT_EQ(m[1].FirstIndex, 8);
    EXPECT_EQ(m[1].Length, 3);

    EXPECT_TRUE(re.Execute("none").empty());
}

TEST(RegExp, CompiledPatternsAreSharedByPatternAndCase) {
    const QString pattern = QStringLiteral("^cache-probe-[a-z]+$");
    const int before = RegExp::CachedPatternCount();
    EXPECT_TRUE(test(pattern, "cache-probe-abc"));
    EXPECT_EQ(RegExp::CachedPatternCount(), before + 1);

    // Another object with the same pattern reuses the entry, and still answers correctly.
    EXPECT_FALSE(test(pattern, "cache-probe-ABC"));
    EXPECT_EQ(RegExp::CachedPatternCount(), before + 1);

    // The case option is part of the key: the cached case-sensitive form must not be reused.
    EXPECT_TRUE(test(pattern, "cache-probe-ABC", true));
    EXPECT_EQ(RegExp::CachedPatternCount(), before + 2);

    // Changing the pattern of one object takes effect on its next test.
    RegExp re;
    re.setPattern(pattern);
    EXPECT_TRUE(re.Test("cache-probe-x"));
    re.setPattern("^other$");
    EXPECT_FALSE(re.Test("cache-probe-x"));
    EXPECT_EQ(re.Pattern(), "^other$");
}

TEST(RegExp, InvalidPatternIsASyntaxError) {
    for (const char* pattern : {"[a-z", "(abc", "a{2,1}", "*x"}) {
        SCOPED_TRACE(pattern);
        RegExp re;
        re.setPattern(pattern);  // setting is accepted; using it fails
        try {
            re.Test("abc");
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), 5017);
            EXPECT_EQ(e.Description(), "Syntax error in regular expression");
        }
        EXPECT_THROW(re.Execute("abc"), RuntimeError);
        // A failed pattern is not cached as if valid: the second call fails the same way.
        EXPECT_THROW(re.Test("abc"), RuntimeError);
    }
}
