// A date and time is the wall clock it states: the hour a zone's clocks skip, or the one
// they repeat, is read, kept, shown, typed and written as stated, whatever this computer's
// zone. Every source is held to building its date-times zone-free.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "BoxService.h"
#include "ProgramSources.h"
#include "SectionTyping.h"
#include "SqlDialect.h"
#include "TestDatabase.h"
#include "TimeZone.h"
#include "Variant.h"

using namespace corvane;

namespace {

// What builds a date-time of this computer's zone: the local clock, a text or a count of
// seconds read as local time, a local day's start, a box of the local zone, and a
// QDateTime made of a date and a time without Qt::UTC.
QStringList localTimesIn(const QString& source) {
    const QString code = testsupport::CodeOf(source);
    QStringList found;
    static const QRegularExpression calls(QStringLiteral(
        R"(\bQDateTime::(currentDateTime|fromString|fromSecsSinceEpoch|fromMSecsSinceEpoch)\b|\bQt::LocalTime\b|)"
        R"(\btoLocalTime\b|\b(startOfDay|endOfDay)\s*\(|\bnew\s+(QDateTimeEdit|QDateEdit|QTimeEdit)\b)"));
    for (auto m = calls.globalMatch(code); m.hasNext();) found << m.next().captured(0);
    static const QRegularExpression built(QStringLiteral(R"(\bQDateTime(\s+\w+)?\s*[({])"));
    static const QRegularExpression parameter(QStringLiteral(R"(^(const\s+)?[\w:<>]+(\s+|\s*[&*]\s*)\w+$)"));
    for (auto m = built.globalMatch(code); m.hasNext();) {
        const auto match = m.next();
        // The arguments, split at the commas outside brackets.
        QStringList args{QString()};
        int depth = 0;
        for (qsizetype i = match.capturedEnd(); i < code.size() && depth >= 0; ++i) {
            const QChar c = code[i];
            if (c == '(' || c == '{' || c == '[') ++depth;
            if (c == ')' || c == '}' || c == ']') --depth;
            if (depth < 0) break;
            if (c == ',' && depth == 0) args << QString();
            else args.last() += c;
        }
        for (QString& a : args) a = a.simplified();
        if (args.size() < 2) continue;  // none, or a copy
        if (args.size() == 3 && args[2] == QLatin1String("Qt::UTC")) continue;
        if (parameter.match(args[0]).hasMatch()) continue;  // a function's parameters
        const bool brace = match.captured(0).endsWith(QLatin1Char('{'));
        found << match.captured(0) + args.join(QStringLiteral(", ")) + (brace ? "}" : ")");
    }
    return found;
}

}  // namespace

