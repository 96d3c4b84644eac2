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

void UnreadColumns::Keep(const QString& column, const corvane::Variant& stored, const corvane::Variant& asWritten,
                         const QString& reason) {
    for (Entry& e : entries_)
        if (e.column.compare(column, Qt::CaseInsensitive) == 0) {
            e = {column, stored, asWritten, reason};
            return;
        }
    entries_.push_back({column, stored, asWritten, reason});
}

void UnreadColumns::Apply(ColumnValues& values) const {
    for (const Entry& e : entries_)
        for (auto& [column, value] : values)
            if (column.compare(e.column, Qt::CaseInsensitive) == 0 && value == e.asWritten) value = e.stored;
}

QStringList UnreadColumns::Describe() const {
    QStringList out;
    for (const Entry& e : entries_)
        out << QStringLiteral("%1: «%2» (%3)").arg(e.column, e.stored.text(), e.reason);
    return out;
}

bool IsConversionError(const corvane::RuntimeError& e) {
    return e.Number() == corvane::RuntimeError::TypeMismatch || e.Number() == corvane::RuntimeError::Overflow;
}

int32_t UpsertValues(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                     int32_t parentId, const ColumnValues& values) {
    corvane::DataLayer& dl = Data();
    ColumnValues all;
    if (!parentColumn.isEmpty()) all.emplace_back(parentColumn, corvane::Variant(parentId));
    for (const auto& v : values)
        if (v.first.compare(parentColumn, Qt::CaseInsensitive) != 0) all.push_back(v);
    QStringList columns, marks, sets;
    corvane::Params params;
    for (const auto& [column, value] : all) {
        columns << "[" + column + "]";
        marks << "?";
        sets << "[" + column + "]=?";
        params.push_back(value.isEmpty() ? corvane::Variant::Null() : value);
    }
    if (id > 0) {
        corvane::Params p = params;
        p.push_back(corvane::Variant(id));
        const QString where = " WHERE [" + keyColumn + "]=?";
        const bool exists = sets.isEmpty()
                                ? !dl.ExecuteScalar("SELECT 1 FROM [" + table + "]" + where, {corvane::Variant(id)}).isNull()
                                : dl.ExecuteNonQuery("UPDATE [" + table + "] SET " + sets.join(", ") + where, p) > 0;
        if (exists) return id;
    }
    dl.ExecuteNonQuery(columns.isEmpty() ? "INSERT INTO [" + table + "] DEFAULT VALUES"
                                         : "INSERT INTO [" + table + "] (" + columns.join(", ") + ") VALUES (" +
                                               marks.join(", ") + ")",
                       params);
    for (const auto& [column, value] : all)
        if (column.compare(keyColumn, Qt::CaseInsensitive) == 0) return value.toLong();
    return dl.LastInsertID();
}

void DeleteRow(const QString& table, const QString& keyColumn, int32_t id) {
    Data().ExecuteNonQuery("DELETE FROM " + table + " WHERE " + keyColumn + "=" + QString::number(id));
}

}  // namespace transport
