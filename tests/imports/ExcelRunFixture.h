/*
 * Runs the whole import end to end: FullHeader and Waybill build template workbooks of complete
 * waybills, window opens the real waybill window, and FakeStamping stands in for the host's
 * stamping module, recording each request in Stamped. RunTest prepares the application and module
 * constants, registers the fake, loads module 1 and saves "CFDI3" as the CFDI_DLL default, all
 * before any test body runs. Stamped is one list shared by every test, so RunTest's constructor
 * clears it. The destructor closes the status and error windows and any window left open.
 */
#pragma once
// The whole import: a template workbook of complete waybills, the real waybill window,
// the status window, and a stand-in of the host's stamping module.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QPointer>
#include <QTreeWidget>

#include "ExcelFixture.h"
#include "HostServices.h"
#include "Imports.h"
#include "ObjectRegistry.h"
#include "PanelHelpers.h"
#include "clsDocument.h"
#include "clsMain.h"
#include "frmErrores.h"
#include "frmImportExcelStatus.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace exceltest {

// What the stamping stand-in was asked: "type:ids" per call.
inline QStringList& Stamped() {
    // A function-local static, so the fake and the tests read and write the same list across
    // tests.
    static QStringList s;
    return s;
}

class FakeStamping : public corvane::StampingModule {
public:
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    bool Timbrar() override {
        // One entry per call, the document type and the ID list joined by a colon: type 44 with
        // AllIDs "3,4" gives "44:3,4".
        exceltest::Stamped() << QString::number(DocumentTypeID) + ":" + AllIDs;
        // Each ID also goes to the base class's Stamped list as a number; an empty AllIDs splits
        // into one empty text, which toInt makes 0.
        for (const QString& id : AllIDs.split(',')) StampingModule::Stamped << id.toInt();
        // Every call reports success, so stamping never fails in these tests.
        return true;
    }
};

// The columns of a complete waybill: document, origin, destination, goods, road, operator.
inline const QStringList& FullHeader() {
    // WriteTemplate puts header[c] in column c+1 and finds each Row key with indexOf, so every key
    // Waybill uses other than "ID" must be listed here; "ID" always goes to column A.
    static const QStringList h = {
        "Documento|General|ID", "Documento|General|Modulo", "Documento|General|Serie", "Documento|General|Folio",
        "Documento|General|Titulo", "Ubicaciones|Ubicacion Origen|Fecha Salida",
        "Ubicaciones|Ubicacion Origen|Hora Salida", "Ubicaciones|Ubicacion Origen|Nombre Ubicacion",
        "Ubicaciones|Ubicacion Origen|RFC Remitente", "Ubicaciones|Domicilio Origen|Calle",
        "Ubicaciones|Domicilio Origen|Estado", "Ubicaciones|Domicilio Origen|CP",
        "Ubicaciones|Ubicacion Destino|Fecha Llegada", "Ubicaciones|Ubicacion Destino|Nombre Ubicacion",
        "Ubicaciones|Ubicacion Destino|RFC Destinatario", "Ubicaciones|Domicilio Destino|Calle",
        "Ubicaciones|Domicilio Destino|Estado", "Ubicaciones|Domicilio Destino|CP",
        "Ubicaciones|Domicilio Destino|Distancia Recorrida", "Mercancias|Mercancia|UnidadPeso",
        "Mercancias|Mercancia|Cantidad", "Mercancias|Mercancia|Descripcion", "Mercancias|Mercancia|BienesTransp",
        "Mercancias|Mercancia|ClaveUnidad", "Mercancias|Mercancia|PesoEnKg", "Autotransporte|General|Nombre",
        "Autotransporte|General|PermSCT", "Autotransporte|General|NumPermisoSCT",
        "Autotransporte|IdentificacionVehicular|ConfigVehicular", "Autotransporte|IdentificacionVehicular|PlacaVM",
        "Autotransporte|IdentificacionVehicular|AnioModeloVM", "Autotransporte|Seguros|AseguraRespCivil",
        "Autotransporte|Seguros|PolizaRespCivil", "FiguraTransporte|TiposFigura|TipoFigura",
        "FiguraTransporte|TiposFigura|NombreFigura", "FiguraTransporte|TiposFigura|RFCFigura"};
    return h;
}

