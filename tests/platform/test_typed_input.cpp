// What a clerk types into a number box or a date box is taken as written or refused
// naming the box: one rule for numbers, a date checked once it is whole.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "BoxService.h"
#include "ExactDecimals.h"
#include "InputRules.h"
#include "SectionTyping.h"
#include "TextSearch.h"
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
    EXPECT_EQ(SatDecimals("CargoPorTasacion"), 6);
    EXPECT_EQ(SatDecimals("Cantidad"), 6);
}

// The SAT's least value: a field it takes only above zero refuses a typed 0 or a negative,
// where the complement would leave the value out; empty is "not given". The model year
// takes four digits from 1900 to 2099; what a refused keystroke left ("199") is refused.
TEST(TypedNumbers, AFieldTheSatTakesAboveZeroAndAYearAreRefusedNamingTheBox) {
    // The refusals, each after «typed» de «Caja».
    const char* aboveZero = "debe ser mayor que cero: el SAT no admite otro. Déjelo vacío si no lo tiene.";
    const char* noYear = "no es válido: escriba el año con sus cuatro cifras, de 1900 a 2099.";
    struct Case {
        const char* field;  // "year": the year rule
        const char* typed;
        bool whole;
        const char* fault;  // empty: taken
    };
    const Case cases[] = {
        {"Eslora", "0", false, aboveZero},
        {"Manga", "-2.5", false, aboveZero},
        {"Calado", "0.00", false, aboveZero},
        {"NumPiezas", "0", true, aboveZero},
        {"KilometrajePagado", "-1", false, aboveZero},
        {"NumPiezas", "2.5", true, "debe ser un número entero."},
        {"Eslora", "", false, ""},
        {"Eslora", "0.01", false, ""},
        {"NumPiezas", "1,200", true, ""},
        {"DistanciaRecorrida", "0", false, aboveZero},  // an origin has none: its box is not shown
        {"PrimaSeguro", "0", false, ""},
        {"year", "1999", false, ""},
        {"year", "2099", false, ""},
        {"year", "", false, ""},
        {"year", "199", false, noYear},
        {"year", "20", false, noYear},
        {"year", "2100", false, noYear},
        {"year", "1899", false, noYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const bool year = QString(c.field) == "year";
        const QString fault = year ? TypedYearFault(c.typed, "Caja") : SatNumberFault(c.typed, "Caja", c.field, c.whole);
        const QString expected = *c.fault ? QString::fromUtf8("El %1 «%2» de «Caja» %3")
                                                .arg(year ? "año" : "valor", c.typed, QString::fromUtf8(c.fault))
                                          : QString();
        EXPECT_EQ(fault, expected);
        try {
            if (year) TypedYear(c.typed, "Caja");
            else SatNumber(c.typed, "Caja", c.field, c.whole);
            EXPECT_FALSE(*c.fault) << "taken";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.Number(), RuntimeError::TypeMismatch);
            EXPECT_EQ(e.Description(), expected);
        }
    }
}

