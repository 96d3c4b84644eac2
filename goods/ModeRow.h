#pragma once
// The one row per waybill of a transport-mode table, found by TransportID. A mode class
// M provides Table(), FieldList() and may provide WriteExtra(ColumnValues&) and
// ReadExtra(Recordset&) for columns beyond its list; its member Unread keeps the stored
// values that did not convert on load, which a save writes back unchanged.
#include "BoxService.h"
#include "EntityFields.h"
#include "StoredCollection.h"

namespace transport {

// Reads the mode's row of the document into obj; false when there is none. Errors reach
// the caller (the document's load reports them).
template <class M>
bool LoadModeRow(M& obj, int32_t TransportID) {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM " + M::Table() + " WHERE TransportID=?", true, {corvane::Variant(TransportID)});
    const bool found = !rs->Eof();
    if (found) obj.LoadFrom(*rs);
    dl.Dispose(rs);
    if (!obj.Unread.Empty())
        corvane::ReportError("CartaPorte.Load",
                             corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                                   UnreadMessage({M::Table() + ": " + obj.Unread.Describe().join("; ")})));
    return found;
}

// Reads the current row of rs into obj (the columns of its list, then its extras).
template <class M>
void ReadModeFields(M& obj, corvane::Recordset& rs) {
    ReadRow(obj, rs, M::FieldList(), &obj.Unread);
    if constexpr (requires(M& m, corvane::Recordset& r) { m.ReadExtra(r); }) obj.ReadExtra(rs);
}

// Adds or updates the mode's row of the document; errors reach the caller.
template <class M>
void WriteModeRow(const M& obj, int32_t TransportID) {
    ColumnValues values{{"TransportID", corvane::Variant(TransportID)}};
    CollectRow(obj, M::FieldList(), values);
    if constexpr (requires(const M& m, ColumnValues& v) { m.WriteExtra(v); }) obj.WriteExtra(values);
    obj.Unread.Apply(values);
    UpsertValues(M::Table(), "TransportID", TransportID, QString(), 0, values);
}

// The "object not set" error of a child object that was set to nothing.
template <class P>
P& Required(const std::shared_ptr<P>& p) {
    if (!p) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return *p;
}

}  // namespace transport
