// The import run in both modes, the status window and generation.
#include "Dispatcher.h"
#include "ExcelRunFixture.h"
#include "PartyNames.h"
#include "ucUbicaciones.h"

namespace exceltest {
namespace {

TEST_F(RunTest, ModeOneFillsTheOpenWindowWithTheFirstWaybill) {
    choose(workbook({Waybill("7", "Primero"), Waybill("7", "", 2), Waybill("8", "Segundo")}));
    auto* w = window();
    ImportarExcel(w, 1);
    auto doc = w->ucGeneral->CartaPorte;
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->DocID, 7);
    EXPECT_EQ(doc->Mercancias()->Count(), 2);
    EXPECT_EQ(doc->Ubicaciones()->Count(), 2);
    EXPECT_EQ(doc->Document()->Title, "Primero");
    EXPECT_EQ(doc->Document()->DocumentTypeID, 44);   // bound by the reconciliation
    EXPECT_GT(doc->Ubicaciones()->Item(1)->UbicacionID, 0);
    EXPECT_TRUE(w->ucGeneral->chkTipoTransporte[1]->isChecked());
    EXPECT_EQ(w->ucGeneral->txtClaveUnidadPeso->property("Tag").toString(), "KGM");
    EXPECT_EQ(count("docTransport"), 0);  // nothing saved
    EXPECT_EQ(count("docDocument"), 0);
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
    // What the window could not take is said: the workbook's further waybills.
    EXPECT_EQ(titles(), QStringList({"ImportarExcel"}));
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("Se importó en la carta porte el documento ID7 del libro 'carga.xlsx'. No se tomó del "
                                "libro:\n- los documentos ID8: esta ventana recibe uno solo; impórtelos con «Importar "
                                "Excel (varios documentos)»"));
}

// "Importar Excel" of the waybill window takes the record's section "Documento": the
// waybill's save makes that document (module, series, folio, title, invoice line) and
// relates it, once. A waybill that has a document keeps it, and the import says that the
// workbook's was not taken.
TEST_F(RunTest, TheWindowsImportTakesTheRecordsDocument) {
    QStringList header = FullHeader();
    header << "Documento|Factura|Cantidad" << "Documento|Factura|Servicio" << "Documento|Factura|P. Unitario";
    Row r = Waybill("7", QString::fromUtf8("Flete a Querétaro"));
    r["Documento|Factura|Cantidad"] = "3";
    r["Documento|Factura|Servicio"] = "Flete";
    r["Documento|Factura|P. Unitario"] = "0.1";
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName) VALUES (4, 'Flete')");
    choose(WriteTemplate(file("factura.xlsx"), header, {r}));
    auto* w = window();
    transport::ExecuteCommand(w, "ImportarExcel");
    EXPECT_EQ(titles(), QStringList());  // everything of the record was taken
    EXPECT_EQ(w->ucGeneral->txtDocumento->text(), "Factura T7 (se crea al guardar)");
    EXPECT_EQ(count("docDocument"), 0);  // nothing is stored before the save
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    ASSERT_EQ(count("docDocument"), 1);
    const int32_t documento = dl().ExecuteScalar("SELECT DocumentID FROM docDocument").toLong();
    EXPECT_EQ(dl().ExecuteScalar("SELECT FolioPrefix || '|' || Folio || '|' || Title || '|' || DocumentTypeID FROM "
                                 "docDocument").text(),
              QString::fromUtf8("T|7|Flete a Querétaro|5"));
    EXPECT_EQ(dl().ExecuteScalar("SELECT Description || '|' || Quantity || '|' || UnitPrice || '|' || Total FROM "
                                 "docDocumentItem WHERE DocumentID=?",
                                 {corvane::Variant(documento)})
                  .text(),
              "Flete|3.0|0.1|0.3");
    EXPECT_EQ(dl().ExecuteScalar("SELECT DocumentID FROM docTransport").toLong(), documento);
    EXPECT_EQ(w->ucGeneral->txtDocumento->text(), "Factura ID" + QString::number(documento));
    // The next save makes no second one.
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(count("docDocument"), 1);

    // Imported again, the waybill keeps the document it has and says the workbook's was not taken.
    corvane::Boxes::Reset();
    Row otro = r;
    otro["Documento|General|Folio"] = "9";
    choose(WriteTemplate(file("otra.xlsx"), header, {otro}));
    transport::ExecuteCommand(w, "ImportarExcel");
    EXPECT_EQ(titles(), QStringList({"ImportarExcel"}));
    EXPECT_TRUE(corvane::Boxes::Last().text.contains(
        QString::fromUtf8("No se tomó del libro:\n- su sección «Documento» (módulo, cliente, serie, folio, título y línea "
                          "de factura): la carta porte ya tiene el documento Factura ID%1")
            .arg(documento)))
        << corvane::Boxes::Last().text.toStdString();
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(count("docDocument"), 1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT DocumentID FROM docTransport").toLong(), documento);
}

