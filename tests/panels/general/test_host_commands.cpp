#include <optional>
// The waybill window's commands that reach the host: "Crear Factura Cliente" and the
// stamping dialog's "Factura" with the host's own document module as the invoice module
// (made, related, stamped by a later "Timbrar CFDI"); the print commands, which the host
// prints as a page for a reader; "Copiar a nuevo" as the summary shows it; a stamping
// refused for the company's data; a command refused on a stamped waybill, which leaves
// nothing to save.
#include <QFile>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTest>

#include "CrearTraslado.h"
#include "DocumentEditor.h"
#include "DocumentModule.h"
#include "Dispatcher.h"
#include "Printing.h"
#include "RibbonView.h"
#include "StampingFixture.h"
#include "frmTrasladoAutotransporte.h"
#include "ucSummary.h"

using namespace stamptest;
using transport::frmMain;

namespace {

class HostCommands : public StampingTest {
protected:
    HostCommands() {
        // The invoices are the host's own "Documentos" sales.
        corvane::ObjectRegistry::Register("Document.clsMain", [] { return std::make_shared<corvane::DocumentMain>(); });
        sql("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, OfficialNumber) VALUES (?, 'GODE561231GR8')",
            {Variant(customer)});
        sql("INSERT INTO orgProduct (ProductKey, ProductName, ClaveProdServ, ClaveUnidad, Unit) "
            "VALUES ('FL-1', 'Flete', '78101800', 'E48', 'Servicio')");
        product = lastId();
        realPrinter = corvane::Printing::Printer();
        corvane::Printing::Printer() = [this](QTextDocument& d, int mode) {
            printed << QString::number(mode) + ":" + d.toPlainText();
            titles << d.metaInformation(QTextDocument::DocumentTitle);
            return true;
        };
    }
    ~HostCommands() override {
        corvane::DocumentMain::SetEditorRunner(nullptr);
        corvane::DocumentMain::SetModalRunner(nullptr);
        corvane::Printing::Printer() = realPrinter;
    }
    // The clerk's invoice in the document window: the customer, one line, saved (or the
    // window closed unsaved).
    void invoiceAs(bool save) {
        corvane::DocumentMain::SetEditorRunner([this, save](corvane::frmDocumento& d) {
            ++editors;
            EXPECT_EQ(d.cboTipo->currentData().toInt(), corvane::frmDocumento::kVenta);
            if (!save) return;
            d.cboEmpresa->setCurrentIndex(d.cboEmpresa->findData(customer));
            d.SetLineProduct(0, product);
            d.SetLineText(0, corvane::frmDocumento::Cantidad, "1");
            d.SetLineText(0, corvane::frmDocumento::Precio, "2500");
            EXPECT_TRUE(d.Save()) << corvane::Boxes::Last().text.toStdString();
        });
    }
    // A copy: the ribbon hands out its controls by value.
    static std::optional<corvane::RibbonControl> command(frmMain* w, const QString& name) {
        w->RefreshRibbon();
        for (const corvane::RibbonControl& c : w->CommandBars->Controls())
            if (w->CommandOf(c.Parameter).compare(name, Qt::CaseInsensitive) == 0) return c;
        return std::nullopt;
    }
    QStringList boxes() const {
        QStringList out;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) out << b.text;
        return out;
    }
    // "Timbrar CFDI" in the waybill's window: the boxes it showed.
    QStringList stampIn(frmMain* w) {
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        return boxes();
    }
    // The document not stamped: its status as before, and no stamped file written.
    void expectUnstamped(int32_t document) {
        EXPECT_EQ(cfdStatus(document), 1);
        EXPECT_EQ(QDir(corvane::CfdiStamping::OutputFolder()).entryList(QDir::Files), QStringList());
    }

    std::function<bool(QTextDocument&, int)> realPrinter;
    int32_t product = 0;
    // The document's one line: freight, 1 at 1000.
    void freightLine(int32_t document) {
        sql("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, Quantity, UnitPrice, "
            "Total) VALUES (?, 1, ?, 'FL-1', 'Flete', 1, 1000, 1000)",
            {Variant(document), Variant(product)});
    }
    int editors = 0;
    QStringList printed, titles;  // each page as text, and its document title
};

}  // namespace

