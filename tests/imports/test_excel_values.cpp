// Each value as the workbook holds it, or refused naming its cell: a number never rounded
// to what the SAT's type of its attribute takes nor to fifteen digits, a cell written twice
// never read as one of its values, a number under a time format shown as the sheet shows it.
#include "ExcelFixture.h"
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
        // Every digit the number holds; those it does not hold, as written.
        {"seventeen digits", lead + "<c r=\"C4\"><v>123456789012345.67</v></c>", "123456789012345.67"},
        {"more digits than a double holds", lead + "<c r=\"C4\"><v>0.1000000000000000055511151231257827</v></c>",
         "0.1000000000000000055511151231257827"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(file(QString("celdas%1.xlsx").arg(&c - cases)), c.record, styles), c.expected);
    }
}

// A number of a field the SAT takes is the cell's to its last digit: more decimals than
// the attribute's type takes, or more digits than the waybill can keep, refuse the waybill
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
    } cases[] = {
        {"a weight of four decimals", "PesoEnKg", 500.1234, nullptr,
         tail.arg("500.1234", "tiene 4 decimales, más de los 3 que el SAT admite en 'PesoEnKg'")},
        {"a quantity of seven decimals", "Cantidad", 10.1234567, nullptr,
         tail.arg("10.1234567", "tiene 7 decimales, más de los 6 que el SAT admite en 'Cantidad'")},
        {"a quantity one ten-millionth above 1", "Cantidad", 1.0000005, nullptr,
         tail.arg("1.0000005", "tiene 7 decimales, más de los 6 que el SAT admite en 'Cantidad'")},
        {"a weight of seventeen digits", "PesoEnKg", 12.345678901234567, nullptr,
         tail.arg("12.345678901234567", "tiene 15 decimales, más de los 3 que el SAT admite en 'PesoEnKg'"), true},
        {"a detail's gross weight of four decimals", "PesoBruto", 1.0005, nullptr,
         tail.arg("1.0005", "tiene 4 decimales, más de los 3 que el SAT admite en 'PesoBruto'")},
        {"more digits than a double holds, written as text", "ValorMercancia", 0, "12345678901234567890",
         tail.arg("12345678901234567890", "tiene más cifras de las que se pueden guardar exactamente")},
        {"a weight of seventeen digits and two decimals, kept whole", "PesoEnKg", 123456789012345.67, nullptr, "", true},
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
            EXPECT_EQ(goods->PesoEnKg, c.number);
        }
    }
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
