// A closed waybill window is gone for good: the engine's file dialogs and its file viewer,
// asked for afterwards (from the host's list, or from another window), open over the
// host's main window instead of the deleted one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "BoxService.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

// A desktop with no program for any file: the engine shows files in its own viewer.
class NoProgramEngine : public HostEngine {
public:
    using HostEngine::HostEngine;

protected:
    bool OpenWithAssociatedProgram(const QString&, const std::function<void()>&) override { return false; }
};

class ClosedWindows : public ::testing::Test {
protected:
    ClosedWindows() : engine(dir.filePath("cerradas.sqlite"), 1, HostDatabase::LargeCatalogues::LeaveOut) {
        test::EnsureApplication();
        test::UsePluginsFromBuild();
        Boxes::Reset();
    }
    ~ClosedWindows() override {
        Boxes::SetInteractive(false);
        test::DeleteOpenWindows();
    }
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A new waybill window as the host's "Nuevo" opens it.
    QWidget* openWaybill(HostWindow& host) {
        const qsizetype before = engine.OpenWindows().size();
        host.Module(1)->OpenForm(0);
        flush();
        return engine.OpenWindows().size() > before ? engine.OpenWindows().last().window.data() : nullptr;
    }
    // Runs an import up to its file dialog, which is cancelled as soon as it shows; the
    // window it opened over (none when no dialog showed).
    static QWidget* fileDialogOwner(const std::function<void()>& run) {
        QPointer<QWidget> owner;
        bool shown = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    shown = true;
                    owner = d->parentWidget();
                    d->reject();
                }
        });
        watch.start();
        Boxes::SetInteractive(true);
        run();
        Boxes::SetInteractive(false);
        EXPECT_TRUE(shown);
        return owner.data();
    }
    // Asks the engine to show a file, as the XML preview does; the viewer's owner.
    QWidget* viewerOwner() {
        const QString path = dir.filePath("previsualizacionCCP.xml");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<cartaporte20:CartaPorte Version=\"2.0\"/>");
        f.close();
        engine.RunShellExecute("open", path, QString(), QString(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmVisorArchivo" && w->isVisible()) {
                QWidget* owner = w->parentWidget();
                w->close();
                flush();
                return owner;
            }
        ADD_FAILURE() << "no viewer";
        return nullptr;
    }

    QTemporaryDir dir;
    NoProgramEngine engine;
};

}  // namespace

TEST_F(ClosedWindows, AfterAWaybillClosesTheImportsAndThePreviewOpenOverTheHost) {
    struct Case {
        const char* what;
        bool anotherWindowStaysOpen;
        std::function<QWidget*(HostWindow&)> owner;
    };
    const Case cases[] = {
        {"Importar Excel (varios documentos)", false,
         [&](HostWindow& host) {
             return fileDialogOwner([&] { host.Module(1)->ExecuteFunction("ImportarExcelVariosDocumentos"); });
         }},
        {"Importar XML", true,
         [&](HostWindow& host) { return fileDialogOwner([&] { host.Module(1)->ExecuteFunction("ImportarXML"); }); }},
        {"Importar Excel (varios documentos)", true,
         [&](HostWindow& host) {
             return fileDialogOwner([&] { host.Module(1)->ExecuteFunction("ImportarExcelVariosDocumentos"); });
         }},
        {"the XML preview", false, [&](HostWindow&) { return viewerOwner(); }},
        {"the XML preview", true, [&](HostWindow&) { return viewerOwner(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.anotherWindowStaysOpen ? ", another waybill open" : ""));
        HostWindow host(engine);
        host.show();
        flush();
        QPointer<QWidget> stays = c.anotherWindowStaysOpen ? openWaybill(host) : nullptr;
        QPointer<QWidget> closed = openWaybill(host);
        ASSERT_TRUE(closed);
        ASSERT_EQ(engine.Frm(), closed.data());
        ASSERT_TRUE(closed->close());
        flush();
        ASSERT_TRUE(closed.isNull());
        // The engine no longer names the window the user closed.
        EXPECT_EQ(engine.Frm(), nullptr);
        EXPECT_EQ(c.owner(host), &host);
        if (stays) delete stays.data();
    }
}
