// An .xls is read by the import's own reader: each text, table and record as far as the
// file holds it and never past it, whatever the lengths the file states; what does not
// read is refused saying why. Worth running under valgrind and the sanitizer build too:
// a reader that trusted the stated lengths read other records' bytes, or memory the file
// never filled.
#include "ExcelFixture.h"
#include "HostileBooks.h"

namespace exceltest {
namespace {

// Cell C4 of the workbook (the template's "Descripcion" of its record), or "Rechazado: "
// and the reason.
QString descripcion(const QString& path) {
    try {
        return excel::OpenWorkbook(path)->CellText(4, 3);
    } catch (const corvane::RuntimeError& e) {
        return "Rechazado: " + e.Description().replace(path, "<libro>");
    }
}

QByteArray sst(const QList<QByteArray>& texts) {
    QByteArray body = Le(quint64(texts.size()), 4) + Le(quint64(texts.size()), 4);
    for (const QByteArray& t : texts) body += t;
    return BiffRecord(0x00FC, body);
}
QByteArray sharedCell(int row, int column, int index) {
    return BiffRecord(0x00FD, Le(quint64(row), 2) + Le(quint64(column), 2) + Le(15, 2) + Le(quint64(index), 4));
}

TEST_F(ExcelTest, AnXlsIsReadAsFarAsItHoldsEachTextAndNeverPast) {
    const QByteArray longer(200, 'Z'), format(300, 'Y');
    struct Case {
        const char* name;
        QByteArray globals, cells;
        QString expected;
        bool biff5 = false;
    };
    const Case cases[] = {
        // A longer record before leaves its bytes where a reader keeps the records.
        {"a cell's text that states more characters than its record holds", {},
         BiffLabel(3, 5, BiffText(longer)) + BiffLabel(3, 2, BiffText("Cajas", 40)), "Cajas"},
        {"the same in two bytes a character", {},
         BiffLabel(3, 5, BiffText(longer, -1, true)) + BiffLabel(3, 2, BiffText("Cajas", 40, true)), "Cajas"},
        {"a shared text that states more characters than the table holds",
         BiffRecord(0x041E, Le(165, 2) + BiffText(format)) + sst({BiffText(longer), BiffText("Cajas", 40)}),
         sharedCell(3, 2, 1), "Cajas"},
        {"a number format that states more characters than its record holds",
         BiffRecord(0x041E, Le(165, 2) + BiffText(format)) + BiffRecord(0x041E, Le(164, 2) + BiffText("000", 40)),
         BiffNumber(3, 2, 14, 17), "014"},
        // Past the records a reader keeps: memory the file never filled.
        {"a cell's text that states 21,247 characters", {}, BiffLabel(3, 2, BiffText("Cajas", 21247)), "Cajas"},
        {"a number format that states 21,247 characters in two bytes each",
         BiffRecord(0x041E, Le(164, 2) + BiffText("000", 21247, true)), BiffNumber(3, 2, 14, 17), "014"},
        {"an Excel 95 text that states more characters than its record holds", {},
         BiffLabel(3, 5, BiffText(longer, -1, false, true)) + BiffLabel(3, 2, BiffText("Cajas", 40, false, true)),
         "Cajas", true},
        // What the reader reads as a spreadsheet does.
        {"a shared text that goes on in the next record, in two bytes a character there",
         sst({Le(13, 2) + Le(0, 1) + "Cajas "}) + BiffRecord(0x003C, Le(1, 1) + BiffText("grandes", -1, true).mid(3)),
         sharedCell(3, 2, 0), "Cajas grandes"},
        {"an Excel 95 text in its code page", {}, BiffLabel(3, 2, BiffText("Ni\xF1o con \x80", -1, false, true)),
         QString::fromUtf8("Niño con €"), true},
        {"a cell that names a shared text the workbook lacks", sst({BiffText("Cajas")}), sharedCell(3, 2, 7),
         "Rechazado: El libro '<libro>' está dañado: la celda C4 usa el texto compartido 7, que el libro no tiene."},
        {"a workbook encrypted with a password", BiffRecord(0x002F, Le(1, 2) + QByteArray(52, '\x11')), {},
         "Rechazado: El libro '<libro>' está protegido con contraseña. Ábralo en Excel, quite la contraseña (Archivo > "
         "Información > Proteger libro) y guárdelo antes de importarlo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XlsContent book;
        book.globals = c.globals;
        book.cells = XlsTemplateCells(c.biff5) + c.cells;
        book.biff5 = c.biff5;
        const QString path = file(QString("registros%1.xls").arg(&c - cases));
        RunWriter({"--ole", path}, OleInput(XlsStream(book), c.biff5 ? "Book" : "Workbook"), path);
        EXPECT_EQ(descripcion(path), c.expected);
    }
}

}  // namespace
}  // namespace exceltest
