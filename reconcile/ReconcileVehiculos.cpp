// The road vehicle and its trailers: the host vehicle of their name within the road way
// (1/1 motor vehicle, 1/2 trailer), made when there is none; a known vehicle and the
// waybill complete each other's empty values.
#include <optional>

#include "AddressRows.h"
#include "ModuleEngine.h"
#include "ReconcileRows.h"
#include "Reconciliation.h"
#include "clsAutotransporte.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

// A value present on one side only is copied to the other; two values both stay.
void twoWayFill(corvane::Recordset& rs, const std::vector<TextPair>& pairs) {
    for (const TextPair& p : pairs) {
        if (p.field->isEmpty()) *p.field = rs.Value(p.column).text();
        if (rs.Value(p.column).text().isEmpty() && !p.field->isEmpty()) rs.Fields(p.column) = Variant(*p.field);
    }
}

std::vector<TextPair> vehiclePairs(clsAutotransporte& a) {
    clsIdentificacionVehicular& iv = *a.IdentificacionVehicular();
    clsSeguros& s = *a.Seguros();
    return {
        {"AutotransportePermSCT", &a.PermSCT},
        {"AutotransporteNumPermisoSCT", &a.NumPermisoSCT},
        {"AutotransporteConfigVehicular", &iv.ConfigVehicular},
        {"AutotransporteAnioModeloVM", &iv.AnioModeloVM},
        {"PlateNumber", &iv.PlacaVM},
        {"AutotransporteAseguraRespCivil", &s.AseguraRespCivil},
        {"AutotransportePolizaRespCivil", &s.PolizaRespCivil},
        {"AutotransporteAseguraMedAmbiente", &s.AseguraMedAmbiente},
        {"AutotransportePolizaMedAmbiente", &s.PolizaMedAmbiente},
        {"AutotransporteAseguraCarga", &s.AseguraCarga},
        {"AutotransportePolizaCarga", &s.PolizaCarga},
    };
}

// A preset identifier counts only when it names a host vehicle of the step's way and
// sub-way: one of another way (a vessel, an aircraft), without way, deleted or not there at
// all is taken as unknown, so the vehicle is found by its name or made.
int32_t presetOfWay(int32_t vehicleId, int32_t subVia) {
    if (vehicleId <= 0) return vehicleId;
    return LookupId("VehicleID", "orgVehicle", "DeletedOn is Null AND VehicleID=? AND ViaTransporteID=1 AND SubViaTransporteID=?",
                    {vehicleId, subVia});
}

// A recordset to add a road vehicle to: the key, the columns AddVehicle writes, the pairs'
// columns and `extra` when given. An added row is read back whole, so only what is written.
QString newVehicle(const std::vector<TextPair>& pairs, const char* extra) {
    QStringList columns{"VehicleID", "BusinessEntityID", "ViaTransporteID", "VehicleTypeID", "SubViaTransporteID",
                        "VehicleName"};
    for (const TextPair& p : pairs) columns << QLatin1String(p.column);
    if (extra) columns << QLatin1String(extra);
    return "SELECT " + columns.join(QStringLiteral(", ")) + " FROM orgVehicle WHERE VehicleID is Null";
}

// The stored values of the pairs' columns, then of `extra` when given, in the one row of
// orgVehicle that `where` selects; none when there is no such row. Only read: a found
// vehicle is rewritten only when the waybill has a value its row lacks.
std::optional<std::vector<Variant>> storedValues(const std::vector<TextPair>& pairs, const char* extra,
                                                 const QString& where, const corvane::Params& params) {
    QStringList columns;
    for (const TextPair& p : pairs) columns << QLatin1String(p.column);
    if (extra) columns << QLatin1String(extra);
    corvane::RecordsetPtr rs =
        Data().ReadRecordset("SELECT " + columns.join(QStringLiteral(", ")) + " FROM orgVehicle WHERE " + where, params);
    corvane::RecordsetHandBack handBack(Data(), rs);
    if (rs->Eof()) return std::nullopt;
    std::vector<Variant> values;
    for (int c = 0; c < columns.size(); ++c) values.push_back(rs->Fields(c).Value());
    return values;
}

