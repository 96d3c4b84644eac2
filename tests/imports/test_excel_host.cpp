// The host's list command of the Transport module: "Importar Excel (varios documentos)"
// runs the several-documents import through clsMain.ExecuteFunction, without a window.
#include <QAction>
#include <QListWidget>
#include <QToolBar>

#include "ExcelRunFixture.h"
#include "HostWindow.h"

namespace exceltest {
namespace {

// Checks that the function is registered once under the Transport DLL with this caption, then
// reaches it through the host window as a user would: select the "Transporte" module, find the
// toolbar action by its caption, and trigger it.
TEST_F(RunTest, TheHostsListRunsTheSeveralDocumentsImport) {
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM engModuleFunction f JOIN engModule m ON m.ModuleID = f.ModuleID "
                                 "WHERE m.DLL = 'Transport' AND f.FunctionDLL = 'Transport' "
                                 "AND f.FunctionName = 'ImportarExcelVariosDocumentos' "
                                 "AND f.FunctionCaption = 'Importar Excel (varios documentos)'")
                  .toLong(),
              1);
    // The two-waybill workbook is chosen before the window exists, so triggering the command reads
    // it without any file dialog.
    choose(workbook({Waybill("7", "Primero"), Waybill("8", "Segundo")}));
    corvane::HostWindow host(engine);
    auto* modules = host.findChild<QListWidget*>();
    ASSERT_TRUE(modules);
    const auto transporte = modules->findItems("Transporte", Qt::MatchExactly);
    ASSERT_EQ(transporte.size(), 1);
    modules->setCurrentItem(transporte.first());
    auto* functions = host.findChild<QToolBar*>("functions");
    ASSERT_TRUE(functions);
    QAction* command = nullptr;
    // The action is matched by its visible caption, the same text the registration row stores in
    // FunctionCaption.
    for (QAction* a : functions->actions())
        if (a->text() == "Importar Excel (varios documentos)") command = a;
    ASSERT_TRUE(command);
    command->trigger();
    // The command asks for the workbook exactly once and shows no box; the status list then holds
    // the waybills in workbook order, with their IDs in column 0 and their texts in column 4.
    EXPECT_EQ(engine.asked, 1);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(rowTexts(s->List(), 0), QStringList({"Documento ID7", "Documento ID8"}));
    EXPECT_EQ(rowTexts(s->List(), 4), QStringList({"Primero", "Segundo"}));
    EXPECT_EQ(count("docTransport"), 0);  // nothing is saved before the list's buttons
}

}  // namespace
}  // namespace exceltest
