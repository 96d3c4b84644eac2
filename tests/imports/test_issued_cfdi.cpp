// The stand-in host's list of issued CFDIs: registering a folder's files, and running the
// import over the rows the user selects in its window.
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <functional>

#include "CfdiFixture.h"
#include "CfdiStamping.h"
#include "IssuedCfdi.h"
#include "frmCfdiEmitidos.h"

using namespace corvane;
using cfditest::Cfdi;
using cfditest::CfdiTest;

namespace {

class IssuedList : public CfdiTest {
protected:
    void SetUp() override {
        CfdiTest::SetUp();
        exec("DELETE FROM orgBusinessEntityCFD");
    }
};

}  // namespace

TEST_F(IssuedList, RegisteringAFolderListsItsProcessedFilesOnce) {
    writeFile("B.xml", Cfdi());
    Cfdi invoice;
    invoice.complemento = false;
    QString text = invoice.text();
    text.replace(R"(TipoDeComprobante="T" Serie="T" Folio="101")", R"(TipoDeComprobante="I" Serie="F" Folio="7" Total="1160.00")");
    writeFile("A.xml", text.toUtf8());
    writeFile("roto.xml", QByteArray("<no"));
    writeFile("nota.txt", QByteArray("no es xml"));

    // The folder chosen with a separator at the end, or its "Procesado" subfolder: the same setting.
    for (const QString& chosen : {dir.filePath("emitidos") + "/", dir.filePath("emitidos/Procesado")}) {
        SCOPED_TRACE(chosen.toStdString());
        EXPECT_EQ(IssuedCfdi::IssuedFolderFor(chosen), dir.filePath("emitidos"));
    }
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos/Procesado"));
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.known, 0);
    EXPECT_EQ(IssuedCfdi::Folder(engine), QDir::toNativeSeparators(dir.filePath("emitidos")));
    EXPECT_EQ(transport::CarpetaXMLProcesados(), QDir::toNativeSeparators(dir.filePath("emitidos/Procesado/")));

    RecordsetPtr rs = engine.dataLayer()->GetRecordset(
        "SELECT s.XMLFileName, s.Folio, s.TipoDeComprobante, s.Total, d.DocumentTypeID, d.ModuleID, d.DateDocument "
        "FROM docDocumentCFDiSAT s JOIN docDocument d ON d.DocumentID = s.DocumentID ORDER BY s.DocSATID");
    QStringList rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows << QStringList{rs->Value("XMLFileName").text(), rs->Value("Folio").text(),
                            rs->Value("TipoDeComprobante").text(), rs->Value("Total").text(),
                            rs->Value("DocumentTypeID").text(), rs->Value("ModuleID").text()}
                    .join('|');
    engine.dataLayer()->Dispose(rs);
    // In name order; a transfer CFDI belongs to a transfer document (the fixture's module 30).
    EXPECT_EQ(rows, QStringList({"A.xml|7|I|1160|5|", "B.xml|101|T||44|30"}));
    // A file that is no CFDI is listed without a document, its row saying why.
    EXPECT_TRUE(scalar("SELECT Observaciones FROM docDocumentCFDiSAT WHERE XMLFileName='roto.xml' AND DocumentID is Null")
                    .text()
                    .startsWith(QString::fromUtf8("no es un XML válido: ")));
    EXPECT_EQ(scalar("SELECT DateDocument FROM docDocument d JOIN docDocumentCFDiSAT s ON s.DocumentID = d.DocumentID "
                     "WHERE s.XMLFileName='B.xml'")
                  .text(),
              "2022-03-01 08:00:00");

    // A second registration adds only what is new (another CFDI: another folio).
    writeFile("C.xml", Cfdi().text().replace(R"(Folio="101")", R"(Folio="102")").toUtf8());
    const IssuedCfdi::Registration again = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos"));
    EXPECT_EQ(again.added, 1);
    EXPECT_EQ(again.known, 3);
    EXPECT_EQ(count("orgBusinessEntityCFD"), 1);
}

