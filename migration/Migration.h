#pragma once
// Carries the road waybills that earlier versions kept as values of the host's addenda
// model "Carta Porte Autotransporte Federal" over to transport documents, one per
// commercial document, and then retires the model.
//
// Each document is migrated in its own transaction: it is filled, reconciled with the
// master data, saved, marked deleted when its commercial document is, and an invoice's
// consignment-note lines are soft-deleted, all or nothing. The waybills the run creates
// are marked with the model: a document migrated by an earlier run is passed over, so a
// run after a partial one neither duplicates waybills nor strips invoices of their lines.
// The waybill is carried over as the addenda kept it: the companies, contacts, vehicles and
// products it names are named still when they were deleted since (claimed in the
// document's transaction, as the deleted document itself is, so that the rule against new
// references to deleted rows lets them through on purpose).
// A document that has a waybill made otherwise is skipped and listed in
// docTransportMigracionOmitido, and one that fails is left as it was and listed in
// docTransportMigracionFallido with its reason; the run goes on and names in one box at
// its end the failed ones not told of yet with that reason (told once, with what the
// clerk can do, not at every start), and the skipped ones no administrator has been told
// of (an administrator is told each once; a clerk, who cannot act on them, is not). The
// model stays active until every document has migrated.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "CorvaneLib.h"
#include "clsAddendaItems.h"

namespace transport {

class clsCartaPorte;

void MigracionDatosCCPv1();
void MigracionDatosCCPv2();

// The stored value of one field of the model for one owner record: empty text when the
// index has no field of that reference or nothing is stored.
QString GetValorAddenda(clsAddendaItems& index, int32_t owner, const QString& reference);

namespace migration {

inline const QString kTitle = QStringLiteral("MigracionDatosCCPv2");
inline const QString kModelName = QStringLiteral("Carta Porte Autotransporte Federal");

class MigrationRun {
public:
    explicit MigrationRun(corvane::CorvaneLib& engine) : engine_(engine) {}

    // The whole run. A failure outside a document ends it with the box titled kTitle, and
    // the result is false; a failed document does not end it.
    bool Run();

    // Takes the model and builds its field index: one entry per field with a reference,
    // filed under the reference (a reference held twice is the duplicate-key error).
    void OpenModel(int32_t modelId);

    corvane::CorvaneLib& engine() { return engine_; }
    corvane::DataLayer& dl();
    // GetValorAddenda on the run's field index, held to the SAT type of `satField` (none:
    // to the longest text any waybill value takes): a longer value fails the document naming
    // it and its length, read no further than that bound.
    QString Valor(int32_t owner, const QString& reference, const QString& satField = QString());
    // Host data the migration read around (a Null where a value belongs), for the log.
    void Note(const QString& text);
    int32_t CurrentDocument() const { return current_; }
    // A host row the current document's addenda names (a company, contact, vehicle or
    // product): one deleted since is named on purpose.
    void Named(const QString& table, int32_t id);

    // What the run did.
    int32_t ModelID() const { return model_; }
    const QList<int32_t>& Migrated() const { return migrated_; }
    // Migrated by an earlier run: passed over without a word.
    const QList<int32_t>& MigratedBefore() const { return migratedBefore_; }
    // Holding a waybill the migration did not create: not migrated, and reported.
    const QList<int32_t>& Skipped() const { return skipped_; }
    const QList<int32_t>& Failed() const { return failed_; }
    const QStringList& Notes() const { return notes_; }
    bool Retired() const { return retired_; }
    bool Cancelled() const { return cancelled_; }  // the user stopped the run between documents

private:
    struct Existing {
        bool byTheRun = false;  // a waybill this migration made, in this run or before
        int32_t other = 0;      // the first live waybill made otherwise
    };
    QList<int32_t> documents();
    Existing existing(int32_t documentId);
    void migrateDocument(int32_t documentId);
    void recordSkipped(int32_t documentId, int32_t transportId);
    void claimDeletedNamed();
    // Whether a refused value's field (as StoredValues names it) is a value of the addenda.
    bool addendaField(const QString& field) const;
    void recordFailed(int32_t documentId, const QString& reason);
    // What a box of the failed and skipped documents read: each row as it was read.
    struct Told {
        QList<QPair<int32_t, QString>> failed;   // document, reason
        QList<int32_t> skipped;                  // document
    };
    QStringList failedToTell(Told& read);
    QStringList skippedToTell(Told& read);
    void markTold(const Told& read);
    void reportPending();
    void fill(clsCartaPorte& doc);
    void markDeleted(int32_t documentId, int32_t transportId);
    void softDeleteConsignmentLines(int32_t documentId);
    void retireModel();
    QString now() const;

    corvane::CorvaneLib& engine_;
    std::unique_ptr<clsAddendaItems> index_;
    int32_t model_ = 0;
    int32_t current_ = 0;
    QList<int32_t> migrated_, migratedBefore_, skipped_, failed_;
    QStringList notes_;
    QList<QPair<QString, int32_t>> named_;  // the current document's host rows
    bool retired_ = false;
    bool cancelled_ = false;
};

}  // namespace migration
}  // namespace transport
