// A cell reads as the text a spreadsheet shows, in one fixed convention whatever the
// process's locale.
#include "CommaLocale.h"
#include "ExcelFixture.h"
#include "HostileBooks.h"

namespace exceltest {
namespace {

using excel::OpenWorkbook;

struct CellCase {
    const char* name;
    std::function<void(Xlsx&, int r)> write;
    QString expected;
};

TEST_F(ExcelTest, CellTextsOfAnXlsx) {
    const std::vector<CellCase> cases = {
        {"integer", [](Xlsx& x, int r) { x.Number(r, 1, 12); }, "12"},
        {"integer formatted with decimals", [](Xlsx& x, int r) { x.Number(r, 1, 1010101, "0.00"); }, "1010101"},
        {"decimal", [](Xlsx& x, int r) { x.Number(r, 1, 2.5); }, "2.5"},
        {"negative decimal", [](Xlsx& x, int r) { x.Number(r, 1, -0.125); }, "-0.125"},
        {"date serial", [](Xlsx& x, int r) { x.Date(r, 1, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(0, 0))); }, "05/03/2024"},
        {"date under a built-in style", [](Xlsx& x, int r) { x.Number(r, 1, 45356, "m/d/yyyy"); }, "05/03/2024"},
        {"date and time",
         [](Xlsx& x, int r) { x.Date(r, 1, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(14, 35, 50)), "dd/mm/yyyy hh:mm"); },
         "05/03/2024 14:35:50"},
        {"time alone", [](Xlsx& x, int r) { x.Number(r, 1, 0.5, "hh:mm"); }, "12:00:00"},
        {"number under a quoted d", [](Xlsx& x, int r) { x.Number(r, 1, 45356, "0 \"d\""); }, "45356"},
        {"shared string, trimmed", [](Xlsx& x, int r) { x.Text(r, 1, "  Querétaro  "); }, "Querétaro"},
        {"rich text", [](Xlsx& x, int r) { x.Rich(r, 1, "Av. ", "Juárez"); }, "Av. Juárez"},
        {"boolean", [](Xlsx& x, int r) { x.Bool(r, 1, true); }, "VERDADERO"},
        {"empty", [](Xlsx&, int) {}, ""},
    };
    corvane::test::CommaLocale comma;  // a decimal comma must not leak into the texts
    Xlsx x(file("cells.xlsx"));
    for (size_t i = 0; i < cases.size(); ++i) cases[i].write(x, int(i) + 1);
    auto book = OpenWorkbook(x.Save());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(book->CellText(int(i) + 1, 1), cases[i].expected) << cases[i].name;
    EXPECT_EQ(book->CellText(1, 2), "");      // beside the data
    EXPECT_EQ(book->CellText(5000, 300), "");  // past the sheet
}

// The workbook's XML escapes characters as "_xHHHH_" (and an underscore that would start
// one as "_x005F_"), in shared, inline and formula texts alike.
TEST_F(ExcelTest, EscapedCharactersReadAsTheFormatSays) {
    const struct {
        const char* name;
        QString written, expected;
    } cases[] = {
        {"carriage return", "Calle 5_x000D_\nInterior 2", "Calle 5\r\nInterior 2"},
        {"tab", "Caja_x0009_grande", "Caja\tgrande"},
        {"an escaped underscore", "Ref_x005F_x000D_", "Ref_x000D_"},
        {"lower-case digits", "Acci_x00f3_n", "Acción"},
        {"three digits are no escape", "_x00D_", "_x00D_"},
        {"an underscore alone", "A_B_x", "A_B_x"},
    };
    QString strings, body;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const int r = i + 1;
        strings += "<si><t>" + cases[i].written + "</t></si>";
        body += QString("<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>%2</v></c>").arg(r).arg(i) +
                cell("", QString("B%1").arg(r), cases[i].written) +
                QString("<c r=\"C%1\" t=\"str\"><f>X</f><v>%2</v></c></row>").arg(r).arg(cases[i].written);
    }
    Extras extras;
    extras.sharedStrings = strings;
    const QString path = file("escapes.xlsx");
    auto book = OpenWorkbook(RunWriter({"--package", path}, packageSpec("", body, QString(), 0, extras), path));
    for (int i = 0; i < int(std::size(cases)); ++i)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(book->CellText(i + 1, c), cases[i].expected) << cases[i].name << ", column " << c;
}

