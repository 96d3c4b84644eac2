#pragma once
// An address that arrived in a file, as the reconciliation binds it to its owner's host
// addresses: its place names looked up from its SAT codes, and the owner's stored address
// at the same place found (and completed where no saved waybill reads it).
#include <cstdint>

namespace transport {
class clsDomicilio;
}

namespace transport::reconcile {

// Names of state, colonia, municipality and locality from their SAT codes, each only while
// it is empty: from the postal catalogue in Mexico (the last three within the state), the
// code itself elsewhere.
void CompleteNames(clsDomicilio& d);

// The owner's live address at the address's place (postal code, street, numbers, state,
// country), its missing values filled in where no saved waybill reads it; 0 when there is
// none. The owner is the business entity when given, else the contact. A named address
// takes only a stored one of that name; an unnamed one any, the one of its default name
// (the Nombre it holds) first, and then takes the stored name, so the waybill's save keeps it.
int32_t SamePlace(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, bool named);

}  // namespace transport::reconcile
