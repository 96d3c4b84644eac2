/*
 * Tests of the host on fresh or test databases, each test building its own engine in a temporary
 * folder. They check that a new file is created and loads the transport and location modules, that
 * setting up the schema again changes nothing, and that defaults and lookups follow their rules.
 * They also check that the issued-CFDI list and the module lists show current data, that Return
 * opens a row, that Qt's and the command line's texts are Spanish, that the model year takes four
 * digits, and that a module window opened without the host has its ribbon.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QTableWidget>
#include <QTemporaryDir>

#include "BoxService.h"
#include "CommandBars.h"
#include "HostDatabase.h"
#include "HostEngine.h"
#include "HostRecordForm.h"
#include "HostWindow.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "QtSpanish.h"
#include "TestDatabase.h"
#include "frmCfdiEmitidos.h"

using namespace corvane;

TEST(Host, NewDatabaseLoadsBothModulesAndListsAnEmptyModule) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    const QString path = dir.filePath("nuevo.sqlite");
    // The file must not exist yet, so the check that follows proves the engine's constructor
    // created it.
    ASSERT_FALSE(QFile::exists(path));
    HostEngine engine(path);
    EXPECT_TRUE(QFile::exists(path));
    // On a new database the first user, group and owned business entity all get the number 1.
    EXPECT_EQ(engine.UserID(), 1);
    EXPECT_EQ(engine.GroupID(), 1);
    EXPECT_EQ(engine.OwnedBusinessEntityID(), 1);
    // The country catalogue is filled at set-up, with Mexico under CountryID 412.
    EXPECT_EQ(engine.Dlookup("ISO3", "engRefCountry", "CountryID=412").toString(), "MEX");

    HostWindow window(engine);
    // Each tuple pairs a module number with the table and summary view its main object must
    // report: 1 is the waybills, 2 the location catalogue.
    for (const auto& [moduleId, table, view] : {std::tuple{1, "docTransport", "vwQELDocTransportList"},
                                                std::tuple{2, "cEstrava", "vwQELUbicacionList"}}) {
        auto main = window.Module(moduleId);
        ASSERT_TRUE(main) << moduleId;
        EXPECT_EQ(main->TableName(), table);
        EXPECT_EQ(main->QuerySummary(), view);
    }
    // A new database has no records, so the list gets its columns but no rows.
    window.RefreshList();
    EXPECT_GT(window.RecordList()->columnCount(), 0);
    EXPECT_EQ(window.RecordList()->rowCount(), 0);
    // Each plug-in keeps its own library-wide state.
    window.Module(1)->SetMustRefreshList(5);
    EXPECT_EQ(window.Module(2)->MustRefreshList(), 0);
}

TEST(Host, SchemaIsAppliedOnceAndDefaultsRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    // The first engine lives in its own scope, so the file is closed, fully set up, before the
    // second engine opens it.
    int32_t modules = 0;
    {
        HostEngine first(path);
        modules = first.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engModule").toLong();
    }
    HostEngine engine(path);
    // Applying the schema again returns an empty result and leaves the module count as it was.
    EXPECT_TRUE(HostDatabase::ApplySchema(*engine.dataLayer()).isEmpty());
    EXPECT_GE(modules, 2);
    EXPECT_EQ(engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engModule").toLong(), modules);

    // A default never saved reads back as an empty string, not as null.
    EXPECT_EQ(engine.GetDefaultvalue("CFDIAnexo20"), Variant(""));
    const int32_t defaults = engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engDefaultValue").toLong();
    // Two saves under one key must leave one new row holding the last value: "4.0", and the count
    // up by exactly one.
    engine.saveDefaultvalue("CFDIAnexo20", Variant("3.3"));
    engine.saveDefaultvalue("CFDIAnexo20", Variant("4.0"));
    EXPECT_EQ(engine.GetDefaultvalue("CFDIAnexo20").toString(), "4.0");
    EXPECT_EQ(engine.dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engDefaultValue").toLong(), defaults + 1);
}

TEST(Host, LookupRules) {
    test::TestDatabase db;
    HostEngine& e = db.engine();
    // getValue turns null and "" into the integer 0 but keeps a digit string as text, so "01000"
    // keeps its leading zero.
    EXPECT_EQ(e.getValue(Variant::Null()), Variant(int32_t(0)));
    EXPECT_EQ(e.getValue(Variant("")), Variant(int32_t(0)));
    EXPECT_EQ(e.getValue(Variant("01000")), Variant("01000"));  // postal codes keep their zeros
    // When nothing matches, DlookupValue gives 0 while Dlookup gives null.
    EXPECT_EQ(e.DlookupValue("CountryID", "engRefCountry", "ISO3='XXX'"), Variant(int32_t(0)));
    EXPECT_TRUE(e.Dlookup("CountryID", "engRefCountry", "ISO3='XXX'").isNull());
    EXPECT_EQ(e.DlookupValue("CountryID", "engRefCountry", "ISO3=?", {Variant("MEX")}).toLong(), 412);
    // GetValueString counts from 1: part 2 of "a|b|c" is "b", and part 4, past the end, is "".
    EXPECT_EQ(e.GetValueString("a|b|c", 2, "|"), "b");
    EXPECT_EQ(e.GetValueString("a|b|c", 4, "|"), "");
    e.dataLayer()->ExecuteNonQuery("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (1, 'ShowPanel', '1')");
    EXPECT_EQ(e.getValue(e.getModuleParameter(1, "ShowPanel")).toLong(), 1);
    // A parameter not stored comes back null, and getValue makes that 0.
    EXPECT_EQ(e.getValue(e.getModuleParameter(1, "Nada")).toLong(), 0);
}

// "CFDI emitidos" lists the issued CFDIs as they are when it is asked for: one listed since
// the window was last shown (by a stamp, a workbook run) is in it without "Actualizar".
TEST(Host, TheIssuedListShowsWhatWasListedSinceItWasLastShown) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    Boxes::Reset();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("emitidos.sqlite"), 1, HostDatabase::LargeCatalogues::LeaveOut);
    HostWindow window(engine);
    QAction* open = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == "CFDI emitidos") open = a;
    ASSERT_TRUE(open);
    // The first opening shows an empty list; the window is then closed before a row is added
    // behind it.
    open->trigger();
    auto* issued = window.findChild<frmCfdiEmitidos*>();
    ASSERT_TRUE(issued);
    EXPECT_EQ(issued->List()->rowCount(), 0);
    issued->close();
    // The row goes straight into the table the list reads, with no window open to see it.
    engine.dataLayer()->ExecuteNonQuery(
        "INSERT INTO docDocumentCFDiSAT (XMLFileName, TipoDeComprobante, Total) VALUES ('CFDI_9.xml', 'T', 0)");
    open->trigger();
    // Opening again reuses the same window and shows the new row without "Actualizar".
    EXPECT_EQ(window.findChild<frmCfdiEmitidos*>(), issued);
    EXPECT_EQ(issued->List()->rowCount(), 1);
}

// Every module's list names its record's key column "ID", not TransportID and the like.
TEST(Host, TheListsNameTheKeyColumnInSpanish) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("listas.sqlite"));
    HostWindow window(engine);
    auto* modules = window.findChild<QListWidget*>();
    ASSERT_TRUE(modules);
    ASSERT_GE(modules->count(), 4);
    for (int i = 0; i < modules->count(); ++i) {
        // Selecting a module and refreshing rebuilds the list with that module's columns.
        modules->setCurrentRow(i);
        window.RefreshList();
        QStringList headers;
        for (int c = 0; c < window.RecordList()->columnCount(); ++c)
            headers << window.RecordList()->horizontalHeaderItem(c)->text();
        SCOPED_TRACE(modules->item(i)->text().toStdString() + ": " + headers.join(", ").toStdString());
        ASSERT_FALSE(headers.isEmpty());
        EXPECT_EQ(headers.first(), "ID");
        // None of the modules' own key column names may appear as a header.
        for (const char* key : {"TransportID", "BusinessEntityID", "UbicacionID", "VehicleID"})
            EXPECT_FALSE(headers.contains(key));
    }
}

// The host's list opens its selected record on Return, as on a double-click; Return with
// nothing selected opens nothing.
TEST(Host, ReturnOnASelectedRowOfTheListOpensIt) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    Boxes::Reset();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("enter.sqlite"), 1, HostDatabase::LargeCatalogues::LeaveOut);
    // The record is given TransportID 7, so the window Return opens can be told apart by its id.
    engine.dataLayer()->ExecuteNonQuery("INSERT INTO docTransport (TransportID, TransportDescription) VALUES (7, 'Uno')");
    {
        HostWindow window(engine);
        window.show();
        window.RefreshList();
        QTableWidget* list = window.RecordList();
        ASSERT_EQ(list->rowCount(), 1);
        // The window is made active and the list focused, so the key clicks reach the list.
        QApplication::setActiveWindow(&window);
        list->setFocus();
        // Three cases: Return with no selection opens nothing (0); Return and the keypad's Enter
        // on the selected row both open record 7.
        for (const auto& [selected, key, opened] : {std::tuple{false, Qt::Key_Return, 0}, std::tuple{true, Qt::Key_Return, 7},
                                                    std::tuple{true, Qt::Key_Enter, 7}}) {
            SCOPED_TRACE(QString("%1 %2").arg(selected).arg(int(key)).toStdString());
            list->clearSelection();
            if (selected) list->selectRow(0);
            QTest::keyClick(list, key);
            QCoreApplication::processEvents();
            const auto windows = engine.OpenWindows();
            // The last open window stands for what the key opened; no window at all counts as 0.
            EXPECT_EQ(windows.isEmpty() ? 0 : windows.last().id, opened);
            // The windows of each case are deleted before the next, so the next case's last window
            // can only be its own.
            for (const auto& w : windows)
                if (w.window) delete w.window.data();
            engine.RemoveBCLFromCollection(nullptr);
        }
    }
    // Deferred deletions from the windows and the host are run before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Qt's own dialogs and buttons speak Spanish once the host installs Qt's translations.
TEST(Host, QtsOwnButtonsAreSpanish) {
    test::EnsureApplication();
    // InstallQtSpanish gives null when Qt's translations are not found, hence the package name in
    // the message.
    QTranslator* spanish = InstallQtSpanish(*QCoreApplication::instance());
    ASSERT_TRUE(spanish) << "qt6-translations-l10n is missing";
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No);
    // The '&' mnemonic markers are removed before the texts are compared.
    const auto text = [&](QDialogButtonBox::StandardButton b) { return buttons.button(b)->text().remove('&'); };
    EXPECT_EQ(text(QDialogButtonBox::Ok), "Aceptar");
    EXPECT_EQ(text(QDialogButtonBox::Cancel), "Cancelar");
    EXPECT_EQ(text(QDialogButtonBox::Yes), QString::fromUtf8("Sí"));
    // The translator is taken off the application and freed, so later tests start without it.
    QCoreApplication::removeTranslator(spanish);
    delete spanish;
}

// "corvane-host --help" and the command line's errors speak Spanish too.
TEST(Host, TheCommandLineHelpIsSpanish) {
    test::EnsureApplication();
    // Here a null translator is not a failure; the English and Spanish checks below show what was
    // translated, and the removal is guarded.
    QTranslator* spanish = InstallQtSpanish(*QCoreApplication::instance());
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({{"d", "database"}, "Archivo SQLite de la base de datos.", "archivo"});
    const QString help = parser.helpText();
    for (const char* english : {"Usage", "Options:", "options]", "Displays"})
        EXPECT_FALSE(help.contains(english)) << english << "\n" << help.toStdString();
    for (const char* spanishText : {"Uso: ", "[opciones]", "Opciones:", "Muestra esta ayuda."})
        EXPECT_TRUE(help.contains(spanishText)) << spanishText << "\n" << help.toStdString();
    // "--base" is an unknown option, so parsing fails, and its error must name the option without
    // the English "Unknown".
    EXPECT_FALSE(parser.parse({"corvane-host", "--base"}));
    EXPECT_FALSE(parser.errorText().contains("Unknown")) << parser.errorText().toStdString();
    EXPECT_TRUE(parser.errorText().contains("base")) << parser.errorText().toStdString();
    if (spanish) QCoreApplication::removeTranslator(spanish);
    delete spanish;
}

// The vehicle window's model year takes a year of four digits only.
TEST(Host, TheVehicleModelYearTakesOnlyAFourDigitYear) {
    test::EnsureApplication();
    QTemporaryDir dir;
    HostEngine engine(dir.filePath("vehiculos.sqlite"));
    // The vehicle module is made from the registry by its name and given the engine by hand;
    // OpenForm(0) opens a new vehicle.
    auto vehicles = ObjectRegistry::CreateAs<ModuleMain>("Vehicle.clsMain");
    ASSERT_TRUE(vehicles);
    vehicles->SetCorvaneLib(&engine);
    vehicles->OpenForm(0);
    HostRecordForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmVehiculo" && w->isVisible()) form = qobject_cast<HostRecordForm*>(w);
    ASSERT_TRUE(form);
    auto* year = qobject_cast<QLineEdit*>(form->Editor("AutotransporteAnioModeloVM"));
    ASSERT_TRUE(year);
    // A non-digit is dropped ("20x9" keeps "209"), a fifth digit is refused ("19999" keeps
    // "1999"), and "x" alone leaves the box empty.
    for (const auto& [typed, kept] : {std::pair{"2019", "2019"}, std::pair{"20x9", "209"}, std::pair{"19999", "1999"},
                                      std::pair{"x", ""}}) {
        year->clear();
        QTest::keyClicks(year, typed);
        EXPECT_EQ(year->text(), kept) << typed;
    }
    delete form;
}

// The location catalogue opened from a waybill's location dialog, on a database where the
// host never loaded the catalogue module: its window still has its ribbon, Guardar first.
TEST(Host, AModuleWindowOpenedBeforeTheHostLoadedTheModuleHasItsRibbon) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    test::TestDatabase db;
    // The catalogue module is made outside any host window, and its module number 2 is set by hand
    // before it gets the engine.
    auto catalogue = ObjectRegistry::CreateAs<ModuleMain>("Estrava.clsMain");
    ASSERT_TRUE(catalogue);
    catalogue->ModuleID = 2;
    catalogue->SetCorvaneLib(&db.engine());
    catalogue->OpenForm(0, Variant(), false);
    // Pending events are run so the window is registered with the engine before the count.
    QCoreApplication::processEvents();
    ASSERT_EQ(db.engine().OpenWindows().size(), 1);
    QPointer<QWidget> window = db.engine().OpenWindows().first().window;
    ASSERT_TRUE(window);
    auto* bars = window->findChild<CommandBars*>();
    ASSERT_TRUE(bars);
    QStringList captions;
    for (const RibbonControl& c : bars->Controls()) captions << c.Caption;
    // In the ribbon's captions "&" marks the mnemonic and "&&" is a literal ampersand, so the
    // second caption reads "Guardar & Cerrar".
    EXPECT_TRUE(captions.contains("&Guardar")) << captions.join(", ").toStdString();
    EXPECT_TRUE(captions.contains("&Guardar && Cerrar")) << captions.join(", ").toStdString();
    window->close();
    // The guarded pointer covers the window having deleted itself on close; data() is null then.
    delete window.data();
}
