// "Timbrar CFDI": the refusals, the dialog of a waybill without a related document and
// its branches, and the stamping of the related document by the host's stamping module.
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Dispatcher.h"
#include "Panel.h"
#include "StampingFixture.h"
#include "TransportDocumentsView.h"
#include "ucTransporteMaritimo.h"

using namespace stamptest;
using transport::frmDocumentos;
using transport::frmTimbradoSinDocAsociado;

namespace {

int count(corvane::DataLayer& dl, const QString& table) {
    return dl.ExecuteScalar("SELECT COUNT(*) FROM " + table).toLong();
}

// Answers the dialog: carrier or not, then the option (0 relate, 1 create) and the type.
void answerDialog(bool fletero, int option, const QString& tipo) {
    OnDialog<frmTimbradoSinDocAsociado>([=](frmTimbradoSinDocAsociado* d) {
        d->optPreguntaFletero[fletero ? 1 : 0]->click();
        d->optAsociacionDocumento[option]->click();
        if (!tipo.isEmpty()) d->cboTipoDocumento->setCurrentIndex(d->cboTipoDocumento->findText(tipo));
        d->cmdOK->click();
    });
}

}  // namespace

TEST_F(StampingTest, RefusesWithoutSavingOrAskingAnything) {
    struct Case {
        const char* what;
        std::function<void(transport::frmMain*)> make;
        const char* message;
    };
    const Case cases[] = {
        {"already stamped", [](transport::frmMain* w) { w->DocTimbrado = true; }, "Este documento ya se timbro"},
        {"suppressed", [](transport::frmMain* w) { w->DocSuprimido = true; }, "Este documento está suprimido"},
        {"cancelled", [](transport::frmMain* w) { w->DocCancelado = true; }, "El documento relacionado está cancelado"},
        {"opened only for reading (in use elsewhere)",
         [](transport::frmMain* w) {
             w->ID = 1;
             w->AllowEdit = false;
         },
         "El registro está abierto sólo para consulta: no se puede timbrar."},
        {"a rule broken (no destination)",
         [](transport::frmMain* w) { w->ucGeneral->CartaPorte->Ubicaciones()->Remove(2); },
         "No puede haber errores en la generación del documento para poder timbrarlo"},
        {"a pattern broken",
         [](transport::frmMain* w) { w->ucGeneral->CartaPorte->Ubicaciones()->Item(1)->RFCRemitenteDestinatario = "R"; },
         "No puede haber errores en la generación del documento para poder timbrarlo"},
        {"no complement (a character XML does not allow)",
         [](transport::frmMain* w) { w->ucGeneral->CartaPorte->Mercancias()->Item(1)->Descripcion = QString(QChar(1)); },
         "No puede haber errores en la generación del documento para poder timbrarlo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        transport::frmMain* w = openWaybill();
        c.make(w);
        transport::ExecuteCommand(w, "TimbrarCFDI");
        // Nothing saved, no dialog, no document, nothing stamped.
        EXPECT_EQ(count(dl(), "docTransport"), 0);
        EXPECT_EQ(count(dl(), "docDocument"), 0);
        EXPECT_FALSE(QDir(corvane::CfdiStamping::OutputFolder()).exists());
        const corvane::ShownBox last = corvane::Boxes::Last();
        EXPECT_EQ(last.text, QString::fromUtf8(c.message));
        EXPECT_EQ(last.title, "Timbrar CFDI");
        delete w;
    }
}

TEST_F(StampingTest, RelatedDocumentIsSavedWithTheWaybillAndStampedOnce) {
    const int32_t traslado = document(44, "17");
    QPointer<transport::frmMain> w = openStoredWaybill(traslado);
    const int32_t transportId = w->ID;
    transport::ExecuteCommand(w, "TimbrarCFDI");
    flush();
    // No dialog was needed; the document is stamped and the window saved and closed.
    EXPECT_EQ(cfdStatus(traslado), 3);
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport WHERE TransportID=?", {Variant(transportId)}).toLong(), traslado);
    EXPECT_EQ(transport::MustRefreshListFlag(), -1);

    // The CFDI carries the waybill's complement, which the SAT schema accepts.
    QFile file(corvane::CfdiStamping::OutputFile(traslado));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto dom = corvane::XmlDocument::create();
    ASSERT_TRUE(dom->loadXML(QString::fromUtf8(file.readAll())));
    EXPECT_EQ(dom->selectSingleNode("cfdi:Comprobante/@TipoDeComprobante")->text(), "T");
    EXPECT_EQ(dom->selectSingleNode("cfdi:Comprobante/@Folio")->text(), "17");
    auto complement = dom->selectSingleNode("cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte");
    ASSERT_TRUE(complement);
    QString text = complement->xml();
    // Declared on the CFDI's root; the complement alone needs its own declaration.
    text.replace("<cartaporte20:CartaPorte ",
                 "<cartaporte20:CartaPorte xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\" ");
    EXPECT_EQ(xmltest::SchemaErrors(text), QStringList());
    EXPECT_EQ(complement->selectNodes("cartaporte20:Mercancias/cartaporte20:Mercancia").size(), 2u);
}

TEST_F(StampingTest, AComplementThatBreaksWhileTheWindowSavesIsNotStamped) {
    const int32_t traslado = document(44, "18");
    // Another panel of the window writes into the waybill when the window saves, after the
    // count of diagnostics was taken: here an RFC that breaks its pattern.
    class WritingPanel : public transport::Panel {
    public:
        using Panel::Panel;
        bool SaveData() override {
            auto* w = dynamic_cast<transport::frmMain*>(Frm);
            w->ucGeneral->CartaPorte->Ubicaciones()->Item(2)->RFCRemitenteDestinatario = "R";
            return true;
        }
    };
    auto doc = completeWaybill();
    doc->DocumentID = traslado;
    ASSERT_TRUE(doc->Save());
    auto* w = new transport::frmMain([](const QString& name, int tag, QWidget* parent) -> transport::Panel* {
        if (name == "ucExtraFields") return new WritingPanel(name, tag, parent);
        return nullptr;
    });
    w->ID = doc->TransportID;
    w->ModuleID = 1;
    w->DefaultTab = 1;
    w->show();
    flush();
    w->ucGeneral->CartaPorte = doc;
    w->ucGeneral->LoadControlWithData();
    w->ucExtraFields->LoadData();
    ASSERT_TRUE(w->ucExtraFields->DataLoaded());
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(cfdStatus(traslado), 1);
    EXPECT_FALSE(QFile::exists(corvane::CfdiStamping::OutputFile(traslado)));
    EXPECT_EQ(corvane::Boxes::Last().text,
              QString::fromUtf8("No puede haber errores en la generación del documento para poder timbrarlo"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_GT(w->NumErrores, 0);
    delete w;
}

TEST_F(StampingTest, ARelatedDocumentStampedSinceTheWindowLoadedIsNotStampedAgain) {
    const int32_t traslado = document(44, "19");
    transport::frmMain* w = openStoredWaybill(traslado);
    ASSERT_FALSE(w->DocTimbrado);
    // Stamped elsewhere meanwhile.
    sql("UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=?", {Variant(traslado)});
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(corvane::Boxes::Last().text, QString("El document con ID %1 ya esta timbrado").arg(traslado));
    EXPECT_EQ(corvane::Boxes::Last().title, "TimbrarCFDI");
    EXPECT_FALSE(QFile::exists(corvane::CfdiStamping::OutputFile(traslado)));
    delete w;
}

// A stamped waybill opens with its boxes locked: "Guardar" and "Guardar & Cerrar" write
// nothing over it, and its version stays, so no other window's save of it is refused.
TEST_F(StampingTest, SavingAStampedWaybillWritesNothing) {
    const int32_t traslado = document(44, "19", 0, 3);
    auto doc = completeWaybill();
    doc->DocumentID = traslado;
    ASSERT_TRUE(saveForStamped(*doc));
    auto stored = [&] {
        QString out;
        corvane::RecordsetPtr rs =
            dl().GetRecordset("SELECT * FROM docTransport WHERE TransportID=?", true, {Variant(doc->TransportID)});
        for (const QString& c : rs->FieldNames())
            if (c != "UserID" && c != "UserSessionID") out += c + "=" + rs->Value(c).text() + "|";
        dl().Dispose(rs);
        return out;
    };
    const QString before = stored();
    ASSERT_TRUE(before.contains("RowVersion=0|"));
    struct Case {
        const char* command;
        bool closes;
    };
    for (const Case& c : {Case{"Save", false}, Case{"SaveAndClose", true}}) {
        SCOPED_TRACE(c.command);
        QPointer<transport::frmMain> w = open(doc->TransportID);
        engine.ShowPanel(w, "ucGeneral");
        ASSERT_TRUE(w->DocTimbrado);
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, c.command);
        flush();
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(w.isNull() || !w->isVisible(), c.closes);
        delete w.data();
        flush();
    }
}

TEST_F(StampingTest, TheDialogOffersTheInvoiceOnlyToACarrier) {
    struct Case {
        const char* stored;  // TransportePreguntaSoyFletero
        QStringList offered;
        int preselected;
    };
    const Case cases[] = {{"0", {"Traslado"}, 0}, {"", {"Traslado"}, 0}, {"1", {"Traslado", "Factura"}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine.saveDefaultvalue("TransportePreguntaSoyFletero", Variant(c.stored));
        frmTimbradoSinDocAsociado d;
        d.show();
        EXPECT_TRUE(d.Cancelled);
        EXPECT_TRUE(d.optAsociacionDocumento[0]->isChecked());
        EXPECT_FALSE(d.cboTipoDocumento->isVisibleTo(&d));
        QStringList offered;
        for (int i = 0; i < d.cboTipoDocumento->count(); ++i) offered << d.cboTipoDocumento->itemText(i);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(d.cboTipoDocumento->currentIndex(), c.preselected);
        d.optAsociacionDocumento[1]->click();
        EXPECT_TRUE(d.cboTipoDocumento->isVisibleTo(&d));
        // Offered both, none chosen: "Aceptar" asks for a type.
        if (c.preselected < 0) {
            corvane::Boxes::Reset();
            d.cmdOK->click();
            EXPECT_TRUE(d.Cancelled);
            EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que seleccionar un tipo de documento");
            EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Validación"));
        }
        // Answering "No" takes the invoice away again; "Si" brings it back, the type shown
        // staying as it was.
        d.optPreguntaFletero[0]->click();
        EXPECT_EQ(d.cboTipoDocumento->count(), 1);
        d.optPreguntaFletero[1]->click();
        EXPECT_EQ(d.cboTipoDocumento->count(), 2);
        EXPECT_EQ(d.cboTipoDocumento->currentText(), "Traslado");
    }
}

// "No" hides "Crear Factura Cliente" from every later waybill: the dialog says so, and
// that the answer is changed in it.
TEST_F(StampingTest, TheDialogSaysWhatTheCarrierAnswerHidesAndWhereItChanges) {
    frmTimbradoSinDocAsociado d;
    d.show();
    auto* note = d.findChild<QLabel*>("lblRespuesta");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisibleTo(&d));
    for (const char* said : {"«No»", "«Crear Factura Cliente»", "se cambia aquí", "sin documento relacionado"})
        EXPECT_TRUE(note->text().contains(QString::fromUtf8(said))) << said;
    // The note is read whole: tall enough for its wrapped text, clear of the question, the
    // answers and the frame below, and the buttons still inside the dialog.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    for (const QWidget* other : {static_cast<QWidget*>(d.lblPregunta), static_cast<QWidget*>(d.fraAsociacion),
                                 static_cast<QWidget*>(d.optPreguntaFletero[0]),
                                 static_cast<QWidget*>(d.optPreguntaFletero[1])})
        EXPECT_FALSE(note->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    EXPECT_TRUE(d.rect().contains(d.cmdOK->geometry()));
    EXPECT_TRUE(d.rect().contains(d.cmdCancel->geometry()));
}

TEST_F(StampingTest, CreatingATransferStampsItAtOnce) {
    QPointer<transport::frmMain> w = openWaybill();
    // The units typed on the goods lines are the transfer's lines' and its concepts'.
    auto goods = w->ucGeneral->CartaPorte->Mercancias();
    goods->Item(1)->Unidad = "Pieza";
    goods->Item(2)->Unidad = "Tambor";
    answerDialog(false, 1, "Traslado");
    transport::ExecuteCommand(w, "TimbrarCFDI");
    flush();
    const int32_t traslado = scalar("SELECT MAX(DocumentID) FROM docDocument WHERE DocumentTypeID=44").toLong();
    ASSERT_GT(traslado, 0);
    // The transfer's lines are the goods, at price 0, in the transfer module, for the last destination's entity.
    EXPECT_EQ(scalar("SELECT ModuleID FROM docDocument WHERE DocumentID=?", {Variant(traslado)}).toLong(), transferModule);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM docDocumentItem WHERE DocumentID=? AND UnitPrice=0", {Variant(traslado)}).toLong(),
              2);
    EXPECT_EQ(scalar("SELECT group_concat(Unit, '|') FROM (SELECT Unit FROM docDocumentItem WHERE DocumentID=? ORDER "
                     "BY LineNumber)",
                     {Variant(traslado)})
                  .text(),
              "Pieza|Tambor");
    QFile stamped(corvane::CfdiStamping::OutputFile(traslado));
    ASSERT_TRUE(stamped.open(QIODevice::ReadOnly));
    const QString cfdi = QString::fromUtf8(stamped.readAll());
    EXPECT_EQ(cfdi.count("<cfdi:Concepto "), 2);
    for (const char* unit : {"Pieza", "Tambor"})
        EXPECT_EQ(cfdi.count(QString(" Unidad=\"%1\"").arg(unit)), 2) << unit;  // the concept and the goods line
    EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport").toLong(), traslado);
    EXPECT_EQ(cfdStatus(traslado), 3);
    EXPECT_TRUE(QFile::exists(corvane::CfdiStamping::OutputFile(traslado)));
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    EXPECT_EQ(engine.GetDefaultvalue("TransportePreguntaSoyFletero").text(), "0");
}

