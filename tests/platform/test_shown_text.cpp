// What a box or a label shows is what it holds: a one-line box keeps a line break as the
// space it shows for it, whoever puts it there; a label shows stored text as written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTest>

#include "AccessKeys.h"
#include "InputRules.h"
#include "ShownText.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TEST(OneLineBoxes, ALineBreakIsTheSpaceTheBoxShows) {
    struct Case {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"x1\ny2", "x1 y2"},
        {"x1\r\ny2", "x1  y2"},
        {"a\tb", "a b"},
        {"a\u2028b\u2029c", "a b c"},
        {"ñandú & Hijos", "ñandú & Hijos"},
    };
    for (const Case& c : cases) EXPECT_EQ(OneLineText(u(c.text)), u(c.kept)) << c.text;
}

// Every way text reaches a one-line box (set by the program, pasted, dropped) leaves the box holding what it shows; a box's own pattern still
// judges the text, and a date box's edit is left to its box.
TEST(OneLineBoxes, EveryBoxOfTheApplicationKeepsWhatItShows) {
    test::EnsureApplication();
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* patterned = new QLineEdit(&window);
    patterned->setValidator(new QRegularExpressionValidator(QRegularExpression("[^|]*"), patterned));
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    auto* date = new QDateTimeEdit(&window);
    plain->setText("antes\ndel show");  // set before the window is shown
    window.show();
    EXPECT_EQ(plain->text(), "antes del show");

    struct Case {
        QLineEdit* box;
        std::function<void(QLineEdit*)> put;
        const char* kept;
    };
    const Case cases[] = {
        {plain, [](QLineEdit* b) { b->setText("x1\ny2"); }, "x1 y2"},
        {plain,
         [](QLineEdit* b) {
             b->clear();
             QApplication::clipboard()->setText("x1\ny2");
             b->paste();
         },
         "x1 y2"},
        {plain,
         [](QLineEdit* b) {
             // As a drop inserts.
             b->setText("x1");
             b->end(false);
             b->insert("\ny2");
         },
         "x1 y2"},
        {patterned, [](QLineEdit* b) { b->setText("x1\ny2"); }, "x1 y2"},
        {patterned,
         [](QLineEdit* b) {
             b->clear();
             QApplication::clipboard()->setText("a|b");
             b->paste();
         },
         ""},  // the box's own pattern refuses the bar
        {combo->lineEdit(), [](QLineEdit* b) { b->setText("x1\ny2"); }, "x1 y2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        c.put(c.box);
        EXPECT_EQ(c.box->text(), c.kept);
    }
    EXPECT_EQ(combo->currentText(), "x1 y2");
    // A date box's edit keeps its box's own validator.
    EXPECT_EQ(date->findChild<QLineEdit*>()->validator()->metaObject()->className(),
              QDateTimeEdit().findChild<QLineEdit*>()->validator()->metaObject()->className());
}

// Stored text on a widget that reads "&" as an access key shows its "&"; a label shows
// stored text as written, never as rich text.
TEST(StoredText, IsShownAsWritten) {
    test::EnsureApplication();
    const char* texts[] = {"ñandú & Hijos", "A&B", "<b>Negritas</b>", "Caja &lt;grande&gt;", "Simple"};
    QWidget window;
    auto* buddy = new QLineEdit(&window);
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString stored = u(t);
        QGroupBox box(AsCaption(stored));
        EXPECT_EQ(accesskeys::Plain(box.title()), stored);
        EXPECT_TRUE(QKeySequence::mnemonic(box.title()).isEmpty());
        QLabel plain(&window), named(&window);
        named.setBuddy(buddy);
        ShowStoredText(&plain, stored);
        ShowStoredText(&named, stored);
        EXPECT_EQ(plain.text(), stored);
        EXPECT_EQ(plain.textFormat(), Qt::PlainText);
        EXPECT_EQ(accesskeys::Plain(named.text()), stored);
        EXPECT_TRUE(QKeySequence::mnemonic(named.text()).isEmpty());
        EXPECT_EQ(named.textFormat(), Qt::PlainText);
    }
}
