// The locations panel and its dialog over a waybill's origins and destinations.
#include <functional>
#include <map>
#include <QToolButton>
#include <QCompleter>
#include <QDateEdit>
#include <QTest>

#include "AddressRows.h"
#include "EditorsFixture.h"

using namespace editorstest;
using transport::clsUbicacion;
using transport::frmUbicacion;
using transport::ucUbicaciones;

namespace {

QString brief(const clsUbicacion& u) {
    return QString("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(u.TipoUbicacion)
        .arg(u.TipoUbicacionID)
        .arg(u.UbicacionID)
        .arg(u.BusinessEntityID)
        .arg(corvane::DoubleToText(u.DistanciaRecorrida))
        .arg(u.IDUbicacion)
        .arg(u.RFCRemitenteDestinatario)
        .arg(u.FechaHoraSalidaLlegada.toString("yyyy-MM-dd HH:mm"))
        .arg(u.HasDomicilio() ? const_cast<clsUbicacion&>(u).Domicilio()->Calle : QString());
}

class Locations : public EditorsTest {
protected:
    ucUbicaciones* panel() { return showPanel(window, static_cast<ucUbicaciones*>(window->ucUbicaciones)); }
    std::shared_ptr<transport::clsUbicaciones> locations() { return window->ucGeneral->CartaPorte->Ubicaciones(); }
    // A location of the waybill at catalogue location 1 of entity 10, shown in the panel's grid.
    auto addLocation() {
        window = open();
        auto u = locations()->Add("IDNew");
        u->UbicacionID = 1;
        u->BusinessEntityID = 10;
        return u;
    }
    // The catalogue module's window: the user saves the proposed name as a road location of entity 10.
    void savesNewLocations() {
        calls().saveLocation = [this](const QString& name) {
            sql("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, AddressDetailID, TipoTransporteID) VALUES "
                "(?, 10, 500, 1)",
                {Variant(name)});
            return dl().ExecuteScalar("SELECT MAX(UbicacionID) FROM cEstrava").toLong();
        };
    }
    transport::frmMain* window = nullptr;
};

}  // namespace

TEST_F(Locations, GridEditsReachTheLocationsAsTheUserMakesThem) {
    window = open();
    ucUbicaciones* p = panel();
    corvane::UnboundGrid* g = p->jgdItems;
    const QDateTime monday = corvane::CivilDateTime(QDate(2024, 5, 6), QTime(8, 30));
    // Each edit, then the locations as the model holds them.
    const struct {
        int row;
        const char* key;
        Variant value;
        QStringList expected;
    } edits[] = {
        // A new destination typed in the new-record line: the picked type fills the hidden text.
        {0, "TipoUbicacionID", Variant("1"), {"Destino|1|0|0|0|||1899-12-30 00:00|"}},
        // Picking a catalogue location takes its entity, tax data, identifier and address.
        {1, "UbicacionID", Variant(int32_t(1)),
         {"Destino|1|1|10|0|DE000001|TNO010101AB1|1899-12-30 00:00|Av. Constitución"}},
        {1, "DistanciaRecorrida", Variant("12.5"),
         {"Destino|1|1|10|12.5|DE000001|TNO010101AB1|1899-12-30 00:00|Av. Constitución"}},
        {1, "FechaHoraSalidaLlegada", Variant(monday),
         {"Destino|1|1|10|12.5|DE000001|TNO010101AB1|2024-05-06 08:30|Av. Constitución"}},
        // Any picked type but "0" is a destination; "0" an origin.
        {1, "TipoUbicacionID", Variant("0"), {"Origen|0|1|10|12.5|DE000001|TNO010101AB1|2024-05-06 08:30|Av. Constitución"}},
        // A second row, only picked from the catalogue: an origin, and no party is invented.
        {0, "UbicacionID", Variant(int32_t(4)),
         {"Origen|0|1|10|12.5|DE000001|TNO010101AB1|2024-05-06 08:30|Av. Constitución",
          "Origen|0|4|0|0|OR000004||1899-12-30 00:00|"}},
    };
    for (const auto& e : edits) {
        g->EditCell(e.row, e.key, e.value);
        g->Update();
        QStringList got;
        for (const auto& u : *locations()) got << brief(*u);
        EXPECT_EQ(got, e.expected) << e.key;
    }
    EXPECT_EQ(g->ItemCount(), 2);
    EXPECT_EQ(g->CellText(1, g->ColumnIndex("UbicacionID")), "Bodega Monterrey");
    EXPECT_EQ(g->CellText(1, g->ColumnIndex("TipoUbicacionID")), "Origen");
}

TEST_F(Locations, DeletingAsksFirstAndOnlyStoredLocationsWaitForTheSave) {
    window = open();
    auto doc = window->ucGeneral->CartaPorte;
    for (int i = 0; i < 2; ++i) doc->Ubicaciones()->Add("IDNew")->UbicacionID = 1;
    window = saveAndReopen(window);
    ucUbicaciones* p = panel();
    const int32_t stored = locations()->Item(1)->ID;
    ASSERT_GT(stored, 0);
    p->jgdItems->EditCell(0, "TipoUbicacionID", Variant("1"));
    p->jgdItems->Update();
    ASSERT_EQ(locations()->Count(), 3);

    // No keeps the row.
    corvane::Boxes::ScriptAnswer(corvane::vb::No);
    p->jgdItems->SetRow(1);
    EXPECT_FALSE(p->jgdItems->DeleteSelected());
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Está seguro de querer suprimir este registro?"));
    EXPECT_EQ(corvane::Boxes::Last().title, "Suprimir registro");
    // The unsaved row leaves no trace; the stored one a placeholder under its key.
    for (int row : {3, 1}) {
        corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
        p->jgdItems->SetRow(row);
        EXPECT_TRUE(p->jgdItems->DeleteSelected());
    }
    auto removed = window->ucGeneral->CartaPorte->UbicacionesDeleted();
    ASSERT_EQ(removed->Count(), 1);
    EXPECT_EQ(removed->Item(1)->ID, stored);
    EXPECT_TRUE(removed->Contains("ID" + QString::number(stored)));
    EXPECT_EQ(locations()->Count(), 1);
}

TEST_F(Locations, ReadingRowsNeverChangesALocationWithoutEntity) {
    window = open();
    auto u = window->ucGeneral->CartaPorte->Ubicaciones()->Add("IDNew");
    // As an import leaves it: a catalogue location without an entity, the party's data typed in.
    u->UbicacionID = 4;
    u->TipoUbicacion = "Destino";
    u->TipoUbicacionID = 1;
    u->RFCRemitenteDestinatario = "XEXX010101000";
    u->NombreRemitenteDestinatario = "Importadora del Sur";
    u->NumRegIdTrib = "123456789";
    u->ResidenciaFiscal = "USA";
    u->IDUbicacion = "DE000004";
    const QString before = dump(*u);
    ucUbicaciones* p = panel();
    for (int i = 0; i < 3; ++i) p->jgdItems->Refresh();
    p->DataHasChanged();
    p->jgdItems->SetRow(1);
    EXPECT_EQ(dump(*u), before);
    EXPECT_EQ(p->jgdItems->CellText(1, p->jgdItems->ColumnIndex("UbicacionID")), "Cruce sin empresa");
}

TEST_F(Locations, EveryFieldTheUserCanChangeCountsAsAChange) {
    window = open();
    auto u = window->ucGeneral->CartaPorte->Ubicaciones()->Add("IDNew");
    u->UbicacionID = 1;
    u->TipoUbicacion = "Destino";
    u->TipoUbicacionID = 1;
    u->DistanciaRecorrida = 10;
    window = saveAndReopen(window);
    const struct {
        const char* what;
        std::function<void(clsUbicacion&, corvane::UnboundGrid*)> change;
    } cases[] = {
        {"fecha", [](clsUbicacion&, corvane::UnboundGrid* g) {
             g->EditCell(1, "FechaHoraSalidaLlegada", Variant(corvane::CivilDateTime(QDate(2024, 1, 2), QTime(9, 0))));
         }},
        {"distancia", [](clsUbicacion&, corvane::UnboundGrid* g) { g->EditCell(1, "DistanciaRecorrida", Variant("25")); }},
        {"estación (diálogo)", [](clsUbicacion& l, corvane::UnboundGrid*) { l.NombreEstacion = "Otra"; }},
        {"dirección (diálogo)", [](clsUbicacion& l, corvane::UnboundGrid*) { l.Domicilio()->Calle = "Otra calle"; }},
    };
    for (const auto& c : cases) {
        ucUbicaciones* p = panel();
        ASSERT_FALSE(asksToSave(window)) << c.what;
        // A grid cell is left typed in its row, as Enter leaves it: the window's check sees it.
        c.change(*locations()->Item(1), p->jgdItems);
        EXPECT_TRUE(asksToSave(window)) << c.what;
        ASSERT_TRUE(engine.Save(window)) << c.what;
        EXPECT_FALSE(asksToSave(window)) << c.what;
    }
}

TEST_F(Locations, TheDialogListsWhatTheWaybillsWaysOfTransportAllow) {
    const struct {
        bool road, sea, air, rail;
        QStringList locations;
        QStringList ways;
    } cases[] = {
        {true, false, false, true, {"Bodega Monterrey", "Cruce sin empresa", "Patio Ferroviario"},
         {"01 - Autotransporte", "04 - Transporte Ferroviario"}},
        {false, true, false, false, {"Puerto Manzanillo"}, {QString::fromUtf8("02 - Transporte Marítimo")}},
        // No way at all: every live catalogue location.
        {false, false, false, false,
         {"Bodega Monterrey", "Cruce sin empresa", "Patio Ferroviario", "Puerto Manzanillo"}, {}},
    };
    for (const auto& c : cases) {
        window = open();
        auto doc = window->ucGeneral->CartaPorte;
        doc->Autotransporte = c.road;
        doc->TransporteMaritimo = c.sea;
        doc->TransporteAereo = c.air;
        doc->TransporteFerroviario = c.rail;
        ucUbicaciones* p = panel();
        QStringList listed, ways;
        bool roadIcon = false, railIcon = false;
        int roadLeft = 0, railLeft = 0;
        QDate shownDate;
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                shownDate = d->dtpFechaSalidaLlegada->date();
                for (int i = 0; i < d->cboUbicacion->count(); ++i) listed << d->cboUbicacion->itemText(i);
                for (int i = 0; i < d->cboTipoTransporte->count(); ++i) ways << d->cboTipoTransporte->itemText(i);
                roadIcon = d->imgAutotransporte->isVisibleTo(d);
                railIcon = d->imgFerroviario->isVisibleTo(d);
                roadLeft = d->imgAutotransporte->x();
                railLeft = d->imgFerroviario->x();
            },
            false);
        p->EditUbicacion();
        EXPECT_EQ(listed, c.locations);
        EXPECT_EQ(ways, c.ways);
        EXPECT_EQ(shownDate, QDate::currentDate());  // a new location starts today
        EXPECT_EQ(roadIcon, c.road);
        EXPECT_EQ(railIcon, c.rail);
        if (c.road && c.rail) { EXPECT_LT(roadLeft, railLeft); }
        // Cancelled on no row: nothing was added.
        EXPECT_EQ(locations()->Count(), 0);
        delete window;
    }
    window = nullptr;
}

