#pragma once
// The value mappings of the migration as tables: each row names where a value comes from
// (a stored addenda value of an owner, a host column, the current goods row, a constant),
// how it is converted, and which member of the waybill receives it. The rows of a table
// are applied in order.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "Variant.h"

namespace corvane {
class Recordset;
}

namespace transport {

class clsCartaPorte;
class clsUbicacion;
class clsMercancia;
class clsGuiaIdentificacion;
class clsRemolque;
class clsFiguraTransporte;
class clsDomicilio;

namespace migration {

class MigrationRun;

// Whose identifier an addenda value is stored under, or a host row is selected by.
enum class Owner { None, Document, Product, Line, Vehicle, Trailer, Entity, Contact };

struct Owners {
    int32_t Document = 0;
    int32_t Product = 0;   // the goods line's product
    int32_t Line = 0;      // the goods line's DocumentItemID
    int32_t Vehicle = 0;   // the road vehicle
    int32_t Trailer = 0;   // the trailer being filled
    int32_t Entity = 0;    // a location's or figure's business entity
    int32_t Contact = 0;   // the operator's contact
    int32_t Of(Owner o) const;
};

// What a mapping row fills, and the identifiers its sources are read with.
struct Target {
    MigrationRun* run = nullptr;
    clsCartaPorte* doc = nullptr;
    clsUbicacion* ubicacion = nullptr;
    clsMercancia* mercancia = nullptr;
    clsGuiaIdentificacion* guia = nullptr;
    clsRemolque* remolque = nullptr;
    clsFiguraTransporte* figura = nullptr;
    corvane::Recordset* row = nullptr;  // the current docDocumentItem row
    Owners ids;
    // Addenda values a section read before it added the item, by reference: the table's
    // row for that reference takes the value read then instead of reading it again.
    QHash<QString, QString> preRead;
    QString parte;  // the part of transport of an owner or lessor
};

enum class From {
    Addenda,      // GetValorAddenda of the reference for the owner
    Column,       // the host column through the data layer's Dlookup (Null when no row)
    ColumnValue,  // the host column through the engine's DlookupValue (0 when no row)
    RowField,     // a column of the current goods row
    Constant,     // the fixed value
    Derived,      // nothing read: the setter works the value out of the target
};

enum class As {
    Text,         // text, no longer than the row's SAT field takes (none: kLongestStoredText); Null gives the empty text
    // The conversions read through StoredValues.h: a value that does not read fails the
    // document naming the field and the text.
    Long,         // a whole number, 32-bit integer; empty is 0
    Double,       // a number with no more decimals than the row's SAT field takes; empty is 0
    DateTime,     // a date and time as the older program wrote it, to the second
    Raw,          // the value as read, for the setter to convert
    Required,     // text that the host should always have: a Null is noted and read as empty
    RequiredDate, // a date the host should always have: a Null is noted and read as the zero date
    ProductKey,   // text formatted "00000000": a numeric key gets its leading zeros, never rounded
};

struct Mapping {
    From from = From::Constant;
    QString source;     // addenda reference, host column or goods-row column
    Owner owner = Owner::None;
    QString table;      // host table of a column
    QString criteria;   // criteria prefix of a column; the owner's identifier follows it
    As as = As::Text;
    void (*set)(Target&, const corvane::Variant&) = nullptr;
    QString whenEmpty;              // text given to an empty stored value
    corvane::Variant constant;      // the value of a constant row
    bool (*when)(const Target&) = nullptr;  // the row applies only when this holds
    // The SAT field whose type bounds the value: a Double's decimals, a text's length.
    QString sat;

    Mapping When(bool (*condition)(const Target&)) const {
        Mapping m = *this;
        m.when = condition;
        return m;
    }
    Mapping Sat(const QString& field) const {
        Mapping m = *this;
        m.sat = field;
        return m;
    }
};
using MappingTable = std::vector<Mapping>;

// Row builders, so that a table reads as its source, owner, conversion and target.
Mapping Addenda(const QString& reference, Owner owner, As as, void (*set)(Target&, const corvane::Variant&),
                const QString& whenEmpty = QString());
Mapping Column(const QString& table, const QString& column, const QString& criteria, Owner owner, As as,
               void (*set)(Target&, const corvane::Variant&));
Mapping ColumnValue(const QString& table, const QString& column, const QString& criteria, Owner owner, As as,
                    void (*set)(Target&, const corvane::Variant&));
Mapping RowField(const QString& column, As as, void (*set)(Target&, const corvane::Variant&));
Mapping Constant(const corvane::Variant& value, void (*set)(Target&, const corvane::Variant&));
Mapping Derived(void (*set)(Target&, const corvane::Variant&));

// An addenda field as a failure names it: its reference, and whose value it is unless the
// document's own ("PesoEnKg de la partida 17").
QString AddendaField(const QString& reference, Owner owner, int32_t id);

// Applies the rows in order.
void Apply(MigrationRun& run, const MappingTable& table, Target& target);
// One row's value, read and converted.
corvane::Variant Read(MigrationRun& run, const Mapping& m, const Target& target);

// The host address row mapped onto an address; the country code is set by the caller.
struct AddressColumn {
    const char* column;
    QString clsDomicilio::*field;
};
const std::vector<AddressColumn>& AddressTable();
// Reads the orgAddressDetail row into the address; false when there is no row. The
// country code is the row's own (origin) or the country catalogue's ISO3 (the others).
enum class CountryCodeFrom { Row, Catalogue };
bool ReadAddress(MigrationRun& run, int32_t addressDetailId, clsDomicilio& d, CountryCodeFrom code);

// The parts of one document, in the order the run fills them.
void MigrarEncabezado(MigrationRun& run, clsCartaPorte& doc);
void MigrarUbicacion(MigrationRun& run, clsCartaPorte& doc, bool destino);
void MigrarMercancias(MigrationRun& run, clsCartaPorte& doc);
void MigrarAutotransporte(MigrationRun& run, clsCartaPorte& doc);
void MigrarFiguras(MigrationRun& run, clsCartaPorte& doc);

// A comma list of guide numbers, taken apart from the left, each piece trimmed.
QStringList GuideNumbers(const QString& stored);

}  // namespace migration
}  // namespace transport