TEST(CivilTime, TheScanFindsLocalDateTimesInCodeOnly) {
    const struct {
        const char* source;
        QStringList found;
    } cases[] = {
        {"u->When = QDateTime(day, QTime(h, m));", {"QDateTime(day, QTime(h, m))"}},
        {"const QDateTime kNone(QDate(1900, 1, 1), QTime(0, 0));", {"QDateTime kNone(QDate(1900, 1, 1), QTime(0, 0))"}},
        {"QDateTime x{d.date(), t};", {"QDateTime x{d.date(), t}"}},
        {"auto n = QDateTime::currentDateTime(); auto s = QDateTime::fromSecsSinceEpoch(s);",
         {"QDateTime::currentDateTime", "QDateTime::fromSecsSinceEpoch"}},
        {"auto* b = new QTimeEdit(this); d.startOfDay(); x.toLocalTime();", {"new QTimeEdit", "startOfDay(", "toLocalTime"}},
        {"return QDateTime(date, time, Qt::UTC); QDateTime d; QDateTime e(other); std::function<QDateTime()> f;", {}},
        {"QDateTime fechaHora(const ExcelRun& run, const char* field) {}", {}},
        {"QDateTime at(int day, int hour);", {}},
        {"// QDateTime(day, time) would be local\nBoxes::MsgBox(\"QDateTime::currentDateTime\");", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(localTimesIn(QString::fromUtf8(c.source)), c.found);
    }
}

// Only the one place that defines the program's date-times builds a QDateTime itself.
TEST(CivilTime, NoSourceBuildsADateTimeOfThisComputersZone) {
    int read = 0;
    for (const auto& [relative, text] : testsupport::ProgramSources(QStringLiteral(CORVANE_SOURCE_DIR))) {
        ASSERT_FALSE(text.isNull()) << relative.toStdString();
        ++read;
        if (relative == QLatin1String("platform/Variant.cpp")) continue;
        const QStringList found = localTimesIn(text);
        EXPECT_TRUE(found.isEmpty()) << relative.toStdString() << ": " << found.join("; ").toStdString()
                                     << ": a date-time is built by CivilDateTime, AsCivil or CivilNow, a date or "
                                        "time box by NewDateBox";
    }
    EXPECT_GT(read, 100);
}

// The tests compare the program's date-times, which are civil, with civil ones: one of this
// computer's zone equals them only where that zone is UTC.
TEST(CivilTime, NoTestBuildsADateTimeOfThisComputersZone) {
    const QDir root(QStringLiteral(CORVANE_SOURCE_DIR) + QStringLiteral("/tests"));
    int read = 0;
    QDirIterator it(root.path(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative == QLatin1String("platform/test_civil_time.cpp")) continue;  // the scan's own cases
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        ++read;
        const QStringList found = localTimesIn(QString::fromUtf8(file.readAll()));
        EXPECT_TRUE(found.isEmpty()) << relative.toStdString() << ": " << found.join("; ").toStdString()
                                     << ": build it by CivilDateTime, CivilNow or CivilFromString";
    }
    EXPECT_GT(read, 100);
}

namespace {

struct Stated {
    const char* zone;
    QDate date;
    QTime time;
    const char* why;
};
// The hours the border and central zones skip in spring, one they repeat in autumn, and
// an ordinary one.
const Stated kStated[] = {
    {"America/Tijuana", QDate(2022, 3, 13), QTime(2, 15), "skipped"},
    {"America/Mexico_City", QDate(2022, 4, 3), QTime(2, 30), "skipped"},
    {"America/Tijuana", QDate(2022, 11, 6), QTime(1, 30), "repeated"},
    {"America/Mexico_City", QDate(2022, 3, 1), QTime(8, 30), "ordinary"},
};

}  // namespace

// Read from each text the program reads, kept through a value, the stored text and a
// date serial, and written back: the same wall clock everywhere.
TEST(CivilTime, AWallClockIsReadKeptAndWrittenAsStated) {
    for (const Stated& s : kStated) {
        SCOPED_TRACE(std::string(s.zone) + " " + s.why);
        const testsupport::TimeZone zone(s.zone);
        const QDateTime stated = CivilDateTime(s.date, s.time);
        const QString sql = s.date.toString("yyyy-MM-dd ") + s.time.toString("HH:mm:ss");
        const QString iso = s.date.toString("yyyy-MM-ddT") + s.time.toString("HH:mm:ss");
        for (const QString& text : {sql, iso, s.date.toString("dd/MM/yyyy ") + s.time.toString("HH:mm")}) {
            QDateTime read;
            ASSERT_TRUE(ParseDate(text, &read)) << text.toStdString();
            EXPECT_EQ(DateToSql(read), sql) << text.toStdString();
            EXPECT_EQ(Variant(text).toDate(), stated) << text.toStdString();
        }
        // The database's text form, there and back.
        EXPECT_EQ(Variant(stated).toQVariant().toString(), sql);
        EXPECT_EQ(Variant::fromQVariant(Variant(stated).toQVariant()).toDate(), stated);
        EXPECT_EQ(Variant::fromQVariant(QVariant(stated)).toDate(), stated);
        EXPECT_EQ(SerialToDate(DateToSerial(stated)), stated);
        EXPECT_EQ(Format(Variant(stated), "YYYY-MM-DDTHH:NN:SS"), iso);
        // The dialect's Access literal (#m/d/yyyy h:nn:ss#) becomes the stored text.
        EXPECT_TRUE(SqlDialect::Rewrite(QStringLiteral("SELECT 1 WHERE d = #%1#")
                                            .arg(s.date.toString("M/d/yyyy ") + s.time.toString("H:mm:ss")))
                        .contains("'" + sql + "'"));
        // Two date-times an hour apart on the wall are an hour apart.
        EXPECT_EQ(stated.secsTo(AsCivil(stated).addSecs(3600)), 3600);
    }
}

// The stored shapes read by their digits, and what only looks like one read as the
// formats read it: a day or an hour the calendar lacks is no date, a shape of its own is
// the format's.
TEST(CivilTime, AStoredDateIsReadByItsDigitsAsItsFormatReadsIt) {
    const struct {
        const char* text;
        QDateTime expected;  // invalid: not a date
    } cases[] = {
        {"2022-03-01 08:05:09", CivilDateTime(QDate(2022, 3, 1), QTime(8, 5, 9))},
        {"2022-03-01T23:59:59", CivilDateTime(QDate(2022, 3, 1), QTime(23, 59, 59))},
        {" 2024-02-29 ", CivilDateTime(QDate(2024, 2, 29))},
        {"2022-03-01 08:05", CivilDateTime(QDate(2022, 3, 1), QTime(8, 5))},
        {"2022-03-01 08:05:09.250", CivilDateTime(QDate(2022, 3, 1), QTime(8, 5, 9, 250))},
        {"01/03/2022 08:05:09", CivilDateTime(QDate(2022, 3, 1), QTime(8, 5, 9))},
        {"2023-02-29", QDateTime()},
        {"2022-13-01 08:00:00", QDateTime()},
        {"2022-03-01 24:00:00", QDateTime()},
        {"0000-01-01", QDateTime()},
        {"2022-03-01x08:00:00", QDateTime()},
        {"2022-0a-01", QDateTime()},
    };
    for (const auto& c : cases) {
        QDateTime read;
        EXPECT_EQ(ParseDate(QString::fromLatin1(c.text), &read), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected) << c.text;
        }
    }
}

