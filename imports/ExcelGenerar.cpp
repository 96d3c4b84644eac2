// Generation from the import status list: each waybill's administrative document, then
// the waybill, then (on request) stamping of the saved documents whose waybills pass.
#include <QDateTime>
#include <QTreeWidget>

#include "BoxService.h"
#include "DocumentLinks.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "RunProgress.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"
#include "frmImportExcelStatus.h"

namespace transport {

namespace {

using corvane::Variant;

// The document lines of a transfer, one per goods line at price 0.
void lineasTraslado(clsDocument& d, const clsCartaPorte& doc) {
    d.ReceptorUsoCFDI = QStringLiteral("P01");
    for (const auto& m : *const_cast<clsCartaPorte&>(doc).Mercancias()) {
        auto line = d.DocumentItems->Add(QStringLiteral("IDNew"));
        line->ProductID = m->ProductID;
        line->ProductKey = m->ProductKey;
        line->Description = m->Descripcion;
        line->ClaveProdServ = m->BienesTransp;
        line->ClaveUnidad = m->ClaveUnidad;
        line->Unit = m->Unidad;
        line->DimensionAltura = m->DimensionAltura;
        line->DimensionAnchura = m->DimensionAnchura;
        line->DimensionLongitud = m->DimensionLongitud;
        if (!line->SetProduct()) throw corvane::RuntimeError(5, QStringLiteral("no se encontró ni creó el producto '%1'").arg(m->Descripcion));
        line->Quantity = m->Cantidad;
        line->UnitPrice = 0;
        line->Total = 0;
        line->ApplyGlobalDiscount = true;
    }
}

// An invoice keeps the workbook's lines; its first line becomes a service product.
void lineasFactura(clsDocument& d) {
    d.ReceptorUsoCFDI = QStringLiteral("G01");
    d.MetodoPago = QStringLiteral("PPD");
    d.Formapago = QStringLiteral("99");
    auto line = d.DocumentItems->Item(1);
    if (!line) throw corvane::RuntimeError(91, QStringLiteral("la factura no tiene partidas"));
    if (!line->SetProduct()) throw corvane::RuntimeError(5, QStringLiteral("no se encontró ni creó el producto '%1'").arg(line->Description));
    if (line->ProductID != 0)
        Data().ExecuteNonQuery("UPDATE orgProduct SET ProductTypeID=4 WHERE ProductID=?", {Variant(line->ProductID)});
    line->ApplyGlobalDiscount = true;
}

}  // namespace

void frmImportExcelStatus::GenerarDocumentos(bool stamp) {
    if (!cartaPortes_) return;
    int creados = 0;
    QStringList fallidos;
    QList<std::shared_ptr<clsCartaPorte>> guardados;
    const int total = lv_->topLevelItemCount();
    RunProgress progress(QStringLiteral("Generar documentos"), total);
    int restantes = 0;
    for (int i = 0; i < total; ++i) {
        QTreeWidgetItem* row = lv_->topLevelItem(i);
        progress.Step(i + 1, RunProgress::Label(i + 1, total, row->text(0)));
        if (progress.Cancelled()) {
            restantes = total - i;
            break;
        }
        const QString key = row->data(0, Qt::UserRole).toString();
        // A waybill that was not imported is never generated.
        if (fallidos_.contains(key)) {
            fallidos << row->text(0) + QStringLiteral(": ") + fallidos_.value(key);
            continue;
        }
        auto doc = cartaPortes_->Item(key);
        if (!doc) continue;
        // Never a waybill that is not bound to the host's data: its document would have no type.
        if (const QString falla = sinConciliar_.value(doc->Key); !falla.isEmpty()) {
            fallidos << row->text(0) + QStringLiteral(": ") + falla;
            continue;
        }
        QString reason;
        {
            // The boxes of a failing save wait until its transaction has ended.
            corvane::HeldBoxes held;
            try {
                // The document and its waybill are stored together or not at all.
                corvane::TransactionScope tx(Data());
                auto d = doc->Document();
                d->DateDocument = QDateTime::currentDateTime();
                if (d->DocumentTypeID == 44) lineasTraslado(*d, *doc);
                else if (d->DocumentTypeID == 5) lineasFactura(*d);
                if (!d->Save()) throw corvane::RuntimeError(0, QString());
                doc->DocumentID = d->DocumentID;
                if (!doc->Save()) throw corvane::RuntimeError(0, QString());
                tx.Commit();
            } catch (const std::exception& e) {
                reason = corvane::ErrorDescription(e);
                const QList<corvane::ShownBox> boxes = held.Held();
                if (reason.isEmpty() && !boxes.isEmpty()) reason = boxes.last().text;
                if (reason.isEmpty()) reason = QStringLiteral("error desconocido");
            }
        }
        if (!reason.isEmpty()) {
            doc->DocumentID = 0;
            fallidos << row->text(0) + QStringLiteral(": ") + reason;
            continue;
        }
        MustRefreshListFlag() = -1;
        ++creados;
        guardados << doc;
    }
    progress.Close();
    if (stamp) {
        // Only stored documents whose waybill passes its validation are stamped.
        QStringList ids;
        for (const auto& doc : *cartaPortes_) {
            if (!guardados.contains(doc)) continue;
            doc->GetXML(true);
            if (doc->Errores()->Count() == 0) ids << QString::number(doc->DocumentID);
        }
        if (!ids.isEmpty()) TimbrarDocumentos(ids.join(QLatin1Char(',')));
    }
    QString text = creados > 0 ? QString::number(creados) + QStringLiteral(" documentos creados")
                               : QStringLiteral("Ningún documento creado");
    if (creados > 0) MustRefreshListFlag() = -1;
    if (!fallidos.isEmpty()) text += QStringLiteral("\n\nNo se crearon:\n") + fallidos.join(QLatin1Char('\n'));
    if (restantes > 0)
        text += QStringLiteral("\n\nSe canceló la generación: los %1 documentos restantes de la lista no se crearon; los "
                               "creados se conservan.")
                    .arg(restantes);
    corvane::Boxes::MsgBox(text, corvane::vb::Information, QStringLiteral("Generar documentos"));
}

}  // namespace transport