// "Editar ubicación" on a location not in the catalogue yet opens the catalogue's window on
// a new location with the name typed, and the location saved there is chosen.
TEST_F(Locations, EditingALocationNotInTheCatalogueYetAddsIt) {
    window = open();
    ucUbicaciones* p = panel();
    savesNewLocations();
    QString chosen;
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            d->cboUbicacion->setEditText(QString::fromUtf8("Almacén Saltillo"));
            d->cmdUbicacionAdd->click();
            chosen = d->cboUbicacion->currentText();
            d->cboTipoUbicacion->setCurrentIndex(1);
        },
        true);
    p->EditUbicacion();
    ASSERT_EQ(calls().log.size(), 1);
    EXPECT_EQ(calls().log.first(), QString::fromUtf8("Estrava.OpenForm(0,,1) nombre=Almacén Saltillo externo=1 nucleo=frmUbicacion"));
    EXPECT_EQ(chosen, QString::fromUtf8("Almacén Saltillo"));
}

// A name, a sender and an address typed without choosing a location: the question says
// what "Sí" does, and the catalogue's window gets all of it (the name, the company, the
// way of the waybill's mode, the whole address and the station), not the name alone; OK without a
// location says how to add it. The name typed in the location's box, or in "Nombre" with
// the box left empty (OK then asks at once).
TEST_F(Locations, ANewLocationTakesToTheCatalogueWhatWasTyped) {
    struct Case {
        const char* where;
        bool inNombre;
    };
    for (const Case& c : {Case{"the location's box", false}, Case{"Nombre", true}}) {
        SCOPED_TRACE(c.where);
        window = open();
        window->ucGeneral->CartaPorte->TransporteMaritimo = true;
        ucUbicaciones* p = panel();
        savesNewLocations();
        calls().log.clear();
        calls().proposed.clear();
        corvane::Boxes::Reset();
        QString refusal;
        QTimer::singleShot(0, [&] {
            frmUbicacion* d = frmUbicacion::Current();
            ASSERT_TRUE(d);
            d->cboTipoTransporte->setCurrentIndex(d->cboTipoTransporte->findData(2));
            if (c.inNombre) {
                d->cboUbicacion->setEditText(QString());
                d->txtName->setText("Port of Houston");
            } else {
                d->cboUbicacion->setEditText("Port of Houston");
            }
            d->cboTipoFigura->SetListIndex(d->cboTipoFigura->findData(10));
            d->Domicilio->txtCalle->setText("Clinton Dr");
            d->Domicilio->txtNumeroExterior->setText("8300");
            d->Domicilio->txtCodigoPostal->setText("77029");
            d->Domicilio->txtReferencia->setText("Muelle 3");
            // The station as its picker leaves it: the code, its text and the name.
            d->txtNumEstacion->setProperty("Tag", "PM003");
            d->txtNumEstacion->setText("PM003 - El Sauzal");
            d->txtNombreEstacion->setText("Muelle El Sauzal");
            if (c.inNombre) {
                corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
                d->cmdOK->click();
            } else {
                d->cmdOK->click();  // no location chosen yet
                refusal = corvane::Boxes::Shown().isEmpty() ? QString() : corvane::Boxes::Last().text;
                corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
                d->UbicacionLostFocus();
            }
            if (d->isVisible()) d->cmdCancel->click();
        });
        p->jgdItems->SetRow(-1);
        p->EditUbicacion();
        if (!c.inNombre) {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8("«Port of Houston» no está en el catálogo"))) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QString::fromUtf8("«Editar ubicación»"))) << refusal.toStdString();
        }
        QStringList shown;
        for (const auto& b : corvane::Boxes::Shown()) shown << b.text;
        ASSERT_EQ(shown.size(), c.inNombre ? 1 : 2) << shown.join("\n").toStdString();
        EXPECT_TRUE(shown.last().startsWith(QString::fromUtf8("La ubicación «Port of Houston» no existe en el catálogo. "
                                                              "¿Desea agregarla?")))
            << shown.last().toStdString();
        EXPECT_TRUE(shown.last().contains(QString::fromUtf8("Se abrirá el catálogo de ubicaciones"))) << shown.last().toStdString();
        ASSERT_EQ(calls().log.size(), 1);
        EXPECT_TRUE(calls().log.first().contains("nombre=Port of Houston")) << calls().log.first().toStdString();
        EXPECT_EQ(calls().proposed.value("BusinessEntityID").toLong(), 10);
        EXPECT_EQ(calls().proposed.value("TipoTransporteID").toLong(), 2);  // sea, as the waybill
        const transport::clsDomicilio a = transport::UnpackAddress(calls().proposed.value("Domicilio").text());
        EXPECT_EQ(a.Calle, "Clinton Dr");
        EXPECT_EQ(a.NumeroExterior, "8300");
        EXPECT_EQ(a.CodigoPostal, "77029");
        EXPECT_EQ(a.Referencia, "Muelle 3");
        EXPECT_EQ(a.CountryID, 412);  // the company's country
        EXPECT_EQ(calls().proposed.value("NumEstacion").text(), "PM003");
        EXPECT_EQ(calls().proposed.value("NombreEstacion").text(), "Muelle El Sauzal");
        // Added, it is the location chosen: OK took it.
        if (c.inNombre) EXPECT_EQ(locations()->Count(), 1);
        delete window;
        window = nullptr;
    }
}

