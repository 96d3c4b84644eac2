/*
 * Builds mapping rows and runs them. Each builder fills a Mapping through make. Read takes a row's
 * raw value from its source (a stored addenda value, a host column through either lookup, a
 * goods-row column, or a constant) and converts it by the row's As kind. Apply walks a table in
 * order, skips rows whose condition fails, and hands each converted value to the row's setter;
 * after each row it reports every host row the target's identifiers now name. ReadAddress copies
 * an orgAddressDetail row into a clsDomicilio through AddressTable, and GuideNumbers splits a
 * stored comma list.
 */
#include "MigrationMap.h"

#include <stdexcept>

#include "Migration.h"
#include "StoredValues.h"
#include "clsDomicilio.h"

namespace transport::migration {

using corvane::Variant;

// Resolves an owner to the identifier the target holds for it, so the lookup criteria, the addenda
// read and the failure text all use the same number.
int32_t Owners::Of(Owner o) const {
    switch (o) {
        case Owner::Document: return Document;
        case Owner::Product: return Product;
        case Owner::Line: return Line;
        case Owner::Vehicle: return Vehicle;
        case Owner::Trailer: return Trailer;
        case Owner::Entity: return Entity;
        case Owner::Contact: return Contact;
        case Owner::None: break;
    }
    // Reached for Owner::None: 0 is also the value Apply treats as no identifier, since it reports
    // only ids above 0.
    return 0;
}

namespace {
// Shared by every builder; the fields it leaves alone (whenEmpty, constant, when, sat) keep
// Mapping's defaults until a builder or When/Sat sets them.
Mapping make(From from, const QString& source, Owner owner, const QString& table, const QString& criteria, As as,
             void (*set)(Target&, const Variant&)) {
    Mapping m;
    m.from = from;
    m.source = source;
    m.owner = owner;
    m.table = table;
    m.criteria = criteria;
    m.as = as;
    m.set = set;
    return m;
}
}  // namespace

Mapping Addenda(const QString& reference, Owner owner, As as, void (*set)(Target&, const Variant&),
                const QString& whenEmpty) {
    // No table or criteria: the reference goes into source, and Read looks it up under the owner's
    // identifier.
    Mapping m = make(From::Addenda, reference, owner, QString(), QString(), as, set);
    m.whenEmpty = whenEmpty;
    return m;
}

Mapping Column(const QString& table, const QString& column, const QString& criteria, Owner owner, As as,
               void (*set)(Target&, const Variant&)) {
    return make(From::Column, column, owner, table, criteria, as, set);
}

Mapping ColumnValue(const QString& table, const QString& column, const QString& criteria, Owner owner, As as,
                    void (*set)(Target&, const Variant&)) {
    return make(From::ColumnValue, column, owner, table, criteria, as, set);
}

Mapping RowField(const QString& column, As as, void (*set)(Target&, const Variant&)) {
    // Owner::None because the value comes from the target's current goods row, not from an owner's
    // identifier.
    return make(From::RowField, column, Owner::None, QString(), QString(), as, set);
}

Mapping Constant(const Variant& value, void (*set)(Target&, const Variant&)) {
    // As::Raw is never consulted: Read returns the constant before any conversion.
    Mapping m = make(From::Constant, QString(), Owner::None, QString(), QString(), As::Raw, set);
    m.constant = value;
    return m;
}

Mapping Derived(void (*set)(Target&, const Variant&)) {
    // Read returns an empty Variant for this row, so the setter must work only from the target.
    return make(From::Derived, QString(), Owner::None, QString(), QString(), As::Raw, set);
}

// Builds the failure name, e.g. reference "PesoEnKg", Owner::Line, id 17 gives "PesoEnKg de la
// partida 17"; Vehicle and Trailer share one wording.
QString AddendaField(const QString& reference, Owner owner, int32_t id) {
    const auto of = [&](const char* whose) { return reference + QString::fromUtf8(whose) + QString::number(id); };
    switch (owner) {
        case Owner::Product: return of(" del producto ");
        case Owner::Line: return of(" de la partida ");
        case Owner::Vehicle:
        case Owner::Trailer: return of(" del vehículo ");
        case Owner::Entity: return of(" de la empresa ");
        case Owner::Contact: return of(" del contacto ");
        case Owner::Document:
        case Owner::None: break;
    }
    // A document's own value, or a None row, is named by its reference alone.
    return reference;
}

namespace {

// The field a row reads, with whose it is, as the notes and the failures name it.
QString describe(const Mapping& m, const Target& t) {
    // For example, orgVehicle, VehicleName, criteria "VehicleID=" and vehicle 42 give
    // "orgVehicle.VehicleName (VehicleID=42)".
    if (m.from == From::Column || m.from == From::ColumnValue)
        return m.table + "." + m.source + " (" + m.criteria + QString::number(t.ids.Of(m.owner)) + ")";
    if (m.from == From::RowField)
        return "docDocumentItem." + m.source + " (DocumentItemID=" + QString::number(t.ids.Line) + ")";
    return AddendaField(m.source, m.owner, t.ids.Of(m.owner));
}

// Counts Null, an empty Variant and empty text alike; only RequiredDate uses it, while Required
// checks for Null alone.
bool missing(const Variant& v) { return v.isNull() || v.isEmpty() || v.text().isEmpty(); }

}  // namespace

Variant Read(MigrationRun& run, const Mapping& m, const Target& t) {
    Variant raw;
    switch (m.from) {
        case From::Addenda: {
            // A value the caller already read to decide whether to add the item is taken from
            // preRead; the key is the reference alone, not the owner.
            const auto pre = t.preRead.constFind(m.source);
            QString text = pre != t.preRead.constEnd() ? *pre : run.Valor(t.ids.Of(m.owner), m.source, m.sat);
            // The substitute applies only when the read gave empty text, and it then goes through
            // the row's conversion like a read value.
            if (text.isEmpty() && !m.whenEmpty.isEmpty()) text = m.whenEmpty;
            raw = Variant(text);
            break;
        }
        case From::Column:
            // The criteria are the prefix with the owner's identifier appended, e.g. "VehicleID="
            // and 42 give "VehicleID=42".
            raw = run.dl().Dlookup(m.source, m.table, m.criteria + QString::number(t.ids.Of(m.owner)));
            break;
        case From::ColumnValue:
            raw = run.engine().DlookupValue(m.source, m.table, m.criteria + QString::number(t.ids.Of(m.owner)));
            break;
        case From::RowField:
            raw = t.row->Value(m.source);
            break;
        case From::Constant:
            // Constant and Derived rows return before the conversion switch.
            return m.constant;
        case From::Derived:
            return Variant();
    }
    switch (m.as) {
        // Held to its SAT type (a value read before its row, an address's, a host column's).
        case As::Text: return Variant(ReadText(raw, describe(m, t), m.sat));
        case As::Long: return Variant(ReadWhole(raw, describe(m, t)));
        case As::Double:
            // Every number row says which SAT type bounds it: without one, a value the writer
            // would round could pass unnamed.
            if (m.sat.isEmpty()) throw std::logic_error("number row without its SAT field: " + m.source.toStdString());
            return Variant(ReadNumber(raw, describe(m, t), m.sat));
        case As::DateTime: return Variant(ReadDate(raw, describe(m, t)));
        case As::Raw: return raw;
        case As::Required:
            // Only Null is noted here; an empty but non-Null text passes silently, and both
            // convert as text.
            if (raw.isNull()) run.Note(describe(m, t) + " no tiene valor; se migra vacío.");
            return Variant(ReadText(raw, describe(m, t), m.sat));
        case As::RequiredDate:
            if (missing(raw)) {
                run.Note(describe(m, t) + " no tiene valor; se migra sin fecha.");
                // A missing date still yields a value: the zero date, after a note.
                return Variant(Variant::zeroDate());
            }
            return Variant(ReadDate(raw, describe(m, t)));
        case As::ProductKey: return Variant(ReadCode(raw, describe(m, t), "00000000"));
    }
    // Reached only when m.as holds a value outside the enum.
    return raw;
}

void Apply(MigrationRun& run, const MappingTable& table, Target& target) {
    // Stored so that Derived setters, such as the figure's address, can reach the run.
    target.run = &run;
    // The host rows the addenda names by their identifiers, as each row of the table sets them.
    static const std::pair<Owner, const char*> kNamed[] = {{Owner::Entity, "orgBusinessEntity"},
                                                           {Owner::Contact, "orgContact"},
                                                           {Owner::Vehicle, "orgVehicle"},
                                                           {Owner::Trailer, "orgVehicle"},
                                                           {Owner::Product, "orgProduct"}};
    for (const Mapping& m : table) {
        if (m.when && !m.when(target)) continue;
        // The setter runs before the identifiers are reported, so an id this row sets (a vehicle,
        // an entity) is reported after this same row.
        m.set(target, Read(run, m, target));
        // Runs after every applied row, so an identifier already set is passed to Named again once
        // for each later row; Vehicle and Trailer both report orgVehicle.
        for (const auto& [owner, host] : kNamed)
            if (const int32_t id = target.ids.Of(owner); id > 0) run.Named(QString::fromLatin1(host), id);
    }
}

// Built once on first call; each entry pairs a host column with a pointer to the address member it
// fills. The country fields are filled separately by ReadAddress.
const std::vector<AddressColumn>& AddressTable() {
    static const std::vector<AddressColumn> table = {
        {"Street", &clsDomicilio::Calle},
        {"ExtNumber", &clsDomicilio::NumeroExterior},
        {"IntNumber", &clsDomicilio::NumeroInterior},
        {"ZipCode", &clsDomicilio::CodigoPostal},
        {"City", &clsDomicilio::Colonia},
        {"CityCode", &clsDomicilio::ColoniaCode},
        {"Municipality", &clsDomicilio::Municipio},
        {"MunicipalityCode", &clsDomicilio::MunicipioCode},
        {"Region", &clsDomicilio::Localidad},
        {"ProvinceCode", &clsDomicilio::LocalidadCode},
        {"StateProvince", &clsDomicilio::Estado},
        {"StateProvinceCode", &clsDomicilio::EstadoCode},
        {"Comments", &clsDomicilio::Referencia},
    };
    return table;
}

bool ReadAddress(MigrationRun& run, int32_t addressDetailId, clsDomicilio& d, CountryCodeFrom code) {
    corvane::DataLayer& dl = run.dl();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=" + QString::number(addressDetailId));
    // With no row the address is left untouched and false is returned.
    const bool found = !rs->Eof();
    if (found) {
        // Assigns through the pointer to member, in table order.
        for (const AddressColumn& c : AddressTable()) d.*c.field = rs->Value(c.column).text();
        const Variant country = rs->Value("CountryID");
        if (country.isNull()) {
            run.Note("orgAddressDetail.CountryID (AddressDetailID=" + QString::number(addressDetailId) +
                     ") no tiene valor; se migra 0.");
            d.CountryID = 0;
        } else {
            d.CountryID = ReadWhole(country, "orgAddressDetail.CountryID (AddressDetailID=" +
                                                 QString::number(addressDetailId) + ")");
        }
        // With CountryID 0 both catalogue lookups use "CountryID=0".
        const QString criteria = "CountryID=" + QString::number(d.CountryID);
        // Row takes the row's own CountryCode column; Catalogue looks up ISO3 for the CountryID
        // just read.
        d.CountryCode = code == CountryCodeFrom::Row ? rs->Value("CountryCode").text()
                                                     : dl.Dlookup("ISO3", "engRefcountry", criteria).text();
        d.Pais = dl.Dlookup("CountryName", "engRefcountry", criteria).text();
    }
    // Releases the recordset whether or not a row was found.
    dl.Dispose(rs);
    return found;
}

// Example: " A, B ,C" gives A, B, C; "A,,B" keeps an empty piece between them; a trailing comma
// adds nothing, since the rest trims to empty and ends the loop; empty input gives an empty list.
QStringList GuideNumbers(const QString& stored) {
    QStringList numbers;
    QString rest = stored;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(',');
        if (comma < 0) {
            numbers << rest.trimmed();
            rest.clear();
        } else {
            numbers << rest.left(comma).trimmed();
            rest = rest.mid(comma + 1).trimmed();
        }
    }
    return numbers;
}

}  // namespace transport::migration
