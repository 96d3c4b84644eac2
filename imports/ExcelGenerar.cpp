// Generation from the import status list: each waybill's administrative document, then
// the waybill, then (on request) stamping of the saved documents whose waybills pass.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTreeWidget>
#include <optional>

#include "BatchTransaction.h"
#include "BoxService.h"
#include "DocumentLinks.h"
#include "ExcelGenerados.h"
#include "ExcelImport.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "RunProgress.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"
#include "frmImportExcelStatus.h"
#include "RowRules.h"

namespace transport {

namespace {

using corvane::Variant;

// The most records one commit stores; the time between the run's steps commits sooner.
constexpr int kRegistrosPorLote = 200;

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
        // The line says the goods' unit, as the complement does (its CFDI concept's Unidad);
        // the product's only for goods that state none.
        if (!m->Unidad.trimmed().isEmpty()) line->Unit = m->Unidad;
        line->Quantity = m->Cantidad;
        line->UnitPrice = 0;
        line->Total = 0;
        line->ApplyGlobalDiscount = true;
    }
}

// An invoice keeps the workbook's lines, each billing the clerk's service the import found
// for it at that service's taxes.
void lineasFactura(clsDocument& d) {
    d.ReceptorUsoCFDI = QStringLiteral("G01");
    d.MetodoPago = QStringLiteral("PPD");
    d.Formapago = QStringLiteral("99");
    if (d.DocumentItems->Count() == 0) throw corvane::RuntimeError(91, QStringLiteral("la factura no tiene partidas"));
    for (const auto& line : *d.DocumentItems) {
        if (!line->SetProduct())
            throw corvane::RuntimeError(5, QStringLiteral("no se encontró ni creó el producto '%1'").arg(line->Description));
        line->ApplyGlobalDiscount = true;
    }
}

}  // namespace

bool excel::GuardarDocumento(clsDocument& d, clsCartaPorte& doc) {
    d.DateDocument = corvane::CivilNow();
    if (d.DocumentTypeID == 44) lineasTraslado(d, doc);
    else if (d.DocumentTypeID == 5) lineasFactura(d);
    if (!d.Save()) return false;
    doc.DocumentID = d.DocumentID;
    return true;
}

// Asks before generating again records that made documents that still stand (named
// with them); nothing waits for a person while a transaction is open. The answer: 1
// generate them again, 2 only the others, 0 nothing at all. The box service cuts the
// list to what fits the screen.
int frmImportExcelStatus::preguntarGenerados(const QStringList& ya, int nuevos) const {
    const QString text = QStringLiteral("Del libro '%1' ya se generaron %2 de estos registros, con los documentos:\n%3\n\n"
                                        "Generarlos de nuevo crea otro documento y otra carta porte por cada uno.")
                             .arg(libro_)
                             .arg(ya.size())
                             .arg(ya.join(QLatin1Char('\n')));
    QStringList buttons{QStringLiteral("Generarlos de nuevo")};
    if (nuevos > 0) buttons << QStringLiteral("Generar sólo los demás (%1)").arg(nuevos);
    buttons << QStringLiteral("Cancelar");
    const int answer = corvane::Boxes::MsgBoxButtons(text, buttons, corvane::vb::Question, QStringLiteral("Generar documentos"));
    if (answer == 1) return 1;
    return nuevos > 0 && answer == 2 ? 2 : 0;
}

