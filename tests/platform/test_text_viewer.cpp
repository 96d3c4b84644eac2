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
              QString::fromUtf8("No se muestra el archivo: el archivo mide 64.1 MB y un CFDI mide a lo más 64 MB."));
    delete viewer.data();
}

// The window shows the file's own text, as written (its declaration, comments, line breaks
// and quotes), never a tree written again; a file beyond the bounds every reader of a CFDI
// applies is not parsed nor shown, and the window says why.
TEST(TextViewer, AFileIsShownAsItsOwnTextOrRefusedByTheReadersBounds) {
    test::EnsureApplication();
    QByteArray attributes;
    for (int i = 0; i < 300'000; ++i) attributes += " a" + QByteArray::number(i) + "=\"x\"";
    const QByteArray own = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<!-- timbrado -->\n"
                           "<cfdi:Comprobante xmlns:cfdi='http://www.sat.gob.mx/cfd/3'   Version='3.3'><cfdi:Emisor "
                           "Nombre='Peña &amp; hijos'/></cfdi:Comprobante>";
    const struct {
        const char* what;
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"its own text", own, QString::fromUtf8(own)},
        {"a Latin-1 file, read as it declares",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a n=\"Pe\xf1" "a\"/>",
         QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a n=\"Peña\"/>")},
        {"a Referencia of 10,000,001 characters",
         "<cfdi:Comprobante>\n<Domicilio Referencia=\"" + QByteArray(10'000'001, 'R') + "\"/></cfdi:Comprobante>",
         QString::fromUtf8("No se muestra el archivo: el atributo 'Referencia' del elemento 'Domicilio' (línea 2) mide "
                           "10,000,001 caracteres y un CFDI admite a lo más 10,000,000.")},
        {"a comment of 10,000,001 characters", "<a><!--" + QByteArray(10'000'001, 'c') + "--></a>",
         QString::fromUtf8("No se muestra el archivo: el comentario de la línea 1 mide 10,000,001 caracteres y un CFDI "
                           "admite a lo más 10,000,000.")},
        {"300,000 attributes", "<a" + attributes + "/>",
         QString::fromUtf8("No se muestra el archivo: el elemento 'a' (línea 1) tiene 300,000 atributos y un CFDI "
                           "admite a lo más 1,000.")},
        {"not UTF-8", "<a>\xD1</a>",
         QString::fromUtf8("No se muestra el archivo: el archivo no está en UTF-8: el byte 0xD1 en la línea 1, columna 4, "
                           "no es UTF-8.")},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = previewFile(dir, c.bytes);
        ASSERT_FALSE(path.isEmpty());
        // Read by the window itself, and handed the bytes a reader read.
        for (QPointer<QWidget> viewer : {QPointer<QWidget>(ShowTextFile(path, nullptr, "Archivo")),
                                         QPointer<QWidget>(ShowFileContent(path, c.bytes, nullptr, "Archivo"))}) {
            ASSERT_TRUE(viewer);
            EXPECT_EQ(viewer->windowTitle(), "Archivo - previsualizacionCCP.xml");
            EXPECT_EQ(viewer->findChild<QPlainTextEdit*>("txtContenido")->toPlainText(), c.shown);
            delete viewer.data();
        }
    }
}
