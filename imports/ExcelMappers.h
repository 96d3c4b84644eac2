#pragma once
// What one record row of the workbook sets in the waybill it feeds: the administrative
// document, origin and destination, goods line and customs documents, road transport
// with its trailers, sea transport, a container and a transport figure. Each mapper is
// a table of (group, field, conversion, member), applied in the table's order.
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QPair>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "AddressPlaces.h"
#include "ExcelTemplate.h"
#include "SatFields.h"
#include "SatSchema.h"

namespace transport {
class clsCartaPorte;
class clsCartaPortes;
class clsUbicacion;
}  // namespace transport

namespace transport::excel {

// A validation message ended the import: the box was shown, nothing is kept.
struct ImportAborted {};

// A customer that a destination of the workbook makes (ExcelImport.h).
struct ClienteDelLibro;

// A cell of the record that does not read as its field needs (a number, a date, an hour,
// an error value): the record's waybill is not imported; the others go on. The message
// names the sheet, row, column and text.
struct CellFailure {
    QString message;
};

// How a cell's text becomes a member's value.
enum class Conv : char {
    Text,        // unchanged
    Number,      // a number as written in Mexico ("" gives 0; a non-number fails the waybill)
    Whole,       // the same as a 32-bit integer (half to even; out of range fails the waybill)
    Code,        // an address place's SAT key, or a name its list gives the key of (placeKeys); decimals fail
    PostalCode,  // as written; only a number's decimals fail (a foreign postal code is any text)
    // One rule with the boxes a clerk types them into (InputRules.h):
    Rfc,   // an RFC, as the SAT writes it ("cacx7605101p8" -> "CACX7605101P8")
    Key,   // a key of a SAT catalogue, as the catalogue writes it ("h87" -> "H87"); decimals fail
    SiNo,  // "Sí" or "No" from their usual spellings ("si", "NO"); another text fails the waybill
};

// A field's SAT key of digits of fixed width (ExcelKeys.cpp); null for a field of none.
struct KeyType;
const KeyType* KeyTypeOf(const QString& key);
// WithZeros of the field of that key type.
QString WithZeros(const KeyType* type, const QString& text);

// What a run knows of a field for every record it reads: asked for each cell, worked out
// once (ExcelRun::Field).
struct FieldInfo {
    QString key;     // FieldKey
    int column = 0;  // in the run's header; 0 when the workbook lacks the field
    QString box;     // the name a refusal gives the field's box (its group for a field "*")
    bool satText = false;        // a text of the complement, held to the rule below
    corvane::SatFieldRule rule;  // the rule of its attribute's SAT type
    // The texts the rule took so far, each with the form it takes: rows repeat their keys,
    // units and names, and a text the rule takes once it takes again.
    mutable QHash<QString, QString> accepted;
    // A list of words the schema writes itself ("Altura", "Cabotaje"): a cell names one in
    // any case, and is taken as the list writes it.
    QStringList words;
    const KeyType* keyType = nullptr;  // the zeros a key of digits lost (WithZeros)
    transport::SatAttributes declared;  // the element its number feeds, and the attribute
    QString attribute;
};

// State of one import run that the mappers read and write.
struct ExcelRun {
    ReadLimits limits;
    bool date1904 = false;  // the workbook's serials count from 1904
    HeaderMap map;
    Record record;
    QString sheet;  // the first worksheet's name, for the messages
    std::shared_ptr<clsCartaPortes> cartaPortes;
    std::shared_ptr<clsCartaPorte> current;  // the waybill the record feeds
    int32_t currentID = 0;
    QMap<QString, QString> fallidos;  // waybill key -> why it was not imported
    // The fields the current waybill has once (its vehicle, its document's series) that
    // its rows gave so far: field key -> (text, row).
    QHash<QString, QPair<QString, int>> given;

    // The field of that key, as the run's header maps it. The header is read before the
    // first record and never changes during the run.
    const FieldInfo& Field(const QString& key) const;
    const FieldInfo& Field(const QString& section, const QString& group, const QString& field) const {
        return Field(FieldKey(section, group, field));
    }
    // The fields of a mapper table's rows for one group (destino: the destination's names),
    // worked out once a run; empty until the caller fills it.
    std::vector<const FieldInfo*>& TableFields(const void* table, const QString& section, const QString& group,
                                               bool destino);

