#pragma once
// Names as a person reads them, and whom an outside file names among the host's live
// business entities and contacts. Every comparison of names the imports, the
// reconciliation and the host's registration of issued CFDIs make goes through here, and
// so does the database: the SQL functions cv_name and cv_rfc (registered on every
// connection) are NameKey and RfcKey.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform_export.h"

namespace corvane {

class DataLayer;
class Variant;

// A name as it compares: letter case (accented letters and "ñ" too) and blanks at its
// ends or in runs (a no-break space and a tab are blanks) make no other name. "JOSÉ  PÉREZ"
// and "José Pérez" give one key; "Jose Perez" another (an accent is part of the name).
PLATFORM_EXPORT QString NameKey(const QString& name);
// "cv_name(<expression>)": the key of a column's name, to compare with a bound NameKey.
PLATFORM_EXPORT QString NameKeySql(const QString& expression);

// A table whose rows are looked up by name through an indexed key of the name (NameKey),
// kept in a column that only the lookup writes.
struct NameKeyed {
    const char* table;
    const char* id;
    const char* name;
    const char* key;
};
PLATFORM_EXPORT extern const NameKeyed kAddressNames;
PLATFORM_EXPORT extern const NameKeyed kVehicleNames;

// Gives every row of the table that `scope` (a condition, its values `params`) selects and
// that has no key its key: the rows whose name was written since a lookup last looked.
PLATFORM_EXPORT void KeyNames(DataLayer& dl, const NameKeyed& keyed, const QString& scope,
                              const std::vector<Variant>& params);
// Bounds of the keys of a name and of the names made apart of it ("Bodega (2)"): each such
// key k has first <= k < second, so that an index serves the lookup. Others fall between
// too: the caller keeps only the names it means.
PLATFORM_EXPORT std::pair<QString, QString> KeysOfNameOrApart(const QString& key);

// An RFC as it compares, and the key the database keeps of a stored one: blanks at its ends
// (spaces, tabs, line ends) aside, the letters a-z and "ñ" in capitals, any other character as
// it is (an RFC has no other letters).
PLATFORM_EXPORT QString RfcKey(const QString& rfc);
// "cv_rfc(<expression>)".
PLATFORM_EXPORT QString RfcKeySql(const QString& expression);

namespace Parties {

// The one rule every lookup of a party by RFC follows (a workbook's customer, a location's
// sender or receiver, a transport figure, the receiver of a registered CFDI):
// - A taxpayer's own RFC names one taxpayer: the live record of that RFC.
// - The SAT's generic RFCs (XEXX010101000 for every foreigner, XAXX010101000 for the
//   general public) name nobody alone: the record of that RFC must also bear the name, and
//   neither its country nor its foreign tax number (NumRegIdTrib) may say otherwise.
// - By name, where the caller's rules look by name at all, only a record without RFC, or
//   any record when the file gives no RFC: a person is never taken for one of another RFC.
// - What was deleted is never found.
// Names compare by NameKey, RFCs by RfcKey.
struct Party {
    QString Rfc;
    QString Nombre;
    int32_t CountryID = 0;  // 0: the file names no country
    QString NumRegIdTrib;   // the foreign tax number, when the file gives one
};

enum class ByName { No, Yes };

// Whether the RFC is one of the SAT's generic ones, whatever its case and blanks.
PLATFORM_EXPORT bool IsGenericRfc(const QString& rfc);

// Gives every company's RFC row without its key (OfficialNumberKey) the key of the RFC it
// holds; a lookup by RFC does so before it asks the key's index. The database's triggers key
// every row as it is written, whoever writes it: this keys only a row left without one
// otherwise (written while a trigger was dropped).
PLATFORM_EXPORT void KeyCompanyRfcs(DataLayer& dl);
// The same for the contacts' RFC rows.
PLATFORM_EXPORT void KeyContactRfcs(DataLayer& dl);

// The live business entity the party is; 0 when there is none.
PLATFORM_EXPORT int32_t FindBusinessEntity(DataLayer& dl, const Party& party, ByName byName);
// The live contact the party is (a person keeps no foreign tax number); 0 when there is none.
PLATFORM_EXPORT int32_t FindContact(DataLayer& dl, const Party& party, ByName byName);

}  // namespace Parties
}  // namespace corvane
