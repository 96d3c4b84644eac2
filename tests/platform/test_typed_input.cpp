// What a clerk types into a number box or a date box is taken as written or refused
// naming the box: one rule for numbers, a date checked once it is whole.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "BoxService.h"
#include "InputRules.h"
#include "SectionTyping.h"
#include "TestDatabase.h"
#include "UnboundGrid.h"

using namespace corvane;

// Comma thousands and point decimals are taken exactly; anything else, and more decimals
// than the field keeps, is refused with a message naming the box.
TEST(TypedNumbers, AreTakenAsAClerkWritesThemOrRefusedNamingTheBox) {
    struct Case {
        const char* typed;
        int decimals;      // -1: any
        double value;      // when taken
        const char* fault; // empty: taken
    };
    const Case cases[] = {
        {"1,500.50", 2, 1500.5, ""},
        {"1,500.5", 3, 1500.5, ""},
        {"1500.50", 2, 1500.5, ""},
        {"1,234,567.125", 3, 1234567.125, ""},
        {" 25 ", 0, 25, ""},
        {"-3.5", -1, -3.5, ""},
        {"", 2, 0, ""},
        {"1x5", 2, 0, "El valor «1x5» de «Caja» no es un número válido."},
        {"1,5", 2, 0, "El valor «1,5» de «Caja» no es un número válido."},
        {"1,", 2, 0, "El valor «1,» de «Caja» no es un número válido."},
        {"1.500,50", 2, 0, "El valor «1.500,50» de «Caja» no es un número válido."},
        {"15,00", 2, 0, "El valor «15,00» de «Caja» no es un número válido."},
        {"1e3", 2, 0, "El valor «1e3» de «Caja» no es un número válido."},
        {"1234.5678", 3, 0,
         "El valor «1234.5678» de «Caja» tiene más de 3 decimales: el SAT solo admite 3. Escríbalo redondeado a 3 "
         "decimales."},
        {"8.125", 2, 0,
         "El valor «8.125» de «Caja» tiene más de 2 decimales: el SAT solo admite 2. Escríbalo redondeado a 2 "
         "decimales."},
        {"2012.0", 0, 0, "El valor «2012.0» de «Caja» debe ser un número entero."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(TypedNumberFault(typed, "Caja", c.decimals), QString::fromUtf8(c.fault));
        if (*c.fault) {
            try {
                TypedNumber(typed, "Caja", c.decimals);
                ADD_FAILURE() << "taken";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.Number(), RuntimeError::TypeMismatch);
                EXPECT_EQ(e.Description(), QString::fromUtf8(c.fault));
            }
        } else {
            EXPECT_DOUBLE_EQ(TypedNumber(typed, "Caja", c.decimals), c.value);
        }
    }
    // The decimals are the ones the complement writes.
    EXPECT_EQ(SatDecimals("PesoEnKg"), 3);
    EXPECT_EQ(SatDecimals("Calado"), 2);
    EXPECT_EQ(SatDecimals("ToneladasNetasCarro"), 3);
    EXPECT_EQ(SatDecimals("CargoPorTasacion"), 2);
    EXPECT_EQ(SatDecimals("Cantidad"), 6);
}

namespace {

class DateBox : public ::testing::Test {
protected:
    DateBox() {
        test::EnsureApplication();
        Boxes::Reset();
        box = std::make_unique<QDateEdit>();
        box->setDisplayFormat("dd/MM/yyyy");
        TypeBySection(box.get(), "Fecha de entrega");
        box->show();
        QApplication::setActiveWindow(box.get());
        box->setFocus();
    }
    QLineEdit* edit() const { return box->findChild<QLineEdit*>(); }
    void leave() {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box.get(), &out);
    }
    std::unique_ptr<QDateEdit> box;
};

}  // namespace