TEST(ExcelFormats, DateFormatsAreToldApart) {
    struct F {
        int id;
        const char* code;
        bool date;
    } cases[] = {{14, "", true},        {22, "", true},        {46, "", true},           {0, "", false},
                 {2, "", false},        {164, "dd/mm/yyyy", true}, {164, "[h]:mm", true}, {164, "0.00E+00", false},
                 {164, "General", false}, {164, "#,##0 \"días\"", false}, {164, "[Red]0.00", false},
                 {164, "yyyy\\-mm", true}, {164, "@", false}};
    for (const F& f : cases) EXPECT_EQ(excel::IsDateFormat(f.id, f.code), f.date) << f.id << " " << f.code;
}

// A number under a format code is the text a spreadsheet shows, its blanks at both ends
// left out; each expected text is what LibreOffice Calc shows for that number and code
// (Gnumeric shows the same but for blanks inside and a minus of its own). A code
// whose text programs or column widths decide otherwise gives no text, and says why.
TEST(ExcelFormats, ANumberIsTheTextItsFormatShows) {
    struct Case {
        const char* code;
        double number;
        QString expected;  // or, after "!", a part of why no text can be given
    };
    const Case cases[] = {
        // Texts between the digits stand where the code writes them, the digits filled from
        // the right, the first placeholder taking those left over.
        {"000-000", 1234, "001-234"},
        {"000-000", 123456, "123-456"},
        {R"(000\-000)", 987654, "987-654"},
        {R"(000\-000\-000)", 123456789, "123-456-789"},
        {"0000-00-00", 20241231, "2024-12-31"},
        {"0-0", 123456789012, "12345678901-2"},
        {"#-#-#", 5, "--5"},
        {R"("N"0-0)", -1234, "-N123-4"},
        {R"(0 "x" 0)", 5, "0 x 5"},
        {"0_)0", 5, "0 5"},
        {"0?0", 5, "0 5"},
        {"???", 5, "5"},
        {"?,??0", 12345, "12,345"},
        {"0-0,000", 12345, "1-2,345"},
        {"#,##0.00-0", 5, "5.00-0"},
        // Decimals: "?" pads with a blank, "#" with nothing, a zero that a digit follows shows.
        {"0.0??", 1.5, "1.5"},
        {"0.0??", 0, "0.0"},
        {"0.#0", 1.5, "1.50"},
        {"#.00", 0.5, ".50"},
        {R"(0.00,,"M")", 1234567, "1.23M"},
        {"[$€-80A]0", 5, "€5"},
        {"#,##0_);(#,##0)", -5, "(5)"},
        {R"(General" kg")", 1234, "1234 kg"},
        {R"(0;-0;"cero")", 0, "cero"},
        {R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))", 1234, "1,234"},
        {R"(0.0E+0" m")", 1234, "1.2E+3 m"},
        {"##0.0E+0", 0.5, "500.0E-3"},
        {"##0.0E+0", 999.96, "1.0E+3"},
        {"0.00E+00", -0.000123, "-1.23E-04"},
        // Fractions: the nearest one with the denominator's digits, or the denominator given.
        {"# ?/?", 1.5, "1 1/2"},
        {R"(# ??/??)", 1.5, "1  1/2"},
        {"?/?", 1.5, "3/2"},
        {"# ?/8", 1.5, "1 4/8"},
        {"?/8", 0.5, "4/8"},
        {"# ?/?", 0.5, "1/2"},
        {"# ?/?", -0.5, "!escribe el signo de una fracción sin entero"},
        {"?/?", -0.5, "!escribe el signo de una fracción sin entero"},
        {"# ?/?", -1.5, "-1 1/2"},
        {"#,##0 ?/?", -0.02, "!muestra como cero un número negativo"},
        {"# ?/?", 2, "2"},
        {"# ?/?", 1.99, "2"},
        {"# ?/?", 0, "0"},
        {"?/?", 0, "0/1"},
        {"?/?", 2, "2/1"},
        {"# ?/?", 0.35, "1/3"},
        // Where programs choose the fraction each its own way (2/7 and 1/4), or as near a
        // tie as a double tells (0.3: 2/7 or 1/3), no one text is known.
        {"# ?/?", 0.27, "!muestra para este número una fracción que no todos los programas eligen igual"},
        {"# ?/?", 0.3, "!muestra para este número una fracción que no todos los programas eligen igual"},
        {R"(# ???/???)", 3.14159265358979, "3  16/113"},
        {"# ?/00", 1.5, "1 1/02"},
        {"000/000", 1.5, "003/002"},
        {R"(# ??/16)", 1.25, "1  4/16"},
        {"0 0/0", 12.5, "12 1/2"},
        {"#,##0 ?/?", 1234.5, "1,234 1/2"},
        {R"(# ?/?" kg")", 2, "2     kg"},
        {"# 0/?", 3, "3 0/1"},
        // Texts the sheet decides otherwise.
        {"*-0", 5, "!rellena la celda con '-' según el ancho de la columna"},
        {R"("A"* 0)", 5, "!rellena con blancos según el ancho de la columna"},
        // A condition chooses the section alike in every program for a number from zero up;
        // a text section ("@") shows no number.
        {R"([<1000]0;"alto")", 1234, "alto"},
        {"[<=9999999]###-####;(###) ###-####", 5551234, "555-1234"},
        {"[<=9999999]###-####;(###) ###-####", 5551234567, "(555) 123-4567"},
        {R"([<0]"neg "0;[=0]"cero";0)", 0, "cero"},
        {R"([>10]"big "0)", 5, "!elige la sección que lo muestra por condiciones que no todos los programas leen igual"},
        {R"([>10]"big "0;General)", 5, "!elige la sección que lo muestra por condiciones"},
        {R"([<=9999999]###-####;(###) ###-####)", -5, "!elige la sección que lo muestra por una condición, y un número negativo"},
        {R"(@" kg")", 1234, "1234"},
        {R"("PZ-"@)", 1234, "1234"},
        {R"(0.00;@" kg")", -1234, "-1234.00"},
        {"[DBNum1]0", 5, "!lleva el código [DBNum1]"},
        {"0.##", 1, "!muestra el punto decimal sin cifras detrás"},
        {"#,##0.##", 1234, "!muestra el punto decimal sin cifras detrás"},
        {"0.#?", 1, "!deja sin cifra un decimal «#» antes de otro que sí la muestra"},
        {"#", 0, "!no muestra ninguna cifra de este número"},
        {"?", 0, "!no muestra ninguna cifra de este número"},
        {"0;-0;;@", 0, "!no muestra nada para este número"},
        {"#,##0-000", 1234567, "!separa los miles en el lugar de un texto"},
        {R"(0" "?/?)", 1.5, "!es una fracción de una forma"},
        {"# ?/?%", 1.5, "!es una fracción de una forma"},
        {"0.0/0", 1.5, "!es una fracción de una forma"},
        {"# ?/??????", 1.5, "!pide un denominador de más de 5 cifras"},
        {"# ?/8", 0.1875, "!pide fracciones de denominador 8, y este número queda justo entre dos de ellas"},
        {"# ?/0", 3, "!muestra la fracción de un número entero de un modo que cada programa escribe distinto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + QString::number(c.number, 'g', 17).toStdString());
        bool exact = false;
        QString fault;
        const QString shown = excel::ShownNumberText(c.number, QString::fromUtf8(c.code), &exact, &fault);
        EXPECT_TRUE(exact);
        if (c.expected.startsWith('!')) {
            EXPECT_EQ(shown, QString());
            EXPECT_TRUE(fault.startsWith(QString("su formato '%1' ").arg(QString::fromUtf8(c.code))) &&
                        fault.contains(c.expected.mid(1)))
                << fault.toStdString();
        } else {
            EXPECT_EQ(shown, c.expected);
            EXPECT_EQ(fault, QString());
        }
    }
    // Excel's built-in fractions (12, 13), which Gnumeric writes too, and accounting formats
    // (41 to 44) have no code in the file.
    const auto builtIn = [](int id, double number) {
        return excel::NumberLook::Of(id, QHash<int, QString>()).Cell(number, false);
    };
    EXPECT_EQ(builtIn(12, 1.5).shown, "1 1/2");
    EXPECT_EQ(builtIn(13, 1234.5).shown, "1234  1/2");
    EXPECT_EQ(builtIn(41, 1234).shown, "1,234");
    EXPECT_TRUE(builtIn(42, 1234).unshown.contains("rellena con blancos")) << builtIn(42, 1234).unshown.toStdString();
}

