// The catalogue module's host contract: set-up rows, window, commands, OpenForm and
// its own state beside the waybill module's.
#include <QFile>
#include <QLineEdit>
#include <QGroupBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "AccessKeys.h"
#include "Dispatcher.h"
#include "AddressRows.h"
#include "EstravaFixture.h"
#include "ObjectRegistry.h"
#include "SetupRows.h"
#include "clsMain.h"
#include "ucDomicilio.h"
#include "ucSummary.h"

using namespace estrava_test;
using corvane::Boxes;
using corvane::Variant;

namespace {

// Reads the golden file and keeps, from each non-empty line, everything after its first tab. For
// example, a line "3<tab>Table=..." yields "Table=...". A file that cannot be opened yields an
// empty list, so the size assertion below fails instead of the loop indexing past the end.
QStringList goldenRows() {
    QFile f(QStringLiteral(SHELL_GOLDEN_DIR "/affectdb_estrava.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) rows << line.section('\t', 1);
    return rows;
}

// Builds the catalogue module by its registered name, then gives it ModuleID 2 and the fixture's
// engine before any window is opened. ModuleID 2 is the value the installed-row counts filter on.
// Changing it later, as one test does with 3, makes OpenForm treat windows as another module's.
std::shared_ptr<estrava::clsMain> newModule(corvane::CorvaneLib& engine) {
    auto m = corvane::ObjectRegistry::CreateAs<estrava::clsMain>("Estrava.clsmain");
    m->ModuleID = 2;
    m->SetCorvaneLib(&engine);
    return m;
}

}  // namespace

// Asking AffectDB for each row twice must give the same text both times, so the first pass
// consumes no state. Only indexes 1 to 23 produce rows; every other index tried gives an empty
// string.
TEST(EstravaSetupRows, TheTwentyTwoRowsMatchTheGoldenFileByteForByte) {
    estrava::InitModuleConstants();
    estrava::clsMain module;
    const QStringList golden = goldenRows();
    // Stops here when the golden file is missing or short, so golden[i - 1] is never read out of
    // range.
    ASSERT_EQ(golden.size(), 22);
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= 22; ++i) EXPECT_EQ(module.AffectDB(int16_t(i)), golden[i - 1]) << "row " << i;
    // Row 23 puts Guardar into the group Acciones too.
    EXPECT_TRUE(module.AffectDB(23).startsWith("Table=engRibbonMenu WHERE RibbonGroupID={Group1} AND ControlID={Control0}"));
    // Covers zero, the first index past 23, larger values, a negative value and both int16_t
    // extremes.
    for (int i : {0, 24, 100, 200, 201, -1, -32768, 32767})
        EXPECT_EQ(module.AffectDB(int16_t(i)), "") << i;
}

TEST_F(EstravaTest, TheHostInstallsTheRowsAndTheWindowShowsItsRibbon) {
    // Installed by the fixture (LoadModule): applied once, the rows are there.
    EXPECT_EQ(count("engRibbonControl", "ModuleID=2"), 12);
    // Menu rows carry no ModuleID of their own. They are joined through their group to the tab,
    // and the tab's ModuleID selects module 2's six entries.
    EXPECT_EQ(count("engRibbonMenu m JOIN engRibbonGroup g ON g.RibbonGroupID=m.RibbonGroupID JOIN engRibbonTab t ON "
                    "t.RibbonTabID=g.RibbonTabID",
                    "t.ModuleID=2"),
              6);
    EXPECT_EQ(dl().Dlookup("Value", "engModuleParameter", "ModuleID=2 AND ParameterKey='PrimaryKey'").text(),
              "UbicacionID");
    // Called without an id, open() shows the window of a new location.
    estrava::frmMain* w = open();
    QStringList shown;
    // Only controls placed on the ribbon are kept, as "group/caption". In Qt captions "&&" shows a
    // literal ampersand, and a single "&" marks the access key.
    for (const corvane::RibbonControl& c : w->CommandBars->Controls())
        if (c.Place == corvane::RibbonPlace::Ribbon) shown << c.Group + "/" + c.Caption;
    EXPECT_EQ(shown, QStringList({"Acciones/&Guardar", "Acciones/&Guardar && Cerrar", "Acciones/Guardar && &Nuevo",
                                  "Acciones/&Suprimir", "Mostrar/Resumen", "Mostrar/&General"}));
    EXPECT_EQ(w->TableName, "cEstrava");
    EXPECT_EQ(w->QueryPrint, "vwQELUbicacionPrint");
    EXPECT_EQ(w->ModuleName, "Ubicación");
    EXPECT_FALSE(w->ucGeneral->isHidden());
}

// An empty list from accesskeys::Faults is the pass condition.
TEST_F(EstravaTest, EachAccessKeyIsShownAndReachesOneCommand) {
    estrava::frmMain* w = open();
    EXPECT_EQ(accesskeys::Faults(w), QStringList());
}

// There are four cases. A stored, named location gives "Ubicación - name", and a stored location
// with no name keeps the trailing separator. Id 0 gives the new caption, and so does a nonzero
// CopyOfID, even over a stored id.
TEST_F(EstravaTest, CaptionNamesTheStoredLocation) {
    const int32_t named = addLocation("Bodega Norte");
    const int32_t unnamed = addLocation(QString());
    struct Case {
        int32_t id, copyOf;
        QString caption;
    } cases[] = {{named, 0, "Ubicación - Bodega Norte"},
                 {unnamed, 0, "Ubicación - "},
                 {0, 0, "Nueva ubicación"},
                 {named, named, "Nueva ubicación"}};
    for (const Case& c : cases) {
        estrava::frmMain* w = open(c.id);
        // CopyOfID is set after the window opens and before SetCaption, so the caption is computed
        // from it.
        w->CopyOfID = c.copyOf;
        w->SetCaption();
        EXPECT_EQ(w->windowTitle(), c.caption) << c.id;
        // Each case's window is deleted before the next one opens.
        delete w;
    }
}

// Command names match in any letter case. A name the catalogue does not know ends in the box
// "EXECUTE name".
TEST_F(EstravaTest, CommandsByNameInAnyCase) {
    estrava::frmMain* w = open();
    estrava::ExecuteCommand(w, "Foo");
    EXPECT_EQ(Boxes::Last().text, "EXECUTE Foo");
    // A command of the waybill module is none of the catalogue's.
    estrava::ExecuteCommand(w, "OpenUbicaciones");
    EXPECT_EQ(Boxes::Last().text, "EXECUTE OpenUbicaciones");
    estrava::ExecuteCommand(w, "OPENsummary");
    EXPECT_FALSE(w->ucSummary->isHidden());
    estrava::ExecuteCommand(w, "openGENERAL");
    EXPECT_FALSE(w->ucGeneral->isHidden());

    // Choosing entity 5 supplies the remitente that validation requires. Without it, SaveAndNew
    // would stop at the missing-remitente message and store nothing.
    w->ucGeneral->txtName->setText("Patio");
    w->ucGeneral->LoadBusinessEntities(5);
    estrava::ExecuteCommand(w, "sAvEaNdNeW");
    EXPECT_EQ(count("cEstrava", "UbicacionNombre='Patio'"), 1);
    // After SaveAndNew the same window shows a new location: ID 0 and an empty name box.
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(w->ucGeneral->txtName->text(), "");

    // The engine's call log is cleared first, so the single expected entry can only come from the
    // ExecuteFunction call below.
    engine.calls.clear();
    estrava::clsMain module;
    module.ExecuteFunction("NewItem");  // no window handed over
    EXPECT_EQ(engine.calls, QStringList{"NewInstanceOfThisModule"});
}

TEST_F(EstravaTest, DeleteRefusesASuppressedLocation) {
    // The date argument stores the location as suppressed, which the assertion on DocSuprimido
    // confirms before Delete is tried.
    const int32_t id = addLocation("Vieja", 5, 1, "2021-01-01 00:00:00");
    estrava::frmMain* w = open(id);
    ASSERT_TRUE(w->DocSuprimido);
    engine.calls.clear();
    estrava::ExecuteCommand(w, "Delete");
    EXPECT_EQ(Boxes::Last().text, "Este documento ya está suprimido");
    EXPECT_EQ(Boxes::Last().title, "Suprimir");
    // The refusal happens inside the window, and the engine receives no call at all.
    EXPECT_TRUE(engine.calls.isEmpty());
}

// PrintDoc and PrintDocPopup close the window when the engine's print answer is empty. A non-empty
// answer keeps it open. PrintPreview keeps it open even on an empty answer.
TEST_F(EstravaTest, PrintClosesTheWindowOnlyOnAnEmptyAnswer) {
    struct Case {
        const char* command;
        QString answer;
        bool closes;
    } cases[] = {{"PrintDoc", "", true}, {"PrintDoc", "impreso", false}, {"PrintPreview", "", false},
                 {"PrintDocPopup", "", true}};
    for (const Case& c : cases) {
        // A QPointer is used because closing may destroy the window. isNull covers deletion, and
        // !isVisible covers a window that was only hidden.
        QPointer<estrava::frmMain> w = open(addLocation("Bodega"));
        engine.printResult = c.answer;
        estrava::ExecuteCommand(w, c.command);
        // Pending events are processed so that a deferred close has taken effect before the check.
        flush();
        EXPECT_EQ(w.isNull() || !w->isVisible(), c.closes) << c.command << " " << c.answer.toStdString();
        // When the window is already gone, data() is null, and deleting a null pointer does
        // nothing.
        delete w.data();
    }
}

// The waybill's location editor: a new location with a proposed name, saved in the
// modal window, comes back as UbicacionID; closing unsaved gives 0.
TEST_F(EstravaTest, ModalOpenFromOutsideReturnsTheSavedLocation) {
    // The same flow runs twice: once saved through SaveAndClose, once closed unsaved.
    for (const bool save : {true, false}) {
        auto module = newModule(engine);
        module->UbicacionNombre = "Patio 3";
        module->SetOpenFromExternalModule(true);
        QString shownName;
        // Answers the unsaved-changes question that the unsaved close raises.
        engine.exitAnswer = 2;  // close without saving what is left
        // The queued lambda runs only once OpenForm's wait has begun, and the window exists by
        // then. It is the lambda that ends the wait, by saving and closing or by closing.
        QTimer::singleShot(0, [&] {
            estrava::frmMain* w = module->CurrentWindow();
            ASSERT_TRUE(w);
            shownName = w->ucGeneral->txtName->text();
            if (save) {
                w->ucGeneral->LoadBusinessEntities(5);
                estrava::ExecuteCommand(w, "SaveAndClose");
            } else {
                w->close();
            }
        });
        // The third argument true keeps OpenForm from returning until the window is gone, so every
        // check below sees the finished result.
        module->OpenForm(0, Variant(), true);
        EXPECT_EQ(shownName, "Patio 3");
        const int32_t id = module->Property("UbicacionID").toLong();
        if (save) {
            EXPECT_GT(id, 0);
            EXPECT_EQ(column("UbicacionNombre", id).text(), "Patio 3");
            EXPECT_EQ(column("BusinessEntityID", id).toLong(), 5);
        } else {
            EXPECT_EQ(id, 0);
        }
        EXPECT_EQ(module->NbrFormsOpened(), 0);
    }
    // Only the saving pass adds a row; the pass that closed unsaved adds nothing.
    EXPECT_EQ(count("cEstrava"), 1);
}

// What the waybill's location dialog had typed for a location not in the catalogue comes
// with its name: the sender, the way of transport, the whole address and the station,
// shown in the new location's window and saved with it.
TEST_F(EstravaTest, ANewLocationTakesTheSenderWayAndAddressTypedElsewhere) {
    auto module = newModule(engine);
    // Properties are set by name through the ModuleMain interface, the way another module would
    // hand them over.
    std::shared_ptr<corvane::ModuleMain> asHost = module;
    transport::clsDomicilio typed;
    typed.CountryID = 412;
    typed.Calle = "Clinton Dr";
    typed.NumeroExterior = "8300";
    typed.CodigoPostal = "77029";
    typed.Referencia = "Muelle 3";
    asHost->SetProperty("UbicacionNombre", Variant("Port of Houston"));
    asHost->SetProperty("BusinessEntityID", Variant(int32_t(5)));
    asHost->SetProperty("TipoTransporteID", Variant(int32_t(2)));
    // The whole address travels as a single Variant packed by PackAddress.
    asHost->SetProperty("Domicilio", Variant(transport::PackAddress(typed)));
    asHost->SetProperty("NumEstacion", Variant("PM003"));
    asHost->SetProperty("TipoEstacion", Variant(int32_t(2)));
    asHost->SetProperty("NombreEstacion", Variant("Muelle El Sauzal"));
    asHost->SetProperty("NavegacionTrafico", Variant("Cabotaje"));
    asHost->SetOpenFromExternalModule(true);
    QString shown;
    engine.exitAnswer = 2;
    QTimer::singleShot(0, [&] {
        estrava::frmMain* w = module->CurrentWindow();
        ASSERT_TRUE(w);
        estrava::ucGeneral* g = w->ucGeneral;
        // The station code is read from the Tag property rather than from the box text, because
        // the box shows the list text. Joining all values with '|' lets one comparison cover every
        // box.
        shown = QStringList{g->txtName->text(), g->cboTipoFigura->currentData().toString(),
                            g->cboTipoTransporte->currentData().toString(), g->ucDomicilio->txtCalle->text(),
                            g->ucDomicilio->txtNumeroExterior->text(), g->ucDomicilio->txtCodigoPostal->text(),
                            g->ucDomicilio->txtReferencia->text(), g->txtNumEstacion->property("Tag").toString(),
                            g->cboTipoEstacion->currentData().toString(), g->txtNombreEstacion->text(),
                            g->cboNavegacionTrafico->currentText()}
                    .join('|');
        QPointer<estrava::frmMain> window(w);
        estrava::ExecuteCommand(w, "SaveAndClose");
        // A refused save leaves the window open. Closing it here lets OpenForm return, and the
        // assertion message below then shows the box that explained the refusal.
        if (window && window->isVisible()) window->close();  // not saved: closed without saving
    });
    asHost->OpenForm(0, Variant(), true);
    EXPECT_EQ(shown, "Port of Houston|5|2|Clinton Dr|8300|77029|Muelle 3|PM003|2|Muelle El Sauzal|Cabotaje");
    const int32_t id = asHost->Property("UbicacionID").toLong();
    ASSERT_GT(id, 0) << (corvane::Boxes::Shown().isEmpty() ? "" : corvane::Boxes::Last().text.toStdString());
    EXPECT_EQ(column("BusinessEntityID", id).toLong(), 5);
    EXPECT_EQ(column("TipoTransporteID", id).toLong(), 2);
    EXPECT_EQ(column("NumEstacion", id).text(), "PM003");
    EXPECT_EQ(column("NombreEstacion", id).text(), "Muelle El Sauzal");
    EXPECT_EQ(column("NavegacionTrafico", id).text(), "Cabotaje");
    const int32_t address = column("AddressDetailID", id).toLong();
    ASSERT_GT(address, 0);
    // SQLite's || joins the four columns, so a single lookup checks the whole stored address.
    EXPECT_EQ(dl().Dlookup("Street || '|' || ExtNumber || '|' || ZipCode || '|' || Comments", "orgAddressDetail",
                              "AddressDetailID=?", {Variant(address)})
                  .text(),
              "Clinton Dr|8300|77029|Muelle 3");
}

// The location dialog hands the typed name over by name (the shared module interface)
// and the user saves with the window's Guardar, which leaves the window open.
TEST_F(EstravaTest, TheNameTypedInTheLocationDialogIsShownAndGuardarSavesIt) {
    auto module = newModule(engine);
    std::shared_ptr<corvane::ModuleMain> asHost = module;
    asHost->SetProperty("UbicacionNombre", Variant("Bodega Norte"));
    asHost->SetOpenFromExternalModule(true);
    QString shownName;
    bool stillOpen = false;
    int32_t savedId = 0;
    QTimer::singleShot(0, [&] {
        estrava::frmMain* w = module->CurrentWindow();
        ASSERT_TRUE(w);
        shownName = w->ucGeneral->txtName->text();
        w->ucGeneral->LoadBusinessEntities(5);
        // The ribbon's own Guardar, as the user presses it.
        QToolButton* guardar = nullptr;
        // Finds the ribbon button in the group titled "Acciones" by its caption with the '&'
        // removed; if several match, the last one found is used.
        for (QGroupBox* g : w->CommandBars->findChildren<QGroupBox*>())
            if (g->title() == "Acciones")
                for (QToolButton* b : g->findChildren<QToolButton*>())
                    if (b->text().remove('&') == "Guardar") guardar = b;
        engine.exitAnswer = 2;
        // Without the button, the window is still closed, so the waiting OpenForm returns and the
        // test reports the failure instead of hanging.
        if (!guardar) {
            ADD_FAILURE() << "no Guardar in the ribbon";
            w->close();
            return;
        }
        guardar->click();
        // The id and visibility are read right after the click, while the window still exists.
        savedId = w->ID;
        stillOpen = w->isVisible();
        w->close();
    });
    asHost->OpenForm(0, Variant(), true);
    EXPECT_EQ(shownName, "Bodega Norte");
    EXPECT_TRUE(stillOpen);
    ASSERT_GT(savedId, 0);
    EXPECT_EQ(column("UbicacionNombre", savedId).text(), "Bodega Norte");
    // The UbicacionID handed back is the one Guardar stored, even though the window was then
    // closed without another save.
    EXPECT_EQ(asHost->Property("UbicacionID").toLong(), savedId);
}

// A second OpenForm for the same record and ModuleID returns at once with the existing window,
// even when minimized. It leaves UbicacionID untouched, shown by the 99 set just before. Under
// ModuleID 3 the same record gets a second window.
TEST_F(EstravaTest, OpenFormFindsTheOpenWindowOfTheSameRecordAndModule) {
    const int32_t id = addLocation("Bodega");
    auto module = newModule(engine);
    module->OpenForm(id, Variant(int16_t(1)));
    estrava::frmMain* first = module->CurrentWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(module->UbicacionID, id);
    first->showMinimized();
    module->UbicacionID = 99;
    module->OpenForm(id, Variant(int16_t(1)), true);  // returns at once: the window is there
    EXPECT_EQ(module->CurrentWindow(), first);
    EXPECT_EQ(module->UbicacionID, 99);
    EXPECT_EQ(module->NbrFormsOpened(), 1);
    module->ModuleID = 3;
    module->OpenForm(id, Variant(int16_t(1)));
    EXPECT_NE(module->CurrentWindow(), first);
    EXPECT_EQ(module->NbrFormsOpened(), 2);
}

TEST_F(EstravaTest, FirstOpenClearsTheUsersInUseMarks) {
    const int32_t id = addLocation("Bodega");
    // Location id is marked with UserID 1 and the other with UserID 2. The first OpenForm clears
    // the first mark to null and leaves the second.
    exec("UPDATE cEstrava SET UserID=1 WHERE UbicacionID=?", {Variant(id)});
    const int32_t other = addLocation("Ajena");
    exec("UPDATE cEstrava SET UserID=2 WHERE UbicacionID=?", {Variant(other)});
    auto module = newModule(engine);
    module->OpenForm(0);
    EXPECT_TRUE(column("UserID", id).isNull());
    EXPECT_EQ(column("UserID", other).toLong(), 2);
}

// Both plug-ins loaded at once: each counts its own windows and raises its own
// list-refresh signal.
TEST_F(EstravaTest, TheTwoModulesKeepTheirOwnWindowsAndRefreshFlags) {
    // The real transport plug-in is loaded from the build, so its counters and flags are its own
    // and not a fake's.
    corvane::test::UsePluginsFromBuild();
    auto transportMain = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Transport.clsMain");
    ASSERT_TRUE(transportMain);
    transportMain->ModuleID = 1;
    transportMain->SetCorvaneLib(&engine);
    transportMain->SetMustRefreshList(0);
    auto module = newModule(engine);
    // The transport module's count is read before opening, and later checks compare against it
    // instead of assuming zero.
    const int16_t transportBefore = transportMain->NbrFormsOpened();

    transportMain->OpenForm(0);
    flush();
    module->OpenForm(0);
    module->OpenForm(0);
    flush();
    EXPECT_EQ(transportMain->NbrFormsOpened(), transportBefore + 1);
    EXPECT_EQ(module->NbrFormsOpened(), 2);

    estrava::frmMain* w = module->CurrentWindow();
    w->ucGeneral->txtName->setText("Patio");
    w->ucGeneral->LoadBusinessEntities(5);
    // A save through the engine raises only the saving module's refresh flag, to 1; the transport
    // module's flag stays 0.
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(module->MustRefreshList(), 1);
    EXPECT_EQ(transportMain->MustRefreshList(), 0);

    module->SetMustRefreshList(0);
    // The two flags are set in opposite directions to show that neither write reaches the other
    // module.
    transportMain->SetMustRefreshList(1);
    EXPECT_EQ(module->MustRefreshList(), 0);
    EXPECT_EQ(transportMain->MustRefreshList(), 1);

    // With the save question answered "close without saving", BCLClosed closes one of the
    // catalogue's two windows and none of the transport module's.
    engine.exitAnswer = 2;
    EXPECT_TRUE(module->BCLClosed());
    flush();
    EXPECT_EQ(module->NbrFormsOpened(), 1);
    EXPECT_EQ(transportMain->NbrFormsOpened(), transportBefore + 1);
    transportMain->SetCorvaneLib(nullptr);
}

TEST_F(EstravaTest, TheSummaryShowsTheLocationsIdentifierAndName) {
    const int32_t id = addLocation("Bodega Norte");
    estrava::frmMain* w = open(id);
    estrava::ExecuteCommand(w, "OpenSummary");
    // The identifier comes from lblID(), and the name from the label found by its object name,
    // lblNombre.
    EXPECT_EQ(w->ucSummary->lblID()->text(), QString::number(id));
    auto* name = w->ucSummary->findChild<QLabel*>("lblNombre");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Bodega Norte");
}

// Coming back to the window (from a dialog or another window) asks the ribbon for its
// states again, as the waybill window does: a panel switched meanwhile shows pressed.
TEST_F(EstravaTest, ActivatingTheWindowRefreshesTheRibbonsStates) {
    estrava::frmMain* w = open();
    // Looks up a ribbon control by its exact caption, '&' included, and fails the test when no
    // such control exists.
    auto checked = [w](const QString& caption) {
        for (const corvane::RibbonControl& c : w->CommandBars->Controls())
            if (c.Place == corvane::RibbonPlace::Ribbon && c.Caption == caption) return c.Checked;
        ADD_FAILURE() << "no control " << caption.toStdString();
        return false;
    };
    ASSERT_TRUE(checked("&General"));
    w->ucGeneral->hide();
    w->ucSummary->show();
    // Switching panels directly does not update the ribbon, so the state it reports is stale until
    // something asks again.
    ASSERT_FALSE(checked("Resumen"));  // nothing has asked the ribbon yet
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers the activation synchronously, so the ribbon has been asked for its states
    // by the time of the next check.
    QApplication::sendEvent(w, &activate);
    EXPECT_TRUE(checked("Resumen"));
    EXPECT_FALSE(checked("&General"));
}

// A station's name is held to what the complement takes, as the waybill's location dialog
// holds it: a name of the SAT's list longer than 50 characters is refused at the save,
// naming the box, and nothing is stored; one of 50 is stored.
TEST_F(EstravaTest, AStationNameTheComplementRefusesIsRefusedAtTheSave) {
    const QString longest = QString::fromUtf8("Baltimore/Washington International Thurgood Marshall");
    ASSERT_GT(longest.size(), 50);
    // The first name is over 50 characters; the second is its first 50.
    for (const QString& name : {longest, longest.left(50)}) {
        SCOPED_TRACE(name.toStdString());
        corvane::Boxes::Reset();
        auto module = newModule(engine);
        std::shared_ptr<corvane::ModuleMain> asHost = module;
        // The length goes into the location's name, as in "Aeropuerto 50", so the two passes store
        // differently named rows.
        asHost->SetProperty("UbicacionNombre", Variant("Aeropuerto " + QString::number(name.size())));
        asHost->SetProperty("BusinessEntityID", Variant(int32_t(5)));
        asHost->SetProperty("TipoTransporteID", Variant(int32_t(3)));
        asHost->SetProperty("NumEstacion", Variant("EA0162"));
        asHost->SetProperty("NombreEstacion", Variant(name));
        asHost->SetOpenFromExternalModule(true);
        engine.exitAnswer = 2;
        QTimer::singleShot(0, [&] {
            estrava::frmMain* w = module->CurrentWindow();
            ASSERT_TRUE(w);
            QPointer<estrava::frmMain> window(w);
            estrava::ExecuteCommand(w, "SaveAndClose");
            // A refused save leaves the window open; closing it lets OpenForm return.
            if (window && window->isVisible()) window->close();
        });
        asHost->OpenForm(0, Variant(), true);
        const int32_t id = asHost->Property("UbicacionID").toLong();
        if (name.size() > 50) {
            EXPECT_EQ(id, 0);
            ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
            // The first box shown must name the station-name field; its text is printed when it
            // does not.
            EXPECT_TRUE(corvane::Boxes::Shown().first().text.contains(QString::fromUtf8("Nombre estación")))
                << corvane::Boxes::Shown().first().text.toStdString();
        } else {
            ASSERT_GT(id, 0) << (corvane::Boxes::Shown().isEmpty() ? "" : corvane::Boxes::Last().text.toStdString());
            EXPECT_EQ(column("NombreEstacion", id).text(), name);
        }
    }
}