// The document of a registered CFDI says what its header says: its type as the list names
// types, the customer its receiver is (by the rule every file's party is found by), its
// currency and totals; the row says what the document lacks, or why there is none.
TEST_F(IssuedList, ARegisteredCfdisDocumentSaysWhatItsHeaderSays) {
    exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Cliente del Centro SA', 412)");
    const int32_t customer = lastId();
    exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'CACX7605101P8')",
         {Variant(customer)});
    exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('José Pérez', 412)");
    const int32_t publico = lastId();
    exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'XAXX010101000')",
         {Variant(publico)});
    exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (31, 5, 1)");
    const auto invoice = [](const QString& rfc, const QString& name, const QString& type = "I") {
        Cfdi c;
        c.complemento = false;
        QString t = c.text();
        t.replace(R"(TipoDeComprobante="T" Serie="T" Folio="101")",
                  "TipoDeComprobante=\"" + type +
                      R"(" Serie="F" Folio="7" SubTotal="1000.00" Descuento="10.00" Moneda="MXN" Total="1148.40")");
        t.replace(R"(<cfdi:Receptor Rfc="EKU9003173C9" Nombre="Origen del Bajío SA"/>)",
                  "<cfdi:Receptor Rfc=\"" + rfc + "\" Nombre=\"" + name + "\"/>");
        t.replace("</cfdi:Conceptos>", R"(</cfdi:Conceptos><cfdi:Impuestos TotalImpuestosTrasladados="158.40"/>)");
        return t.toUtf8();
    };
    struct Case {
        const char* file;
        QByteArray text;
        QString row;    // the listed row: type, receiver's RFC, note (empty: none)
        QString document;  // the document: type as listed, customer, subtotal, discount, taxes, total; empty: none
    } cases[] = {
        {"a_minusculas.xml", invoice("cacx7605101p8", "Cliente del Centro SA"), "I|CACX7605101P8|",
         "Factura|" + QString::number(customer) + "|1000|10|158.4|1148.4"},
        {"b_publico.xml", invoice("XAXX010101000", "JOSÉ  PÉREZ"), "I|XAXX010101000|",
         "Factura|" + QString::number(publico) + "|1000|10|158.4|1148.4"},
        {"c_desconocido.xml", invoice("ZZZ010101ZZ1", "Nadie SA"), "I|ZZZ010101ZZ1|el receptor 'ZZZ010101ZZ1' 'Nadie SA' "
                                                                     "no está en «Empresas»: el documento queda sin cliente.",
         "Factura||1000|10|158.4|1148.4"},
        {"d_pago.xml", invoice("CACX7605101P8", "Cliente del Centro SA", "P"),
         "P|CACX7605101P8|es un CFDI de tipo 'P'; solo los de tipo I (ingreso) y T (traslado) tienen documento aquí.", ""},
        {"e_traslado.xml", Cfdi().text().toUtf8(), "T|EKU9003173C9|el receptor 'EKU9003173C9' 'Origen del Bajío SA' no está "
                                                  "en «Empresas»: el documento queda sin cliente.",
         "Traslado||0|0|0|0"},
    };
    for (const Case& k : cases) writeFile(k.file, k.text);
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos"));
    EXPECT_EQ(r.added, int(std::size(cases)));
    EXPECT_EQ(r.noted, 3);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        EXPECT_EQ(scalar("SELECT TipoDeComprobante || '|' || RFCReceptor || '|' || IFNULL(Observaciones, '') FROM "
                         "docDocumentCFDiSAT WHERE XMLFileName=?",
                         {Variant(k.file)})
                      .text(),
                  k.row);
        EXPECT_EQ(scalar("SELECT l.Tipo || '|' || IFNULL(d.BusinessEntityID, '') || '|' || printf('%g|%g|%g|%g', "
                         "d.SubTotal, d.Discount, d.TaxTotal, d.Total) FROM docDocumentCFDiSAT s JOIN docDocument d ON "
                         "d.DocumentID = s.DocumentID JOIN vwQELDocumentList l ON l.DocumentID = d.DocumentID WHERE "
                         "s.XMLFileName=?",
                         {Variant(k.file)})
                      .text(),
                  k.document);
    }
    // The invoices are documents of the module that makes invoices.
    EXPECT_EQ(count("docDocument", "DocumentTypeID=5 AND ModuleID=31"), 3);
}

