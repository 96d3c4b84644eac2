// The import template shipped next to the host: read back through the import, it holds
// every field the reader recognises, each once, in the reader's order, and no record.
#include <QSet>

#include "ExcelFields.h"
#include "ExcelFixture.h"

namespace exceltest {
namespace {

TEST_F(ExcelTest, TheShippedTemplateHoldsEveryRecognisedFieldOnce) {
    ASSERT_TRUE(QFileInfo::exists(CORVANE_EXCEL_TEMPLATE));
    auto book = excel::OpenWorkbook(CORVANE_EXCEL_TEMPLATE);
    EXPECT_EQ(book->SheetName(), "Plantilla");
    const excel::HeaderMap map = excel::HeaderPass(*book);
    EXPECT_FALSE(map.tooWide);

    // Every field of the reader's list, under each of its names, found in its own column.
    QSet<QString> expected;
    for (const excel::RecognisedGroup& g : excel::RecognisedGroups())
        for (const char* f : g.fields)
            expected << excel::FieldKey(g.section, g.keyGroup, f);
    QSet<QString> found;
    for (auto it = map.columns.begin(); it != map.columns.end(); ++it) found << it.key();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(map.lastColumn, int(excel::TemplateColumns().size()));
    EXPECT_EQ(map.columns.size(), map.lastColumn);  // no column unrecognised or repeated
    EXPECT_EQ(map.Column("Documento|General|ID"), 1);
    EXPECT_EQ(map.Column("Mercancias|*|UnidadPeso"), map.Column("Mercancias|Mercancia|Cantidad") - 1);
    EXPECT_EQ(map.Column("Mercancias|Pedimentos|*"), map.Column("Mercancias|Mercancia|NumPiezas") + 1);

    // Through the import: the header of the template, no record yet.
    auto docs = excel::LeerCartaPortes(*book);
    ASSERT_TRUE(docs);
    EXPECT_EQ(docs->Count(), 0);
    EXPECT_EQ(excel::SinRegistros(*book),
              "La hoja 'Plantilla' del libro 'PlantillaCartaPorte.xlsx' tiene los encabezados de la plantilla pero "
              "ningún registro desde la fila 4. No se importó ningún documento.");
}

}  // namespace
}  // namespace exceltest
