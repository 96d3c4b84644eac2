#pragma once
// Who an imported file names, found among the host's live business entities and contacts:
// the one rule every lookup by RFC follows (a workbook's customer, a location's sender or
// receiver, a transport figure).
//
// - A taxpayer's own RFC names one taxpayer: the live record of that RFC.
// - The SAT's generic RFCs (XEXX010101000 for every foreigner, XAXX010101000 for the
//   general public) name nobody alone: the record of that RFC must also bear the name, and
//   neither its country nor its foreign tax number (NumRegIdTrib) may say otherwise.
// - By name, where the caller's rules look by name at all, only a record without RFC, or
//   any record when the file gives no RFC: a person is never taken for one of another RFC.
// - What was deleted is never found. A match that was deleted is no match: the caller does
//   what it does for a party the host does not know.
#include <QString>
#include <cstdint>

namespace transport::reconcile {

struct Party {
    QString Rfc;
    QString Nombre;
    int32_t CountryID = 0;  // 0: the file names no country
    QString NumRegIdTrib;   // the foreign tax number, when the file gives one
};

enum class ByName { No, Yes };

// Whether the RFC is one of the SAT's generic ones, whatever its case and blanks.
bool IsGenericRfc(const QString& rfc);

// The live business entity the party is; 0 when there is none.
int32_t FindBusinessEntity(const Party& party, ByName byName);
// The live contact the party is (a person keeps no foreign tax number); 0 when there is none.
int32_t FindContact(const Party& party, ByName byName);

}  // namespace transport::reconcile