// An invoice made in the host's "Documentos", by "Crear Factura Cliente" or by the stamping
// dialog's "Factura", is related to the waybill and stamped by the next "Timbrar CFDI"; the
// dialog's run says so, and its relation is stored.
TEST_F(HostCommands, AnInvoiceIsMadeInTheHostsDocumentsThenStamped) {
    engine.saveDefaultvalue("TransportePreguntaSoyFletero", Variant("1"));
    struct Case {
        const char* what;
        std::function<void(frmMain*)> ask;
        const char* told;  // the run's box, empty: none
    };
    const Case cases[] = {
        {"Crear Factura Cliente", [](frmMain* w) { transport::ExecuteCommand(w, "CrearFactura"); }, ""},
        {"the stamping dialog's Factura",
         [](frmMain* w) {
             OnDialog<transport::frmTimbradoSinDocAsociado>([](transport::frmTimbradoSinDocAsociado* d) {
                 d->optPreguntaFletero[1]->click();
                 d->optAsociacionDocumento[1]->click();
                 d->cboTipoDocumento->setCurrentIndex(d->cboTipoDocumento->findText("Factura"));
                 d->cmdOK->click();
             });
             transport::ExecuteCommand(w, "TimbrarCFDI");
         },
         "no se timbró todavía: para timbrarlo, use «Timbrar CFDI» otra vez."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        invoiceAs(true);
        QPointer<frmMain> w = openWaybill();
        w->MostrarFacturarCliente = true;
        ASSERT_TRUE(command(w, "CrearFactura"));
        EXPECT_TRUE(command(w, "CrearFactura")->Enabled);
        c.ask(w);
        const int32_t invoice = w->ucGeneral->CartaPorte->DocumentID;
        ASSERT_GT(invoice, 0) << boxes().join('\n').toStdString();
        if (*c.told) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_TRUE(boxes().first().contains(QString::fromUtf8(c.told))) << boxes().first().toStdString();
            // The row holds what the panel shows.
            EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport ORDER BY TransportID DESC LIMIT 1").toLong(), invoice);
        } else {
            EXPECT_EQ(boxes(), QStringList());
        }
        corvane::Boxes::Reset();
        EXPECT_EQ(scalar("SELECT DocumentTypeID FROM docDocument WHERE DocumentID=?", {Variant(invoice)}).toLong(), 5);
        EXPECT_EQ(w->ucGeneral->txtDocumento->text(), QString("Factura ID%1").arg(invoice));
        // The waybill has its invoice: no second one.
        EXPECT_FALSE(command(w, "CrearFactura")->Enabled);

        // The next "Timbrar CFDI" stamps the invoice with the waybill's complement.
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        EXPECT_EQ(cfdStatus(invoice), 3) << boxes().join('\n').toStdString();
        QFile file(corvane::CfdiStamping::OutputFile(invoice));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString cfdi = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(cfdi.contains("TipoDeComprobante=\"I\""));
        EXPECT_TRUE(cfdi.contains("<cfdi:Receptor Rfc=\"GODE561231GR8\" Nombre=\"Cliente del Norte\""));
        EXPECT_TRUE(cfdi.contains("<cartaporte20:CartaPorte"));
        delete w.data();
    }
    EXPECT_EQ(editors, 2);
}

// Once the waybill has its invoice the ribbon still fits the window at its first size:
// no scroll bar, "Visualizar XML" and the error count in view.
TEST_F(HostCommands, AWaybillWithItsInvoiceKeepsItsRibbonInView) {
    engine.saveDefaultvalue("TransportePreguntaSoyFletero", Variant("1"));
    invoiceAs(true);
    QPointer<frmMain> w = openWaybill();
    // What the window posted (its layouts, the scroll bars' updates) is done before looking.
    auto settle = [] {
        for (int i = 0; i < 5; ++i) flush();
    };
    settle();
    ASSERT_EQ(ribbonview::OutOfView(w->CommandBars, "Complemento"), QStringList());
    // The window's first fit measures the whole ribbon, three buttons high, on the live groups.
    ASSERT_GT(w->CommandBars->FullWidth(), w->width());
    transport::ExecuteCommand(w, "CrearFactura");
    settle();
    ASSERT_GT(w->ucGeneral->CartaPorte->DocumentID, 0) << boxes().join('\n').toStdString();
    EXPECT_EQ(ribbonview::OutOfView(w->CommandBars, "Complemento"), QStringList());
    delete w.data();
}

