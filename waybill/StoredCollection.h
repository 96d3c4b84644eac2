#pragma once
// Collections of entities stored under one parent row, and the base of their items.
//
// An item class T derives from StoredEntity<T> and provides:
//   static QString Table(), KeyColumn(), ParentColumn();  // its table and columns
//   static QString LoadTitle(), SaveTitle();              // titles of the error boxes
//   static const Fields<T>& FieldList();                  // its columns, in Value order
// and may provide:
//   void ReadExtra(corvane::Recordset&)  // read further values after its fields (lookups)
//   void LoadChildren();                 // load its own child lists after its row
//   static void LoadChildrenOf(std::vector<std::shared_ptr<T>>&)  // or those of all the
//                                        // items a load read, together (see LoadUnder)
//   void BeforeSave();                   // work before its row, under the same error box
//   bool SaveChildren();                 // save them after its row (false: failed)
//   void WriteExtra(ColumnValues&)       // columns beyond FieldList
//   static std::vector<std::pair<QString, QString>> ChildTables();  // (table, parent column)
//                                        // deleted with a removed row
#include <QStringList>

#include "BoxService.h"
#include "EntityFields.h"
#include "KeyedCollection.h"
#include "RunProgress.h"

namespace transport {

template <class T>
class StoredEntity : public corvane::Object {
public:
    int32_t ID = 0;
    QString Key;
    // Stored values of the item's row that did not convert on load; saved back unchanged.
    UnreadColumns Unread;

    corvane::Variant Value(const corvane::Variant& colIndex) const {
        return GetValue(self(), T::FieldList(), colIndex);
    }
    void SetValue(const corvane::Variant& colIndex, const corvane::Variant& value) {
        LetValue(self(), T::FieldList(), colIndex, value);
    }

    // Upsert of the item's row and then its children. A failure shows the item's box
    // and returns false; the caller's transaction undoes what was written.
    bool Save(int32_t& parentId) {
        const bool ok = corvane::GuardedRun(T::SaveTitle(), [&] {
            if constexpr (requires(T& t) { t.BeforeSave(); }) self().BeforeSave();
            ColumnValues values;
            CollectRow(self(), T::FieldList(), values);
            if constexpr (requires(T& t, ColumnValues& v) { t.WriteExtra(v); }) self().WriteExtra(values);
            Unread.Apply(values);
            ID = UpsertStoredRow(T::Table(), T::KeyColumn(), ID, T::ParentColumn(), parentId, values);
        });
        if (!ok) return false;
        if constexpr (requires(T& t) { t.SaveChildren(); }) return self().SaveChildren();
        return true;
    }

private:
    T& self() { return static_cast<T&>(*this); }
    const T& self() const { return static_cast<const T&>(*this); }
};

// The message of a load that kept values it could not read, one line per row.
inline QString UnreadMessage(const QStringList& rows) {
    return QStringLiteral("Algunos valores guardados no se pudieron leer; se conservan tal como están guardados "
                          "y no se cambian al guardar mientras no se capture otro valor:\n") +
           rows.join(QLatin1Char('\n'));
}

template <class T, Numbering N = Numbering::Rule1>
class StoredCollection : public EntityCollection<T, N> {
public:
    using typename EntityCollection<T, N>::Ptr;

    // Adds the rows stored under parentId, in key order, to what the collection holds.
    // A failure shows the collection's box; items read before it stay. An item whose row,
    // lookups or children could not be read is not kept: saving it would write what was
    // missing over its stored row. A value that does not convert is kept as stored (see
    // UnreadColumns), the load goes on, and one box at the end says which values.
    bool Load(int32_t& parentId) {
        QStringList unread;
        std::vector<Ptr> loaded;
        const bool ok = corvane::GuardedRun(T::LoadTitle(), [&] {
            corvane::DataLayer& dl = Data();
            static const QString select =
                "SELECT * FROM " + T::Table() + " WHERE " + T::ParentColumn() + "=? ORDER BY " + T::KeyColumn();
            corvane::RecordsetPtr rs = dl.GetRecordset(select, true, {corvane::Variant(parentId)});
            const RowColumns columns(*rs);
            for (; !rs->Eof(); rs->MoveNext()) loaded.push_back(readItem(*rs, columns, unread));
            dl.Dispose(rs);
        });
        // The children of all the items read, a list at a time (see LoadUnder).
        if constexpr (requires(std::vector<Ptr>& items) { T::LoadChildrenOf(items); }) T::LoadChildrenOf(loaded);
        reportUnread(unread);
        return ok;
    }