    // The record's text of a field; a cell holding an error value is a CellFailure. A number
    // cell gives the text its format shows digit for digit (a text column's), and is a
    // CellFailure when that text would show digits the workbook does not keep.
    QString Text(const QString& section, const QString& group, const QString& field) const {
        return Text(Field(section, group, field));
    }
    const QString& Text(const FieldInfo& f) const;
    // The record's text of a date or time field: a number cell's value, a date under a date
    // format as "dd/MM/yyyy [HH:mm:ss]" whatever its format shows; an error value a CellFailure.
    const QString& DateValue(const FieldInfo& f) const { return numberText(f); }
    // "Hoja 'S', fila 7, columna G 'Hora Salida' (Ubicaciones / Ubicacion Origen)".
    QString Where(int column) const;
    [[noreturn]] void Fail(const QString& key, const QString& text, const QString& what) const;
    [[noreturn]] void Fail(const FieldInfo& f, const QString& text, const QString& what) const;
    // A number (an empty text is 0), and a whole number rounded half to even.
    double Number(const QString& section, const QString& group, const QString& field) const {
        return Number(Field(section, group, field));
    }
    double Number(const FieldInfo& f) const;
    int32_t Whole(const QString& section, const QString& group, const QString& field) const {
        return Whole(Field(section, group, field));
    }
    int32_t Whole(const FieldInfo& f) const;
    // The text converted as `conv` says (Conv::Text, Code and the codes); `message` as in
    // the mapper tables.
    // A text of the complement is then held to its attribute's SAT type (SatTextFields).
    QString Value(const QString& section, const QString& group, const QString& field, Conv conv,
                  const char* message = nullptr) const {
        return Value(Field(section, group, field), conv, message);
    }
    QString Value(const FieldInfo& f, Conv conv, const char* message = nullptr) const;
    // A text the field `key` gives to the CFDI or its complement, held to its attribute's SAT
    // type by the check the window's boxes read by: one it refuses fails the waybill naming
    // the cell. Gives the text as the SAT writes it (a catalogue's key in capitals, a word
    // of the schema's list as the list writes it), the form that is stored.
    // `as`: the field whose attribute the text feeds, when not the cell's own (a location's
    // name standing for its sender's).
    QString HoldToSat(const QString& key, const QString& value, const QString& as = QString()) const;
    QString HoldToSat(const FieldInfo& f, const QString& value, const FieldInfo* as = nullptr) const;
    // For a field the waybill has once: whether this record sets it. An empty cell never
    // erases what an earlier row of the waybill gave; a text that contradicts it (as `conv`
    // reads both) fails the waybill naming the cell; the same value again changes nothing.
    bool Fills(const QString& section, const QString& group, const QString& field, Conv conv = Conv::Text) {
        return Fills(Field(section, group, field), conv);
    }
    // `value`, when given, takes the text as `conv` read it.
    bool Fills(const FieldInfo& f, Conv conv, QString* value = nullptr);
    // Whether the record's cell of the field holds a text or an error value.
    bool Filled(const QString& section, const QString& group, const QString& field) const {
        return Filled(Field(section, group, field));
    }
    bool Filled(const FieldInfo& f) const;
    // The leftmost column of the record, of a field whose key starts with one of `groups`
    // ("Ubicaciones|Ubicacion Origen|"), that holds something; 0 for none. `besides`: keys
    // not looked at.
    int FirstFilled(const QStringList& groups, const QStringList& besides = {}) const;
    // Where a row cannot make the item those groups describe (`why`: what it lacks), its
    // data there would be lost: the first such cell fails the waybill naming it.
    void Unopened(const QStringList& groups, const QString& why, const QStringList& besides = {}) const;
    // A merged range says one value once, so the record's cells of a range fail the
    // waybill naming the range when it spans two columns of the template (two fields), a
    // header row besides this record row, or an earlier row of the same waybill (which of
    // its lines the value belongs to would be a guess). A range over the rows of several
    // waybills, a row of each, gives each its value; so does column A, the ID, merged
    // down the rows of its waybill.
    void CheckMerged();
    // A customer the record names that "Empresas" does not hold, and the refusal that names
    // its cell: it stands only when a destination of the workbook makes that party, this
    // record's own (CheckCustomer) or another's (ResolveCustomers).
    struct ClienteNuevo {
        QString rfc, razon, why;
    };
    ClienteNuevo clienteNuevo;
    // The waybills whose customer another record's destination is to make: key -> customer.
    QHash<QString, ClienteNuevo> pendientes;
    // Each destination the records made so far: its waybill's key, RFC and name.
    struct Destino {
        QString key, rfc, nombre;
    };
    QList<Destino> destinos;
    // Each multi-row range read so far -> the waybill that took its value, and on which row.
    QHash<const MergedRange*, QPair<QString, int>> mergedTaken;
    // What the host's tables gave the run so far, asked once for all its waybills (the read
    // writes nothing there): a module's name (NameKey) -> its ID, and a customer's RFC and
    // name -> its business entity (0: none).
    QHash<QString, int32_t> moduleIDs;
    QHash<QPair<QString, QString>, int32_t> customers;
    // A service's name (NameKey) -> the clerk's service of that name; 0: none, below 0: several.
    QHash<QString, int32_t> services;
    // A country's ISO3 -> its ID; and what the SAT's list of a place says of a text, by
    // everything the answer depends on (the place, the text, the country, the state and the
    // postal code): the postal catalogue is large, and the rows repeat their places.
    QHash<QString, int32_t> countryIDs;
    // A destination's RFC and name -> whether the binding makes its party anew (none on file).
    QHash<QPair<QString, QString>, bool> destinosNuevos;
    std::map<std::tuple<corvane::AddressCatalogue::Place, QString, int32_t, QString, QString>,
             corvane::AddressCatalogue::ListedPlace>
        listedPlaces;

private:
    // The record's text of a number field: a number cell's at 15 significant digits.
    const QString& numberText(const FieldInfo& f) const;
    QString converted(const FieldInfo& f, const QString& text, Conv conv, const char* message) const;
    // Key -> field, made on first asking (a shared pointer: a field's place stays put).
    mutable QHash<QString, std::shared_ptr<FieldInfo>> fields_;
    std::map<std::tuple<const void*, QString, QString, bool>, std::vector<const FieldInfo*>> tables_;
    // FirstFilled's groups and fields left out -> the columns it looks at, leftmost first.
    mutable QHash<QString, QList<int>> groupColumns_;
};

// Every conversion but Rfc and SiNo gives a key of digits of a field whose SAT key has a
// fixed width the leading zeros a number cell lost (WithZeros): "14" is Municipio "014"
// (an address place's only where it is a key, in a Mexican address: placeKeys).

// The widths of the SAT key a field gives (FieldKey), shortest first, derived from the
// SAT's type of the attribute it feeds; empty for a field of no key of digits.
QList<int> KeyWidths(const QString& key);
// A text of digits shorter than the field's key, with the zeros that make it one of the
// SAT's codes, or else as wide as the narrowest width that holds it ("14" -> "014";
// "102290100" -> "0102290100", of 8 or 10 digits); any other text as it is.
QString WithZeros(const QString& key, const QString& text);

// The fields whose numbers feed an attribute of the SAT ("Mercancias|Mercancia|PesoEnKg|"),
// the declarations of the element each feeds and the attribute's name: a cell of one is
// read by that attribute's type.
QStringList SatNumberFields();
// The fields whose texts feed an attribute of the complement, and the rule of that
// attribute's SAT type (the boxes' rule, SatFields.h): a cell of one is held to it.
QStringList SatTextFields();
corvane::SatFieldRule SatTextRule(const QString& key);
transport::SatAttributes SatDeclarations(const QString& key);
QString SatAttribute(const QString& key);

// The texts of a comma list, trimmed ("A, B,,C" gives A, B, "" and C; a last comma adds nothing).
QStringList CommaList(const QString& text);

// Groups the record into a waybill: a positive ID different from the current one opens
// the waybill "ID" & ID; the first record without a positive ID opens "IDNew"; any other
// record feeds the current waybill. A positive ID that comes back after another is the
// collection's duplicate-key error.
void ChooseWaybill(ExcelRun& run);
// The section "Documento" (when "Modulo" is filled, here or on an earlier row of the
// waybill; without it, the section's data fails the waybill). An unknown module shows its
// message and throws ImportAborted. Module, RFC and name are bound, never spliced.
void MapDocumento(ExcelRun& run);
// After the record's locations: a customer the record named that is not on file is its
// waybill's destination (the same RFC, or for a generic RFC or none the same name), which
// the binding finds or makes and gives the document; any other fails the waybill naming
// the cell that named it.
void CheckCustomer(ExcelRun& run);
// After the last record: a customer a record named that another record's destination makes
// (in any order of the two) stands, and goes into `clientes` (waybill key -> the party to
// bill once that destination is bound); any other refuses its waybill naming the cell.
void ResolveCustomers(ExcelRun& run, QHash<QString, ClienteDelLibro>* clientes);
// Origin (destino false) or destination; nothing without its date (then the location's
// data fails the waybill). Returns the new location.
std::shared_ptr<clsUbicacion> MapUbicacion(ExcelRun& run, bool destino);
// A goods line; its "ID Producto", when given, must be a product's.
void MapMercancia(ExcelRun& run);
// Road, sea: the waybill has them once; a row without the truck's (vessel's) name or
// permit fills the one an earlier row opened, and has nothing to fill without one.
void MapAutotransporte(ExcelRun& run);
void MapTransporteMaritimo(ExcelRun& run);
void MapContenedor(ExcelRun& run);
// A figure; a row of parts of transport without a figure type adds them to the figure
// of the rows above.
void MapFigura(ExcelRun& run);
// Every section of the record, in order. A CellFailure marks the record's waybill as not
// imported (run.fallidos); its further records are grouped with it and not read.
void MapRecord(ExcelRun& run);

}  // namespace transport::excel