TEST_F(HostCommands, AnInvoiceClosedUnsavedRelatesNothing) {
    invoiceAs(false);
    frmMain* w = openWaybill();
    transport::ExecuteCommand(w, "CrearFactura");
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, 0);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_TRUE(command(w, "CrearFactura")->Enabled);
    delete w;
}

// Each print command goes to the host, which lays the waybill out for a reader with its
// related document (none: the waybill alone): parties, locations, goods, vehicle,
// figures and totals, never the complement's XML text.
TEST_F(HostCommands, PrintCommandsLayOutTheWaybillWithItsDocument) {
    struct Case {
        const char* command;
        int mode;
        bool related;  // the waybill has its invoice
    };
    const Case cases[] = {{"PrintDoc", 1, true}, {"PrintDocPopup", 3, false}, {"PrintPreview", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        printed.clear();
        const int32_t invoice = c.related ? document(5, "F77") : 0;
        QPointer<frmMain> w = openStoredWaybill(invoice);
        transport::ExecuteCommand(w, c.command);
        ASSERT_EQ(printed.size(), 1);
        const QString page = printed.first();
        EXPECT_TRUE(page.startsWith(QString::number(c.mode) + ":Carta Porte " + QString::number(w->ID)))
            << page.toStdString();
        // The title names the preview's window and the PDF file.
        EXPECT_EQ(titles.last(), "Carta Porte " + QString::number(w->ID));
        for (const char* shown : {"Ubicaciones", "Remitente", "AAA010101AAA", "Mercancías", "Autotransporte",
                                  "ABC1234", "Figuras del transporte", "Juan Pérez", "Peso Bruto Total"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
        EXPECT_FALSE(page.contains("cartaporte20")) << page.toStdString();
        EXPECT_EQ(page.contains("Cliente del Norte"), c.related);
        EXPECT_EQ(page.contains("A F77"), c.related);
        // The print leaves the waybill's window as it was.
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->isVisible());
        delete w;
    }
}

// A new waybill nobody touched is not stored to be printed, and there is nothing yet to
// print; an edited one is saved first and printed as stored.
TEST_F(HostCommands, PrintSavesAnEditedWaybillAndStoresNoUntouchedOne) {
    struct Case {
        const char* command;
        bool edit;    // the clerk typed a description first
        int stored;   // waybills stored, and pages printed, afterwards
    };
    const Case cases[] = {{"PrintPreview", false, 0}, {"PrintDoc", false, 0}, {"PrintDocPopup", true, 1},
                          {"PrintPreview", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.edit ? " edited" : " untouched"));
        sql("DELETE FROM docTransport");
        printed.clear();
        corvane::Boxes::Reset();
        frmMain* w = open();
        if (c.edit) w->ucGeneral->txtDescripcion->setText("Carga de prueba");
        transport::ExecuteCommand(w, c.command);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransport").toLong(), c.stored);
        EXPECT_EQ(printed.size(), c.stored);
        if (!c.stored) { EXPECT_TRUE(corvane::Boxes::Last().text.contains(QString::fromUtf8("no está guardada"))); }
        delete w;
    }
}

// Where no printer is installed, the quick print says so; "Imprimir" offers a PDF file
// instead, written where the clerk chose; the preview needs none.
TEST(Printing, WithoutAPrinterImprimirOffersAPdfFile) {
    corvane::test::EnsureApplication();
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    QTemporaryDir dir;
    const auto realChooser = corvane::Printing::PdfFileChooser();
    QStringList suggested;
    corvane::Printing::PdfFileChooser() = [&](const QString& name) {
        suggested << name;
        return dir.filePath("salida");
    };
    struct Case {
        int mode;
        int answer;      // to the PDF question; 0: no question
        bool written;
    };
    const Case cases[] = {{corvane::Printing::Quick, 0, false},
                          {corvane::Printing::Dialog, corvane::vb::No, false},
                          {corvane::Printing::Dialog, corvane::vb::Yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.answer);
        corvane::Boxes::Reset();
        QFile::remove(dir.filePath("salida.pdf"));
        if (c.answer) corvane::Boxes::ScriptAnswer(c.answer);
        EXPECT_EQ(corvane::Printing::PrintText("Carta Porte 1", "Remitente", c.mode), c.written);
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
        if (!c.answer) EXPECT_EQ(corvane::Boxes::Last().text, corvane::Printing::NoPrinterText());
        else EXPECT_TRUE(corvane::Boxes::Last().text.contains("PDF"));
        QFile pdf(dir.filePath("salida.pdf"));
        EXPECT_EQ(pdf.exists(), c.written);
        if (c.written) {
            ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
            EXPECT_TRUE(pdf.read(5) == "%PDF-");
            EXPECT_EQ(suggested, QStringList({"Carta Porte 1.pdf"}));
        }
    }
    corvane::Printing::PdfFileChooser() = realChooser;
}

// "Copiar a nuevo" while the summary is shown: the summary no longer names the source.
TEST_F(HostCommands, TheSummaryOfACopyNamesNoRecord) {
    QPointer<frmMain> w = openStoredWaybill(0);
    const int32_t source = w->ID;
    engine.ShowPanel(w, "ucSummary");
    flush();
    auto* summary = w->findChild<transport::ucSummary*>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->lblID()->text(), QString::number(source));
    transport::ExecuteCommand(w, "CopyToNewItem");
    flush();
    EXPECT_EQ(w->CopyOfID, source);
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->lblID()->text(), QString());
    delete w.data();
}

