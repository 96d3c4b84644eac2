// An .xls is read by the import's own reader: each text, table and record as far as the
// file holds it and never past it, whatever the lengths the file states; what does not
// read is refused saying why. Worth running under valgrind and the sanitizer build too:
// a reader that trusted the stated lengths read other records' bytes, or memory the file
// never filled.
#include "ExcelFixture.h"
#include "HostileBooks.h"
#include "XlsRecords.h"

#include <limits>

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

namespace exceltest {
namespace {

QByteArray worksheetBof() {
    return BiffRecord(0x0809, Le(0x0600, 2) + Le(0x0010, 2) + Le(0x0DBB, 2) + Le(0x07CC, 2) + Le(0, 4) + Le(6, 4));
}
// A chart's substream inside the sheet: the cached values of its series as cells, the
// point as row and the series as column.
QByteArray chart(const QByteArray& records) {
    return BiffRecord(0x0809, Le(0x0600, 2) + Le(0x0020, 2) + Le(0x0DBB, 2) + Le(0x07CC, 2) + Le(0, 4) + Le(6, 4)) +
           records + BiffRecord(0x000A, {});
}
// A formula whose result is a text, held by the STRING record that follows it.
QByteArray textFormula(int row, int column) {
    return BiffRecord(0x0006, Le(quint64(row), 2) + Le(quint64(column), 2) + Le(15, 2) + Le(0, 6) + Le(0xFFFF, 2) +
                                  Le(0, 2) + Le(0, 4) + Le(0, 2));
}
QByteArray stringRecord(const QByteArray& text) { return BiffRecord(0x0207, text); }
// A CONTINUE record of characters, with their width first.
QByteArray continued(const QByteArray& latin1, bool wide) {
    return BiffRecord(0x003C, Le(wide ? 1 : 0, 1) + BiffText(latin1, -1, wide).mid(3));
}
QByteArray numberFormat(int id, const QByteArray& code) { return BiffRecord(0x041E, Le(quint64(id), 2) + BiffText(code)); }
// A cell format of a built-in number format; put in the globals it is format 0, and the
// template's format 15 is the plain one before it.
QByteArray cellFormat(int numFmtId) { return BiffRecord(0x00E0, Le(0, 2) + Le(quint64(numFmtId), 2) + Le(1, 2) + QByteArray(14, '\0')); }

// The template's stream with `cells` after its record, the globals `globals`.
QByteArray templateStream(const QByteArray& globals, const QByteArray& cells) {
    XlsContent book;
    book.globals = globals;
    book.cells = XlsTemplateCells() + cells;
    return XlsStream(book);
}
// The same, its sheet without its EOF; `next`: another sheet after it, listed as "Hoja2".
QByteArray withoutEof(const QByteArray& cells, const QByteArray& next) {
    const auto entry = [](quint64 at) { return BiffRecord(0x0085, Le(at, 4) + Le(0, 2) + Le(5, 1) + Le(0, 1) + "Hoja2"); };
    QByteArray stream = templateStream(next.isEmpty() ? QByteArray() : entry(0), cells);
    stream.chop(4);
    if (next.isEmpty()) return stream;
    stream = templateStream(entry(quint64(stream.size())), cells);
    stream.chop(4);
    return stream + worksheetBof() + next + BiffRecord(0x000A, {});
}

// What the sheet shows, and only that: a chart's records are not its cells, a formula's
// text is read whole across its records, a number is shown as its format says or refused
// naming its cell; what the file lacks is refused.
TEST_F(ExcelTest, AnXlsSheetIsReadAsItsOwnRecordsShowIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const QString damaged = "Rechazado: El libro '<libro>' está dañado: ";
    struct Case {
        const char* name;
        QByteArray stream;
        QString expected;
    } cases[] = {
        {"a chart after the cell, its cached values at the cell's row and column",
         templateStream({}, BiffLabel(3, 2, BiffText("Cajas")) +
                                chart(BiffNumber(3, 2, 555) + BiffLabel(0, 0, BiffText("Serie")) + BiffNumber(3, 0, 7))),
         "Cajas"},
        {"a chart holding a text at the cell's place", templateStream({}, BiffLabel(3, 2, BiffText("Cajas")) +
                                                                              chart(BiffLabel(3, 2, BiffText("Otro")))),
         "Cajas"},
        {"a sheet that runs into the next one without its EOF",
         withoutEof(BiffLabel(3, 2, BiffText("Cajas")), BiffLabel(3, 2, BiffText("Otra hoja"))),
         damaged + "la hoja 'Plantilla' llega hasta el comienzo de otra sin su registro de fin (EOF)."},
        {"a sheet that ends with the stream without its EOF", withoutEof(BiffLabel(3, 2, BiffText("Cajas")), {}),
         damaged + "la hoja 'Plantilla' termina sin su registro de fin (EOF)."},
        {"a chart that never ends", templateStream({}, chart(BiffNumber(3, 2, 555)).chopped(4) + BiffLabel(3, 2, BiffText("Cajas"))),
         damaged + "la hoja 'Plantilla' termina sin su registro de fin (EOF)."},
        {"a formula's text continued in one byte a character",
         templateStream({}, textFormula(3, 2) + stringRecord(BiffText("Cajas ", 13)) + continued("grandes", false)),
         "Cajas grandes"},
        {"a formula's text continued in two bytes a character, over two records",
         templateStream({}, textFormula(3, 2) + stringRecord(BiffText("Cajas ", 17, true)) + continued("muy ", true) +
                                continued("grandes", false)),
         "Cajas muy grandes"},
        {"a formula's text whose records end before its length",
         templateStream({}, textFormula(3, 2) + stringRecord(BiffText("Cajas ", 13)) + continued("gran", false)),
         damaged + "en la hoja 'Plantilla', el texto que la fórmula de la celda C4 guarda termina antes de los 13 "
                   "caracteres que dice tener."},
        {"NaN under a date format", templateStream(numberFormat(164, "dd/mm/yyyy"), BiffNumber(3, 2, nan, 17)),
         "Rechazado: La celda C4 no contiene un número válido (NaN)"},
        {"infinity under an elapsed-time format", templateStream(numberFormat(164, "[h]:mm"), BiffNumber(3, 2, -inf, 17)),
         "Rechazado: La celda C4 no contiene un número válido (infinito)"},
        {"a number before 1900 under a date format", templateStream(numberFormat(164, "dd/mm/yyyy"), BiffNumber(3, 2, -5, 17)),
         "Rechazado: La celda C4 tiene formato de fecha u hora, pero su número -5 no es ninguna fecha (Excel muestra ####)"},
        {"a number past any time under an elapsed-time format",
         templateStream(numberFormat(164, "[h]:mm"), BiffNumber(3, 2, 1e20, 17)),
         "Rechazado: La celda C4 tiene formato de tiempo transcurrido, pero su número 1E+20 pasa de cualquier tiempo que "
         "Excel muestre"},
        {"1.5 under the built-in [h]:mm:ss (46)", templateStream(cellFormat(46), BiffNumber(3, 2, 1.5, 0)), "36:00:00"},
        {"0.5 under the built-in mm:ss.0 (47)", templateStream(cellFormat(47), BiffNumber(3, 2, 0.5, 0)), "12:00:00"},
        {"a number format record of two bytes", templateStream(BiffRecord(0x041E, Le(164, 2)), BiffNumber(3, 2, 14, 17)),
         "14"},
        {"a number format whose text starts past its record", templateStream(BiffRecord(0x041E, Le(164, 2) + Le(9, 2)),
                                                                             BiffNumber(3, 2, 14, 17)),
         "14"},
        {"a shared-text table that declares more texts than a workbook of waybills has",
         templateStream(BiffRecord(0x00FC, Le(1'000'001, 4) + Le(1'000'001, 4) + BiffText("Cajas")), sharedCell(3, 2, 0)),
         "Rechazado: El libro '<libro>' tiene 1000001 textos distintos; un libro .xls se importa hasta 1000000 textos "
         "distintos y 24000000 caracteres entre todos ellos. Guárdelo como .xlsx en Excel e impórtelo de nuevo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString("propias%1.xls").arg(&c - cases));
        RunWriter({"--ole", path}, OleInput(c.stream), path);
        EXPECT_EQ(descripcion(path), c.expected);
    }
}

// A number format the workbook defines holds over any built-in meaning of its id, in an
// .xls (FORMAT records) as in an .xlsx (numFmts): Gnumeric numbers its own formats from 50,
// where Excel's built-in dates of its Asian editions are. An id the file leaves undefined
// keeps its built-in meaning.
TEST_F(ExcelTest, AFormatTheWorkbookDefinesHoldsOverItsIdsBuiltInMeaning) {
    struct Case {
        int id;
        const char* code;  // nullptr: the file defines none under the id
        double number;
        QString expected;
    } cases[] = {
        {50, "0.000", 12.5, "12.5"},           // Gnumeric's PesoEnKg
        {54, "00000", 6700, "06700"},          // Gnumeric's postal code
        {57, "0", 14, "14"},
        {22, "0.00", 7, "7"},                  // even an id Excel keeps for a date and time
        {56, "dd/mm/yyyy", 45356, "05/03/2024"},
        {14, nullptr, 45356, "05/03/2024"},
        {55, nullptr, 45356, "05/03/2024"},
    };
    QByteArray globals, cells, formats;
    QString xfs, record;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        if (c.code) {
            globals += numberFormat(c.id, c.code);
            formats += QString("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>").arg(c.id).arg(c.code).toUtf8();
        }
        xfs += QString("<xf numFmtId=\"%1\"/>").arg(c.id);
        cells += BiffNumber(4 + i, 2, c.number, i);
        record += QString("<row r=\"%1\"><c r=\"C%1\" s=\"%2\"><v>%3</v></c></row>").arg(5 + i).arg(i).arg(c.number);
    }
    // The cell formats go before the stream's own, and so are its first ones.
    for (const Case& c : cases) globals += cellFormat(c.id);
    const QString xls = file("formatos.xls"), xlsx = file("formatos.xlsx");
    RunWriter({"--ole", xls}, OleInput(templateStream(globals, cells)), xls);
    Extras extras;
    extras.styles = "<numFmts>" + QString::fromUtf8(formats) + "</numFmts><cellXfs>" + xfs + "</cellXfs>";
    RunWriter({"--package", xlsx}, packageSpec("", rows("", goodRecord("") + record), QString(), 0, extras), xlsx);
    for (const QString& path : {xls, xlsx}) {
        auto book = excel::OpenWorkbook(path);
        for (int i = 0; i < int(std::size(cases)); ++i)
            EXPECT_EQ(book->CellText(5 + i, 3), cases[i].expected) << path.section('.', -1).toStdString() << ", format " << cases[i].id;
    }
}

// The shared texts stop at their limits, counted as they are read whatever the table
// declares: the texts are not kept.
TEST(XlsRecordsTest, TheSharedTextsStopAtTheirLimits) {
    struct Case {
        const char* name;
        QList<QByteArray> texts;
        excel::XlsRecords::Limits limits;
        QString tooLarge;
    } cases[] = {
        {"within both", {BiffText("Cajas"), BiffText("Tarimas")}, {2, 12}, ""},
        {"a text more than the count", {BiffText("Cajas"), BiffText("Tarimas")}, {1, 100}, "tiene 2 textos distintos"},
        {"a character more than the size", {BiffText("Cajas"), BiffText("Tarimas")}, {2, 11},
         "tiene textos de más de 11 caracteres"},
        {"the size counted across records, in two bytes a character",
         {BiffText("Cajas", -1, true), Le(9, 2) + Le(1, 1) + BiffText("Tar", -1, true).mid(3)}, {5, 7},
         "tiene textos de más de 7 caracteres"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray globals = sst(c.texts);
        if (QByteArray(c.name).contains("across"))
            globals = sst({c.texts[0], c.texts[1]}) + BiffRecord(0x003C, Le(1, 1) + BiffText("imas", -1, true).mid(3));
        excel::XlsRecords records(templateStream(globals, {}), c.limits);
        EXPECT_EQ(records.TooLarge().section(';', 0, 0), c.tooLarge);
    }
}

}  // namespace
}  // namespace exceltest
