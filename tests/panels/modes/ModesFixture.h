/*
 * Gives each rail, road, sea and air panel test a host engine over an SQLite file in a temporary
 * directory, with module 1 loaded and its constants set up. A test calls storeWaybill, which first
 * calls masterData, then open to create the main window on that transport, then one of road, sea,
 * air or rail to show a panel, and goods to reach the model that the panel edits. flush runs
 * pending events and deferred deletes after each step that changes the window. choose and
 * answerPicker act like a user on a combo or a list picker. The destructor unloads the error form
 * and deletes the windows left open, so nothing carries into the next test.
 */
#pragma once
// A fresh database with the shipped SAT code lists, the host's vehicles and entities of
// one real shipment (a road leg with a trailer, a vessel with containers, an aircraft
// and a rail leg), the waybill stored with all four modes, and the module's own window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "BoxService.h"
#include "HostEngine.h"
#include "ModuleEngine.h"
#include "TestDatabase.h"
#include "UnboundGrid.h"
#include "clsMain.h"
#include "clsMercancias.h"
#include "frmCatalogo.h"
#include "frmErrores.h"
#include "frmMain.h"
#include "ucAutotransporte.h"
#include "ucGeneral.h"
#include "ucTransporteAereo.h"
#include "ucTransporteFerroviario.h"
#include "ucTransporteMaritimo.h"

