// Workbooks no spreadsheet program writes: each is read by namespace or refused with its
// reason, and a refused one stores nothing; a zip bomb costs neither memory nor time.
#include <QProcess>

#include "ExcelReaders.h"
#include "ExcelRunFixture.h"
#include "XlsxPackage.h"

namespace exceltest {
namespace {

const QString kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QString kRefused = "El libro es demasiado grande o está dañado: ";

// An inline-text cell, its elements carrying `p` ("" or "x:").
QString cell(const QString& p, const QString& ref, const QString& text) {
    return QString("<%1c r=\"%2\" t=\"inlineStr\"><%1is><%1t>%3</%1t></%1is></%1c>").arg(p, ref, text);
}

// The template's header (ID, goods quantity and description) and one record.
QString rows(const QString& p, const QString& record) {
    const QStringList a = {"Documento", "General", "ID"}, b = {"Mercancias", "Mercancia", "Cantidad"},
                      c = {"Mercancias", "Mercancia", "Descripcion"};
    QString out;
    for (int r = 1; r <= 3; ++r)
        out += QString("<%1row r=\"%2\">").arg(p).arg(r) + cell(p, QString("A%1").arg(r), a[r - 1]) +
               cell(p, QString("B%1").arg(r), b[r - 1]) + cell(p, QString("C%1").arg(r), c[r - 1]) +
               QString("</%1row>").arg(p);
    return out + record;
}

QString record(const QString& p, const QString& cells) { return QString("<%1row r=\"4\">%2</%1row>").arg(p, cells); }
QString goodRecord(const QString& p) {
    return record(p, cell(p, "A4", "1") + cell(p, "B4", "2.5") + cell(p, "C4", "Cajas"));
}

// A whole package; the sheet is `prolog`, the worksheet's opening, `body` (or `blanks`
// blanks), and its closing.
QString package(const QString& path, const QString& p, const QString& body, const QString& prolog = QString(),
                qint64 blanks = 0) {
    const QString ns = p.isEmpty() ? QString("xmlns=\"%1\"").arg(kMain) : QString("xmlns:x=\"%1\"").arg(kMain);
    Package pk(path);
    pk.Begin("[Content_Types].xml");
    pk.Text("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    pk.Begin("xl/workbook.xml");
    pk.Text(QString("<%1workbook %2 xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                    "<%1sheets><%1sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></%1sheets></%1workbook>")
                .arg(p, ns));
    pk.Begin("xl/_rels/workbook.xml.rels");
    pk.Text("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
            "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    pk.Begin("xl/worksheets/sheet1.xml");
    pk.Text(prolog + QString("<%1worksheet %2><%1sheetData>").arg(p, ns));
    if (blanks > 0) pk.Repeat(blanks, " ");
    pk.Text(body + QString("</%1sheetData></%1worksheet>").arg(p));
    return pk.Save();
}

struct Hostile {
    const char* name;
    std::function<QString(const QString& path)> write;
    QString refusal;  // the box's reason; empty when the workbook is read
};

class HostileTest : public RunTest {
protected:
    QMap<QString, int> stored() {
        QMap<QString, int> m;
        for (const char* t : {"docTransport", "docDocument", "orgBusinessEntity", "orgAddress", "cEstrava", "orgProduct"})
            m[t] = count(t);
        return m;
    }
};

TEST_F(HostileTest, HostileWorkbooksAreReadByNamespaceOrRefusedStoringNothing) {
    const std::vector<Hostile> cases = {
        {"prefixed SpreadsheetML", [](const QString& f) { return package(f, "x:", rows("x:", goodRecord("x:"))); }, ""},
        {"a reference past XFD",
         [](const QString& f) { return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "CRXQ4", "9")))); },
         "la referencia de celda 'CRXQ4' queda fuera de la hoja (A1:XFD1048576)."},
        {"a reference longer than any row",
         [](const QString& f) {
             return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "B123456789012345678901", "9"))));
         },
         "la referencia de celda 'B123456789012345678901' queda fuera de la hoja (A1:XFD1048576)."},
        {"a DOCTYPE declaring an entity",
         [](const QString& f) {
             return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "C4", "&i;"))),
                            "<!DOCTYPE worksheet [<!ENTITY i \"Empresa inventada\">]>");
         },
         "la parte 'xl/worksheets/sheet1.xml' trae una declaración DOCTYPE, que un libro de Excel nunca lleva."},
        {"an entity nobody declared",
         [](const QString& f) { return package(f, "", rows("", record("", cell("", "A4", "1") + cell("", "C4", "&i;")))); },
         "la parte 'xl/worksheets/sheet1.xml' no es XML válido (línea 2). Detalle del lector: Entity 'i' not defined"},
        {"rows out of order",
         [](const QString& f) { return package(f, "", rows("", goodRecord("") + "<row r=\"2\"/>")); },
         "las filas de la hoja no están en orden (la fila 2 viene después de la 4)."},
        {"a zip bomb of blanks",
         [](const QString& f) { return package(f, "", rows("", goodRecord("")), QString(), qint64(64) << 20); },
         "la parte 'xl/worksheets/sheet1.xml' crece"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::Boxes::Reset();
        frmImportExcelStatus::Unload();
        const auto before = stored();
        choose(c.write(file(QString("hostil%1.xlsx").arg(&c - cases.data()))));
        const int asked = engine.asked;
        ImportarExcel(nullptr, 0);
        EXPECT_EQ(engine.asked, asked + 1);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
            EXPECT_TRUE(frmImportExcelStatus::IsLoaded());
            auto docs = frmImportExcelStatus::IsLoaded() ? frmImportExcelStatus::Instance()->CartaPortes() : nullptr;
            auto doc = docs ? docs->Item(1) : nullptr;
            EXPECT_TRUE(doc && doc->Mercancias()->Count() == 1 && doc->Mercancias()->Item(1)->Cantidad == 2.5 &&
                        doc->Mercancias()->Item(1)->Descripcion == "Cajas");
            continue;
        }
        EXPECT_EQ(corvane::Boxes::Shown().size(), 1);
        EXPECT_TRUE(corvane::Boxes::Last().text.contains(kRefused + c.refusal)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
        EXPECT_EQ(stored(), before);
    }
}

