// Workbook cells read as a spreadsheet user in Mexico writes them, and a cell that does
// not read failing only its own waybill, named by sheet, row, column and text.
#include "ExcelFixture.h"
#include "ExcelMappers.h"
#include "ExcelValues.h"

namespace exceltest {
namespace {

// Each header text is three parts joined by '|' (section, group, field), written into sheet rows 1
// to 3, so data rows start at row 4.
const QString O = "Ubicaciones|Ubicacion Origen|", M = "Mercancias|Mercancia|";
// Columns A to G.
const QStringList kHeader = {"Documento|General|ID", O + "Fecha Salida", O + "Hora Salida", M + "Cantidad",
                             M + "PesoEnKg", M + "NumPiezas", M + "Descripcion"};

// One case is one waybill row whose single cell `field` holds `text`; `read` pulls the parsed
// value back out of the document built from that row.
struct Reading {
    const char* name;
    QString field;  // header column the case writes
    QString text;
    std::function<QString(clsCartaPorte&)> read;
    QString expected;  // the reading, or the failure message after "Hoja 'Plantilla', fila N"
};

// Formats to the minute, so a case read with it ignores seconds; cases that test seconds use
// whenToTheSecond, whose expected texts take the form "2024-03-05 08:30:15".
QString when(clsCartaPorte& d) { return d.Ubicaciones()->Item(1)->FechaHoraSalidaLlegada.toString("yyyy-MM-dd HH:mm"); }
QString whenToTheSecond(clsCartaPorte& d) { return corvane::DateToSql(d.Ubicaciones()->Item(1)->FechaHoraSalidaLlegada); }
// Fifteen significant digits keep 12345678.125 whole; Qt's default of six would print
// "1.23457e+07".
QString quantity(clsCartaPorte& d) { return QString::number(d.Mercancias()->Item(1)->Cantidad, 'g', 15); }
QString weight(clsCartaPorte& d) { return QString::number(d.Mercancias()->Item(1)->PesoEnKg, 'g', 15); }
// The piece count lives on the goods' detail, not on the goods line itself.
QString pieces(clsCartaPorte& d) { return QString::number(d.Mercancias()->Item(1)->DetalleMercancia()->NumPiezas); }

TEST_F(ExcelTest, CellsReadAsTheyAreWrittenInMexico) {
    // Every hour case sits on the base row's date 05/03/2024, which is why its expected reading
    // starts with 2024-03-05.
    const std::vector<Reading> cases = {
        {"one-digit hour", O + "Hora Salida", "8:30", when, "2024-03-05 08:30"},
        {"one-digit hour with seconds", O + "Hora Salida", "8:30:15", whenToTheSecond, "2024-03-05 08:30:15"},
        {"the last second of the day", O + "Hora Salida", "23:59:59", whenToTheSecond, "2024-03-05 23:59:59"},
        {"date and time in one cell", O + "Fecha Salida", "05/03/2024 08:30:45", whenToTheSecond, "2024-03-05 08:30:45"},
        {"hour with PM", O + "Hora Salida", "8:30 PM", when, "2024-03-05 20:30"},
        {"hour with p. m.", O + "Hora Salida", "8:30 p. m.", when, "2024-03-05 20:30"},
        {"midnight with a.m.", O + "Hora Salida", "12:15 a.m.", when, "2024-03-05 00:15"},
        {"two-digit hour", O + "Hora Salida", "08:30", when, "2024-03-05 08:30"},
        {"short date, two-digit year", O + "Fecha Salida", "05/03/24", when, "2024-03-05 00:00"},
        {"date with dashes, day first", O + "Fecha Salida", "5-3-2024", when, "2024-03-05 00:00"},
        {"date with points", O + "Fecha Salida", "05.03.2024", when, "2024-03-05 00:00"},
        {"year first", O + "Fecha Salida", "2024-03-05", when, "2024-03-05 00:00"},
        {"thousands separator", M + "Cantidad", "1,234.50", quantity, "1234.5"},
        {"thousands and millions", M + "PesoEnKg", "12,345,678.125", weight, "12345678.125"},
        {"plain decimal", M + "PesoEnKg", "0.5", weight, "0.5"},
        {"whole number", M + "NumPiezas", "1,200", pieces, "1200"},
        {"hour that is no hour", O + "Hora Salida", "8:3x", when,
         ", columna C 'Hora Salida' (Ubicaciones / Ubicacion Origen): el texto '8:3x' no es una hora."},
        {"hour past the day", O + "Hora Salida", "25:10", when, ", columna C 'Hora Salida' "
                                                                "(Ubicaciones / Ubicacion Origen): el texto '25:10' no es una hora."},
        {"date that does not exist", O + "Fecha Salida", "31/02/2024", when,
         ", columna B 'Fecha Salida' (Ubicaciones / Ubicacion Origen): el texto '31/02/2024' no es una fecha."},
        {"date serial written as text", O + "Fecha Salida", "45356", when,
         ", columna B 'Fecha Salida' (Ubicaciones / Ubicacion Origen): el texto '45356' no es una fecha: son dígitos "
         "escritos como texto; escriba la fecha como dd/mm/aaaa."},
        {"month first", O + "Fecha Salida", "03/25/2024", when,
         ", columna B 'Fecha Salida' (Ubicaciones / Ubicacion Origen): el texto '03/25/2024' no es una fecha."},
        {"decimal comma", M + "Cantidad", "1,23", quantity,
         ", columna D 'Cantidad' (Mercancias / Mercancia): el texto '1,23' no es un número: la coma solo separa miles "
         "(1,250.5); escriba los decimales con punto."},
        // Three digits after the comma, but no thousands before it.
        {"decimal comma after a zero", M + "Cantidad", "0,500", quantity,
         ", columna D 'Cantidad' (Mercancias / Mercancia): el texto '0,500' no es un número: la coma solo separa miles "
         "(1,250.5); escriba los decimales con punto."},
        {"negative decimal comma", M + "PesoEnKg", "-0,250", weight,
         ", columna E 'PesoEnKg' (Mercancias / Mercancia): el texto '-0,250' no es un número: la coma solo separa miles "
         "(1,250.5); escriba los decimales con punto."},
        {"word for a weight", M + "PesoEnKg", "mucho", weight,
         ", columna E 'PesoEnKg' (Mercancias / Mercancia): el texto 'mucho' no es un número."},
        {"pieces out of range", M + "NumPiezas", "99999999999", pieces,
         ", columna F 'NumPiezas' (Mercancias / Mercancia): el texto '99999999999' no cabe en un número entero."},
    };
    QList<Row> rows;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The base row makes each case a complete waybill: its own ID, a departure date, a
        // quantity and a description.
        Row r{{"ID", QString::number(i + 1)}, {O + "Fecha Salida", "05/03/2024"}, {M + "Cantidad", "1"},
              {M + "Descripcion", "Cajas"}};
        // Inserting replaces the base value for the same column, so a case on Fecha Salida or
        // Cantidad is read with its own text rather than the default.
        r.insert(cases[i].field, cases[i].text);
        rows << r;
    }
    QMap<QString, QString> fallidos;
    // fallidos collects one failure text per document key; a document that reads cleanly gets no
    // entry.
    auto docs = read(kHeader, rows, &fallidos);
    ASSERT_TRUE(docs);
    // Failing cases are still documents in the result, so case i is always document i + 1.
    ASSERT_EQ(docs->Count(), int(cases.size()));  // a failing waybill does not stop the others
    for (size_t i = 0; i < cases.size(); ++i) {
        const Reading& c = cases[i];
        SCOPED_TRACE(c.name);
        // Item(int) counts from 1, matching the IDs 1..n written above.
        auto doc = docs->Item(int(i) + 1);
        const QString key = doc->Key;
        if (c.expected.startsWith(", columna")) {
            // Case i is on sheet row i + 4; for example "hour that is no hour" is case 16, so its
            // message begins "Hoja 'Plantilla', fila 20" and continues with column C.
            EXPECT_EQ(fallidos.value(key), QString("Hoja 'Plantilla', fila %1").arg(i + 4) + c.expected);
        } else {
            EXPECT_FALSE(fallidos.contains(key)) << fallidos.value(key).toStdString();
            EXPECT_EQ(c.read(*doc), c.expected);
        }
    }
    // A cell that does not read must not interrupt the run with a message box.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());  // the reasons go to the list, not to boxes
}

// A departure keeps the seconds its cells state, as a time written, a time of day, or a
// date-time in one cell, in a workbook of either format.
TEST_F(ExcelTest, ADepartureKeepsTheSecondsItsCellsState) {
    const struct {
        const char* name;
        // Column A takes the ID and columns D and E the quantity and description, written by the
        // loop below.
        std::function<void(Xlsx&, int row)> write;  // columns B (date) and C (hour)
        const char* stored;
    } cases[] = {
        {"an hour written", [](Xlsx& x, int r) { x.Text(r, 2, "05/03/2024"); x.Text(r, 3, "08:30:45"); },
         "2024-03-05 08:30:45"},
        {"a time of day", [](Xlsx& x, int r) {
             x.Date(r, 2, corvane::CivilDateTime(QDate(2024, 3, 5)));
             // A time of day is a fraction of a day: 86399 / 86400 ≈ 0.99998843 must read back as
             // 23:59:59, not round up to the next midnight.
             x.Number(r, 3, (23 * 3600 + 59 * 60 + 59) / 86400.0, "hh:mm:ss");
         },
         "2024-03-05 23:59:59"},
        {"a date-time in one cell", [](Xlsx& x, int r) {
             // Date and time share column B here, and column C stays empty.
             x.Date(r, 2, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), "dd/mm/yyyy hh:mm:ss");
         },
         "2024-03-05 23:59:59"},
    };
    // Only five columns, so Cantidad and Descripcion are columns 4 and 5 in the loop below.
    const QStringList header = {"Documento|General|ID", O + "Fecha Salida", O + "Hora Salida", M + "Cantidad",
                                M + "Descripcion"};
    // The same cases are written once as .xlsx (empty mode) and once with "--xls", each to its own
    // file.
    for (const QString mode : {"", "--xls"}) {
        SCOPED_TRACE(mode.toStdString());
        Xlsx x(file(mode.isEmpty() ? "segundos.xlsx" : "segundos.xls"), mode);
        for (int c = 0; c < header.size(); ++c)
            for (int r = 0; r < 3; ++r) x.Text(r + 1, c + 1, header[c].split('|').value(r));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const int r = int(i) + 4;
            x.Text(r, 1, QString::number(i + 1));
            cases[i].write(x, r);
            x.Text(r, 4, "1");
            x.Text(r, 5, "Cajas");
        }
        // Reads the saved workbook directly with LeerCartaPortes, not through the fixture's read,
        // so each file format is parsed as written.
        auto book = excel::OpenWorkbook(x.Save());
        QMap<QString, QString> fallidos;
        auto docs = excel::LeerCartaPortes(*book, &fallidos);
        ASSERT_TRUE(docs);
        ASSERT_EQ(docs->Count(), int(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].name);
            // Any failure in any row fails every case, since the map is not keyed by case here.
            EXPECT_TRUE(fallidos.isEmpty()) << fallidos.values().join("; ").toStdString();
            EXPECT_EQ(whenToTheSecond(*docs->Item(int(i) + 1)), cases[i].stored);
        }
    }
}

