// The whole CFDI 3.3 that stamping in test mode writes: valid against the SAT's schema set
// for an invoice, a transfer and a transfer without lines; refused, with what is missing
// and where to fill it, when the issuing company's data is incomplete; and, once written,
// named to the user, offered to be shown and listed among the issued CFDIs.
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include "CfdiSchema.h"
#include "InputRules.h"
#include "Dispatcher.h"
#include "DocumentModule.h"
#include "HostServices.h"
#include "IssuedCfdi.h"
#include "ProductModule.h"
#include "StampingFixture.h"
#include "frmCfdiEmitidos.h"

using namespace stamptest;

namespace {

class CompleteCfdi : public StampingTest {
protected:
    CompleteCfdi() {
        corvane::IssuedCfdi::SetFolder(engine, issued.path());
        saved = corvane::CfdiStamping::Presenter();
        corvane::CfdiStamping::Presenter() = [this](const QString& path, bool folder, const QByteArray&, const QString&) {
            presented << (folder ? "carpeta " : "archivo ") + path;
        };
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'CNO010101AA1')",
            {Variant(customer)});
    }
    ~CompleteCfdi() override { corvane::CfdiStamping::Presenter() = saved; }

    // A line of a document at VAT 16 %, with a product that carries the SAT's keys.
    void line(int32_t documentId, int number, const char* clave, double price) {
        sql("INSERT INTO orgProduct (ProductName, ProductKey, ClaveProdServ, ClaveUnidad) VALUES ('Flete', ?, ?, 'E48')",
            {Variant(QString("P%1").arg(number)), Variant(clave)});
        const int32_t product = lastId();
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, UnitPrice, "
            "Total, TaxTypeID, TaxPerc) VALUES (?, ?, ?, ?, 'Servicio de flete', 2, ?, ?, 5, 0.16)",
            {Variant(documentId), Variant(int32_t(number)), Variant(product), Variant(QString("P%1").arg(number)),
             Variant(price), Variant(2 * price)});
    }
    // The document's totals worked out as its save does.
    void recalc(int32_t documentId) {
        auto r = corvane::ObjectRegistry::CreateAs<corvane::DocumentRecalculation>("Doc.clsMain");
        r->SetCorvaneLib(&engine);
        r->RecalcDocument(documentId);
    }
    // Stamps the stored waybill related to the document through its window.
    void stamp(int32_t documentId) {
        QPointer<transport::frmMain> w = openStoredWaybill(documentId);
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        delete w.data();
    }
    // The file listed for the document among the issued CFDIs.
    QString fileOf(int32_t documentId) {
        const QString name =
            scalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DeletedOn is Null AND DocumentID=?", {Variant(documentId)})
                .text();
        return name.isEmpty() ? QString() : QDir(issued.path()).filePath("Procesado/" + name);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir issued;
    QStringList presented;
    std::function<void(const QString&, bool, const QByteArray&, const QString&)> saved;
};

}  // namespace

TEST_F(CompleteCfdi, TheStampedCfdiValidatesAgainstTheSchemaSet) {
    struct Case {
        const char* what;
        int32_t type;
        int lines;
        const char* tipo;
        const char* receptor;  // the receiver's RFC
        QStringList claves;    // the concepts' product keys
        const char* total;
    };
    const Case cases[] = {
        {"invoice", 5, 1, "I", "CNO010101AA1", {"78101800"}, "1160.00"},
        {"transfer", 44, 2, "T", "EKU9003173C9", {"78101800", "78101801"}, "0"},
        // What the transfer moves: the goods of its waybill, at no value.
        {"transfer without lines", 44, 0, "T", "EKU9003173C9", {"10101501", "10202368"}, "0"},
    };
    int folio = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        const int32_t doc = document(c.type, QString::number(++folio));
        for (int i = 1; i <= c.lines; ++i) line(doc, i, i == 1 ? "78101800" : "78101801", 500);
        stamp(doc);
        ASSERT_EQ(cfdStatus(doc), 3) << titles().join(", ").toStdString();
        const QByteArray cfdi = read(fileOf(doc));
        ASSERT_FALSE(cfdi.isEmpty());
        const xmltest::StampedCfdi stamped(cfdi);
        EXPECT_EQ(stamped.SchemaErrors(), QStringList());
        ASSERT_TRUE(stamped.Loaded());
        auto at = [&](const QString& path) { return stamped.At(path); };
        EXPECT_EQ(at("cfdi:Comprobante/@TipoDeComprobante"), c.tipo);
        EXPECT_EQ(at("cfdi:Comprobante/@LugarExpedicion"), "64000");
        // An invoice says how it is paid; a transfer, which nobody pays, does not.
        EXPECT_EQ(at("cfdi:Comprobante/@MetodoPago"), QString(c.tipo) == "I" ? "PPD" : "(falta)");
        EXPECT_EQ(at("cfdi:Comprobante/@Total"), c.total);
        EXPECT_EQ(at("cfdi:Comprobante/cfdi:Emisor/@Rfc"), "EKU9003173C9");
        EXPECT_EQ(at("cfdi:Comprobante/cfdi:Emisor/@Nombre"), "Transportes Corvane");
        EXPECT_EQ(at("cfdi:Comprobante/cfdi:Emisor/@RegimenFiscal"), "601");
        EXPECT_EQ(at("cfdi:Comprobante/cfdi:Receptor/@Rfc"), c.receptor);
        EXPECT_EQ(stamped.All("cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto/@ClaveProdServ"), c.claves);
    }
}