// A stamping refused for the company's data says so once: no second, vaguer box.
TEST_F(HostCommands, AStampingRefusedForTheCompanysDataShowsOneBox) {
    sql("UPDATE orgBusinessEntityCFD SET RegimenFiscal=NULL WHERE BusinessEntityID=?", {Variant(own)});
    const int32_t traslado = document(44, "40");
    frmMain* w = openStoredWaybill(traslado);
    corvane::Boxes::Reset();
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(boxes(), QStringList{QString::fromUtf8(
                           "No se puede timbrar: a los datos de la empresa que emite el CFDI les falta el régimen "
                           "fiscal.\n\nCaptúrelos en la ventana «Empresa» (botón «Empresa» de la ventana principal).")});
    EXPECT_EQ(cfdStatus(traslado), 1);
    delete w;
}

// On a stamped waybill (its boxes locked) a clerk who looked at its panels and ran a
// command that is refused there has changed nothing: Esc closes the window without
// asking to save.
TEST_F(HostCommands, ACommandRefusedOnAStampedWaybillLeavesNothingToSave) {
    struct Case {
        const char* command;
        QString refusal;  // %1: the related document's box
    };
    const QString stamped = QString::fromUtf8(
        "La carta porte es de un documento ya timbrado: no se cambia, para que siga diciendo lo que dice su CFDI.");
    const Case cases[] = {
        {"TimbrarCFDI", "Este documento ya se timbro"},
        {"CrearFactura",
         QString::fromUtf8("La carta porte ya tiene su documento relacionado (%1): no se crea otra factura.")},
        {"ImportarXML", stamped},
        {"ImportarExcel", stamped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int32_t traslado = document(44, "19", 0, 3);
        auto doc = xmltest::Waybill(xmltest::Mode::Road);
        doc->DocumentID = traslado;
        ASSERT_TRUE(saveForStamped(*doc));
        QPointer<frmMain> w = open(doc->TransportID);
        for (const char* panel : {"ucGeneral", "ucAutotransporte", "ucGeneral"}) engine.ShowPanel(w, panel);
        flush();
        ASSERT_TRUE(w->DocTimbrado);
        // A command that would change the waybill is off, as "Guardar" is; run by name, it is refused.
        if (QString(c.command) != "TimbrarCFDI") {
            const auto control = command(w, c.command);
            ASSERT_TRUE(control);
            EXPECT_FALSE(control->Enabled);
        }
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, c.command);
        flush();
        const QString refusal =
            c.refusal.contains("%1") ? c.refusal.arg(w->ucGeneral->txtDocumento->text()) : c.refusal;
        EXPECT_EQ(boxes(), QStringList{refusal});
        corvane::Boxes::Reset();
        // Were a save offered, Cancel keeps the window open.
        corvane::Boxes::ScriptAnswer(corvane::vb::Cancel);
        QTest::keyClick(w, Qt::Key_Escape);
        flush();
        EXPECT_EQ(boxes(), QStringList());
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        delete w.data();
        flush();
    }
}

