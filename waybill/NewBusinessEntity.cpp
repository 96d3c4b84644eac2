/*
 * Writes one orgBusinessEntity row for a company someone named, and returns the key the database
 * gave it.
 */
#include "NewBusinessEntity.h"

#include "AddressRows.h"
#include "ModuleEngine.h"

namespace transport {

using corvane::Variant;

int32_t InsertBusinessEntity(const NewBusinessEntity& company) {
    if (!NamesSomeone(company.name)) return 0;
    corvane::DataLayer& dl = Data();
    // The Null-key filter keeps existing rows out of the recordset, which serves only to add one.
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgBusinessEntity WHERE BusinessEntityID is Null", false);
    corvane::RecordsetHandBack handBack(dl, rs);  // also when a step below fails
    rs->AddNew();
    rs->Fields("BusinessEntityTypeID") = Variant(int32_t(1));
    rs->Fields("OfficialName") = TextOrNull(company.name);
    rs->Fields("CategoryTypeID") = Variant(int32_t(1));
    rs->Fields("CountryID") = Variant(company.countryId);
    // Left untouched when absent, rather than written as Null.
    if (company.numRegIdTrib) rs->Fields("NumRegIdTrib") = TextOrNull(*company.numRegIdTrib);
    rs->Fields("LanguageID") = Variant(int32_t(3));
    rs->Fields("Comments") = TextOrNull(company.rfc);
    rs->Fields("CreatedOn") = Variant(corvane::DateToSql(corvane::CivilNow()));
    rs->Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
    rs->Update();
    // Read after Update, this is the key the database assigned to the new row.
    return rs->Value("BusinessEntityID").toLong();
}

}  // namespace transport