// A date and time box shows and keeps the date-time it is given, and takes one typed
// over it whole, without refusing it as a time that does not exist.
TEST(CivilTime, ADateBoxShowsKeepsAndTakesTheStatedWallClock) {
    test::EnsureApplication();
    for (const Stated& s : kStated) {
        SCOPED_TRACE(std::string(s.zone) + " " + s.why);
        const testsupport::TimeZone zone(s.zone);
        Boxes::Reset();
        std::unique_ptr<QDateTimeEdit> box(NewDateBox<QDateTimeEdit>(nullptr));
        box->setDisplayFormat("dd/MM/yyyy HH:mm");
        TypeBySection(box.get(), "Fecha/Hora");
        box->show();
        QApplication::setActiveWindow(box.get());
        box->setFocus();
        const QDateTime stated = CivilDateTime(s.date, s.time);
        box->setDateTime(stated);
        EXPECT_EQ(box->dateTime(), stated);
        EXPECT_EQ(Variant(box->dateTime()).toQVariant().toString(), DateToSql(stated));
        const QString shown = stated.toString("dd/MM/yyyy HH:mm");
        EXPECT_EQ(box->findChild<QLineEdit*>()->text(), shown);

        box->setDateTime(CivilDateTime(QDate(2021, 1, 1), QTime(12, 0)));
        box->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(box.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box.get(), shown.toLatin1().constData());
        EXPECT_EQ(box->dateTime(), stated);
        EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
    }
}
