// The host's business-entity and vehicle modules that the mode panels call.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BusinessEntityMain.h"
#include "ModesFixture.h"
#include "ObjectRegistry.h"

using namespace modestest;
using namespace transport;

namespace {

// Runs fn on the next modal window once it is up.
void onModal(std::function<void(QDialog&)> fn, int tries = 100) {
    // The timer is armed before the blocking call that opens the dialog. That call does not return
    // until the dialog closes, so the 20 ms single-shot fires while the dialog is running.
    QTimer::singleShot(20, [fn, tries] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            // No modal dialog is up yet, so it re-arms itself with one try fewer. Once the tries
            // reach 0 it stops without ever calling fn.
            if (tries > 0) onModal(fn, tries - 1);
            return;
        }
        fn(*d);
    });
}

// Picks the combo item whose item data equals value; the combo is found by the column's object
// name. findData gives -1 for a missing value, which leaves the combo with no selection.
// ASSERT_TRUE only returns from this helper, not from the test.
void setChoice(QDialog& d, const char* column, const QVariant& value) {
    auto* c = d.findChild<QComboBox*>(column);
    ASSERT_TRUE(c) << column;
    c->setCurrentIndex(c->findData(value));
}

// The line edit is found by the column it stores, used as its object name.
void setText(QDialog& d, const char* column, const QString& text) {
    auto* e = d.findChild<QLineEdit*>(column);
    ASSERT_TRUE(e) << column;
    e->setText(text);
}

}  // namespace

TEST_F(ModesTest, TheEntitySearchFindsByNameOrRfcAndLetsTheUserChoose) {
    masterData();
    auto entities = corvane::ObjectRegistry::CreateAs<corvane::BusinessEntityMain>("businessentity.clsmain");
    ASSERT_TRUE(entities);
    entities->SetCorvaneLib(&engine);
    struct Case {
        const char* text;
        int32_t found;
    };
    // Each text is paired with the entity ID the search must return, or 0 when nothing matches.
    // Texts with a quote or SQL syntax must simply match nothing.
    const Case cases[] = {{"Aerocarga", 3},   {"npa010203", 2},      {"Transportes Baja", 0},  // deleted
                          {"zzz", 0},         {"O'Brien", 0},        {"%' OR 1=1 --", 0}};
    for (const Case& c : cases) EXPECT_EQ(entities->FindBusinessEntity(c.text), c.found) << c.text;

    // For "SA" the search shows a dialog to choose from. Rejecting it makes the search return -1.
    onModal([](QDialog& d) { d.reject(); });
    EXPECT_EQ(entities->FindBusinessEntity("SA"), -1);
    // Narrowing the list with the filter and pressing the button captioned "&Aceptar" returns the
    // chosen entity, here ID 5.
    onModal([](QDialog& d) {
        auto* filter = d.findChild<QLineEdit*>("txtFiltro");
        filter->setText("Comercializadora");
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == "&Aceptar") b->click();
    });
    EXPECT_EQ(entities->FindBusinessEntity("SA"), 5);
    // Boxes records every message box shown, so an empty list means the searches raised none.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
}

TEST_F(ModesTest, TheEntityWindowStoresNameRfcTaxIdAndCountry) {
    auto entities = corvane::ObjectRegistry::CreateAs<corvane::BusinessEntityMain>("BusinessEntity.clsMain");
    entities->SetCorvaneLib(&engine);
    onModal([this](QDialog& d) {
        setText(d, "OfficialName", "Pacific Export Inc");
        setText(d, "OfficialNumber", "XEXX010101000");
        setText(d, "NumRegIdTrib", "987654321");
        setChoice(d, "CountryID", countryOf("USA"));
        d.findChild<QPushButton*>("cmdGuardar")->click();
    });
    // The onModal callback fills and saves the window before OpenForm returns. Afterwards the
    // module's BusinessEntityID property holds the new row's key.
    entities->OpenForm(0, Variant(int16_t(1)), true);
    const int32_t id = entities->Property("BusinessEntityID").toLong();
    ASSERT_GT(id, 0);
    // The columns are joined with '|' so one comparison checks three stored fields. The RFC is
    // checked through the search below instead.
    EXPECT_EQ(scalar("SELECT OfficialName || '|' || NumRegIdTrib || '|' || CountryID FROM orgBusinessEntity WHERE "
                     "BusinessEntityID=?",
                     {Variant(id)})
                  .text(),
              QString("Pacific Export Inc|987654321|%1").arg(countryOf("USA")));
    EXPECT_EQ(entities->FindBusinessEntity("XEXX010101000"), id);
}

