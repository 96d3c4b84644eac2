#pragma once
// How the reconciliation reads and writes host rows: lookups and statements with every
// outside text bound, recordsets handed back on every path, creation stamps, and empty
// texts stored as Null.
#include <QString>
#include <vector>

#include "DataLayer.h"

namespace transport {
class clsDomicilio;
}

namespace transport::reconcile {

// A failure whose box the failing procedure (CrearDireccion, SetDomicilio) already showed.
struct AlreadyReported {};

// The identifier in the first matching row; 0 when none matches.
int32_t LookupId(const QString& column, const QString& table, const QString& criteria,
                 const corvane::Params& params = {});
// The value in the first matching row as text; empty text when none matches or it is Null.
QString LookupText(const QString& column, const QString& table, const QString& criteria,
                   const corvane::Params& params = {});

// The current local time as the creation stamp is written ("YYYY-MM-DD HH:NN:SS").
QString Now();
// Writes CreatedOn and CreatedBy (the signed-in user).
void Stamp(corvane::Recordset& rs);

// An updatable recordset handed back to the data layer when it goes out of scope.
class Rows {
public:
    Rows(const QString& sql, const corvane::Params& params = {});
    ~Rows();
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    corvane::Recordset* operator->() const { return rs_.get(); }
    corvane::Recordset& operator*() const { return *rs_; }

private:
    corvane::RecordsetPtr rs_;
};

// A text column of a host row paired with a text field of the waybill.
struct TextPair {
    const char* column;
    QString* field;
};

// Writes each field into its column, empty text as Null.
void WriteTexts(corvane::Recordset& rs, const std::vector<TextPair>& pairs);

// Adds a row to a recordset over orgVehicle with the columns every kind of vehicle writes
// first: the owning company (when owned), the way and sub-way, no type, the name.
void AddVehicle(Rows& rs, int32_t via, int32_t subVia, const QString& name, bool owned);

// The live host vehicle of the way and sub-way whose name is `name` as it compares (the
// first made of several); 0 when there is none.
int32_t VehicleByName(int32_t via, int32_t subVia, const QString& name);

// A new address of an owner through CrearDireccion; its failure (after its own box) ends
// the reconciliation.
int32_t NewAddress(clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID);

}  // namespace transport::reconcile