namespace modestest {

using corvane::Variant;

class ModesTest : public ::testing::Test {
protected:
    // engine is built from dir's path, which works only because dir is declared above engine and
    // so is constructed first.
    ModesTest() : engine(dir.filePath("modes.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        corvane::test::EnsureApplication();
        // Qt's test mode sends the standard locations to test folders, so the user's real settings
        // and data are never touched.
        QStandardPaths::setTestModeEnabled(true);
        // Reset before each test so the end-of-test checks that Boxes::Shown() is empty count only
        // this test's boxes.
        corvane::Boxes::Reset();
        transport::SetEngine(&engine);
        transport::InitModuleConstants();
        // Module() is reached through a global accessor, so its closed flag is set back for each
        // test rather than kept from the last one.
        transport::Module().closed = false;
        engine.LoadModule(1);
    }
    // Windows made by open have no owner; DeleteOpenWindows is what frees them.
    ~ModesTest() override {
        transport::frmErrores::Unload();
        corvane::test::DeleteOpenWindows();
    }

    corvane::DataLayer& dl() { return *engine.dataLayer(); }
    void sql(const QString& s, const corvane::Params& p = {}) { corvane::test::FixtureSql(dl(), s, p); }
    Variant scalar(const QString& s, const corvane::Params& p = {}) { return dl().ExecuteScalar(s, p); }
    int32_t countryOf(const char* iso3) { return scalar("SELECT CountryID FROM engRefCountry WHERE ISO3=?", {Variant(iso3)}).toLong(); }

    // The host's master data of the shipment.
    void masterData() {
        // The two countries are looked up by ISO3 code because their IDs come from the shipped
        // list.
        const int32_t usa = countryOf("USA"), pan = countryOf("PAN");
        // Entity 4 is foreign with a tax ID (set below), entity 5 has no country, and entity 6 is
        // marked deleted below.
        sql("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES "
            "(2, 'Naviera del Pacífico SA de CV', 412), (3, 'Aerocarga Global SA de CV', 412), "
            "(4, 'Pacific Export Inc', ?), (5, 'Comercializadora Sin País SA', NULL), "
            "(6, 'Transportes Baja Norte SA', 412)",
            {Variant(usa)});
        sql("UPDATE orgBusinessEntity SET NumRegIdTrib='123456789' WHERE BusinessEntityID=4");
        sql("UPDATE orgBusinessEntity SET DeletedOn='2023-01-01' WHERE BusinessEntityID=6");
        // Only entities 2, 3 and 5 get a summary row with an official number, so entity 4 has no
        // RFC.
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (2, 'NPA010203AB1'), "
            "(3, 'AGL990101XY2'), (5, 'CSP150505KL3')");
        // Road vehicle, two trailers, a vessel, a container and an aircraft.
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, PlateNumber, "
            "AutotransportePermSCT, AutotransporteNumPermisoSCT, AutotransporteConfigVehicular, AutotransporteAnioModeloVM, "
            "AutotransporteAseguraRespCivil, AutotransportePolizaRespCivil, AutotransporteAseguraMedAmbiente, "
            "AutotransportePolizaMedAmbiente, AutotransporteAseguraCarga, AutotransportePolizaCarga, "
            "AutotransportePrimaSeguro) VALUES (1, 'Kenworth T680 ECO-07', 1, 1, '58AK3R', 'TPAF01', "
            "'SCT-0912-2019', 'T3S2', '2020', 'Qualitas Compañía de Seguros', 'QLT-0098123', 'Chubb Seguros', "
            "'CHB-551', 'AXA Seguros', 'AXA-88123', 1250.5)");
        // Both trailers are road vehicles of the second sub-mode, each with its own trailer type
        // and plate.
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, "
            "AutotransporteSubTipoRem, AutotransporteRemolquePlaca) VALUES "
            "(2, 'Caja seca Utility 53', 1, 2, 'CTR004', '7HT4521'), (3, 'Plataforma Fruehauf 48', 1, 2, 'CTR021', "
            "'2UP9086')");
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, MaritimoPermSCT, "
            "MaritimoNumPermisoSCT, MaritimoTipoEmbarcacion, MaritimoMatricula, MaritimoNumeroOMI, "
            "MaritimoAnioEmbarcacion, MaritimoNacionalidadEmbarcCountryID, MaritimoUnidadesDeArqBruto, "
            "MaritimoNumCertITC, MaritimoEslora, MaritimoManga, MaritimoCalado, MaritimoNombreAgenteNaviero, "
            "MaritimoNumAutorizacionNaviero, MaritimoLineaNavieraBusinessEntityID, NombreAseg, NumPolizaSeguro) VALUES "
            "(4, 'MSC Marina', 2, 1, 'TPTM01', 'TM-0987', 'B04', '9V87654', 'IMO9461415', 2012, ?, 94000.5, "
            "'ITC-2012-44', 299.9, 48.2, 14.5, 'Agencia Marítima del Pacífico', 'SCT418/020/2016', 2, "
            "'Seguros Atlas', 'ATL-5521')",
            {Variant(pan)});
        // Vehicle 7 is a container with a NULL type.
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, "
            "MaritimoTipoContenedor, MaritimoMatriculaContenedor) VALUES (5, 'Contenedor MSKU 123456-5', 2, 2, "
            "'CM002', 'MSKU1234565'), (7, 'Contenedor sin tipo', 2, 2, NULL, 'TGHU0000001')");
        // The aircraft names entity 4 as its shipper.
        sql("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, AereoPermSCT, "
            "AereoNumPermisoSCT, AereoCodigoTransportista, AereoNumeroGuia, AereoLugarContrato, AereoMatriculaAeronave, "
            "AereoEmbarcadorBusinessEntityID, NombreAseg, NumPolizaSeguro) VALUES (6, 'Boeing 767-300F XA-LRL', 3, 1, "
            "'TPTA01', 'TA-2020-118', 'CA142', '139-12345675', 'Ciudad de México', 'XA-LRL', 4, 'GNP Seguros', "
            "'GNP-77310')");
    }

    // The shipment's waybill with all four modes; its TransportID.
    int32_t storeWaybill() {
        masterData();
        // All four ViaTranspNac flags are 1, so the waybill carries the road, sea, air and rail
        // modes together.
        sql("INSERT INTO docTransport (TransportID, TransportDescription, TransportDate, TranspInternac, "
            "EntradaSalidaMerc, MercanciasUnidadPeso, ViaTranspNacAutotransporte, ViaTranspNacMaritimo, "
            "ViaTranspNacAereo, ViaTranspNacFerroviario, ViaEntradaSalida) VALUES (10, 'Manzanillo - Guadalajara', "
            "'2024-03-05 08:30:00', 0, 'Entrada', 'KGM', 1, 1, 1, 1, '01')");
        // The stored road leg leaves both environmental insurance columns NULL although vehicle 1
        // has them, and its first trailer is vehicle 2.
        sql("INSERT INTO docTransportAutotransporte (TransportID, VehicleID, PermSCT, NumPermisoSCT, ConfigVehicular, "
            "PlacaVM, AnioModeloVM, AseguraRespCivil, PolizaRespCivil, AseguraMedAmbiente, PolizaMedAmbiente, "
            "AseguraCarga, PolizaCarga, PrimaSeguro, Remolque1SubTipoRem, Remolque1Placa, Remolque1VehicleID) VALUES "
            "(10, 1, 'TPAF01', 'SCT-0912-2019', 'T3S2', '58AK3R', '2020', 'Qualitas Compañía de Seguros', "
            "'QLT-0098123', NULL, NULL, 'AXA Seguros', 'AXA-88123', 1250.5, 'CTR004', '7HT4521', 2)");
        sql("INSERT INTO docTransportTransporteMaritimo (TransportID, VehicleID, PermSCT, NumPermisoSCT, NombreAseg, "
            "NumPolizaSeguro, TipoEmbarcacion, Matricula, NumeroOMI, AnioEmbarcacion, NombreEmbarc, "
            "NacionalidadEmbarc, UnidadesDeArqBruto, TipoCarga, NumCertITC, Eslora, Manga, Calado, LineaNaviera, "
            "NombreAgenteNaviero, NumAutorizacionNaviero, NumViaje, NumConocEmbarc, LineaNavieraBusinessEntityID) "
            "VALUES (10, 4, 'TPTM01', 'TM-0987', 'Seguros Atlas', 'ATL-5521', 'B04', '9V87654', 'IMO9461415', 2012, "
            "'MSC Marina', 'PAN', 94000.5, 'CGC', 'ITC-2012-44', 299.9, 48.2, 14.5, 'Naviera del Pacífico SA de CV', "
            "'Agencia Marítima del Pacífico', 'SCT418/020/2016', 'MX2231', 'MEDUMZ123456', 2)");
        // Container 32 has VehicleID 0, so it is tied to no master vehicle.
        sql("INSERT INTO docTransportTransporteMaritimoContenedor (TransportTransporteMaritimoContenedorID, "
            "TransportID, MatriculaContenedor, TipoContenedor, NumPrecinto, VehicleID) VALUES "
            "(31, 10, 'MSKU1234565', 'CM002', 'PR-44521', 5), (32, 10, 'TGHU7654321', 'CM001', 'PR-44522', 0)");
        // RFCEmbarcador is NULL while the foreign shipper's tax ID and residence are set.
        sql("INSERT INTO docTransportTransporteAereo (TransportID, VehicleID, PermSCT, NumPermisoSCT, "
            "MatriculaAeronave, NombreAseg, NumPolizaSeguro, NumeroGuia, LugarContrato, CodigoTransportista, "
            "RFCEmbarcador, NumRegIdTribEmbarc, ResidenciaFiscalEmbarc, NombreEmbarcador, EmbarcadorBusinessEntityID) "
            "VALUES (10, 6, 'TPTA01', 'TA-2020-118', 'XA-LRL', 'GNP Seguros', 'GNP-77310', '139-12345675', "
            "'Ciudad de México', 'CA142', NULL, '123456789', 'USA', 'Pacific Export Inc', 4)");
        sql("INSERT INTO docTransportTransporteFerroviario (TransportID, TipoDeServicio, TipoDeTrafico, NombreAseg, "
            "NumPolizaSeguro) VALUES (10, 'TS02', 'TT01', 'Mapfre México', 'MAP-3309')");
        // Rights of way 41 and 42 are rows the rail tests edit and delete.
        sql("INSERT INTO docTransportTransporteFerroviarioDerechoDePaso (TransportTransporteFerroviarioDerechoDePasoID, "
            "TransportID, TipoDerechoDePaso, KilometrajePagado) VALUES (41, 10, 'CDP001', 120.5), (42, 10, 'CDP002', 38)");
        sql("INSERT INTO docTransportTransporteFerroviarioCarro (TransportTransporteFerroviarioCarroID, TransportID, "
            "TipoCarro, MatriculaCarro, GuiaCarro, ToneladasNetasCarro) VALUES (51, 10, 'TC01', 'KCSM 123456', "
            "'GF-2231', 45.2), (52, 10, 'TC02', 'TFM 908172', 'GF-2232', 42)");
        // Both containers belong to car 52, so its net tonnes come to (24000 + 18000) / 1000 = 42.
        sql("INSERT INTO docTransportTransporteFerroviarioCarroContenedor (TransportTransporteFerroviarioCarroContenedorID, "
            "TransportTransporteFerroviarioCarroID, TipoContenedor, PesoContenedorVacio, PesoNetoMercancia) VALUES "
            "(61, 52, 'TC02', 3800, 24000), (62, 52, 'TC01', 2200, 18000)");
        // The literal 10 matches the TransportID inserted above.
        return 10;
    }

    // Opens on tab 1; the flush after show lets the window's queued loading work finish before the
    // test reads it.
    transport::frmMain* open(int32_t id) {
        auto* w = new transport::frmMain;
        w->ID = id;
        w->ModuleID = 1;
        w->DefaultTab = 1;
        w->show();
        flush();
        return w;
    }
    template <class P>
    P* show(transport::frmMain* w, P* panel) {
        // The panel is shown by its objectName and the events flushed, so its reactions to being
        // shown have run before the test reads it.
        engine.ShowPanel(w, panel->objectName());
        flush();
        return panel;
    }
    transport::ucAutotransporte* road(transport::frmMain* w) {
        return show(w, static_cast<transport::ucAutotransporte*>(w->ucAutotransporte));
    }
    transport::ucTransporteMaritimo* sea(transport::frmMain* w) {
        return show(w, static_cast<transport::ucTransporteMaritimo*>(w->ucTransporteMaritimo));
    }
    transport::ucTransporteAereo* air(transport::frmMain* w) {
        return show(w, static_cast<transport::ucTransporteAereo*>(w->ucTransporteAereo));
    }
    transport::ucTransporteFerroviario* rail(transport::frmMain* w) {
        return show(w, static_cast<transport::ucTransporteFerroviario*>(w->ucTransporteFerroviario));
    }
    // Dereferences the chain from the general panel's CartaPorte, so it needs a loaded document.
    static transport::clsMercancias& goods(transport::frmMain* w) { return *w->ucGeneral->CartaPorte->Mercancias(); }

    static void flush() {
        QCoreApplication::processEvents();
        // processEvents does not run deleteLater requests, so the deferred deletes are sent
        // explicitly and closed widgets are really freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives the shown boxes' titles for failure messages.
    static QStringList titles() {
        QStringList out;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) out << b.title;
        return out;
    }
    // Picks the entry with that item data the way a user does (the combo's reaction runs).
    static void choose(QComboBox* c, int32_t itemData) {
        const int i = c->findData(itemData);
        // A fatal assertion here leaves only choose, not the calling test, which goes on with the
        // combo unchanged.
        ASSERT_GE(i, 0) << itemData;
        // findData returns -1 for a missing value; the assertion stops before that index is used.
        c->setCurrentIndex(i);
    }

    // Answers the next list picker: the entry with that code, or a cancel when empty.
    // The codes it offered are kept in offered.
    void answerPicker(const QString& code, int tries = 100) {
        // Being a timer, this must be armed before the call that opens the picker; each try waits
        // 10 ms.
        QTimer::singleShot(10, [this, code, tries] {
            transport::frmCatalogo* f = transport::frmCatalogo::Current(transport::TransportContext());
            // The picker fills its list while it opens: answer once it is shown and filled.
            if (!f || !f->isVisible() || f->lv()->topLevelItemCount() == 0) {
                // With the default 100 tries it gives up after about a second, cancelling a picker
                // that is present but never filled and doing nothing if none appeared.
                if (tries > 0) answerPicker(code, tries - 1);
                else if (f) f->cmdCancel()->click();
                return;
            }
            // offered is replaced only once a shown, filled list is found, so it holds the codes
            // of the last picker answered.
            offered.clear();
            for (int i = 0; i < f->lv()->topLevelItemCount(); ++i) offered << f->lv()->topLevelItem(i)->text(0);
            // An empty code cancels, but only after the offered codes are recorded.
            if (code.isEmpty()) return f->cmdCancel()->click();
            // Every row whose first column matches is selected; with duplicates, the last one
            // stays current.
            for (int i = 0; i < f->lv()->topLevelItemCount(); ++i)
                if (f->lv()->topLevelItem(i)->text(0) == code) {
                    f->lv()->setCurrentItem(f->lv()->topLevelItem(i));
                    f->lv()->topLevelItem(i)->setSelected(true);
                }
            f->Confirm();
            // A picker still visible after Confirm means no matching row was selected, so it is
            // cancelled rather than left open.
            if (f->isVisible()) f->cmdCancel()->click();  // the code was not offered
        });
    }

    QTemporaryDir dir;
    corvane::HostEngine engine;
    // Filled by answerPicker for tests that check which codes a picker listed.
    QStringList offered;
};

}  // namespace modestest
