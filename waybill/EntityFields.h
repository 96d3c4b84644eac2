#pragma once
// Column lists of stored entities: one table of (name, kind, member) per entity,
// serving load, save and the grid binding Value(ColIndex).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "ModuleEngine.h"
#include "Recordset.h"
#include "Variant.h"

namespace transport {

enum class FieldKind { Text, Long, Integer, Double, Date, Boolean };

template <class T>
struct FieldDef {
    QString name;
    FieldKind kind;
    std::function<corvane::Variant(const T&)> get;
    std::function<void(T&, const corvane::Variant&)> set;  // takes a value of the field's kind
    bool stored = true;   // a column of the entity's table
    bool inValue = true;  // a column of Value(ColIndex)
    bool emptyTextInValue = false;  // Value gives an empty text as "" rather than Null
};

template <class T> using Fields = std::vector<FieldDef<T>>;

enum FieldFlags { StoredAndValue = 0, NotStored = 1, NotInValue = 2, EmptyTextInValue = 4 };

template <class T, class M>
FieldDef<T> MakeField(const QString& name, FieldKind kind, M T::*member, int flags = StoredAndValue) {
    FieldDef<T> f;
    f.name = name;
    f.kind = kind;
    f.get = [member](const T& o) { return corvane::Variant(o.*member); };
    f.set = [member, kind](T& o, const corvane::Variant& v) {
        if constexpr (std::is_same_v<M, QString>) o.*member = v.text();
        else if constexpr (std::is_same_v<M, int32_t>) o.*member = v.toLong();
        else if constexpr (std::is_same_v<M, int16_t>) o.*member = v.toInteger();
        else if constexpr (std::is_same_v<M, double>) o.*member = v.toDouble();
        else if constexpr (std::is_same_v<M, bool>) o.*member = v.toBool();
        else if constexpr (std::is_same_v<M, QDateTime>) o.*member = v.toDate();
        (void)kind;
    };
    f.stored = !(flags & NotStored);
    f.inValue = !(flags & NotInValue);
    f.emptyTextInValue = (flags & EmptyTextInValue) != 0;
    return f;
}

// Builds a column list: FieldsOf<clsX>().Long("ID", &clsX::ID, NotStored).Text("Nombre", &clsX::Nombre)...
// (T is fixed, so members inherited from the entity base convert too).
template <class T>
class FieldsOf {
public:
    FieldsOf& Text(const QString& n, QString T::*m, int fl = 0) { return add(MakeField(n, FieldKind::Text, m, fl)); }
    FieldsOf& Long(const QString& n, int32_t T::*m, int fl = 0) { return add(MakeField(n, FieldKind::Long, m, fl)); }
    FieldsOf& Int(const QString& n, int16_t T::*m, int fl = 0) { return add(MakeField(n, FieldKind::Integer, m, fl)); }
    FieldsOf& Dbl(const QString& n, double T::*m, int fl = 0) { return add(MakeField(n, FieldKind::Double, m, fl)); }
    FieldsOf& Date(const QString& n, QDateTime T::*m, int fl = 0) { return add(MakeField(n, FieldKind::Date, m, fl)); }
    FieldsOf& Bool(const QString& n, bool T::*m, int fl = 0) { return add(MakeField(n, FieldKind::Boolean, m, fl)); }
    // A field computed or stored elsewhere: its own getter and setter.
    FieldsOf& Custom(FieldDef<T> f) { return add(std::move(f)); }
    operator Fields<T>() const { return list_; }

private:
    FieldsOf& add(FieldDef<T> f) {
        list_.push_back(std::move(f));
        return *this;
    }
    Fields<T> list_;
};

// A stored value as the field's kind: texts with Null as empty text, numbers through
// the engine's getValue (Null is 0), a Null date as the zero date, a Null flag as False.
corvane::Variant FromColumn(FieldKind kind, const corvane::Variant& v);
// A field value as the column receives it: empty text and the zero date as Null.
corvane::Variant ToColumn(FieldKind kind, const corvane::Variant& v);
// A value written through Value(ColIndex), converted to the field's kind.
corvane::Variant FromGrid(FieldKind kind, const corvane::Variant& v);
// A field value as Value(ColIndex) gives it: empty text as Null.
corvane::Variant ToGrid(FieldKind kind, const corvane::Variant& v);

// The values a save writes into one row, by column.
using ColumnValues = std::vector<std::pair<QString, corvane::Variant>>;

// Columns of a loaded row whose stored value did not convert to its field (a date text
// that does not parse, a number column holding text). The rest of the row is read; the
// field keeps its empty value, and until something gives the field another value a save
// writes the stored value back as it was, so a row that could not be read whole is never
// blanked by saving it.
class UnreadColumns {
public:
    // column: as stored; asWritten: what a save would write for the field as it is now.
    void Keep(const QString& column, const corvane::Variant& stored, const corvane::Variant& asWritten,
              const QString& reason);
    // Puts the stored values back into a row about to be written, where the field is unchanged.
    void Apply(ColumnValues& values) const;
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    // One Spanish line per column, for the load's message.
    QStringList Describe() const;

private:
    struct Entry {
        QString column;
        corvane::Variant stored;
        corvane::Variant asWritten;
        QString reason;
    };
    std::vector<Entry> entries_;
};

// True for the errors of a value that does not convert (type mismatch, overflow).
bool IsConversionError(const corvane::RuntimeError& e);

// The column of each stored field in a recordset (-1: none), found once for all its rows.
template <class T>
std::vector<int> FieldColumns(corvane::Recordset& rs, const Fields<T>& fields) {
    std::vector<int> columns;
    columns.reserve(fields.size());
    for (const FieldDef<T>& f : fields) columns.push_back(f.stored ? rs.FieldIndex(f.name) : -1);
    return columns;
}

// Reads the stored fields of the current row, at the columns FieldColumns found. With
// unread, a value that does not convert is kept there and the other fields are still
// read; without it, it is an error.
template <class T>
void ReadRow(T& item, corvane::Recordset& rs, const Fields<T>& fields, const std::vector<int>& columns,
             UnreadColumns* unread = nullptr) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef<T>& f = fields[i];
        const int column = columns[i];
        if (column < 0) continue;
        const corvane::Variant stored = rs.Fields(column).Value();
        if (!unread) {
            f.set(item, FromColumn(f.kind, stored));
            continue;
        }
        try {
            f.set(item, FromColumn(f.kind, stored));
        } catch (const corvane::RuntimeError& e) {
            if (!IsConversionError(e)) throw;
            unread->Keep(f.name, stored, ToColumn(f.kind, f.get(item)), e.Description());
        }
    }
}

