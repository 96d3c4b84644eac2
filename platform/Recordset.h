#pragma once
// An in-memory recordset with the members the modules use of an ADO recordset.
// Rows are read once; an updatable recordset opened on one table writes its rows
// back by the table's primary key.
#include <QHash>
#include <QStringList>
#include <memory>
#include <vector>

#include "Variant.h"

namespace corvane {

class DataLayer;
class Recordset;

// A field of the current row.
class PLATFORM_EXPORT Field {
public:
    Field(Recordset* rs, int index) : rs_(rs), index_(index) {}
    QString Name() const;
    QString DeclaredType() const;
    Variant Value() const;
    void SetValue(const Variant& v) const;
    const Field& operator=(const Variant& v) const { SetValue(v); return *this; }
    operator Variant() const { return Value(); }

private:
    Recordset* rs_;
    int index_;
};

class PLATFORM_EXPORT Recordset {
public:
    static constexpr int adStateClosed = 0;
    static constexpr int adStateOpen = 1;

    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;
    int State() const { return open_ ? adStateOpen : adStateClosed; }
    int FieldCount() const { return static_cast<int>(names_.size()); }
    QStringList FieldNames() const { return names_; }
    bool HasField(const QString& name) const { return indexOf(name) >= 0; }
    // 0-based position of a field by name (case-insensitive); -1 when there is none.
    int FieldIndex(const QString& name) const { return indexOf(name); }

    // By name (case-insensitive) or 0-based position; an unknown field is an error.
    Field Fields(const QString& name);
    Field Fields(int index);
    Variant Value(const QString& name) { return Fields(name).Value(); }

    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    void AddNew();
    void Update();
    void Delete();
    void Close();

    bool Updatable() const { return !table_.isEmpty(); }
    QString TableName() const { return table_; }

    // The texts of the statements Update wrote for each set of columns, shared by the
    // recordsets of one statement on one table (a run writes thousands of rows by one).
    struct WrittenTexts;

private:
    friend class DataLayer;
    friend class Field;
    enum class Edit { None, Changed, Adding };

    int indexOf(const QString& name) const;
    void checkCurrent() const;
    void checkUpdatable() const;
    void claimOwner(const std::vector<Variant>& row);
    void claimRow(std::vector<Variant>& row);

    DataLayer* dl_ = nullptr;
    bool open_ = true;
    QString table_;       // set only for updatable recordsets
    QString keyColumn_;   // primary key of table_
    QStringList names_;
    // Exact names to positions: the statement's, or made on the first lookup.
    mutable std::shared_ptr<const QHash<QString, int>> byName_;
    QStringList declTypes_;
    std::vector<std::vector<Variant>> rows_;
    std::vector<bool> assigned_;  // columns written since the last Update
    std::shared_ptr<WrittenTexts> texts_;  // for this table_, keyColumn_, names_ and declTypes_
    int pos_ = 0;
    Edit edit_ = Edit::None;
    bool handedOut_ = false;  // counted by the data layer until Dispose
};

using RecordsetPtr = std::shared_ptr<Recordset>;

}  // namespace corvane
