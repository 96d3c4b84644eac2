#pragma once
// Who an imported file names, found among the host's live business entities and contacts:
// the one rule every lookup by RFC follows (a workbook's customer, a location's sender or
// receiver, a transport figure), the platform's (PartyNames.h), over the module's data layer.
#include <QString>
#include <cstdint>

#include "PartyNames.h"

namespace transport::reconcile {

using Party = corvane::Parties::Party;
using ByName = corvane::Parties::ByName;

// Whether the RFC is one of the SAT's generic ones, whatever its case and blanks.
inline bool IsGenericRfc(const QString& rfc) { return corvane::Parties::IsGenericRfc(rfc); }

// The live business entity the party is; 0 when there is none.
int32_t FindBusinessEntity(const Party& party, ByName byName);
// The live contact the party is (a person keeps no foreign tax number); 0 when there is none.
int32_t FindContact(const Party& party, ByName byName);

}  // namespace transport::reconcile
