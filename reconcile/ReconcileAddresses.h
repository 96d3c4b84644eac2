#pragma once
// An address that arrived in a file, as the reconciliation binds it to its owner's host
// addresses: its place names looked up from its SAT codes, the owner's stored address at the
// same place found (which binds the catalogue location), and the row the waybill names, which
// says what the file says.
#include <cstdint>

namespace transport {
class clsDomicilio;
}

namespace transport::reconcile {

// Names of state, colonia, municipality and locality from their SAT codes, each only while
// it is empty: from the postal catalogue in Mexico (the last three within the state), the
// code itself elsewhere. A place written as a name rather than a key is that name first
// (SettlePlaces).
void CompleteNames(clsDomicilio& d);

// The owner's live address at the address's place (postal code, street, numbers, state,
// country; a column either leaves empty says nothing, and names compare as a person reads
// them); 0 when there is none. Nothing of it is written. The owner is the business entity
// when given, else the contact. A named address takes only a stored one of that name (or of
// that name made apart, "Bodega Juarez (2)"); an
// unnamed one any, the one of its default name (the Nombre it holds) first, and then takes
// the stored name, so the waybill's save keeps it.
int32_t SamePlace(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, bool named);

// The owner's live address (but `except`) that says exactly what the address says, of its
// name first, which the address then takes; 0 when there is none.
int32_t SaidAddress(int32_t BusinessEntityID, int32_t ContactID, clsDomicilio& d, int32_t except = 0);

// The row a waybill made from a file names for the address: the bound row when it says
// exactly what the file's address says (case, empty columns, country), else a live address of
// the owner that does (taking its name), else a new address of the owner under the name the
// address holds. A stamped waybill's copies are made of that row, so they say what the file
// says; the bound row stays the master data it is.
int32_t StatedAddress(int32_t BusinessEntityID, int32_t ContactID, int32_t bound, clsDomicilio& d);

}  // namespace transport::reconcile
