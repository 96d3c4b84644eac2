// A cell reads as the text a spreadsheet shows, in one fixed convention whatever the
// process's locale.
#include "CommaLocale.h"
#include "ExcelFixture.h"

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
        {"date serial", [](Xlsx& x, int r) { x.Date(r, 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0))); }, "05/03/2024"},
        {"date under a built-in style", [](Xlsx& x, int r) { x.Number(r, 1, 45356, "m/d/yyyy"); }, "05/03/2024"},
        {"date and time",
         [](Xlsx& x, int r) { x.Date(r, 1, QDateTime(QDate(2024, 3, 5), QTime(14, 35, 50)), "dd/mm/yyyy hh:mm"); },
         "05/03/2024 14:35:50"},
        {"time alone", [](Xlsx& x, int r) { x.Number(r, 1, 0.5, "hh:mm"); }, "12:00:00"},
        {"number under a quoted d", [](Xlsx& x, int r) { x.Number(r, 1, 45356, "0 \"d\""); }, "45356"},
        {"formula with its number", [](Xlsx& x, int r) { x.Formula(r, 1, "=3*2.5", 7.5); }, "7.5"},
        {"formula with its text", [](Xlsx& x, int r) { x.FormulaText(r, 1, "=\"AB\"&\"C\"", "ABC"); }, "ABC"},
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
    EXPECT_EQ(d, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_TRUE(excel::ReadDateText("5/3/2024 14:35", &d));
    EXPECT_EQ(d, QDateTime(QDate(2024, 3, 5), QTime(14, 35)));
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