// A CFDI is one by its stamp's UUID or, without one, by its whole content: another file
// named as this database names its stamps is another CFDI when its content differs, and a
// copy of a listed CFDI, under any name or folder, is the same one.
TEST_F(IssuedList, ACfdiIsToldApartByItsStampOrItsContentNotByItsName) {
    // This database's document 1, issued by the company (RFC EKU9003173C9), without series
    // or folio.
    const int32_t owned = engine.OwnedBusinessEntityID();
    exec("DELETE FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=?", {Variant(owned)});
    exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'EKU9003173C9')",
         {Variant(owned)});
    exec("DELETE FROM docDocument");
    exec("INSERT INTO docDocument (DocumentID, OwnedBusinessEntityID, ModuleID, DocumentTypeID, DocRecipientID, "
         "DateDocument) VALUES (1, ?, 30, 44, 1, '2022-03-01 08:00:00')",
         {Variant(owned)});
    const auto cfdi = [](const QString& fecha, const QString& uuid = QString()) {
        QString t = Cfdi().text();
        t.replace(R"(Fecha="2022-03-01T08:00:00" TipoDeComprobante="T" Serie="T" Folio="101">)",
                  "Fecha=\"" + fecha + R"(" TipoDeComprobante="T"><cfdi:Emisor Rfc="EKU9003173C9" Nombre="Empresa"/>)");
        if (!uuid.isEmpty())
            t.replace("</cfdi:Complemento>", R"(<tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" )"
                                             "UUID=\"" + uuid + "\"/></cfdi:Complemento>");
        return t.toUtf8();
    };
    const auto put = [&](const QString& folder, const QString& name, const QByteArray& text) {
        QDir(dir.path()).mkpath(folder + "/Procesado");
        QFile f(dir.filePath(folder + "/Procesado/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const QString uuid = "5FB2822E-396D-4725-8521-CDC4BDD20CCF";
    put("emitidos", "CFDI_1.xml", cfdi("2022-03-01T08:00:00"));
    put("emitidos", "timbrado.xml", cfdi("2022-03-02T09:00:00", uuid));
    struct Case {
        const char* what;
        const char* folder;
        const char* file;
        QByteArray text;
        int added, copies;
    } cases[] = {
        {"the folder's own files", "emitidos", nullptr, {}, 2, 0},
        {"another CFDI under the name of this database's stamp", "otra", "CFDI_1.xml", cfdi("2022-04-01T10:00:00"), 1, 0},
        {"a copy of a listed CFDI under another name", "copias", "copia.xml", cfdi("2022-03-01T08:00:00"), 0, 1},
        {"the stamped CFDI written otherwise (its UUID in small letters)", "timbres", "otro.xml",
         cfdi("2022-03-02T09:00:00", uuid.toLower()) + "\n", 0, 1},
        {"another stamp of the same header", "timbres2", "otro.xml",
         cfdi("2022-03-02T09:00:00", "11111111-2222-3333-4444-555555555555"), 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.file) put(k.folder, k.file, k.text);
        const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath(k.folder));
        EXPECT_EQ(r.added, k.added);
        EXPECT_EQ(r.copies, k.copies);
        EXPECT_EQ(r.own, 0);
    }
    EXPECT_EQ(count("docDocumentCFDiSAT"), 4);
}

TEST_F(IssuedList, AFileIsListedWithItsDataWhateverPrefixItsElementsHave) {
    QString text = Cfdi().text();
    text.replace("cfdi:", "c:").replace("xmlns:cfdi=", "xmlns:c=");
    ASSERT_FALSE(text.contains("cfdi:"));
    writeFile("P.xml", text.toUtf8());
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos"));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(scalar("SELECT s.Folio || '|' || s.TipoDeComprobante || '|' || d.DocumentTypeID || '|' || d.DateDocument "
                     "FROM docDocumentCFDiSAT s JOIN docDocument d ON d.DocumentID = s.DocumentID "
                     "WHERE s.XMLFileName='P.xml'")
                  .text(),
              "101|T|44|2022-03-01 08:00:00");
}