TEST_F(Locations, AnUnknownLocationIsAddedToTheCatalogueAndChosen) {
    window = open();
    ucUbicaciones* p = panel();
    savesNewLocations();
    bool reload = false;
    QString name, entity;
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            d->cboUbicacion->setEditText(QString::fromUtf8("Almacén Saltillo"));
            corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
            d->UbicacionLostFocus();
            reload = d->ReloadUbicaciones;
            name = d->txtName->text();
            entity = d->cboTipoFigura->currentText();
            d->cboTipoUbicacion->setCurrentIndex(1);
        },
        true);
    p->EditUbicacion();
    EXPECT_TRUE(corvane::Boxes::Shown().first().text.startsWith(
        QString::fromUtf8("La ubicación «Almacén Saltillo» no existe en el catálogo. ¿Desea agregarla?")));
    // A box without a title of its own names the module it shows over.
    EXPECT_EQ(corvane::Boxes::Shown().first().title, "Transporte");
    ASSERT_EQ(calls().log.size(), 1);
    EXPECT_EQ(calls().log.first(), QString::fromUtf8("Estrava.OpenForm(0,,1) nombre=Almacén Saltillo externo=1 nucleo=frmUbicacion"));
    EXPECT_TRUE(reload);
    EXPECT_EQ(name, QString::fromUtf8("Almacén Saltillo"));
    EXPECT_EQ(entity, "Transportes del Norte");
    const int32_t added = dl().ExecuteScalar("SELECT MAX(UbicacionID) FROM cEstrava").toLong();
    ASSERT_EQ(locations()->Count(), 1);
    auto u = locations()->Item(1);
    EXPECT_EQ(u->UbicacionID, added);
    EXPECT_EQ(u->IDUbicacion, "DE" + corvane::Format(Variant(added), "000000"));
    EXPECT_EQ(u->RFCRemitenteDestinatario, "TNO010101AB1");
    EXPECT_EQ(u->Domicilio()->Calle, QString::fromUtf8("Av. Constitución"));
    // The grid's own list knows the new location.
    EXPECT_EQ(p->jgdItems->CellText(1, p->jgdItems->ColumnIndex("UbicacionID")), QString::fromUtf8("Almacén Saltillo"));
}

