#pragma once
// An entry of a host SAT catalogue table (engRefClaveProdServ, engRefClaveUnidad) read
// and written column by column through Value: a column name with its blanks removed
// names the field. T provides Table() and FieldList() and may hide SetValue.
#include "BoxService.h"
#include "EntityFields.h"

namespace transport {

template <class T>
class CatalogueEntry : public corvane::Object {
public:
    QString Key;
    int32_t ID = 0;  // the catalogue row; 0 = not stored

    corvane::Variant Value(const corvane::Variant& colIndex) const { return GetValue(self(), T::FieldList(), colIndex); }
    void SetValue(const corvane::Variant& colIndex, const corvane::Variant& value) {
        LetValue(self(), T::FieldList(), colIndex, value);
    }

    // Fills every field that a column of the row names; nothing when ID is 0 or no row.
    void Load() {
        if (ID <= 0) return;
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(selectById());
        if (!rs->Eof()) AssignRow(*rs);
        dl.Dispose(rs);
    }

    // Updates the entry's row (ID > 0; a missing row is an error) or adds one, writing the
    // fields that the row's columns name; ID takes the stored key.
    void Save() {
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs =
            dl.GetRecordset(ID > 0 ? selectById() : "SELECT * FROM [" + T::Table() + "] WHERE [ID] is Null", false);
        if (ID <= 0) rs->AddNew();
        for (const QString& column : rs->FieldNames()) {
            const QString name = QString(column).remove(' ');
            if (name == QLatin1String("ID")) continue;
            const FieldDef<T>* f = FindValueField(T::FieldList(), corvane::Variant(name));
            if (!f) continue;
            // Empty texts go as Null, except where the Value gives them as they are.
            rs->Fields(column) = f->emptyTextInValue ? f->get(self()) : ToColumn(f->kind, f->get(self()));
        }
        rs->Update();
        ID = rs->Value("ID").toLong();
        dl.Dispose(rs);
    }

    // Removes the host row itself (no soft deletion).
    void Delete() { Data().ExecuteNonQuery("DELETE FROM [" + T::Table() + "] WHERE [ID] = " + QString::number(ID)); }

    // Every column of the current row into the field it names (unknown columns change nothing).
    void AssignRow(corvane::Recordset& rs) {
        for (const QString& column : rs.FieldNames())
            self().SetValue(corvane::Variant(QString(column).remove(' ')), rs.Value(column));
    }

private:
    QString selectById() const { return "SELECT * FROM [" + T::Table() + "] WHERE [ID] = " + QString::number(ID); }
    T& self() { return static_cast<T&>(*this); }
    const T& self() const { return static_cast<const T&>(*this); }
};

}  // namespace transport