// A file's values are listed as the SAT reads them: the blanks their types collapse are no
// part of them.
TEST_F(IssuedList, AFilesValuesAreListedAsTheSatReadsThem) {
    QString text = Cfdi().text();
    text.replace(R"(Rfc="EKU9003173C9" Nombre="Origen del Bajío SA")",
                 QString::fromUtf8("Rfc=\" EKU9003173C9 \" Nombre=\"  Origen   del Bajío SA \""));
    text.replace(R"(Folio="101")", R"(Folio=" 101 ")");
    ASSERT_TRUE(text.contains(" EKU9003173C9 "));
    writeFile("B.xml", text.toUtf8());
    EXPECT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos")).added, 1);
    EXPECT_EQ(scalar("SELECT RFCReceptor || '|' || NombreReceptor || '|' || Folio FROM docDocumentCFDiSAT").text(),
              QString::fromUtf8("EKU9003173C9|Origen del Bajío SA|101"));
}

// What a CFDI's header states is listed as stated, or left empty with the row's note saying
// why, and then the CFDI gets no document (it would say something else than the file):
// never the file's own time for a date that is no date, never an amount rounded to what a
// stored number keeps, never one of two receivers picked, never a name read as mojibake.
TEST_F(IssuedList, WhatAHeaderStatesIsListedAsStatedOrNotedAndLeftWithoutADocument) {
    // The receiver is a customer, and a module makes invoices: a sound file's row has no note.
    exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Origen del Bajío SA', 412)");
    exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'EKU9003173C9')",
         {Variant(lastId())});
    exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (31, 5, 1)");
    const auto invoice = [](const std::function<void(QString&)>& change) {
        Cfdi c;
        c.complemento = false;
        QString t = c.text();
        t.replace(R"(TipoDeComprobante="T" Serie="T" Folio="101")", R"(TipoDeComprobante="I" Serie="F" Folio="7" Total="1160.00")");
        change(t);
        return t;
    };
    const QString dosReceptores = R"(<cfdi:Receptor Rfc="EKU9003173C9" Nombre="Origen del Bajío SA"/><cfdi:Receptor Rfc="CACX7605101P8" Nombre="Otro SA"/>)";
    struct Case {
        const char* file;
        QByteArray bytes;
        QString row;  // Fecha|Total|RFCReceptor|document or not|Observaciones ('-': empty)
    } cases[] = {
        {"a_sano.xml", invoice([](QString& t) { t.replace(R"(Total="1160.00")", R"(Total="1234567890123.45")"); }).toUtf8(),
         "2022-03-01 08:00:00|1234567890123.45|EKU9003173C9|documento|-"},
        {"b_fecha.xml", invoice([](QString& t) { t.replace("2022-03-01T08:00:00", "2022-02-30T08:00:00"); }).toUtf8(),
         "-|1160.00|EKU9003173C9|sin documento|su atributo 'Fecha' no es una fecha: '2022-02-30T08:00:00'; por eso no "
         "se hizo su documento."},
        {"c_sin_fecha.xml", invoice([](QString& t) { t.replace(R"(Fecha="2022-03-01T08:00:00" )", ""); }).toUtf8(),
         "-|1160.00|EKU9003173C9|sin documento|no dice su fecha (atributo 'Fecha'); por eso no se hizo su documento."},
        {"d_total.xml", invoice([](QString& t) { t.replace(R"(Total="1160.00")", R"(Total="123456789012345678")"); }).toUtf8(),
         "2022-03-01 08:00:00|-|EKU9003173C9|sin documento|su atributo 'Total' tiene más cifras de las que se pueden "
         "guardar exactamente: '123456789012345678'; por eso no se hizo su documento."},
        {"e_receptores.xml",
         invoice([&](QString& t) { t.replace(R"(<cfdi:Receptor Rfc="EKU9003173C9" Nombre="Origen del Bajío SA"/>)", dosReceptores); })
             .toUtf8(),
         "2022-03-01 08:00:00|1160.00|-|sin documento|tiene 2 elementos Receptor y un CFDI lleva uno solo; no se tomó "
         "ninguno; por eso no se hizo su documento."},
        {"f_pago.xml",
         invoice([](QString& t) {
             t.replace(R"(TipoDeComprobante="I")", R"(TipoDeComprobante="P")").replace("2022-03-01T08:00:00", "ayer");
         }).toUtf8(),
         "-|1160.00|EKU9003173C9|sin documento|es un CFDI de tipo 'P'; solo los de tipo I (ingreso) y T (traslado) tienen "
         "documento aquí; su atributo 'Fecha' no es una fecha: 'ayer'."},
        {"g_utf8.xml",
         invoice([](QString& t) { t.replace(R"(encoding="UTF-8")", R"(encoding="windows-1252")"); }).toUtf8(),
         "-|-|-|sin documento|no se leyó: El archivo «g_utf8.xml» declara la codificación «windows-1252», pero tiene "
         "texto escrito en UTF-8 (línea 3, columna 59: «í», que en windows-1252 se leería «Ã\xc2\xad»), y se guardaría otro "
         "texto del que muestra: corrija su declaración (encoding=\"UTF-8\") o guárdelo todo en windows-1252."},
    };
    for (const Case& k : cases) writeFile(k.file, k.bytes);
    frmCfdiEmitidos w(engine, [this](int id) { return engine.LoadModule(id); });
    w.Register(dir.filePath("emitidos"));
    EXPECT_TRUE(Boxes::Last().text.contains("6 de los archivos registrados tienen una observación")) << Boxes::Last().text.toStdString();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        EXPECT_EQ(scalar("SELECT IFNULL(Fecha, '-') || '|' || CASE WHEN Total IS NULL THEN '-' ELSE printf('%.2f', Total) END || '|' || "
                         "IFNULL(RFCReceptor, '-') || '|' || CASE WHEN DocumentID IS NULL THEN 'sin documento' ELSE "
                         "'documento' END || '|' || IFNULL(Observaciones, '-') FROM docDocumentCFDiSAT WHERE XMLFileName=?",
                         {Variant(k.file)})
                      .text(),
                  k.row);
    }
    // The window lists each row with its note.
    const QTableWidget* list = w.List();
    int notes = -1;
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->horizontalHeaderItem(c)->text() == "Observaciones") notes = c;
    ASSERT_GE(notes, 0);
    ASSERT_EQ(list->rowCount(), int(std::size(cases)));
    EXPECT_TRUE(list->item(3, notes)->text().startsWith("su atributo 'Total' tiene más cifras")) << list->item(3, notes)->text().toStdString();
}