// A document the dialog relates or makes is bound to the waybill and stamped by the same run
// ("Documento nuevo" opened for the invoice, the picker for an existing transfer). A run that
// stops says why, and the general panel shows the document the waybill's row holds, never
// one it does not.
TEST_F(InvoiceStamping, ADocumentRelatedOrMadeByTheRunIsBoundAndTheRunSaysWhyItStopped) {
    const struct {
        const char* what;
        std::function<int32_t()> document;  // the invoice "Documento nuevo" saves, or the transfer picked (0: none)
        bool relate;                         // the picker rather than "Quiero crear un nuevo documento"
        bool boundElsewhere;                 // another waybill holds the document already
        bool bound;                          // the waybill's row holds the document at the end
        bool stamped;                        // by the second run of the command
        const char* said;                    // the last box of the first run, empty: none
    } cases[] = {
        {"an invoice made in Documento nuevo", [this] { return invoice("90"); }, false, false, true, true,
         "no se timbró todavía: para timbrarlo, use «Timbrar CFDI» otra vez."},
        {"Documento nuevo closed without saving", [] { return 0; }, false, false, false, false,
         "No se guardó ninguna factura nueva: la carta porte quedó guardada sin timbrar."},
        {"an invoice another waybill holds", [this] { return invoice("91"); }, false, true, false, false,
         "ya está relacionado con la carta porte"},
        {"an invoice the stamp refuses (no lines)", [this] { return document(5, "92"); }, false, false, true, false,
         "no se timbró todavía"},
        {"an existing transfer picked", [this] { return document(44, "20"); }, true, false, true, true,
         "no se timbró todavía: para timbrarlo, use «Timbrar CFDI» otra vez."},
        {"the picker cancelled", [] { return 0; }, true, false, false, false,
         "No se relacionó ningún documento: la carta porte quedó guardada sin timbrar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentCalls().clear();
        const int32_t doc = c.document();
        NewInvoiceId() = c.relate ? 0 : doc;
        if (c.boundElsewhere) {
            auto other = completeWaybill();
            other->DocumentID = doc;
            ASSERT_TRUE(other->Save());
        }
        QPointer<transport::frmMain> w = openWaybill();
        OnDialog<frmTimbradoSinDocAsociado>([&](frmTimbradoSinDocAsociado* d) {
            d->optPreguntaFletero[1]->click();
            d->optAsociacionDocumento[c.relate ? 0 : 1]->click();
            if (c.relate)
                OnDialog<frmDocumentos>([&](frmDocumentos* picker) {
                    for (int i = 0; i < picker->lv->topLevelItemCount(); ++i)
                        if (picker->lv->topLevelItem(i)->text(0).toInt() == doc)
                            picker->lv->setCurrentItem(picker->lv->topLevelItem(i));
                    (doc > 0 ? picker->cmdOK : picker->cmdCancel)->click();
                });
            else d->cboTipoDocumento->setCurrentIndex(d->cboTipoDocumento->findText("Factura"));
            d->cmdOK->click();
        });
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        if (!c.relate) EXPECT_EQ(DocumentCalls(), QStringList{QString("OpenForm:%1:0:modal").arg(invoiceModule)});
        const int32_t transportId = scalar("SELECT MAX(TransportID) FROM docTransport").toLong();
        const int32_t held = scalar("SELECT DocumentID FROM docTransport WHERE TransportID=?", {Variant(transportId)}).toLong();
        EXPECT_EQ(held, c.bound ? doc : 0);
        // Related or made here, the document waits for the clerk: nothing is stamped by this run.
        if (doc > 0) EXPECT_EQ(cfdStatus(doc), 1);
        if (*c.said) {
            ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
            EXPECT_TRUE(corvane::Boxes::Last().text.contains(QString::fromUtf8(c.said)))
                << corvane::Boxes::Last().text.toStdString();
        }
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible());
        {
            EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, held);
            const QString type = c.relate ? "Traslado" : "Factura";
            EXPECT_EQ(w->ucGeneral->txtDocumento->text(), held > 0 ? QString("%1 ID%2").arg(type).arg(held) : QString());
            EXPECT_TRUE(w->MostrarFacturarCliente);
            // What the panel shows is stored: nothing is left to save.
            EXPECT_FALSE(w->ucGeneral->DataHasChanged());
        }
        // The next run stamps the document the row holds, without asking again; stamped, the
        // window was saved and closed.
        if (c.bound) {
            corvane::Boxes::Reset();
            transport::ExecuteCommand(w, "TimbrarCFDI");
            flush();
            EXPECT_EQ(cfdStatus(doc), c.stamped ? 3 : 1);
            EXPECT_EQ(w.isNull() || !w->isVisible(), c.stamped);
            if (!c.stamped) {
                ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
                EXPECT_TRUE(corvane::Boxes::Last().text.contains("no tiene conceptos")) << corvane::Boxes::Last().text.toStdString();
            }
        }
        delete w;
        flush();
    }
}