// Leaving the dialog with "Cancelar" or Esc while the location or the sender box holds an
// unknown name closes it: asking about a name the clerk is walking away from traps them.
// Esc asks only whether to discard what was typed.
TEST_F(Locations, CancelOrEscWithAnUnknownNameClosesWithoutAsking) {
    using Box = transport::EditorCombo* frmUbicacion::*;
    using Leave = std::function<void(frmUbicacion*, QWidget*)>;
    const Leave cancel = [](frmUbicacion* d, QWidget*) { QTest::mouseClick(d->cmdCancel, Qt::LeftButton); };
    const Leave esc = [](frmUbicacion*, QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); };
    const QString discard = QString::fromUtf8("¿Desea descartar los datos escritos en la ubicación?");
    const struct {
        const char* what;
        Box box;
        Leave leave;
        QStringList shown;
    } cases[] = {
        {"Ubicación, Cancelar", &frmUbicacion::cboUbicacion, cancel, {}},
        {"Ubicación, Esc", &frmUbicacion::cboUbicacion, esc, {discard}},
        {"Remitente/Destinatario, Cancelar", &frmUbicacion::cboTipoFigura, cancel, {}},
        {"Remitente/Destinatario, Esc", &frmUbicacion::cboTipoFigura, esc, {discard}},
    };
    window = open();
    ucUbicaciones* p = panel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        // The typed name discarded; any other question would be answered by the default.
        if (!c.shown.isEmpty()) corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
        bool visibleAfter = true;
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                d->activateWindow();
                flush();
                QComboBox* box = d->*c.box;
                box->setFocus();
                box->setEditText("Nombre inexistente");
                flush();
                c.leave(d, box);
                flush();
                visibleAfter = d->isVisible();
            },
            false);
        p->EditUbicacion();
        EXPECT_FALSE(visibleAfter);
        QStringList shown;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) shown << b.text;
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(locations()->Count(), 0);
    }
}

// Esc (or the close box) throws away what was typed only once the clerk says so; with
// nothing typed it closes at once.
TEST_F(Locations, EscAsksBeforeDiscardingWhatWasTyped) {
    auto u = addLocation();
    u->DistanciaRecorrida = 5;
    ucUbicaciones* p = panel();
    const QString before = dump(*u);
    const struct {
        const char* what;
        const char* distance;  // typed before Esc; empty: nothing typed
        int answer;            // to the question, if asked
        bool asked, staysOpen;
    } cases[] = {
        {"nothing typed", "", corvane::vb::No, false, false},
        {"typed, kept", "30", corvane::vb::No, true, true},
        {"typed, discarded", "30", corvane::vb::Yes, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        corvane::Boxes::ScriptAnswer(c.answer);
        bool open = false;
        QString distance;
        p->jgdItems->SetRow(1);
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                d->activateWindow();
                flush();
                if (*c.distance) d->txtDistanciaRecorrida->setText(c.distance);
                d->txtDistanciaRecorrida->setFocus();
                QTest::keyClick(d->txtDistanciaRecorrida, Qt::Key_Escape);
                flush();
                open = d->isVisible();
                distance = d->txtDistanciaRecorrida->text();
            },
            false);
        p->EditUbicacion();
        EXPECT_EQ(corvane::Boxes::Shown().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Desea descartar los datos escritos en la ubicación?"));
            EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Ubicación"));
        }
        EXPECT_EQ(open, c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(distance, c.distance);  // the typed value is still there
        }
        EXPECT_EQ(dump(*u), before);  // "Cancelar" closed it in the end: the location is as it was
    }
}

// A destination without a distance opens with the box empty: the SAT takes no distance of
// 0, and a "0" shown would be refused as typed.
TEST_F(Locations, ANewDestinationOpensWithoutADistance) {
    addLocation()->TipoUbicacionID = 1;
    ucUbicaciones* p = panel();
    QString distance = "?";
    p->jgdItems->SetRow(1);
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            flush();
            distance = d->txtDistanciaRecorrida->text();
            d->cmdCancel->click();
        },
        false);
    p->EditUbicacion();
    EXPECT_EQ(distance, "");
}

TEST_F(Locations, OkWritesTheDialogIntoTheLocationAndCancelLeavesIt) {
    window = open();
    window->ucGeneral->CartaPorte->TransporteMaritimo = true;
    auto u = locations()->Add("IDNew");
    u->UbicacionID = 2;
    u->BusinessEntityID = 10;
    u->TipoTransporteID = 2;
    u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2024, 3, 1), QTime(10, 15, 42));
    // A station code with a quote reaches the lookup as a value.
    u->NumEstacion = "PM'01";
    u->NombreEstacion = "Muelle";
    sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2) "
        "VALUES ('CartaPorte_Estaciones', 1, 'PM''01 - Muelle', 'PM''01', '02')");
    ucUbicaciones* p = panel();
    const QString before = dump(*u);
    p->jgdItems->SetRow(1);
    QString station;
    int codeAt = -1, nameAt = -1;
    whenShown<frmUbicacion>([&](frmUbicacion* d) {
        station = d->txtNumEstacion->text();
        // Both show from their start: a long station's code is never scrolled out of view.
        codeAt = d->txtNumEstacion->cursorPosition();
        nameAt = d->txtNombreEstacion->cursorPosition();
        d->txtNombreEstacion->setText("Cambiado");
    }, false);
    p->EditUbicacion();
    EXPECT_EQ(station, "PM'01 - Muelle");
    EXPECT_EQ(codeAt, 0);
    EXPECT_EQ(nameAt, 0);
    EXPECT_EQ(dump(*u), before);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());

    p->jgdItems->SetRow(1);
    whenShown<frmUbicacion>([&](frmUbicacion* d) {
        d->txtDistanciaRecorrida->setText("30");
        d->cboTipoUbicacion->setCurrentIndex(1);
    }, true);
    p->EditUbicacion();
    EXPECT_EQ(corvane::DateToSql(u->FechaHoraSalidaLlegada), "2024-03-01 10:15:42");  // the date boxes left as shown
    EXPECT_EQ(u->TipoUbicacion, "Destino");
    EXPECT_EQ(u->DistanciaRecorrida, 30);
    EXPECT_EQ(u->NumEstacion, "PM'01");
    EXPECT_EQ(u->IDUbicacion, "DE000002");
    EXPECT_EQ(u->NombreRemitenteDestinatario, "Transportes del Norte");
    EXPECT_EQ(u->RFCRemitenteDestinatario, "TNO010101AB1");
    EXPECT_EQ(u->ResidenciaFiscal, "MEX");
}