TEST_F(ModesTest, VehiclesAreMadeInTheVehicleWindowAndListedByTheirPanels) {
    const int32_t id = storeWaybill();
    // The host lists the modules beside the plug-ins.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM engModule WHERE DLL IN ('Vehicle', 'BusinessEntity')").toLong(), 2);
    auto vehicles = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Vehicle.clsmain");
    ASSERT_TRUE(vehicles);
    vehicles->SetCorvaneLib(&engine);
    // QuerySummary names a table or view that must already exist in the database.
    EXPECT_TRUE(dl().TableExists(vehicles->QuerySummary()));

    // A new trailer: its kind sets the way and sub-way; only its kind's columns are written.
    onModal([](QDialog& d) {
        d.findChild<QComboBox*>("cboTipo")->setCurrentIndex(1);  // "Remolque"
        setText(d, "VehicleName", "Caja refrigerada Great Dane");
        setChoice(d, "AutotransporteSubTipoRem", "CTR010");
        setText(d, "AutotransporteRemolquePlaca", "9JK1122");
        // A plate typed into a road-vehicle box must not be stored for a trailer.
        setText(d, "PlateNumber", "no es de remolque");
        d.findChild<QPushButton*>("cmdGuardar")->click();
    });
    vehicles->OpenForm(0, Variant(int16_t(1)), true);
    const int32_t trailer = vehicles->Property("VehicleID").toLong();
    ASSERT_GT(trailer, 0);
    // The result "12|CTR010|-" joins way 1 and sub-way 2, then the sub-type. IFNULL prints '-'
    // because PlateNumber stayed NULL.
    EXPECT_EQ(scalar("SELECT ViaTransporteID || SubViaTransporteID || '|' || AutotransporteSubTipoRem || '|' || "
                     "IFNULL(PlateNumber, '-') FROM orgVehicle WHERE VehicleID=?",
                     {Variant(trailer)})
                  .text(),
              "12|CTR010|-");

    frmMain* w = open(id);
    auto* r = road(w);
    // The new trailer is offered in the second trailer slot. Choosing it writes its sub-type into
    // the model's slot "ID2".
    ASSERT_GE(r->cboRemolque[2]->findData(trailer), 0);
    choose(r->cboRemolque[2], trailer);
    EXPECT_EQ(goods(w).Autotransporte()->Remolques()->Item("ID2")->SubTipoRem, "CTR010");

    // The open button edits the selected vehicle; its new name shows, still selected.
    onModal([](QDialog& d) {
        // The window opens on the vehicle selected in the panel, VehicleID 1.
        EXPECT_EQ(d.findChild<QLineEdit*>("VehicleName")->text(), "Kenworth T680 ECO-07");
        setText(d, "VehicleName", "Kenworth T680 ECO-07 (2)");
        d.findChild<QPushButton*>("cmdGuardar")->click();
    });
    r->cmdOpenVehicle->click();
    EXPECT_EQ(r->cboVehicle->currentText(), "Kenworth T680 ECO-07 (2)");
    // Renaming keeps the same vehicle ID in the model.
    EXPECT_EQ(goods(w).Autotransporte()->VehicleID, 1);

    // A vehicle needs a name.
    onModal([](QDialog& d) {
        // Saving without a name shows a message box and leaves the dialog open. The reject closes
        // it so OpenForm can return.
        d.findChild<QPushButton*>("cmdGuardar")->click();
        d.reject();
    });
    vehicles->OpenForm(0, Variant(), true);
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("Escriba el nombre del vehículo."));
}

// A year typed in the vehicle window: "1899" loses its 8 as it is typed and leaves "199",
// which the clerk sees is no year; "Guardar" refuses it naming the box and stores nothing.
// A vessel's year takes the same rule; a whole year is stored.
TEST_F(ModesTest, AYearLeftIncompleteInTheVehicleWindowIsRefusedNamingTheBox) {
    auto vehicles = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Vehicle.clsmain");
    ASSERT_TRUE(vehicles);
    vehicles->SetCorvaneLib(&engine);
    const struct {
        int kind;  // in the window's list: 0 road vehicle, 2 vessel
        const char* column;
        const char* caption;
        const char* typed;
        const char* shown;
        bool stored;
    } cases[] = {
        {0, "AutotransporteAnioModeloVM", "Año modelo", "1899", "199", false},
        {2, "MaritimoAnioEmbarcacion", "Año embarcación", "2100", "200", false},
        {0, "AutotransporteAnioModeloVM", "Año modelo", "2019", "2019", true},
        {2, "MaritimoAnioEmbarcacion", "Año embarcación", "1987", "1987", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Resetting makes Last and Shown reflect only this case's boxes.
        corvane::Boxes::Reset();
        const int32_t before = scalar("SELECT COUNT(*) FROM orgVehicle").toLong();
        QString shown;
        // Captured by reference: shown is filled inside the callback, which finishes before
        // OpenForm returns below.
        onModal([&](QDialog& d) {
            d.findChild<QComboBox*>("cboTipo")->setCurrentIndex(c.kind);
            setText(d, "VehicleName", QString("Unidad %1").arg(c.typed));
            if (c.kind == 2) setChoice(d, "MaritimoNacionalidadEmbarcCountryID", countryOf("MEX"));
            auto* year = d.findChild<QLineEdit*>(c.column);
            year->setFocus();
            // keyClicks sends real key events, so the box's per-key filtering applies, which
            // setText would bypass. The focus set just before lets the box take those keys.
            QTest::keyClicks(year, c.typed);
            shown = year->text();
            d.findChild<QPushButton*>("cmdGuardar")->click();
            // A successful save closes the dialog. A refused one leaves it visible and it must be
            // rejected, or OpenForm would never return.
            if (d.isVisible()) d.reject();
        });
        vehicles->OpenForm(0, Variant(int16_t(1)), true);
        EXPECT_EQ(shown, c.shown);
        if (c.stored) {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
            // The stored year's text must equal the four digits typed, e.g. "2019" in
            // AutotransporteAnioModeloVM.
            EXPECT_EQ(scalar(QString("SELECT %1 FROM orgVehicle WHERE VehicleName=?").arg(c.column),
                             {Variant(QString("Unidad %1").arg(c.typed))})
                          .text(),
                      c.typed);
        } else {
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("El año «%1» de «%2» no es válido: escriba el año con sus cuatro cifras, de "
                                        "1900 a 2099.")
                          .arg(c.shown, QString::fromUtf8(c.caption)));
            // A refused save must add no row, so the count matches the one taken before the case.
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM orgVehicle").toLong(), before);
        }
    }
}
