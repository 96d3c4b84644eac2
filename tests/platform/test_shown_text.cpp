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
#include "SectionTyping.h"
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
    auto* date = NewDateBox<QDateTimeEdit>(&window);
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

// A value a message quotes is the value as read, and what of it a reader would not see is
// named: the character, its code and where it is.
TEST(QuotedValues, WhatDoesNotPrintIsNamed) {
    struct Case {
        QString value;
        const char* quoted;
    } cases[] = {
        {"CACX7605101P8", "'CACX7605101P8'"},
        {"Fletes del Norte", "'Fletes del Norte'"},
        {u("CACX7605101P8\u00A0"), "'CACX7605101P8\u00A0' (lleva un espacio duro U+00A0 al final)"},
        {QChar(0xFEFF) + u("CACX7605101P8"), "'\uFEFFCACX7605101P8' (lleva una marca de orden de bytes (BOM) U+FEFF al principio)"},
        {" 2.0", "' 2.0' (lleva un espacio al principio)"},
        {"2.0 ", "'2.0 ' (lleva un espacio al final)"},
        {"Av.\tJuárez", "'Av.\tJuárez' (lleva un tabulador U+0009 en la posición 4)"},
        {"Fletes  del Norte", "'Fletes  del Norte' (lleva dos espacios seguidos en la posición 7)"},
        {u("a\u200Bb\u00AD "), "'a\u200Bb\u00AD ' (lleva un espacio de ancho cero U+200B en la posición 2, un guion suave "
                                "U+00AD en la posición 4 y un espacio al final)"},
        {"", "''"},
    };
    for (const Case& c : cases) EXPECT_EQ(QuotedValue(c.value), u(c.quoted)) << c.value.toStdString();
    // A long value is cut, its length said, and what does not print is still named.
    const QString longValue = QString(70, 'v') + QChar(0xA0);
    EXPECT_EQ(QuotedValue(longValue), "'" + QString(60, 'v') + u("…' (71 caracteres) (lleva un espacio duro U+00A0 al final)"));
}