// Without a waybill window nothing is read, and the reconciliation writes nothing.
TEST_F(RunTest, ModeOneWithoutAWindowStopsBeforeAnything) {
    choose(workbook({Waybill("7", "Primero")}));
    const int entities = count("orgBusinessEntity"), locations = count("cEstrava");
    ImportarExcel(nullptr, 1);
    EXPECT_EQ(engine.asked, 0);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "ImportarExcel");
    EXPECT_EQ(corvane::Boxes::Last().text, "Abra una carta porte para importar en ella el archivo de Excel.");
    EXPECT_EQ(count("orgBusinessEntity"), entities);
    EXPECT_EQ(count("cEstrava"), locations);
}

TEST_F(RunTest, NoFileChosenDoesNothing) {
    choose(QString());
    ImportarExcel(nullptr, 0);
    EXPECT_EQ(engine.asked, 1);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
}

// A workbook that cannot be opened says so and imports nothing.
TEST_F(RunTest, AnUnreadableWorkbookIsReportedAndNothingHappens) {
    QFile f(file("roto.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 no es un zip");
    f.close();
    choose(file("roto.xlsx"));
    ImportarExcel(nullptr, 0);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "ImportarExcel");  // the import's own title, as its other boxes
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("No se pudo abrir el archivo de Excel."));
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
}

TEST_F(RunTest, AnUnknownModuleStopsTheImport) {
    Row bad = Waybill("8", "Segundo");
    bad["Documento|General|Modulo"] = "Facturas O'Brien";
    choose(workbook({Waybill("7", "Primero"), bad}));
    ImportarExcel(nullptr, 0);
    EXPECT_EQ(titles(), QStringList({"Validación"}));
    EXPECT_EQ(corvane::Boxes::Last().text, "No se encontró el módulo con el nombre 'Facturas O'Brien'");
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
    EXPECT_EQ(count("cEstrava"), 0);
}

TEST_F(RunTest, AnIdThatComesBackEndsTheRunInItsBox) {
    choose(workbook({Waybill("7", "a"), Waybill("8", "b"), Waybill("7", "c")}));
    ImportarExcel(nullptr, 0);
    EXPECT_EQ(titles(), QStringList({"ImportarExcel"}));
    // In Spanish, naming the cell and what is wrong.
    EXPECT_EQ(corvane::Boxes::Last().text,
              "Hoja 'Plantilla', fila 6, columna A 'ID' (Documento / General): el ID 7 ya se usó en filas anteriores y "
              "vuelve después de otro documento; las filas de un documento deben ir seguidas.");
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
}

// A waybill with a cell that does not read is listed as not imported, with the cell
// named; it is neither bound to the master data nor generated, and the others are.
TEST_F(RunTest, AWaybillWithAnUnreadableCellIsListedAndNeverGenerated) {
    Row bad = Waybill("8", "Segundo");
    bad["Ubicaciones|Ubicacion Origen|Hora Salida"] = "8:3O";
    choose(workbook({Waybill("7", "Primero"), bad, Waybill("9", "Tercero")}));
    ImportarExcel(nullptr, 0);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    const QString reason = "Hoja 'Plantilla', fila 5, columna G 'Hora Salida' (Ubicaciones / Ubicacion Origen): el "
                           "texto '8:3O' no es una hora.";
    EXPECT_EQ(rowTexts(s->List(), 2).value(1), "No importado");
    EXPECT_EQ(rowTexts(s->List(), 4), QStringList({"Primero", reason, "Tercero"}));
    EXPECT_EQ(s->List()->topLevelItem(1)->icon(0).cacheKey(), s->Image(3).cacheKey());
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM cEstrava WHERE UbicacionNombre='Planta 8'").toLong(), 0);
    // Its errors are the reason.
    s->List()->setCurrentItem(s->List()->topLevelItem(1));
    s->cmdMostrarErrores->click();
    EXPECT_EQ(corvane::Boxes::Last().text, reason + "\n\nEsta carta porte no se generará ni se timbrará.");
    s->cmdGenerarDocumentos->click();
    EXPECT_EQ(count("docTransport"), 2);
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("2 documentos creados")) << corvane::Boxes::Last().text.toStdString();
    EXPECT_TRUE(corvane::Boxes::Last().text.contains("Documento ID8: " + reason));
}

TEST_F(RunTest, ModeOneShowsWhyTheFirstWaybillWasNotImported) {
    Row bad = Waybill("7", "Primero");
    bad["Mercancias|Mercancia|PesoEnKg"] = "12,5";
    choose(workbook({bad}));
    auto* w = window();
    const auto before = w->ucGeneral->CartaPorte;
    ImportarExcel(w, 1);
    EXPECT_EQ(w->ucGeneral->CartaPorte, before);
    EXPECT_EQ(titles(), QStringList({"Validación"}));
    EXPECT_TRUE(corvane::Boxes::Last().text.endsWith("el texto '12,5' no es un número: la coma solo separa miles (1,250.5); escriba los decimales con punto.")) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(count("cEstrava"), 0);
}

