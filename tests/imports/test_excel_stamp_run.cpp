// "Generar documentos y Timbrar" with the host's stamping module: each document of the run
// is stamped or refused on its own, and one box at the end says how many were created, how
// many stamped, and names each refused with its row and its reason.
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

#include "CfdiStamping.h"
#include "CompanyData.h"
#include "ExcelRunFixture.h"
#include "IssuedCfdi.h"
#include "ProductModule.h"
#include "RowRules.h"

namespace exceltest {
namespace {

class StampRun : public RunTest {
protected:
    StampRun() {
        corvane::ObjectRegistry::Register("CFDI3.clsMain", [] { return std::make_shared<corvane::CfdiStamping>(); });
        presenter = corvane::CfdiStamping::Presenter();
        corvane::CfdiStamping::Presenter() = [](const QString&, bool, const QByteArray&, const QString&) {};
        const int32_t own = engine.OwnedBusinessEntityID();
        corvane::CompanyData::Save(dl(), {own, "Transportes Corvane", "EKU9003173C9", "601", "64000",
                                          corvane::StoredVersion(dl(), "orgBusinessEntity", own)});
        corvane::IssuedCfdi::SetFolder(engine, issued.path());
        exec("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Cliente del Norte', 412)");
        exec("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'CNO010101AA1')",
             {corvane::Variant(int32_t(dl().LastInsertID()))});
        // A service the company bills already, with its SAT keys and VAT 16 %; and one it
        // keeps without its SAT product key.
        exec("INSERT INTO orgProduct (ProductTypeID, ProductName, ClaveProdServ, ClaveUnidad, TaxTypeID, TaxPerc) "
             "VALUES (4, 'Maniobra', '78101800', 'E48', 5, 0.16), (4, 'Flete', NULL, 'E48', 5, 0.16)");
    }
    ~StampRun() override {
        corvane::CfdiStamping::Presenter() = presenter;
        corvane::ObjectRegistry::Register("CFDI3.clsMain", [] { return std::make_shared<FakeStamping>(); });
    }

