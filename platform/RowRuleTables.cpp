// The rules' tables: the versioned records, the tables whose rows belong to a record (parts,
// sealed by a stamp, or both), and the census of references to rows deleted by marking; with
// the lookups of a table's row in them and the expression of a row's record.
#include "RowRuleTables.h"

#include <QHash>

#include <array>

namespace corvane::rowrules {

namespace {

constexpr Versioned kVersioned[] = {
    {"docDocument", "DocumentID", "el documento"},
    {"docTransport", "TransportID", "la carta porte"},
    {"cEstrava", "UbicacionID", "la ubicación"},
    {"orgVehicle", "VehicleID", "el vehículo"},
    // Which company issues the CFDIs: "Empresa" is it, and it may not be deleted.
    {"orgBusinessEntity", "BusinessEntityID", "la empresa", "IsOwned"},
    {"orgContact", "ContactID", "el contacto"},
    {"orgProduct", "ProductID", "el producto"},
    {"orgAddressDetail", "AddressDetailID", "la dirección"},
    {"engModuleExtraField", "ModuleExtraFieldID", "el campo extra"},
};

// The records' own keys, as their parts name them.
constexpr Relation kOfDocument{"docDocument", "DocumentID", "DocumentID"};
constexpr Relation kOfTransport{"docTransport", "TransportID", "TransportID"};
constexpr Relation kOfCompany{"orgBusinessEntity", "BusinessEntityID", "BusinessEntityID"};
constexpr Relation kOfContact{"orgContact", "ContactID", "ContactID"};
constexpr Relation kOfProduct{"orgProduct", "ProductID", "ProductID"};
// Parts of parts: through the row of the waybill's part they belong to.
constexpr Relation kOfGoods{"docTransportMercancia", "TransportMercanciaID", "TransportMercanciaID"};
constexpr Relation kOfCar{"docTransportTransporteFerroviarioCarro", "TransportTransporteFerroviarioCarroID",
                          "TransportTransporteFerroviarioCarroID"};
constexpr Relation kOfFigure{"docTransportFigura", "TransportFiguraID", "TransportFiguraID"};
// A waybill's extra-field values, one row of the module's table keyed by the waybill.
constexpr Relation kOfTransportExtra{"docTransport", "TransportID", "IDExtra"};

// Which rules hold each table whose rows belong to a record: written only under the record's
// claim (a part: of its `columns` only, when it names some), kept as stamped once the record's
// CFDI is (sealed), and for a sealed row, written only under the document's claim.
enum : unsigned { kPart = 1, kSealed = 2, kUnderClaim = 4 };
struct Ruled {
    const char* table;
    Relation of;
    unsigned rules;
    const char* columns = "";
};

constexpr Ruled kRuled[] = {
    {"docDocumentItem", kOfDocument, kPart | kSealed},
    {"docDocumentCFD", kOfDocument, kPart | kSealed},
    {"docTransportUbicacion", kOfTransport, kPart | kSealed},
    {"docTransportMercancia", kOfTransport, kPart | kSealed},
    {"docTransportMercanciaPedimento", kOfGoods, kPart | kSealed},
    {"docTransportMercanciaGuia", kOfGoods, kPart | kSealed},
    {"docTransportMercanciaCantidadTransporta", kOfGoods, kPart | kSealed},
    {"docTransportAutotransporte", kOfTransport, kPart | kSealed},
    {"docTransportTransporteMaritimo", kOfTransport, kPart | kSealed},
    {"docTransportTransporteMaritimoContenedor", kOfTransport, kPart | kSealed},
    {"docTransportTransporteAereo", kOfTransport, kPart | kSealed},
    {"docTransportTransporteFerroviario", kOfTransport, kPart | kSealed},
    {"docTransportTransporteFerroviarioCarro", kOfTransport, kPart | kSealed},
    {"docTransportTransporteFerroviarioCarroContenedor", kOfCar, kPart | kSealed},
    {"docTransportTransporteFerroviarioDerechoDePaso", kOfTransport, kPart | kSealed},
    {"docTransportFigura", kOfTransport, kPart | kSealed},
    {"docTransportFiguraParte", kOfFigure, kPart | kSealed},
    // The waybill's extra fields, which its window shows and saves with it.
    {"docTransportExt", kOfTransportExtra, kSealed},
    // The issued file the print of the stamped document reads, and what it was listed with.
    {"docDocumentCFDiSAT", kOfDocument, kSealed | kUnderClaim},
    // The issuer's RFC, tax regime and place of issue go on every CFDI the company stamps.
    {"orgBusinessEntityMainInfo", kOfCompany, kPart, "OfficialNumber"},
    // And which company's CFDI data the stamp issues them with.
    {"orgBusinessEntityCFD", kOfCompany, kPart, "RegimenFiscal,LugarExpedicion,CFDIBusinessEntityID"},
    // A contact's RFC and address as the figures take them, its licence and whether it drives.
    {"orgContactMainInfo", kOfContact, kPart},
    {"orgIdentificationKey", kOfContact, kPart},
    {"orgEmployee", kOfContact, kPart},
    // A product's units and their factors (a row without a product is the generic list).
    {"orgProductUnit", kOfProduct, kPart},
};

constexpr size_t countOf(unsigned rule) {
    size_t n = 0;
    for (const Ruled& r : kRuled) n += (r.rules & rule) != 0;
    return n;
}

// The parts and the sealed tables, each in the order of the table above.
constexpr auto kParts = [] {
    std::array<Part, countOf(kPart)> out{};
    size_t i = 0;
    for (const Ruled& r : kRuled)
        if (r.rules & kPart) out[i++] = {r.table, r.of, r.columns};
    return out;
}();
constexpr auto kSealedParts = [] {
    std::array<Sealed, countOf(kSealed)> out{};
    size_t i = 0;
    for (const Ruled& r : kRuled)
        if (r.rules & kSealed) out[i++] = {r.table, r.of, (r.rules & kUnderClaim) != 0};
    return out;
}();

constexpr Referenced kReferences[] = {
    {"docDocument", "OwnedBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docDocument", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docDocument", "VehicleID", "orgVehicle", "VehicleID"},
    {"docDocument", "SalesRepContactID", "orgContact", "ContactID"},
    {"docDocument", "DepotID", "orgDepot", "DepotID"},
    {"docDocument", "DepotIDFrom", "orgDepot", "DepotID"},
    {"docDocument", "DepotIDTo", "orgDepot", "DepotID"},
    {"docDocument", "SourceDocumentID", "docDocument", "DocumentID"},
    {"docDocumentItem", "ProductID", "orgProduct", "ProductID"},
    {"docTransport", "DocumentID", "docDocument", "DocumentID"},
    {"docTransportUbicacion", "UbicacionID", "cEstrava", "UbicacionID"},
    {"docTransportUbicacion", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportUbicacion", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"docTransportMercancia", "ProductID", "orgProduct", "ProductID"},
    {"docTransportAutotransporte", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportAutotransporte", "Remolque1VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportAutotransporte", "Remolque2VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteMaritimo", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteMaritimo", "LineaNavieraBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportTransporteMaritimoContenedor", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteAereo", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteAereo", "EmbarcadorBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportFigura", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportFigura", "ContactID", "orgContact", "ContactID"},
    {"docTransportFigura", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"cEstrava", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"cEstrava", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgAddress", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgAddress", "ContactID", "orgContact", "ContactID"},
    {"orgAddress", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgEmployee", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgEmployee", "ContactID", "orgContact", "ContactID"},
    {"orgCustomer", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgVehicle", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgVehicle", "MaritimoLineaNavieraBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgVehicle", "AereoEmbarcadorBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityMainInfo", "AddressDeliveryDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgBusinessEntityMainInfo", "AddressFiscalDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgDepot", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgBusinessEntityMainInfo", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityCFD", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityCFD", "CFDIBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgIdentificationKey", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgIdentificationKey", "ContactID", "orgContact", "ContactID"},
    {"orgClaveProdServFavorite", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgProductUnit", "ProductID", "orgProduct", "ProductID"},
    {"orgContactMainInfo", "ContactID", "orgContact", "ContactID"},
    {"orgCustomer", "OwnedBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgCustomer", "AddendaDefinicionID", "engAddendaDefinicion", "AddendaDefinicionID"},
    // A sale's delivery address: the address row itself, as a transfer of it reads it.
    {"docDocument", "DeliverToAddressID", "orgAddressDetail", "AddressDetailID"},
    {"docDocumentCFD", "DocumentID", "docDocument", "DocumentID"},
    {"docDocumentCFDiSAT", "DocumentID", "docDocument", "DocumentID"},
    {"docExcelRecord", "DocumentID", "docDocument", "DocumentID"},
    {"docTransportMigracionOmitido", "TransportID", "docTransport", "TransportID"},
    {"engFolioSerie", "DepotID", "orgDepot", "DepotID"},
    {"engDefaultValue", "OwnedBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"engSecurityModule", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"engModuleExtraField", "AddendaDefinicionID", "engAddendaDefinicion", "AddendaDefinicionID"},
    {"engAddendaDefinicionItem", "AddendaDefinicionID", "engAddendaDefinicion", "AddendaDefinicionID"},
};

constexpr Unreferenced kUnreferenced[] = {
    // A part of a versioned record names its record: written only under the record's claim.
    {"docDocumentItem", "DocumentID", "parte"},
    {"docTransportUbicacion", "TransportID", "parte"},
    {"docTransportMercancia", "TransportID", "parte"},
    {"docTransportAutotransporte", "TransportID", "parte"},
    {"docTransportTransporteMaritimo", "TransportID", "parte"},
    {"docTransportTransporteMaritimoContenedor", "TransportID", "parte"},
    {"docTransportTransporteAereo", "TransportID", "parte"},
    {"docTransportTransporteFerroviario", "TransportID", "parte"},
    {"docTransportTransporteFerroviarioCarro", "TransportID", "parte"},
    {"docTransportTransporteFerroviarioDerechoDePaso", "TransportID", "parte"},
    {"docTransportFigura", "TransportID", "parte"},
    // A quantity's origin and destination are locations of its own waybill, by their
    // catalogue number; the location's reference to the catalogue is the rule's.
    {"docTransportMercanciaCantidadTransporta", "OrigenUbicacionID", "ubicación de la carta porte"},
    {"docTransportMercanciaCantidadTransporta", "DestinoUbicacionID", "ubicación de la carta porte"},
    // Who holds a record open or made a row: a session's mark, not what the record says.
    {"*", "UserID", "sesión"},
    // The installed modules and the installation's own product: written by the installation.
    {"*", "ModuleID", "instalación"},
    {"engModule", "ProductID", "instalación"},
    {"engRibbonTab", "ProductID", "instalación"},
    {"engRibbonControl", "ProductID", "instalación"},
    // Catalogues the program never deletes from.
    {"*", "CountryID", "catálogo"},
    {"*", "CurrencyID", "catálogo"},
    {"*", "TaxTypeID", "catálogo"},
    {"orgVehicle", "MaritimoNacionalidadEmbarcCountryID", "catálogo"},
    // What a migration carried over names what the old record named, deleted since or not.
    {"docTransport", "MigracionAddendaDefinicionID", "migración"},
    {"docTransportMigracionOmitido", "DocumentID", "migración"},
    {"docTransportMigracionOmitido", "AddendaDefinicionID", "migración"},
    // A stamped waybill's copy of an address names the waybill, which is never deleted, and the
    // row it was made of, deleted since or not.
    {"orgAddressDetail", "StampedTransportID", "copia timbrada"},
    {"orgAddressDetail", "StampedFromAddressDetailID", "copia timbrada"},
    // What it could not carry over is told by the record the old one was, deleted since or not.
    {"docTransportMigracionFallido", "DocumentID", "migración"},
    {"docTransportMigracionFallido", "AddendaDefinicionID", "migración"},
    // The waybills a start brought to their CFDI's files, named only while that work lasts.
    {"engStampBrought", "TransportID", "arranque"},
};

// Every column by which a row names the record, or the part of a record, it belongs to: the
// parts of the versioned records and the rows of a company, contact or product that its window
// and the documents read as its own. A row of a record not made yet would be read as the next
// one's. References to another record (a document's customer, a location's catalogue entry) are
// not parts: the census of references keeps them from naming a deleted row.
constexpr Belonging kBelongings[] = {
    {"docDocumentItem", "DocumentID", "docDocument", "DocumentID"},
    // A stamp's CFDI row and a listed CFDI: one for a document to come would stamp it at its birth.
    {"docDocumentCFD", "DocumentID", "docDocument", "DocumentID", false, "CFDStatusID", "NEW.CFDStatusID = 3"},
    {"docDocumentCFDiSAT", "DocumentID", "docDocument", "DocumentID", false, "DeletedOn", "NEW.DeletedOn IS NULL"},
    // A waybill of a document, or of none (0, as the waybill windows write it).
    {"docTransport", "DocumentID", "docDocument", "DocumentID", true},
    {"docTransportUbicacion", "TransportID", "docTransport", "TransportID"},
    {"docTransportMercancia", "TransportID", "docTransport", "TransportID"},
    {"docTransportMercanciaPedimento", "TransportMercanciaID", "docTransportMercancia", "TransportMercanciaID"},
    {"docTransportMercanciaGuia", "TransportMercanciaID", "docTransportMercancia", "TransportMercanciaID"},
    {"docTransportMercanciaCantidadTransporta", "TransportMercanciaID", "docTransportMercancia", "TransportMercanciaID"},
    {"docTransportAutotransporte", "TransportID", "docTransport", "TransportID"},
    {"docTransportTransporteMaritimo", "TransportID", "docTransport", "TransportID"},
    {"docTransportTransporteMaritimoContenedor", "TransportID", "docTransport", "TransportID"},
    {"docTransportTransporteAereo", "TransportID", "docTransport", "TransportID"},
    {"docTransportTransporteFerroviario", "TransportID", "docTransport", "TransportID"},
    {"docTransportTransporteFerroviarioCarro", "TransportID", "docTransport", "TransportID"},
    {"docTransportTransporteFerroviarioCarroContenedor", "TransportTransporteFerroviarioCarroID",
     "docTransportTransporteFerroviarioCarro", "TransportTransporteFerroviarioCarroID"},
    {"docTransportTransporteFerroviarioDerechoDePaso", "TransportID", "docTransport", "TransportID"},
    {"docTransportFigura", "TransportID", "docTransport", "TransportID"},
    {"docTransportFiguraParte", "TransportFiguraID", "docTransportFigura", "TransportFiguraID"},
    {"orgBusinessEntityMainInfo", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityCFD", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    // A company's data as a customer, which fills the payment data of its documents.
    {"orgCustomer", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID", true},
    {"orgContactMainInfo", "ContactID", "orgContact", "ContactID"},
    {"orgIdentificationKey", "ContactID", "orgContact", "ContactID"},
    {"orgEmployee", "ContactID", "orgContact", "ContactID"},
    // An owner's link to an address, of a company or of a contact (the other owner 0 or NULL).
    {"orgAddress", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID", true},
    {"orgAddress", "ContactID", "orgContact", "ContactID", true},
    // A product's units (a row without a product is the generic list).
    {"orgProductUnit", "ProductID", "orgProduct", "ProductID"},
    // A waybill's extra-field values.
    {"docTransportExt", "IDExtra", "docTransport", "TransportID"},
};

// References to another record that name a row there is, or none (NULL or 0), whoever writes
// them, and keep that row while they do: every column that names an address row. One named
// before it is made would be the address the program makes next, for whichever owner, and would
// show that owner's street as the naming row's own (a link of another company, a location).
constexpr Belonging kExisting[] = {
    {"orgAddress", "AddressDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"cEstrava", "AddressDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"docTransportUbicacion", "AddressDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"docTransportFigura", "AddressDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"orgBusinessEntityMainInfo", "AddressDeliveryDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"orgBusinessEntityMainInfo", "AddressFiscalDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"orgDepot", "AddressDetailID", "orgAddressDetail", "AddressDetailID", true},
    {"docDocument", "DeliverToAddressID", "orgAddressDetail", "AddressDetailID", true},
};

// The tables by their names, made once: every row a save writes asks which record it is
// part of. Kept as the callers mostly spell them and in lower case.
template <typename Row>
QHash<QString, const Row*> byTable(std::span<const Row> rows) {
    QHash<QString, const Row*> out;
    for (const Row& r : rows) {
        out.insert(QString::fromLatin1(r.table), &r);
        out.insert(QString::fromLatin1(r.table).toLower(), &r);
    }
    return out;
}

template <typename Row>
const Row* find(const QHash<QString, const Row*>& index, const QString& table) {
    if (const auto it = index.constFind(table); it != index.cend()) return *it;
    return index.value(table.toLower(), nullptr);
}

}  // namespace

std::span<const Versioned> VersionedTables() { return kVersioned; }
std::span<const Part> Parts() { return kParts; }
std::span<const Sealed> SealedParts() { return kSealedParts; }
std::span<const Referenced> References() { return kReferences; }
std::span<const Unreferenced> Unreferences() { return kUnreferenced; }
std::span<const Belonging> Belongings() { return kBelongings; }
std::span<const Belonging> ExistingReferences() { return kExisting; }

const Versioned* FindVersioned(const QString& table) {
    static const QHash<QString, const Versioned*> index = byTable(VersionedTables());
    return find(index, table);
}

const Part* FindPart(const QString& table) {
    static const QHash<QString, const Part*> index = byTable(Parts());
    return find(index, table);
}

bool Direct(const Relation& of) { return FindVersioned(QString::fromLatin1(of.parentTable)) != nullptr; }

// A part of a part names its parent, a part of the record.
QString RecordTable(const Relation& of) {
    if (Direct(of)) return QString::fromLatin1(of.parentTable);
    const Part* parent = FindPart(QString::fromLatin1(of.parentTable));
    return parent ? QString::fromLatin1(parent->of.parentTable) : QString();
}

QString RecordOf(const Relation& of, const QString& row) {
    const QString own = row + '.' + QString::fromLatin1(of.childColumn);
    if (Direct(of)) return own;
    const Part* parent = FindPart(QString::fromLatin1(of.parentTable));
    return QStringLiteral("(SELECT %1 FROM %2 WHERE %3 = %4)")
        .arg(QString::fromLatin1(parent->of.childColumn), QString::fromLatin1(of.parentTable),
             QString::fromLatin1(of.parentKey), own);
}

QString NounOf(const QString& table) {
    if (table.startsWith("docTransport", Qt::CaseInsensitive)) return QStringLiteral("la carta porte");
    if (table.startsWith("docDocument", Qt::CaseInsensitive)) return QStringLiteral("el documento");
    if (table.startsWith("orgBusinessEntity", Qt::CaseInsensitive)) return QStringLiteral("la empresa");
    for (const Versioned& v : kVersioned)
        if (table.compare(v.table, Qt::CaseInsensitive) == 0) return QString::fromUtf8(v.noun);
    // A part is said as its record (a contact's RFC row: the contact).
    for (const Part& p : kParts)
        if (table.compare(p.table, Qt::CaseInsensitive) == 0) return NounOf(RecordTable(p.of));
    return QStringLiteral("el registro");
}

}  // namespace corvane::rowrules
