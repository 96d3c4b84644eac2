// What a migrated document takes after its goods: the road vehicle, its insurance, the two
// trailers, the operator, and the owner and the lessor.
#include "Migration.h"
#include "MigrationMap.h"
#include "StoredValues.h"
#include "clsCartaPorte.h"

namespace transport::migration {

using corvane::Variant;

namespace {

// Every vehicle, insurance and trailer setter reaches the document's road-transport section
// through this.
clsAutotransporte& autotransporte(Target& t) { return *t.doc->Mercancias()->Autotransporte(); }
// Guards the host-column rows of the vehicle table. The addenda rows there run regardless and read
// under vehicle 0 when there is none.
bool conVehiculo(const Target& t) { return t.ids.Vehicle > 0; }

// The vehicle. Permit and configuration are stored under the vehicle, so every
// document that used it shares them; without a vehicle they are read for the owner 0.
const MappingTable& vehiculo() {
    // Built once. The first row must stay first: it sets ids.Vehicle, which the later rows read
    // under and which conVehiculo tests.
    static const MappingTable table = {
        Addenda("CartaPorte_AutotransporteID", Owner::Document, As::Long,
                [](Target& t, const Variant& v) { t.ids.Vehicle = autotransporte(t).VehicleID = v.toLong(); }),
        Column("orgVehicle", "VehicleName", "VehicleID=", Owner::Vehicle, As::Required,
               [](Target& t, const Variant& v) { autotransporte(t).NombreVehiculo = v.text(); })
            .When(conVehiculo),
        Addenda("PermSCT", Owner::Vehicle, As::Text, [](Target& t, const Variant& v) { autotransporte(t).PermSCT = v.text(); })
            .Sat("PermSCT"),
        Addenda("NumPermisoSCT", Owner::Vehicle, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).NumPermisoSCT = v.text(); })
            .Sat("NumPermisoSCT"),
        Addenda("ConfigVehicular", Owner::Vehicle, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).IdentificacionVehicular()->ConfigVehicular = v.text(); })
            .Sat("ConfigVehicular"),
        Column("orgVehicle", "PlateNumber", "VehicleID=", Owner::Vehicle, As::Text,
               [](Target& t, const Variant& v) { autotransporte(t).IdentificacionVehicular()->PlacaVM = v.text(); })
            .When(conVehiculo),
        ColumnValue("orgVehicle", "Model", "VehicleID=", Owner::Vehicle, As::Text,
                    [](Target& t, const Variant& v) { autotransporte(t).IdentificacionVehicular()->AnioModeloVM = v.text(); })
            .When(conVehiculo),
    };
    return table;
}

// The insurance: civil liability belongs to the vehicle, the rest to the document.
const MappingTable& seguros() {
    // Built once. PrimaSeguro is the only Double row here; its Sat call is required, or Read
    // throws a logic_error.
    static const MappingTable table = {
        Addenda("AseguraRespCivil", Owner::Vehicle, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->AseguraRespCivil = v.text(); })
            .Sat("AseguraRespCivil"),
        Addenda("PolizaRespCivil", Owner::Vehicle, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->PolizaRespCivil = v.text(); })
            .Sat("PolizaRespCivil"),
        Addenda("AseguraMedAmbiente", Owner::Document, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->AseguraMedAmbiente = v.text(); })
            .Sat("AseguraMedAmbiente"),
        Addenda("PolizaMedAmbiente", Owner::Document, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->PolizaMedAmbiente = v.text(); })
            .Sat("PolizaMedAmbiente"),
        Addenda("AseguraCarga", Owner::Document, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->AseguraCarga = v.text(); })
            .Sat("AseguraCarga"),
        Addenda("PolizaCarga", Owner::Document, As::Text,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->PolizaCarga = v.text(); })
            .Sat("PolizaCarga"),
        Addenda("PrimaSeguro", Owner::Document, As::Double,
                [](Target& t, const Variant& v) { autotransporte(t).Seguros()->PrimaSeguro = v.toDouble(); })
            .Sat("PrimaSeguro"),
    };
    return table;
}

