// Stamping the waybill with its related document's CFDI, and the documents the general
// panel relates or creates for it: a transfer of the waybill's goods, bound and stamped at
// once; an existing document or a customer invoice, bound to the waybill by the same run and
// stamped by a later one (the clerk reviews it first), which the run says.
#include <QLineEdit>
#include <QRadioButton>
#include <optional>

#include "BoxService.h"
#include "CrearFactura.h"
#include "DocumentLinks.h"
#include "ModuleEngine.h"
#include "RowRules.h"
#include "clsDocument.h"
#include "frmTimbradoSinDocAsociado.h"
#include "ucGeneral.h"

namespace transport {

using corvane::Variant;

namespace {

// The export key of the transfer this panel makes for stamping ("01", no export).
constexpr int32_t kExportacionMadeHere = 1;

const char* const kConErrores = "No puede haber errores en la generación del documento para poder timbrarlo";

void refuse(const char* text) {
    corvane::Boxes::MsgBox(QString::fromUtf8(text), corvane::vb::Information, "Timbrar CFDI");
}

void refuseStampedSince(int32_t documentId) {
    corvane::Boxes::MsgBox("El document con ID " + QString::number(documentId) + " ya esta timbrado",
                           corvane::vb::Information, "TimbrarCFDI");
}

int32_t asLong(const Variant& v) {
    double d = 0;
    return corvane::ParseNumber(Engine()->getValue(v).text(), &d) ? int32_t(d) : 0;
}

// The lines of a transfer document made for stamping: the waybill's goods at price 0.
void LineasDeTraslado(clsCartaPorte& cartaPorte, clsDocument& document) {
    corvane::CorvaneLib& engine = *Engine();
    for (const auto& line : *cartaPorte.Mercancias()) {
        auto item = document.DocumentItems->Add(line->Key);
        item->ProductID = line->ProductID;
        item->ProductKey = line->ProductKey;
        item->Description = line->Descripcion;
        // The currency's symbol comes from the goods line: it is a bound value.
        item->CurrencyID =
            asLong(engine.DlookupValue("CurrencyID", "engRefCurrency", "IntlSymbol=?", {Variant(line->Moneda)}));
        item->ClaveProdServ = line->BienesTransp;
        item->ClaveUnidad = line->ClaveUnidad;
        // The goods line's unit, as the complement states it (a product made here takes it
        // too); the product's only when the line has none.
        item->Unit = line->Unidad;
        item->SetProduct();
        if (!line->Unidad.trimmed().isEmpty()) item->Unit = line->Unidad;
        item->Quantity = line->Cantidad;
        item->UnitPrice = 0;
        item->Total = 0;
        item->ApplyGlobalDiscount = true;
    }
}

// A transfer made for stamping and not stamped yet follows the waybill's goods: its CFDI's
// concepts describe what the complement does. False after a failure (shown).
bool ActualizarDocumentoTraslado(clsCartaPorte& cartaPorte, int32_t documentId) {
    // Made for stamping: a transfer of no source document with the export key that only
    // CrearDocumentoTraslado writes. One made from a sale keeps the sale's lines, one made
    // by hand keeps the clerk's, and a stamped one is what the SAT has.
    const bool follows = asLong(Data().ExecuteScalar(
                             "SELECT COUNT(*) FROM docDocument d LEFT JOIN docDocumentCFD c ON c.DocumentID = "
                             "d.DocumentID WHERE d.DocumentID=? AND d.DocumentTypeID=44 AND d.ExportID=? AND "
                             "IFNULL(d.SourceDocumentID,0)=0 AND d.DeletedOn is Null AND IFNULL(c.CFDStatusID,0)<>3",
                             {Variant(documentId), Variant(kExportacionMadeHere)})) > 0;
    if (!follows) return true;
    clsDocument document;
    document.DocumentID = documentId;
    bool ok = false;
    corvane::GuardedRun("CrearDocumentoTraslado", [&] {
        // The products a line binds to are written with its lines, or not at all.
        corvane::TransactionScope tx(Data());
        LineasDeTraslado(cartaPorte, document);
        if (!document.ReplaceItems()) return;
        tx.Commit();
        ok = true;
    });
    return ok;
}

}  // namespace

void ucGeneral::TimbrarCFDI() {
    // Once the waybill is saved, a failure after it says so rather than that nothing was
    // saved; it outlives the guard below, which reports what escapes it.
    std::optional<corvane::SavedBefore> saved;
    corvane::GuardedRun("TimbrarCFDI", [&] {
        if (!Frm || !CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        corvane::CorvaneLib& engine = *Engine();
        RecuperarDocumentoRelacionado();
        if (Frm->DocTimbrado) {
            // A CFDI registered from its file is named, as the stamp names it.
            if (corvane::RegisteredCfdiFile(Data(), CartaPorte->DocumentID).isEmpty())
                return refuse("Este documento ya se timbro");
            corvane::Boxes::MsgBox(corvane::StampedRefusal(Data(), CartaPorte->DocumentID), corvane::vb::Information,
                                   "Timbrar CFDI");
            return;
        }
        if (Frm->DocSuprimido) return refuse("Este documento está suprimido");
        if (Frm->DocCancelado) return refuse("El documento relacionado está cancelado");
        // Stamping saves the waybill; a window that may only read it would write over the
        // session that holds it.
        if (Frm->ReadOnlyRecord()) return refuse("El registro está abierto sólo para consulta: no se puede timbrar.");
        // A complement that could not be written counts as a diagnostic of its own.
        if (RefreshNumErrores() != 0) return refuse(kConErrores);
        // Stamped since the window loaded it: the waybill takes no save any more.
        if (CartaPorte->DocumentID > 0 && DocTimbrado()) return refuseStampedSince(CartaPorte->DocumentID);
        // A save that failed has said why; nothing is related or stamped after it.
        if (!engine.Save(Frm)) return;
        saved.emplace(QString::fromUtf8("La carta porte %1 quedó guardada, pero no se timbró ni se guardó nada más")
                          .arg(Frm->ID));

        // A document related or made by this run is bound to the waybill's row by it; until
        // the row holds it, a stop puts the panel back on the document the row holds. Only a
        // transfer made here is stamped at once.
        bool relatedHere = false;
        bool stampNow = true;
        const auto unrelate = [&] {
            if (!relatedHere) return;
            CartaPorte->DocumentID = asLong(Data().ExecuteScalar("SELECT DocumentID FROM docTransport WHERE TransportID=?",
                                                                 {Variant(Frm->ID)}));
            txtDocumento->setProperty("Tag", CartaPorte->DocumentID > 0 ? QString::number(CartaPorte->DocumentID) : QString());
            RefreshDocumentoRelacionado();
        };
        if (CartaPorte->DocumentID == 0) {
            frmTimbradoSinDocAsociado dialog(window());
            dialog.exec();
            if (dialog.Cancelled) return;
            Frm->MostrarFacturarCliente = dialog.SoyFletero;
            if (dialog.optAsociacionDocumento[0]->isChecked()) {
                dialog.hide();
                BuscarDocumento(false);
                if (CartaPorte->DocumentID == 0)
                    return refuse("No se relacionó ningún documento: la carta porte quedó guardada sin timbrar.");
                stampNow = false;
            } else if (dialog.TipoDocumento == QLatin1String("Traslado")) {
                // A transfer that could not be made has said why.
                if (CrearDocumentoTraslado() <= 0) return;
            } else if (dialog.TipoDocumento == QLatin1String("Factura")) {
                if (CrearFacturaCliente() <= 0)
                    return refuse("No se guardó ninguna factura nueva: la carta porte quedó guardada sin timbrar.");
                stampNow = false;
            }
            relatedHere = true;
            RefreshDocumentoRelacionado();
        }
        const int32_t documentId = CartaPorte->DocumentID;
        if (documentId < 1) return unrelate();
        // Written as the window writes it: over the version the window holds, which then
        // holds the version written. A stamp refused after this leaves a window that saves,
        // stamps and prints as before. A write refused (its box said why, or the error that
        // escapes says it) leaves the row without the document this run related.
        bool bound = false;
        try {
            // The document's own status: it may have been stamped since the window loaded.
            if (Frm->DocTimbrado || DocTimbrado()) {
                unrelate();
                return refuseStampedSince(documentId);
            }
            bound = Frm->WriteAsWindow(Data(), [&] { return CartaPorte->Save(); });
        } catch (...) {
            unrelate();
            throw;
        }
        if (!bound) return unrelate();
        // The row holds the relation now: what the panel shows is stored.
        takeSnapshot();
        if (!stampNow) {
            saved.reset();
            corvane::Boxes::MsgBox(QString::fromUtf8("La carta porte quedó guardada y relacionada con el documento %1 (%2); "
                                                     "no se timbró todavía: para timbrarlo, use «Timbrar CFDI» otra vez.")
                                       .arg(documentId)
                                       .arg(txtDocumento->text()),
                                   corvane::vb::Information, "Timbrar CFDI");
            return;
        }
        // The stored complement is the one stamped: the save wrote it afresh, after every
        // panel of the window had written into the waybill. One with diagnostics, or none
        // at all, is never handed over.
        if (CartaPorte->Errores()->Count() > 0) {
            RefreshNumErrores();
            return refuse(kConErrores);
        }
        if (!ActualizarDocumentoTraslado(*CartaPorte, documentId)) return;
        if (TimbrarDocumentos(QString::number(documentId))) {
            saved.reset();  // stamped: what follows is the window's own save
            Frm->DocTimbrado = DocTimbrado();
            engine.SaveAndClose(Frm);
        }
    });
}

int32_t ucGeneral::CrearFacturaCliente() {
    const int32_t id = CrearFactura();
    if (id <= 0) return 0;
    CartaPorte->DocumentID = id;
    // Kept for the related-document recovery.
    txtDocumento->setProperty("Tag", QString::number(id));
    RefreshDocumentoRelacionado();
    window()->raise();
    window()->activateWindow();
    return id;
}

int32_t ucGeneral::CrearDocumentoTraslado() {
    int32_t id = 0;
    corvane::GuardedRun("CrearDocumentoTraslado", [&] {
        if (!CartaPorte) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        corvane::CorvaneLib& engine = *Engine();
        const QString caption = QString::fromUtf8("ID Módulo (Traslado)");
        int32_t module = GetCopyToModuleID(0, "CrearTrasladoModuleID", caption, 44, 0);
        if (module == 0) module = GetCopyToModuleID(0, "CrearTrasladoModuleID", caption, 44, 1);
        if (module == 0) {
            corvane::Boxes::MsgBox(QString::fromUtf8("No se encontró un módulo de traslado en el sistema"),
                                   corvane::vb::Information, "Error");
            return;
        }
        // A transfer module that names the own company as its recipient gets it; any
        // other gets the waybill's last destination that has a business entity.
        const int32_t entity = asLong(engine.getModuleParameter(module, "DocRecipient")) == 1
                                   ? engine.OwnedBusinessEntityID()
                                   : CartaPorte->Ubicaciones()->GetDestinoBusinessEntityID();
        clsDocument document;
        document.DocRecipientID = 1;
        document.DocumentTypeID = 44;
        document.ModuleID = module;
        document.DepotID = asLong(engine.DlookupValue("Value", "engModuleParameter",
                                                       "Parameterkey='DefaultDepotID' AND ModuleID=?", {Variant(module)}));
        document.BusinessEntityID = entity;
        document.DateDocument = corvane::CivilNow();
        document.Title = QString();
        document.ReceptorUsoCFDI = "P01";
        document.ExportID = kExportacionMadeHere;
        LineasDeTraslado(*CartaPorte, document);
        // A failed save has shown its own box and leaves no document.
        if (!document.Save()) return;
        CartaPorte->DocumentID = document.DocumentID;
        id = document.DocumentID;
    });
    return id;
}

}  // namespace transport
