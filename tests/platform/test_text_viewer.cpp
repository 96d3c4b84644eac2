// Opening a file with no program of the system for it shows it in a window of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "HostEngine.h"
#include "TextFileViewer.h"
#include "XmlDom.h"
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

// The XML preview's file in the folder, with the given text; empty when it cannot be written.
QString previewFile(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("previsualizacionCCP.xml");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(text);
    return path;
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
    const QString path = previewFile(dir, "<cartaporte20:CartaPorte Version=\"2.0\" TotalDistRec=\"10\"/>");
    ASSERT_FALSE(path.isEmpty());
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

// Esc closes the viewer, wherever its focus is, as it closes the program's dialogs.
TEST(TextViewer, EscClosesIt) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = previewFile(dir, "<cartaporte20:CartaPorte Version=\"2.0\"/>");
    ASSERT_FALSE(path.isEmpty());
    QPointer<QWidget> viewer = ShowTextFile(path);
    ASSERT_TRUE(viewer && viewer->isVisible());
    QApplication::setActiveWindow(viewer);
    auto* text = viewer->findChild<QPlainTextEdit*>("txtContenido");
    ASSERT_TRUE(text);
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
    delete viewer.data();
}

// A file larger than any XML the program reads (chosen among the issued CFDIs, say) is not
// read into the viewer: its size is asked first, and the window says why it shows nothing.
TEST(TextViewer, AFileLargerThanAnyCfdiIsNotRead) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = previewFile(dir, "<cfdi:Comprobante/>");
    ASSERT_FALSE(path.isEmpty());
    {
        QFile f(path);
        ASSERT_TRUE(f.resize(XmlMaxFileBytes + 1));  // sparse: no room taken
    }
    QPointer<QWidget> viewer = ShowTextFile(path);
    ASSERT_TRUE(viewer);
    auto* text = viewer->findChild<QPlainTextEdit*>("txtContenido");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText(),
              QString::fromUtf8("No se muestra el archivo: mide más de 64 MB, más de lo que mide un CFDI."));
    delete viewer.data();
}