// A box takes every value the SAT's type of its attribute takes and refuses the rest with
// the reason: an amount (t_Importe) takes six decimals, a distance any decimals from 0.01 to
// 99999, and no box takes more digits than a stored number keeps (the reason the import of
// a file gives).
TEST(TypedNumbers, ABoxTakesWhatTheSatTypeOfItsAttributeTakes) {
    struct Case {
        const char* field;
        const char* typed;
        double value;       // when taken
        const char* fault;  // after «typed» de «Caja», or the whole message; empty: taken
    };
    const Case cases[] = {
        {"PrimaSeguro", "4321.123456", 4321.123456, ""},
        {"ValorMercancia", "10.123456", 10.123456, ""},
        {"CargoPorTasacion", "1,500.123456", 1500.123456, ""},
        {"PrimaSeguro", "10.1234567", 0, "tiene más de 6 decimales: el SAT solo admite 6."},
        {"PrimaSeguro", "-1", 0, "no puede ser menor que 0: el SAT no admite otro."},
        {"DistanciaRecorrida", "12.3456789", 12.3456789, ""},
        {"DistanciaRecorrida", "0.01", 0.01, ""},
        {"DistanciaRecorrida", "99,999", 99999, ""},
        {"DistanciaRecorrida", "0.001", 0, "debe estar entre 0.01 y 99999: el SAT no admite otro."},
        {"DistanciaRecorrida", "100000", 0, "debe estar entre 0.01 y 99999: el SAT no admite otro."},
        {"PrimaSeguro", "1234567890123456.78", 0,
         "«Caja» tiene más cifras de las que se pueden guardar exactamente: «1234567890123456.78». Escríbalo con menos "
         "cifras."},
        {"ValorMercancia", "12345678901234.56", 12345678901234.56, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const QString fault = SatNumberFault(c.typed, "Caja", c.field);
        const QString expected = QString::fromUtf8(c.fault);
        if (expected.isEmpty()) {
            EXPECT_EQ(fault, QString());
            EXPECT_EQ(SatNumber(c.typed, "Caja", c.field), c.value);
        } else if (expected.startsWith(QString::fromUtf8("«"))) {
            EXPECT_EQ(fault, expected);
        } else {
            EXPECT_TRUE(fault.startsWith(QString::fromUtf8("El valor «%1» de «Caja» %2").arg(c.typed, expected)))
                << fault.toStdString();
        }
    }
}

// A stored number is shown with every digit it holds, never with an exponent, and a box
// left as shown gives back the stored value itself: a 17-digit value, one with more decimals
// than the field keeps (imported) or a 0 for "not given" where the SAT wants above zero.
// What the clerk types instead follows the typed rule.
TEST(TypedNumbers, AStoredNumberIsShownWholeAndAnUnchangedBoxGivesItBack) {
    test::EnsureApplication();
    struct Case {
        double stored;
        const char* field;
        const char* shown;
        const char* typed;   // typed over it; empty: left as shown
        double value;        // what the box gives
        const char* fault;   // of the typed text; empty: taken
    };
    const Case cases[] = {
        {12345678901234.56, "ValorMercancia", "12345678901234.56", "", 12345678901234.56, ""},
        {1e20, "ValorMercancia", "100000000000000000000", "", 1e20, ""},
        {0.000001, "Cantidad", "0.000001", "", 0.000001, ""},
        {12.345, "DistanciaRecorrida", "12.345", "", 12.345, ""},
        {0, "Eslora", "0", "", 0, ""},
        {-3, "Calado", "-3", "", -3, ""},
        {12.345, "DistanciaRecorrida", "12.345", "12.3456", 12.3456, ""},
        {0, "Eslora", "0", "0.0", 0, "debe ser mayor que cero"},
        {8.5, "Eslora", "8.5", "9.25", 9.25, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + std::string(" ") + c.typed);
        QLineEdit box;
        int changes = 0;
        QObject::connect(&box, &QLineEdit::textChanged, [&] { ++changes; });
        ShowNumber(&box, c.stored);
        EXPECT_EQ(box.text(), c.shown);
        EXPECT_EQ(changes, 0);  // shown, not edited
        double read = 0;
        ASSERT_TRUE(ReadTypedNumber(ExactNumberText(c.stored), &read));
        EXPECT_EQ(read, c.stored);
        if (*c.typed) box.setText(c.typed);
        const QString fault = BoxNumberFault(&box, "Caja", c.field);
        EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << fault.toStdString();
        if (*c.fault) {
            EXPECT_FALSE(fault.isEmpty());
            EXPECT_THROW(BoxNumber(&box, "Caja", c.field), RuntimeError);
        } else {
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            EXPECT_EQ(BoxNumber(&box, "Caja", c.field), c.value);  // exactly, not nearly
        }
    }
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

// A box that may hold no date shows a blank: left, or Enter on it, is no refusal. A date
// typed into the blank starts from today's; one refused puts the blank back, not today's
// date the typing started from; Delete or Backspace over the whole text empties the box.
TEST_F(DateBox, AnEmptyOptionalDateIsEmptyAndARefusalPutsTheBlankBack) {
    AllowNoDate(box.get(), corvane::CivilDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    box->setDateTime(box->minimumDateTime());
    ASSERT_EQ(edit()->text(), " ");
    ASSERT_TRUE(HoldsNoDate(box.get()));
    leave();
    QTest::keyClick(box.get(), Qt::Key_Return);
    EXPECT_TRUE(Boxes::Shown().isEmpty()) << Boxes::Last().text.toStdString();
    EXPECT_EQ(box->dateTime(), box->minimumDateTime());

    const QDate today = QDate::currentDate();
    struct Case {
        const char* typed;
        std::optional<QDate> date;  // none: blank
        bool refused;
    };
    const Case cases[] = {
        {"3104", std::nullopt, true},  // 31/04 does not exist, whatever today's month
        {"3002", std::nullopt, true},
        {"15", QDate(today.year(), today.month(), 15), false},
        {"20122027", QDate(2027, 12, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes::Reset();
        box->setDateTime(box->minimumDateTime());
        leave();
        QTest::keyClicks(box.get(), c.typed);
        leave();
        EXPECT_EQ(HoldsNoDate(box.get()), !c.date.has_value());
        if (c.date) {
            EXPECT_EQ(box->date(), *c.date);
        } else {
            EXPECT_EQ(edit()->text(), " ");
        }
        EXPECT_EQ(Boxes::Shown().size(), c.refused ? 1 : 0) << Boxes::Last().text.toStdString();
        if (c.refused) { EXPECT_TRUE(Boxes::Last().text.endsWith("no existe. Escriba una fecha válida.")); }
    }
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        box->setDate(QDate(2027, 3, 5));
        QTest::keyClick(box.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box.get(), key);
        EXPECT_TRUE(HoldsNoDate(box.get())) << key;
    }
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

// A text not of the form the SAT's pattern asks is refused saying that form in words, as the
// schema check says it, never the pattern itself.
TEST(TypedTexts, AFormTheSatRefusesIsSaidInWords) {
    EXPECT_EQ(SatTextFault("12-AB", "Placa", "PlacaVM"),
              QString::fromUtf8("El valor «12-AB» de «Placa» no tiene la forma que pide el SAT: se espera de 5 a 7 "
                                "caracteres, sin espacios ni guiones."));
    EXPECT_EQ(SatTextFault("12AB5", "Placa", "PlacaVM"), QString());
}

// An editable list box is read by the text it shows, never by an entry that text was typed
// over: a free-text box takes any text (with the entry whose text it is), a box of keys the
// entry its key, name or part names, a box of records the entry that reads as the text; any
// other text of those two is refused naming the box.
TEST(TypedLists, ATextIsAnEntryTheTextItselfOrRefusedNamingTheBox) {
    corvane::test::EnsureApplication();
    using TextSearch::TypedText;
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->addItems({"C2 - Camión unitario", "C2R2 - Camión remolque", QString::fromUtf8("Naviera del Pacífico SA"),
                     "Aerocarga Global SA"});
    const QString notListed = QString::fromUtf8("«%1» no está en la lista de «Caja».");
    struct Case {
        const char* what;
        TypedText kind;
        int selected;     // the entry chosen before the text was typed (-1: none)
        const char* typed;
        int entry;        // the entry read (-1: none)
        QString text;     // the value read
        QString fault;    // the refusal; empty when taken
    };
    const Case cases[] = {
        {"empty", TypedText::Key, 2, "  ", -1, "", ""},
        {"an entry's text", TypedText::Free, -1, " Aerocarga Global SA ", 3, "Aerocarga Global SA", ""},
        {"free text", TypedText::Free, -1, "Naviera Golfo Azul", -1, "Naviera Golfo Azul", ""},
        {"free text typed over a chosen entry", TypedText::Free, 3, "Naviera Golfo Azul", -1, "Naviera Golfo Azul", ""},
        {"free text in other letters is itself", TypedText::Free, -1, "aerocarga global sa", -1, "aerocarga global sa", ""},
        {"a key typed whole", TypedText::Key, -1, "c2", 0, "C2 - Camión unitario", ""},
        {"a name of a key", TypedText::Key, -1, "camion remolque", 1, "C2R2 - Camión remolque", ""},
        {"no key", TypedText::Key, -1, "T3S2", -1, "T3S2", notListed.arg("T3S2")},
        {"a key typed over another", TypedText::Key, 1, "zz9", -1, "zz9", notListed.arg("zz9")},
        {"a record in other letters", TypedText::Record, -1, "naviera del pacifico sa", 2, "Naviera del Pacífico SA", ""},
        {"a part of a record is none", TypedText::Record, -1, "Aerocarga", -1, "Aerocarga", notListed.arg("Aerocarga")},
        {"a record typed over another", TypedText::Record, 2, "Transportes Sur", -1, "Transportes Sur",
         notListed.arg("Transportes Sur")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        combo->setCurrentIndex(c.selected);
        combo->setEditText(QString::fromUtf8(c.typed));
        const TextSearch::ListReading read = TextSearch::ReadListBox(combo, c.kind, "Caja");
        EXPECT_EQ(read.entry, c.entry);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.fault, c.fault);
        // Shown, an entry read is selected with its own text; any other text stays as typed.
        TextSearch::ShowReading(combo, read);
        EXPECT_EQ(combo->currentText(), c.entry >= 0 ? combo->itemText(c.entry) : QString::fromUtf8(c.typed));
        if (c.entry >= 0) EXPECT_EQ(combo->currentIndex(), c.entry);
    }
}

// A number the program states or works out is made from its decimal digits: rounded half
// away from zero on the shortest text that reads back as the value (2.675 to two is 2.68,
// though its double lies just under), amounts of 10^11 to 10^15 keep their digits, and sums
// and products are done in decimal.
TEST(DecimalNumbers, RoundedSummedAndMultipliedOnTheirDecimalDigits) {
    struct Case {
        const char* what;
        double value;       // worked out
        const char* text;   // as SatDecimalText states it
        int most, least;
    };
    const Case cases[] = {
        {"10^11 at six", SatProduct(1, 123456789012.34, "Importe"), "123456789012.34", 6, 2},
        {"10^12 at six", 1234567890123.45, "1234567890123.45", 6, 2},
        {"10^13 at six", 12345678901234.56, "12345678901234.56", 6, 2},
        {"10^14 at six", 123456789012345.6, "123456789012345.60", 6, 2},
        {"10^15 at six", 1000000000000000.5, "1000000000000000.50", 6, 2},
        {"a tie under its double", RoundedNumber(2.675, 2), "2.68", 2, 2},
        {"a tie at three", RoundedNumber(1.0005, 3), "1.001", 3, 0},
        {"a negative tie", RoundedNumber(-2.675, 2), "-2.68", 2, 2},
        {"the last of six", 0.000001, "0.000001", 6, 0},
        {"below the last of three", RoundedNumber(0.0004, 3), "0", 3, 0},
        {"3 x 0.3333 kg", DecimalProduct(3, 0.3333, 3), "1", 3, 0},
        {"0.05 x 0.37035 kg", DecimalProduct(0.05, 0.37035, 3), "0.019", 3, 0},
        {"a double's product falls under the half", DecimalProduct(3, 1234567.8915, 3), "3703703.675", 3, 0},
        {"a price by a quantity", SatProduct(3, 1000.125, "Importe"), "3000.375", 6, 2},
        {"0.1 + 0.2", DecimalSum({0.1, 0.2}), "0.3", -1, 0},
        {"amounts of 10^11", DecimalSum({123456789012.34, 0.01, 987654321098.76}, 2), "1111111110111.11", 2, 2},
        {"a sum's tie", DecimalSum({0.3, 0.0005}, 3), "0.301", 3, 0},
        {"a weight to its type", SatRounded(0.0185175, "PesoEnKg"), "0.019", 3, 0},
        {"a count to its type", RoundedNumber(2.5, 0), "3", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SatDecimalText(c.value, c.most, c.least), c.text);
        double read = 0;
        ASSERT_TRUE(ReadTypedNumber(c.text, &read));
        EXPECT_EQ(c.value, read);  // the value is the very number its text states
    }
}

// What the program works out from stored figures is made once in decimal on their digits: a
// line's figure carried to a new quantity, kilograms as tonnes, sums at every decimal their
// values hold (a binary computation's last digits are none), and a product no stored number
// holds is told, naming it.
TEST(DecimalNumbers, WorkedOutOnceInDecimalFromTheStoredDigits) {
    const struct {
        const char* what;
        double value;
        const char* text;  // every digit the value holds
    } cases[] = {
        {"0.009 kg for 2 units, for 3", DecimalScaled(0.009, 3, 2, 3), "0.014"},
        {"1.001 kg for 2 units, for 3", DecimalScaled(1.001, 3, 2, 3), "1.502"},
        {"a negative tie", DecimalScaled(-0.009, 3, 2, 3), "-0.014"},
        {"a third, at three", DecimalScaled(1, 1, 3, 3), "0.333"},
        {"the least weight halved", DecimalScaled(0.001, 1, 2, 3), "0.001"},
        {"the least amount halved", DecimalScaled(0.000001, 1, 2, 6), "0.000001"},
        {"an amount of 10^13 by ten", DecimalScaled(9999999999999.99, 10, 1, 6), "99999999999999.9"},
        {"kilograms as tonnes", DecimalScaled(2500.5, 1, 1000, 3), "2.501"},
        {"a distance of seven decimals", DecimalSum({1.0000004}, -1), "1.0000004"},
        {"a sum at every decimal", DecimalSum({1.0000004, 98765.4321}, -1), "98766.4321004"},
        {"the largest total distance", DecimalSum({99998.9999999, 0.0000001}, -1), "99999"},
        {"a computation's last digits", DecimalSum({0.1 * 3}, -1), "0.3"},
        {"amounts of 10^14", DecimalSum({99999999999999.9, 0.07}, 2), "99999999999999.97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExactNumberText(c.value), c.text);
    }
    EXPECT_EQ(DecimalScaledText(33333333333333.33, 3, 1, 2), "99999999999999.99");

    const struct {
        double value;
        int decimals;
    } written[] = {{10.5555, 4}, {1234.5678915, 7}, {0.1 * 3, 1}, {0.000001, 6}, {123456789012.34, 2},
                   {12345678901234.56, 2}, {1000000000000000.5, 1}, {2.9999999999999996, 0}, {0.012 - 0.011, 3},
                   {1.0000004, 7}, {0, 0}};
    for (const auto& w : written) EXPECT_EQ(WrittenDecimals(w.value), w.decimals) << ExactNumberText(w.value).toStdString();

    const struct {
        double quantity, price;
        const char* fault;  // empty: the product is stored as it is
    } products[] = {
        {3, 33333333333333.33,
         "El importe sería 3 × 33333333333333.33 = 99999999999999.99, un número con más cifras de las que se pueden "
         "guardar exactamente. Escriba una cantidad o un precio con menos cifras."},
        {3, 33333333333333.32,
         "El importe sería 3 × 33333333333333.32 = 99999999999999.96, un número con más cifras de las que se pueden "
         "guardar exactamente. Escriba una cantidad o un precio con menos cifras."},
        {3, 3333333333333.33, ""},
        {0.000001, 0.5, ""},
        {1, 99999999999999.97, ""},
    };
    for (const auto& p : products)
        EXPECT_EQ(SatProductFault(p.quantity, p.price, "Importe", "El importe"), QString::fromUtf8(p.fault))
            << p.quantity << " x " << ExactNumberText(p.price).toStdString();
}

// A grid's cell shows a stored number with every digit it holds, as a box does, and opens
// its editor on that text: an unchanged cell is no edit.
// A number's decimals, digits and value are found without writing its text when it has
// few decimals: the same as the text gives, for every kind of figure and at the edges (a
// binary computation's last digits, 2^50 units, ten decimals, negatives).
TEST(DecimalNumbers, FewDecimalsAreThoseOfTheShortestText) {
    const auto textDecimals = [](double v) {
        char buf[512];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        const std::string t(buf, r.ptr);
        const size_t dot = t.find('.');
        return dot == std::string::npos ? 0 : int(t.size() - dot - 1);
    };
    std::vector<double> values{0,       -0.0,    0.1 * 3, 0.012 - 0.011, 1e-9, 1.5e-10, 0x1p50 / 1e3, 0x1p50 / 1e3 + 0.5,
                               1125899906842.623, 999999999999999.9, 1e15, 12345678901234.56, 2.9999999999999996,
                               -10.5555, 5.25, 0.370 / 3};
    for (int i = -3000; i <= 3000; i += 7)
        for (double scale : {1.0, 10.0, 1000.0, 1e6, 1e9, 1e10})
            values.push_back(i / scale + (i % 3) * 1234.0);
    uint64_t seed = 88172645463325252ULL;
    for (int i = 0; i < 2000; ++i) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        values.push_back(double(seed % 100000000) / double(uint64_t(1) << (seed % 40)));
    }
    for (const double v : values) {
        SCOPED_TRACE(ExactNumberText(v).toStdString());
        EXPECT_EQ(ShortestDecimals(v), textDecimals(v));
        long long units = 0;
        if (const int few = FewDecimals(v, &units); few >= 0) {
            EXPECT_EQ(few, textDecimals(v));
            EXPECT_EQ(static_cast<double>(units), std::round(std::fabs(v) * std::pow(10.0, few)));
        }
        // A decimal's digits are those of the rounded text.
        for (const int places : {0, 3, 9}) {
            std::string digits = RoundedDigits(v, places);
            if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
            if (places > 0) digits.insert(digits.size() - size_t(places), 1, '.');
            const std::optional<Decimal> expected = Decimal::Read(QString::fromStdString((v < 0 ? "-" : "") + digits));
            ASSERT_TRUE(expected);
            EXPECT_TRUE(*expected == Decimal::Of(v, places)) << places;
        }
        // The number of a decimal is the one its text reads as.
        const Decimal d = Decimal::Of(v, 9);
        EXPECT_EQ(d.Number(), d.Text().toDouble());
        EXPECT_EQ(DecimalProduct(v, 3, 3), DecimalProductText(v, 3, 3).toDouble());
    }
}

TEST(DecimalNumbers, AGridCellShowsAStoredNumberAsStored) {
    test::EnsureApplication();
    const struct {
        double stored;
        const char* shown;
    } cases[] = {
        {123456789012.3456, "123456789012.3456"},
        {1234.567891, "1234.567891"},
        {0.000001, "0.000001"},
        {1e20, "100000000000000000000"},
        {12.5, "12.5"},
    };
    UnboundGrid grid;
    grid.AddColumn({"ID", "ID", false, 100, GridEdit::None});
    grid.AddColumn({"PesoEnKg", "Peso", true, 200, GridEdit::Text});
    std::vector<double> values;
    for (const auto& c : cases) values.push_back(c.stored);
    int updates = 0;
    grid.UnboundReadData = [&](int r, GridRow& cells) {
        cells[0] = Variant(int32_t(r));
        cells[1] = Variant(values.at(size_t(r - 1)));
    };
    grid.UnboundUpdate = [&](int, const GridRow&) { ++updates; };
    grid.resize(400, 300);
    grid.SetItemCount(int(values.size()));
    QTableView* v = grid.View();
    QAbstractItemDelegate* d = v->itemDelegate();
    for (int r = 1; r <= int(values.size()); ++r) {
        SCOPED_TRACE(cases[r - 1].shown);
        EXPECT_EQ(grid.CellText(r, 2), cases[r - 1].shown);
        const QModelIndex cell = v->model()->index(r, 1);
        std::unique_ptr<QWidget> editor(d->createEditor(v->viewport(), QStyleOptionViewItem(), cell));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_TRUE(line);
        d->setEditorData(line, cell);
        EXPECT_EQ(line->text(), cases[r - 1].shown);
        d->setModelData(line, v->model(), cell);
        grid.Update();
    }
    EXPECT_EQ(updates, 0);
    for (int r = 1; r <= int(values.size()); ++r) EXPECT_EQ(values.at(size_t(r - 1)), cases[r - 1].stored);
}

// A text is measured and read as the SAT's type of the attribute it feeds: by its own
// attribute (the permit of the sea is not the road's), in characters (an emoji is one), with
// a hard space kept as a character of the value and named when the type refuses it.
TEST(TypedTexts, ATextIsMeasuredAndReadByItsOwnAttribute) {
    const QString emoji = QString::fromUtf8("\U0001F69A");
    const QString nbsp = QString::fromUtf8("\u00A0");
    struct Case {
        const char* field;
        QString typed;
        QString fault;  // the start of the message; empty: taken
    };
    const Case cases[] = {
        {"MaritimoNumPermisoSCT", QString(30, 'p'), ""},
        {"MaritimoNumPermisoSCT", QString(31, 'p'), "«Caja» admite hasta 30 caracteres"},
        {"NumPermisoSCT", QString(50, 'p'), ""},
        {"AereoNumPermisoSCT", QString(51, 'p'), "«Caja» admite hasta 50 caracteres"},
        {"NumLicencia", QString(16, 'L'), ""},
        {"NumLicencia", QString(17, 'L'), "«Caja» admite hasta 16 caracteres"},
        {"EmisorNombre", QString(254, 'n'), ""},
        {"EmisorNombre", QString(255, 'n'), "«Caja» admite hasta 254 caracteres"},
        {"PolizaRespCivil", QString(29, 'q') + emoji, ""},
        {"PolizaRespCivil", QString(30, 'q') + emoji, "«Caja» admite hasta 30 caracteres y «" + QString(30, 'q') + emoji + "» tiene 31."},
        {"NombreAseg", "Seguros" + nbsp + "del Golfo", ""},
        {"Rfc", "CACX7605101P8" + nbsp,
         "«Caja» admite hasta 13 caracteres y «CACX7605101P8" + nbsp + "» (lleva un espacio duro U+00A0 al final)"},
        {"Rfc", "CACX76051" + nbsp + "P8",
         "El valor «CACX76051" + nbsp + "P8» (lleva un espacio duro U+00A0 en la posición 10) de «Caja» no tiene la forma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        const QString fault = SatTextFault(c.typed, "Caja", c.field);
        if (c.fault.isEmpty()) EXPECT_EQ(fault, QString());
        else EXPECT_TRUE(fault.startsWith(c.fault)) << fault.toStdString();
    }
    // The hard space stays where it was typed: it is no blank the SAT collapses.
    EXPECT_EQ(SatText(" Seguros" + nbsp + "del  Golfo ", "NombreAseg"), "Seguros" + nbsp + "del Golfo");
    EXPECT_EQ(SatRfc("cacx7605101p8" + nbsp), "CACX7605101P8" + nbsp);
    EXPECT_EQ(CharacterCount(QString(3, 'a') + emoji), 4);
}

// A measure of a goods line's Dimensiones, wherever it is typed: a whole number of up to
// three digits above 0; empty text and 0 are none.
TEST(TypedTexts, AMeasureIsWhatDimensionesTakes) {
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {{"30", true}, {"999", true}, {"", true}, {"0", true}, {"30.5", false},
                 {"1000", false}, {"-3", false}, {"3x", false}};
    for (const auto& c : cases) {
        const QString fault = SatMeasureFault(c.typed, "Ancho");
        if (c.taken) EXPECT_EQ(fault, QString()) << c.typed;
        else
            EXPECT_TRUE(fault.startsWith(QString::fromUtf8("El valor «%1» de «Ancho» no es una medida").arg(c.typed)))
                << c.typed << ": " << fault.toStdString();
    }
}

// One decimal value carries an amount from the stored digits to the written text: exact
// through sums and products of more digits than a double keeps, rounded half away from zero
// only where asked, written with the decimals asked for, and read from a CFDI's text.
TEST(DecimalNumbers, ADecimalKeepsEveryDigitUntilItIsRounded) {
    const Decimal none;
    const auto read = [](const char* text) { return *Decimal::Read(text); };
    const struct {
        const char* what;
        Decimal value;
        int least;
        const char* text;
    } cases[] = {
        {"a product no double holds", (Decimal::Of(363728.92903, 6) * Decimal::Of(566793, 6)).Rounded(6), 2,
         "206159010871.70079"},
        {"its sum with a cent", (Decimal::Of(363728.92903, 6) * Decimal::Of(566793, 6)).Rounded(6) + read("0.01"), 0,
         "206159010871.71079"},
        {"fourteen digits and six decimals, less a millionth", read("99999999999999.999999") - read("0.000001"), 0,
         "99999999999999.999998"},
        {"a half rounded away from zero", read("2.675").Rounded(2), 0, "2.68"},
        {"a negative half", read("-0.0000005").Rounded(6), 0, "-0.000001"},
        {"under the half", read("2.674999999999").Rounded(2), 0, "2.67"},
        {"carried into the whole", read("99.995").Rounded(2), 2, "100.00"},
        {"a total with its currency's decimals", read("3000"), 2, "3000.00"},
        {"zero is never negative", -read("0.000"), 2, "0.00"},
        {"nothing", none, 0, "0"},
        {"a stored number's digits, not its binary ones", Decimal::Of(0.1 * 3, 6), 0, "0.3"},
        {"a stored number as written", Decimal::Stored(1234.5678915), 0, "1234.5678915"},
        {"a rate", Decimal::Of(0.16, 6), 6, "0.160000"},
        {"a quotient", *read("1").Over(read("3"), 3), 0, "0.333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.Text(c.least), c.text);
    }
    EXPECT_TRUE(read("1.50") == read("1.5"));
    EXPECT_TRUE(read("0.1") < read("0.10000000000000001"));
    EXPECT_EQ(read("206159010871.70079").Number(), 206159010871.70079);
    for (const char* text : {"", "-", ".", "1.2.3", "1e5", "1,000", "0.0000000000000000001", "x1"})
        EXPECT_FALSE(Decimal::Read(text).has_value()) << text;
    EXPECT_FALSE(read("1").Over(none, 2).has_value());
}