// A date cell the file writes as a date (t="d") under a date format is shown as the format
// shows it, as a date saved as its number is; its value is the date it states.
TEST_F(ExcelTest, ADateCellIsShownAsItsFormatShowsIt) {
    Extras extras;
    extras.styles = "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/><numFmt numFmtId=\"165\" "
                    "formatCode=\"dddd\"/></numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                    "<xf numFmtId=\"165\"/></cellXfs>";
    const struct {
        const char* style;
        QString shown, unshown;  // what a text column takes, or a part of why it can not
    } cases[] = {{"1", "2023-03-15", ""}, {"2", "", "escribe el nombre del mes o del día"}, {"0", "", ""}};
    QString body;
    for (int i = 0; i < int(std::size(cases)); ++i)
        body += QString("<row r=\"%1\"><c r=\"A%1\" t=\"d\" s=\"%2\"><v>2023-03-15T00:00:00</v></c></row>")
                    .arg(i + 1)
                    .arg(cases[i].style);
    const QString path = file("fechas.xlsx");
    auto book = OpenWorkbook(RunWriter({"--package", path}, packageSpec("", body, QString(), 0, extras), path));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].style);
        const excel::CellValue cell = book->Cell(i + 1, 1);
        EXPECT_EQ(cell.text, "15/03/2023");
        EXPECT_EQ(cell.shown, cases[i].shown);
        EXPECT_EQ(cell.unshown.isEmpty(), cases[i].unshown.isEmpty());
        EXPECT_TRUE(cell.unshown.contains(cases[i].unshown)) << cell.unshown.toStdString();
    }
}