// Relating from the stamping dialog offers the transfers only: an invoice is made here.
TEST_F(StampingTest, RelatingFromTheStampingDialogListsNoInvoice) {
    document(5, "91");
    const int32_t traslado = document(44, "20");
    transport::frmMain* w = openWaybill();
    QStringList listed;
    OnDialog<frmTimbradoSinDocAsociado>([&](frmTimbradoSinDocAsociado* d) {
        OnDialog<frmDocumentos>([&](frmDocumentos* picker) {
            for (int i = 0; i < picker->lv->topLevelItemCount(); ++i) listed << picker->lv->topLevelItem(i)->text(0);
            picker->cmdCancel->click();
        });
        d->optPreguntaFletero[1]->click();
        d->cmdOK->click();
    });
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(listed, QStringList{QString::number(traslado)});
    EXPECT_EQ(engine.GetDefaultvalue("TransportePreguntaSoyFletero").text(), "1");
    delete w;
}

TEST_F(StampingTest, CancellingThePickerRelatesNothingButKeepsTheAnswer) {
    document(44, "21");
    transport::frmMain* w = openWaybill();
    OnDialog<frmTimbradoSinDocAsociado>([](frmTimbradoSinDocAsociado* d) {
        OnDialog<frmDocumentos>([](frmDocumentos* picker) { picker->cmdCancel->click(); });
        d->optPreguntaFletero[1]->click();
        d->cmdOK->click();
    });
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, 0);
    EXPECT_TRUE(w->ucGeneral->txtDocumento->text().isEmpty());
    EXPECT_TRUE(w->MostrarFacturarCliente);
    EXPECT_EQ(engine.GetDefaultvalue("TransportePreguntaSoyFletero").text(), "1");
    // The window's save came first.
    EXPECT_EQ(count(dl(), "docTransport"), 1);
    delete w;
}