// The date is checked once it is whole, not each part against the parts still shown; a
// refused date puts back the value the box had before the typing.
TEST_F(DateBox, ADateTypedOverTheWholeBoxIsCheckedOnceWhole) {
    struct Case {
        const char* typed;   // after Ctrl+A, or after a click into the day
        bool all;
        bool leave;
        QDate expected;
        const char* refused;  // empty: taken without a box
    };
    const QDate start(2026, 11, 15);
    const Case cases[] = {
        {"31122026", true, false, QDate(2026, 12, 31), ""},
        {"29022028", true, false, QDate(2028, 2, 29), ""},
        {"31/12/2026", true, false, QDate(2026, 12, 31), ""},
        {"31012027", true, false, QDate(2027, 1, 31), ""},
        {"29022026", true, false, start, "29/02/2026"},
        {"3104", true, false, start, "31/04/2026"},
        {"3112", true, true, QDate(2026, 12, 31), ""},
        {"31", false, true, start, "31/11/2026"},
        {"3102", false, false, start, "31/02/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes::Reset();
        box->setDate(start);
        leave();  // a new typing, as after coming back to the box
        box->setSelectedSection(QDateTimeEdit::DaySection);
        if (c.all) QTest::keyClick(box.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box.get(), c.typed);
        if (c.leave) leave();
        EXPECT_EQ(box->date(), c.expected);
        EXPECT_EQ(edit()->text(), c.expected.toString("dd/MM/yyyy"));
        if (*c.refused) {
            ASSERT_EQ(Boxes::Shown().size(), 1);
            EXPECT_EQ(Boxes::Last().text,
                      QString::fromUtf8("La fecha «%1» de «Fecha de entrega» no existe. Escriba una fecha válida.")
                          .arg(c.refused));
        } else {
            EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
        }
    }
}

// A box that may hold no date shows a blank: left, or Enter on it, is no refusal.
TEST_F(DateBox, AnEmptyOptionalDateIsEmpty) {
    box->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    box->setSpecialValueText(" ");
    box->setDateTime(box->minimumDateTime());
    ASSERT_EQ(edit()->text(), " ");
    leave();
    QTest::keyClick(box.get(), Qt::Key_Return);
    EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
    EXPECT_EQ(box->dateTime(), box->minimumDateTime());
}

// A grid cell holding a number is typed in a line of text: what is typed reaches the owner
// as typed ("1x5", "1,000"), for it to take or refuse naming the column; a spin box would
// drop the letter, or the comma, in silence.
TEST(TypedCells, ANumberCellIsTypedAsText) {
    test::EnsureApplication();
    UnboundGrid grid;
    grid.AddColumn({"ID", "ID", false, 100, GridEdit::None});
    grid.AddColumn({"Km", "Km Pagado", true, 100, GridEdit::Text});
    grid.AddColumn({"Piezas", "Piezas", true, 100, GridEdit::Text});
    GridRow typed;
    grid.UnboundReadData = [](int, GridRow& cells) {
        cells[0] = Variant(int32_t(1));
        cells[1] = Variant(120.5);
        cells[2] = Variant(int32_t(3));
    };
    grid.UnboundUpdate = [&](int, const GridRow& cells) { typed = cells; };
    grid.resize(400, 200);
    grid.SetItemCount(1);
    QTableView* v = grid.View();
    QAbstractItemDelegate* d = v->itemDelegate();
    const struct {
        int column;
        const char* shown;
        const char* typed;
    } cases[] = {{1, "120.5", "1x5"}, {1, "120.5", "1,000.25"}, {2, "3", "1,200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QModelIndex cell = v->model()->index(1, c.column);
        std::unique_ptr<QWidget> editor(d->createEditor(v->viewport(), QStyleOptionViewItem(), cell));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_TRUE(line);
        d->setEditorData(line, cell);
        EXPECT_EQ(line->text(), c.shown);
        line->selectAll();
        QTest::keyClicks(line, c.typed);
        d->setModelData(line, v->model(), cell);
        grid.Update();
        ASSERT_EQ(typed.size(), 3);
        EXPECT_EQ(typed[c.column].type(), VarType::String);
        EXPECT_EQ(typed[c.column].text(), c.typed);
    }
}

// The SAT's codes as it writes them: one rule for a workbook's cells and the boxes a
// clerk types them into.
TEST(SatCodes, AreWrittenAsTheSatWritesThem) {
    const QString si = QString::fromUtf8("Sí");
    const struct {
        const char* text;
        QString siNo;  // empty: no Sí/No
    } siNo[] = {{"Sí", si},  {"Si", si},  {"SI", si},     {"sí", si},       {"si", si},  {"SÍ", si},
                {" sí ", si}, {"Si\u0301", si}, {"No", "No"}, {"NO", "No"},  {"no", "No"}, {" nO ", "No"},
                {"", ""},     {"S", ""},  {"N", ""},     {"Sí.", ""},      {"Yes", ""}, {"0", ""}};
    for (const auto& c : siNo) EXPECT_EQ(SatSiNo(QString::fromUtf8(c.text)), c.siNo) << c.text;
    EXPECT_EQ(SatRfc(" cacx7605101p8 "), "CACX7605101P8");
    EXPECT_EQ(SatRfc(QString::fromUtf8("ñañ010101aa1")), QString::fromUtf8("ÑAÑ010101AA1"));
    EXPECT_EQ(SatKey(" h87"), "H87");
    EXPECT_EQ(SatKey("pt05"), "PT05");
}