// An invoice bills the freight with the service product a clerk made in the host's
// product window, its SAT key and unit chosen from the catalogues: the concept carries
// them, and the CFDI is valid.
TEST_F(CompleteCfdi, AnInvoiceBillsTheServiceProductMadeInTheProductWindow) {
    int32_t product = 0;
    {
        corvane::frmProducto window(engine, 0);
        window.Field("ProductKey")->setText("FLT");
        window.Field("ProductName")->setText("Flete");
        window.Field("ClaveProdServ")->setText("78101800");
        window.PickProductKey();
        window.Field("ClaveUnidad")->setText("E48");
        window.PickUnitKey();
        ASSERT_TRUE(window.Store()) << titles().join(", ").toStdString();
        product = window.ProductID;
    }
    const int32_t doc = document(5, "501");
    sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Unit, Quantity, "
        "UnitPrice, Total) SELECT ?, 1, ProductID, ProductKey, 'Flete Monterrey - Guadalajara', Unit, 1, 1000, 1000 "
        "FROM orgProduct WHERE ProductID=?",
        {Variant(doc), Variant(product)});
    corvane::Boxes::Reset();
    stamp(doc);
    ASSERT_EQ(cfdStatus(doc), 3) << titles().join(", ").toStdString();
    const xmltest::StampedCfdi stamped(read(fileOf(doc)));
    EXPECT_EQ(stamped.SchemaErrors(), QStringList());
    ASSERT_TRUE(stamped.Loaded());
    const QString concepto = "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto/";
    EXPECT_EQ(stamped.All(concepto + "@ClaveProdServ"), QStringList{"78101800"});
    EXPECT_EQ(stamped.At(concepto + "@ClaveUnidad"), "E48");
    EXPECT_EQ(stamped.At(concepto + "@Unidad"), "Unidad de servicio");
    EXPECT_EQ(stamped.At(concepto + "@NoIdentificacion"), "FLT");
    EXPECT_EQ(stamped.At(concepto + "@Descripcion"), "Flete Monterrey - Guadalajara");
}

TEST_F(CompleteCfdi, StampingIsRefusedWhileTheCompanyDataIsIncomplete) {
    struct Case {
        const char* what;
        std::function<void(corvane::CompanyData::Company&)> change;
        const char* missing;
    };
    using Company = corvane::CompanyData::Company;
    const Case cases[] = {
        {"no name", [](Company& c) { c.Nombre.clear(); }, "el nombre (razón social)"},
        {"no RFC", [](Company& c) { c.Rfc.clear(); }, "el RFC"},
        {"a malformed RFC", [](Company& c) { c.Rfc = "ABCDE"; }, "un RFC válido (el capturado es «ABCDE»)"},
        {"no tax regime", [](Company& c) { c.RegimenFiscal.clear(); }, "el régimen fiscal"},
        {"a regime the SAT does not list", [](Company& c) { c.RegimenFiscal = "999"; }, "el régimen fiscal"},
        {"no postal code", [](Company& c) { c.CodigoPostal.clear(); }, "el código postal del lugar de expedición"},
        {"a malformed postal code", [](Company& c) { c.CodigoPostal = "6400"; },
         "un código postal de expedición válido (el capturado es «6400»)"},
    };
    int folio = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        Company data = company();
        c.change(data);
        // A company of no name is one stored before the database's rules kept it from one: saved
        // named, then its name taken away.
        const bool nameless = data.Nombre.isEmpty();
        if (nameless) data.Nombre = company().Nombre;
        corvane::CompanyData::Save(dl(), data);
        if (nameless)
            corvane::test::WithoutRules(dl(), "UPDATE orgBusinessEntity SET OfficialName=NULL WHERE BusinessEntityID=?",
                                        {Variant(data.BusinessEntityID)});
        const int32_t doc = document(44, QString::number(++folio));
        stamp(doc);
        EXPECT_EQ(cfdStatus(doc), 1);
        EXPECT_TRUE(fileOf(doc).isEmpty());
        const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
        ASSERT_GE(shown.size(), 1);
        EXPECT_EQ(shown.first().title, "Timbrado");
        EXPECT_EQ(shown.first().text,
                  QString("No se puede timbrar: a los datos de la empresa que emite el CFDI les falta %1.\n\n"
                          "Captúrelos en la ventana «Empresa» (botón «Empresa» de la ventana principal).")
                      .arg(c.missing));
        EXPECT_EQ(QDir(issued.path() + "/Procesado").entryList(QDir::Files), QStringList());
    }
}