TEST(ExcelDates, DateTextsOfTheFixedConvention) {
    QDateTime d;
    EXPECT_TRUE(excel::ReadDateText("05/03/2024", &d));
    EXPECT_EQ(d, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_TRUE(excel::ReadDateText("5/3/2024 14:35", &d));
    EXPECT_EQ(d, corvane::CivilDateTime(QDate(2024, 3, 5), QTime(14, 35)));
    EXPECT_TRUE(excel::ReadDateText("2024-03-05", &d));
    EXPECT_FALSE(excel::ReadDateText("31/02/2024", &d));
    EXPECT_FALSE(excel::ReadDateText("mañana", &d));
    EXPECT_FALSE(excel::ReadDateText("", &d));
}

TEST_F(ExcelTest, FilesThatAreNoWorkbookFailWithTheirName) {
    QFile f(file("notas.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Esto no es un libro");
    f.close();
    for (const QString& path : {file("notas.xlsx"), file("falta.xlsx")}) {
        try {
            OpenWorkbook(path);
            ADD_FAILURE() << "opened " << path.toStdString();
        } catch (const corvane::RuntimeError& e) {
            EXPECT_TRUE(e.Description().contains(path)) << e.Description().toStdString();
        }
    }
}

}  // namespace
}  // namespace exceltest
