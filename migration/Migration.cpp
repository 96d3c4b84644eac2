#include "Migration.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <limits>

#include "BoxService.h"
#include "HeldBoxesTaken.h"
#include "InputRules.h"
#include "MigrationMap.h"
#include "ModuleEngine.h"
#include "RunProgress.h"
#include "StoredValues.h"
#include "clsCartaPorte.h"
#include "RowRules.h"

Q_LOGGING_CATEGORY(lcMigracion, "corvane.transport.migracion")

namespace transport {

using corvane::Variant;

void MigracionDatosCCPv1() {}

void MigracionDatosCCPv2() {
    try {
        // Without an engine this raises error 91, reported under the run's own title.
        migration::MigrationRun(*Engine()).Run();
    } catch (const std::exception& e) {
        corvane::ReportError(migration::kTitle, e);
    }
}

namespace {
// A stored value's first `most` characters: a value far past anything a waybill takes is
// never held whole by this program (the database reads it once to cut its start; counting
// its length too would read it a second time).
QString valorAddenda(corvane::DataLayer& dl, clsAddendaItems& index, int32_t owner, const QString& reference, int most) {
    const auto item = index.Item(reference);
    if (!item) return QString();
    return dl
        .ExecuteScalar("SELECT substr(Valor, 1, ?) FROM orgAddendaValor WHERE ModuleTypeID=? AND ID=? AND "
                       "AddendaDefinicionItemID=?",
                       {Variant(int32_t(most)), Variant(int32_t(item->ModuleTypeID)), Variant(owner),
                        Variant(item->AddendaDefinicionItemID)})
        .text();
}
// Whose value a field of the model is, by the module type it is stored under.
migration::Owner ownerOfModule(int moduleType) {
    switch (moduleType) {
        case 2: return migration::Owner::Document;
        case 3: return migration::Owner::Product;
        case 4: return migration::Owner::Line;
        case 6: return migration::Owner::Vehicle;
        default: return migration::Owner::None;
    }
}
}  // namespace

QString GetValorAddenda(clsAddendaItems& index, int32_t owner, const QString& reference) {
    if (!index.Item(reference)) return QString();
    return valorAddenda(Data(), index, owner, reference, std::numeric_limits<int32_t>::max());
}

namespace migration {

corvane::DataLayer& MigrationRun::dl() {
    if (!engine_.dataLayer()) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return *engine_.dataLayer();
}

QString MigrationRun::Valor(int32_t owner, const QString& reference, const QString& satField) {
    if (!index_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    // One character past the longest text read tells a value longer still.
    const QString start = valorAddenda(dl(), *index_, owner, reference, kLongestStoredText + 1);
    if (start.isEmpty()) return start;
    const QString field = AddendaField(reference, ownerOfModule(index_->Item(reference)->ModuleTypeID), owner);
    if (corvane::CharacterCount(start) > kLongestStoredText) RefuseLength(start, -1, field, satField);
    return ReadText(Variant(start), field, satField);
}

void MigrationRun::Named(const QString& table, int32_t id) {
    const QPair<QString, int32_t> row{table, id};
    if (!named_.contains(row)) named_ << row;
}

// Claimed like the deleted document: named on purpose, as the addenda kept them.
void MigrationRun::claimDeletedNamed() {
    for (const auto& [table, id] : named_) {
        const QString key = corvane::RowRules::VersionedKey(table);
        if (key.isEmpty()) continue;
        // The table's name and key come from the run's own list and the rules' table.
        if (!dl().ExecuteScalar("SELECT DeletedOn FROM " + table + " WHERE " + key + "=?", {Variant(id)}).isNull())
            corvane::ClaimRow(dl(), table, id);
    }
}

bool MigrationRun::addendaField(const QString& field) const {
    if (!index_) return false;
    // A field of the addenda is named by its reference, with whose value it is when that is
    // not the document's (AddendaField): "PesoEnKg de la partida 12".
    static const QRegularExpression owned(
        QStringLiteral("^(.+) (?:del producto|de la partida|del vehículo|de la empresa|del contacto) -?\\d+$"));
    const QRegularExpressionMatch m = owned.match(field);
    return index_->Item(m.hasMatch() ? m.captured(1) : field) != nullptr;
}

void MigrationRun::Note(const QString& text) {
    const QString line = "Documento " + QString::number(current_) + ": " + text;
    notes_ << line;
    qCWarning(lcMigracion).noquote() << line;
}

QString MigrationRun::now() const {
    return engine_.dataLayer()->DBEngine() == corvane::DataLayer::kDBEngineAccess ? "Now()" : "GetDate()";
}

void MigrationRun::OpenModel(int32_t modelId) {
    model_ = modelId;
    index_ = std::make_unique<clsAddendaItems>();
    corvane::RecordsetPtr rs =
        dl().GetRecordset("SELECT * FROM engAddendaDefinicionItem WHERE AddendaDefinicionID=" + QString::number(model_));
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString reference = rs->Value("Referencia").text();
        if (reference.isEmpty()) continue;
        // A reference held twice is the duplicate-key error: the model is ambiguous.
        auto entry = index_->Add(reference);
        entry->AddendaDefinicionItemID =
            ReadWhole(rs->Value("AddendaDefinicionItemID"), "engAddendaDefinicionItem.AddendaDefinicionItemID");
        entry->ModuleTypeID =
            int16_t(ReadWhole(rs->Value("ModuleTypeID"), "engAddendaDefinicionItem.ModuleTypeID (" + reference + ")"));
    }
    dl().Dispose(rs);
}

QList<int32_t> MigrationRun::documents() {
    corvane::RecordsetPtr rs = dl().GetRecordset(
        "SELECT orgAddendaValor.ID AS DocumentID"
        " FROM engAddendaDefinicionItem INNER JOIN orgAddendaValor ON engAddendaDefinicionItem.AddendaDefinicionItemID "
        "= orgAddendaValor.AddendaDefinicionItemID"
        " Where engAddendaDefinicionItem.ModuleTypeID = 2 AND engAddendaDefinicionItem.AddendaDefinicionID = " +
        QString::number(model_) + " AND orgAddendaValor.ID in(SELECT documentID from docDocument)" +
        " GROUP BY orgAddendaValor.ID");
    QList<int32_t> ids;
    for (; !rs->Eof(); rs->MoveNext()) ids << ReadWhole(rs->Value("DocumentID"), "orgAddendaValor.ID");
    dl().Dispose(rs);
    return ids;
}

MigrationRun::Existing MigrationRun::existing(int32_t documentId) {
    const Variant id(documentId);
    // The run's own waybills carry the model they came from, deleted ones included (the run
    // marks the waybills of deleted commercial documents deleted too).
    if (dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport WHERE DocumentID=? AND MigracionAddendaDefinicionID "
                           "IS NOT NULL",
                           {id})
            .toLong() > 0)
        return {true, 0};
    // Any other live waybill of the document was made otherwise.
    const Variant other = dl().ExecuteScalar(
        "SELECT MIN(TransportID) FROM docTransport WHERE DocumentID=? AND DeletedOn IS NULL", {id});
    return {false, other.isNull() ? 0 : other.toLong()};
}

void MigrationRun::fill(clsCartaPorte& doc) {
    MigrarEncabezado(*this, doc);
    MigrarUbicacion(*this, doc, false);
    MigrarUbicacion(*this, doc, true);
    MigrarMercancias(*this, doc);
    MigrarAutotransporte(*this, doc);
    MigrarFiguras(*this, doc);
}

// Only the waybill just made: another one of the document keeps its own deletion.
void MigrationRun::markDeleted(int32_t documentId, int32_t transportId) {
    const QString criteria = "DocumentID=" + QString::number(documentId);
    const QString deletedOn = dl().Dlookup("DeletedOn", "docDocument", criteria).text();
    if (deletedOn.isEmpty()) return;
    const int32_t deletedBy =
        ReadWhole(engine_.DlookupValue("DeletedBy", "docDocument", criteria), "docDocument.DeletedBy (" + criteria + ")");
    const QDateTime on = ReadDate(Variant(deletedOn), "docDocument.DeletedOn (" + criteria + ")");
    dl().ExecuteNonQuery("UPDATE docTransport SET DeletedOn='" + corvane::DateToSql(on) +
                         "', DeletedBy=" + QString::number(deletedBy) + " WHERE TransportID=" +
                         QString::number(transportId));
}

void MigrationRun::softDeleteConsignmentLines(int32_t documentId) {
    const QString id = QString::number(documentId);
    if (ReadWhole(engine_.DlookupValue("DocumentTypeID", "docDocument", "DocumentID=" + id),
                  "docDocument.DocumentTypeID (DocumentID=" + id + ")") != 5)
        return;
    // A stamped document's lines stay as its CFDI has them.
    if (corvane::DocumentStamped(dl(), documentId)) return;
    corvane::ClaimRow(dl(), QStringLiteral("docDocument"), documentId);
    // Lines deleted before keep who deleted them and when.
    dl().ExecuteNonQuery("UPDATE docDocumentItem SET DeletedOn=" + now() +
                         ", DeletedBy=-1 WHERE IsConsignmentNote<>0 and DeletedOn IS NULL and DocumentID=" + id);
}

void MigrationRun::migrateDocument(int32_t documentId) {
    current_ = documentId;
    named_.clear();
    QStringList reasons;
    // What the steps say when they fail is told with the document, once, at the run's end.
    corvane::HeldBoxes held;
    try {
        corvane::TransactionScope tx(dl());
        // Looked up under the write lock: a migration running elsewhere at the same time
        // cannot save this document's waybill between the look and the save.
        const Existing found = existing(documentId);
        if (found.byTheRun) {
            migratedBefore_ << documentId;
            return;
        }
        if (found.other > 0) {
            skipped_ << documentId;
            recordSkipped(documentId, found.other);
            tx.Commit();
            return;
        }
        // The waybill of a deleted document is kept, deleted with it: the document is named
        // on purpose.
        // So is a stamped one: its one waybill is added under its claim.
        if (!dl().Dlookup("DeletedOn", "docDocument", "DocumentID=?", {Variant(documentId)}).text().isEmpty() ||
            corvane::DocumentStamped(dl(), documentId))
            corvane::ClaimRow(dl(), QStringLiteral("docDocument"), documentId);
        auto doc = std::make_shared<clsCartaPorte>();
        doc->DocumentID = documentId;
        fill(*doc);
        claimDeletedNamed();
        // Both say why when they fail (held above); the document is then left as it was.
        if (doc->ReconstituirDatosFaltante() && doc->Save()) {
            dl().ExecuteNonQuery("UPDATE docTransport SET MigracionAddendaDefinicionID=? WHERE TransportID=?",
                                 {Variant(model_), Variant(doc->TransportID)});
            markDeleted(documentId, doc->TransportID);
            softDeleteConsignmentLines(documentId);
            // Skipped or failed in an earlier run: off the lists.
            dl().ExecuteNonQuery("DELETE FROM docTransportMigracionOmitido WHERE DocumentID=?", {Variant(documentId)});
            if (dl().TableExists("docTransportMigracionFallido"))
                dl().ExecuteNonQuery("DELETE FROM docTransportMigracionFallido WHERE DocumentID=?", {Variant(documentId)});
            tx.Commit();
            migrated_ << documentId;
            return;
        }
    } catch (const StoredValueRefused& e) {
        reasons << corvane::ErrorDescription(e);
        // No window edits the stored addenda values: the clerk is told what can be done instead.
        if (addendaField(e.field))
            reasons << QStringLiteral("Ese valor es de los datos de addenda guardados, que ninguna ventana del programa "
                                      "cambia: mientras siga así, el documento no se migra. Para que el documento tenga "
                                      "su carta porte, captúrela en «Transporte» y relaciónela con él (la migración "
                                      "entonces lo deja de lado), o pida a soporte técnico que corrija el valor guardado; "
                                      "corregido, el documento se migrará al siguiente inicio.");
    } catch (const std::exception& e) {
        reasons << corvane::ErrorDescription(e);
    }
    QStringList said;  // the steps' boxes, in order, before the error that ended the attempt
    for (const corvane::ShownBox& b : corvane::TakeHeld(held))
        said << (b.title.isEmpty() ? QString() : "[" + b.title + "] ") + b.text.trimmed();
    reasons = said + reasons;
    failed_ << documentId;
    QString reason = reasons.join(" ").trimmed();
    if (reason.isEmpty()) reason = QStringLiteral("no se pudo guardar su carta porte.");
    qCWarning(lcMigracion).noquote() << "No se migró el documento" << documentId << ":" << reason;
    recordFailed(documentId, reason);
}

// Kept with its reason; told again only when the reason is another.
void MigrationRun::recordFailed(int32_t documentId, const QString& reason) {
    if (!dl().TableExists("docTransportMigracionFallido")) return;
    const Variant doc(documentId), why(reason);
    corvane::TransactionScope tx(dl());
    dl().ExecuteNonQuery("UPDATE docTransportMigracionFallido SET Reason=?, RecordedOn=" + now() +
                             ", ShownOn=NULL, ShownBy=NULL WHERE DocumentID=? AND Reason IS NOT ?",
                         {why, doc, why});
    dl().ExecuteNonQuery("INSERT INTO docTransportMigracionFallido (DocumentID, AddendaDefinicionID, Reason, RecordedOn) "
                         "SELECT ?, ?, ?, " +
                             now() + " WHERE NOT EXISTS (SELECT 1 FROM docTransportMigracionFallido WHERE DocumentID=?)",
                         {doc, Variant(model_), why, doc});
    tx.Commit();
}

// The failed documents not told of yet with their present reason, each with what marks it
// told (its reason as read). Any user is told: the clerk can mend what the reason names.
QStringList MigrationRun::failedToTell(Told& read) {
    QStringList lines;
    if (!dl().TableExists("docTransportMigracionFallido")) return lines;
    corvane::RecordsetPtr rs = dl().GetRecordset(
        "SELECT DocumentID, Reason FROM docTransportMigracionFallido WHERE ShownOn IS NULL AND AddendaDefinicionID=? "
        "ORDER BY DocumentID",
        true, {Variant(model_)});
    for (; !rs->Eof(); rs->MoveNext()) {
        QString reason = rs->Value("Reason").text().trimmed();
        read.failed.push_back({int32_t(rs->Value("DocumentID").toLong()), rs->Value("Reason").text()});
        if (!reason.endsWith('.')) reason += '.';
        lines << "No se migró el documento " + rs->Value("DocumentID").text() + " (sus datos de addenda «" + kModelName +
                     "»): " + reason;
    }
    dl().Dispose(rs);
    return lines;
}

// The list keeps the waybill that stands in the way now, which may have changed since the
// document was first listed; whether an administrator was told stays as it was.
void MigrationRun::recordSkipped(int32_t documentId, int32_t transportId) {
    const Variant doc(documentId), other(transportId);
    dl().ExecuteNonQuery("UPDATE docTransportMigracionOmitido SET TransportID=? WHERE DocumentID=?", {other, doc});
    dl().ExecuteNonQuery("INSERT INTO docTransportMigracionOmitido (DocumentID, AddendaDefinicionID, TransportID, "
                         "RecordedOn) SELECT ?, ?, ?, " +
                             now() + " WHERE NOT EXISTS (SELECT 1 FROM docTransportMigracionOmitido WHERE DocumentID=?)",
                         {doc, Variant(model_), other, doc});
}

// The skipped documents no administrator has been told of yet (a document is told once, whichever
// waybill stands in its way). Only an administrator can act on them (delete the waybill made
// otherwise), so a clerk is not told at all; and each is told once, not at every start.
QStringList MigrationRun::skippedToTell(Told& read) {
    QStringList lines;
    if (engine_.GroupID() != 1) return lines;
    corvane::RecordsetPtr rs = dl().GetRecordset(
        "SELECT DocumentID, TransportID FROM docTransportMigracionOmitido WHERE ShownOn IS NULL AND "
        "AddendaDefinicionID=? ORDER BY DocumentID",
        true, {Variant(model_)});
    for (; !rs->Eof(); rs->MoveNext()) {
        read.skipped.push_back(int32_t(rs->Value("DocumentID").toLong()));
        lines << "El documento " + rs->Value("DocumentID").text() + " ya tiene el transporte " +
                     rs->Value("TransportID").text() + ", que no creó la migración: no se migró, para no duplicarlo.";
    }
    dl().Dispose(rs);
    return lines;
}

// Marks told what the box that was closed said: the rows as they were read, not one listed or
// given another reason meanwhile, which the next box tells.
void MigrationRun::markTold(const Told& read) {
    const Variant by(int32_t(engine_.UserID()));
    corvane::TransactionScope tx(dl());
    for (const auto& [document, reason] : read.failed)
        dl().ExecuteNonQuery("UPDATE docTransportMigracionFallido SET ShownOn=" + now() +
                                 ", ShownBy=? WHERE ShownOn IS NULL AND DocumentID=? AND IFNULL(Reason, '')=?",
                             {by, Variant(document), Variant(reason)});
    for (const int32_t document : read.skipped)
        dl().ExecuteNonQuery("UPDATE docTransportMigracionOmitido SET ShownOn=" + now() +
                                 ", ShownBy=? WHERE ShownOn IS NULL AND DocumentID=?",
                             {by, Variant(document)});
    tx.Commit();
}

// One box at the end names every document that failed and every skipped one not told yet,
// marked told once the box is closed: a start ended while it is on screen tells it again.
void MigrationRun::reportPending() {
    QStringList parts;
    Told read;
    const QStringList failed = failedToTell(read);
    if (!failed.isEmpty())
        parts << failed.join("\n") +
                     "\n\nSus datos de addenda se conservan y cada inicio del programa intenta migrarlos de nuevo, sin "
                     "volver a avisar mientras el motivo sea el mismo. Un motivo que nombra un registro con ventana "
                     "propia (una empresa, un contacto, un vehículo, un producto o el documento) se corrige en esa "
                     "ventana, y el documento se migrará al siguiente inicio; la lista de documentos no migrados está en "
                     "la tabla docTransportMigracionFallido.";
    const QStringList skipped = skippedToTell(read);
    if (!skipped.isEmpty())
        parts << skipped.join("\n") +
                     "\n\nQuedan en la lista de documentos omitidos por la migración (tabla "
                     "docTransportMigracionOmitido) y este aviso no se repetirá. Si el documento debe tener el "
                     "transporte de la migración, elimine el otro transporte y se migrará al siguiente inicio; si no, "
                     "no hace falta nada: sus datos de addenda se conservan sin usarse.";
    if (parts.isEmpty()) return;
    corvane::Boxes::MsgBox(parts.join("\n\n"), corvane::vb::Information, kTitle);
    markTold(read);
}

void MigrationRun::retireModel() {
    dl().ExecuteNonQuery("UPDATE engAddendaDefinicion SET DeletedOn=" + now() +
                         ", DeletedBy=-1 WHERE AddendaDefinicionID=" + QString::number(model_));
    retired_ = true;
}

bool MigrationRun::Run() {
    return corvane::GuardedRun(kTitle, [&] {
        const int32_t model = ReadWhole(engine_.DlookupValue("AddendaDefinicionID", "engAddendaDefinicion",
                                                             "DeletedOn is Null AND NombreModelo='" + kModelName + "'"),
                                        "engAddendaDefinicion.AddendaDefinicionID");
        if (model < 1) return;
        OpenModel(model);
        const QList<int32_t> ids = documents();
        RunProgress progress(QStringLiteral("Migración de cartas porte"), int(ids.size()));
        for (int n = 1; n <= ids.size(); ++n) {
            progress.Step(n, RunProgress::Label(n, int(ids.size()), "documento " + QString::number(ids[n - 1])));
            if (progress.Cancelled()) {
                cancelled_ = true;
                break;
            }
            migrateDocument(ids[n - 1]);
        }
        progress.Close();
        current_ = 0;
        if (cancelled_) {
            // The model stays active: the next migration takes up the documents not reached.
            corvane::Boxes::MsgBox(QStringLiteral("Se canceló la migración después de %1 de %2 documentos. Los "
                                                  "transportes ya migrados se conservan; los demás se migrarán en la "
                                                  "siguiente migración.")
                                       .arg(migrated_.size() + migratedBefore_.size() + skipped_.size() + failed_.size())
                                       .arg(ids.size()),
                                   corvane::vb::Information, kTitle);
            reportPending();
            return;
        }
        // Retired only when nothing is left: a later run picks up the documents that failed
        // or were skipped.
        if (failed_.isEmpty() && skipped_.isEmpty()) retireModel();
        reportPending();
    });
}

}  // namespace migration
}  // namespace transport