template <class T>
void ReadRow(T& item, corvane::Recordset& rs, const Fields<T>& fields, UnreadColumns* unread = nullptr) {
    ReadRow(item, rs, fields, FieldColumns(rs, fields), unread);
}

template <class T>
void CollectRow(const T& item, const Fields<T>& fields, ColumnValues& out) {
    out.reserve(out.size() + fields.size() + 2);  // and a column or two of WriteExtra
    for (const FieldDef<T>& f : fields)
        if (f.stored) out.emplace_back(f.name, ToColumn(f.kind, f.get(item)));
    if constexpr (requires { item.Unread; }) item.Unread.Apply(out);
}

// Finds a grid column by 1-based number (among the Value columns) or by exact name.
template <class T>
const FieldDef<T>* FindValueField(const Fields<T>& fields, const corvane::Variant& colIndex) {
    if (colIndex.type() == corvane::VarType::String) {
        const QString name = colIndex.toString();
        for (const FieldDef<T>& f : fields)
            if (f.inValue && f.name == name) return &f;
        return nullptr;
    }
    if (!colIndex.isNumeric() || colIndex.isEmpty()) return nullptr;
    int n = colIndex.toLong();
    for (const FieldDef<T>& f : fields)
        if (f.inValue && --n == 0) return &f;
    return nullptr;
}

template <class T>
corvane::Variant GetValue(const T& item, const Fields<T>& fields, const corvane::Variant& colIndex) {
    const FieldDef<T>* f = FindValueField(fields, colIndex);
    if (!f) return corvane::Variant();
    return f->emptyTextInValue ? f->get(item) : ToGrid(f->kind, f->get(item));
}

template <class T>
void LetValue(T& item, const Fields<T>& fields, const corvane::Variant& colIndex, const corvane::Variant& value) {
    if (const FieldDef<T>* f = FindValueField(fields, colIndex)) f->set(item, FromGrid(f->kind, value));
}

// Upsert of one entity row: the row whose key column equals id is updated
// (an id of 0 or less names none); when no row was updated, one is added. The parent
// column is written too (skipped when empty). Returns the stored key: the key column's
// value when the values carry it (a row keyed by its parent), else the database's new key.
// Two statements at most per row, which keeps large documents quick to save.
int32_t UpsertValues(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                     int32_t parentId, const ColumnValues& values);

// The upsert of an entity row keyed by its own identifier. While a StoredRowsMustExist
// lives (the document window's save), a row the entity was loaded from (id above 0) that
// is no longer there was deleted by another session: it is not added again, the save
// fails with a message, and the caller's transaction undoes what it wrote. Other callers
// (imports, transfers) keep the plain upsert.
int32_t UpsertStoredRow(const QString& table, const QString& keyColumn, int32_t id, const QString& parentColumn,
                        int32_t parentId, const ColumnValues& values);
class StoredRowsMustExist {
public:
    StoredRowsMustExist();
    ~StoredRowsMustExist();
    StoredRowsMustExist(const StoredRowsMustExist&) = delete;
    StoredRowsMustExist& operator=(const StoredRowsMustExist&) = delete;
};

// Runs the delete statement of a removed row: "DELETE FROM table WHERE key=" & id.
void DeleteRow(const QString& table, const QString& keyColumn, int32_t id);

}  // namespace transport
