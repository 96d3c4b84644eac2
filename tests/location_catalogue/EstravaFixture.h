#pragma once
// A fresh database with the catalogue module installed, an engine that notes the
// window services the module asks for, and a few owners, addresses and stations:
//   entity 5 "Fletes del Norte" (Mexico) with the address 70 "Bodega" (Monterrey),
//   entity 6 "Freight Inc" (United States), entity 7 "Antigua" (deleted),
//   stations PM901 (sea, "02") and FC901 (rail, "04") besides the SAT list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTemporaryDir>

#include "BoxService.h"
#include "EstravaModule.h"
#include "HostEngine.h"
#include "TestDatabase.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace estrava_test {

class RecordingEngine : public corvane::HostEngine {
public:
    using HostEngine::HostEngine;
    QStringList calls;
    QString printResult;
    int exitAnswer = -1;  // when set, the close question's answer without asking

    bool Save(QWidget* w) override {
        calls << "Save";
        return HostEngine::Save(w);
    }
    bool SaveAndNew(QWidget* w) override {
        calls << "SaveAndNew";
        return HostEngine::SaveAndNew(w);
    }
    void Delete(QWidget* w) override {
        calls << "Delete";
        HostEngine::Delete(w);
    }
    QString PrintDoc(QWidget*, int mode) override {
        calls << "PrintDoc:" + QString::number(mode);
        return printResult;
    }
    void NewInstanceOfThisModule(QWidget*) override { calls << "NewInstanceOfThisModule"; }
    int exitform(QWidget* w) override { return exitAnswer >= 0 ? exitAnswer : HostEngine::exitform(w); }
};

class EstravaTest : public ::testing::Test {
protected:
    EstravaTest() : engine(dir.filePath("estrava.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        corvane::test::EnsureApplication();
        corvane::Boxes::Reset();
        estrava::EstravaContext().SetEngine(&engine);
        estrava::InitModuleConstants();
        estrava::EstravaContext().allIDs.clear();
        engine.LoadModule(2);  // installs the catalogue's ribbon rows
        exec("INSERT INTO engRefCountry (CountryID, CountryName, ISO3) VALUES (840, 'Estados Unidos', 'USA')");
        exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES "
             "(5, 'Fletes del Norte', 412), (6, 'Freight Inc', 840)");
        exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID, DeletedOn) VALUES "
             "(7, 'Antigua', 412, '2020-01-01 00:00:00')");
        exec("INSERT INTO orgAddressDetail (AddressDetailID, Street, City, CountryID) VALUES (70, 'Av. Uno', "
             "'Centro', 412)");
        exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
             "IsMainAddress) VALUES (5, 0, 70, 1, 'Bodega', -1)");
        exec("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, Custom2, cboOrder) VALUES "
             "('CartaPorte_Estaciones', 'PM901', 'PM901 - Puerto Prueba', '02', 0), "
             "('CartaPorte_Estaciones', 'FC901', 'FC901 - Patio Prueba', '04', 0)");
        engine.calls.clear();
        corvane::Boxes::Reset();
    }
    ~EstravaTest() override {
        // Windows left open go before the engine they call.
        corvane::test::DeleteOpenWindows();
        estrava::EstravaContext().SetEngine(nullptr);
    }

    corvane::DataLayer& dl() { return *engine.dataLayer(); }
    // The set-up's own rows, written as a fixture is (every versioned record claimed).
    void exec(const QString& sql, const corvane::Params& p = {}) { corvane::test::FixtureSql(dl(), sql, p); }
    int count(const QString& table, const QString& where = "1=1", const corvane::Params& p = {}) {
        return dl().ExecuteScalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toLong();
    }
    corvane::Variant column(const QString& column, int32_t id) {
        return dl().Dlookup(column, "cEstrava", "UbicacionID=?", {corvane::Variant(id)});
    }
    int32_t addLocation(const QString& name, int entity = 5, int way = 1, const QString& deletedOn = QString()) {
        exec("INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, TipoTransporteID, AddressDetailID, DeletedOn) "
             "VALUES (?, ?, ?, 70, ?)",
             {name.isNull() ? corvane::Variant::Null() : corvane::Variant(name), corvane::Variant(int32_t(entity)),
              corvane::Variant(int32_t(way)),
              deletedOn.isEmpty() ? corvane::Variant::Null() : corvane::Variant(deletedOn)});
        return dl().ExecuteScalar("SELECT MAX(UbicacionID) FROM cEstrava").toLong();
    }
    // A catalogue window on the location (0: a new one), shown and loaded.
    estrava::frmMain* open(int32_t id = 0, int16_t defaultTab = 1) {
        auto* w = new estrava::frmMain;
        w->ID = id;
        w->ModuleID = 2;
        w->DefaultTab = defaultTab;
        w->show();
        flush();
        return w;
    }
    // Selects an entry of a combo as the user does.
    static void choose(QComboBox* combo, int index) {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void chooseData(QComboBox* combo, const QVariant& data) { choose(combo, combo->findData(data)); }
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir;
    RecordingEngine engine;
};

}  // namespace estrava_test
