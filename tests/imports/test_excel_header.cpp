// The header pass: rows 1 to 3 name section, group and field; blanks carry over.
#include "ExcelFixture.h"

namespace exceltest {
namespace {

using excel::FieldKey;
using excel::HeaderPass;

// One table row of the header test: the texts written into rows 1 to 3 of each column, the keys
// the pass must find with their 1-based column, and keys it must not find.
struct HeaderCase {
    const char* name;
    QStringList columns;                 // "S|G|F" per column, blanks as written
    // Columns count from 1, so the first column written is 1 and the last equals columns.size(),
    // the same count lastColumn reports.
    QMap<QString, int> expected;         // field key -> column
    // An absent key is one for which Column returns 0, the value it gives for any key the pass did
    // not recognise.
    QStringList absent;                  // keys that must not be recognised
};

// Builds a one-sheet workbook from column specs and runs the header pass over it, so each case
// states only its header texts.
class HeaderTest : public ExcelTest {
protected:
    // Writes part r of column c into row r+1 and column c+1, since the Xlsx writer counts rows and
    // columns from 1; for "||Hora Salida" only row 3 of that column gets a cell.
    excel::HeaderMap pass(const QStringList& columns) {
        Xlsx x(file("h.xlsx"));
        for (int c = 0; c < columns.size(); ++c) {
            // QStringList::value returns an empty string past the end, so a spec with fewer than
            // three parts still reads as blanks for the missing rows.
            const QStringList p = columns[c].split('|');
            // Empty parts write no cell at all, so a blank in the spec is an absent cell and not
            // an empty text, which is what the carry-over rules are tested against.
            for (int r = 0; r < 3; ++r)
                if (!p.value(r).isEmpty()) x.Text(r + 1, c + 1, p.value(r));
        }
        // The file is saved and reopened through OpenWorkbook, so the pass reads exactly what the
        // workbook reader produces from the file.
        auto book = excel::OpenWorkbook(x.Save());
        return HeaderPass(*book);
    }
};

TEST_F(HeaderTest, RecognisedFieldsAndTheirColumns) {
    const std::vector<HeaderCase> cases = {
        {"section and group carry over to the right",
         {"Ubicaciones|Ubicacion Origen|Fecha Salida", "||Hora Salida", "|Domicilio Origen|Calle", "||CP"},
         {{"Ubicaciones|Ubicacion Origen|Fecha Salida", 1}, {"Ubicaciones|Ubicacion Origen|Hora Salida", 2},
          {"Ubicaciones|Domicilio Origen|Calle", 3}, {"Ubicaciones|Domicilio Origen|CP", 4}},
         {}},
        {"an empty field continues the one to its left",
         {"Documento|General|Serie", "|General|"}, {{"Documento|General|Serie", 2}}, {}},
        {"the same section again keeps group and field",
         {"Documento|General|Folio", "Documento||"}, {{"Documento|General|Folio", 2}}, {}},
        {"a new section clears group and field",
         {"Documento|General|Folio", "Mercancias||Cantidad"},
         {{"Documento|General|Folio", 1}, {"Mercancias|Mercancia|Cantidad", 2}}, {}},
        {"a new group clears the field",
         {"Autotransporte|Remolque 1|Placa", "|Remolque 2|"}, {{"Autotransporte|Remolque 1|Placa", 1}},
         {"Autotransporte|Remolque 2|Placa"}},
        {"the right-most column wins",
         {"Documento|General|Serie", "||Folio", "||Serie"},
         {{"Documento|General|Serie", 3}, {"Documento|General|Folio", 2}}, {}},
        {"names compare exactly after trimming",
         {"documento|General|Modulo", "Documento|General|  Modulo  ", "Ubicaciones|Ubicacion Origén|Fecha Salida"},
         {{"Documento|General|Modulo", 2}}, {"Ubicaciones|Ubicacion Origen|Fecha Salida"}},
        {"fields belong to their group",
         {"Ubicaciones|Ubicacion Origen|Calle", "|Domicilio Origen|Distancia Recorrida",
          "|Domicilio Destino|Distancia Recorrida"},
         {{"Ubicaciones|Domicilio Destino|Distancia Recorrida", 3}},
         {"Ubicaciones|Ubicacion Origen|Calle", "Ubicaciones|Domicilio Origen|Distancia Recorrida"}},
        {"goods: weight unit under any group, lines under an empty group, any customs column",
         {"Mercancias||Descripcion", "|Pedimentos|UnidadPeso", "||Lista"},
         {{"Mercancias|*|UnidadPeso", 2}, {"Mercancias|Mercancia|Descripcion", 1}, {"Mercancias|Pedimentos|*", 3}},
         {}},
        {"road and sea general fields under an empty group",
         {"Autotransporte||Nombre", "TransporteMaritimo||NumViaje", "Otra|Cosa|Nombre"},
         {{"Autotransporte|General|Nombre", 1}, {"TransporteMaritimo|General|NumViaje", 2}}, {}},
    };
    // Every case also checks the width and the count of recognised keys, so a key recognised by
    // mistake fails the case even when it is not listed as absent.
    for (const HeaderCase& c : cases) {
        const excel::HeaderMap map = pass(c.columns);
        // lastColumn counts header columns, not fields: in "a new group clears the field" column 2
        // defines no field, yet lastColumn is still 2.
        EXPECT_EQ(map.lastColumn, c.columns.size()) << c.name;
        EXPECT_FALSE(map.tooWide) << c.name;
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(map.Column(it.key()), it.value()) << c.name << ": " << it.key().toStdString();
        for (const QString& k : c.absent) EXPECT_EQ(map.Column(k), 0) << c.name << ": " << k.toStdString();
        // Equal sizes mean nothing beyond the expected keys was recognised; in "the right-most
        // column wins" three columns give two keys, because Serie in column 3 replaces Serie in
        // column 1.
        EXPECT_EQ(map.columns.size(), c.expected.size()) << c.name;
    }
}

// A wholly blank column A ends the header at once: lastColumn stays 0 and the field named in
// column B is never read.
TEST_F(HeaderTest, AnEmptyFirstColumnDefinesNoFields) {
    const excel::HeaderMap map = pass({"||", "Documento|General|Serie"});
    EXPECT_EQ(map.lastColumn, 0);
    EXPECT_TRUE(map.columns.isEmpty());
}

// 200 field columns are read; a 201st stops the pass there (the record table has 200).
TEST_F(HeaderTest, TwoHundredColumnsAndNoMore) {
    QStringList columns;
    // c runs from 1 to 199, so these are 199 filler columns and the next one lands in column 200,
    // the last the pass accepts.
    for (int c = 1; c < 200; ++c) columns << "Relleno|Sin uso|Campo " + QString::number(c);
    columns << "Documento|General|Titulo";
    excel::HeaderMap map = pass(columns);
    EXPECT_FALSE(map.tooWide);
    EXPECT_EQ(map.lastColumn, 200);
    EXPECT_EQ(map.Column("Documento|General|Titulo"), 200);

    // The 201st column sets tooWide, leaves lastColumn at 200, and its field is not recognised
    // (Column gives 0).
    columns << "Documento|General|Serie";
    map = pass(columns);
    EXPECT_TRUE(map.tooWide);
    EXPECT_EQ(map.lastColumn, 200);
    EXPECT_EQ(map.Column("Documento|General|Serie"), 0);
}

// The header has ID plus filler columns 2 to 201, one more than the 200 the pass accepts; the
// import must stop with a single "Validación" box that names the limit of 200.
TEST_F(HeaderTest, AWorkbookWiderThanTheTemplateImportsNothingAndSaysWhy) {
    QStringList header{"Documento|General|ID"};
    for (int c = 2; c <= 201; ++c) header << "Relleno|Sin uso|Campo " + QString::number(c);
    Row row{{"ID", "1"}};
    // The value goes into the 201st column, so the workbook really uses a column past the limit
    // and is not wide in its header alone.
    row[header.last()] = "dato";
    const auto docs = read(header, {row});
    EXPECT_FALSE(docs);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "Validación");
    EXPECT_TRUE(corvane::Boxes::Last().text.contains("200")) << corvane::Boxes::Last().text.toStdString();
}

}  // namespace
}  // namespace exceltest
