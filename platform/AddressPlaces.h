#pragma once
// The places of a postal address that the SAT codes (state, municipality, locality and the
// colonia with the postal code it belongs to) and the postal catalogue that codes them
// (engRefCountryAddress). Both address editors find their lists and codes here: the one of
// the plug-ins (addresses/ucDomicilio) and the host's address box, so one name chosen in
// either gets the same code. And every writer of an address row passes CodedPlaces: a code
// is never kept for a place its row no longer names.
#include <QList>
#include <cstdint>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "DataLayer.h"
#include "platform_export.h"

namespace corvane {

class Recordset;

// The places of one address by name and code, as orgAddressDetail keeps them (City and
// CityCode for the colonia, Region and ProvinceCode for the locality).
struct AddressPlaces {
    QString estado, estadoCode, municipio, municipioCode, localidad, localidadCode, colonia, coloniaCode, codigoPostal;
};

namespace AddressCatalogue {

enum class Place { Estado, Colonia, Localidad, Municipio };

// One value of the catalogue; the criteria's values are bound.
PLATFORM_EXPORT QString Lookup(DataLayer& dl, const QString& column, const QString& criteria, const Params& params);
// The distinct values of a column in the rows the filter selects, in reading order; a
// Null gives an empty entry.
PLATFORM_EXPORT QStringList List(DataLayer& dl, const QString& column, const QString& filter, const Params& params);
// The named places of a column with their codes, (name, code) in reading order, without
// empty names; a name of several codes comes with none.
PLATFORM_EXPORT QList<std::pair<QString, QString>> CodedList(DataLayer& dl, const QString& column,
                                                             const QString& codeColumn, const QString& filter,
                                                             const Params& params);

// The catalogue lists postal codes, and with them colonias (the SAT's whole catalogue);
// without, at most the states with their municipalities and localities.
PLATFORM_EXPORT bool HasPostalCodes(DataLayer& dl);
// Mexico's states are listed (with or without postal codes).
PLATFORM_EXPORT bool HasMexicanPlaces(DataLayer& dl);

// The width of the SAT's keys of a place, all digits (c_Colonia 4, c_Localidad 2,
// c_Municipio 3); 0 for a state, keyed by letters.
PLATFORM_EXPORT int CodeWidth(Place place);

// Whether the SAT code of a place of a Mexican address is in the SAT's list for where it
// lies: a municipality or locality in that of its state (by the state's code), a colonia
// in that of its postal code. Unknown (no value) where the catalogue holds no list there
// (no places of the state, no colonias of the postal code), or for a state.
PLATFORM_EXPORT std::optional<bool> CodeListed(DataLayer& dl, Place place, const QString& code,
                                               const QString& estadoCode, const QString& codigoPostal);

// Whether a text of a Mexican address's colonia, locality or municipality is written as an
// SAT key: digits only ("0425", "01", "014"; "0" says the address has none there). Any other
// text names the place ("Centro Histórico"), and is its name, never its key.
PLATFORM_EXPORT bool IsKeyForm(const QString& text);

// The one rule of what a text written for a place of an address is, which every reader and
// writer of an address's places passes (the address rows, a workbook's cells, a CFDI file's
// attributes, the complement): the place's SAT key, kept in its code column, or its name,
// kept whole in its name column. Abroad a colonia, locality or municipality has no SAT key:
// any text names it. In Mexico their keys are digits ("0425", "01", "014"; "0" says the
// address has none there): a text of digits is the key, whether or not the list at hand holds
// it (the check before stamping names one it lacks), and any other text ("Centro Histórico",
// "Centro His") is a name, as is one of the list's names, which only its list turns into a
// key. A state's key is known by its country's list only (`listed`: whether the text is a key
// of the SAT's list for the place, none where the catalogue holds no such list); without one, a
// Mexican state is written as its key and a foreign one is a name.
enum class PlaceForm { Key, Name };
PLATFORM_EXPORT PlaceForm FormOf(bool mexico, Place place, const QString& text,
                                 std::optional<bool> listed = std::nullopt);
// The same, the SAT's list asked where the text's form leaves it open (a state).
PLATFORM_EXPORT PlaceForm FormOf(DataLayer& dl, int32_t countryId, Place place, const QString& text);

// What the complement states of a place from the code and name an address keeps of it (the
// same rule): the key where the code holds one ("0": nothing, the address has none there). A
// Mexican colonia, locality or municipality kept without a key is stated by its name, whole
// (the writer states the one key the SAT's list gives that name instead, where it gives one);
// a Mexican state only by its key. Abroad a colonia, locality or municipality is stated by its
// name, a state by its key where it has one, else by its name.
struct StatedPlace {
    PlaceForm form = PlaceForm::Name;
    QString text;  // empty: nothing is stated of the place
};
PLATFORM_EXPORT StatedPlace Stated(bool mexico, Place place, const QString& code, const QString& name);

// Whether a state's SAT key is in the SAT's list of its country's states (c_Estado: Mexico,
// the United States, Canada), Mexico City as "DIF" or "CMX". Unknown (no value) where the
// catalogue holds no states of that country.
PLATFORM_EXPORT std::optional<bool> StateListed(DataLayer& dl, int32_t countryId, const QString& code);

// What the SAT's list of a place, as the catalogue holds it, says of a text written for it:
// a state among its country's states, a municipality or locality among its state's, a
// colonia among its postal code's.
struct ListedPlace {
    bool held = false;     // the catalogue holds that list
    QString key;           // the key the text is, or the one the name it is has, in that list
    bool several = false;  // the text names places of several keys there
};
// The text is a key of the list (in any letter case) or a name of it, compared as a person
// reads it (NameKey: letter case and blanks aside, accents count). `estadoCode` and
// `codigoPostal` say where a place lies.
PLATFORM_EXPORT ListedPlace FindListed(DataLayer& dl, Place place, const QString& text, int32_t countryId,
                                       const QString& estadoCode, const QString& codigoPostal);

// Whether a text has the form of an SAT colonia code: four digits. Without the catalogue's
// colonias, a colonia typed so is that code, as it is from a workbook.
PLATFORM_EXPORT bool IsColoniaCodeForm(const QString& text);

// The SAT code of one place of a Mexican address, found by the places filled in (a
// colonia, municipality or locality within its state, and where the catalogue has postal
// codes within its colonia and postal code too); empty when the place is empty, has none,
// or when what is filled in fits places of more than one code.
PLATFORM_EXPORT QString Code(DataLayer& dl, Place place, const AddressPlaces& names, bool postal);
// Whether what is filled in fits places of more than one code (Code gives none then): the
// clerk must choose which.
PLATFORM_EXPORT bool FitsSeveralCodes(DataLayer& dl, Place place, const AddressPlaces& names, bool postal);

// The places an address row is written with. A place whose name, or the state it lies in
// (a colonia: or its postal code), differs from the stored row while its code is still the
// stored one is coded again from the catalogue, and left without a code when the catalogue
// has none for it: a stored code never stays under a place it does not name. A code the
// writer changed is its own choice and stays.
PLATFORM_EXPORT AddressPlaces CodedPlaces(DataLayer& dl, const AddressPlaces& stored, AddressPlaces written);

// The places of the current orgAddressDetail row, and the places written into it (trimmed
// texts, an empty one as Null).
PLATFORM_EXPORT AddressPlaces ReadPlaces(Recordset& rs);
PLATFORM_EXPORT void WritePlaces(Recordset& rs, const AddressPlaces& places);

// What the mark of a Mexican colonia without an SAT code says, by what the complement states
// of it (Stated): its name, or nothing (its code "0").
PLATFORM_EXPORT QString NoColoniaCodeText(bool nameStated);

}  // namespace AddressCatalogue
}  // namespace corvane