// The first record of a waybill: everything; further records: one more goods line.
inline Row Waybill(const QString& id, const QString& title, int line = 1) {
    Row r{{"ID", id}, {"Mercancias|Mercancia|Cantidad", QString::number(line + 1)},
          {"Mercancias|Mercancia|Descripcion", "Artículo " + QString::number(line)},
          {"Mercancias|Mercancia|BienesTransp", "24101500"}, {"Mercancias|Mercancia|ClaveUnidad", "H87"},
          {"Mercancias|Mercancia|PesoEnKg", "12.5"}};
    // Rows after the first stop here, leaving every document, location, road and operator column
    // empty.
    if (line > 1) return r;
    // Folio repeats the id, and PlacaVM pads it with zeros to four characters: id "7" gives
    // "PLA0007", while a longer id is kept whole.
    r.insert({{"Documento|General|Modulo", "Documentos"}, {"Documento|General|Serie", "T"},
              {"Documento|General|Folio", id}, {"Documento|General|Titulo", title},
              {"Ubicaciones|Ubicacion Origen|Fecha Salida", "05/03/2024"},
              {"Ubicaciones|Ubicacion Origen|Hora Salida", "08:30"},
              {"Ubicaciones|Ubicacion Origen|Nombre Ubicacion", "Planta " + id},
              {"Ubicaciones|Ubicacion Origen|RFC Remitente", "AAA010101AAA"},
              {"Ubicaciones|Domicilio Origen|Calle", "Av. Juárez"}, {"Ubicaciones|Domicilio Origen|Estado", "QUE"},
              {"Ubicaciones|Domicilio Origen|CP", "76000"},
              {"Ubicaciones|Ubicacion Destino|Fecha Llegada", "06/03/2024"},
              {"Ubicaciones|Ubicacion Destino|Nombre Ubicacion", "Cliente " + id},
              {"Ubicaciones|Ubicacion Destino|RFC Destinatario", "BBB010101BB1"},
              {"Ubicaciones|Domicilio Destino|Calle", "Reforma"}, {"Ubicaciones|Domicilio Destino|Estado", "CMX"},
              {"Ubicaciones|Domicilio Destino|CP", "6600"},
              {"Ubicaciones|Domicilio Destino|Distancia Recorrida", "215"},
              {"Mercancias|Mercancia|UnidadPeso", "KGM"}, {"Autotransporte|General|Nombre", "Torton " + id},
              {"Autotransporte|General|PermSCT", "TPAF01"},
              {"Autotransporte|IdentificacionVehicular|ConfigVehicular", "C2"},
              {"Autotransporte|General|NumPermisoSCT", "SCT-" + id},
              {"Autotransporte|IdentificacionVehicular|PlacaVM", "PLA" + id.rightJustified(4, '0')},
              {"Autotransporte|IdentificacionVehicular|AnioModeloVM", "2020"},
              {"Autotransporte|Seguros|AseguraRespCivil", "Seguros MX"},
              {"Autotransporte|Seguros|PolizaRespCivil", "POL-" + id},
              {"FiguraTransporte|TiposFigura|TipoFigura", "1"},
              {"FiguraTransporte|TiposFigura|NombreFigura", "Juan Pérez López"},
              {"FiguraTransporte|TiposFigura|RFCFigura", "PEPJ800101AB1"}});
    return r;
}

class RunTest : public ExcelTest {
protected:
    RunTest() {
        corvane::test::EnsureApplication();
        transport::InitModuleConstants();
        transport::Module().closed = false;
        Stamped().clear();
        // The registered name is the CFDI_DLL value saved below with ".clsMain" after it.
        corvane::ObjectRegistry::Register("CFDI3.clsMain", [] { return std::make_shared<FakeStamping>(); });
        engine.LoadModule(1);
        engine.saveDefaultvalue("CFDI_DLL", corvane::Variant("CFDI3"));
        // The host's document module (3) makes transfer documents (type 44) for customers:
        // the host's set-up says so.
    }
    // Runs before the base destructor detaches the engine, so the windows go while the engine they
    // use still exists.
    ~RunTest() override {
        frmImportExcelStatus::Unload();
        frmErrores::Unload();
        corvane::test::DeleteOpenWindows();
    }

    // The user picks this file in the host's dialog.
    void choose(const QString& path) { engine.chosen = path; }
    QString workbook(const QList<Row>& rows, const QString& name = "carga.xlsx") {
        return WriteTemplate(file(name), FullHeader(), rows);
    }
    // Not owned here: the window is left to DeleteOpenWindows in the destructor. Processing events
    // once after show lets it finish building before a test reads its controls.
    transport::frmMain* window() {
        auto* w = new transport::frmMain;
        w->ID = 0;
        w->ModuleID = 1;
        w->DefaultTab = 1;
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // Counts every row of the table, deleted or not, and reads the count as a long.
    int count(const QString& table) { return dl().ExecuteScalar("SELECT COUNT(*) FROM " + table).toLong(); }
    // Reads only the top-level items, in their order; child items are not included.
    static QStringList rowTexts(QTreeWidget* lv, int column) {
        QStringList t;
        for (int i = 0; i < lv->topLevelItemCount(); ++i) t << lv->topLevelItem(i)->text(column);
        return t;
    }
};

}  // namespace exceltest