// One trailer; its slot reference is read before the trailer is added.
MappingTable remolque(const QString& slotReference) {
    // Rows in this order: the first one sets ids.Trailer, which the Trailer-owned rows after it
    // use. Its reference comes from preRead, so the slot is not read twice.
    return {
        Addenda(slotReference, Owner::Document, As::Long,
                [](Target& t, const Variant& v) { t.ids.Trailer = t.remolque->VehicleID = v.toLong(); }),
        Column("orgVehicle", "VehicleName", "VehicleID=", Owner::Trailer, As::Required,
               [](Target& t, const Variant& v) { t.remolque->Nombre = v.text(); }),
        Addenda("SubTipoRem", Owner::Trailer, As::Text, [](Target& t, const Variant& v) { t.remolque->SubTipoRem = v.text(); }),
        Column("orgVehicle", "PlateNumber", "VehicleID=", Owner::Trailer, As::Text,
               [](Target& t, const Variant& v) { t.remolque->Placa = v.text(); }),
    };
}

// Converts the figure-type text the preceding Constant row set, e.g. "01" gives 1, so it must come
// after that row in each table.
void tipoFiguraID(Target& t, const Variant&) {
    t.figura->TipoFiguraID = ReadWhole(Variant(t.figura->TipoFigura), "TipoFigura");
}

// Reads the address only for an id above 0; the result of ReadAddress is ignored, so a missing row
// leaves the address as it was. t.run is set by Apply.
void domicilioFigura(Target& t, const Variant&) {
    if (t.figura->AddressDetailID > 0)
        ReadAddress(*t.run, t.figura->AddressDetailID, *t.figura->Domicilio(), CountryCodeFrom::Catalogue);
}

// The operator.
const MappingTable& operador() {
    // Built once. Row order carries the data: the contact id first, then the type and its number,
    // then the contact's name, identification values and address id, and finally the address,
    // which needs that id.
    static const MappingTable table = {
        Addenda("CartaPorte_OperadorID", Owner::Document, As::Long,
                [](Target& t, const Variant& v) { t.ids.Contact = t.figura->ContactID = v.toLong(); }),
        Constant(Variant("01"), [](Target& t, const Variant& v) { t.figura->TipoFigura = v.text(); }),
        Derived(tipoFiguraID),
        Column("vwQELContactList", "ContactName", "ContactID=", Owner::Contact, As::Required,
               [](Target& t, const Variant& v) { t.figura->NombreFigura = v.text(); }),
        Column("orgIdentificationKey", "IdentificationValue", "DeletedOn is Null AND IdentificationTypeID=5 AND ContactID=",
               Owner::Contact, As::Text, [](Target& t, const Variant& v) { t.figura->NumLicencia = v.text(); }),
        Column("orgIdentificationKey", "IdentificationValue", "DeletedOn is Null AND IdentificationTypeID=2 AND ContactID=",
               Owner::Contact, As::Text, [](Target& t, const Variant& v) { t.figura->RFCFigura = v.text(); }),
        ColumnValue("orgAddress", "AddressDetailID", "DeletedOn is Null AND ContactID=", Owner::Contact, As::Long,
                    [](Target& t, const Variant& v) { t.figura->AddressDetailID = v.toLong(); }),
        Derived(domicilioFigura),
    };
    return table;
}

// The owner ("02") or the lessor ("03"); the part and the entity are read
// before the figure is added.
MappingTable propietario(const QString& partReference, const QString& entityReference, const QString& tipo) {
    // The part text goes into t.parte first and is used only by the last row. The entity row sets
    // ids.Entity, which the later Entity-owned rows read under.
    return {
        Addenda(partReference, Owner::Document, As::Text, [](Target& t, const Variant& v) { t.parte = v.text(); }),
        Addenda(entityReference, Owner::Document, As::Long,
                [](Target& t, const Variant& v) { t.ids.Entity = t.figura->BusinessEntityID = v.toLong(); }),
        Constant(Variant(tipo), [](Target& t, const Variant& v) { t.figura->TipoFigura = v.text(); }),
        Derived(tipoFiguraID),
        Column("orgBusinessEntity", "OfficialName", "BusinessEntityID=", Owner::Entity, As::Required,
               [](Target& t, const Variant& v) { t.figura->NombreFigura = v.text(); }),
        Column("orgIdentificationKey", "IdentificationValue",
               "DeletedOn is Null AND IdentificationTypeID=1 AND BusinessEntityID=", Owner::Entity, As::Text,
               [](Target& t, const Variant& v) { t.figura->RFCFigura = v.text(); }),
        ColumnValue("orgAddress", "AddressDetailID", "DeletedOn is Null AND BusinessEntityID=", Owner::Entity, As::Long,
                    [](Target& t, const Variant& v) { t.figura->AddressDetailID = v.toLong(); }),
        Derived(domicilioFigura),
        Derived([](Target& t, const Variant&) {
            // Adds a transport part to the figure only when a part was stored; without one the
            // figure gets none.
            if (!t.parte.isEmpty()) t.figura->PartesTransporte()->Add("IDNew")->ParteTransporte = t.parte;
        }),
    };
}

