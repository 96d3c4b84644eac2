// A box shows a stored value in the form it shows values (a date-time to the minute or to
// the day, a default for nothing stored): unchanged, it gives the stored value back whole;
// changed, it gives what it shows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include <functional>
#include <memory>

#include "InputRules.h"
#include "SectionTyping.h"
#include "StoredBoxes.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

const QDateTime kStored = CivilDateTime(QDate(2024, 3, 1), QTime(10, 15, 45));

struct DateCase {
    const char* name;
    std::function<QDateTimeEdit*()> make;
    QDateTime stored;
    // What the clerk does; none: the box is left as shown.
    std::function<void(QDateTimeEdit*)> edit;
    QDateTime expected;  // invalid: no date
};

QDateTimeEdit* withFormat(QDateTimeEdit* box, const char* format) {
    box->setDisplayFormat(format);
    return box;
}

}  // namespace

TEST(StoredBoxes, ADateBoxGivesBackTheStoredValueUnlessTheClerkChangedIt) {
    test::EnsureApplication();
    const auto dateTime = [] { return withFormat(NewDateBox<QDateTimeEdit>(nullptr), "dd/MM/yyyy HH:mm"); };
    const auto day = [] { return withFormat(NewDateBox<QDateEdit>(nullptr), "dd/MM/yyyy"); };
    const auto hour = [] { return withFormat(NewDateBox<QTimeEdit>(nullptr), "HH:mm"); };
    const auto blankable = [] {
        auto* box = withFormat(NewDateBox<QDateTimeEdit>(nullptr), "dd/MM/yyyy");
        AllowNoDate(box, CivilDateTime(QDate(1900, 1, 1)));
        return box;
    };
    const auto minute = [](int m) {
        return [m](QDateTimeEdit* b) { b->setTime(QTime(b->time().hour(), m, b->time().second())); };
    };
    const auto nextDay = [](QDateTimeEdit* b) { b->setDate(b->date().addDays(1)); };
    const std::vector<DateCase> cases = {
        {"to the minute, unchanged", dateTime, kStored, nullptr, kStored},
        {"to the minute, changed and back", dateTime, kStored,
         [&](QDateTimeEdit* b) { minute(20)(b); minute(15)(b); }, kStored},
        {"to the minute, a minute typed", dateTime, kStored, minute(20), CivilDateTime(QDate(2024, 3, 1), QTime(10, 20))},
        {"an hour box, unchanged", hour, kStored, nullptr, kStored},
        {"an hour box, a minute typed", hour, kStored, minute(16), CivilDateTime(QDate(2024, 3, 1), QTime(10, 16))},
        {"a day box, unchanged", day, kStored, nullptr, kStored},
        {"a day box, another day", day, kStored, nextDay, CivilDateTime(QDate(2024, 3, 2))},
        {"nothing stored, shown blank", blankable, QDateTime(), nullptr, QDateTime()},
        {"nothing stored, a date typed", blankable, QDateTime(),
         [](QDateTimeEdit* b) { b->setDate(QDate(2024, 5, 6)); }, CivilDateTime(QDate(2024, 5, 6))},
        {"nothing stored in a box that shows a date", day, QDateTime(), nullptr, QDateTime()},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDateTimeEdit> box(c.make());
        ShowDateTime(box.get(), c.stored);
        if (!c.stored.isValid() && box->specialValueText().size() > 0) EXPECT_TRUE(HoldsNoDate(box.get()));
        if (c.edit) c.edit(box.get());
        EXPECT_EQ(ShowsStored(box.get()), !c.edit || c.expected == c.stored);
        const QDateTime given = BoxDateTime(box.get());
        EXPECT_EQ(given.isValid(), c.expected.isValid());
        // An hour box's date is none of the clerk's: its time is what it gives.
        const bool hourOnly = qobject_cast<QTimeEdit*>(box.get()) && c.edit;
        if (hourOnly) EXPECT_EQ(given.time(), c.expected.time());
        else if (c.expected.isValid()) EXPECT_EQ(DateToSql(given), DateToSql(c.expected));
    }
}

// A list showing its default for nothing stored, and a number box showing what it holds:
// unchanged, the stored value; changed, the box's own.
TEST(StoredBoxes, OtherBoxesGiveBackTheStoredValueUntilChanged) {
    test::EnsureApplication();
    QComboBox list;
    list.addItems({"MXN", "USD"});
    list.setCurrentIndex(0);
    HoldStored(&list, Variant(QString()));
    EXPECT_EQ(StoredUnlessChanged(&list, Variant("MXN")).text(), "");
    list.setCurrentIndex(1);
    EXPECT_EQ(StoredUnlessChanged(&list, Variant("USD")).text(), "USD");
    list.setCurrentIndex(0);  // back to what it showed: nothing chosen
    EXPECT_EQ(StoredUnlessChanged(&list, Variant("MXN")).text(), "");
    ForgetStored(&list);
    EXPECT_EQ(StoredUnlessChanged(&list, Variant("MXN")).text(), "MXN");

    QLineEdit number;
    ShowNumber(&number, 1234.5678);
    // Shown another way by the program (a mask while it is not edited) it still holds the stored value.
    Reformat(&number, [&] { number.setText("1,234.57"); });
    EXPECT_EQ(BoxNumber(&number, "Importe", QString()), 1234.5678);
    number.setText("1,234.58");
    EXPECT_EQ(BoxNumber(&number, "Importe", QString()), 1234.58);
}
