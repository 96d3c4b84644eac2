#include "ReconcileRows.h"

#include <QDateTime>

#include "AddressRows.h"
#include "ModuleEngine.h"
#include "PartyNames.h"

namespace transport::reconcile {

using corvane::Variant;

int32_t LookupId(const QString& column, const QString& table, const QString& criteria, const corvane::Params& params) {
    return Engine()->getValue(Engine()->DlookupValue(column, table, criteria, params)).toLong();
}

QString LookupText(const QString& column, const QString& table, const QString& criteria, const corvane::Params& params) {
    return Data().Dlookup(column, table, criteria, params).text();
}

QString Now() { return corvane::DateToSql(corvane::CivilNow()); }

void Stamp(corvane::Recordset& rs) {
    rs.Fields("CreatedOn") = Variant(Now());
    rs.Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
}

Rows::Rows(const QString& sql, const corvane::Params& params) : rs_(Data().GetRecordset(sql, false, params)) {}

Rows::~Rows() {
    try {
        Data().Dispose(rs_);
    } catch (...) {
        // On error, go on: a destructor may not throw; handing a recordset back writes nothing.
    }
}

void WriteTexts(corvane::Recordset& rs, const std::vector<TextPair>& pairs) {
    for (const TextPair& p : pairs) rs.Fields(p.column) = TextOrNull(*p.field);
}

void AddVehicle(Rows& rs, int32_t via, int32_t subVia, const QString& name, bool owned) {
    rs->AddNew();
    if (owned) rs->Fields("BusinessEntityID") = Variant(int32_t(Engine()->OwnedBusinessEntityID()));
    rs->Fields("ViaTransporteID") = Variant(via);
    rs->Fields("VehicleTypeID") = Variant::Null();
    rs->Fields("SubViaTransporteID") = Variant(subVia);
    rs->Fields("VehicleName") = Variant(name);
}

int32_t VehicleByName(int32_t via, int32_t subVia, const QString& name) {
    // By the indexed key: folding the name of every vehicle of the way for each vehicle of
    // a workbook took time that grew with the square of its vehicles.
    const Variant way(via), sub(subVia);
    corvane::KeyNames(Data(), corvane::kVehicleNames, QStringLiteral("ViaTransporteID=? AND SubViaTransporteID=?"), {way, sub});
    const QString key = corvane::NameKey(name);
    corvane::RecordsetPtr rs = Data().ReadRecordset(
        "SELECT VehicleID, VehicleName FROM orgVehicle WHERE ViaTransporteID=? AND SubViaTransporteID=? AND "
        "VehicleNameKey=? AND DeletedOn is Null ORDER BY VehicleID",
        {way, sub, Variant(key)});
    corvane::RecordsetHandBack handBack(Data(), rs);
    // A key written by another program is only a hint: the name decides.
    for (; !rs->Eof(); rs->MoveNext())
        if (corvane::NameKey(rs->Fields(1).Value().text()) == key) return rs->Fields(0).Value().toLong();
    return 0;
}

int32_t NewAddress(clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID) {
    const int32_t id = CrearDireccion(address, BusinessEntityID, ContactID);
    if (id == 0) throw AlreadyReported{};
    return id;
}

}  // namespace transport::reconcile