// The three strings of one pass: the part reference, the entity reference and the figure type.
struct Pasada {
    QString parte, entidad, tipo;
};
const Pasada kPropietario{"ParteTransportePropietario", "CartaPorte_PropietarioID", "02"};
const Pasada kArrendatario{"ParteTransporteArrendatario", "CartaPorte_ArrendatarioID", "03"};

}  // namespace

// The vehicle and insurance tables share one target, so the insurance's Vehicle-owned rows use the
// id the vehicle table set.
void MigrarAutotransporte(MigrationRun& run, clsCartaPorte& doc) {
    Target t;
    t.doc = &doc;
    t.ids.Document = doc.DocumentID;
    Apply(run, vehiculo(), t);
    Apply(run, seguros(), t);

    static const QString slotReferences[] = {"CartaPorte_RemolqueID", "CartaPorte_RemolqueID2"};
    // Built once, one table per slot, because the first row of each reads its own slot reference.
    static const MappingTable tables[] = {remolque(slotReferences[0]), remolque(slotReferences[1])};
    for (int i = 0; i < 2; ++i) {
        // A copy per trailer keeps the vehicle id but stops one trailer's id and preRead from
        // reaching the next.
        Target r = t;
        const QString stored = run.Valor(doc.DocumentID, slotReferences[i]);
        // A slot with no stored value, or a non-positive id, adds no trailer. A stored text that
        // does not read as a whole number fails here.
        if (ReadWhole(Variant(stored), slotReferences[i]) <= 0) continue;
        // The first slot is added as "ID1", the second as "ID2".
        r.remolque = autotransporte(r).Remolques()->Add(i == 0 ? "ID1" : "ID2").get();
        // Lets the table's first row reuse the text just checked instead of reading it again.
        r.preRead.insert(slotReferences[i], stored);
        Apply(run, tables[i], r);
    }
}

// Adds up to three figures in this order: the operator, then the owner, then the lessor. Each one
// is added only when its stored identifier is above 0.
void MigrarFiguras(MigrationRun& run, clsCartaPorte& doc) {
    const int32_t id = doc.DocumentID;
    // The three figures' identifiers first, before any figure is added.
    const QString operadorID = run.Valor(id, "CartaPorte_OperadorID");
    const QString propietarioID = run.Valor(id, kPropietario.entidad);
    const QString arrendatarioID = run.Valor(id, kArrendatario.entidad);
    auto figuras = doc.FigurasTransporte();

    // Without an operator id, no operator figure is added and its table never runs.
    if (ReadWhole(Variant(operadorID), "CartaPorte_OperadorID") > 0) {
        Target t;
        t.doc = &doc;
        t.ids.Document = id;
        t.figura = figuras->Add("IDNew").get();
        t.preRead.insert("CartaPorte_OperadorID", operadorID);
        Apply(run, operador(), t);
    }

    // Built once, the same way for both passes; they differ only in their Pasada strings.
    static const MappingTable propietarioTable =
        propietario(kPropietario.parte, kPropietario.entidad, kPropietario.tipo);
    static const MappingTable arrendatarioTable =
        propietario(kArrendatario.parte, kArrendatario.entidad, kArrendatario.tipo);
    // Each pass pairs its Pasada with the identifier read earlier and its own table.
    for (const auto& [pasada, entidad, table] :
         {std::tuple{&kPropietario, propietarioID, &propietarioTable},
          std::tuple{&kArrendatario, arrendatarioID, &arrendatarioTable}}) {
        // The part is read in every pass; without an entity it is dropped.
        const QString parte = run.Valor(id, pasada->parte);
        if (ReadWhole(Variant(entidad), pasada->entidad) <= 0) continue;
        // A new target per pass, so the owner's entity id and part do not carry into the lessor's.
        Target t;
        t.doc = &doc;
        t.ids.Document = id;
        t.figura = figuras->Add("IDNew").get();
        // Both the part and the entity id are given to the table, so its first two rows read
        // neither again.
        t.preRead.insert(pasada->parte, parte);
        t.preRead.insert(pasada->entidad, entidad);
        Apply(run, *table, t);
    }
}

}  // namespace transport::migration
