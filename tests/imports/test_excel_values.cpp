// Each value as the workbook's user sees it, or refused naming its cell: a number at the
// fifteen digits a spreadsheet shows, never rounded to what the SAT's type of its attribute
// takes, a cell written twice never read as one of its values, a number under a time
// format shown as the sheet shows it.
#include <QLabel>
#include <array>
#include <optional>

#include "ExcelRunFixture.h"
#include "ExcelMappers.h"
#include "HostileBooks.h"

namespace exceltest {
namespace {

const QString M = "Mercancias|Mercancia|";

// Cell C4 of a package whose record row is `record` and whose styles are `styles`, or
// "Rechazado: " and the reason.
QString shown(const QString& path, const QString& record, const QString& styles) {
    Extras e;
    e.styles = styles;
    RunWriter({"--package", path}, packageSpec("", rows("", QString("<row r=\"4\">%1</row>").arg(record)), QString(), 0, e),
              path);
    try {
        return excel::OpenWorkbook(path)->CellText(4, 3);
    } catch (const corvane::RuntimeError& e) {
        return "Rechazado: " + e.Description();
    }
}

TEST_F(ExcelTest, AnXlsxCellIsReadAsTheSheetHoldsItOrRefused) {
    const QString styles = "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"46\"/><xf numFmtId=\"14\"/></cellXfs>";
    const QString lead = cell("", "A4", "1") + cell("", "B4", "2");
    struct Case {
        const char* name;
        QString record, expected;
    } cases[] = {
        {"one cell written twice in its row", lead + cell("", "C4", "12.5") + cell("", "C4", "99"),
         "Rechazado: El libro es demasiado grande o está dañado: la celda C4 está escrita dos veces en la fila 4; no se "
         "sabe cuál de sus valores vale."},
        {"one cell written twice, out of order", lead + cell("", "C4", "12.5") + cell("", "D4", "x") + cell("", "C4", "99"),
         "Rechazado: El libro es demasiado grande o está dañado: la celda C4 está escrita dos veces en la fila 4; no se "
         "sabe cuál de sus valores vale."},
        {"1.5 under the built-in [h]:mm:ss (46)", lead + "<c r=\"C4\" s=\"1\"><v>1.5</v></c>", "36:00:00"},
        {"a number past any date under a date format", lead + "<c r=\"C4\" s=\"2\"><v>1E+300</v></c>",
         "Rechazado: La celda C4 tiene formato de fecha u hora, pero su número 1E+300 no es ninguna fecha (Excel muestra "
         "####)"},
        {"a number past any time under [h]:mm:ss", lead + "<c r=\"C4\" s=\"1\"><v>-4E+6</v></c>",
         "Rechazado: La celda C4 tiene formato de tiempo transcurrido, pero su número -4000000 pasa de cualquier tiempo "
         "que Excel muestre"},
        // The number a spreadsheet shows: its double at fifteen significant digits.
        {"0.58 as Excel saves it", lead + "<c r=\"C4\"><v>0.57999999999999996</v></c>", "0.58"},
        {"seventeen digits", lead + "<c r=\"C4\"><v>123456789012345.67</v></c>", "123456789012346"},
        {"more digits than a double holds", lead + "<c r=\"C4\"><v>0.1000000000000000055511151231257827</v></c>", "0.1"},
        {"a large number", lead + "<c r=\"C4\"><v>1.2345678901234567E+20</v></c>", "1.23456789012346E+20"},
        {"digits written as text keep every one", lead + cell("", "C4", "0.57999999999999996"), "0.57999999999999996"},
        {"a formula's stored number", lead + "<c r=\"C4\"><f>B4*2</f><v>4</v></c>", "4"},
        {"a formula's text result keeps every digit",
         lead + "<c r=\"C4\" t=\"str\"><f>TEXTO(B4)</f><v>3.3000000000000003</v></c>", "3.3000000000000003"},
        // A formula saved without its result, as openpyxl and pandas write every formula:
        // not an empty cell.
        {"a formula with an empty value", lead + "<c r=\"C4\"><f>B4*2</f><v/></c>",
         "Rechazado: La celda C4 tiene una fórmula sin valor calculado; guarde el libro en Excel antes de importarlo"},
        {"a formula with a blank value", lead + "<c r=\"C4\" s=\"2\"><f>B4*2</f><v> </v></c>",
         "Rechazado: La celda C4 tiene una fórmula sin valor calculado; guarde el libro en Excel antes de importarlo"},
        {"a formula whose text result is empty", lead + "<c r=\"C4\" t=\"str\"><f>\"\"</f><v></v></c>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(file(QString("celdas%1.xlsx").arg(&c - cases)), c.record, styles), c.expected);
    }
}

// A number of a field the SAT takes is the one its cell shows: more decimals than the
// attribute's type takes, or more digits than the waybill can keep, refuse the waybill
// naming the cell, in an .xls (the number's own bits) as in an .xlsx.
TEST_F(ExcelTest, ANumberIsTheCellsOrItsWaybillIsRefused) {
    const QStringList header = {"Documento|General|ID", M + "Cantidad", M + "Descripcion", M + "PesoEnKg",
                                M + "ValorMercancia", M + "PesoBruto"};
    const QString tail = ": el texto '%1' %2.";
    struct Case {
        const char* name;
        QString field;
        double number;       // written as a number cell, unless `text` is given
        const char* text;
        QString failure;     // the waybill's, after the column's name; empty: imported
        bool xlsOnly = false;  // the .xlsx writer keeps 16 digits
        std::optional<double> stored = {};  // imported: the weight stored, when not `number`
    } cases[] = {
        {"a weight of four decimals", "PesoEnKg", 500.1234, nullptr,
         tail.arg("500.1234", "tiene 4 decimales, más de los 3 que el SAT admite en 'PesoEnKg'")},
        {"a quantity of seven decimals", "Cantidad", 10.1234567, nullptr,
         tail.arg("10.1234567", "tiene 7 decimales, más de los 6 que el SAT admite en 'Cantidad'")},
        {"a quantity one ten-millionth above 1", "Cantidad", 1.0000005, nullptr,
         tail.arg("1.0000005", "tiene 7 decimales, más de los 6 que el SAT admite en 'Cantidad'")},
        // Shown at fifteen digits, the number still has more decimals than the type.
        {"a weight of seventeen digits", "PesoEnKg", 12.345678901234567, nullptr,
         tail.arg("12.3456789012346", "tiene 13 decimales, más de los 3 que el SAT admite en 'PesoEnKg'"), true},
        {"a detail's gross weight of four decimals", "PesoBruto", 1.0005, nullptr,
         tail.arg("1.0005", "tiene 4 decimales, más de los 3 que el SAT admite en 'PesoBruto'")},
        {"more digits than a double holds, written as text", "ValorMercancia", 0, "12345678901234567890",
         tail.arg("12345678901234567890", "tiene más cifras de las que se pueden guardar exactamente")},
        {"a weight of seventeen digits and two decimals, as shown", "PesoEnKg", 123456789012345.67, nullptr, "", true,
         123456789012346},
        // =3*1.1 keeps the double 3.3000000000000003, which a spreadsheet shows as 3.3.
        {"a weight a formula left a bit off 3.3", "PesoEnKg", 3 * 1.1, nullptr, "", false, 3.3},
        {"a weight within its decimals", "PesoEnKg", 12.125, nullptr, ""},
    };
    for (const Case& c : cases) {
        for (const QString mode : {"", "--xls"}) {
            if (c.xlsOnly && mode.isEmpty()) continue;
            SCOPED_TRACE(std::string(c.name) + (mode.isEmpty() ? " (.xlsx)" : " (.xls)"));
            Xlsx x(file(QString("numero%1.%2").arg(&c - cases).arg(mode.isEmpty() ? "xlsx" : "xls")), mode);
            for (int col = 0; col < header.size(); ++col)
                for (int r = 0; r < 3; ++r) x.Text(r + 1, col + 1, header[col].split('|')[r]);
            const int at = int(header.indexOf(M + c.field)) + 1;
            const Row row = {{M + "Cantidad", "2"}, {M + "Descripcion", "Cajas"}};
            x.Number(4, 1, 1);
            for (int col = 2; col <= header.size(); ++col)
                if (col != at && row.contains(header[col - 1])) x.Text(4, col, row.value(header[col - 1]));
            if (c.text) x.Text(4, at, c.text);
            else x.Number(4, at, c.number);
            QMap<QString, QString> fallidos;
            const auto docs = excel::LeerCartaPortes(*excel::OpenWorkbook(x.Save()), &fallidos);
            ASSERT_TRUE(docs);
            ASSERT_EQ(docs->Count(), 1);
            if (!c.failure.isEmpty()) {
                EXPECT_TRUE(fallidos.value("ID1").startsWith(QString("Hoja 'Plantilla', fila 4, columna %1 ")
                                                                 .arg(excel::ColumnName(at))))
                    << fallidos.value("ID1").toStdString();
                EXPECT_TRUE(fallidos.value("ID1").endsWith(c.failure)) << fallidos.value("ID1").toStdString();
                continue;
            }
            EXPECT_TRUE(fallidos.isEmpty()) << fallidos.value("ID1").toStdString();
            const auto goods = docs->Item(1)->Mercancias()->Item(1);
            ASSERT_TRUE(goods);
            EXPECT_EQ(goods->PesoEnKg, c.stored.value_or(c.number));
        }
    }
}

// The template's rows as a spreadsheet program saves them: inline texts, and for a text
// "#V" a number cell whose <v> is V, the digits the program writes of its double.
QString savedRows(const QStringList& header, const QList<Row>& rows) {
    QString body;
    const auto put = [&body](int r, int c, const QString& text) {
        const QString ref = excel::ColumnName(c) + QString::number(r);
        body += text.startsWith('#') ? QString("<c r=\"%1\"><v>%2</v></c>").arg(ref, text.mid(1))
                                     : cell("", ref, text.toHtmlEscaped());
    };
    for (int r = 1; r <= 3; ++r) {
        body += QString("<row r=\"%1\">").arg(r);
        for (int c = 0; c < header.size(); ++c) put(r, c + 1, header[c].section('|', r - 1, r - 1));
        body += "</row>";
    }
    for (int i = 0; i < rows.size(); ++i) {
        body += QString("<row r=\"%1\">").arg(i + 4);
        for (int c = 0; c < header.size(); ++c)
            if (const QString key = c == 0 ? "ID" : header[c]; rows[i].contains(key)) put(i + 4, c + 1, rows[i][key]);
        body += "</row>";
    }
    return body;
}

// Numbers as Excel saves them (each double at seventeen digits, '%.17g') go through the
// import and "Generar Documentos" as the values Excel shows; more decimals than the SAT's
// type still refuse the waybill naming the cell, and digits written as text are the cell's.
TEST_F(RunTest, NumbersSavedAtSeventeenDigitsAreStoredAsExcelShowsThem) {
    const QString Q = "Mercancias|Mercancia|Cantidad", P = "Mercancias|Mercancia|PesoEnKg",
                  V = "Mercancias|Mercancia|ValorMercancia";
    QStringList header = FullHeader();
    header << V;
    struct Line {
        const char* cantidad;
        const char* peso;
        const char* valor;
        double shown[3];  // what Excel shows of each
    } lines[] = {
        {"#0.57999999999999996", "#215.09999999999999", "#19.989999999999998", {0.58, 215.1, 19.99}},
        {"#3.3000000000000003", "#1.2250000000000001", "#0.30000000000000004", {3.3, 1.225, 0.3}},
        {"#0.0030000000000000001", "#99999.990000000005", "#1234.5678", {0.003, 99999.99, 1234.5678}},
        {"#7.0000000000000009", "#12.5", "#1234567.8899999999", {7, 12.5, 1234567.89}},
    };
    QList<Row> rows;
    for (const Line& l : lines) {
        Row r = Waybill("1", "Números", rows.isEmpty() ? 1 : int(rows.size()) + 1);
        r[Q] = l.cantidad;
        r[P] = l.peso;
        r[V] = l.valor;
        rows << r;
    }
    Row decimals = Waybill("2", "Decimales");
    decimals[P] = "#500.12340000000000";
    Row text = Waybill("3", "Texto");
    text[P] = "215.09999999999999";
    rows << decimals << text;
    const QString path = file("numeros.xlsx");
    RunWriter({"--package", path}, packageSpec("", savedRows(header, rows)), path);
    choose(path);
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    EXPECT_EQ(s->Origen()->toolTip(), "Hoja 'Hoja1' de numeros.xlsx");
    const QString weight = "Hoja 'Hoja1', fila %1, columna Y 'PesoEnKg' (Mercancias / Mercancia): el texto '%2' %3.";
    EXPECT_EQ(rowTexts(s->List(), 4),
              QStringList({"Números", weight.arg(8).arg("500.1234", "tiene 4 decimales, más de los 3 que el SAT admite en "
                                                                    "'PesoEnKg'"),
                           weight.arg(9).arg("215.09999999999999", "tiene más cifras de las que se pueden guardar "
                                                                     "exactamente")}));
    s->cmdGenerarDocumentos->click();
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("1 documento")) << corvane::Boxes::Last().text.toStdString();
    std::vector<std::array<double, 3>> stored, expected;
    for (auto rs = dl().GetRecordset("SELECT Cantidad, PesoEnKg, ValorMercancia FROM docTransportMercancia ORDER BY "
                                     "TransportMercanciaID");
         !rs->Eof(); rs->MoveNext())
        stored.push_back({rs->Value("Cantidad").toDouble(), rs->Value("PesoEnKg").toDouble(),
                          rs->Value("ValorMercancia").toDouble()});
    for (const Line& l : lines) expected.push_back({l.shown[0], l.shown[1], l.shown[2]});
    EXPECT_EQ(stored, expected);
}

// Every field whose number the SAT takes finds its attribute where the SAT's schema
// declares it: a place mistyped would read its cells by no type at all.
TEST(ExcelSatPlaces, EachNumberFieldIsDeclaredWhereTheSatTakesIt) {
    const QStringList fields = excel::SatNumberFields();
    EXPECT_GE(fields.size(), 15);
    for (const QString& key : fields) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(excel::SatDeclarations(key).Declares(excel::SatAttribute(key)));
    }
    EXPECT_EQ(excel::SatDeclarations(M + "PesoEnKg").FractionDigits(u"PesoEnKg"), 3);
    EXPECT_EQ(excel::SatDeclarations("Documento|Factura|Cantidad").FractionDigits(u"Cantidad"), 6);
}

}  // namespace
}  // namespace exceltest