// The dialog shows the date and the hour to the minute: "Aceptar" with both left as shown
// keeps the stored seconds; a date or an hour typed is written as the boxes show it.
TEST_F(Locations, TheDialogKeepsTheSecondsOfAnUnchangedDateAndHour) {
    const struct {
        const char* name;
        std::function<void(frmUbicacion*)> edit;  // none: nothing typed
        const char* stored;
    } cases[] = {
        {"nothing typed", nullptr, "2024-03-01 10:15:45"},
        {"another box typed", [](frmUbicacion* d) { d->txtDistanciaRecorrida->setText("30"); }, "2024-03-01 10:15:45"},
        // The box keeps the seconds it does not show under a typed minute: they are no part of it.
        {"a minute typed", [](frmUbicacion* d) { d->dtpHoraSalidaLlegada->setTime(QTime(10, 20, 45)); },
         "2024-03-01 10:20:00"},
        {"another day", [](frmUbicacion* d) { d->dtpFechaSalidaLlegada->setDate(QDate(2024, 3, 2)); },
         "2024-03-02 10:15:45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto u = addLocation();
        u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2024, 3, 1), QTime(10, 15, 45));
        ucUbicaciones* p = panel();
        p->jgdItems->SetRow(1);
        QString shown;
        whenShown<frmUbicacion>([&](frmUbicacion* d) {
            shown = d->dtpFechaSalidaLlegada->text() + " " + d->dtpHoraSalidaLlegada->text();
            if (c.edit) c.edit(d);
        }, true);
        p->EditUbicacion();
        EXPECT_EQ(shown, "01/03/2024 10:15");
        EXPECT_EQ(corvane::DateToSql(u->FechaHoraSalidaLlegada), c.stored);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        delete window;
        window = nullptr;
    }
}

// The station type shows for a station of a Mexican sender or recipient: Mexico is told
// by its country identifier (412), whatever the host calls it ("México").
TEST_F(Locations, TheStationTypeShowsForAMexicanPartyAtAStation) {
    const struct {
        int32_t entity, way;
        bool station, type;
    } cases[] = {
        {10, 2, true, true}, {10, 4, true, true}, {10, 1, false, false}, {11, 2, true, false}, {11, 3, true, false},
    };
    ASSERT_EQ(dl().Dlookup("CountryName", "engRefCountry", "CountryID=412").text(), QString::fromUtf8("México"));
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.entity).arg(c.way).toStdString());
        window = open();
        auto doc = window->ucGeneral->CartaPorte;
        doc->Autotransporte = doc->TransporteMaritimo = doc->TransporteAereo = doc->TransporteFerroviario = true;
        auto u = locations()->Add("IDNew");
        u->UbicacionID = 2;
        u->BusinessEntityID = c.entity;
        u->TipoTransporteID = c.way;
        u->TipoEstacion = "01";
        ucUbicaciones* p = panel();
        p->jgdItems->SetRow(1);
        bool station = false, type = false;
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                station = d->txtNumEstacion->isVisibleTo(d);
                type = d->cboTipoEstacion->isVisibleTo(d) && d->lblTipoEstacion->isVisibleTo(d);
            },
            false);
        p->EditUbicacion();
        EXPECT_EQ(station, c.station);
        EXPECT_EQ(type, c.type);
        delete window;
    }
    window = nullptr;
}

// By rail the address of an intermediate station ("02") is left out of the CFDI: the dialog
// says so on the address band while the station type is that one, and only then.
TEST_F(Locations, TheDialogSaysWhenTheLocationsAddressIsLeftOutOfTheCfdi) {
    const struct {
        bool rail;
        const char* type;
        bool note;
    } cases[] = {{true, "02", true}, {true, "01", false}, {true, "03", false}, {false, "02", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1/%2").arg(c.rail).arg(c.type).toStdString());
        window = open();
        auto doc = window->ucGeneral->CartaPorte;
        doc->Autotransporte = doc->TransporteAereo = false;
        doc->TransporteFerroviario = c.rail;
        doc->TransporteMaritimo = !c.rail;
        auto u = locations()->Add("IDNew");
        u->UbicacionID = 2;
        u->BusinessEntityID = 10;
        u->TipoTransporteID = c.rail ? 4 : 2;
        u->TipoEstacion = c.type;
        ucUbicaciones* p = panel();
        p->jgdItems->SetRow(1);
        bool shown = false, afterChange = true;
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                shown = d->lblDomicilioNoSeEscribe->isVisibleTo(d);
                // Another station type chosen in the dialog takes the note away (or brings it).
                d->cboTipoEstacion->setCurrentIndex(d->cboTipoEstacion->findData(c.note ? 3 : 2));
                afterChange = d->lblDomicilioNoSeEscribe->isVisibleTo(d);
            },
            false);
        p->EditUbicacion();
        EXPECT_EQ(shown, c.note);
        EXPECT_EQ(afterChange, !c.note && c.rail);
        delete window;
    }
    window = nullptr;
}

// A catalogue location is found by its name typed without its accents or in other letter
// case: typing lists it, and leaving the box with its whole name so typed chooses it
// rather than offering to add it again.
TEST_F(Locations, ACatalogueLocationIsFoundByItsNameAccentsAndCaseAside) {
    sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID, TipoTransporteID) "
        "VALUES (6, 'Almacén Lázaro Cárdenas', 10, 500, 1)");
    window = open();
    ucUbicaciones* p = panel();
    struct Case {
        const char* typed;
        QStringList offered;
    };
    const Case cases[] = {
        {"lazaro", {"Almacén Lázaro Cárdenas"}},
        {"ALMACEN LÁZARO", {"Almacén Lázaro Cárdenas"}},
        {"MONTERREY", {"Bodega Monterrey"}},
        {"cardenaz", {}},
    };
    QList<QStringList> offered;
    int chosen = -1;
    QString name;
    QStringList boxes;
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            QCompleter* finder = d->cboUbicacion->completer();
            ASSERT_TRUE(finder);
            for (const Case& c : cases) {
                finder->setCompletionPrefix(QString::fromUtf8(c.typed));
                QStringList got;
                for (int i = 0; finder->setCurrentRow(i); ++i) got << finder->currentCompletion();
                offered << got;
            }
            d->cboUbicacion->setEditText("almacen lazaro cardenas");
            d->UbicacionLostFocus();
            const int at = d->cboUbicacion->ListIndex();
            chosen = at >= 0 ? d->cboUbicacion->itemData(at).toInt() : 0;
            name = d->txtName->text();
            for (const auto& b : corvane::Boxes::Shown()) boxes << b.text;
        },
        false);
    p->EditUbicacion();
    ASSERT_EQ(offered.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(offered[int(i)], cases[i].offered) << cases[i].typed;
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(chosen, 6);
    EXPECT_EQ(name, QString::fromUtf8("Almacén Lázaro Cárdenas"));
}