TEST_F(CompleteCfdi, ADocumentThatCannotMakeACfdiIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(int32_t doc)> make;
        QString message;
    };
    const Case cases[] = {
        {"an invoice without lines", 5, [](int32_t) {}, "El documento con ID %1 no tiene conceptos (líneas ni mercancías) que timbrar."},
        {"a customer without RFC", 5,
         [this](int32_t doc) {
             line(doc, 1, "78101800", 10);
             sql("DELETE FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=?", {Variant(customer)});
         },
         "El cliente «Cliente del Norte» del documento con ID %1 no tiene RFC; captúrelo en «Empresas»."},
        {"a line whose product has no SAT key", 44,
         [this](int32_t doc) { line(doc, 1, "", 0); },
         "La línea 1 del documento con ID %1 no tiene una clave de producto o servicio del SAT (ClaveProdServ, 8 dígitos); "
         "captúrela en el producto."},
    };
    int folio = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        const int32_t doc = document(c.type, QString::number(++folio));
        c.make(doc);
        stamp(doc);
        EXPECT_EQ(cfdStatus(doc), 1);
        ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
        EXPECT_EQ(corvane::Boxes::Shown().first().text, c.message.arg(doc));
        EXPECT_EQ(corvane::Boxes::Shown().first().title, "Timbrado");
    }
}