TEST_F(HostileTest, ACellHoldingAnErrorValueFailsOnlyItsWaybill) {
    const QString path = package(file("error.xlsx"), "",
                                 rows("", record("", cell("", "A4", "1") +
                                                         "<c r=\"B4\" t=\"e\"><v>#N/A</v></c>" + cell("", "C4", "Cajas")) +
                                              "<row r=\"5\">" + cell("", "A5", "2") + cell("", "B5", "3") +
                                              cell("", "C5", "Bultos") + "</row>"));
    choose(path);
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* status = frmImportExcelStatus::Instance();
    status->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(status->Fallidos().value("ID1"),
              "Hoja 'Hoja1', fila 4, columna B 'Cantidad' (Mercancias / Mercancia): la celda B4 contiene el error #N/A.");
    const QStringList errores = rowTexts(status->List(), 2);
    ASSERT_EQ(errores.size(), 2);
    EXPECT_EQ(errores[0], "No importado");
    EXPECT_TRUE(errores[1].endsWith(" Errores"));  // the second waybill was imported and checked
}

// A sheet longer than the rows kept is read again from its start when an earlier row is
// asked for; header rows stay.
TEST_F(ExcelTest, RowsLetGoAreReadAgain) {
    Xlsx x(file("largo.xlsx"));
    for (int r = 1; r <= 400; ++r) x.Text(r, 2, QString("fila %1").arg(r));
    const QString path = x.Save();
    auto small = excel::OpenXlsx(path, 1);  // keeps one row besides the header
    for (int r : {350, 2, 10, 400, 5, 399, 1})
        EXPECT_EQ(small->CellText(r, 2), QString("fila %1").arg(r)) << r;
    EXPECT_EQ(small->CellText(401, 2), "");
}

// The bomb in a process of its own: refused, and its peak memory far below the file's
// inflated size.
TEST_F(ExcelTest, AZipBombIsRefusedWithoutTakingTheMachine) {
    const QString path = package(file("bomba.xlsx"), "", rows("", goodRecord("")), QString(), qint64(400) << 20);
    EXPECT_LT(QFileInfo(path).size(), 1 << 20);
    QProcess probe;
    probe.start(CORVANE_EXCEL_PROBE, {path});
    ASSERT_TRUE(probe.waitForFinished(120000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const QRegularExpression peak("peak_kb=(\\d+)");
    const auto m = peak.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
#ifndef __SANITIZE_ADDRESS__  // the sanitizer's own shadow memory and quarantine inflate the peak
    EXPECT_LT(m.captured(1).toLongLong(), 300 * 1024) << out.toStdString();
#endif
    EXPECT_TRUE(out.contains("error=" + kRefused + "la parte 'xl/worksheets/sheet1.xml' crece")) << out.toStdString();
}

}  // namespace
}  // namespace exceltest