// Leaving the box with a text that one catalogue location alone holds (the one suggestion
// typing shows), accents and letter case aside, chooses that location; a text that several
// or none hold asks whether to add it.
TEST_F(Locations, LeavingTheBoxTakesTheOnlySuggestion) {
    sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID, TipoTransporteID) "
        "VALUES (6, 'Terminal Puerto Lázaro Cárdenas', 10, 500, 1), (7, 'Almacén Cárdenas Sur', 10, 500, 1)");
    window = open();
    ucUbicaciones* p = panel();
    struct Case {
        const char* typed;
        int chosen;  // 0: none, and the question is asked
        const char* name;
    };
    const Case cases[] = {
        {"cardenas t", 0, ""},                                    // held by none
        {"puerto LAZARO", 6, "Terminal Puerto Lázaro Cárdenas"},  // one alone
        {"CÁRDENAS", 0, ""},                                      // two hold it
        {" monterrey ", 1, "Bodega Monterrey"},
    };
    struct Seen {
        int chosen;
        QString name;
        QStringList boxes;
    };
    QList<Seen> seen;
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            for (const Case& c : cases) {
                corvane::Boxes::Reset();
                corvane::Boxes::ScriptAnswer(corvane::vb::No);
                d->txtName->clear();
                d->cboUbicacion->setEditText(QString::fromUtf8(c.typed));
                d->UbicacionLostFocus();
                const int at = d->cboUbicacion->ListIndex();
                QStringList boxes;
                for (const auto& b : corvane::Boxes::Shown()) boxes << b.text;
                seen << Seen{at >= 0 ? d->cboUbicacion->itemData(at).toInt() : 0, d->txtName->text(), boxes};
            }
        },
        false);
    p->EditUbicacion();
    ASSERT_EQ(seen.size(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(seen[int(i)].chosen, c.chosen);
        EXPECT_EQ(seen[int(i)].name, QString::fromUtf8(c.name));
        EXPECT_EQ(seen[int(i)].boxes.size(), c.chosen ? 0 : 1);
        if (!c.chosen)
            EXPECT_TRUE(seen[int(i)].boxes.value(0).startsWith(
                QString::fromUtf8("La ubicación «%1» no existe en el catálogo. ¿Desea agregarla?")
                    .arg(QString::fromUtf8(c.typed).trimmed())))
                << seen[int(i)].boxes.value(0).toStdString();
    }
}

// Choosing the sender or recipient of a location gives it an address of its own: what is
// typed goes into a new address named after the location, never into the company's stored
// one, which stays as it is unless the clerk picks it in the list.
TEST_F(Locations, ChoosingTheCompanyGivesTheLocationItsOwnAddressUnlessOneIsPicked) {
    window = open();
    ucUbicaciones* p = panel();
    const struct {
        const char* what;
        bool pickStored;  // "Matriz" chosen in the address list after the company
    } cases[] = {{"nothing picked", false}, {"the stored one picked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        QString shownStreet = "?";
        bool closed = false;
        QTimer::singleShot(0, [&] {
            frmUbicacion* d = frmUbicacion::Current();
            ASSERT_TRUE(d);
            d->cboUbicacion->SetListIndex(d->cboUbicacion->findData(4));  // a catalogue location without company
            d->txtName->setText("Nave Propia");
            d->cboTipoFigura->SetListIndex(d->cboTipoFigura->findData(10));
            shownStreet = d->Domicilio->txtCalle->text();
            if (c.pickStored) d->Domicilio->cboAddressName->SetListIndex(d->Domicilio->cboAddressName->findData(500));
            else d->Domicilio->txtCalle->setText("Calle Propia");
            d->cmdOK->click();
            closed = !d->isVisible();
            if (!closed) d->cmdCancel->click();
        });
        p->jgdItems->SetRow(-1);
        p->EditUbicacion();
        ASSERT_TRUE(closed) << (corvane::Boxes::Shown().isEmpty() ? "" : corvane::Boxes::Last().text.toStdString());
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=500").text(),
                  QString::fromUtf8("Av. Constitución"));
        auto u = locations()->Item(locations()->Count());
        if (c.pickStored) {
            EXPECT_EQ(u->AddressDetailID, 500);
        } else {
            EXPECT_EQ(shownStreet, "");
            // The new address is the waybill's until its save stores it.
            EXPECT_LT(u->AddressDetailID, 0);
            EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail WHERE Street='Calle Propia'").toLong(), 0);
            ASSERT_TRUE(engine.Save(window)) << corvane::Boxes::Last().text.toStdString();
            EXPECT_GT(u->AddressDetailID, 500);
            EXPECT_EQ(u->Domicilio()->Calle, "Calle Propia");
            EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(u->AddressDetailID)}).text(),
                      "Calle Propia");
            EXPECT_EQ(dl().Dlookup("AddressName", "orgAddress", "AddressDetailID=?", {Variant(u->AddressDetailID)}).text(),
                      "Nave Propia");
        }
    }
}

// A company without stored addresses: the address the new location gets offers the
// country's states as any other address does.
TEST_F(Locations, TheOwnAddressOfACompanyWithoutAddressesOffersItsStates) {
    sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (12, 'Sin Direcciones', 412)");
    for (const char* state : {"Coahuila de Zaragoza", "Nuevo León"})
        sql(QString("INSERT INTO engRefCountryAddress (CountryID, State) VALUES (412, '%1')").arg(QString::fromUtf8(state)));
    window = open();
    ucUbicaciones* p = panel();
    std::map<int, int> states;
    for (int entity : {10, 12}) {
        SCOPED_TRACE(entity);
        QTimer::singleShot(0, [&] {
            frmUbicacion* d = frmUbicacion::Current();
            ASSERT_TRUE(d);
            d->cboUbicacion->SetListIndex(d->cboUbicacion->findData(4));
            d->txtName->setText("Nave Propia");
            d->cboTipoFigura->SetListIndex(d->cboTipoFigura->findData(entity));
            states[entity] = d->Domicilio->cboEstado->count();
            d->cmdCancel->click();
        });
        p->jgdItems->SetRow(-1);
        p->EditUbicacion();
    }
    EXPECT_EQ(states[10], 2);
    EXPECT_EQ(states[12], states[10]);
}

