// The document window's size and place as the user leaves them, and its ribbon on a
// small screen. This binary runs on a screen of 1366x768 of its own (the offscreen
// platform's default screen is smaller than the window).
#include <QDir>
#include <QFile>
#include <QScreen>

#include "Dispatcher.h"
#include "RibbonView.h"
#include "ShellFixture.h"
#include "frmMain.h"

using namespace shelltest;
using transport::frmMain;

namespace {

// Before the application exists: the offscreen platform reads its screens from a file.
const bool screenConfigured = [] {
    const QString path = QDir::temp().filePath(QString("corvane-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(R"({"screens":[{"name":"S","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,)"
            R"("logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toUtf8());
    return true;
}();

class WindowGeometry : public ShellTest {
protected:
    WindowGeometry() { engine.LoadModule(1); }
    frmMain* open() {
        auto* w = new frmMain;
        w->ModuleID = 1;
        w->show();
        flush();
        flush();  // the first fit runs once the ribbon is laid out
        return w;
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) flush();
    }
};

}  // namespace

TEST_F(WindowGeometry, APanelSwitchKeepsTheSizeAndPlaceTheUserGave) {
    ASSERT_TRUE(screenConfigured);
    ASSERT_GE(QGuiApplication::primaryScreen()->availableGeometry().width(), 1366);
    frmMain* w = open();
    // Narrower than the whole ribbon, away from the centre.
    const QRect mine(30, 20, 1000, 650);
    w->setGeometry(mine);
    settle();
    ASSERT_EQ(w->geometry(), mine);
    for (const char* command : {"OpenUbicaciones", "OpenSummary", "OpenFigurasTransporte", "OpenGeneral",
                                "OpenAutoTransporte", "OpenExtraFields", "OpenGeneral"}) {
        transport::ExecuteCommand(w, command);
        settle();
        EXPECT_EQ(w->geometry(), mine) << command;
    }
}

// At 1024x600 the ribbon packs its groups tighter: the error count and the XML preview
// (the group "Complemento") stay within the ribbon's visible part.
TEST_F(WindowGeometry, OnASmallScreenTheComplementGroupStaysInView) {
    frmMain* w = open();
    for (const QSize size : {QSize(1024, 600), QSize(1366, 768), QSize(1024, 600)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        settle();
        transport::ExecuteCommand(w, "OpenUbicaciones");
        settle();
        EXPECT_EQ(ribbonview::OutOfView(w->CommandBars, "Complemento"), QStringList());
    }
}
