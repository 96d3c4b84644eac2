// Numbers under number, date and time formats in workbooks LibreOffice Calc and Gnumeric
// saved (data/formatos_mostrados_*.xlsx, made by data/cells_shown.sh), each compared with
// the texts both programs show of that file (data/formatos_mostrados_*.calc.txt and
// *.gnumeric.txt): a text column takes the text both show, and refuses, naming why, a
// cell the two show otherwise.
#include <QFile>

#include "ExcelFixture.h"

namespace exceltest {
namespace {

// A program's texts of column A, a row a line ("text|format code").
QStringList shownTexts(const QString& name) {
    QFile f(QStringLiteral(CORVANE_EXCEL_DATA) + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        out << line.section('|', 0, 0);
    return out;
}

// A text as the SAT reads it: blanks at the ends dropped, those inside collapsed; and
// Gnumeric's minus sign (U+2212) the minus it stands for.
QString satText(QString text) { return text.replace(QChar(0x2212), '-').simplified(); }

TEST(ExcelPrograms, ATextColumnTakesWhatBothProgramsShowOrRefusesTheCell) {
    // Rows whose text both programs show and the import must take: a date's, a time's, a
    // number's under a text section, a section a condition chooses, a fraction they agree on.
    const QMap<int, QString> taken = {{1, "2023-03-15"},    {3, "20230315"},     {5, "36:00"},
                                      {9, "F20230315"},     {13, "15/03/2023 14:30"},
                                      {20, "2023-03-15"},   {21, "12:00:00.43"}, {31, "54:00:00"},
                                      {37, "1234"},         {38, "1234"},        {43, "555-1234"},
                                      {44, "(555) 123-4567"}, {46, "alto"},      {58, "76,000"},
                                      {59, "7.60E+04"},     {61, "3"},           {66, "1 1/2"}};
    // Rows both show alike that the import refuses all the same: names of months and days,
    // which each program writes in its own language; a. m./p. m.
    const QList<int> named = {2, 4, 23, 27, 36};
    for (const QString saved : {"formatos_mostrados_libreoffice", "formatos_mostrados_gnumeric"}) {
        const QString book = saved + ".xlsx";
        const QStringList calc = shownTexts(saved + ".calc.txt"), gnumeric = shownTexts(saved + ".gnumeric.txt");
        ASSERT_EQ(calc.size(), gnumeric.size());
        ASSERT_GT(calc.size(), 150);
        auto workbook = excel::OpenWorkbook(QStringLiteral(CORVANE_EXCEL_DATA) + "/" + book);
        int agreed = 0, took = 0;
        for (int row = 1; row <= calc.size(); ++row) {
            const excel::CellValue cell = workbook->Cell(row, 1);
            const QString code = workbook->CellText(row, 2), a = satText(calc[row - 1]), b = satText(gnumeric[row - 1]);
            SCOPED_TRACE(QString("%1, row %2: %3 under '%4' shows '%5' and '%6'; read '%7' (%8)")
                             .arg(book)
                             .arg(row)
                             .arg(cell.text, code, a, b, cell.shown, cell.unshown)
                             .toStdString());
            ASSERT_TRUE(cell.number);
            // Exactly one of a text and a reason.
            EXPECT_NE(cell.shown.isEmpty(), cell.unshown.isEmpty());
            if (a == b) ++agreed;
            if (cell.shown.isEmpty()) {
                EXPECT_FALSE(taken.contains(row));
                continue;
            }
            ++took;
            // Never a text one of the programs does not show.
            EXPECT_EQ(satText(cell.shown), a);
            EXPECT_EQ(satText(cell.shown), b);
            if (taken.contains(row)) EXPECT_EQ(cell.shown, taken.value(row));
            EXPECT_FALSE(named.contains(row));
        }
        // Most of what both show alike is taken (the rest: names, near ties of fractions).
        EXPECT_GT(took, agreed * 3 / 4) << book.toStdString();
    }
}

}  // namespace
}  // namespace exceltest