// Switching the carrier answer keeps a type chosen that the list still offers, and empties
// one it no longer does: "Aceptar" then asks for a type.
TEST_F(StampingTest, SwitchingTheCarrierAnswerKeepsATypeTheListStillOffers) {
    const struct {
        const char* what;
        QStringList clicks;  // "Si", "No" or a type chosen, in order
        QString shown;       // the type shown at the end
    } cases[] = {
        {"Traslado chosen, then Sí", {"Si", "Traslado", "No", "Si"}, "Traslado"},
        {"Factura chosen, then No", {"Si", "Factura", "No"}, "Traslado"},
        {"Factura chosen, No, then Sí again", {"Si", "Factura", "No", "Si"}, "Traslado"},
        {"Factura chosen, Sí again", {"Si", "Factura", "Si"}, "Factura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmTimbradoSinDocAsociado d;
        d.show();
        d.optAsociacionDocumento[1]->click();
        for (const QString& click : c.clicks) {
            if (click == "Si") d.optPreguntaFletero[1]->click();
            else if (click == "No") d.optPreguntaFletero[0]->click();
            else d.cboTipoDocumento->setCurrentIndex(d.cboTipoDocumento->findText(click));
        }
        EXPECT_EQ(d.cboTipoDocumento->currentText(), c.shown);
        corvane::Boxes::Reset();
        d.cmdOK->click();
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        EXPECT_EQ(d.TipoDocumento, c.shown);
    }
}

TEST_F(StampingTest, CancellingTheDialogStoresNothing) {
    transport::frmMain* w = openWaybill();
    w->MostrarFacturarCliente = false;
    OnDialog<frmTimbradoSinDocAsociado>([](frmTimbradoSinDocAsociado* d) {
        d->optPreguntaFletero[1]->click();
        d->cmdCancel->click();
    });
    transport::ExecuteCommand(w, "TimbrarCFDI");
    EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, 0);
    EXPECT_FALSE(w->MostrarFacturarCliente);
    EXPECT_TRUE(engine.GetDefaultvalue("TransportePreguntaSoyFletero").text().isEmpty());
    EXPECT_EQ(count(dl(), "docDocument"), 0);
    delete w;
}