// Whether twoWayFill would write: a value the waybill has and the row lacks.
bool fillWrites(const std::vector<TextPair>& pairs, const std::vector<Variant>& stored) {
    for (size_t i = 0; i < pairs.size(); ++i)
        if (stored[i].text().isEmpty() && !pairs[i].field->isEmpty()) return true;
    return false;
}

// twoWayFill's half that writes nothing: the waybill's empty values taken from the row.
void fillFromStored(const std::vector<TextPair>& pairs, const std::vector<Variant>& stored) {
    for (size_t i = 0; i < pairs.size(); ++i)
        if (pairs[i].field->isEmpty()) *pairs[i].field = stored[i].text();
}

}  // namespace

void ReconcileVehiculo(clsAutotransporte& a) {
    if (a.NombreVehiculo.isEmpty()) return;
    if (!a.IdentificacionVehicular() || !a.Seguros())
        throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    a.VehicleID = presetOfWay(a.VehicleID, 1);
    if (a.VehicleID == 0)
        a.VehicleID = VehicleByName(1, 1, a.NombreVehiculo);
    const std::vector<TextPair> pairs = vehiclePairs(a);
    double& prima = a.Seguros()->PrimaSeguro;
    if (a.VehicleID <= 0) {
        Rows rs(newVehicle(pairs, "AutotransportePrimaSeguro"));
        AddVehicle(rs, 1, 1, a.NombreVehiculo, true);
        WriteTexts(*rs, pairs);
        rs->Fields("AutotransportePrimaSeguro") = Variant(prima);
        rs->Update();
        a.VehicleID = rs->Value("VehicleID").toLong();
        return;
    }
    // The way columns of the road vehicle found are never rewritten.
    const QString where = QStringLiteral("VehicleID=? AND ViaTransporteID=1 AND SubViaTransporteID=1");
    const auto known = storedValues(pairs, "AutotransportePrimaSeguro", where, {a.VehicleID});
    if (!known) return;
    const double storedPrima = Engine()->getValue(known->back()).toDouble();
    if (!fillWrites(pairs, *known) && !(storedPrima == 0 && prima > 0)) {
        fillFromStored(pairs, *known);
        if (prima == 0) prima = storedPrima;
        return;
    }
    Rows rs("SELECT * FROM orgVehicle WHERE " + where, {a.VehicleID});
    if (rs->Eof()) return;
    twoWayFill(*rs, pairs);
    const double stored = Engine()->getValue(rs->Value("AutotransportePrimaSeguro")).toDouble();
    if (prima == 0) prima = stored;
    if (stored == 0 && prima > 0) rs->Fields("AutotransportePrimaSeguro") = Variant(prima);
    rs->Update();
}

void ReconcileRemolques(clsAutotransporte& a) {
    for (const auto& t : *a.Remolques()) {
        if (t->Nombre.isEmpty()) continue;
        t->VehicleID = presetOfWay(t->VehicleID, 2);
        if (t->VehicleID == 0)
            t->VehicleID = VehicleByName(1, 2, t->Nombre);
        const std::vector<TextPair> pairs = {{"AutotransporteSubTipoRem", &t->SubTipoRem},
                                             {"AutotransporteRemolquePlaca", &t->Placa}};
        if (t->VehicleID <= 0) {
            Rows rs(newVehicle(pairs, nullptr));
            AddVehicle(rs, 1, 2, t->Nombre, true);
            WriteTexts(*rs, pairs);
            rs->Update();
            t->VehicleID = rs->Value("VehicleID").toLong();
            continue;
        }
        const QString where = QStringLiteral("VehicleID=? AND ViaTransporteID=1 AND SubViaTransporteID=2");
        const auto known = storedValues(pairs, nullptr, where, {t->VehicleID});
        if (!known) continue;
        if (!fillWrites(pairs, *known)) {
            fillFromStored(pairs, *known);
            continue;
        }
        Rows rs("SELECT * FROM orgVehicle WHERE " + where, {t->VehicleID});
        if (rs->Eof()) continue;
        twoWayFill(*rs, pairs);
        rs->Update();
    }
}

}  // namespace transport::reconcile
