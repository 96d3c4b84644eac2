// The engine's print of a catalogue location from its own window: Ctrl+P ("Imprimir")
// prints the stored location for a reader and the window stays open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "BoxService.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "Printing.h"
#include "TestDatabase.h"

using namespace corvane;

TEST(HostPrint, CtrlPPrintsTheLocationAndKeepsItsWindow) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    Boxes::Reset();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("imprimir.sqlite"), 1, HostDatabase::LargeCatalogues::LeaveOut);
    DataLayer& dl = *engine.dataLayer();
    dl.ExecuteNonQuery("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Aceros del Bajío', 412)");
    const Variant company = dl.ExecuteScalar("SELECT last_insert_rowid()");
    dl.ExecuteNonQuery("INSERT INTO orgAddressDetail (Street, ExtNumber, City, ZipCode) "
                       "VALUES ('Av. Industrias', '120', 'Celaya', '38010')");
    const Variant address = dl.ExecuteScalar("SELECT last_insert_rowid()");
    dl.ExecuteNonQuery("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, AddressDetailID) "
                       "VALUES ('Patio Celaya', ?, ?)",
                       {company, address});
    const int32_t id = dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();

    // Printing::Printer() hands back the print function by reference; the real one is kept here
    // and a recorder takes its place, so no page reaches a printer and each print call is captured
    // as text.
    const auto realPrinter = Printing::Printer();
    QStringList printed;
    Printing::Printer() = [&](QTextDocument& d, int mode) {
        // Each call is recorded as "mode:plain text". With a location id of 7, printing in mode 3
        // would record "3:Ubicación 7…".
        printed << QString::number(mode) + ":" + d.toPlainText();
        return true;
    };
    {
        HostWindow host(engine);
        host.Module(2)->OpenForm(id);
        QCoreApplication::processEvents();
        ASSERT_FALSE(engine.OpenWindows().isEmpty());
        // The QPointer turns null if the window is deleted, which is what the second
        // ASSERT_TRUE(window) below looks for.
        QPointer<QWidget> window = engine.OpenWindows().last().window.data();
        ASSERT_TRUE(window);
        window->activateWindow();
        // Qt sends a key click to the widget given, but the shortcut is made active here first so
        // Ctrl+P reaches the form.
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Deferred deletes are flushed here, so a window that printing scheduled for deletion
        // would already be gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Exactly one print is expected; a second would mean the shortcut fired twice.
        ASSERT_EQ(printed.size(), 1);
        const QString page = printed.first();
        EXPECT_TRUE(page.startsWith(QString::fromUtf8("3:Ubicación %1").arg(id))) << page.toStdString();
        for (const char* shown : {"Patio Celaya", "Aceros del Bajío", "Av. Industrias", "Celaya", "38010"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        delete window.data();
    }
    Printing::Printer() = realPrinter;
}
