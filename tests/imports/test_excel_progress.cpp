// The workbook import's progress: a step per document while reading, checking and
// generating, and Cancel stopping after the document in hand, keeping what was saved and
// saying so.
#include <QProgressDialog>
#include <QPushButton>

#include "ExcelRunFixture.h"
#include "RunProgress.h"

namespace exceltest {
namespace {

using transport::RunProgress;

class ProgressTest : public RunTest {
protected:
    ~ProgressTest() override { RunProgress::OnStep() = nullptr; }
    // Records "title: label" at every step and clicks Cancel at the given step of the
    // dialog with that title.
    void cancelAt(const QString& title, int step) {
        RunProgress::OnStep() = [this, title, step](RunProgress& p) {
            ASSERT_TRUE(p.Dialog());
            steps << p.Dialog()->windowTitle() + ": " + p.Dialog()->labelText();
            if (p.Dialog()->windowTitle() == title && ++seen[title] == step)
                p.Dialog()->findChild<QPushButton*>()->click();
        };
    }
    QStringList steps;
    QMap<QString, int> seen;
};

TEST_F(ProgressTest, EachDocumentIsAStepAndCancelWhileCheckingListsNothing) {
    choose(workbook({Waybill("7", "a"), Waybill("8", "b"), Waybill("9", "c")}));
    cancelAt("Importar Excel", 5);  // three reading steps, then checking documents 1 and 2
    ImportarExcel(nullptr, 0);
    EXPECT_EQ(steps, QStringList({"Importar Excel: Leyendo carga.xlsx, hoja 'Plantilla': documento 1, fila 4",
                                  "Importar Excel: Leyendo carga.xlsx, hoja 'Plantilla': documento 2, fila 5",
                                  "Importar Excel: Leyendo carga.xlsx, hoja 'Plantilla': documento 3, fila 6",
                                  "Importar Excel: Documento 1 de 3: carga.xlsx",
                                  "Importar Excel: Documento 2 de 3: carga.xlsx"}));
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
    EXPECT_EQ(titles(), QStringList({"ImportarExcel"}));
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("Se canceló la importación en el documento 2 de 3. No se creó "
                                                       "ningún documento"))
        << corvane::Boxes::Last().text.toStdString();
    // The first document's master data, already written, stays; the second's never was.
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM cEstrava WHERE UbicacionNombre='Planta 7'").toLong(), 1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM cEstrava WHERE UbicacionNombre='Planta 8'").toLong(), 0);
    EXPECT_EQ(count("docTransport"), 0);
}

TEST_F(ProgressTest, CancelWhileReadingImportsNothing) {
    choose(workbook({Waybill("7", "a"), Waybill("8", "b")}));
    const int locations = count("cEstrava");
    cancelAt("Importar Excel", 1);
    ImportarExcel(nullptr, 0);
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
    EXPECT_EQ(corvane::Boxes::Last().text,
              "Se canceló la importación del libro 'carga.xlsx'. No se importó ningún documento.");
    EXPECT_EQ(count("cEstrava"), locations);
}

TEST_F(ProgressTest, CancelWhileGeneratingKeepsTheDocumentsMadeAndSaysSo) {
    choose(workbook({Waybill("7", "a"), Waybill("8", "b"), Waybill("9", "c")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    cancelAt("Generar documentos", 2);
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    EXPECT_EQ(steps, QStringList({"Generar documentos: Documento 1 de 3: Documento ID7",
                                  "Generar documentos: Documento 2 de 3: Documento ID8"}));
    EXPECT_EQ(count("docTransport"), 1);
    EXPECT_EQ(count("docDocument"), 1);
    EXPECT_EQ(corvane::Boxes::Last().text,
              "1 documentos creados\n\nSe canceló la generación: los 2 documentos restantes de la lista no se crearon; "
              "los creados se conservan.");
}

}  // namespace
}  // namespace exceltest
