// Opening a file with no program of the system for it shows it in a window of the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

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
    bool OpenWithAssociatedProgram(const QString& file, const std::function<void()>&) override {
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

// The desktop's opener is believed only when it has answered: one that fails after the wait
// (a loaded machine's launcher giving up after seconds) still has the file shown.
TEST(TextViewer, AnOpenerThatFailsAfterTheWaitStillHasTheFileShown) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* script;
        bool taken;      // what the call answers at once
        bool lateShown;  // whether the fallback runs afterwards
    } cases[] = {
        {"opens at once", "exit 0", true, false},
        {"no program, at once", "exit 3", false, false},
        {"slow, then opens", "sleep 0.6; exit 0", true, false},
        {"slow, then no program", "sleep 0.6; exit 4", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString opener = dir.filePath(QString("opener%1.sh").arg(&c - cases));
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Shared: an opener slower than the wait below may still answer after this case.
        const auto late = std::make_shared<int>(0);
        EXPECT_EQ(OpenWithDesktop(dir.path(), [late] { ++*late; }, opener, 200), c.taken);
        // Long enough for the slow opener to answer.
        QTest::qWait(1500);
        EXPECT_EQ(*late, c.lateShown ? 1 : 0);
    }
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
