/*
 * Builds the SQL that selects addenda field definitions, and files each row it returns as a
 * clsAddendaItem. LoadQuery chooses among four cases by module type, joining the fixed pieces
 * below. fileRows runs a query, keys each item "ID" plus its stored ID, and gives it the
 * collection's engine before the row is read. Load adds to what is held, while LoadAll clears the
 * collection first. Save and RemoveDeleted walk the held items in order.
 */
#include "clsAddendaItems.h"

#include <algorithm>
#include <array>

namespace transport {

using corvane::Variant;

namespace {

// The pieces the load queries are joined from.
const QString S1 = "SELECT engAddendaDefinicionItem.*";
// The leading blank keeps the query readable when this piece follows U.
const QString S2 = " SELECT engAddendaDefinicionItem.*";
const QString F1 =
    " FROM engAddendaDefinicion INNER JOIN engAddendaDefinicionItem ON engAddendaDefinicion.AddendaDefinicionID = "
    "engAddendaDefinicionItem.AddendaDefinicionID";
const QString F2 =
    " FROM (engAddendaDefinicion INNER JOIN engAddendaDefinicionItem ON engAddendaDefinicion.AddendaDefinicionID = "
    "engAddendaDefinicionItem.AddendaDefinicionID) INNER JOIN orgCustomer ON engAddendaDefinicion.AddendaDefinicionID = "
    "orgCustomer.AddendaDefinicionID";
// Used only with F2: C1 through C4 add the orgCustomer conditions, so the customer must not be
// deleted and must match both the business entity and the owned entity.
const QString C1 =
    " Where engAddendaDefinicion.Activado<>0 AND engAddendaDefinicionItem.CampoExistente Is Null And "
    "engAddendaDefinicionItem.ModuleTypeID = ";
const QString C2 = " And engAddendaDefinicion.DeletedOn Is Null ";
const QString C3 = " And orgCustomer.DeletedOn is Null AND orgCustomer.BusinessEntityID = ";
const QString C4 = " And orgCustomer.OwnedBusinessEntityID = ";
const QString U = " UNION";
const QString O = " ORDER BY engAddendaDefinicionItem.AddendaDefinicionID, engAddendaDefinicionItem.Orden;";

// W3, W5, W6: the active definitions of one module type.
QString W(int moduleType) {
    // The same four conditions as C1 and C2 without the customer, in the parenthesised form: no
    // CampoExistente, the module type, not deleted, and activated.
    return " Where (((engAddendaDefinicionItem.CampoExistente) Is Null) And ((engAddendaDefinicionItem.ModuleTypeID) = " +
           QString::number(moduleType) +
           ") And ((engAddendaDefinicion.DeletedOn) Is Null) And ((engAddendaDefinicion.Activado) <> 0))";
}
// G1, G2: the active definitions of one module type in models of TipoModeloID 3.
QString G(int moduleType) {
    return " Where (((engAddendaDefinicionItem.CampoExistente) Is Null) And ((engAddendaDefinicionItem.ModuleTypeID) = " +
           QString::number(moduleType) +
           ") And ((engAddendaDefinicion.DeletedOn) Is Null) And ((engAddendaDefinicion.Activado) <> 0) And "
           "((engAddendaDefinicion.TipoModeloID) = 3))";
}

// The definitions of the customer's own model for the module type, whatever its TipoModeloID.
QString customerPart(int32_t businessEntityId, int16_t moduleTypeId, int32_t owned) {
    // For example, customerPart(10, 2, 1) ends in "ModuleTypeID = 2 … BusinessEntityID = 10 …
    // OwnedBusinessEntityID = 1".
    return C1 + QString::number(moduleTypeId) + C2 + C3 + QString::number(businessEntityId) + C4 + QString::number(owned);
}

// The documents whose recipient's own model counts: sales-side types, recipient 1.
constexpr std::array<int16_t, 7> kCustomerDocumentTypes{5, 6, 7, 8, 12, 13, 44};

}  // namespace

QString clsAddendaItems::LoadQuery(int32_t BusinessEntityID, int16_t ModuleTypeID, int16_t DocumentTypeID,
                                   int16_t DocRecipientID, int32_t OwnedBusinessEntityID) {
    // Returns an empty text before the switch, which Load also checks so that it never runs an
    // empty query.
    if (ModuleTypeID <= 0) return QString();
    switch (ModuleTypeID) {
        case 3:
        case 5:
        case 6:  // case A
            return S1 + F1 + W(ModuleTypeID) + O;
        case 2:
        case 4: {
            // For example, document type 5 with recipient 1 gives case C, while the same type with
            // recipient 2 gives case B.
            const bool customer = DocRecipientID == 1 && std::find(kCustomerDocumentTypes.begin(),
                                                                    kCustomerDocumentTypes.end(),
                                                                    DocumentTypeID) != kCustomerDocumentTypes.end();
            if (!customer) return S1 + F1 + G(2) + O;  // case B
            // UNION drops duplicate rows, so a definition that matches both parts is filed once
            // rather than raising the duplicate-key error in fileRows.
            return S1 + F2 + customerPart(BusinessEntityID, ModuleTypeID, OwnedBusinessEntityID) + U + S2 + F1 + G(2) +
                   O;  // case C
        }
        default:  // case D: module type 1, or 7 and above
            return S1 + F2 + customerPart(BusinessEntityID, ModuleTypeID, OwnedBusinessEntityID) + U + S2 + F1 + G(1);
    }
}

QString clsAddendaItems::LoadAllQuery() {
    // No Activado or module type condition here, so definitions of inactive models are read too.
    return S1 + F1 + " WHERE engAddendaDefinicionItem.CampoExistente is Null AND engAddendaDefinicion.DeletedOn Is Null" +
           " ORDER BY engAddendaDefinicionItem.AddendaDefinicionID, engAddendaDefinicionItem.Orden";
}

corvane::CorvaneLib& clsAddendaItems::engine() const {
    if (!Corvane || !Corvane->dataLayer())
        throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return *Corvane;
}

void clsAddendaItems::fileRows(const QString& query) {
    corvane::DataLayer& dl = *engine().dataLayer();
    corvane::RecordsetPtr rs = dl.GetRecordset(query);
    for (; !rs->Eof(); rs->MoveNext()) {
        // A row with ID 42 is filed under "ID42"; Add fails on a key already held, and the items
        // filed before it stay.
        QString key = "ID" + rs->Value(clsAddendaItem::KeyColumn()).text();
        auto item = Add(key);
        // Set before ReadRow, since SetValue converts numeric columns through the engine and would
        // fail with error 91 without it.
        item->Corvane = Corvane;
        item->ReadRow(*rs);
    }
    dl.Dispose(rs);
}

void clsAddendaItems::Load(int32_t BusinessEntityID, int16_t ModuleTypeID, int16_t DocumentTypeID,
                           int16_t DocRecipientID) {
    // Returns before engine() is reached, so a module type of 0 or less needs no engine.
    if (ModuleTypeID <= 0) return;
    fileRows(LoadQuery(BusinessEntityID, ModuleTypeID, DocumentTypeID, DocRecipientID,
                       engine().OwnedBusinessEntityID()));
}

void clsAddendaItems::LoadAll() {
    // Runs before engine() is checked, so the contents are gone even when the load then fails for
    // lack of an engine.
    Clear();
    fileRows(LoadAllQuery());
}

void clsAddendaItems::Save() {
    // Items are saved in collection order; a failure stops the loop, and the items saved before it
    // stay stored.
    for (const auto& item : *this) item->Save();
}

void clsAddendaItems::RemoveDeleted() {
    // Deletes the row of every item held, not only those marked in some way; the items stay in the
    // collection with their IDs.
    for (const auto& item : *this) item->Delete();
}

}  // namespace transport
