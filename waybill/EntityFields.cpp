#include "EntityFields.h"

#include "BoxService.h"

namespace transport {

corvane::Variant FromColumn(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return Variant(v.text());
        case FieldKind::Date: return v.isNull() || v.isEmpty() ? Variant(Variant::zeroDate()) : Variant(v.toDate());
        case FieldKind::Boolean: return Variant(!v.isNull() && !v.isEmpty() && v.toBool());
        default: return Engine() ? Engine()->getValue(v) : (v.isNull() ? Variant(int32_t(0)) : v);
    }
}

corvane::Variant ToColumn(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return v.text().isEmpty() ? Variant::Null() : Variant(v.text());
        case FieldKind::Date: return v.toDate() == Variant::zeroDate() ? Variant::Null() : v;
        default: return v;
    }
}

corvane::Variant FromGrid(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return Variant(v.text());
        case FieldKind::Date: return v.isNull() || v.isEmpty() ? Variant(Variant::zeroDate()) : Variant(v.toDate());
        case FieldKind::Boolean: return Variant(!v.isNull() && !v.isEmpty() && v.toBool());
        default: return Engine() ? Engine()->getValue(v) : (v.isNull() ? Variant(int32_t(0)) : v);
    }
}

corvane::Variant ToGrid(FieldKind kind, const corvane::Variant& v) {
    if (kind == FieldKind::Text && v.text().isEmpty()) return corvane::Variant::Null();
    return v;
}

int32_t UpsertRow(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                  int32_t parentId, const std::function<void(corvane::Recordset&)>& write) {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM " + table + " WHERE " + keyColumn + "=" + QString::number(id), false);
    if (rs->Eof()) rs->AddNew();
    if (!parentColumn.isEmpty()) rs->Fields(parentColumn).SetValue(corvane::Variant(parentId));
    write(*rs);
    rs->Update();
    const int32_t stored = rs->Value(keyColumn).toLong();
    dl.Dispose(rs);
    return stored;
}

void DeleteRow(const QString& table, const QString& keyColumn, int32_t id) {
    Data().ExecuteNonQuery("DELETE FROM " + table + " WHERE " + keyColumn + "=" + QString::number(id));
}

}  // namespace transport