    // Adds to the collections of many parents the rows stored under each, read in one
    // statement instead of one per parent; in each collection they come in key order, as
    // Load adds them. collectionOf gives a parent's collection, or nothing to pass its rows.
    // A failure shows the collection's box once.
    template <class CollectionOf>
    static bool LoadUnder(const std::vector<int32_t>& parentIds, CollectionOf collectionOf) {
        if (parentIds.empty()) return true;
        QStringList unread;
        const bool ok = corvane::GuardedRun(T::LoadTitle(), [&] {
            QString list;
            list.reserve(qsizetype(parentIds.size()) * 11 + 2);
            for (int32_t id : parentIds) list += (list.isEmpty() ? QStringLiteral("[") : QStringLiteral(",")) + QString::number(id);
            list += QLatin1Char(']');
            corvane::DataLayer& dl = Data();
            static const QString select = "SELECT * FROM " + T::Table() + " WHERE " + T::ParentColumn() +
                                          " IN (SELECT value FROM json_each(?)) ORDER BY " + T::ParentColumn() + ", " +
                                          T::KeyColumn();
            corvane::RecordsetPtr rs = dl.GetRecordset(select, true, {corvane::Variant(list)});
            const RowColumns columns(*rs);
            const int parent = rs->Eof() ? -1 : rs->FieldIndex(T::ParentColumn());
            for (; !rs->Eof(); rs->MoveNext()) {
                StoredCollection* target = collectionOf(Engine()->getValue(rs->Fields(parent).Value()).toLong());
                if (target) target->readItem(*rs, columns, unread);
            }
            dl.Dispose(rs);
        });
        reportUnread(unread);
        return ok;
    }

    // Saves every item in order; stops at the first that fails and returns false.
    bool Save(int32_t& parentId) {
        for (const auto& item : *this) {
            if (!item->Save(parentId)) return false;
            RunProgress::Tick();  // a long run's dialog stays alive through a document of many lines
        }
        return true;
    }

    // For a companion of removed items: deletes each placeholder's row (ID > 0), and the
    // rows that hang under it. Fails with the database's error.
    void DeleteRemoved() const {
        for (const auto& item : *this) {
            if (item->ID <= 0) continue;
            if constexpr (requires { T::ChildTables(); })
                for (const auto& [table, parentColumn] : T::ChildTables()) DeleteRow(table, parentColumn, item->ID);
            DeleteRow(T::Table(), T::KeyColumn(), item->ID);
        }
    }

private:
    // The columns of a recordset of T's table, found once for all its rows.
    struct RowColumns {
        explicit RowColumns(corvane::Recordset& rs) {
            if (rs.Eof()) return;
            key = rs.FieldIndex(T::KeyColumn());
            fields = FieldColumns(rs, T::FieldList());
        }
        int key = -1;
        std::vector<int> fields;
    };

    // Adds the item of the current row: its key and ID, its fields, its extras and children.
    Ptr readItem(corvane::Recordset& rs, const RowColumns& columns, QStringList& unread) {
        // A missing key column is the recordset's error, as reading it by name gives.
        const int32_t id =
            Engine()->getValue(columns.key >= 0 ? rs.Fields(columns.key).Value() : rs.Value(T::KeyColumn())).toLong();
        const QString key = "ID" + QString::number(id);
        auto item = this->Add(key);
        try {
            item->ID = id;
            ReadRow(*item, rs, T::FieldList(), columns.fields, &item->Unread);
            if constexpr (requires(T& t, corvane::Recordset& r) { t.ReadExtra(r); }) item->ReadExtra(rs);
            if constexpr (requires(T& t) { t.LoadChildren(); }) item->LoadChildren();
        } catch (...) {
            this->Remove(key);
            throw;
        }
        if (!item->Unread.Empty())
            unread << QStringLiteral("%1 %2: %3").arg(T::Table(), QString::number(id),
                                                      item->Unread.Describe().join(QStringLiteral("; ")));
        return item;
    }

    static void reportUnread(const QStringList& unread) {
        if (!unread.isEmpty())
            corvane::ReportError(T::LoadTitle(), corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                                                       UnreadMessage(unread)));
    }
};

// Removal in an editor: a stored item leaves a placeholder (its key and ID) in the
// owner's companion collection; a new one leaves no trace.
template <class C>
void RemoveInEditor(C& live, std::shared_ptr<C>& companion, const QString& key) {
    auto item = live.Item(key);
    if (!item) throw corvane::RuntimeError(kErrInvalidArgument, "Invalid procedure call or argument");
    if (item->ID > 0) {
        if (!companion) companion = std::make_shared<C>();
        QString k = item->Key.isEmpty() ? key : item->Key;
        auto placeholder = companion->Add(k);
        placeholder->ID = item->ID;
    }
    live.Remove(key);
}

// Turns every item into an unsaved copy (new negative keys, same order); copy(from, to)
// copies the data fields and hands over the shared sub-objects.
template <class C, class Copy>
void CloneToNewItems(C& list, Copy copy) {
    const int n = list.Count();
    for (int i = 1; i <= n; ++i) {
        auto old = list.Item(i);
        old->ID = 999;
        auto fresh = list.Add(QStringLiteral("IDNew"));
        copy(*old, *fresh);
        // A value kept as stored goes into the copy's row as it stood in the source's.
        if constexpr (requires { fresh->Unread; }) fresh->Unread = old->Unread;
    }
    QStringList marked;
    for (const auto& item : list)
        if (item->ID == 999) marked << item->Key;
    for (const QString& k : marked) list.Remove(k);
}

}  // namespace transport