TEST(ExcelValues, TextsThatAreRefusedRatherThanGuessed) {
    double d = 0;
    // Refused because a comma could be a decimal comma: before other than three digits, or after a
    // lone zero ("0,500", "-0,250", "01,000"); a European "1.234,50", a space-grouped "12 345", a
    // currency sign and the empty text are refused as well.
    for (const char* t : {"1,23", "1,2345", ",123", "1.234,50", "12 345", "$100", "", "0,500", "-0,250", "01,000"})
        EXPECT_FALSE(excel::ReadNumberText(t, &d)) << t;
    QDateTime when;
    // Refused: mixed separators, no year, a bare "0", 31 April, month 13 with the year first, a
    // word, and a valid date whose time does not read.
    for (const char* t : {"05/03-2024", "5/3", "0", "31/04/2024", "2024/13/01", "mañana", "05/03/2024 8:3x"})
        EXPECT_FALSE(excel::ReadDateText(t, &when)) << t;
    EXPECT_TRUE(excel::ReadDateText("05/03/1999 16:45", &when));
    EXPECT_EQ(when, corvane::CivilDateTime(QDate(1999, 3, 5), QTime(16, 45)));
    // A two-digit year of 30 lands in 1930, while "05/03/24" above reads as 2024.
    EXPECT_TRUE(excel::ReadDateText("1/1/30", &when));
    EXPECT_EQ(when.date(), QDate(1930, 1, 1));
    QTime time;
    // A 12-hour marker refuses hour 13 and hour 0; "8:60" has no such minute; a bare "8" lacks a
    // marker; "ocho" is a word.
    for (const char* t : {"13:00 PM", "0:30 a.m.", "8:60", "8", "ocho"}) EXPECT_FALSE(excel::ReadTimeText(t, &time)) << t;
    // 0.75 × 24 h = 18 h, so 18:00.
    EXPECT_TRUE(excel::ReadTimeText("0.75", &time));  // a time as the serial fraction of a day
    EXPECT_EQ(time, QTime(18, 0));
    // With a marker, a bare hour is accepted: 8 PM is 20:00.
    EXPECT_TRUE(excel::ReadTimeText("8 PM", &time));
    EXPECT_EQ(time, QTime(20, 0));
}