    // An invoice of one service to the customer, with its waybill.
    static Row invoice(const QString& id, const QString& service, const QString& price) {
        Row r = Waybill(id, "Factura " + id);
        r.insert({{"Documento|General|RFCReceptor", "CNO010101AA1"}, {"Documento|General|RazonSocial", "Cliente del Norte"},
                  {"Documento|Factura|Cantidad", "1"}, {"Documento|Factura|Servicio", service},
                  {"Documento|Factura|P. Unitario", price}});
        return r;
    }
    // The template's columns with an invoice's.
    static QStringList InvoiceHeader() {
        QStringList header = FullHeader();
        return header << "Documento|General|RFCReceptor" << "Documento|General|RazonSocial" << "Documento|Factura|Cantidad"
                      << "Documento|Factura|Servicio" << "Documento|Factura|P. Unitario";
    }
    // "Generar documentos y Timbrar" of the chosen workbook, its boxes counted from there on;
    // false when the import's list did not open.
    bool generateAndStamp() {
        ImportarExcel(nullptr, 0);
        if (!frmImportExcelStatus::IsLoaded()) return false;
        corvane::Boxes::Reset();
        frmImportExcelStatus::Instance()->cmdGenerarDocumentosYTimbrar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    int32_t documentOf(const QString& title) {
        return dl().ExecuteScalar("SELECT DocumentID FROM docDocument WHERE Title=?", {corvane::Variant(title)}).toLong();
    }
    int cfdStatus(int32_t doc) {
        return dl().ExecuteScalar("SELECT IFNULL(MAX(CFDStatusID), 0) FROM docDocumentCFD WHERE DocumentID=?",
                                  {corvane::Variant(doc)})
            .toLong();
    }

    QTemporaryDir issued;
    std::function<void(const QString&, bool, const QByteArray&, const QString&)> presenter;
};

// Three invoices of a freight service that has no SAT product key, and one of a service
// that has it: the fourth is stamped, with its 16 % VAT, and each of the three is named with
// its reason in the one box of the run.
TEST_F(StampRun, EachDocumentIsStampedOrRefusedOnItsOwnAndEveryRefusalIsNamed) {
    const QStringList header = InvoiceHeader();
    choose(WriteTemplate(file("facturas.xlsx"), header,
                         {invoice("1", "Flete", "16500"), invoice("2", "Flete", "16500"), invoice("3", "Flete", "16500"),
                          invoice("4", "Maniobra", "1000")}));
    ASSERT_TRUE(generateAndStamp());

    ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << corvane::Boxes::Last().text.toStdString();
    const corvane::ShownBox summary = corvane::Boxes::Last();
    EXPECT_EQ(summary.title, "Generar documentos");
    EXPECT_TRUE(summary.text.startsWith("4 documentos creados; timbrados: 1 de 4\n\nNo se timbraron:\n"))
        << summary.text.toStdString();
    for (const char* id : {"1", "2", "3"}) {
        SCOPED_TRACE(id);
        const int32_t doc = documentOf(QString("Factura %1").arg(id));
        ASSERT_GT(doc, 0);
        EXPECT_NE(cfdStatus(doc), 3);
        // Each refused document on its own line: its row, then why.
        EXPECT_TRUE(summary.text.contains(QString("\nDocumento ID%1: La línea 1 del documento con ID %2 no tiene una clave "
                                                  "de producto o servicio del SAT")
                                              .arg(id)
                                              .arg(doc)))
            << summary.text.toStdString();
    }
    const int32_t stamped = documentOf("Factura 4");
    EXPECT_EQ(cfdStatus(stamped), 3);
    EXPECT_EQ(QDir(issued.filePath("Procesado")).entryList(QDir::Files).size(), 1);
    // The freight service carries VAT 16 %, and the document's total says so.
    EXPECT_DOUBLE_EQ(dl().ExecuteScalar("SELECT Total FROM docDocument WHERE DocumentID=?",
                                        {corvane::Variant(documentOf("Factura 1"))})
                         .toDouble(),
                     19140);
    EXPECT_DOUBLE_EQ(dl().ExecuteScalar("SELECT Total FROM docDocument WHERE DocumentID=?", {corvane::Variant(stamped)})
                         .toDouble(),
                     1160);
}

// A folder that cannot take the second CFDI of three (a full disk) stops the stamping of
// the whole list: the run's one box names that document by its row, as it names every
// other, with the failure's words read as one sentence with what stays saved ("…ni se
// guardó nada más del timbrado"), and says of the others where the stamping stopped.
TEST_F(StampRun, AFailureThatStopsTheRunNamesItsDocumentByItsRow) {
    const QStringList header = InvoiceHeader();
    choose(WriteTemplate(file("llena.xlsx"), header,
                         {invoice("1", "Maniobra", "1000"), invoice("2", "Maniobra", "500"), invoice("3", "Maniobra", "700")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    corvane::Boxes::Reset();
    int writes = 0;  // the first file is written; the disk is full at the second
    corvane::IssuedCfdi::WriteFault() = [&writes](corvane::IssuedCfdi::WriteStep step) {
        if (step == corvane::IssuedCfdi::WriteStep::Open) ++writes;
        return step == corvane::IssuedCfdi::WriteStep::Write && writes == 2 ? ENOSPC : 0;
    };
    frmImportExcelStatus::Instance()->cmdGenerarDocumentosYTimbrar->click();
    corvane::IssuedCfdi::WriteFault() = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
    ASSERT_EQ(shown.size(), 1) << shown.first().text.toStdString();
    const int32_t second = documentOf("Factura 2");
    ASSERT_GT(second, 0);
    EXPECT_EQ(shown.last().text,
              QString::fromUtf8("3 documentos creados; timbrados: 0 de 3\n\nNo se timbraron:\n"
                                "Documento ID1: no se timbró; el timbrado se detuvo en Documento ID2\n"
                                "Documento ID2: No se timbró: el CFDI «CFDI_%1.xml» no se pudo guardar completo en la "
                                "carpeta «%2» (al escribirlo: no queda espacio en el disco). Los documentos generados "
                                "quedaron guardados, pero no se timbró ninguno ni se guardó nada más del timbrado; "
                                "resuélvalo y vuelva a timbrar.\n"
                                "Documento ID3: no se timbró; el timbrado se detuvo en Documento ID2")
                  .arg(second)
                  .arg(QDir::toNativeSeparators(QDir(issued.filePath("Procesado")).absolutePath())));
    for (const char* id : {"1", "2", "3"}) {
        SCOPED_TRACE(id);
        const int32_t doc = documentOf(QString("Factura %1").arg(id));
        ASSERT_GT(doc, 0);
        EXPECT_NE(cfdStatus(doc), 3);
    }
    EXPECT_EQ(QDir(issued.filePath("Procesado")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A failure of the whole list that is no document's (the company's folder of issued CFDIs
// cannot hold its "Procesado" folder) is told in its own box, with its cause and what stays
// saved, and the run's summary names every document as not stamped.
TEST_F(StampRun, AFolderThatCannotBeMadeIsToldOnceInWholeWords) {
    const QStringList header = InvoiceHeader();
    choose(WriteTemplate(file("carpeta.xlsx"), header, {invoice("1", "Maniobra", "1000"), invoice("2", "Maniobra", "500")}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    // A file where the folder would be.
    const QString taken = issued.filePath("archivo");
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    corvane::IssuedCfdi::SetFolder(engine, taken);
    corvane::Boxes::Reset();
    frmImportExcelStatus::Instance()->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.first().text,
              QString::fromUtf8("No se timbró: no se pudo crear la carpeta «%1» (ya hay un archivo con ese nombre). Los "
                                "documentos generados quedaron guardados, pero no se timbró ninguno ni se guardó nada más "
                                "del timbrado; resuélvalo y vuelva a timbrar.")
                  .arg(QDir::toNativeSeparators(taken)));
    EXPECT_EQ(shown.last().text, QString::fromUtf8("2 documentos creados; timbrados: 0 de 2\n\nNo se timbraron:\n"
                                                   "Documento ID1: no se timbró; el aviso de timbrado dice por qué\n"
                                                   "Documento ID2: no se timbró; el aviso de timbrado dice por qué"));
}

// The clerk's freight service, made in "Productos" with its SAT keys and its VAT withheld, is
// the product every invoice line of the workbook that names it bills: each invoice is stamped,
// with the service's key and its withholding, and the catalogue gets no product of that name
// besides it.
TEST_F(StampRun, TheServiceMadeInProductosIsTheOneEachInvoiceBills) {
    corvane::frmProducto window(engine, 0);
    window.Field("ProductName")->setText("Flete terrestre");
    window.Field("ClaveProdServ")->setText("78101802");
    window.Field("ClaveUnidad")->setText("E48");
    window.cboTipo->setCurrentIndex(window.cboTipo->findText("Servicio"));
    window.cboImpuesto->setCurrentIndex(window.cboImpuesto->findText(QString::fromUtf8("IVA 16 % con retención 4 %")));
    ASSERT_TRUE(window.Store()) << corvane::Boxes::Last().text.toStdString();
    const int32_t service = window.ProductID;

    const QStringList header = InvoiceHeader();
    choose(WriteTemplate(file("fletes.xlsx"), header,
                         {invoice("1", "Flete terrestre", "10000"), invoice("2", "Flete terrestre", "12500"),
                          invoice("3", "Flete terrestre", "8000")}));
    ASSERT_TRUE(generateAndStamp());

    ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << corvane::Boxes::Last().text.toStdString();
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("3 documentos creados; timbrados: 3 de 3"))
        << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgProduct WHERE ProductName='Flete terrestre'").toLong(), 1);
    const QStringList files = QDir(issued.filePath("Procesado")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 3);
    for (const char* id : {"1", "2", "3"}) {
        SCOPED_TRACE(id);
        const int32_t doc = documentOf(QString("Factura %1").arg(id));
        EXPECT_EQ(cfdStatus(doc), 3);
        EXPECT_EQ(dl().ExecuteScalar("SELECT ProductID FROM docDocumentItem WHERE DocumentID=?", {corvane::Variant(doc)})
                      .toLong(),
                  service);
    }
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(issued.filePath("Procesado/" + name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(xml.contains("ClaveProdServ=\"78101802\"")) << xml.toStdString();
        EXPECT_TRUE(xml.contains("<cfdi:Retencion ")) << xml.toStdString();
    }
}

// A service the products window stored before it kept a product's type (none stored) is the
// clerk's own all the same: the invoice line that names it bills it, and no second product of
// its name is made.
TEST_F(StampRun, AServiceStoredWithoutATypeIsTheOneTheInvoiceBills) {
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName, ClaveProdServ, ClaveUnidad, TaxTypeID, TaxPerc) "
         "VALUES (NULL, 'Flete local', '78101802', 'E48', 5, 0.16)");
    const int32_t service = dl().LastInsertID();
    const QStringList header = InvoiceHeader();
    choose(WriteTemplate(file("locales.xlsx"), header, {invoice("1", "Flete local", "900")}));
    ASSERT_TRUE(generateAndStamp());
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("1 documentos creados; timbrados: 1 de 1"))
        << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgProduct WHERE ProductName='Flete local'").toLong(), 1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT ProductID FROM docDocumentItem WHERE DocumentID=?",
                                 {corvane::Variant(documentOf("Factura 1"))})
                  .toLong(),
              service);
}

// A transfer's concepts state the unit of the goods they are: the workbook's "Unidad" reaches
// the transfer's lines, the products made for them and the stamped CFDI's concepts, as the
// SAT unit key does.
TEST_F(StampRun, ATransfersConceptsStateTheGoodsUnit) {
    // The first goods are a product already, made by a waybill's save without a unit.
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName, ClaveProdServ, ClaveUnidad, TaxTypeID, TaxPerc) "
         "VALUES (10, ?, '24101500', 'H87', 5, 0.16)",
         {corvane::Variant(QString::fromUtf8("Artículo 1"))});
    QStringList header = FullHeader();
    header << "Mercancias|Mercancia|Unidad";
    Row first = Waybill("1", "Traslado 1");
    first.insert("Mercancias|Mercancia|Unidad", "Pieza");
    Row second = Waybill("1", "Traslado 1", 2);
    second.insert("Mercancias|Mercancia|Unidad", "Caja");
    choose(WriteTemplate(file("traslados.xlsx"), header, {first, second}));
    ASSERT_TRUE(generateAndStamp());

    ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << corvane::Boxes::Last().text.toStdString();
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("1 documentos creados; timbrados: 1 de 1"))
        << corvane::Boxes::Last().text.toStdString();
    const int32_t doc = documentOf("Traslado 1");
    QStringList lines;
    corvane::RecordsetPtr rs = dl().GetRecordset(
        "SELECT i.Unit, p.Unit AS ProductUnit FROM docDocumentItem i JOIN orgProduct p ON p.ProductID = i.ProductID "
        "WHERE i.DocumentID=? ORDER BY i.LineNumber",
        true, {corvane::Variant(doc)});
    for (; !rs->Eof(); rs->MoveNext()) lines << rs->Value("Unit").text() + "/" + rs->Value("ProductUnit").text();
    dl().Dispose(rs);
    EXPECT_EQ(lines, QStringList({"Pieza/Pieza", "Caja/Caja"}));
    const QStringList files = QDir(issued.filePath("Procesado")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(issued.filePath("Procesado/" + files.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    QStringList units;
    static const QRegularExpression conceptTag("<cfdi:Concepto [^>]*>");
    static const QRegularExpression unit(" Unidad=\"([^\"]*)\"");
    for (auto it = conceptTag.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch u = unit.match(it.next().captured(0));
        units << (u.hasMatch() ? u.captured(1) : "(ninguna)");
    }
    EXPECT_EQ(units, QStringList({"Pieza", "Caja"})) << xml.toStdString();
}


// A workbook's places as the SAT's lists name them: a state's and a municipality's names are
// stamped as their keys; a Mexican figure's colonia written as a name, which the catalogue
// (no colonias) cannot give a key, is stamped whole as that name, never cut.
TEST_F(StampRun, PlaceNamesAreStampedAsTheirKeysAndAFiguresColoniaWholeAsItsName) {
    dl().ExecuteNonQuery("INSERT INTO engRefCountryAddress (CountryID, State, StateCode, Municipality, MunicipalityCode) VALUES "
         "(412, 'Querétaro', 'QUE', NULL, NULL), (412, 'Ciudad de México', 'CMX', NULL, NULL), "
         "(412, 'Jalisco', 'JAL', 'Guadalajara', '039')");
    QStringList header = InvoiceHeader();
    header << "Ubicaciones|Domicilio Destino|Municipio" << "FiguraTransporte|Domicilio|Calle"
           << "FiguraTransporte|Domicilio|Colonia" << "FiguraTransporte|Domicilio|Estado" << "FiguraTransporte|Domicilio|CP";
    Row named = invoice("1", "Maniobra", "1000");
    named.insert({{"Ubicaciones|Domicilio Destino|Estado", "Jalisco"}, {"Ubicaciones|Domicilio Destino|CP", "44100"},
                  {"Ubicaciones|Domicilio Destino|Municipio", "guadalajara"}});
    Row colonia = invoice("2", "Maniobra", "1000");
    colonia.insert({{"FiguraTransporte|Domicilio|Calle", "Madero"},
                    {"FiguraTransporte|Domicilio|Colonia", "Centro Historico"},
                    {"FiguraTransporte|Domicilio|Estado", "CMX"}, {"FiguraTransporte|Domicilio|CP", "06000"}});
    choose(WriteTemplate(file("lugares.xlsx"), header, {named, colonia}));
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    const QStringList reasons = rowTexts(s->List(), 4);
    ASSERT_EQ(reasons.size(), 2);
    // A figure's colonia the SAT's list gives no key for is the name it is: no row is refused.
    EXPECT_EQ(reasons, QStringList({"Factura 1", "Factura 2"}));
    corvane::Boxes::Reset();
    s->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("2 documentos creados; timbrados: 2 de 2"))
        << corvane::Boxes::Last().text.toStdString();
    const QStringList files = QDir(issued.filePath("Procesado")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    QString xml, figureXml;
    for (const QString& name : files) {
        QFile f(issued.filePath("Procesado/" + name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        (text.contains(R"(Calle="Madero")") ? figureXml : xml) = text;
    }
    ASSERT_FALSE(xml.isEmpty());
    static const QRegularExpression figureAddress(R"re(<cartaporte20:TiposFigura [^>]*>\s*<cartaporte20:Domicilio ([^>]*)/>)re");
    const QRegularExpressionMatch figure = figureAddress.match(figureXml);
    ASSERT_TRUE(figure.hasMatch()) << figureXml.toStdString();
    EXPECT_TRUE(figure.captured(1).contains(R"(Colonia="Centro Historico")")) << figure.captured(1).toStdString();
    static const QRegularExpression destination(
        R"re(TipoUbicacion="Destino"[^>]*>\s*<cartaporte20:Domicilio ([^>]*)/>)re");
    const QRegularExpressionMatch m = destination.match(xml);
    ASSERT_TRUE(m.hasMatch()) << xml.toStdString();
    EXPECT_TRUE(m.captured(1).contains(R"(Municipio="039")")) << m.captured(1).toStdString();
    EXPECT_TRUE(m.captured(1).contains(R"(Estado="JAL")")) << m.captured(1).toStdString();
    EXPECT_FALSE(xml.contains("JALISCO", Qt::CaseInsensitive));
}

// Workbooks LibreOffice Calc and Gnumeric saved (and the same cells as the tests' writer
// saves them), whose permits, licences and policies are numbers under formats with texts
// between their digits, fractions and blanks: each waybill stamps them as the sheet shows
// them, and the one whose format the programs show otherwise ("#,##0.##": Calc shows
// 1,234, Gnumeric and Excel 1,234.) is refused naming its cell.
class StampedFormats : public StampRun, public testing::WithParamInterface<const char*> {};

TEST_P(StampedFormats, NumbersAreStampedAsTheSheetShowsThem) {
    QString path = QStringLiteral(CORVANE_EXCEL_DATA) + "/" + GetParam();
    if (QString(GetParam()).isEmpty()) {
        QFile cells(QStringLiteral(CORVANE_EXCEL_DATA) + "/formatos_numeros.cells");
        ASSERT_TRUE(cells.open(QIODevice::ReadOnly));
        Xlsx x(file("formatos.xlsx"));
        x.Raw(QString::fromUtf8(cells.readAll()));
        path = x.Save();
    }
    choose(path);
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    EXPECT_EQ(rowTexts(s->List(), 4),
              QStringList({"Factura 1", "Factura 2", "Factura 3",
                           "Hoja 'Plantilla', fila 7, columna AB 'NumPermisoSCT' (Autotransporte / General): el número "
                           "1234 no se lee como lo muestra la hoja: su formato '#,##0.##' muestra el punto decimal sin "
                           "cifras detrás, que unos programas escriben y otros no. Escríbalo como texto (con un "
                           "apóstrofo delante) o dele otro formato a la celda."}));
    corvane::Boxes::Reset();
    s->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(corvane::Boxes::Last().text.startsWith("3 documentos creados; timbrados: 3 de 3"))
        << corvane::Boxes::Last().text.toStdString();
    // Folio, then the permit, the policy and the licence each CFDI stamps.
    QStringList stamped;
    for (const QString& name : QDir(issued.filePath("Procesado")).entryList(QDir::Files)) {
        QFile f(issued.filePath("Procesado/" + name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        QStringList values;
        for (const char* attribute : {" Folio", "NumPermisoSCT", "PolizaRespCivil", "NumLicencia"})
            values << QRegularExpression(QString(R"re(%1="([^"]*)")re").arg(attribute)).match(xml).captured(1);
        stamped << values.join('|');
    }
    stamped.sort();
    EXPECT_EQ(stamped, QStringList({"1|001-234|1 1/2|987-654", "2|123-456|1.5|123-456-789", "3|2024-12-31|555|1234 1/2"}));
}

INSTANTIATE_TEST_SUITE_P(Files, StampedFormats,
                         testing::Values("formatos_libreoffice.xlsx", "formatos_libreoffice.xls", "formatos_gnumeric.xlsx",
                                         "formatos_gnumeric.xls", ""));

// Workbooks LibreOffice Calc and Gnumeric saved (data/formatos_fechas_*.xlsx, made by
// data/cells_shown.sh) with numbers under date, time, text-section, conditional and fraction
// formats in text columns: each value stamped is the text both programs show of that cell
// (data/formatos_fechas_*.calc.txt and *.gnumeric.txt); a cell they show in a language of
// their own or each otherwise refuses its record naming it; a postal code a format shows as
// no postal code is named by the check before stamping; a quantity, a number column, is the
// cell's value, not the text its format shows.
class StampedShownTexts : public StampRun, public testing::WithParamInterface<const char*> {};

TEST_P(StampedShownTexts, EachTextIsStampedAsBothProgramsShowIt) {
    const QString saved = QStringLiteral(CORVANE_EXCEL_DATA) + "/" + GetParam();
    // Each program's text of a cell of that workbook, its blanks as the SAT reads them.
    const auto shownBy = [&saved](const char* program) {
        QFile f(saved + "." + program + ".txt");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<QStringList> rows;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) rows << line.split('|');
        return rows;
    };
    const QList<QStringList> calc = shownBy("calc"), gnumeric = shownBy("gnumeric");
    const auto shown = [&](int row, int column) {
        const QString a = calc.value(row - 1).value(column - 1).replace(QChar(0x2212), '-').simplified();
        const QString b = gnumeric.value(row - 1).value(column - 1).replace(QChar(0x2212), '-').simplified();
        EXPECT_EQ(a, b) << row << " " << column;
        return a;
    };
    choose(saved + ".xlsx");
    ImportarExcel(nullptr, 0);
    ASSERT_TRUE(frmImportExcelStatus::IsLoaded());
    frmImportExcelStatus* s = frmImportExcelStatus::Instance();
    const QStringList reasons = rowTexts(s->List(), 4);
    ASSERT_EQ(reasons.size(), 6);
    EXPECT_EQ(reasons.mid(0, 2), QStringList({"Factura 1", "Factura 2"}));
    EXPECT_EQ(reasons.mid(4), QStringList({"Factura 5", "Factura 6"}));
    // A month's name, which each program writes in its language; a fraction each chooses its own.
    EXPECT_TRUE(reasons[2].startsWith("Hoja 'Plantilla', fila 6, columna AB 'NumPermisoSCT' (Autotransporte / General): "
                                      "la fecha 15/03/2023 no se lee como lo muestra la hoja: su formato '") &&
                reasons[2].contains("' escribe el nombre del mes o del día, que cada programa escribe en su idioma."))
        << reasons[2].toStdString();
    EXPECT_TRUE(reasons[3].startsWith("Hoja 'Plantilla', fila 7, columna AG 'PolizaRespCivil' (Autotransporte / "
                                      "Seguros): el número 0.27 no se lee como lo muestra la hoja: su formato '") &&
                reasons[3].contains("' muestra para este número una fracción que no todos los programas eligen igual."))
        << reasons[3].toStdString();
    corvane::Boxes::Reset();
    s->cmdGenerarDocumentosYTimbrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString summary = corvane::Boxes::Last().text;
    EXPECT_TRUE(summary.startsWith("4 documentos creados; timbrados: 2 de 4")) << summary.toStdString();
    // The postal codes as the sheet shows them (76,000 and 7.60E+04) are no postal code of
    // Mexico: the check before stamping finds the error (XmlTest names it).
    for (const char* id : {"5", "6"})
        EXPECT_TRUE(summary.contains(QString("\nDocumento ID%1: la carta porte tiene 1 error(es)").arg(id)))
            << summary.toStdString();
    // The folio, the permit, the policy and the licence of each stamped CFDI, and its
    // first goods line's quantity.
    QStringList stamped;
    for (const QString& name : QDir(issued.filePath("Procesado")).entryList(QDir::Files)) {
        QFile f(issued.filePath("Procesado/" + name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(f.readAll());
        QStringList values;
        for (const char* attribute : {" Folio", "NumPermisoSCT", "PolizaRespCivil", "NumLicencia"})
            values << QRegularExpression(QString(R"re(%1="([^"]*)")re").arg(attribute)).match(xml).captured(1);
        values << QRegularExpression(R"re(<cartaporte20:Mercancia [^>]*Cantidad="([^"]*)")re").match(xml).captured(1);
        stamped << values.join('|');
    }
    stamped.sort();
    // Rows 4 and 5 of the sheet; columns D (Folio), AB, AG, AP; U (Cantidad) shows 3 of 2.5.
    QStringList expected;
    for (int row : {4, 5})
        expected << QStringList({shown(row, 4), shown(row, 28), shown(row, 33), shown(row, 42)}).join('|') + "|" +
                        (row == 4 ? "2.500000" : "2.000000");
    expected.sort();
    EXPECT_EQ(expected, QStringList({"20230315|2023-03-15|1234|555-1234|2.500000", "2|36:00|1234|(555) 123-4567|2.000000"}));
    EXPECT_EQ(stamped, expected);
    EXPECT_EQ(shown(4, 21), "3");
}

INSTANTIATE_TEST_SUITE_P(Files, StampedShownTexts,
                         testing::Values("formatos_fechas_libreoffice", "formatos_fechas_gnumeric"));

}  // namespace
}  // namespace exceltest
