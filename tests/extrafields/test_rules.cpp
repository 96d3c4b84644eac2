/*
 * Runs table-driven gtest cases over the extra field rules: condition parsing and matching, fixed
 * lists, binding of query placeholders, identifier checks, row layout, edit box sizing, stored
 * value conversions, validation messages and display masks. Each test builds a local array of
 * cases and loops over it. Each check streams its inputs into the failure output so a failing row
 * names itself. The tests share no state; the only value read from outside is the current time in
 * the stored forms test.
 */
#include <gtest/gtest.h>

#include "ExtraFieldRules.h"
#include "TestDatabase.h"
#include "clsModuleExtraFields.h"

using corvane::Variant;
using namespace transport::extrafields;

// The cases show that a leading <=, <>, >=, < or > is split off and the rest trimmed. A leading
// '=' is not taken as an operator, so '=5' keeps its sign in the operand. Text with no operator
// gets '=' and is trimmed. Only an exact '*' sets any; ' *' trims to '*' but stays a literal
// asterisk.
TEST(ExtraFieldRules, ConditionTextGivesOperatorAndOperand) {
    struct Case {
        const char* text;
        const char* op;
        const char* operand;
        bool any;
    } cases[] = {
        {"<=10", "<=", "10", false}, {"<> 5", "<>", "5", false}, {">=5", ">=", "5", false},
        {"<5", "<", "5", false},     {">5", ">", "5", false},    {"=5", "=", "=5", false},
        {" si ", "=", "si", false},  {"*", "=", "*", true},      {" *", "=", "*", false},
        {"", "=", "", false},
    };
    for (const Case& c : cases) {
        const Condition got = ParseCondition(c.text);
        EXPECT_EQ(got.op, c.op) << c.text;
        EXPECT_EQ(got.operand, c.operand) << c.text;
        EXPECT_EQ(got.any, c.any) << c.text;
    }
}