TEST_F(StampingTest, WithoutTheStampingModuleOrItsTestModeNothingIsStamped) {
    struct Case {
        const char* what;
        const char* cfdiDll;
        int onTest;
        QStringList titles;
    };
    const Case cases[] = {
        {"another stamping module", "Otro", 1, {}},
        // The stamping module's own refusal is the one box.
        {"test mode off", "CFDI3", 0, {"Timbrado"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        engine.saveDefaultvalue("CFDI_DLL", Variant(c.cfdiDll));
        sql("UPDATE orgBusinessEntityCFD SET OnTest=? WHERE BusinessEntityID=?", {Variant(int32_t(c.onTest)), Variant(own)});
        const int32_t traslado = document(44, c.what);
        transport::frmMain* w = openStoredWaybill(traslado);
        transport::ExecuteCommand(w, "TimbrarCFDI");
        EXPECT_EQ(cfdStatus(traslado), 1);
        EXPECT_FALSE(QFile::exists(corvane::CfdiStamping::OutputFile(traslado)));
        EXPECT_EQ(titles(), c.titles);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->DocTimbrado);
        delete w;
    }
}

TEST_F(StampingTest, TheCurrencyOfAGoodsLineIsOnlyData) {
    QPointer<transport::frmMain> w = openWaybill();
    auto goods = w->ucGeneral->CartaPorte->Mercancias();
    goods->Item(1)->Moneda = "USD";
    goods->Item(2)->Moneda = "M'N";
    answerDialog(false, 1, "Traslado");
    transport::ExecuteCommand(w, "TimbrarCFDI");
    flush();
    EXPECT_FALSE(titles().contains("CrearDocumentoTraslado"));
    const int32_t traslado = scalar("SELECT IFNULL(MAX(DocumentID), 0) FROM docDocument WHERE DocumentTypeID=44").toLong();
    EXPECT_GT(traslado, 0);
    EXPECT_EQ(cfdStatus(traslado), 3);
}

// A window that may only read its waybill (another session holds it) states it in "Visualizar
// XML" as its rows are now, as its print and preview do: a street changed since the window
// opened is the changed one, not the one the window read.
TEST_F(StampingTest, VisualizarXmlOfAWindowThatMayOnlyReadStatesTheRowsAsTheyAreNow) {
    transport::frmMain* w = openStoredWaybill(0);
    w->AllowEdit = false;
    ASSERT_TRUE(w->ReadOnlyRecord());
    const int32_t address = w->ucGeneral->CartaPorte->Ubicaciones()->Item(1)->AddressDetailID;
    ASSERT_GT(address, 0);
    sql("UPDATE orgAddressDetail SET Street='Calle Cambiada' WHERE AddressDetailID=?", {Variant(address)});
    corvane::Boxes::ScriptAnswer(corvane::vb::No);
    w->ucGeneral->VisualizarXML();
    QFile shown(transport::ucGeneral::PreviewPath());
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(shown.readAll());
    EXPECT_TRUE(xml.contains("Calle=\"Calle Cambiada\"")) << xml.left(600).toStdString();
    EXPECT_TRUE(transport::clsCartaPorte::XMLOfRows(w->ID).contains("Calle=\"Calle Cambiada\""));
}

// A shipping line typed in the sea panel that no company of "Empresas" bears is the one the
// window keeps: saved as typed without a company, stamped as the complement's LineaNaviera,
// and shown again when the waybill is opened.
TEST_F(StampingTest, AShippingLineTypedInTheSeaPanelIsStoredStampedAndShownAgain) {
    const int32_t traslado = document(44, "21");
    auto doc = xmltest::Waybill(xmltest::Mode::Sea);
    for (const auto& u : *doc->Ubicaciones())
        if (u->AddressDetailID <= 0 && u->HasDomicilio()) u->AddressDetailID = transport::CrearDireccion(*u->Domicilio(), 0, 0);
    doc->DocumentID = traslado;
    ASSERT_TRUE(doc->Save());
    QPointer<transport::frmMain> w = open(doc->TransportID);
    w->ucGeneral->CartaPorte = doc;
    w->ucGeneral->LoadControlWithData();
    w->ucGeneral->RefreshDocumentoRelacionado();
    const int32_t transportId = w->ID;
    engine.ShowPanel(w, "ucTransporteMaritimo");
    flush();
    auto* sea = static_cast<transport::ucTransporteMaritimo*>(w->ucTransporteMaritimo);
    const QString typed = QString::fromUtf8("Naviera Golfo Azul");
    sea->cboLineaNaviera->setFocus();
    sea->cboLineaNaviera->setEditText(typed);
    emit sea->cboLineaNaviera->lineEdit()->editingFinished();
    corvane::Boxes::Reset();
    transport::ExecuteCommand(w, "TimbrarCFDI");
    flush();
    ASSERT_EQ(cfdStatus(traslado), 3) << titles().join(", ").toStdString();
    EXPECT_EQ(scalar("SELECT LineaNaviera || '|' || LineaNavieraBusinessEntityID FROM docTransportTransporteMaritimo "
                     "WHERE TransportID=?",
                     {Variant(transportId)})
                  .text(),
              typed + "|0");
    QFile file(corvane::CfdiStamping::OutputFile(traslado));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto dom = corvane::XmlDocument::create();
    ASSERT_TRUE(dom->loadXML(QString::fromUtf8(file.readAll())));
    auto vessel = dom->selectSingleNode(
        "cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte/cartaporte20:Mercancias/cartaporte20:TransporteMaritimo");
    ASSERT_TRUE(vessel);
    EXPECT_EQ(vessel->selectSingleNode("@LineaNaviera") ? vessel->selectSingleNode("@LineaNaviera")->text() : QString(),
              typed);
    delete w.data();

    transport::frmMain* again = open(transportId);
    engine.ShowPanel(again, "ucTransporteMaritimo");
    flush();
    EXPECT_EQ(static_cast<transport::ucTransporteMaritimo*>(again->ucTransporteMaritimo)->cboLineaNaviera->currentText(),
              typed);
    delete again;
}
