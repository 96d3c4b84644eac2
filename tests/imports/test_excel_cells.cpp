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
