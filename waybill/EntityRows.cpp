// The row writers of stored entities. They write through the Transport plug-in's own
// engine, so they live in the Transport library, apart from the column lists that
// the shared address code uses too.
#include "EntityFields.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

#include "RowRules.h"

namespace transport {

namespace {

// The three statements of an upsert, built once per table and column list: building the
// texts cost more than running them when every row of a large document rebuilt its own.
struct UpsertStatements {
    QString exists;  // whether the row is there, when the update wrote nothing
    QString update;  // only when some column differs: an unchanged row is not written
    QString insert;
};

// Column names compare without regard to case, as the store does; most differ in length.
bool sameName(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

const UpsertStatements& upsertStatements(const QString& table, const QString& keyColumn,
                                         const std::vector<const QString*>& columns) {
    // By table, then by key column and columns: a table has one or two column lists.
    struct Shape {
        QString keyColumn;
        QStringList columns;
        UpsertStatements statements;
    };
    static QHash<QString, std::vector<std::shared_ptr<Shape>>> cache;
    std::vector<std::shared_ptr<Shape>>& shapes = cache[table];
    for (const auto& shape : shapes) {
        if (shape->keyColumn != keyColumn || shape->columns.size() != qsizetype(columns.size())) continue;
        bool same = true;
        for (size_t i = 0; i < columns.size() && same; ++i) {
            // The names are mostly copies of the same texts: the same characters are the same name.
            const QString& known = shape->columns[qsizetype(i)];
            same = known.constData() == columns[i]->constData() ? known.size() == columns[i]->size() : known == *columns[i];
        }
        if (same) return shape->statements;
    }
    auto shape = std::make_shared<Shape>();
    shape->keyColumn = keyColumn;
    QStringList names, marks, sets, differs;
    for (const QString* c : columns) {
        shape->columns << *c;
        names << "[" + *c + "]";
        marks << "?";
        const QString value = QStringLiteral("?%1").arg(sets.size() + 1);
        sets << "[" + *c + "]=" + value;
        // As the store would hold the value (the column's type applied), letter case counted.
        differs << "[" + *c + "] IS NOT " + value + " COLLATE BINARY";
    }
    const QString where = " WHERE [" + keyColumn + "]=?";
    UpsertStatements& st = shape->statements;
    st.exists = "SELECT 1 FROM [" + table + "]" + where;
    if (!sets.isEmpty())
        st.update = "UPDATE [" + table + "] SET " + sets.join(", ") + " WHERE [" + keyColumn + QStringLiteral("]=?%1 AND (")
                        .arg(sets.size() + 1) + differs.join(" OR ") + ")";
    st.insert = names.isEmpty() ? "INSERT INTO [" + table + "] DEFAULT VALUES"
                                : "INSERT INTO [" + table + "] (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
    shapes.push_back(std::move(shape));
    return shapes.back()->statements;
}

}  // namespace

int32_t UpsertValues(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                     int32_t parentId, const ColumnValues& values) {
    corvane::DataLayer& dl = Data();
    // The parent column first, then the values but another one of it.
    const corvane::Variant parent(parentId);
    std::vector<const QString*> columns;
    std::vector<const corvane::Variant*> given;
    columns.reserve(values.size() + 1);
    given.reserve(values.size() + 1);
    if (!parentColumn.isEmpty()) {
        columns.push_back(&parentColumn);
        given.push_back(&parent);
    }
    for (const auto& v : values)
        if (!sameName(v.first, parentColumn)) {
            columns.push_back(&v.first);
            given.push_back(&v.second);
        }
    const UpsertStatements& st = upsertStatements(table, keyColumn, columns);
    corvane::Params params;
    params.reserve(given.size() + 1);
    for (const corvane::Variant* v : given) params.push_back(v->isEmpty() ? corvane::Variant::Null() : *v);
    // A stored row of a versioned record is written under its claim, which moves its
    // version on once for the transaction (a window's save has claimed it already); a part
    // of one (a waybill's location, say) under its record's claim.
    std::optional<corvane::TransactionScope> claim;
    auto claimed = [&] {
        // Within the save's transaction the claim is the transaction's; alone, its own.
        if (!claim && dl.TransactionDepth() == 0) claim.emplace(dl);
    };
    // A mode's row is keyed by its waybill's key: that is its parent.
    const bool keyedByParent = parentColumn.isEmpty() && sameName(corvane::PartParentColumn(table), keyColumn);
    if (const int32_t parent = keyedByParent ? id : parentId; parent > 0) {
        claimed();
        corvane::ClaimOwnerOfNewPart(dl, table, keyedByParent ? keyColumn : parentColumn, parent);
    }
    int32_t stored = 0;
    if (id > 0) {
        bool exists = false;
        const auto isThere = [&] { return !dl.ExecuteScalar(st.exists, {corvane::Variant(id)}).isNull(); };
        const bool versioned = !st.update.isEmpty() && !corvane::RowRules::VersionedKey(table).isEmpty() &&
                               sameName(corvane::RowRules::VersionedKey(table), keyColumn);
        if (versioned && isThere()) {
            claimed();
            corvane::ClaimRow(dl, table, id);
        }
        const auto updated = [&] {
            params.push_back(corvane::Variant(id));
            const bool changed = dl.ExecuteNonQuery(st.update, params) > 0;
            params.pop_back();
            return changed;
        };
        if (keyedByParent) {
            // A mode's row is asked for first: a new waybill's is not there yet, and its
            // update (whose rules a new session would prepare) is left out.
            exists = isThere();
            if (exists && !st.update.isEmpty()) updated();
        } else {
            if (!st.update.isEmpty()) exists = updated();
            // Nothing to write, or nothing that differs: whether the row is there.
            if (!exists) exists = isThere();
        }
        if (exists) stored = id;
    }
    if (stored == 0) {
        dl.ExecuteNonQuery(st.insert, params);
        for (size_t i = 0; i < columns.size() && stored == 0; ++i)
            if (sameName(*columns[i], keyColumn)) stored = given[i]->toLong();
        if (stored == 0) stored = dl.LastInsertID();
    }
    // The row names its parent as written: its own parts are claimed under that record
    // without reading it back.
    if (!parentColumn.isEmpty() && parentId > 0) corvane::NoteRecordOfPart(dl, table, keyColumn, stored, parentColumn, parentId);
    if (claim) claim->Commit();
    return stored;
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
    corvane::DataLayer& dl = Data();
    // A part of a versioned record goes under its record's claim.
    corvane::TransactionScope tx(dl);
    corvane::ClaimOwnersOfParts(dl, table, keyColumn, id);
    dl.ExecuteNonQuery("DELETE FROM " + table + " WHERE " + keyColumn + "=" + QString::number(id));
    tx.Commit();
}

}  // namespace transport
