#pragma once
// A fresh database with the host catalogues the general panel reads (a small fixture
// of each), an engine that records the files it is asked to open, and the real
// document window of the module.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "BoxService.h"
#include "HostEngine.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "RowRules.h"
#include "TestDatabase.h"
#include "UnboundGrid.h"
#include "clsMain.h"
#include "frmErrores.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace generaltest {

class RecordingEngine : public corvane::HostEngine {
public:
    using HostEngine::HostEngine;
    QStringList opened;  // "verb file"
    void RunShellExecute(const QString& verb, const QString& file, const QString&, const QString&, int show) override {
        opened << verb + " " + file + " " + QString::number(show);
    }
};

class GeneralTest : public ::testing::Test {
protected:
    GeneralTest() : engine(dir.filePath("general.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        corvane::test::EnsureApplication();
        QStandardPaths::setTestModeEnabled(true);
        // The user's data folder of this test process alone (tests run side by side).
        QCoreApplication::setApplicationName(QString("general-%1").arg(QCoreApplication::applicationPid()));
        corvane::Boxes::Reset();
        transport::SetEngine(&engine);
        transport::InitModuleConstants();
        transport::Module().closed = false;
        engine.LoadModule(1);  // the module's ribbon rows
        catalogues();
    }
    ~GeneralTest() override {
        transport::frmErrores::Unload();
        corvane::test::DeleteOpenWindows();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    }

    corvane::DataLayer& dl() { return *engine.dataLayer(); }
    void sql(const QString& s, const corvane::Params& p = {}) { corvane::test::FixtureSql(dl(), s, p); }

    void catalogues() {
        // Five ways, so that a way past the four modes can be chosen.
        sql("DROP VIEW IF EXISTS vwcboCartaPorteCveTransporte");
        sql("DELETE FROM engRefCombo WHERE cboGroupName IN ('CartaPorte20_ClaveUnidadPeso', 'TransportStatus')");
        sql("CREATE VIEW vwcboCartaPorteCveTransporte AS SELECT 1 AS ID, '01 - Autotransporte' AS Value "
            "UNION ALL SELECT 2, '02 - Transporte Marítimo' UNION ALL SELECT 3, '03 - Transporte Aéreo' "
            "UNION ALL SELECT 4, '04 - Transporte Ferroviario' UNION ALL SELECT 5, '05 - Ducto'");
        sql("INSERT INTO engRefCountry (CountryID, CountryName, ISO3, ISO2) VALUES (200, 'Estados Unidos', 'USA', 'US')");
        const char* rows[][4] = {{"CartaPorte20_ClaveUnidadPeso", "1", "Kilogramo", "KGM"},
                                 {"CartaPorte20_ClaveUnidadPeso", "2", "Tonelada", "TNE"},
                                 {"TransportStatus", "1", "Abierto", ""},
                                 {"TransportStatus", "2", "Cerrado", ""}};
        int order = 0;
        for (const auto& r : rows)
            sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, cboOrder) VALUES (?, ?, ?, ?, ?)",
                {corvane::Variant(r[0]), corvane::Variant(int32_t(QString(r[1]).toInt())),
                 corvane::Variant(QString::fromUtf8(r[2])), corvane::Variant(r[3]), corvane::Variant(int32_t(++order))});
    }
    // The host's related-document tables, as far as the panel reads them.
    // Replaces whatever the schema holds of them, so the rows below fit whichever columns it has.
    void documents() {
        sql("DROP VIEW IF EXISTS vwQELTransportDocuments");
        sql("DROP TABLE IF EXISTS docDocumentCFD");
        sql("DROP TABLE IF EXISTS docDocument");
        sql("CREATE TABLE docDocument (DocumentID INTEGER PRIMARY KEY, DocumentType TEXT, CancelledOn DATETIME)");
        sql("CREATE TABLE docDocumentCFD (DocumentID INTEGER, CFDStatusID INTEGER)");
        sql("CREATE VIEW vwQELTransportDocuments AS SELECT DocumentID, DocumentType FROM docDocument");
        // The rules follow the tables as they are now.
        corvane::RowRules::Install(dl());
    }

    // Opens the window as the host's list opens a record: a stored waybill on the panel
    // of its default tab (0, the summary), a new one on the general panel.
    transport::frmMain* open(int32_t id = 0) {
        auto* w = new transport::frmMain;
        w->ID = id;
        w->ModuleID = 1;
        w->show();
        flush();
        return w;
    }
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QStringList titles() {
        QStringList out;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) out << b.title;
        return out;
    }

    QTemporaryDir dir;
    RecordingEngine engine;
};

}  // namespace generaltest
