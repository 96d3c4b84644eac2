// The error count, the diagnostics list and the XML preview of the general panel.
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTreeWidget>

#include "Dispatcher.h"
#include "GeneralFixture.h"

using namespace generaltest;
using transport::ucGeneral;

TEST_F(GeneralTest, APanelNeverLoadedCountsNothing) {
    transport::frmMain w;
    w.NumErrores = 7;
    EXPECT_EQ(w.ucGeneral->RefreshNumErrores(), 0);
    EXPECT_EQ(w.NumErrores, 7);
    EXPECT_FALSE(transport::frmErrores::IsLoaded());
}

TEST_F(GeneralTest, TheCountReachesTheRibbonAndAnOpenListFollowsIt) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    const int32_t n = g->RefreshNumErrores();
    EXPECT_EQ(n, g->CartaPorte->Errores()->Count());
    EXPECT_EQ(w->NumErrores, n);
    EXPECT_FALSE(transport::frmErrores::IsLoaded());  // counting never opens the list
    transport::ExecuteCommand(w, "ErroresComplemento");
    ASSERT_TRUE(transport::frmErrores::IsLoaded());
    QTreeWidget* lv = transport::frmErrores::Instance()->List();
    EXPECT_EQ(lv->topLevelItemCount(), n);
    // A goods line without a unit key adds its diagnostics; the open list is rebuilt.
    g->jgdItems->EditCell(0, "Descripcion", corvane::Variant("Cajas"));
    g->jgdItems->Update();
    g->RefreshNumErrores();
    EXPECT_GT(w->NumErrores, n);
    EXPECT_EQ(lv->topLevelItemCount(), w->NumErrores);
}

TEST_F(GeneralTest, ThePreviewIsTheUsersOwnFileOpenedOnce) {
    transport::frmMain* w = open();
    const QString path = ucGeneral::PreviewPath();
    EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
    EXPECT_TRUE(path.endsWith("/previsualizacionCCP.xml"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("viejo");
    }
    // A new waybill has diagnostics: the question comes first; No still shows the preview.
    corvane::Boxes::ScriptAnswer(corvane::vb::No);
    transport::ExecuteCommand(w, "VisualizarXML");
    ASSERT_GE(corvane::Boxes::Shown().size(), 1);
    const corvane::ShownBox q = corvane::Boxes::Shown().front();
    EXPECT_EQ(q.text, "Hay errores en la generación del complemento de carta porte. ¿Desea visualizar la lista de errores?");
    EXPECT_EQ(q.title, "Carta Porte");
    EXPECT_EQ(q.style, corvane::vb::Question | corvane::vb::YesNo);
    EXPECT_FALSE(transport::frmErrores::IsLoaded());
    EXPECT_EQ(engine.opened, QStringList({"open " + path + " 1"}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(xml.contains("cartaporte20:CartaPorte")) << xml.left(200).toStdString();
    EXPECT_TRUE(xml.contains("xmlns:cartaporte20"));  // the form with the declarations

    // Yes opens the list as well.
    corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
    transport::ExecuteCommand(w, "VisualizarXML");
    EXPECT_TRUE(transport::frmErrores::IsLoaded());
    EXPECT_EQ(engine.opened.size(), 2);
}

TEST_F(GeneralTest, APreviewThatCannotBeWrittenIsNeverOpened) {
    transport::frmMain* w = open();
    const QString path = ucGeneral::PreviewPath();
    // A file stands where the preview's folder should be: there is no old preview to
    // delete, and the new one cannot be written.
    const QString folder = QFileInfo(path).absolutePath();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    corvane::Boxes::Reset();
    corvane::Boxes::ScriptAnswer(corvane::vb::No);
    w->ucGeneral->VisualizarXML();
    // The failure is the write's own (the deletion of an old file names the file).
    EXPECT_EQ(corvane::Boxes::Last().title, "VisualizarXML");
    EXPECT_EQ(corvane::Boxes::Last().text, "Path/File access error");
    EXPECT_TRUE(engine.opened.isEmpty());
    QFile::remove(folder);
}