// An address other catalogue locations share changes for them only once the clerk agrees,
// and only with the waybill's save: "No" puts it back as stored and keeps the dialog open,
// and a waybill closed without saving leaves it as stored whatever was agreed. Until then
// the dialog shows the edit again, as does every location of the waybill at that address.
TEST_F(Locations, ASharedAddressChangesOnlyWhenAgreedAndWithTheWaybillsSave) {
    sql("INSERT INTO cEstrava (UbicacionID, UbicacionNombre, BusinessEntityID, AddressDetailID, TipoTransporteID) "
        "VALUES (6, 'Bodega Monterrey B', 10, 500, 1)");
    const QString stored = QString::fromUtf8("Av. Constitución");
    const QString question = QString::fromUtf8(
        "La dirección «Matriz» es también la de la ubicación «Bodega Monterrey B». El cambio se guardará para todas. "
        "¿Desea cambiarla? Si no, no se guarda nada y puede agregar una dirección nueva para esta ubicación.");
    auto street = [this] { return dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=500").text(); };
    struct Case {
        const char* what;
        int answer;
        bool save;  // the waybill is saved; else closed answering "No" to saving it
        QString after;
    };
    const Case cases[] = {
        {"no", corvane::vb::No, true, stored},
        {"sí, cerrada sin guardar", corvane::vb::Yes, false, stored},
        {"sí, guardada", corvane::vb::Yes, true, "Calle Nueva 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = open();
        ucUbicaciones* p = panel();
        // A destination at the same address already in the waybill.
        auto other = locations()->Add("IDNew");
        other->UbicacionID = 1;
        other->BusinessEntityID = 10;
        other->AddressDetailID = 500;
        other->Domicilio()->AddressDetailID = 500;
        other->Domicilio()->Calle = stored;
        corvane::Boxes::Reset();
        corvane::Boxes::ScriptAnswer(c.answer);
        QStringList asked;
        QString shown, atAceptar;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            frmUbicacion* d = frmUbicacion::Current();
            ASSERT_TRUE(d);
            d->cboUbicacion->SetListIndex(d->cboUbicacion->findData(1));
            d->Domicilio->txtCalle->setText("Calle Nueva 5");
            d->cmdOK->click();
            for (const auto& b : corvane::Boxes::Shown()) asked << b.text;
            closed = !d->isVisible();
            shown = d->Domicilio->txtCalle->text();
            atAceptar = street();
            if (!closed) d->cmdCancel->click();
        });
        p->jgdItems->SetRow(-1);
        p->EditUbicacion();
        EXPECT_EQ(asked, QStringList{question});
        EXPECT_EQ(atAceptar, stored);
        EXPECT_EQ(closed, c.answer == corvane::vb::Yes);
        if (!closed) EXPECT_EQ(shown, stored);
        if (closed) {
            EXPECT_EQ(other->Domicilio()->Calle, "Calle Nueva 5");
            // Opened again before the save, the dialog shows the edit.
            QString again;
            whenShown<frmUbicacion>([&](frmUbicacion* d) { again = d->Domicilio->txtCalle->text(); }, false);
            p->jgdItems->SetRow(locations()->Count() - 1);
            p->EditUbicacion();
            EXPECT_EQ(again, "Calle Nueva 5");
        }
        corvane::Boxes::Reset();
        if (c.save) {
            EXPECT_TRUE(engine.Save(window)) << corvane::Boxes::Last().text.toStdString();
        } else {
            corvane::Boxes::ScriptAnswer(corvane::vb::No);
            EXPECT_NE(engine.exitform(window), 0);
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
        }
        delete window;
        window = nullptr;
        EXPECT_EQ(street(), c.after);
        sql("UPDATE orgAddressDetail SET Street=?, RowVersion=RowVersion+1 WHERE AddressDetailID=500", {Variant(stored)});
    }
}

// An edit the dialog cannot store, since another window or session wrote the address after
// the dialog read it, is refused at "Aceptar" (the dialog keeps what was typed) or, when
// the other write comes later, by the waybill's save; the other's address stays.
TEST_F(Locations, AnAddressWrittenElsewhereSinceTheDialogReadItIsNotWrittenOver) {
    const QString theirs = "Calle de la otra sesión";
    const QString refused = QString::fromUtf8(
        "Otra ventana u otra sesión cambió la dirección «%1» después de que esta ventana la leyó. No se guardaron los "
        "cambios: cierre la ventana y vuelva a abrirla para ver lo guardado.").arg(theirs);
    auto otherWrites = [this, theirs] {
        sql("UPDATE orgAddressDetail SET Street=?, RowVersion=RowVersion+1 WHERE AddressDetailID=500", {Variant(theirs)});
    };
    for (const bool beforeAceptar : {true, false}) {
        SCOPED_TRACE(beforeAceptar ? "antes de Aceptar" : "después de Aceptar");
        sql("UPDATE orgAddressDetail SET Street='Av. Constitución', RowVersion=RowVersion+1 WHERE AddressDetailID=500");
        window = open();
        ucUbicaciones* p = panel();
        corvane::Boxes::Reset();
        bool closed = false;
        QString typed;
        QTimer::singleShot(0, [&] {
            frmUbicacion* d = frmUbicacion::Current();
            ASSERT_TRUE(d);
            d->cboUbicacion->SetListIndex(d->cboUbicacion->findData(1));
            d->Domicilio->txtCalle->setText("Calle Nueva 5");
            if (beforeAceptar) otherWrites();
            d->cmdOK->click();
            closed = !d->isVisible();
            typed = d->Domicilio->txtCalle->text();
            if (!closed) d->cmdCancel->click();
        });
        p->jgdItems->SetRow(-1);
        p->EditUbicacion();
        if (beforeAceptar) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(typed, "Calle Nueva 5");
            EXPECT_EQ(corvane::Boxes::Last().text, refused);
        } else {
            ASSERT_TRUE(closed) << corvane::Boxes::Last().text.toStdString();
            otherWrites();
            corvane::Boxes::Reset();
            EXPECT_FALSE(engine.Save(window));
            EXPECT_EQ(corvane::Boxes::Last().text, refused);
        }
        EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=500").text(), theirs);
        delete window;
        window = nullptr;
    }
}