TEST_F(IssuedList, TheWindowRunsTheImportOverTheSelectedRows) {
    test::UsePluginsFromBuild();
    writeFile("A.xml", Cfdi());
    Cfdi sin;
    sin.complemento = false;
    writeFile("B.xml", sin);
    frmCfdiEmitidos w(engine, [this](int id) { return engine.LoadModule(id); });
    w.Register(dir.filePath("emitidos"));
    EXPECT_TRUE(Boxes::Last().text.startsWith("2 archivos registrados")) << Boxes::Last().text.toStdString();
    ASSERT_EQ(w.List()->rowCount(), 2);

    Boxes::Reset();
    w.List()->selectRow(1);
    w.CrearTransportes();
    EXPECT_EQ(Boxes::Last().text, "'B.xml': XML sin complemento de carta porte");
    EXPECT_EQ(count("docTransport"), 0);

    Boxes::Reset();
    w.List()->selectAll();
    w.CrearTransportes();
    EXPECT_TRUE(Boxes::Last().text.startsWith("1 documento creado\n\nArchivos no importados (1):"))
        << Boxes::Last().text.toStdString();
    EXPECT_EQ(count("docTransport"), 1);
    // The list shows the waybill made from the first row.
    const int column = [&] {
        for (int c = 0; c < w.List()->columnCount(); ++c)
            if (w.List()->horizontalHeaderItem(c)->text() == "Transporte") return c;
        return -1;
    }();
    ASSERT_GE(column, 0);
    EXPECT_EQ(w.List()->item(0, column)->text(), scalar("SELECT MAX(TransportID) FROM docTransport").text());
}

