#include "ReconcileRows.h"

#include <QDateTime>

#include "AddressRows.h"
#include "ModuleEngine.h"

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

int32_t NewAddress(clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID) {
    const int32_t id = CrearDireccion(address, BusinessEntityID, ContactID);
    if (id == 0) throw AlreadyReported{};
    return id;
}

}  // namespace transport::reconcile