// Equality ignores case ('si' meets 'SI'). '*' needs a non-empty value, while ' *' matches only a
// literal asterisk. Ordered operators compare numbers when both sides parse, commas allowed, so
// '<>5' fails for '5.0'. Otherwise they compare text ('abd' > 'abc'). An empty value meets both
// '<>5' and '<5'.
TEST(ExtraFieldRules, ConditionsHoldByTheirOperator) {
    struct Case {
        const char* condition;
        const char* value;
        bool met;
    } cases[] = {
        {"si", "SI", true},    {"si", "no", false},  {"*", "", false},    {"*", "x", true},
        {" *", "x", false},    {" *", "*", true},    {"", "", true},      {"", "a", false},
        {"=5", "5", false},    {"<=10", "10", true}, {"<=10", "11", false}, {"<10", "9", true},
        {">5", "10", true},    // numbers, not texts ("10" < "5" as text)
        {">=5", "5", true},    {"<>5", "5.0", false}, {"<>5", "", true},   {"<5", "", true},
        {">abc", "abd", true}, {">1,000", "2,000.5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConditionMet(c.condition, c.value), c.met) << c.condition << " / " << c.value;
    // An operator outside the known set yields false even when both sides are equal.
    EXPECT_FALSE(CompareCondition("5", "5", "=="));
}

// Each ';' item is trimmed as a whole, then split at its first '=' with no further trimming. So '
// a = b ' gives code 'a ' and text ' b', and 'k=v=w' keeps 'v=w' as text. An empty middle item
// stays, a trailing one is dropped, and an empty list gives one empty item with listOnly false.
TEST(ExtraFieldRules, FixedListsSplitIntoItems) {
    struct Case {
        const char* list;
        QStringList texts;
        QStringList codes;  // "-" for an item without code
        bool listOnly;
    } cases[] = {
        {"1=Uno;2=Dos", {"Uno", "Dos"}, {"1", "2"}, true},
        {"A;;B", {"A", "", "B"}, {"-", "-", "-"}, true},
        {"A;B;", {"A", "B"}, {"-", "-"}, true},
        {"k=v=w", {"v=w"}, {"k"}, true},
        {" a = b ;c", {" b", "c"}, {"a ", "-"}, true},
        {"", {""}, {"-"}, false},
    };
    for (const Case& c : cases) {
        const FixedList got = ParseSimpleList(c.list);
        QStringList texts, codes;
        for (const ListItem& i : got.items) {
            texts << i.text;
            codes << (i.hasCode ? i.code : "-");
        }
        EXPECT_EQ(texts, c.texts) << c.list;
        EXPECT_EQ(codes, c.codes) << c.list;
        EXPECT_EQ(got.listOnly, c.listOnly) << c.list;
    }
}

TEST(ExtraFieldRules, QueryPlaceholdersAreBoundNeverPasted) {
    // Only Campo and Texto have stored values; every other name reads as a null string.
    const auto stored = [](const QString& name) -> QString {
        if (name == "Campo") return "5";
        if (name == "Texto") return "x' OR '1'='1";
        return QString();
    };
    struct Case {
        const char* sql;
        bool run;
        const char* sent;
        int params;
    } cases[] = {
        {"SELECT a, b FROM t", true, "SELECT a, b FROM t", 0},
        {"SELECT a, b FROM t WHERE P=[Campo]", true, "SELECT a, b FROM t WHERE P=?", 1},
        {"SELECT a FROM t WHERE P=[Campo] OR Q=[Campo]", true, "SELECT a FROM t WHERE P=? OR Q=?", 2},
        {"SELECT a FROM t WHERE P=[Campo] AND Q=[Otro]", true, "SELECT a FROM t WHERE P=? AND Q=[Otro]", 1},
        {"SELECT a FROM t WHERE P='[Texto]'", true, "SELECT a FROM t WHERE P=?", 1},
        {"SELECT a FROM t WHERE P=[Vacio]", false, "", 0},
        {"SELECT a FROM t WHERE P=]x[", false, "", 0},
        {"SELECT a FROM t WHERE ID=[TransportID]", true, "SELECT a FROM t WHERE ID=?", 1},
        {"SELECT a FROM t WHERE ID=[transportid]", true, "SELECT a FROM t WHERE ID=?", 1},
    };
    for (const Case& c : cases) {
        // The placeholder named by the third argument is bound to the fourth, here int32 0, as
        // checked below. Every bound placeholder becomes '?' with one parameter per occurrence.
        // Quotes around a placeholder are consumed with it. ']x[' stops the run.
        const ListQuery q = ResolveListQuery(c.sql, stored, "TransportID", 0);
        EXPECT_EQ(q.run, c.run) << c.sql;
        // For queries that do not run, only the run flag is compared.
        if (!c.run) continue;
        EXPECT_EQ(q.sql, c.sent) << c.sql;
        EXPECT_EQ(int(q.params.size()), c.params) << c.sql;
    }
    // The quoted value, inner quotes and OR clause included, travels as one bound parameter and
    // never becomes statement text.
    const ListQuery quoted = ResolveListQuery("SELECT a FROM t WHERE P='[Texto]'", stored, "TransportID", 0);
    EXPECT_EQ(quoted.params[0].text(), "x' OR '1'='1");
    // The id placeholder matches with any case ([transportid] too) and binds the given id as an
    // int32 variant, not as text.
    EXPECT_EQ(ResolveListQuery("SELECT a FROM t WHERE ID=[TransportID]", stored, "TransportID", 0).params[0],
              Variant(int32_t(0)));

    // QueryNamesField, unlike binding, matches the name with its case, so [pais] does not name
    // Pais.
    EXPECT_TRUE(QueryNamesField("SELECT a FROM t WHERE P=[Pais]", "Pais"));
    EXPECT_FALSE(QueryNamesField("SELECT a FROM t WHERE P=[pais]", "Pais"));
}

// The cases accept names made of ASCII letters, digits and underscores that do not start with a
// digit. They refuse empty text, spaces, punctuation, brackets, comment dashes and letters such as
// ñ.
TEST(ExtraFieldRules, OnlyPlainIdentifiersReachStatements) {
    for (const char* ok : {"docTransportExt", "_t", "Campo_2"}) EXPECT_TRUE(IsSafeIdentifier(ok)) << ok;
    for (const char* bad : {"", "1abc", "a b", "t; DROP TABLE docTransport", "[t]", "t]--", "Año"})
        EXPECT_FALSE(IsSafeIdentifier(bad)) << bad;
}

TEST(ExtraFieldRules, RowsFollowEachOtherUnderTheirHeaders) {
    // row builds a visible text-height row with an input unless told otherwise; LayoutRow takes
    // section, input flag, visibility and height in that order.
    auto row = [](const char* section, bool visible, int h = kTextHeight, bool input = true) {
        return LayoutRow{section, input, visible, h};
    };
    struct Expect {
        QList<int> captions;  // -1: not placed
        QList<int> inputs;
        QList<int> headers;   // -1: hidden
        int height;
    };
    // check flattens the arranged layout into lists, with -1 for rows not placed and headers not
    // shown, so each case reads as four lists and a height.
    auto check = [](const QList<LayoutRow>& rows, const Expect& e) {
        const Layout l = ArrangeRows(rows);
        QList<int> captions, inputs, headers;
        for (const RowPlace& p : l.rows) {
            captions << (p.placed ? p.captionTop : -1);
            inputs << (p.placed ? p.inputTop : -1);
        }
        for (const HeaderPlace& h : l.headers) headers << (h.visible ? h.top : -1);
        EXPECT_EQ(captions, e.captions);
        EXPECT_EQ(inputs, e.inputs);
        EXPECT_EQ(headers, e.headers);
        EXPECT_EQ(l.height, e.height);
    };
    // With no section, inputs sit at 75, 405 and 735: each text row advances 330 and its caption
    // sits 45 below its input top. The height 1110 is the last input top plus 375.
    check({row("", true), row("", true), row("", true)}, {{120, 450, 780}, {75, 405, 735}, {}, 1110});
    // Header A at 0 pushes its first input to 360. The taller combo row moves header B to 795, and
    // B's input again sits 360 below its header.
    check({row("A", true, kComboHeight), row("B", true)}, {{405, 1200}, {360, 1155}, {0, 795}, 1530});
    // A section whose first row is hidden still shows its header before its first shown row.
    check({row("A", false), row("A", true), row("B", true)}, {{-1, 405, 1170}, {-1, 360, 1125}, {0, 765}, 1500});
    // A section with nothing shown keeps its header hidden; hidden rows keep their places.
    check({row("", true), row("A", false), row("A", false), row("B", true, kCheckHeight)},
          {{120, -1, -1, 885}, {75, -1, -1, 840}, {-1, 480}, 1155});
    // A definition without an input is skipped, also for its section's header; a later
    // return to the empty section opens a header of its own.
    check({row("A", true, kTextHeight, false), row("", true)}, {{-1, 405}, {-1, 360}, {-1, 0}, 735});
    // No rows give no places, no headers and a height of 0.
    check({}, {{}, {}, {}, 0});
}

// For data type 1, a null or zero size gives the 855 multi-line box. Sizes up to 100 give a single
// 285 line, 101 to 200 give 570, and larger sizes 855. A negative size gives one line, and data
// type 2 gets one line even at size 0.
TEST(ExtraFieldRules, EditBoxesAreSizedByTheirDataSize) {
    struct Case {
        int dataType;
        Variant size;
        int height;
        bool multi;
    } cases[] = {
        {1, Variant::Null(), 855, true}, {1, Variant(int32_t(0)), 855, true}, {1, Variant(int32_t(100)), 285, false},
        {1, Variant(int32_t(101)), 570, true}, {1, Variant(int32_t(200)), 570, true},
        {1, Variant(int32_t(201)), 855, true}, {1, Variant(int32_t(-4)), 285, false}, {2, Variant(int32_t(0)), 285, false},
    };
    for (const Case& c : cases) {
        const TextBoxShape s = TextShape(c.dataType, c.size);
        EXPECT_EQ(s.height, c.height) << c.dataType << " " << c.size.text().toStdString();
        EXPECT_EQ(s.multiLine, c.multi) << c.dataType << " " << c.size.text().toStdString();
    }
}

TEST(ExtraFieldRules, StoredFormsRoundTrip) {
    // Check boxes: 0 and -1; a Null flag reads as unticked.
    EXPECT_EQ(StoredCheck(true), Variant(int16_t(-1)));
    EXPECT_EQ(StoredCheck(false), Variant(int16_t(0)));
    // With the check flag set, ReadBack turns null into 0 and true or any nonzero number into -1,
    // both as int16.
    EXPECT_EQ(ReadBack(Variant::Null(), true), Variant(int16_t(0)));
    EXPECT_EQ(ReadBack(Variant(true), true), Variant(int16_t(-1)));
    EXPECT_EQ(ReadBack(Variant(int32_t(0)), true), Variant(int16_t(0)));
    EXPECT_EQ(ReadBack(Variant(int32_t(1)), true), Variant(int16_t(-1)));
    // Any stored text other than '0' reads as ticked, 'si' included, while empty text gives no
    // value at all.
    for (const char* s : {"0", "-1", "1", "si"}) EXPECT_EQ(CheckFromStored(s).value(), QString(s) != "0") << s;
    EXPECT_FALSE(CheckFromStored("").has_value());
    // Defaults are stricter: among the cases only '1' and '01' tick, so '-1' and 'si' as defaults
    // stay unticked.
    for (const char* d : {"1", "01"}) EXPECT_TRUE(CheckFromDefault(d)) << d;
    for (const char* d : {"", "0", "-1", "si"}) EXPECT_FALSE(CheckFromDefault(d)) << d;

    // Dates: written and held with their seconds.
    const QDateTime when = corvane::CivilDateTime(QDate(2021, 5, 1), QTime(10, 30, 45));
    // No date stores null, and a stored date reads back in the same text form.
    EXPECT_EQ(StoredDate(when), Variant("2021-05-01 10:30:45"));
    EXPECT_TRUE(StoredDate(std::nullopt).isNull());
    EXPECT_EQ(ReadBack(Variant(when), false), Variant("2021-05-01 10:30:45"));
    EXPECT_EQ(PickerFromStored("2021-05-01 10:30:45").value(), when);  // the picker shows less, and holds it whole
    EXPECT_FALSE(PickerFromStored("").has_value());
    const QDateTime now = corvane::CivilNow();
    // The default 'hOy' is matched regardless of case and resolves to the time passed in.
    EXPECT_EQ(PickerFromDefault("hOy", now).value(), now);

    // Numbers and texts come back as text.
    EXPECT_EQ(ReadBack(Variant(2.5), false), Variant("2.5"));
    EXPECT_EQ(ReadBack(Variant(int32_t(7)), false), Variant("7"));
    EXPECT_EQ(ReadBack(Variant::Null(), false), Variant(""));
    // Only the empty string stores null; blanks are kept as typed.
    EXPECT_TRUE(StoredText("").isNull());
    EXPECT_EQ(StoredText("  "), Variant("  "));

    // Combos: plain list keeps its text, coded list its code, other lists the code or the text.
    const ListItem coded{"Dos", "2", true}, plain{"Uno", "", false};
    // A plain list stores the typed text, even empty. A coded list stores the chosen item's code,
    // or null with no choice. With no list, a chosen item gives its code or text, and typed text
    // without an item stores null.
    EXPECT_EQ(StoredCombo("Rojo;Verde", std::nullopt, ""), Variant(""));
    EXPECT_EQ(StoredCombo("Rojo;Verde", plain, "Verde"), Variant("Verde"));
    EXPECT_EQ(StoredCombo("1=Uno;2=Dos", coded, "Dos"), Variant("2"));
    EXPECT_TRUE(StoredCombo("1=Uno;2=Dos", std::nullopt, "").isNull());
    EXPECT_EQ(StoredCombo("", coded, "Dos"), Variant("2"));
    EXPECT_EQ(StoredCombo("", plain, "Uno"), Variant("Uno"));
    EXPECT_TRUE(StoredCombo("", std::nullopt, "tecleado").isNull());
}

// The cases show that blank text satisfies a mandatory text field and that maximum length counts
// characters, so 'ñño' fits size 3. They also show that data type 2 checks length before the
// number, and that sizes 1 and 2 bound numbers to the int16 and int32 ranges. Kind 3 passes when
// the input's flag is true, and kind 4 skips the mandatory check.
TEST(ExtraFieldRules, ChecksBeforeSavingTable) {
    // def sets label, control kind, data type, size, minimum length and mandatory flag; the label
    // Placa appears in every expected message.
    auto def = [](int16_t kind, int16_t dataType, Variant size, int32_t minLength, bool mandatory) {
        corvane::ExtraFieldDefinition d;
        d.Label = "Placa";
        d.ControlTypeID = kind;
        d.DataTypeID = dataType;
        d.DataSize = size;
        d.minLength = minLength;
        d.FieldMandatory = mandatory;
        return d;
    };
    const Variant none = Variant::Null();
    struct Case {
        corvane::ExtraFieldDefinition d;
        InputState input;
        const char* ending;  // "" passes
    } cases[] = {
        {def(1, 1, none, 0, true), {"", false}, "' es obligatorio."},
        {def(1, 1, none, 0, true), {"   ", false}, ""},
        // Text fields check their maximum length even when nothing else applies.
        {def(1, 1, Variant(int32_t(3)), 0, false), {"ABCD", false}, "' no puede tener más de 3 caracteres."},
        {def(1, 1, Variant(int32_t(3)), 0, false), {"ñño", false}, ""},
        {def(1, 1, Variant(int32_t(0)), 0, false), {QString(500, 'x'), false}, ""},
        {def(1, 1, none, 3, false), {"AB", false}, "' no puede tener menos de 3 caracteres."},
        {def(1, 1, none, 3, false), {"", false}, ""},
        // Number fields apply the length and the number checks, and both bounds.
        {def(1, 2, none, 3, false), {"ab", false}, "' no puede tener menos de 3 caracteres."},
        {def(1, 2, none, 3, false), {"abc", false}, "' tiene que ser numérico."},
        {def(1, 2, none, 0, false), {"12a", false}, "' tiene que ser numérico."},
        {def(1, 2, none, 0, false), {" 1,234.50 ", false}, ""},
        {def(1, 2, Variant(int32_t(1)), 0, false), {"32768", false}, "' no puede tener un valor superior a 32,767."},
        {def(1, 2, Variant(int32_t(1)), 0, false), {"32767", false}, ""},
        {def(1, 2, Variant(int32_t(1)), 0, false), {"-32768", false}, ""},
        {def(1, 2, Variant(int32_t(1)), 0, false), {"-32769", false}, "' no puede tener un valor inferior a -32,768."},
        {def(1, 2, Variant(int32_t(2)), 0, false), {"2147483648", false},
         "' no puede tener un valor superior a 2,147,483,647"},
        {def(1, 2, Variant(int32_t(2)), 0, false), {"-2147483649", false},
         "' no puede tener un valor inferior a -2,147,483,648"},
        {def(1, 2, Variant(int32_t(2)), 0, false), {"2147483647", false}, ""},
        {def(2, 1, none, 0, true), {"", false}, "' es obligatorio."},
        {def(2, 1, none, 0, true), {"Norte", false}, ""},
        {def(3, 1, none, 0, true), {"", false}, "' es obligatorio."},
        {def(3, 1, none, 0, true), {"", true}, ""},
        {def(4, 1, none, 0, true), {"", false}, ""},
    };
    for (const Case& c : cases) {
        // An empty ending means the definition must pass, so an empty message is expected.
        const QString expected = *c.ending ? "El campo 'Placa" + QString::fromUtf8(c.ending) : QString();
        EXPECT_EQ(ValidationMessage(c.d, c.input), expected)
            << c.d.ControlTypeID << "/" << c.d.DataTypeID << " '" << c.input.text.toStdString() << "'";
    }
}

// Commas group thousands and '0' pads digits, while '#' drops a lone leading zero. 'Standard'
// gives two decimals, and '$' is kept. Numbers round to the mask ('.891' to '.89'), and formatted
// input like '1,234.50' is read again. Non-numeric text passes unchanged, a date follows
// dd/mm/yyyy, and an empty text or mask returns the text.
TEST(ExtraFieldRules, DisplayMasks) {
    struct Case {
        const char* text;
        const char* mask;
        const char* shown;
    } cases[] = {
        {"1234.5", "#,##0.00", "1,234.50"},   {"1,234.50", "#,##0.00", "1,234.50"},
        {"-1234567.891", "#,##0.00", "-1,234,567.89"}, {"0.5", "#.##", ".5"}, {"7", "000", "007"},
        {"12", "Standard", "12.00"},          {"3", "$#,##0.00", "$3.00"},   {"abc", "0.00", "abc"},
        {"2021-05-01", "dd/mm/yyyy", "01/05/2021"}, {"", "0.00", ""},          {"12", "", "12"},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayFormat(c.text, c.mask), c.shown) << c.text << " " << c.mask;
}