// The whole Comprobante goes through the SAT's schema before anything is written: a value
// the schema refuses is named (where, which attribute, the value) and nothing is stamped.
TEST_F(CompleteCfdi, AComprobanteTheSchemaRefusesIsNamedAndNothingIsStamped) {
    struct Case {
        const char* what;
        int32_t type;
        const char* change;  // run on the document's line (DocumentID=?) or its customer (BusinessEntityID=?)
        QString named;       // the fault's line of the message
    };
    const Case cases[] = {
        {"a unit of 32 characters", 5, "UPDATE docDocumentItem SET Unit='Servicio de transporte terrestre' WHERE DocumentID=?",
         "- La línea 1 del documento con ID %1, «Unidad» = «Servicio de transporte terrestre»: El valor tiene 32 "
         "caracteres; el SAT admite como máximo 20"},
        {"a description with the SAT's separator", 44,
         "UPDATE docDocumentItem SET Description='Flete | Monterrey' WHERE DocumentID=?",
         "- La línea 1 del documento con ID %1, «Descripcion» = «Flete | Monterrey»: El valor no tiene la forma"},
        {"a negative price", 5, "UPDATE docDocumentItem SET UnitPrice=-5, Total=-10 WHERE DocumentID=?",
         "- La línea 1 del documento con ID %1, «ValorUnitario» = «-5.00»: "},
        {"a receiver's name with the SAT's separator", 5,
         "UPDATE orgBusinessEntity SET OfficialName='Cliente | Norte' WHERE BusinessEntityID=?",
         "- El receptor, «Nombre» = «Cliente | Norte»: "},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const int32_t doc = document(c.type, QString::number(351 + i));
        line(doc, 1, "78101800", 500);
        const QString change = c.change;
        sql(change, {Variant(change.contains("BusinessEntityID") ? customer : doc)});
        corvane::Boxes::Reset();
        stamp(doc);
        // Nothing written, listed or marked stamped.
        EXPECT_EQ(QStringList({QString::number(cfdStatus(doc)), fileOf(doc)}), QStringList({"1", ""}));
        EXPECT_EQ(QDir(issued.path() + "/Procesado").entryList(QDir::Files), QStringList());
        ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
        const QString text = corvane::Boxes::Shown().first().text;
        EXPECT_TRUE(text.startsWith(QString("El CFDI del documento con ID %1 no cumple el esquema del SAT y no se timbró:")
                                        .arg(doc)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(c.named.contains("%1") ? c.named.arg(doc) : c.named)) << text.toStdString();
        sql("UPDATE orgBusinessEntity SET OfficialName='Cliente del Norte' WHERE BusinessEntityID=?", {Variant(customer)});
    }
}

TEST_F(CompleteCfdi, AfterStampingTheFileIsNamedOfferedAndListed) {
    // Answered: nothing more, show the file, open its folder.
    for (int answer : {3, 1, 2}) {
        SCOPED_TRACE(answer);
        corvane::Boxes::Reset();
        presented.clear();
        corvane::Boxes::ScriptAnswer(answer);
        const int32_t doc = document(44, QString::number(400 + answer));
        QPointer<transport::frmMain> w = openStoredWaybill(doc);
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        const QString file = fileOf(doc);
        ASSERT_FALSE(file.isEmpty());
        const QList<corvane::ShownBox> shown = corvane::Boxes::Shown();
        ASSERT_EQ(shown.size(), 1) << titles().join(", ").toStdString();
        EXPECT_EQ(shown.first().text, "El documento se timbró en modo de prueba (sin validez fiscal).\n\nArchivo: " +
                                          QDir::toNativeSeparators(file));
        EXPECT_EQ(shown.first().buttons, QStringList({"Ver archivo", "Abrir carpeta", "Aceptar"}));
        const QStringList expected[] = {{"archivo " + file}, {"carpeta " + QFileInfo(file).absolutePath()}, {}};
        EXPECT_EQ(presented, expected[answer - 1]);
        // The window closes only after the user was told.
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        delete w.data();
    }
    // The list of issued CFDIs shows the stamped files, under Spanish headers; the last column
    // says why a row's document does not say what its CFDI says.
    corvane::frmCfdiEmitidos list(engine, [](int) { return nullptr; });
    QTableWidget* t = list.List();
    QStringList headers, files;
    for (int c = 0; c < t->columnCount(); ++c) headers << t->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"ID", "Archivo XML", "Transporte", "Documento", "Fecha", "Serie", "Folio", "Tipo",
                                    "RFC receptor", "Receptor", "Total", "UUID", "Carpeta", "Observaciones"}));
    for (int r = 0; r < t->rowCount(); ++r) files << t->item(r, 1)->text() + " " + t->item(r, 7)->text();
    EXPECT_EQ(files.size(), 3);
    for (const QString& f : files) EXPECT_TRUE(f.startsWith("CFDI_") && f.endsWith(".xml T")) << f.toStdString();
}

// An invoice states each concept's quantity, price and amount as stored, within what the
// SAT's type takes (six decimals, never rounded to two), and its totals with the decimals
// of its currency; the document, its view and the list of issued CFDIs say what the CFDI says.
TEST_F(CompleteCfdi, TheCfdiStatesThePricesAsStoredAndTheTotalsInTheCurrencysDecimals) {
    struct Case {
        double quantity, price;
        const char* cantidad;
        const char* valorUnitario;
        const char* importe;
        const char* total;  // SubTotal and Total
    };
    const Case cases[] = {
        {3, 1000.125, "3", "1000.125", "3000.375", "3000.38"},
        {2, 1500.505, "2", "1500.505", "3001.01", "3001.01"},
        {1.5, 10.123456, "1.5", "10.123456", "15.185184", "15.19"},
        {1, 500, "1", "500.00", "500.00", "500.00"},
    };
    int folio = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valorUnitario);
        corvane::Boxes::Reset();
        const int32_t doc = document(5, QString::number(++folio));
        sql("INSERT INTO orgProduct (ProductName, ProductKey, ClaveProdServ, ClaveUnidad) VALUES ('Flete', 'FLETE-01', "
            "'78101800', 'E48')");
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, UnitPrice, "
            "Total) VALUES (?, 1, ?, 'FLETE-01', 'Servicio de flete', ?, ?, ?)",
            {Variant(doc), Variant(lastId()), Variant(c.quantity), Variant(c.price), Variant(QString(c.importe).toDouble())});
        recalc(doc);
        EXPECT_EQ(scalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(),
                  QString(c.total).toDouble());
        stamp(doc);
        ASSERT_EQ(cfdStatus(doc), 3) << titles().join(", ").toStdString();
        const xmltest::StampedCfdi stamped(read(fileOf(doc)));
        EXPECT_EQ(stamped.SchemaErrors(), QStringList());
        ASSERT_TRUE(stamped.Loaded());
        const QString concepto = "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto/";
        EXPECT_EQ(stamped.At(concepto + "@Cantidad"), c.cantidad);
        EXPECT_EQ(stamped.At(concepto + "@ValorUnitario"), c.valorUnitario);
        EXPECT_EQ(stamped.At(concepto + "@Importe"), c.importe);
        EXPECT_EQ(stamped.At("cfdi:Comprobante/@SubTotal"), c.total);
        EXPECT_EQ(stamped.At("cfdi:Comprobante/@Total"), c.total);
        // The list of issued CFDIs and the document's view say the same.
        EXPECT_EQ(scalar("SELECT Total FROM docDocumentCFDiSAT WHERE DocumentID=?", {Variant(doc)}).toDouble(),
                  QString(c.total).toDouble());
        corvane::DocumentWindow view(engine, doc);
        EXPECT_EQ(view.Lines()->item(0, 4)->text(), c.valorUnitario);
        EXPECT_EQ(view.Lines()->item(0, 5)->text(), c.importe);
    }
}

