// The claims of versioned records: a record claimed for the open write transaction (its version
// checked and moved once), the owners of parts claimed for their writer, what the transaction
// already looked up (kept with the transaction, dropped at its end), and the hook that writes
// the transaction's token and removes its claims before the commit.
#include "RowClaims.h"

#include <QAtomicInteger>
#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "RowRuleTables.h"
#include "RowRules.h"

namespace corvane {

using namespace rowrules;

namespace {

// "El documento 7 está en uso por Ana: …", for a command that would write it.
QString inUseText(const QString& table, int32_t id, const QString& holder) {
    QString noun = NounOf(table);
    noun[0] = noun[0].toUpper();
    return QStringLiteral("%1 %2 está %3: nadie más lo cambia mientras esa sesión lo tenga abierto. No se guardó nada; "
                          "intente de nuevo cuando lo cierre.")
        .arg(noun)
        .arg(id)
        .arg(holder);
}

QHash<const DataLayer*, MarkHolder>& markHolders() {
    static QHash<const DataLayer*, MarkHolder> holders;
    return holders;
}

const QString kNewerVersion = QStringLiteral(
    "Otra sesión guardó o liberó este registro después de que esta ventana lo abrió. No se guardaron los cambios: "
    "cierre la ventana y vuelva a abrir el registro para ver lo guardado.");


// A versioned table's names as the claims write them, made once: every row a save writes asks.
struct VersionedNames {
    QString table, key;
};
const VersionedNames* versionedOf(const QString& table) {
    static const std::vector<VersionedNames> names = [] {
        std::vector<VersionedNames> out;
        for (const Versioned& v : VersionedTables())
            out.push_back({QString::fromLatin1(v.table), QString::fromLatin1(v.key)});
        return out;
    }();
    const Versioned* v = FindVersioned(table);
    return v ? &names[static_cast<size_t>(v - VersionedTables().data())] : nullptr;
}

// What the open transaction's claims looked up: the records claimed, by table and key, each
// with the version it has under the claim; and the record the parent row of a part belongs to,
// by the part's relation and the parent's key (0: none). Tables and relations are named by
// the one copy of their names made once (below): a save asks at every row it writes. A level rolled back forgets what it
// noted, and the data layer drops it all with the transaction. The claims themselves are in
// the database; this spares a writer of many rows of one record the lookups at every row.
template <typename Key, typename Value>
struct Noted {
    struct Entry {
        int level;
        Value value;
    };
    using Name = QPair<Key, int32_t>;
    QHash<Name, Entry> entries;
    // The names noted at each level, so that a savepoint's end visits its own entries only:
    // a run of thousands of records, each saved under a savepoint of one transaction, would
    // otherwise visit every entry of the run at each one. An entry's name is in the list of
    // the level it has (perhaps in others too, where it was before).
    std::vector<std::vector<Name>> byLevel;
    std::optional<Value> find(Key name, int32_t key) const {
        const auto it = entries.constFind({name, key});
        return it == entries.cend() ? std::nullopt : std::optional<Value>(it->value);
    }
    void note(Key name, int32_t key, int level, Value value) {
        auto it = entries.find({name, key});
        if (it != entries.end() && it->level == level) {
            it->value = value;
            return;
        }
        entries.insert({name, key}, {level, value});
        listOf(level).push_back({name, key});
    }
    void released(int level) {
        if (level < 1 || static_cast<size_t>(level) >= byLevel.size()) return;
        std::vector<Name> names = std::move(byLevel[level]);
        byLevel[level].clear();
        std::vector<Name>& below = listOf(level - 1);
        for (const Name& n : names) {
            auto it = entries.find(n);
            if (it == entries.end() || it->level != level) continue;
            it->level = level - 1;
            below.push_back(n);
        }
    }
    void rolledBack(int depth) {
        for (size_t level = static_cast<size_t>(depth) + 1; level < byLevel.size(); ++level) {
            for (const Name& n : byLevel[level]) {
                auto it = entries.find(n);
                if (it != entries.end() && it->level > depth) entries.erase(it);
            }
            byLevel[level].clear();
        }
    }

private:
    std::vector<Name>& listOf(int level) {
        if (byLevel.size() <= static_cast<size_t>(level)) byLevel.resize(static_cast<size_t>(level) + 1);
        return byLevel[static_cast<size_t>(level)];
    }
};

QAtomicInteger<quint64> g_epochs;

struct Held final : DataLayer::TransactionState {
    Noted<const VersionedNames*, qint64> claims;  // the version of each record claimed
    Noted<const QString*, int32_t> owners;        // the record of each part's parent looked up or added
    // Changes whenever a claim held may have ended (a new transaction, a rollback to a
    // savepoint): unique across the process's connections.
    quint64 epoch = ++g_epochs;
    void Released(int level) override {
        claims.released(level);
        owners.released(level);
    }
    void RolledBack(int depth) override {
        claims.rolledBack(depth);
        owners.rolledBack(depth);
        epoch = ++g_epochs;
    }
};

// The open transaction's; null outside one.
Held* heldOf(DataLayer& dl) {
    if (dl.TransactionDepth() == 0) return nullptr;
    if (!dl.HookState()) dl.SetHookState(std::make_unique<Held>());
    return static_cast<Held*>(dl.HookState());
}

}  // namespace

DataLayer::TransactionHook ClaimsTransactionHook() {
    return {kClaimsTable, kTokenTable,
            {"INSERT OR REPLACE INTO " + kTokenTable + " (Only, Token) VALUES (1, random())"},
            {"DELETE FROM " + kClaimsTable, "DELETE FROM " + kTokenTable}};
}

QString RowRules::VersionedKey(const QString& table) {
    const VersionedNames* v = versionedOf(table);
    return v ? v->key : QString();
}

qint64 StoredVersion(DataLayer& dl, const QString& table, int32_t id) {
    const QString key = RowRules::VersionedKey(table);
    if (key.isEmpty() || id <= 0 || !dl.TableColumns(table).contains("RowVersion", Qt::CaseInsensitive)) return 0;
    const Variant v = dl.ExecuteScalar("SELECT RowVersion FROM " + table + " WHERE " + key + "=?", {Variant(id)});
    return v.isNull() || v.isEmpty() ? 0 : static_cast<qint64>(v.toDouble());
}

void SetMarkHolder(DataLayer& dl, MarkHolder holder) {
    if (holder) markHolders().insert(&dl, std::move(holder));
    else markHolders().remove(&dl);
}

QString InUseRefusal(DataLayer& dl, const QString& table, int32_t id) {
    const auto holder = markHolders().constFind(&dl);
    if (holder == markHolders().cend()) return QString();
    const QString who = (*holder)(table, id);
    return who.isEmpty() ? QString() : inUseText(table, id, who);
}

qint64 ClaimRow(DataLayer& dl, const QString& tableAsNamed, int32_t id, ReadVersion loaded) {
    const VersionedNames* names = versionedOf(tableAsNamed);
    if (!names) throw RuntimeError(kDatabaseErrorNumber, "La tabla " + tableAsNamed + " no lleva versiones.");
    if (dl.TransactionDepth() == 0)
        throw RuntimeError(kDatabaseErrorNumber, "Un registro se reclama para escribirlo sólo dentro de una transacción.");
    // Claimed by the table's own name, however the caller spells it: the triggers compare it.
    const QString& table = names->table;
    const QString& key = names->key;
    Held* held = heldOf(dl);
    if (const std::optional<qint64> version = held->claims.find(names, id)) return *version;
    const QStringList columns = dl.TableColumns(table);
    if (!columns.contains("RowVersion", Qt::CaseInsensitive) || !dl.TableExists(kClaimsTable) || !dl.TableExists(kTokenTable))
        return loaded.value;
    // The names come from the table of versioned tables above.
    const QString where = " WHERE " + key + "=?";
    const Params claim{Variant(table), Variant(id)};
    // Claimed under this transaction's token, which the data layer writes before the first
    // statement that records a claim: a claim row another writer left is never its own.
    const bool ownAlready =
        dl.ExecuteNonQuery("INSERT OR IGNORE INTO " + kClaimsTable + " (Token, TableName, RowID) SELECT Token, ?, ? FROM " + kTokenTable,
                           claim) == 0;
    RecordsetPtr rs = dl.GetRecordset("SELECT RowVersion FROM " + table + where, true, {Variant(id)});
    const bool gone = rs->Eof();
    const qint64 version = gone ? 0 : static_cast<qint64>(rs->Value("RowVersion").toDouble());
    dl.Dispose(rs);
    if (ownAlready) {
        held->claims.note(names, id, dl.TransactionDepth(), version);
        return version;
    }
    const auto refuse = [&](const QString& text) {
        dl.ExecuteNonQuery("DELETE FROM " + kClaimsTable + " WHERE Token = (SELECT Token FROM " + kTokenTable +
                               ") AND TableName=? AND RowID=?",
                           claim);
        return RuleError(RuleError::Rule::Version, table, {}, {}, text);
    };
    if (gone) throw refuse(QStringLiteral("El registro ya no existe: otra sesión lo borró. No se guardaron los cambios."));
    // A record another session holds open is not written from under it, by a window or by
    // any command (a stamp, a transfer, an import): the holder is named. (A row this
    // transaction added or claimed already returned above.)
    if (const QString held = InUseRefusal(dl, table, id); !held.isEmpty()) throw refuse(held);
    if (loaded.known && loaded.value != version) throw refuse(kNewerVersion);
    dl.ExecuteNonQuery("UPDATE " + table + " SET RowVersion=RowVersion+1" + where, {Variant(id)});
    held->claims.note(names, id, dl.TransactionDepth(), version + 1);
    return version + 1;
}

namespace {

// Claims each owner the query names; the query gives the owners' keys.
void claimOwners(DataLayer& dl, const Part& part, const QString& query, const Params& params) {
    QList<int32_t> owners;
    RecordsetPtr rs = dl.GetRecordset(query, true, params);
    for (; !rs->Eof(); rs->MoveNext())
        if (!rs->Fields(0).Value().isNull() && rs->Fields(0).Value().toLong() > 0) owners << rs->Fields(0).Value().toLong();
    dl.Dispose(rs);
    const QString record = RecordTable(part.of);
    for (int32_t owner : owners) ClaimRow(dl, record, owner);
}

bool plainName(const QString& name) {
    if (name.isEmpty() || name.front().isDigit()) return false;
    for (QChar c : name)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')))) return false;
    return true;
}

}  // namespace

QString PartParentColumn(const QString& table) {
    const Part* part = FindPart(table);
    return part ? QString::fromLatin1(part->of.childColumn) : QString();
}

void ClaimOwnersOfParts(DataLayer& dl, const QString& table, const QString& column, int32_t value) {
    const Part* part = FindPart(table);
    if (!part || !plainName(column) || !dl.TableExists(kClaimsTable)) return;
    // The names come from the table of parts and the caller's column, checked above.
    claimOwners(dl, *part,
                "SELECT DISTINCT " + RecordOf(part->of, part->table) + " FROM " + part->table + " WHERE " + column +
                    "=?",
                {Variant(value)});
}

namespace {
// The record of a part row, by the key of the row's parent in the given column.
QString ownerLookup(const Part& part, const QString& parentColumn) {
    return "SELECT " + RecordOf(part.of, "p") + " FROM (SELECT ? AS " + parentColumn + ") p";
}
}  // namespace

namespace {

// What is known of a part, made once: every row a save writes asks.
struct Way {
    QString parent;           // the column that names its parent row
    bool direct;              // its parent is its record
    QString owner;            // its record's table
    const QString* relation;  // how it names its record (one copy for all parts that name it alike)
    QString lookup;           // the lookup of its record by its parent column
};

struct Ways {
    QHash<const Part*, Way> byPart;
    // How the parts of a part name their record through it, by the part they belong to (a
    // goods line's customs documents, guides and quantities, through the goods line's key):
    // each relation once.
    struct Child {
        QString parentKey;  // the part's column its parts name it by
        const QString* relation;
    };
    QHash<const Part*, std::vector<Child>> children;
};

const Ways& ways() {
    static const Ways all = [] {
        Ways out;
        static std::vector<std::unique_ptr<QString>> relations;
        const auto relationOf = [](const QString& text) -> const QString* {
            for (const auto& r : relations)
                if (*r == text) return r.get();
            relations.push_back(std::make_unique<QString>(text));
            return relations.back().get();
        };
        for (const Part& p : Parts()) {
            const QString parent = QString::fromLatin1(p.of.childColumn);
            out.byPart.insert(&p, {parent, Direct(p.of), RecordTable(p.of), relationOf(RecordOf(p.of, "%1")),
                                   ownerLookup(p, parent)});
        }
        for (const Part& p : Parts())
            if (!Direct(p.of))
                if (const Part* parent = FindPart(QString::fromLatin1(p.of.parentTable))) {
                    const Ways::Child child{QString::fromLatin1(p.of.parentKey), out.byPart.constFind(&p)->relation};
                    std::vector<Ways::Child>& known = out.children[parent];
                    if (std::none_of(known.begin(), known.end(), [&](const Ways::Child& c) {
                            return c.relation == child.relation && c.parentKey == child.parentKey;
                        }))
                        known.push_back(child);
                }
        return out;
    }();
    return all;
}

}  // namespace

void ClaimOwnerOfNewPart(DataLayer& dl, const QString& table, const QString& parentColumn, int32_t parentId) {
    const Part* part = FindPart(table);
    if (!part) return;
    const Way& way = *ways().byPart.constFind(part);
    // The parents asked last, each answered in this connection's transaction as it stands
    // (no claim of it ended since): rows come in runs of one parent (a goods line's customs
    // documents, guides and quantities; a waybill's lines), asked again with nothing to do.
    struct Asked {
        const DataLayer* dl = nullptr;
        quint64 epoch = 0;
        const Way* way = nullptr;
        int32_t parent = 0;
        QString column;
    };
    thread_local std::array<Asked, 4> asked;
    thread_local size_t next = 0;
    Held* held = heldOf(dl);
    const quint64 epoch = held ? held->epoch : 0;
    if (held)
        for (const Asked& a : asked)
            if (a.dl == &dl && a.epoch == epoch && a.parent == parentId &&
                (a.way == &way || (!way.direct && a.way && !a.way->direct && a.way->relation == way.relation)) &&
                a.column == parentColumn)
                return;
    const auto answered = [&] { asked[next++ % asked.size()] = {&dl, epoch, &way, parentId, parentColumn}; };
    // A row whose parent is its record (a waybill's location): the record, without a lookup
    // (ClaimRow claims nothing in a database without claims).
    if (way.direct && parentColumn == way.parent) {
        ClaimRow(dl, way.owner, parentId);
        answered();
        return;
    }
    // A record's part of a part (a goods line's customs document): its record, looked up
    // once a transaction for each parent row, whichever kind of part of it is written (the
    // lookup is the parent's), or known from the parent's own write (NoteRecordOfPart).
    // (Moving a goods line to another waybill claims both waybills, so a remembered record
    // is claimed still.)
    if (const std::optional<int32_t> owner = held ? held->owners.find(way.relation, parentId) : std::nullopt) {
        if (*owner > 0) ClaimRow(dl, way.owner, *owner);
        answered();
        return;
    }
    if (!plainName(parentColumn) || !dl.TableExists(kClaimsTable)) return;
    const Variant owner =
        dl.ExecuteScalar(parentColumn == way.parent ? way.lookup : ownerLookup(*part, parentColumn), {Variant(parentId)});
    const int32_t ownerId = owner.isNull() || owner.isEmpty() ? 0 : owner.toLong();
    if (ownerId > 0) ClaimRow(dl, way.owner, ownerId);
    if (held) held->owners.note(way.relation, parentId, dl.TransactionDepth(), ownerId);
    answered();
}

void NoteRecordOfPart(DataLayer& dl, const QString& table, const QString& keyColumn, int32_t id,
                      const QString& parentColumn, int32_t parentId) {
    if (id <= 0 || parentId <= 0) return;
    const Part* part = FindPart(table);
    if (!part) return;
    const Ways& all = ways();
    const auto children = all.children.constFind(part);
    if (children == all.children.cend()) return;
    const Way& way = *all.byPart.constFind(part);
    // Only a row that names its record itself: its record is the parent it was written with.
    if (!way.direct || parentColumn.compare(way.parent, Qt::CaseInsensitive) != 0) return;
    Held* held = heldOf(dl);
    if (!held || !dl.TableExists(kClaimsTable)) return;
    // Noted as the lookup by the parts' parent column would find it: by the row's key.
    for (const Ways::Child& child : *children)
        if (keyColumn.compare(child.parentKey, Qt::CaseInsensitive) == 0)
            held->owners.note(child.relation, id, dl.TransactionDepth(), parentId);
}

}  // namespace corvane