namespace {

// Another host session on the file, user 2 ("Capturista"), as a second clerk runs it.
struct SecondClerk {
    explicit SecondClerk(corvane::DataLayer& dl) {
        corvane::test::FixtureSql(dl, "INSERT OR IGNORE INTO engGroup (GroupID, GroupName) VALUES (2, 'Capturistas')");
        corvane::test::FixtureSql(dl, "INSERT OR IGNORE INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)");
        engine = std::make_unique<corvane::HostEngine>(dl.path(), 2, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    }
    std::unique_ptr<corvane::HostEngine> engine;
};

}  // namespace

// A stamp refused after the window saved the waybill (the customer has no RFC) leaves the
// window as it was: it holds the version stored, so its next "Guardar", "Timbrar CFDI" and
// print are its own, with no word of another session.
TEST_F(HostCommands, ARefusedStampLeavesTheWindowAsItWas) {
    const int32_t factura = document(5, "58");
    sql("UPDATE docDocument SET BusinessEntityID=? WHERE DocumentID=?", {Variant(otherCompany), Variant(factura)});
    freightLine(factura);
    QPointer<frmMain> w = openStoredWaybill(factura);
    const QString rfc = QString::fromUtf8("El cliente «Otra Empresa» del documento con ID %1 no tiene RFC; captúrelo en "
                                          "«Empresas».")
                            .arg(factura);
    auto stored = [&] { return corvane::StoredVersion(dl(), "docTransport", w->ID); };
    for (const char* run : {"first", "again"}) {
        SCOPED_TRACE(run);
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(boxes(), QStringList{rfc});
        EXPECT_EQ(cfdStatus(factura), 1);
        EXPECT_EQ(w->HeldVersion(), std::optional<qint64>(stored()));
    }
    w->ucGeneral->txtDescripcion->setText(QString::fromUtf8("Después del timbrado rechazado"));
    corvane::Boxes::Reset();
    transport::ExecuteCommand(w, "Save");
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(scalar("SELECT TransportDescription FROM docTransport WHERE TransportID=?", {Variant(w->ID)}).text(),
              QString::fromUtf8("Después del timbrado rechazado"));
    printed.clear();
    transport::ExecuteCommand(w, "PrintPreview");
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(printed.size(), 1);
    delete w.data();
}

// A document another session holds open in "Documentos" with an unsaved change is not
// stamped from the waybill: the refusal names who holds it and says what is true, that the
// waybill was saved (the command saves it first) and nothing stamped; that session's save is
// its own. So for an invoice, refused by the stamp, and for a transfer made for stamping,
// whose lines are refused first as they follow the waybill's goods.
TEST_F(HostCommands, AStampIsRefusedForADocumentAnotherSessionHolds) {
    struct Case {
        const char* what;
        int32_t type;
        bool madeForStamping;
    };
    const Case cases[] = {{"an invoice", 5, false}, {"a transfer made for stamping", 44, true}};
    int folio = 59;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t doc = document(c.type, QString::number(folio++));
        freightLine(doc);
        if (c.madeForStamping)
            sql("UPDATE docDocument SET ExportID=1, RowVersion=RowVersion+1 WHERE DocumentID=?", {Variant(doc)});
        SecondClerk b(dl());
        auto held = std::make_unique<corvane::frmDocumento>(*b.engine, doc);
        ASSERT_FALSE(held->ReadOnlyRecord());
        held->SetLineText(0, corvane::frmDocumento::Precio, "1200");
        QPointer<frmMain> w = openStoredWaybill(doc);
        w->ucGeneral->txtDescripcion->setText(QString::fromUtf8("Escrita antes de timbrar"));
        EXPECT_EQ(stampIn(w), QStringList{QString::fromUtf8("El documento %1 está en uso por Capturista: nadie más lo "
                                                            "cambia mientras esa sesión lo tenga abierto. La carta porte "
                                                            "%2 quedó guardada, pero no se timbró ni se guardó nada más; "
                                                            "intente de nuevo cuando lo cierre.")
                                              .arg(doc)
                                              .arg(w->ID)});
        EXPECT_EQ(scalar("SELECT TransportDescription FROM docTransport WHERE TransportID=?", {Variant(w->ID)}).text(),
                  QString::fromUtf8("Escrita antes de timbrar"));
        expectUnstamped(doc);
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->HeldVersion(), std::optional<qint64>(corvane::StoredVersion(dl(), "docTransport", w->ID)));
        corvane::Boxes::Reset();
        EXPECT_TRUE(held->Save()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(scalar("SELECT UnitPrice FROM docDocumentItem WHERE DocumentID=?", {Variant(doc)}).toDouble(), 1200);
        held.reset();
        delete w.data();
    }
}