// Rows 4 and 5 are both waybill 7; row 4's quantity "abc" fails it, and row 6 starts waybill 8.
TEST_F(ExcelTest, AFailedWaybillKeepsItsLaterRowsAndTheNextWaybillIsRead) {
    QMap<QString, QString> fallidos;
    auto docs = read(kHeader,
                     {{{"ID", "7"}, {M + "Cantidad", "abc"}, {M + "Descripcion", "A"}},
                      {{"ID", "7"}, {M + "Cantidad", "2"}, {M + "Descripcion", "B"}},
                      {{"ID", "8"}, {M + "Cantidad", "3"}, {M + "Descripcion", "C"}}},
                     &fallidos);
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), 2);
    EXPECT_EQ(fallidos.keys(), QStringList({"ID7"}));
    // Once its first row fails, waybill 7 takes none of its goods, not even row 5's valid quantity
    // 2.
    EXPECT_EQ(docs->Item("ID7")->Mercancias()->Count(), 0);  // its second row is not read into it
    EXPECT_EQ(docs->Item("ID8")->Mercancias()->Item(1)->Cantidad, 3);
}

TEST_F(ExcelTest, AnIdThatIsNoNumberEndsTheReadNamingItsRow) {
    // An ID that is not a number throws and ends the whole read, unlike a bad cell, which fails
    // only its own waybill.
    try {
        read(kHeader, {{{"ID", "1"}, {M + "Descripcion", "A"}}, {{"ID", "uno"}, {M + "Descripcion", "B"}}});
        ADD_FAILURE() << "read";
    } catch (const corvane::RuntimeError& e) {
        // "uno" is the second data row, so sheet row 5, column A.
        EXPECT_TRUE(e.Description().startsWith("Hoja 'Plantilla', fila 5, columna A 'ID' (Documento / General): "))
            << e.Description().toStdString();
        EXPECT_TRUE(e.Description().contains("'uno'"));
    }
}

}  // namespace
}  // namespace exceltest