// What the workbook numbers and names is stored so: each document keeps its series and
// folio, and goods imported again are the product made for them the first time.
TEST_F(RunTest, GeneratedDocumentsKeepTheirFolioAndImportedGoodsTheirProduct) {
    const int products = count("orgProduct");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Row second = Waybill("8", "Segundo");
        second["Documento|General|Folio"] = "A-0" + QString::number(run);
        choose(workbook({Waybill("7", "Primero"), Waybill("7", "Primero", 2), second}, QString("carga%1.xlsx").arg(run)));
        ImportarExcel(nullptr, 0);
        ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
        // The second workbook's record 7 is the first one's, already generated: the clerk
        // is asked, and has it generated again.
        if (run == 2) corvane::Boxes::ScriptAnswer(1);
        frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
        EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("2 documentos creados")) << corvane::Boxes::Last().text.toStdString();
        frmImportExcelStatus::Unload();
    }
    QStringList folios;
    for (auto rs = dl().GetRecordset("SELECT FolioPrefix || '|' || Folio AS f FROM docDocument ORDER BY DocumentID");
         !rs->Eof(); rs->MoveNext())
        folios << rs->Value("f").text();
    EXPECT_EQ(folios, QStringList({"T|7", "T|A-01", "T|7", "T|A-02"}));
    // "Artículo 1" and "Artículo 2", once each.
    EXPECT_EQ(count("orgProduct"), products + 2);
}

TEST_F(RunTest, DocumentFieldsAndInvoiceLines) {
    const QStringList h = {"Documento|General|ID",        "Documento|General|Modulo",
                           "Documento|General|RFCReceptor", "Documento|General|RazonSocial",
                           "Documento|General|Serie",     "Documento|Factura|Cantidad",
                           "Documento|Factura|Servicio",  "Documento|Factura|P. Unitario",
                           "Documento|General|Titulo"};
    exec("INSERT INTO orgBusinessEntity (OfficialName) VALUES ('Fletes O''Higgins')");
    const int32_t be = dl().LastInsertID();
    // The services the clerk bills.
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName) VALUES (4, 'Flete'), (4, 'Maniobra'), (4, 'Seguro')");
    auto docs = read(h, {{{"ID", "4"}, {h[1], "Documentos"}, {h[2], ""}, {h[3], "Fletes O'Higgins"},
                          {h[4], "A"}, {h[5], "3"}, {h[6], "Flete"}, {h[7], "2.5"}, {h[8], "Uno"}},
                         {{"ID", "4"}, {h[1], ""}, {h[6], "Maniobra"}, {h[5], "1"}},
                         {{"ID", "4"}, {h[1], "Documentos"}, {h[6], "Seguro"}, {h[5], "2"}, {h[7], "10"}}});
    ASSERT_TRUE(docs);
    auto d = docs->Item(1)->Document();
    EXPECT_EQ(d->ModuleID, 3);
    EXPECT_EQ(d->BusinessEntityID, be);  // no RFC: found by its name
    // The last record with a module had none: an empty cell erases nothing.
    EXPECT_EQ(d->FolioPrefix, "A");
    EXPECT_EQ(d->Title, "Uno");
    // A record without module adds its service to the document an earlier record opened.
    ASSERT_EQ(d->DocumentItems->Count(), 3);
    auto l = d->DocumentItems->Item(1);
    EXPECT_DOUBLE_EQ(l->Quantity, 3);
    EXPECT_EQ(l->Description, "Flete");
    EXPECT_DOUBLE_EQ(l->UnitPrice, 2.5);
    EXPECT_DOUBLE_EQ(l->Total, 7.5);
    EXPECT_EQ(d->DocumentItems->Item(2)->Description, "Maniobra");
    EXPECT_EQ(d->DocumentItems->Item(3)->Description, "Seguro");
}