// The dialog offers the catalogue location its waybill names, whatever way of transport the
// catalogue gives it: a sea waybill made from a workbook (whose import makes its catalogue
// locations for road transport) and one that names a location typed for road in the
// catalogue both show it chosen, and "Aceptar" unchanged takes it as it is, asking nothing
// and adding nothing to the catalogue.
TEST_F(Locations, TheDialogOffersTheLocationItsWaybillNamesWhateverItsWay) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<clsUbicacion>()> fill;  // the waybill's origin, on `window`
        QString shown;
    };
    const Case cases[] = {
        {"del libro de Excel",
         [this] {
             auto doc = window->ucGeneral->CartaPorte;
             auto u = locations()->Add("IDNew");
             u->TipoUbicacion = "Origen";
             u->UbicacionNombre = "Muelle Lázaro";
             u->RFCRemitenteDestinatario = "TNO010101AB1";
             u->NombreRemitenteDestinatario = "Transportes del Norte";
             u->NavegacionTrafico = "Altura";
             u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2024, 3, 5), QTime(8, 30));
             u->Domicilio()->Calle = "Av. del Puerto";
             u->Domicilio()->CodigoPostal = "60950";
             u->Domicilio()->EstadoCode = "MIC";
             EXPECT_TRUE(doc->ReconstituirDatosFaltante());
             EXPECT_EQ(dl().Dlookup("TipoTransporteID", "cEstrava", "UbicacionID=?", {Variant(u->UbicacionID)}).toLong(),
                       1);
             return u;
         },
         QString::fromUtf8("Muelle Lázaro")},
        {"del catálogo, de autotransporte",
         [this] {
             auto u = locations()->Add("IDNew");
             u->TipoUbicacion = "Origen";
             u->UbicacionID = 1;
             u->BusinessEntityID = 10;
             u->AddressDetailID = 500;
             u->TipoTransporteID = 2;
             u->FechaHoraSalidaLlegada = corvane::CivilDateTime(QDate(2024, 3, 5), QTime(8, 30));
             return u;
         },
         "Bodega Monterrey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = open();
        window->ucGeneral->CartaPorte->TransporteMaritimo = true;
        const int32_t location = c.fill()->UbicacionID;
        ASSERT_GT(location, 0);
        window = saveAndReopen(window);
        // By sea alone.
        window->ucGeneral->CartaPorte->Autotransporte = false;
        window->ucGeneral->CartaPorte->TransporteMaritimo = true;
        const int catalogue = dl().ExecuteScalar("SELECT COUNT(*) FROM cEstrava").toLong();
        auto u = locations()->Item(1);
        // What names the location: the catalogue's, the party's and the address's rows.
        auto named = [&u] {
            return QString("%1|%2|%3|%4|%5")
                .arg(u->UbicacionID)
                .arg(u->BusinessEntityID)
                .arg(u->AddressDetailID)
                .arg(u->UbicacionNombre, u->Domicilio()->Calle);
        };
        const QString before = named();
        ucUbicaciones* p = panel();
        p->jgdItems->SetRow(1);
        QString shown;
        int32_t chosen = 0;
        bool closed = false;
        corvane::Boxes::Reset();
        whenShown<frmUbicacion>(
            [&](frmUbicacion* d) {
                shown = d->cboUbicacion->currentText();
                chosen = transport::SelectedId(d->cboUbicacion);
                d->cmdOK->click();
                closed = !d->isVisible();
                if (!closed) d->cmdCancel->click();
            },
            false);
        p->EditUbicacion();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(chosen, location);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(u->UbicacionID, location);
        EXPECT_EQ(named(), before);
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM cEstrava").toLong(), catalogue);
        delete window;
        window = nullptr;
    }
}

// Enter in a box of the location dialog (its address's boxes above all) opens no other
// editor: the address is not renamed, nothing is asked, the dialog stays open, and no
// button of the dialog is its default. The same holds for the figure dialog, which holds
// the same address editor.
TEST_F(Locations, EnterInABoxOfTheDialogOpensNoOtherEditor) {
    auto u = addLocation();
    ucUbicaciones* p = panel();
    const auto pressEnterEverywhere = [](QDialog* d, const QList<QWidget*>& boxes) {
        for (QPushButton* b : d->findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault()) << b->objectName().toStdString();
        for (QWidget* box : boxes) {
            SCOPED_TRACE(box->objectName().toStdString());
            corvane::Boxes::Reset();
            // What the rename would take, were it asked.
            corvane::Boxes::ScriptInput("Renombrada");
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().title.toStdString();
            EXPECT_TRUE(d->isVisible());
        }
    };
    QString name;
    bool reached = false;
    whenShown<frmUbicacion>(
        [&](frmUbicacion* d) {
            reached = true;
            name = d->Domicilio->cboAddressName->currentText();
            transport::ucDomicilio* a = d->Domicilio;
            pressEnterEverywhere(d, {a->txtCalle, a->txtNumeroExterior, a->txtNumeroInterior, a->txtCodigoPostal,
                                     a->txtReferencia});
            EXPECT_EQ(d->Domicilio->cboAddressName->currentText(), name);
        },
        false);
    p->EditUbicacion();
    EXPECT_TRUE(reached);

    // The figure dialog: a figure of entity 10 with its address.
    auto f = window->ucGeneral->CartaPorte->FigurasTransporte()->Add("IDNew");
    f->TipoFigura = "02";
    f->TipoFiguraID = 2;
    f->BusinessEntityID = 10;
    f->NombreFigura = "Transportes del Norte";
    f->AddressDetailID = 500;
    auto* figures = showPanel(window, static_cast<transport::ucFigurasTransporte*>(window->ucFigurasTransporte));
    figures->jgdItems->SetRow(1);
    reached = false;
    whenShown<transport::frmFiguraTransporte>(
        [&](transport::frmFiguraTransporte* d) {
            reached = true;
            const QString before = d->Domicilio->cboAddressName->currentText();
            transport::ucDomicilio* a = d->Domicilio;
            pressEnterEverywhere(d, {a->txtCalle, a->txtNumeroExterior, a->txtCodigoPostal});
            EXPECT_EQ(d->Domicilio->cboAddressName->currentText(), before);
        },
        false);
    figures->EditFigura();
    EXPECT_TRUE(reached);
}
