// Opening a file with no program of the system for it shows it in a window of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "HostEngine.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

class Desktop : public HostEngine {
public:
    using HostEngine::HostEngine;
    bool hasProgram = false;
    QStringList handed;

protected:
    bool OpenWithAssociatedProgram(const QString& file) override {
        handed << file;
        return hasProgram;
    }
};

QList<QWidget*> viewers() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmVisorArchivo" && w->isVisible()) out << w;
    return out;
}

}  // namespace

// The window the engine's dialogs and viewers belong to is forgotten once it is deleted.
TEST(TextViewer, AClosedWindowOwnsNoDialogAnyMore) {
    test::EnsureApplication();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("c.sqlite"));
    auto* window = new QWidget;
    engine.setFrm(window);
    EXPECT_EQ(engine.Frm(), window);
    delete window;
    EXPECT_EQ(engine.Frm(), nullptr);
}

TEST(TextViewer, AFileWithoutAProgramIsShownInAWindowOfTheProgram) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("previsualizacionCCP.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<cartaporte20:CartaPorte Version=\"2.0\" TotalDistRec=\"10\"/>");
    f.close();
    for (const bool hasProgram : {true, false}) {
        SCOPED_TRACE(hasProgram);
        Desktop desktop(dir.filePath(hasProgram ? "a.sqlite" : "b.sqlite"));
        desktop.hasProgram = hasProgram;
        desktop.RunShellExecute("open", path, QString(), QString(), 1);
        EXPECT_EQ(desktop.handed, QStringList{path});
        const QList<QWidget*> shown = viewers();
        if (hasProgram) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        auto* text = shown.first()->findChild<QPlainTextEdit*>("txtContenido");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toPlainText(), "<cartaporte20:CartaPorte Version=\"2.0\" TotalDistRec=\"10\"/>");
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_TRUE(shown.first()->windowTitle().contains("previsualizacionCCP.xml"));
        delete shown.first();
    }
}
