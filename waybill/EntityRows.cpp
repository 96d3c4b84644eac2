// The row writers of stored entities. They write through the Transport plug-in's own
// engine, so they live in the Transport library, apart from the column lists that
// the shared address code uses too.
#include "EntityFields.h"

namespace transport {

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
    return dl.ExecuteScalar("SELECT last_insert_rowid()").toLong();
}

void DeleteRow(const QString& table, const QString& keyColumn, int32_t id) {
    Data().ExecuteNonQuery("DELETE FROM " + table + " WHERE " + keyColumn + "=" + QString::number(id));
}

}  // namespace transport
