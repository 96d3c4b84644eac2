#pragma once
// The mapping between clsDomicilio and the host rows orgAddressDetail / orgAddress, and
// the procedures that cross it for the rest of the module: creating an address for an
// owner, filling an address from a stored one, and reading a detail row into an address.
#include <QString>
#include <optional>
#include <vector>

#include "AddressPlaces.h"
#include "ModuleContext.h"
#include "Recordset.h"
#include "clsDomicilio.h"

namespace transport {

// A text column of orgAddressDetail and the address field it holds.
struct AddressDetailColumn {
    const char* column;
    QString clsDomicilio::*field;
};

// The thirteen text columns, in the order clsDomicilio.Save writes them (ZipCode last).
const std::vector<AddressDetailColumn>& AddressDetailTextColumns();

// Fills the address from the current orgAddressDetail row: the text columns (Null as
// empty text), CountryID (Null as 0), CountryCode and the row's version. A row stored
// without its country's code or its state's code takes them from the catalogues. Leaves AddressDetailID, Nombre,
// Pais, Dirty and the deletion fields alone.
void ReadAddressDetail(ModuleContext& context, clsDomicilio& address, corvane::Recordset& rs);

// Gives a stored address the owner's name the object holds, whole, in the live orgAddress
// link of the row to its owner (the company, the contact, or both when both are above 0).
// Nothing is written for an empty name, a missing link or the name already stored; a new
// name is written with the version check of every address writer (AddressVersions.h),
// whose refusal reaches the caller.
void WriteAddressName(ModuleContext& context, clsDomicilio& address, int32_t AddressDetailID, int32_t BusinessEntityID,
                      int32_t ContactID);

// The places of the address by name and code, and the codes of such places taken back.
corvane::AddressPlaces PlacesOf(const clsDomicilio& address);
void TakeCodes(clsDomicilio& address, const corvane::AddressPlaces& places);

// What an address's colonia, locality and municipality hold, which every writer of an address
// row passes, by the one rule of a place's key and name (AddressCatalogue::FormOf): in a
// Mexican address a place's code is its SAT key, a text of digits; a text written there that
// is no key (a file's Colonia="Centro Histórico") is the place's name, kept whole in the name
// (where that is empty or the same) and not as a code. Abroad a place has no SAT key: a text
// in its code names it where the name is empty.
void SettlePlaces(clsDomicilio& address);

// Whether a column of an address row holds what the clerk types: not the SAT codes the
// editor looks up (CityCode, ...), but the postal code, whose column is named a code too.
bool TypedAddressColumn(const AddressDetailColumn& column);
// What the clerk types of an address (its typed columns, its name, country and deletion),
// to tell whether it was edited.
QString AddressTexts(const clsDomicilio& address);

// The SAT's three-letter code of a country of engRefCountry ("USA"); empty when it has none.
QString CountryCodeOf(corvane::DataLayer& dl, int32_t CountryID);
// The state's SAT code within its country, found by the state's name or its code ("Texas"
// or "TX" give "TX"); empty when the country lists no such state.
QString StateCodeOf(corvane::DataLayer& dl, int32_t CountryID, const QString& state);

// An address as one text, to hand what a clerk typed from one window (or plug-in) to
// another: its name, row, country and the text columns. Unpack gives it back; an empty
// or foreign text gives an address with nothing in it.
QString PackAddress(const clsDomicilio& address);
clsDomicilio UnpackAddress(const QString& packed);

// The state code a stored row stands for: its own, or, for a foreign row stored without
// one, the code of the state it names (as ReadAddressDetail reads it).
QString StoredStateCode(corvane::DataLayer& dl, int32_t CountryID, const QString& storedCode, const QString& storedState);

// Empty text as Null, for the text columns.
corvane::Variant TextOrNull(const QString& text);

// Whether the address says anything of a place (a text column holds more than blanks): its
// country alone is no address, and an address that says nothing is not stored.
bool SaysAPlace(const clsDomicilio& address);

// Adds the owner's link of the type to a detail row under the name. It is the
// owner's main address only when the owner has no live main address: a new address of a
// company with one is another of its addresses. A contact's own link has no entity (Null);
// ContactID is written only when given.
void AddOwnerLink(corvane::DataLayer& dl, int32_t detailId, int32_t BusinessEntityID, std::optional<int32_t> ContactID,
                  int32_t AddressTypeID, const corvane::Variant& name);

// The name for a new address of the owner: `name`, or, when one of the owner's live
// addresses has it already (as names compare), "name (2)", "name (3)", ... the first free.
QString AddressNameApart(corvane::DataLayer& dl, int32_t BusinessEntityID, int32_t ContactID, const QString& name);
// Whether `name` is `base` or a name AddressNameApart made of it.
bool NameOrApart(const QString& name, const QString& base);

// Inserts a detail row holding every field of the address (empty texts as Null, places
// settled) and no owner's link; returns the new AddressDetailID. An empty CountryCode is
// stored as the country's. It is the address a waybill states for a party the host keeps no
// record of (a figure or a location of no name): the waybill names the row, nobody lists it.
// Errors reach the caller.
int32_t InsertAddressDetailRow(ModuleContext& context, const clsDomicilio& address);

// Inserts the detail row (InsertAddressDetailRow) and the owner's link of type 1 to it
// (AddOwnerLink); returns the new AddressDetailID. ContactID is written only when given.
// Errors reach the caller.
int32_t InsertMainAddressRows(ModuleContext& context, const clsDomicilio& address, int32_t BusinessEntityID,
                              std::optional<int32_t> ContactID = std::nullopt);

// Inserts a new detail row and its orgAddress link (type 2, AddOwnerLink) for the owner
// and returns the new AddressDetailID. A name another address of the owner has is made
// apart (AddressNameApart), in the object too. An address without country becomes Mexico (412);
// an empty CountryCode becomes the country's three-letter code ("MEX" when the country
// has none); both stay in the object. The object's AddressDetailID is not changed.
// A failure shows its box under "CrearDireccion", writes nothing and returns 0.
int32_t CrearDireccion(ModuleContext& context, clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID);

// Sets the address's country (CountryID, Pais, CountryCode); then, for an existing
// detail row, reads it into the address (its text columns and version) as stored. It
// writes nothing and completes no code from a name: only an editor's save does that.
// A failure shows its box under "SetDomicilio" and returns false.
bool SetDomicilio(ModuleContext& context, clsDomicilio& address, int32_t CountryID, int32_t AddressDetailID);

// The same on Transport's own context, for the code of the Transport library.
void ReadAddressDetail(clsDomicilio& address, corvane::Recordset& rs);
void WriteAddressName(clsDomicilio& address, int32_t AddressDetailID, int32_t BusinessEntityID, int32_t ContactID);
int32_t InsertAddressDetailRow(const clsDomicilio& address);
int32_t InsertMainAddressRows(const clsDomicilio& address, int32_t BusinessEntityID,
                              std::optional<int32_t> ContactID = std::nullopt);
int32_t CrearDireccion(clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID);
bool SetDomicilio(clsDomicilio& address, int32_t CountryID, int32_t AddressDetailID);

}  // namespace transport