// A waybill whose document was deleted after it was related stamps nothing, and the clerk
// is told so in the waybill's terms and what to do; the waybill's save stands.
TEST_F(HostCommands, AStampOfAWaybillWhoseDocumentWasDeletedSaysSoAndStampsNothing) {
    const int32_t factura = document(5, "63");
    freightLine(factura);
    QPointer<frmMain> w = openStoredWaybill(factura);
    sql("UPDATE docDocument SET DeletedOn='2024-03-06 10:00:00', RowVersion=RowVersion+1 WHERE DocumentID=?",
        {Variant(factura)});
    const QString told = QString::fromUtf8("El documento %1 de la carta porte %2 fue eliminado: no se timbró nada. Elija "
                                           "otro documento para la carta porte («Buscar documento»), o quite el que "
                                           "tiene (tecla Supr en la casilla «Documento») y vuelva a timbrar para crear "
                                           "uno nuevo.");
    EXPECT_EQ(stampIn(w), QStringList{told.arg(QString::number(factura), QString::number(w->ID))});
    expectUnstamped(factura);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentCFDiSAT WHERE DocumentID=?", {Variant(factura)}).toLong(), 0);
    delete w.data();
}

// "Crear traslado" of a sale another session holds open in "Documentos" makes nothing: a
// document gets one transfer, which keeps its lines for good, and that session may still
// change them. The refusal names who holds it, whether the sale was held before the command
// or taken while its dialog was open; once that window saved and closed, the transfer is
// made with what it saved.
TEST_F(HostCommands, NoTransferIsMadeOfADocumentAnotherSessionHolds) {
    const int32_t venta = document(5, "61");
    freightLine(venta);
    SecondClerk b(dl());
    std::unique_ptr<corvane::frmDocumento> held;
    auto hold = [&] {
        held = std::make_unique<corvane::frmDocumento>(*b.engine, venta);
        ASSERT_FALSE(held->ReadOnlyRecord());
        held->SetLineText(0, corvane::frmDocumento::Cantidad, "3");
    };
    auto transfers = [&] {
        return scalar("SELECT COUNT(*) FROM docDocument WHERE SourceDocumentID=? AND DeletedOn is Null", {Variant(venta)})
            .toLong();
    };
    int dialogs = 0;
    std::function<void()> whileAsked;
    transport::frmTrasladoAutotransporte::SetModalRunner([&](transport::frmTrasladoAutotransporte& d) {
        ++dialogs;
        if (whileAsked) whileAsked();
        d.chkTimbrar->setChecked(false);
        d.cmdOK->click();
    });
    corvane::DocumentMain::SetModalRunner([](corvane::DocumentWindow&) {});  // the transfer made, shown
    const QString inUse = QString::fromUtf8("El documento %1 está en uso por Capturista: nadie más lo cambia mientras "
                                            "esa sesión lo tenga abierto. No se guardó nada; intente de nuevo cuando "
                                            "lo cierre.")
                              .arg(venta);
    struct Case {
        const char* when;
        bool before;
        int dialogs;
    };
    for (const Case& c : {Case{"held before the command", true, 0}, Case{"taken while the dialog was open", false, 1}}) {
        SCOPED_TRACE(c.when);
        dialogs = 0;
        whileAsked = nullptr;
        if (c.before) ASSERT_NO_FATAL_FAILURE(hold());
        else whileAsked = [&] { hold(); };
        corvane::Boxes::Reset();
        QString selection = QString::number(venta);
        transport::CrearTraslado(selection);
        EXPECT_EQ(boxes(), QStringList{inUse});
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(transfers(), 0);
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->Save()) << corvane::Boxes::Last().text.toStdString();
        held.reset();
    }
    whileAsked = nullptr;
    corvane::Boxes::Reset();
    QString selection = QString::number(venta);
    transport::CrearTraslado(selection);
    EXPECT_EQ(boxes(), QStringList());
    EXPECT_EQ(transfers(), 1);
    EXPECT_EQ(scalar("SELECT i.Quantity FROM docDocumentItem i JOIN docDocument d ON d.DocumentID = i.DocumentID WHERE "
                     "d.SourceDocumentID=?",
                     {Variant(venta)})
                  .toDouble(),
              3);
    transport::frmTrasladoAutotransporte::SetModalRunner(nullptr);
}