bool frmImportExcelStatus::GenerarDocumentos(bool stamp) {
    if (!cartaPortes_) return true;
    const int total = lv_->topLevelItemCount();
    // The records that may be generated, and which of them some session generated already.
    auto generable = [this](const QString& key) { return !fallidos_.contains(key) && sinConciliar_.value(key).isEmpty(); };
    QList<QByteArray> huellas;
    for (int i = 0; i < total; ++i)
        if (const QString key = lv_->topLevelItem(i)->data(0, Qt::UserRole).toString(); generable(key))
            if (const QByteArray h = huellas_.value(key); !h.isEmpty()) huellas << h;
    const QHash<QByteArray, excel::RegistroGenerado> previos = excel::RegistrosGenerados(huellas);
    QStringList ya;
    for (int i = 0; i < total; ++i) {
        QTreeWidgetItem* row = lv_->topLevelItem(i);
        const QString key = row->data(0, Qt::UserRole).toString();
        const excel::RegistroGenerado previo = previos.value(huellas_.value(key));
        if (generable(key) && previo.vigente) ya << row->text(0) + QStringLiteral(": ") + previo.documento;
    }
    bool deNuevo = false;
    if (!ya.isEmpty()) {
        const int answer = preguntarGenerados(ya, huellas.size() - int(ya.size()));
        if (answer == 0) return false;
        deNuevo = answer == 1;
    }

    int creados = 0;
    QStringList fallidos, omitidos;
    QHash<const clsCartaPorte*, QString> guardados;  // each stored, with its row's name
    RunProgress progress(QStringLiteral("Generar documentos"), total);
    int restantes = 0;
    // The records are stored some at a time: each in a savepoint of its own inside the
    // batch's transaction (a failing one undoes only its own rows), each with its mark, so
    // a run cut short leaves every record stored whole or not at all; a commit for every
    // record waited for the disk each time. The batch is committed before the run gives
    // way (a few times a second), when it is full, and after a record fails. Its boxes
    // wait for its commit; a commit that fails loses its records, reported as not made.
    std::optional<corvane::HeldBoxes> cajasLote;
    BatchTransaction lote(Data(), kRegistrosPorLote);
    QList<std::pair<QString, clsCartaPorte*>> enLote;
    auto cerrarLote = [&] {
        try {
            lote.Commit();
        } catch (const std::exception& e) {
            for (const auto& [fila, doc] : enLote) {
                doc->DocumentID = 0;
                guardados.remove(doc);
                --creados;
                fallidos << fila + QStringLiteral(": ") + corvane::ErrorDescription(e);
            }
        }
        enLote.clear();
        cajasLote.reset();
        // What this run's own saves wrote: the kept complements read nothing of it but the
        // addresses, which each save reads again (a waybill's save drops its kept one then).
        if (revisado_) revisado_ = Data().Stamp();
    };
    progress.BeforeGivingWay(cerrarLote);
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
        const QByteArray huella = huellas_.value(key);
        const excel::RegistroGenerado previo = previos.value(huella);
        if (previo.vigente && !deNuevo) {
            omitidos << row->text(0) + QStringLiteral(": ") + previo.documento;
            continue;
        }
        // The round this generation stores the record in; another session storing the
        // same round first has generated it.
        const int ronda = previo.round + 1;
        QString reason, otraSesion;
        {
            // The boxes of a failing save wait until its transaction has ended.
            corvane::HeldBoxes held;
            try {
                if (!cajasLote) cajasLote.emplace();
                // Anything else written since (another window, another session) lets every
                // kept complement go: the saves write theirs afresh.
                if (Data().TransactionDepth() == 0) soloLoRevisado();
                lote.Begin();
                // The document, its waybill and the record's mark are stored together or not at all.
                corvane::TransactionScope tx(Data());
                if (!huella.isEmpty()) {
                    if (const excel::RegistroGenerado otro = excel::RegistroDeRonda(huella, ronda); otro.round > 0) {
                        otraSesion = otro.documento;
                        throw corvane::RuntimeError(0, QString());
                    }
                }
                auto d = doc->Document();
                if (!excel::GuardarDocumento(*d, *doc)) throw corvane::RuntimeError(0, QString());
                if (!doc->Save()) throw corvane::RuntimeError(0, QString());
                if (!huella.isEmpty()) excel::AnotarRegistro(huella, ronda, d->DocumentID, libro_, row->text(0));
                tx.Commit();
            } catch (const std::exception& e) {
                reason = corvane::ErrorDescription(e);
                const QList<corvane::ShownBox> boxes = held.Held();
                if (reason.isEmpty() && !boxes.isEmpty()) reason = boxes.last().text;
                if (reason.isEmpty()) reason = QStringLiteral("error desconocido");
            }
        }
        if (!otraSesion.isEmpty()) {
            doc->DocumentID = 0;
            omitidos << row->text(0) + QStringLiteral(": ") + otraSesion + QStringLiteral(", generado por otra sesión");
            continue;
        }
        if (!reason.isEmpty()) {
            // A failure the store could not undo alone (a full disk) may have undone the
            // batch: what it holds is committed, or reported, before this record.
            cerrarLote();
            doc->DocumentID = 0;
            fallidos << row->text(0) + QStringLiteral(": ") + reason;
            continue;
        }
        MustRefreshListFlag() = -1;
        ++creados;
        guardados.insert(doc.get(), row->text(0));
        enLote.append({row->text(0), doc.get()});
        if (lote.Done()) cerrarLote();
    }
    cerrarLote();
    progress.BeforeGivingWay(nullptr);
    progress.Close();
    // Each stored document is stamped or refused on its own, and each refusal named with
    // its row and its reason.
    QStringList noTimbrados;
    int timbrados = 0;
    if (stamp) {
        // Only stored documents whose waybill passes its validation are stamped.
        QStringList ids;
        QHash<int32_t, QString> filas;
        for (const auto& doc : *cartaPortes_) {
            const auto fila = guardados.constFind(doc.get());
            if (fila == guardados.cend()) continue;
            doc->GetXML(true);
            if (const int errores = doc->Errores()->Count(); errores > 0) {
                noTimbrados << *fila + QStringLiteral(": la carta porte tiene %1 error(es) («Mostrar errores»); corríjala "
                                                      "y timbre el documento desde ella")
                                           .arg(errores);
                continue;
            }
            ids << QString::number(doc->DocumentID);
            filas.insert(doc->DocumentID, *fila);
        }
        // Said in place of the stamp's "No se guardó nada", and read on with what follows it
        // ("…del timbrado; resuélvalo…").
        const QString guardados =
            QStringLiteral("Los documentos generados quedaron guardados, pero no se timbró ninguno ni se guardó nada más");
        const corvane::SavedBefore saved(guardados);
        StampOutcome outcome;
        if (!ids.isEmpty()) TimbrarDocumentos(ids.join(QLatin1Char(',')), &outcome);
        timbrados = int(outcome.stamped.size());
        QSet<int32_t> dichos(outcome.stamped.cbegin(), outcome.stamped.cend());
        for (const auto& r : outcome.refused) {
            noTimbrados << filas.value(r.DocumentID) + QStringLiteral(": ") + r.Reason;
            dichos.insert(r.DocumentID);
        }
        // A failure that stopped the list at a document is told with that document's row, as
        // the others are named, and the rest say where it stopped. One of the whole list (the
        // company's data, the folder) was told in its own box.
        const QString parada = filas.value(outcome.stopped.DocumentID);
        for (const QString& id : ids) {
            if (dichos.contains(id.toInt())) continue;
            if (id.toInt() == outcome.stopped.DocumentID)
                noTimbrados << parada + QStringLiteral(": ") + corvane::InPlaceOfNothingSaved(outcome.stopped.Reason, guardados);
            else if (!parada.isEmpty())
                noTimbrados << filas.value(id.toInt()) + QStringLiteral(": no se timbró; el timbrado se detuvo en ") + parada;
            else
                noTimbrados << filas.value(id.toInt()) + QStringLiteral(": no se timbró; el aviso de timbrado dice por qué");
        }
    }
    QString text = creados > 0 ? QString::number(creados) + QStringLiteral(" documentos creados")
                               : QStringLiteral("Ningún documento creado");
    if (stamp && creados > 0) text += QStringLiteral("; timbrados: %1 de %2").arg(timbrados).arg(creados);
    if (creados > 0) MustRefreshListFlag() = -1;
    if (!omitidos.isEmpty())
        text += QStringLiteral("\n\nYa generados, no se crearon de nuevo:\n") + omitidos.join(QLatin1Char('\n'));
    if (!fallidos.isEmpty()) text += QStringLiteral("\n\nNo se crearon:\n") + fallidos.join(QLatin1Char('\n'));
    if (!noTimbrados.isEmpty()) text += QStringLiteral("\n\nNo se timbraron:\n") + noTimbrados.join(QLatin1Char('\n'));
    if (restantes > 0)
        text += QStringLiteral("\n\nSe canceló la generación: los %1 documentos restantes de la lista no se crearon; los "
                               "creados se conservan.")
                    .arg(restantes);
    corvane::Boxes::MsgBox(text, corvane::vb::Information, QStringLiteral("Generar documentos"));
    return true;
}

}  // namespace transport