// "Ver archivo" (or a double click on the row) shows the selected row's file, "Abrir
// carpeta" its folder; without one selected row, or with its file gone, the window says so.
TEST_F(IssuedList, TheWindowShowsTheSelectedRowsFileOrItsFolder) {
    writeFile("A.xml", Cfdi());
    writeFile("B.xml", Cfdi().text().replace(R"(Folio="101")", R"(Folio="102")").toUtf8());  // another CFDI
    frmCfdiEmitidos w(engine, [](int) { return nullptr; });
    w.Register(dir.filePath("emitidos"));
    ASSERT_EQ(w.List()->rowCount(), 2);
    QStringList shown;
    auto& presenter = CfdiStamping::Presenter();
    const auto real = presenter;
    presenter = [&](const QString& path, bool folder, const QByteArray&, const QString&) { shown << (folder ? "carpeta " : "archivo ") + path; };
    const QString processed = dir.filePath("emitidos/Procesado");
    struct Case {
        const char* what;
        std::function<void()> act;
        QString shown;    // empty: nothing shown
        QString box;      // the box instead
    };
    const Case cases[] = {
        {"Ver archivo", [&] { w.List()->selectRow(1); w.VerArchivo(); }, "archivo " + processed + "/B.xml", ""},
        {"a double click", [&] { emit w.List()->cellDoubleClicked(0, 1); }, "archivo " + processed + "/A.xml", ""},
        {"Abrir carpeta", [&] { w.List()->selectRow(0); w.AbrirCarpeta(); }, "carpeta " + processed, ""},
        {"no row", [&] { w.List()->clearSelection(); w.VerArchivo(); }, "", "Seleccione un CFDI de la lista."},
        {"a file gone",
         [&] {
             QFile::remove(processed + "/A.xml");
             w.List()->selectRow(0);
             w.VerArchivo();
         },
         "", QString::fromUtf8("No se encontró el archivo «%1» del CFDI seleccionado.")
                 .arg(QDir::toNativeSeparators(processed + "/A.xml"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        Boxes::Reset();
        c.act();
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        EXPECT_EQ(Boxes::Last().text, c.box);
    }
    // Nothing was made from a row by looking at it.
    EXPECT_EQ(count("docTransport"), 0);
    presenter = real;
}

// "Registrar carpeta..." on another folder: every file listed before is still read where
// it is, by the list's "Ver archivo" and by "Crear transporte desde XML"; a file of the
// new folder named as one of the old is another file, and is listed too.
TEST_F(IssuedList, AnotherFolderRegisteredLeavesEveryListedFileWhereItIs) {
    writeFile("A.xml", Cfdi());
    ASSERT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos")).added, 1);
    QDir(dir.path()).mkpath("otra/Procesado");
    QString sea = cfditest::SeaCfdi().text();
    sea.replace(R"(Folio="101")", R"(Folio="202")");
    {
        QFile f(dir.filePath("otra/Procesado/A.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(sea.toUtf8());
    }
    const IssuedCfdi::Registration r = IssuedCfdi::RegisterFolder(engine, dir.filePath("otra"));
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.known, 0);
    ASSERT_EQ(count("docDocumentCFDiSAT"), 2);
    const int32_t first = scalar("SELECT MIN(DocSATID) FROM docDocumentCFDiSAT").toLong();
    const int32_t second = scalar("SELECT MAX(DocSATID) FROM docDocumentCFDiSAT").toLong();
    EXPECT_EQ(scalar("SELECT Folio FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(second)}).text(), "202");
    // Registering either folder again lists nothing twice.
    EXPECT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("emitidos")).known, 1);
    EXPECT_EQ(IssuedCfdi::RegisterFolder(engine, dir.filePath("otra")).known, 1);
    EXPECT_EQ(count("docDocumentCFDiSAT"), 2);

    // The company's folder is the last one registered; each row's file is where it was listed from.
    EXPECT_EQ(IssuedCfdi::Folder(engine), QDir::toNativeSeparators(dir.filePath("otra")));
    frmCfdiEmitidos w(engine, [this](int id) { return engine.LoadModule(id); });
    ASSERT_EQ(w.List()->rowCount(), 2);
    QStringList shown;
    auto& presenter = CfdiStamping::Presenter();
    const auto real = presenter;
    presenter = [&](const QString& path, bool, const QByteArray&, const QString&) { shown << path; };
    for (int row : {0, 1}) {
        w.List()->selectRow(row);
        w.VerArchivo();
    }
    presenter = real;
    EXPECT_EQ(shown, QStringList({dir.filePath("emitidos/Procesado/A.xml"), dir.filePath("otra/Procesado/A.xml")}));
    EXPECT_EQ(Boxes::Shown().size(), 0) << Boxes::Last().text.toStdString();

    // Each waybill is made from its own row's file: the road one and the sea one.
    run({first, second});
    EXPECT_EQ(count("docTransport"), 2) << boxes().join('\n').toStdString();
    EXPECT_EQ(count("docTransport t JOIN docDocumentCFDiSAT s ON s.DocumentID = t.DocumentID",
                    "s.DocSATID=? AND t.XMLComplemento LIKE '%Vacas%'", {Variant(first)}),
              1);
    EXPECT_EQ(count("docTransport t JOIN docDocumentCFDiSAT s ON s.DocumentID = t.DocumentID",
                    "s.DocSATID=? AND t.XMLComplemento LIKE '%Granos%'", {Variant(second)}),
              1);
}

// A database from before each row kept its folder: its rows are where the company's
// folder was when it was brought up to date, and stay there when another is registered.
TEST_F(IssuedList, RowsListedBeforeFoldersWereKeptStayInTheFolderOfThatTime) {
    writeFile("A.xml", Cfdi());
    setFolder(QDir::toNativeSeparators(dir.filePath("emitidos")) + "/");
    // The table and list as they were, with a row listed then.
    exec("DROP VIEW vwQELDocumentCFDiSATList");
    exec("ALTER TABLE docDocumentCFDiSAT DROP COLUMN XMLFolder");
    exec("CREATE VIEW vwQELDocumentCFDiSATList AS SELECT DocSATID, XMLFileName FROM docDocumentCFDiSAT");
    const int32_t old = issued(document(), "A.xml");
    // Then the schema file that keeps the folders. It holds no trigger: its statements
    // end at each semicolon.
    QFile schema(":/schema/294_issued_file_folder.sql");
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QString text;
    for (const QString& line : QString::fromUtf8(schema.readAll()).split('\n'))
        if (!line.trimmed().startsWith("--")) text += line + '\n';
    for (const QString& statement : text.split(';'))
        if (!statement.trimmed().isEmpty()) exec(statement);

    EXPECT_EQ(scalar("SELECT XMLFolder FROM docDocumentCFDiSAT WHERE DocSATID=?", {Variant(old)}).text(),
              QDir::toNativeSeparators(dir.filePath("emitidos")) + "/Procesado");
    QDir(dir.path()).mkpath("otra/Procesado");
    IssuedCfdi::RegisterFolder(engine, dir.filePath("otra"));
    EXPECT_EQ(IssuedCfdi::FileOfRow(engine, old), dir.filePath("emitidos/Procesado/A.xml"));
    run({old});
    EXPECT_EQ(count("docTransport"), 1) << boxes().join('\n').toStdString();
}