// The waybill of a CFDI issued elsewhere (its document made from a registered file, with no
// customer of its own) is not stamped again: the stamp says the document has its CFDI.
TEST_F(HostCommands, TheDocumentOfARegisteredCfdiIsNotStampedAgain) {
    const int32_t documento = document(5, "E1");
    sql("UPDATE docDocument SET BusinessEntityID=NULL WHERE DocumentID=?", {Variant(documento)});
    sql("INSERT INTO docDocumentCFDiSAT (DocumentID, XMLFileName, XMLFolder, TipoDeComprobante, Serie, Folio) VALUES (?, "
        "'externo1.xml', '/otra/Procesado', 'I', 'A', 'E1')",
        {Variant(documento)});
    // Its waybill made as "Crear transporte desde XML" makes it: under the document's claim.
    auto doc = completeWaybill();
    doc->DocumentID = documento;
    ASSERT_TRUE(saveForStamped(*doc));
    QPointer<frmMain> w = open(doc->TransportID);
    flush();
    // Its window is a stamped waybill's: only for reading, its commands that change it off.
    EXPECT_TRUE(w->DocTimbrado);
    for (const char* name : {"ImportarXML", "ImportarExcel"}) {
        const auto control = command(w, name);
        ASSERT_TRUE(control) << name;
        EXPECT_FALSE(control->Enabled) << name;
    }
    corvane::Boxes::Reset();
    transport::ExecuteCommand(w, "TimbrarCFDI");
    flush();
    EXPECT_EQ(boxes(), QStringList{QString::fromUtf8("El documento con ID %1 ya tiene su CFDI («externo1.xml», en la lista "
                                                     "de CFDI emitidos): no se timbró otra vez.")
                                       .arg(documento)});
    EXPECT_EQ(cfdStatus(documento), 1);
    delete w.data();
}

// A waybill not stamped prints and previews what its rows say now, also in a window that may
// only read it (another session holds it, so nothing saves it first): an address it shares,
// changed since its last save through another connection, prints as changed, not as the
// complement that save stored.
TEST_F(HostCommands, AWaybillReadOnlyHerePrintsTheSharedAddressAsItIsNow) {
    const int32_t invoice = document(5, "F88");
    const int32_t id = [&] {
        QPointer<frmMain> w = openStoredWaybill(invoice);
        const int32_t stored = w->ID;
        delete w.data();
        return stored;
    }();
    const int32_t address =
        scalar("SELECT MIN(AddressDetailID) FROM docTransportUbicacion WHERE TransportID=?", {Variant(id)}).toLong();
    ASSERT_GT(address, 0);
    const QString before = scalar("SELECT Street FROM orgAddressDetail WHERE AddressDetailID=?", {Variant(address)}).text();
    ASSERT_FALSE(before.isEmpty());
    const QString now = QString::fromUtf8("Calzada del Cambio 77");
    SecondClerk b(dl());
    sql("UPDATE docTransport SET UserID=2, UserSessionID=? WHERE TransportID=?",
        {Variant(int32_t(b.engine->SessionID())), Variant(id)});
    corvane::test::FixtureSql(*b.engine->dataLayer(),
                              "UPDATE orgAddressDetail SET Street=?, RowVersion=RowVersion+1 WHERE AddressDetailID=?",
                              {Variant(now), Variant(address)});
    // What the last save stored says the street as it was.
    ASSERT_TRUE(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(id)}).text().contains(before));
    for (const char* command : {"PrintPreview", "PrintDoc", "PrintDocPopup"}) {
        SCOPED_TRACE(command);
        printed.clear();
        corvane::Boxes::Reset();
        QPointer<frmMain> w = open(id);
        ASSERT_TRUE(w->ReadOnlyRecord());
        transport::ExecuteCommand(w, command);
        ASSERT_EQ(printed.size(), 1) << corvane::Boxes::Last().text.toStdString();
        EXPECT_TRUE(printed.first().contains(now)) << printed.first().toStdString();
        // The destination's own row, not shared with the origin, says the same street still.
        EXPECT_EQ(printed.first().count(before), 1) << printed.first().toStdString();
        delete w.data();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docTransport WHERE TransportID=? AND XMLComplemento LIKE ?",
                     {Variant(id), Variant("%" + before + "%")})
                  .toLong(),
              1);
}
