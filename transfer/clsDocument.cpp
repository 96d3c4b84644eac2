// Writing a new host commercial document: series and folio, customer defaults, the
// header, CFDI and line rows, and the host's recalculation, in one transaction.
#include "clsDocument.h"

#include <QScopeGuard>
#include <array>
#include <optional>

#include "RowRules.h"

#include "AddressRows.h"
#include "BoxService.h"
#include "HostServices.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "ReconcileRows.h"

namespace transport {

using corvane::Variant;
using reconcile::Rows;

namespace {

// The currency used when none is set. Any other currency has its rate looked up for the current
// time.
constexpr int16_t kBaseCurrency = 3;

template <class T>
std::shared_ptr<T> CreateService(const QString& progId) {
    auto service = corvane::ObjectRegistry::CreateAs<T>(progId);
    if (!service) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
    service->SetCorvaneLib(Engine());
    return service;
}

// True only for a value that is set, not null and with non-empty text. It keeps optional date
// columns unwritten instead of written empty.
bool HoldsValue(const Variant& v) { return !v.isEmpty() && !v.isNull() && !v.text().isEmpty(); }

// A customer deleted since it was chosen (a workbook's list generated later, say) is never
// written into a new document: the clerk is told which one.
void refuseDeletedCustomer(int32_t entity) {
    // A customer identifier of 0 or less is not checked. The query returns a row only for a
    // deleted entity, so a live or missing one gives null and passes.
    if (entity <= 0) return;
    const Variant name = Data().ExecuteScalar(
        "SELECT IFNULL(OfficialName, '') FROM orgBusinessEntity WHERE BusinessEntityID=? AND DeletedOn is not Null", {entity});
    if (name.isNull() || name.isEmpty()) return;
    // A blank official name falls back to the entity's identifier in the message.
    const QString shown = name.text().simplified();
    throw corvane::RuntimeError(corvane::RuntimeError::InvalidProcedureCall,
                                QStringLiteral("El cliente «%1» se eliminó en «Empresas»; el documento no se guardó.")
                                    .arg(shown.isEmpty() ? QString::number(entity) : shown));
}

}  // namespace

clsDocument::clsDocument() : DocumentItems(std::make_shared<clsDocumentItems>()) {}

bool clsDocument::Save() {
    // What a failed save puts back: every field Save writes, on the document and its lines.
    const clsDocument before = *this;
    std::vector<std::pair<std::shared_ptr<clsDocumentItem>, int32_t>> lines;
    if (DocumentItems)
        for (const auto& item : *DocumentItems) lines.emplace_back(item, item->DocumentItemID);

    // The order matters: folio and customer defaults fill members that writeRows reads, and the
    // recalculation needs the written rows. Any throw leaves the transaction uncommitted.
    const bool ok = corvane::GuardedRun("Document.Save", [&] {
        corvane::TransactionScope tx(Data());
        refuseDeletedCustomer(BusinessEntityID);
        SetDocumentSerieYfolio();
        SetCustomerDefaultValues();
        writeRows();
        RecalculateDocument();
        tx.Commit();
    });
    // On failure the whole object goes back to its state before Save, including DocumentID and the
    // filled defaults.
    if (!ok) {
        *this = before;
        for (auto& [item, id] : lines) item->DocumentItemID = id;
    }
    return ok;
}

void clsDocument::writeRows() {
    corvane::CorvaneLib* engine = Engine();
    const QString now = reconcile::Now();
    {
        // A query that matches no row, opened only to add one. DocumentID is read back after
        // Update.
        Rows rs("SELECT * FROM docDocument WHERE DocumentID is Null");
        rs->AddNew();
        rs->Fields("OwnedBusinessEntityID") = Variant(int32_t(engine->OwnedBusinessEntityID()));
        rs->Fields("ModuleID") = Variant(ModuleID);
        rs->Fields("DocumentTypeID") = Variant(DocumentTypeID);
        rs->Fields("DocRecipientID") = Variant(DocRecipientID);
        rs->Fields("BusinessEntityID") = Variant(BusinessEntityID);
        rs->Fields("DateDocument") = Variant(corvane::DateToSql(DateDocument));
        if (HoldsValue(DateDocDelivery)) rs->Fields("DateDocDelivery") = Variant(corvane::DateToSql(DateDocDelivery.toDate()));
        rs->Fields("DepotID") = Variant(DepotID);
        rs->Fields("FolioPrefix") = TextOrNull(FolioPrefix);
        rs->Fields("Folio") = TextOrNull(Folio);
        rs->Fields("Title") = TextOrNull(Title);
        rs->Fields("DiscountGlobalPerc") = Variant(DiscountGlobalPerc);
        // CurrencyID 0 becomes the base currency on the object too, not only in the row.
        if (CurrencyID == 0) CurrencyID = kBaseCurrency;
        rs->Fields("CurrencyID") = Variant(CurrencyID);
        if (CurrencyID != kBaseCurrency)
            rs->Fields("Rate") = engine->getValue(engine->getcurrencyRate(CurrencyID, corvane::CivilNow()));
        // A rate that reads as 0 is written as 1. This includes the base currency, for which no
        // rate is set above.
        if (engine->getValue(rs->Fields("Rate").Value()).toDouble() == 0) rs->Fields("Rate") = Variant(1.0);
        rs->Fields("SalesRepContactID") = Variant(int32_t(0));
        rs->Fields("CostCenterID") = Variant(int32_t(0));
        rs->Fields("PaymentTermID") = Variant(PaymentTermID);
        rs->Fields("SourceDocumentID") = Variant(SourceDocumentID);
        rs->Fields("Custom1") = TextOrNull(Custom1);
        rs->Fields("Custom2") = TextOrNull(Custom2);
        rs->Fields("CreatedOn") = Variant(now);
        rs->Fields("CreatedBy") = Variant(int32_t(engine->UserID()));
        rs->Fields("ExportID") = Variant(ExportID);
        rs->Update();
        DocumentID = rs->Fields("DocumentID").Value().toLong();
    }
    {
        Rows rs("SELECT * FROM docDocumentCFD WHERE DocumentID is Null");
        rs->AddNew();
        rs->Fields("DocumentID") = Variant(DocumentID);
        rs->Fields("FinancialOperationID") = Variant(int32_t(0));
        // An empty payment field of a customer's document takes the customer's value: the
        // customer's row read once for the three.
        std::optional<std::array<QString, 3>> stated;
        auto payment = [&](QString& member, const char* column) {
            if (member.isEmpty()) {
                // Only recipient 1 borrows from the customer. Other recipients write their empty
                // field as it is.
                if (DocRecipientID != 1) return;
                // The customer's row is read at most once across the three calls. A missing or
                // deleted customer leaves all three empty.
                if (!stated) {
                    stated.emplace();
                    corvane::RecordsetPtr c = Data().ReadRecordset(
                        "SELECT MetodoPago, FormaPago, ReceptorUsoCFDI FROM orgCustomer WHERE DeletedOn is Null AND "
                        "BusinessEntityID=?",
                        {Variant(BusinessEntityID)});
                    const auto disposed = qScopeGuard([&] { Data().Dispose(c); });
                    if (!c->Eof())
                        for (int i = 0; i < 3; ++i) (*stated)[i] = c->Fields(i).Value().text();
                }
                // The column's position in the SELECT: MetodoPago 0, FormaPago 1, anything else 2.
                const int i = qstrcmp(column, "MetodoPago") == 0 ? 0 : qstrcmp(column, "FormaPago") == 0 ? 1 : 2;
                member = (*stated)[i];
            }
            rs->Fields(column) = TextOrNull(member);
        };
        payment(MetodoPago, "MetodoPago");
        payment(Formapago, "FormaPago");
        payment(ReceptorUsoCFDI, "ReceptorUsoCFDI");
        rs->Fields("ExportID") = Variant("01");
        rs->Update();
    }
    writeItems();
}

void clsDocument::writeItems() {
    // Lines are numbered from 1 in collection order.
    Rows rs("SELECT * FROM docDocumentItem WHERE DocumentID is Null");
    int32_t lineNumber = 0;
    for (const auto& item : *DocumentItems) {
        rs->AddNew();
        rs->Fields("DocumentID") = Variant(DocumentID);
        if (HoldsValue(item->Fecha)) rs->Fields("DateItem") = Variant(corvane::DateToSql(item->Fecha.toDate()));
        rs->Fields("Quantity") = Variant(item->Quantity);
        rs->Fields("Description") = TextOrNull(item->Description);
        rs->Fields("ProductID") = Variant(item->ProductID);
        rs->Fields("ProductKey") = TextOrNull(item->ProductKey);
        rs->Fields("Unit") = TextOrNull(item->Unit);
        // The line discount scaled by what the document discount leaves, as the host expects it.
        rs->Fields("DiscountPerc") = Variant(1 - (1 - (1 - DiscountGlobalPerc) * item->DiscountPerc));
        rs->Fields("TaxTypeID") = Variant(item->TaxTypeID);
        rs->Fields("TaxPerc") = Variant(item->TaxPerc);
        rs->Fields("RetentionPerc") = Variant(item->RetentionPerc);
        rs->Fields("ApplyGlobalDiscount") = Variant(item->ApplyGlobalDiscount);
        rs->Fields("UnitPrice") = Variant(item->UnitPrice);
        rs->Fields("Total") = Variant(item->Total);
        rs->Fields("Comments") = TextOrNull(item->Comments);
        rs->Fields("LineNumber") = Variant(++lineNumber);
        // Only a rule error about a deleted ProductID whose product can be named is rethrown with
        // the line's text. Any other error is rethrown unchanged.
        try {
            rs->Update();
        } catch (const corvane::RuleError& e) {
            // The rule names neither the line nor its product: the clerk is told both.
            const QString product = e.rule == corvane::RuleError::Rule::Deleted &&
                                            e.column.compare(QLatin1String("ProductID"), Qt::CaseInsensitive) == 0
                                        ? DeletedProductNamed(item->ProductID)
                                        : QString();
            if (product.isEmpty()) throw;
            throw corvane::RuleError(
                e.rule, e.table, e.column, e.target,
                QStringLiteral("La línea %1 del documento («%2») es del producto %3, que se eliminó en «Productos» (en "
                               "otra ventana o sesión): no se relaciona un producto eliminado. No se guardaron los "
                               "cambios; elija para esa línea un producto vigente.")
                    .arg(lineNumber)
                    .arg(item->Description.simplified(), product));
        }
        // Each item takes the identifier its new row was given.
        item->DocumentItemID = rs->Fields("DocumentItemID").Value().toLong();
    }
}

// Deletes every line of a saved document and writes the collection anew, under a claim on the
// header row. A document without an identifier fails with error 91.
bool clsDocument::ReplaceItems() {
    std::vector<std::pair<std::shared_ptr<clsDocumentItem>, int32_t>> lines;
    for (const auto& item : *DocumentItems) lines.emplace_back(item, item->DocumentItemID);
    const bool ok = corvane::GuardedRun("Document.Save", [&] {
        if (DocumentID <= 0) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        corvane::TransactionScope tx(Data());
        corvane::ClaimRow(Data(), QStringLiteral("docDocument"), DocumentID);
        Data().ExecuteNonQuery("DELETE FROM docDocumentItem WHERE DocumentID=?", {Variant(DocumentID)});
        writeItems();
        RecalculateDocument();
        tx.Commit();
    });
    // Only line identifiers are restored, because the header is not rewritten here.
    if (!ok)
        for (auto& [item, id] : lines) item->DocumentItemID = id;
    return ok;
}

void clsDocument::SetDocumentSerieYfolio() {
    // FolioGiven keeps the prefix and folio the caller set.
    if (FolioGiven) return;
    // GuardedRun's result is not checked, so Save goes on with whatever prefix and folio were set
    // before a failure.
    corvane::GuardedRun("SetDocumentSerieYfolio", [&] {
        corvane::CorvaneLib* engine = Engine();
        auto qel = CreateService<corvane::FolioService>("QEL.clsMain");
        if (FolioPrefix.isEmpty())
            FolioPrefix = (DepotID > 0 ? qel->GetFolioPrefix(ModuleID, DepotID) : qel->GetFolioPrefix(ModuleID)).text();
        Folio = "0";
        // With FolioMandatory set, the next folio comes from the folio service, and a 0 answer
        // leaves Folio at "0". Otherwise prefix and folio are both cleared.
        if (engine->getValue(engine->getModuleParameter(ModuleID, "FolioMandatory")).toDouble() != 0) {
            const Variant next = DepotID != 0 ? qel->GetNextFolio(ModuleID, FolioPrefix, 0, DepotID)
                                              : qel->GetNextFolio(ModuleID, FolioPrefix, 0);
            const double folio = engine->getValue(next).toDouble();
            if (folio == 0) return;
            Folio = corvane::DoubleToText(folio);
        } else {
            FolioPrefix.clear();
            Folio.clear();
        }
    });
}

void clsDocument::SetCustomerDefaultValues() {
    corvane::GuardedRun("SetCustomerDefaultValues", [&] {
        corvane::CorvaneLib* engine = Engine();
        // The entity's customer under the owned company. An identifier that matches no row gives
        // an empty read, and nothing changes.
        const int32_t customer = reconcile::LookupId(
            "CustomerID", "orgCustomer", "BusinessEntityID=? AND OwnedBusinessEntityID=?",
            {Variant(BusinessEntityID), Variant(int32_t(engine->OwnedBusinessEntityID()))});
        // The four columns it takes, read only.
        corvane::RecordsetPtr rs = Data().ReadRecordset(
            "SELECT MetodoPago, FormaPago, ReceptorUsoCFDI, PaymentTermID FROM orgCustomer WHERE CustomerID=?",
            {Variant(customer)});
        const auto disposed = qScopeGuard([&] { Data().Dispose(rs); });
        if (rs->Eof()) return;
        // Only members still empty, or a PaymentTermID still 0, take the customer's values.
        if (MetodoPago.isEmpty()) MetodoPago = rs->Value("MetodoPago").text();
        if (Formapago.isEmpty()) Formapago = rs->Value("FormaPago").text();
        if (ReceptorUsoCFDI.isEmpty()) ReceptorUsoCFDI = rs->Value("ReceptorUsoCFDI").text();
        if (PaymentTermID == 0) PaymentTermID = engine->getValue(rs->Value("PaymentTermID")).toLong();
    });
}

void clsDocument::RecalculateDocument() {
    // The host's recalculation works from the saved rows by DocumentID, so it runs after they are
    // written.
    auto doc = CreateService<corvane::DocumentRecalculation>("Doc.clsMain");
    doc->RecalcDocument(DocumentID);
}

// Each added document gets an empty line collection from the constructor and carries its key.
clsDocuments::Ptr clsDocuments::Add(const QString& Key) {
    auto doc = std::make_shared<clsDocument>();
    doc->Key = Key;
    return Append(Key, doc);
}

bool clsDocuments::Save() {
    bool all = true;
    // doc->Save() is evaluated first, so every document is saved even after one fails. The result
    // is true only if all succeeded.
    for (const auto& doc : *this) all = doc->Save() && all;
    return all;
}

}  // namespace transport