// A row that carries an invoice line makes an invoice, whatever type the module lists
// first; a module that cannot take what the row carries refuses the row, naming it.
TEST_F(RunTest, WhatTheRowCarriesSaysTheDocumentsType) {
    // "Traslados" makes transfers only, "Facturas" invoices only.
    exec("INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Traslados', 'Document', 1)");
    const int32_t traslados = dl().LastInsertID();
    exec("INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES ('Facturas', 'Document', 1)");
    const int32_t facturas = dl().LastInsertID();
    exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (?, 44, 1), (?, 5, 1)",
         {corvane::Variant(traslados), corvane::Variant(facturas)});
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName) VALUES (4, 'Flete')");
    QStringList header = FullHeader();
    header << "Documento|Factura|Cantidad" << "Documento|Factura|Servicio" << "Documento|Factura|P. Unitario";
    auto invoiced = [](const QString& id, const QString& module) {
        Row r = Waybill(id, "Con flete");
        r["Documento|General|Modulo"] = module;
        r["Documento|Factura|Cantidad"] = "1";
        r["Documento|Factura|Servicio"] = "Flete";
        r["Documento|Factura|P. Unitario"] = "500";
        return r;
    };
    Row plainInvoices = Waybill("4", "Sin flete");
    plainInvoices["Documento|General|Modulo"] = "Facturas";
    choose(WriteTemplate(file("tipos.xlsx"), header,
                         {invoiced("1", "Documentos"), Waybill("2", "Traslado"), invoiced("3", "Traslados"),
                          plainInvoices, invoiced("5", "facturas")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    const QStringList reasons = rowTexts(s->List(), 4);
    ASSERT_EQ(reasons.size(), 5);
    EXPECT_EQ(reasons[2], "Hoja 'Plantilla', fila 6, columna AL 'Servicio' (Documento / Factura): el texto 'Flete' es "
                          "una línea de factura, y el módulo 'Traslados' no hace facturas.");
    // A document without an invoice line in a module of invoices only: not bound, naming the module.
    EXPECT_EQ(rowTexts(s->List(), 2).value(3), "Sin conciliar");
    EXPECT_TRUE(s->List()->topLevelItem(3)->toolTip(0).contains(
        "El documento no lleva una línea de factura (Documento / Factura) y el módulo 'Facturas' no hace traslados"))
        << s->List()->topLevelItem(3)->toolTip(0).toStdString();
    s->cmdGenerarDocumentos->click();
    QStringList stored;
    for (auto rs = dl().GetRecordset("SELECT d.Folio, d.DocumentTypeID, m.ModuleName, (SELECT COUNT(*) FROM docDocumentItem i "
                                     "WHERE i.DocumentID = d.DocumentID AND i.Description='Flete') AS Fletes FROM docDocument "
                                     "d JOIN engModule m ON m.ModuleID = d.ModuleID ORDER BY d.DocumentID");
         !rs->Eof(); rs->MoveNext())
        stored << QStringList{rs->Value("Folio").text(), rs->Value("DocumentTypeID").text(), rs->Value("ModuleName").text(),
                              rs->Value("Fletes").text()}
                      .join('|');
    EXPECT_EQ(stored, QStringList({"1|5|Documentos|1", "2|44|Documentos|0", "5|5|Facturas|1"}));
}

// Every line of an invoice bills the clerk's service its row names, found as a box finds
// a name (case and blanks at its ends aside), at that service's taxes; a service the clerk
// does not have refuses its record at the import, naming the cell, and no product is made.
TEST_F(RunTest, EveryInvoiceLineBillsTheClerksServiceAtItsTaxes) {
    exec("INSERT INTO engTaxType (TaxTypeName, IVA_Perc, Retencion_IVA) VALUES ('IVA 16 % ret. 4 %', 0.16, 0.04)");
    const int32_t retenido = dl().LastInsertID();
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName, ClaveProdServ, ClaveUnidad, TaxTypeID, TaxPerc) VALUES (4, "
         "'Flete terrestre', '78101802', 'E48', ?, 0.16)",
         {corvane::Variant(retenido)});
    const int32_t flete = dl().LastInsertID();
    QStringList header = FullHeader();
    header << "Documento|Factura|Cantidad" << "Documento|Factura|Servicio" << "Documento|Factura|P. Unitario";
    auto line = [](Row r, const QString& servicio) {
        r["Documento|Factura|Cantidad"] = "1";
        r["Documento|Factura|Servicio"] = servicio;
        r["Documento|Factura|P. Unitario"] = "100.25";
        return r;
    };
    choose(WriteTemplate(file("servicios.xlsx"), header,
                         {line(Waybill("15", "Dos filas"), "Flete terrestre"), line(Waybill("15", "", 2), "Flete terrestre"),
                          line(Waybill("16", "Otro caso"), "  flete TERRESTRE "),
                          line(Waybill("17", "Sin servicio"), "Flete marítimo")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    EXPECT_EQ(rowTexts(s->List(), 4).value(2),
              QString::fromUtf8("Hoja 'Plantilla', fila 7, columna AL 'Servicio' (Documento / Factura): el texto 'Flete "
                                "marítimo' no es un servicio de «Productos»; dé de alta el servicio con sus claves del SAT e "
                                "impuestos, o escriba su nombre como está allí."));
    s->cmdGenerarDocumentos->click();
    QStringList lines;
    for (auto rs = dl().GetRecordset("SELECT d.Title, i.ProductID, i.TaxTypeID, i.TaxPerc, i.RetentionPerc FROM "
                                     "docDocumentItem i JOIN docDocument d ON d.DocumentID = i.DocumentID ORDER BY "
                                     "i.DocumentItemID");
         !rs->Eof(); rs->MoveNext())
        lines << QStringList{rs->Value("Title").text(), QString::number(rs->Value("ProductID").toLong() == flete),
                             rs->Value("TaxTypeID").text(), rs->Value("TaxPerc").text(), rs->Value("RetentionPerc").text()}
                     .join('|');
    const QString taxed = "|1|" + QString::number(retenido) + "|0.16|0.04";
    EXPECT_EQ(lines, QStringList({"Dos filas" + taxed, "Dos filas" + taxed, "Otro caso" + taxed}));
    EXPECT_EQ(dl().ExecuteScalar("SELECT SubTotal || '|' || TaxTotal || '|' || RetentionTotal || '|' || Total FROM "
                                 "docDocument WHERE Title='Dos filas'")
                  .text(),
              "200.5|32.08|8.02|224.56");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgProduct WHERE " + corvane::NameKeySql("ProductName") + "=?",
                                 {corvane::Variant(corvane::NameKey("Flete terrestre"))})
                  .toLong(),
              1);
}

// "Importar Excel" into a saved waybill: the workbook's waybill takes the place of the one
// the window showed. Its panels show the workbook's rows alone, the save stores those and
// deletes the rows they replaced, and the waybill reopened shows what the window showed,
// without a location twice.
TEST_F(RunTest, TheWindowsImportIntoASavedWaybillStoresWhatTheWindowShows) {
    Row first = Waybill("63", "Guardada");
    first["Mercancias|Mercancia|Descripcion"] = "Articulo 55";
    choose(workbook({first}, "primera.xlsx"));
    auto* w = window();
    transport::ExecuteCommand(w, "ImportarExcel");
    ASSERT_TRUE(engine.SaveWindow(w)) << corvane::Boxes::Last().text.toStdString();
    const int32_t id = w->ID;
    ASSERT_GT(id, 0);
    delete w;

    // What a window on the stored waybill shows: its goods and its locations, as their panels list them.
    const auto shown = [this](transport::frmMain* win) {
        auto* locations = static_cast<transport::ucUbicaciones*>(win->ucUbicaciones);
        engine.ShowPanel(win, locations->objectName());
        QStringList out;
        corvane::UnboundGrid* goods = win->ucGeneral->jgdItems;
        for (int r = 1; r <= goods->ItemCount(); ++r)
            out << "mercancía " + goods->CellText(r, goods->ColumnIndex("Descripcion"));
        for (int r = 1; r <= locations->jgdItems->ItemCount(); ++r)
            out << "ubicación " + locations->jgdItems->CellText(r, locations->jgdItems->ColumnIndex("UbicacionID"));
        return out;
    };
    const auto open = [this] (int32_t transport) {
        auto* win = new transport::frmMain;
        win->ModuleID = 1;
        win->ID = transport;
        win->DefaultTab = 1;
        win->show();
        QCoreApplication::processEvents();
        return win;
    };
    auto* again = open(id);
    EXPECT_EQ(shown(again), QStringList({"mercancía Articulo 55", "ubicación Planta 63", "ubicación Cliente 63"}));
    corvane::Boxes::Reset();
    choose(workbook({Waybill("1", "Del libro")}, "segunda.xlsx"));
    transport::ExecuteCommand(again, "ImportarExcel");
    const QStringList imported = {"mercancía Artículo 1", "ubicación Planta 1", "ubicación Cliente 1"};
    EXPECT_EQ(shown(again), imported);
    ASSERT_TRUE(engine.SaveWindow(again)) << corvane::Boxes::Last().text.toStdString();
    delete again;

    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportUbicacion WHERE TransportID=?", {corvane::Variant(id)})
                  .toLong(),
              2);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportMercancia WHERE TransportID=?", {corvane::Variant(id)})
                  .toLong(),
              1);
    auto* reopened = open(id);
    EXPECT_EQ(shown(reopened), imported);
    EXPECT_EQ(reopened->ucGeneral->RefreshNumErrores(), 0);
    delete reopened;
}