// Every amount of the CFDI is written from its decimal digits, however large: a price of
// 10^11 to 10^15 is not written with the binary double's digits ("123456789012.339996"),
// and the SubTotal the document stores and the CFDI states is the decimal sum of the
// concepts' Importe as written, to the currency's decimals.
TEST_F(CompleteCfdi, LargeAmountsAreWrittenFromTheirDigitsAndTheSubTotalSumsTheImportes) {
    struct Line {
        double quantity, price;
        const char* valorUnitario;
        const char* importe;
    };
    struct Case {
        std::vector<Line> lines;
        const char* subTotal;
    };
    const Case cases[] = {
        {{{1, 123456789012.34, "123456789012.34", "123456789012.34"}}, "123456789012.34"},
        {{{1, 1234567890123.45, "1234567890123.45", "1234567890123.45"}}, "1234567890123.45"},
        {{{1, 12345678901234.56, "12345678901234.56", "12345678901234.56"}}, "12345678901234.56"},
        {{{1, 123456789012345.6, "123456789012345.60", "123456789012345.60"}}, "123456789012345.60"},
        {{{1, 1000000000000000.5, "1000000000000000.50", "1000000000000000.50"}}, "1000000000000000.50"},
        // The last decimal each type takes: six in a price and an amount, two in the totals.
        {{{3, 0.333333, "0.333333", "0.999999"}}, "1.00"},
        {{{1, 123456789012.34, "123456789012.34", "123456789012.34"},
          {2, 0.005, "0.005", "0.01"},
          {1, 987654321098.76, "987654321098.76", "987654321098.76"}},
         "1111111110111.11"},
    };
    int folio = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subTotal);
        corvane::Boxes::Reset();
        const int32_t doc = document(5, QString::number(++folio));
        sql("INSERT INTO orgProduct (ProductName, ProductKey, ClaveProdServ, ClaveUnidad) VALUES ('Flete', 'FLETE-01', "
            "'78101800', 'E48')");
        const int32_t product = lastId();
        int number = 0;
        for (const Line& l : c.lines)
            sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, "
                "UnitPrice, Total) VALUES (?, ?, ?, 'FLETE-01', 'Servicio de flete', ?, ?, ?)",
                {Variant(doc), Variant(int32_t(++number)), Variant(product), Variant(l.quantity), Variant(l.price),
                 Variant(corvane::SatProduct(l.quantity, l.price, "Importe"))});
        recalc(doc);
        EXPECT_EQ(scalar("SELECT SubTotal FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(),
                  QString(c.subTotal).toDouble());
        stamp(doc);
        ASSERT_EQ(cfdStatus(doc), 3) << titles().join(", ").toStdString();
        const xmltest::StampedCfdi stamped(read(fileOf(doc)));
        EXPECT_EQ(stamped.SchemaErrors(), QStringList());
        QStringList prices, amounts;
        for (const Line& l : c.lines) {
            prices << l.valorUnitario;
            amounts << l.importe;
        }
        const QString concepto = "cfdi:Comprobante/cfdi:Conceptos/cfdi:Concepto/";
        EXPECT_EQ(stamped.All(concepto + "@ValorUnitario"), prices);
        EXPECT_EQ(stamped.All(concepto + "@Importe"), amounts);
        EXPECT_EQ(stamped.At("cfdi:Comprobante/@SubTotal"), c.subTotal);
        EXPECT_EQ(stamped.At("cfdi:Comprobante/@Total"), c.subTotal);
    }
}
