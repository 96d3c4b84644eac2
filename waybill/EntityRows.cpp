// The row writers of stored entities. They write through the Transport plug-in's own
// engine, so they live in the Transport library, apart from the column lists that
// the shared address code uses too.
#include "EntityFields.h"

#include <QHash>

namespace transport {

namespace {

// The three statements of an upsert, built once per table and column list: building the
// texts cost more than running them when every row of a large document rebuilt its own.
struct UpsertStatements {
    QString exists;  // used when there are no columns to update
    QString update;
    QString insert;
};

const UpsertStatements& upsertStatements(const QString& table, const QString& keyColumn, const ColumnValues& all) {
    static QHash<QString, UpsertStatements> cache;
    QString signature;
    signature.reserve(table.size() + keyColumn.size() + static_cast<qsizetype>(all.size()) * 24);
    signature += table;
    signature += QLatin1Char('|');
    signature += keyColumn;
    for (const auto& entry : all) {
        signature += QLatin1Char('|');
        signature += entry.first;
    }
    auto it = cache.constFind(signature);
    if (it != cache.constEnd()) return *it;
    QStringList columns, marks, sets;
    for (const auto& entry : all) {
        columns << "[" + entry.first + "]";
        marks << "?";
        sets << "[" + entry.first + "]=?";
    }
    const QString where = " WHERE [" + keyColumn + "]=?";
    UpsertStatements st;
    st.exists = "SELECT 1 FROM [" + table + "]" + where;
    if (!sets.isEmpty()) st.update = "UPDATE [" + table + "] SET " + sets.join(", ") + where;
    st.insert = columns.isEmpty() ? "INSERT INTO [" + table + "] DEFAULT VALUES"
                                  : "INSERT INTO [" + table + "] (" + columns.join(", ") + ") VALUES (" +
                                        marks.join(", ") + ")";
    return *cache.insert(signature, st);
}

}  // namespace

int32_t UpsertValues(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                     int32_t parentId, const ColumnValues& values) {
    corvane::DataLayer& dl = Data();
    ColumnValues all;
    all.reserve(values.size() + 1);
    if (!parentColumn.isEmpty()) all.emplace_back(parentColumn, corvane::Variant(parentId));
    for (const auto& v : values)
        if (v.first.compare(parentColumn, Qt::CaseInsensitive) != 0) all.push_back(v);
    const UpsertStatements& st = upsertStatements(table, keyColumn, all);
    corvane::Params params;
    params.reserve(all.size() + 1);
    for (const auto& entry : all) params.push_back(entry.second.isEmpty() ? corvane::Variant::Null() : entry.second);
    if (id > 0) {
        bool exists;
        if (st.update.isEmpty()) {
            exists = !dl.ExecuteScalar(st.exists, {corvane::Variant(id)}).isNull();
        } else {
            params.push_back(corvane::Variant(id));
            exists = dl.ExecuteNonQuery(st.update, params) > 0;
            params.pop_back();
        }
        if (exists) return id;
    }
    dl.ExecuteNonQuery(st.insert, params);
    for (const auto& [column, value] : all)
        if (column.compare(keyColumn, Qt::CaseInsensitive) == 0) return value.toLong();
    return dl.LastInsertID();
}

namespace {
int g_rowsMustExist = 0;
}  // namespace

StoredRowsMustExist::StoredRowsMustExist() { ++g_rowsMustExist; }
StoredRowsMustExist::~StoredRowsMustExist() { --g_rowsMustExist; }

int32_t UpsertStoredRow(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                        int32_t parentId, const ColumnValues& values) {
    const int32_t stored = UpsertValues(table, keyColumn, id, parentColumn, parentId, values);
    // The upsert found no row to update and added one: the transaction is undone by the
    // failure, so the row is not there again.
    if (id > 0 && stored != id && g_rowsMustExist > 0)
        throw corvane::RuntimeError(
            corvane::kDatabaseErrorNumber,
            "Otra sesión borró un renglón de este documento (" + table + " " + QString::number(id) +
                ") después de que usted lo abrió. No se guardó nada: cierre el documento y vuelva a abrirlo para "
                "ver lo que está guardado.");
    return stored;
}

void DeleteRow(const QString& table, const QString& keyColumn, int32_t id) {
    Data().ExecuteNonQuery("DELETE FROM " + table + " WHERE " + keyColumn + "=" + QString::number(id));
}

}  // namespace transport