// --- Mode 0: the status window

TEST_F(RunTest, ModeZeroListsTheWaybills) {
    Row bad = Waybill("8", "Con errores");
    bad.remove("FiguraTransporte|TiposFigura|RFCFigura");
    bad["Ubicaciones|Domicilio Origen|CP"] = "";
    choose(workbook({Waybill("7", "Primero"), bad}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->isModal());
    EXPECT_EQ(s->windowTitle(), "Importación de Excel");
    QTreeWidget* lv = s->List();
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    EXPECT_EQ(rowTexts(lv, 0), QStringList({"Documento ID7", "Documento ID8"}));
    EXPECT_EQ(rowTexts(lv, 1), QStringList({"Documentos", "Documentos"}));
    EXPECT_EQ(rowTexts(lv, 3), QStringList({"T7", "T8"}));
    EXPECT_EQ(rowTexts(lv, 4), QStringList({"Primero", "Con errores"}));
    const auto docs = s->CartaPortes();
    for (int i = 0; i < 2; ++i) {
        const int n = docs->Item(i + 1)->Errores()->Count();
        EXPECT_EQ(lv->topLevelItem(i)->text(2), QString::number(n) + " Errores");
        EXPECT_EQ(lv->topLevelItem(i)->icon(0).cacheKey(), s->Image(n == 0 ? 1 : 2).cacheKey());
    }
    EXPECT_GT(docs->Item(2)->Errores()->Count(), docs->Item(1)->Errores()->Count());
    EXPECT_EQ(count("docTransport"), 0);
}

TEST_F(RunTest, OneWaybillIsTheOnlyDocument) {
    choose(workbook({Waybill("7", "Primero")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    EXPECT_EQ(rowTexts(frmImportExcelStatus::Instance()->List(), 0), QStringList({"Documento único"}));
}

// A second import while the window is open shows the new waybills.
TEST_F(RunTest, ASecondImportRebuildsTheOpenList) {
    choose(workbook({Waybill("7", "Primero"), Waybill("8", "Segundo")}, "a.xlsx"));
    ImportarExcel(nullptr, 0);
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    choose(workbook({Waybill("20", "Otro"), Waybill("21", "Más"), Waybill("22", "Último")}, "b.xlsx"));
    ImportarExcel(nullptr, 0);
    EXPECT_EQ(frmImportExcelStatus::Instance(), s);
    EXPECT_EQ(rowTexts(s->List(), 0), QStringList({"Documento ID20", "Documento ID21", "Documento ID22"}));
    EXPECT_EQ(rowTexts(s->List(), 4), QStringList({"Otro", "Más", "Último"}));
}

TEST_F(RunTest, ShowErrorsOfTheSelectedWaybillOnly) {
    choose(workbook({Waybill("7", "Primero")}));
    ImportarExcel(nullptr, 0);
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    s->cmdMostrarErrores->click();  // nothing selected
    EXPECT_FALSE(frmErrores::IsLoaded());
    s->List()->setCurrentItem(s->List()->topLevelItem(0));
    // The list is modal: close it once it shows the waybill's errors.
    std::shared_ptr<void> shown;
    int rows = -1;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!frmErrores::IsLoaded() || !frmErrores::Instance()->isVisible()) return;
        shown = frmErrores::Instance()->CartaPorte();
        rows = frmErrores::Instance()->List()->topLevelItemCount();
        frmErrores::Instance()->close();
    });
    closer.start(20);
    s->cmdMostrarErrores->click();
    closer.stop();
    EXPECT_EQ(shown, std::static_pointer_cast<void>(s->CartaPortes()->Item(1)));
    EXPECT_EQ(rows, s->CartaPortes()->Item(1)->Errores()->Count());
    EXPECT_FALSE(frmErrores::IsLoaded());  // unloaded once closed
}

// Generation: a document that fails to save is neither counted nor stamped, and the
// others go on; a waybill whose record had no positive ID is generated as well.
TEST_F(RunTest, GenerationGoesOnPastAFailingDocument) {
    exec("CREATE TRIGGER rechaza BEFORE INSERT ON docDocument WHEN NEW.Title = 'Rechazado' "
         "BEGIN SELECT RAISE(ABORT, 'documento rechazado'); END");
    choose(workbook({Waybill("", "Sin ID"), Waybill("5", "Rechazado"), Waybill("6", "Bueno")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    const auto docs = s->CartaPortes();
    corvane::Boxes::Reset();
    s->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmImportExcelStatus::IsLoaded());
    EXPECT_EQ(count("docDocument"), 2);
    EXPECT_EQ(count("docTransport"), 2);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport t JOIN docDocument d ON d.DocumentID = t.DocumentID")
                  .toLong(),
              2);
    EXPECT_EQ(docs->Item(2)->DocumentID, 0);
    const corvane::ShownBox summary = corvane::Boxes::Last();
    EXPECT_EQ(summary.title, "Generar documentos");
    EXPECT_TRUE(summary.text.startsWith("2 documentos creados")) << summary.text.toStdString();
    EXPECT_TRUE(summary.text.contains("Documento ID5: ")) << summary.text.toStdString();
    EXPECT_TRUE(summary.text.contains("documento rechazado")) << summary.text.toStdString();
    // Stamping sees the stored documents, never the failed one.
    EXPECT_EQ(Stamped(), QStringList({QString("44:%1,%2").arg(docs->Item(1)->DocumentID).arg(docs->Item(3)->DocumentID)}));
    EXPECT_EQ(transport::MustRefreshListFlag(), -1);
}

// Generation stores its records some at a time, and a commit that fails loses what it
// held (here a check the store makes only when committing). The closing box says what was
// stored: each record made, with its document and its mark, or listed as not made with
// the reason and without a document; never reported made without being there.
TEST_F(RunTest, WhatAFailedCommitLostIsReportedAsNotMade) {
    exec("CREATE TABLE tCierre (ID INTEGER PRIMARY KEY, DocumentID INTEGER REFERENCES docDocument(DocumentID) "
         "DEFERRABLE INITIALLY DEFERRED)");
    exec("CREATE TRIGGER sinCierre AFTER INSERT ON docDocument WHEN NEW.Title = 'Sin cierre' "
         "BEGIN INSERT INTO tCierre (DocumentID) VALUES (-1); END");
    choose(workbook({Waybill("1", "Primero"), Waybill("2", "Sin cierre"), Waybill("3", "Tercero")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    const auto docs = frmImportExcelStatus::Instance()->CartaPortes();
    corvane::Boxes::Reset();
    frmImportExcelStatus::Instance()->cmdGenerarDocumentos->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString summary = corvane::Boxes::Last().text;
    const int made = count("docDocument");
    EXPECT_TRUE(summary.startsWith(made > 0 ? QString("%1 documentos creados").arg(made) : "Ningún documento creado"))
        << summary.toStdString();
    EXPECT_EQ(count("docTransport"), made);
    EXPECT_EQ(count("docExcelRecord"), made);
    EXPECT_EQ(count("docDocument WHERE Title = 'Sin cierre'"), 0);
    const QString titles[] = {"Primero", "Sin cierre", "Tercero"};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(titles[i - 1].toStdString());
        const int32_t stored = dl().ExecuteScalar("SELECT IFNULL(MAX(DocumentID), 0) FROM docDocument WHERE Title = ?",
                                                  {corvane::Variant(titles[i - 1])})
                                   .toLong();
        EXPECT_EQ(docs->Item(i)->DocumentID, stored);
        const QString listed = QString("Documento ID%1: No se pudieron guardar los cambios; se deshicieron todos").arg(i);
        EXPECT_EQ(summary.contains(listed), stored == 0) << summary.toStdString();
        if (stored) { EXPECT_EQ(count(QString("docExcelRecord WHERE DocumentID = %1").arg(stored)), 1); }
    }
}

// A waybill whose binding to the host's data failed is listed with the reason and is
// neither generated nor stamped; the others are.
TEST_F(RunTest, AWaybillThatCouldNotBeBoundIsListedAndNeverGenerated) {
    exec("CREATE TRIGGER rechaza BEFORE INSERT ON orgVehicle WHEN NEW.VehicleName = 'Torton 5' "
         "BEGIN SELECT RAISE(ABORT, 'vehículo rechazado'); END");
    choose(workbook({Waybill("5", "Sin vehículo"), Waybill("6", "Bueno")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    QTreeWidget* lv = s->List();
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    EXPECT_EQ(lv->topLevelItem(0)->text(2), "Sin conciliar");
    EXPECT_EQ(lv->topLevelItem(0)->icon(0).cacheKey(), s->Image(2).cacheKey());
    EXPECT_TRUE(lv->topLevelItem(0)->toolTip(2).contains("vehículo rechazado"));
    EXPECT_EQ(lv->topLevelItem(1)->text(2), QString::number(s->CartaPortes()->Item(2)->Errores()->Count()) + " Errores");

    // Its errors button says first why it will not be generated.
    lv->setCurrentItem(lv->topLevelItem(0));
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (frmErrores::IsLoaded() && frmErrores::Instance()->isVisible()) frmErrores::Instance()->close();
    });
    closer.start(20);
    corvane::Boxes::Reset();
    s->cmdMostrarErrores->click();
    closer.stop();
    ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
    EXPECT_EQ(corvane::Boxes::Shown().first().title, "Validación");
    EXPECT_TRUE(corvane::Boxes::Shown().first().text.contains("vehículo rechazado"));

    const auto docs = s->CartaPortes();
    corvane::Boxes::Reset();
    s->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count("docDocument"), 1);
    EXPECT_EQ(count("docTransport"), 1);
    EXPECT_EQ(count("docDocument WHERE DocumentTypeID = 0"), 0);
    EXPECT_EQ(docs->Item(1)->DocumentID, 0);
    const corvane::ShownBox summary = corvane::Boxes::Last();
    EXPECT_TRUE(summary.text.startsWith("1 documentos creados")) << summary.text.toStdString();
    EXPECT_TRUE(summary.text.contains("Documento ID5: No se pudo completar el transporte con los datos del sistema: "))
        << summary.text.toStdString();
    EXPECT_TRUE(summary.text.contains("vehículo rechazado")) << summary.text.toStdString();
    EXPECT_EQ(Stamped(), QStringList({QString("44:%1").arg(docs->Item(2)->DocumentID)}));
}

// With every waybill in error the documents are still made; stamping is not called empty.
TEST_F(RunTest, NothingToStampCallsNoStamping) {
    Row r = Waybill("7", "Primero");
    for (const char* field : {"TipoFigura", "NombreFigura", "RFCFigura"}) r.remove(QString("FiguraTransporte|TiposFigura|") + field);
    choose(workbook({r}));
    ImportarExcel(nullptr, 0);
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    ASSERT_GT(s->CartaPortes()->Item(1)->Errores()->Count(), 0);
    s->cmdGenerarDocumentosYTimbrar->click();
    EXPECT_EQ(count("docTransport"), 1);
    EXPECT_TRUE(Stamped().isEmpty());
    // Named with why it was not stamped.
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(
        "1 documentos creados; timbrados: 0 de 1\n\nNo se timbraron:\nDocumento único: la carta porte tiene "))
        << corvane::Boxes::Last().text.toStdString();
}

TEST_F(RunTest, AnEmptyListCreatesNothing) {
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    s->SetCartaPortes(std::make_shared<transport::clsCartaPortes>());
    s->show();
    s->cmdGenerarDocumentos->click();
    EXPECT_EQ(corvane::Boxes::Last().text, "Ningún documento creado");
    EXPECT_EQ(corvane::Boxes::Last().title, "Generar documentos");
}

// Two waybills to one customer whose location has no name, at two of its places: each keeps
// its own address and catalogue location, as the workbook has them.
TEST_F(RunTest, TwoWaybillsToOneCustomerKeepTheirOwnPlaces) {
    Row uno = Waybill("5", "Uno"), dos = Waybill("6", "Dos");
    uno["Ubicaciones|Ubicacion Destino|Nombre Ubicacion"] = "";
    dos["Ubicaciones|Ubicacion Destino|Nombre Ubicacion"] = "";
    dos["Ubicaciones|Domicilio Destino|Calle"] = "Insurgentes Sur";
    choose(workbook({uno, dos}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus::Instance()->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(count("docTransport"), 2);
    const QString destinations = " FROM docTransportUbicacion u INNER JOIN orgAddressDetail d ON d.AddressDetailID = "
                                 "u.AddressDetailID WHERE u.TipoUbicacion='Destino'";
    EXPECT_EQ(dl().ExecuteScalar("SELECT GROUP_CONCAT(d.Street, ';')" + destinations).text(), "Reforma;Insurgentes Sur");
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(DISTINCT u.IDUbicacion)" + destinations).toLong(), 2);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(DISTINCT u.BusinessEntityID)" + destinations).toLong(), 1);
}

// The operator's address a workbook gives (codes, no names) is the contact's stored one at
// the same place, else a new address of the contact with the place's names; a contact's
// address belongs to no entity.
TEST_F(RunTest, AnOperatorsAddressIsTheContactsAtItsPlaceElseANewOne) {
    dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, Zipcode, State, StateCode, City, CityCode, "
                         "Municipality, MunicipalityCode) VALUES (412, '64000', 'Nuevo León', 'NLE', 'Centro', '0001', "
                         "'Monterrey', '039')");
    // The states of the waybill's locations, which the catalogue's list of states holds too.
    dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, State, StateCode) VALUES (412, 'Querétaro', 'QUE'), "
                         "(412, 'Ciudad de México', 'CMX')");
    dl().ExecuteNonQuery("INSERT INTO orgContact (FirstName, LastNameFather, LastNameMother, CountryCityzenshipID) "
                         "VALUES ('Juan', 'Pérez', 'López', 412)");
    const int32_t contact = dl().ExecuteScalar("SELECT last_insert_rowid()").toLong();
    exec("INSERT INTO orgContactMainInfo (ContactID, OfficialNumber) VALUES (?, 'PEPJ800101AB1')",
         {corvane::Variant(contact)});
    dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (Street, ExtNumber, Municipality, MunicipalityCode, StateProvince, "
                         "StateProvinceCode, CountryID, CountryCode, ZipCode) VALUES ('Hidalgo', '25', 'Monterrey', "
                         "'039', 'Nuevo León', 'NLE', 412, 'MEX', '64000')");
    const int32_t home = dl().ExecuteScalar("SELECT last_insert_rowid()").toLong();
    dl().ExecuteNonQuery("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
                         "VALUES (?, ?, 1, 'Dirección Principal', -1)",
                         {corvane::Variant(contact), corvane::Variant(home)});
    QStringList header = FullHeader();
    for (const char* column : {"Calle", "NumeroExterior", "Municipio", "Estado", "Pais", "CP"})
        header << QString("FiguraTransporte|Domicilio|") + column;
    QList<Row> rows;
    for (const auto& [id, exterior] : {std::pair{"5", "25"}, {"6", "30"}}) {
        Row r = Waybill(id, "Operador");
        r.insert({{"FiguraTransporte|Domicilio|Calle", "Hidalgo"}, {"FiguraTransporte|Domicilio|NumeroExterior", exterior},
                  {"FiguraTransporte|Domicilio|Municipio", "039"}, {"FiguraTransporte|Domicilio|Estado", "NLE"},
                  {"FiguraTransporte|Domicilio|Pais", "MEX"}, {"FiguraTransporte|Domicilio|CP", "64000"}});
        rows << r;
    }
    choose(WriteTemplate(file("operador.xlsx"), header, rows));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus::Instance()->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(count("docTransport"), 2);
    EXPECT_EQ(dl().ExecuteScalar("SELECT GROUP_CONCAT(f.ContactID || ':' || (f.AddressDetailID = ?) || ':' || d.ExtNumber "
                                 "|| '/' || d.Municipality || '/' || d.StateProvince || '/' || a.AddressName || '/' || "
                                 "IFNULL(a.BusinessEntityID, 'Null'), ';') FROM docTransportFigura f INNER JOIN "
                                 "orgAddressDetail d ON d.AddressDetailID = f.AddressDetailID INNER JOIN orgAddress a ON "
                                 "a.AddressDetailID = d.AddressDetailID",
                                 {corvane::Variant(home)})
                  .text(),
              QString("%1:1:25/Monterrey/Nuevo León/Dirección Principal/Null;"
                      "%1:0:30/Monterrey/Nuevo León/Dirección Principal (2)/Null")
                  .arg(contact));
}

}  // namespace
}  // namespace exceltest
