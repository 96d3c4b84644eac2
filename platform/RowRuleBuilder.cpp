// The rules' triggers and views as SQL, made of the rules' tables (RowRuleTables.cpp) for the
// tables and columns the database has: the version and claim rules of versioned records and
// their parts, the seal of what a stamped CFDI says, and the refusal of a new reference to a
// deleted row. Nothing here runs a write: RowRules::Install creates what this makes.
#include "RowRuleBuilder.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

#include "RowRuleTables.h"
#include "StampedAddresses.h"

namespace corvane::rowrules {

namespace {

// Columns that may change on a stamped or versioned row: who has it open, its version, and
// the key a lookup keeps of its name or RFC (made of the name or RFC, which the rules guard;
// the lookup, or for an RFC the database's own trigger, writes it to rows no one claimed).
bool markColumn(const QString& c) {
    return c.compare("UserID", Qt::CaseInsensitive) == 0 || c.compare("UserSessionID", Qt::CaseInsensitive) == 0 ||
           c.compare("RowVersion", Qt::CaseInsensitive) == 0 || c.compare("VehicleNameKey", Qt::CaseInsensitive) == 0 ||
           c.compare("OfficialNumberKey", Qt::CaseInsensitive) == 0;
}

QStringList dataColumns(DataLayer& dl, const QString& table, const QStringList& alsoFree = {}) {
    QStringList out;
    for (const QString& c : dl.TableColumns(table))
        if (!markColumn(c) && !alsoFree.contains(c, Qt::CaseInsensitive)) out << c;
    return out;
}

// SQLite reads the text of every trigger whenever a connection starts: what many of them ask
// is written once, as a view of the rules, and named.
const QString kClaimedView = QStringLiteral("regla_v_reclamo");  // this transaction's claims
QString unclaimedView(const QString& table) { return "regla_v_libre_" + table; }     // ID: a stored record not claimed
QString deletedView(const QString& table) { return "regla_v_eliminado_" + table; }  // ID: a deleted record not claimed
const QString kSealedDocumentView = QStringLiteral("regla_v_documento_sellado");
const QString kSealedTransportView = QStringLiteral("regla_v_carta_porte_sellada");

QString claimOf(const QString& table, const QString& row, const QString& also) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE TableName = '%2' AND RowID = %3%4)")
        .arg(kClaimedView, table, row, also);
}
QString claimed(const QString& table, const QString& row) { return claimOf(table, row, QString()); }
QString added(const QString& table, const QString& row) { return claimOf(table, row, QStringLiteral(" AND Inserted <> 0")); }
QString inView(const QString& view, const QString& column, const QString& value) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = %3)").arg(view, column, value);
}

// One key that names one row of the table (its primary key or a unique index, of columns or
// of expressions, whole or partial): what two rows must have alike to take it, of a row
// written as kRow; the index's WHERE, which both rows must meet (empty: every row); and the
// columns all of it reads (a write of any of them can take another row's key).
const QString kRow = QStringLiteral("\x01");
struct UniqueKey {
    QStringList terms;
    QString where;
    QStringList columns;
};

// An index's column list or WHERE as the schema writes it, each column of the table named as
// kRow's: SQLite says which columns an expression or a partial index reads only in its text.
QString ofRow(const QString& text, const QStringList& tableColumns, QStringList& read) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == '\'') {  // a literal, '' inside it
            qsizetype j = i + 1;
            while (j < text.size() && !(text[j] == '\'' && (j + 1 >= text.size() || text[j + 1] != '\''))) j += text[j] == '\'' ? 2 : 1;
            out += text.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        const bool quoted = c == '"' || c == '[' || c == '`';
        if (!quoted && !(c.isLetter() || c == '_')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (quoted) {
            const QChar close = c == '[' ? QChar(']') : c;
            while (j < text.size() && text[j] != close) ++j;
            ++j;
        } else {
            while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == '_' || text[j] == '$')) ++j;
        }
        const QString word = text.mid(i, j - i);
        const QString name = quoted ? word.mid(1, word.size() - 2) : word;
        qsizetype next = j;
        while (next < text.size() && text[next].isSpace()) ++next;
        const bool call = next < text.size() && text[next] == '(';
        const bool member = !out.trimmed().isEmpty() && out.trimmed().endsWith('.');
        if (!call && !member && tableColumns.contains(name, Qt::CaseInsensitive)) {
            out += kRow + "." + name;
            if (!read.contains(name, Qt::CaseInsensitive)) read << name;
        } else {
            out += word;
        }
        i = j;
    }
    return out;
}

// A unique index that is no plain list of columns, read from its text: "… ON t (a, lower(b))
// WHERE DeletedOn IS NULL".
std::optional<UniqueKey> keyOfIndexText(const QString& sql, const QStringList& tableColumns) {
    const qsizetype open = sql.indexOf('(');
    if (open < 0) return std::nullopt;
    UniqueKey key;
    int depth = 0;
    qsizetype from = open + 1, i = open;
    bool inLiteral = false;
    for (; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'') inLiteral = !inLiteral;
        if (inLiteral) continue;
        if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) break;
        if (c == ',' && depth == 1) {
            key.terms << sql.mid(from, i - from);
            from = i + 1;
        }
    }
    if (i >= sql.size()) return std::nullopt;
    key.terms << sql.mid(from, i - from);
    static const QRegularExpression order(QStringLiteral("\\s+(ASC|DESC)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    for (QString& t : key.terms) t = "(" + ofRow(t.remove(order).trimmed(), tableColumns, key.columns) + ")";
    static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\s"), QRegularExpression::CaseInsensitiveOption);
    const QString rest = sql.mid(i + 1);
    if (const QRegularExpressionMatch m = where.match(rest); m.hasMatch())
        key.where = "(" + ofRow(rest.mid(m.capturedEnd()).trimmed(), tableColumns, key.columns) + ")";
    return key;
}

// The keys that each name one row of the table: its primary key and each unique index's.
QList<UniqueKey> uniqueKeys(DataLayer& dl, const QString& table) {
    QList<UniqueKey> out;
    UniqueKey primary;
    RecordsetPtr rs = dl.GetRecordset("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", true, {Variant(table)});
    for (; !rs->Eof(); rs->MoveNext()) {
        primary.columns << rs->Fields(0).Value().text();
        primary.terms << kRow + "." + primary.columns.last();
    }
    dl.Dispose(rs);
    if (!primary.terms.isEmpty()) out << primary;
    struct Index {
        QString name, sql;
        bool partial;
    };
    QList<Index> indexes;
    rs = dl.GetRecordset(
        "SELECT l.name, l.partial, m.sql FROM pragma_index_list(?) l LEFT JOIN sqlite_master m ON m.type = 'index' AND "
        "m.name = l.name WHERE l.\"unique\" AND l.origin <> 'pk'",
        true, {Variant(table)});
    for (; !rs->Eof(); rs->MoveNext())
        indexes.append({rs->Fields(0).Value().text(), rs->Fields(2).Value().text(), rs->Fields(1).Value().toLong() != 0});
    dl.Dispose(rs);
    const QStringList tableColumns = dl.TableColumns(table);
    for (const Index& index : indexes) {
        UniqueKey key;
        bool plain = !index.partial;  // an expression names no column; a partial index holds only some rows
        rs = dl.GetRecordset("SELECT cid, name, coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno", true,
                             {Variant(index.name)});
        for (; !rs->Eof(); rs->MoveNext()) {
            if (rs->Fields(0).Value().toLong() < 0) plain = false;
            const QString column = rs->Fields(1).Value().text(), coll = rs->Fields(2).Value().text();
            key.columns << column;
            // Compared as the index compares them.
            key.terms << kRow + "." + column + (coll.compare("BINARY", Qt::CaseInsensitive) == 0 ? QString() : " COLLATE " + coll);
        }
        dl.Dispose(rs);
        if (plain && !key.terms.isEmpty()) out << key;
        else if (const std::optional<UniqueKey> read = keyOfIndexText(index.sql, tableColumns); read) out << *read;
    }
    return out;
}

QStringList uniqueColumns(DataLayer& dl, const QString& table) {
    QStringList out;
    for (const UniqueKey& key : uniqueKeys(dl, table))
        for (const QString& c : key.columns)
            if (!out.contains(c, Qt::CaseInsensitive)) out << c;
    return out;
}

// Of a row o of the table: whether it has the primary key or a unique key of NEW ("" when the
// table has no key).
QString sameKey(DataLayer& dl, const QString& table) {
    QStringList match;
    for (const UniqueKey& key : uniqueKeys(dl, table)) {
        QStringList equal;
        for (const QString& t : key.terms) equal << QString(t).replace(kRow, "o") + " = " + QString(t).replace(kRow, "NEW");
        if (!key.where.isEmpty()) equal << QString(key.where).replace(kRow, "o") << QString(key.where).replace(kRow, "NEW");
        match << "(" + equal.join(" AND ") + ")";
    }
    return match.isEmpty() ? QString() : "(" + match.join(" OR ") + ")";
}

// The rows a guard (of a row alias) keeps, as a row that INSERT OR REPLACE, REPLACE or
// UPDATE OR REPLACE would take the key of (the primary key or any unique key): SQLite
// deletes such a row without its delete triggers, so the write that would is refused.
// `update`: the statement is an UPDATE, whose own row (OLD) is not another.
QString replaces(DataLayer& dl, const QString& table, bool update, const std::function<QString(const QString&)>& guard) {
    const QString match = sameKey(dl, table);
    if (match.isEmpty()) return QStringLiteral("0");
    QStringList changed;
    for (const QString& c : uniqueColumns(dl, table)) changed << "NEW." + c + " IS NOT OLD." + c;
    const QString other = "EXISTS (SELECT 1 FROM " + table + " o WHERE " + match +
                          (update ? QStringLiteral(" AND o.rowid <> OLD.rowid") : QString()) + " AND " + guard("o") + ")";
    return update ? "((" + changed.join(" OR ") + ") AND " + other + ")" : other;
}

// A document whose CFDI is stamped, unless this transaction is adding it.
QString sealedDocument(const QString& doc) { return inView(kSealedDocumentView, "DocumentID", doc); }
// A waybill of a stamped document, unless this transaction is adding it (a migration
// brings over the waybill of a document stamped long ago).
QString sealedTransport(const QString& transport) { return inView(kSealedTransportView, "TransportID", transport); }

QString raise(const QString& what) { return QStringLiteral("SELECT RAISE(ABORT, '%1%2');").arg(RowRules::kPrefix, what); }
QString raiseWhere(const QString& what, const QString& when) {
    return QStringLiteral("SELECT RAISE(ABORT, '%1%2') WHERE %3;").arg(RowRules::kPrefix, what, when);
}

// A refusal of each row of `from` that `where` keeps (a row of a key: one at most).
QString raiseFrom(const QString& what, const QString& from, const QString& where) {
    return QStringLiteral("SELECT RAISE(ABORT, '%1%2') FROM %3 WHERE %4;").arg(RowRules::kPrefix, what, from, where);
}

// A condition of a row, of the name it is given (NEW, OLD, a stored row's alias), with the
// columns of the row it reads, in the order it first reads them.
struct Guard {
    std::function<QString(const QString&)> of;
    QStringList reads;
};

// The columns of a and then of b, each once.
QStringList readsOf(QStringList a, const QStringList& b) {
    for (const QString& c : b)
        if (!a.contains(c, Qt::CaseInsensitive)) a << c;
    return a;
}

// Of which of the rows below a rule is asked, when not of all: a condition of each.
struct AskedOf {
    QString old, added;                            // an update's row before, and after
    std::function<QString(const QString&)> stored;  // a stored row the write would replace
};

// A rule of a row a write leaves, asked of the row (an update's row before and after) and of
// each stored row the write would replace (INSERT OR REPLACE, REPLACE and UPDATE OR REPLACE
// take the key of any row with its primary or a unique key): the rule is written once, of the
// rows as one list. SQLite compiles a table's rules into every statement that writes to it,
// and a rule written three times costs it three times.
QString raiseForRows(DataLayer& dl, const QString& table, const QString& what, bool update,
                     const Guard& guard, const AskedOf& asked = {}) {
    const bool some = static_cast<bool>(asked.stored);
    QString when = guard.of(QStringLiteral("fila"));
    const QStringList& columns = guard.reads;
    if (columns.isEmpty() && !some)
        return raiseWhere(what, (update ? guard.of("OLD") + " OR " : QString()) + guard.of("NEW") + " OR " +
                                    replaces(dl, table, update, guard.of));
    QStringList fromOld, fromNew, fromStored;
    for (const QString& c : columns) {
        fromOld << "OLD." + c + " AS " + c;
        fromNew << "NEW." + c + (update ? QString() : " AS " + c);
        fromStored << "o." + c;
    }
    if (some) {
        const QString flag = QStringLiteral("regla_pide");
        fromOld << "(" + asked.old + ") AS " + flag;
        fromNew << "(" + asked.added + ")" + (update ? QString() : " AS " + flag);
        fromStored << "(" + asked.stored("o") + ")";
        when = "fila." + flag + " AND (" + when + ")";
    }
    QString rows = update ? "SELECT " + fromOld.join(", ") + " UNION ALL SELECT " + fromNew.join(", ")
                          : "SELECT " + fromNew.join(", ");
    if (const QString match = sameKey(dl, table); !match.isEmpty()) {
        QString stored = " UNION ALL SELECT " + fromStored.join(", ") + " FROM " + table + " o WHERE " + match;
        if (update) {
            QStringList changed;  // an update's own row is not another, and only a new key takes one
            for (const QString& c : uniqueColumns(dl, table)) changed << "NEW." + c + " IS NOT OLD." + c;
            stored += " AND o.rowid <> OLD.rowid AND (" + changed.join(" OR ") + ")";
        }
        rows += stored;
    }
    return QStringLiteral("SELECT RAISE(ABORT, '%1%2') FROM (%3) fila WHERE %4;").arg(RowRules::kPrefix, what, rows, when);
}

// What a row added to a part of a record is refused for: the stamp's rules first, then the
// version's. One trigger of the table asks them all, and only of a row that could break one.
// Each rule with the columns of NEW it reads: the row's own that its guard reads, and those of
// the keys by which it finds a stored row the write would replace.
struct PartRule {
    QString sql;
    QStringList reads;
};
struct PartInsert {
    QList<QPair<QString, QString>> owners;  // each rule's record: its table, and which one NEW names
    QList<PartRule> sealed, version;
};
// Asked of each row the table's trigger hands its view: the row added, and a stored row it
// would replace.
PartRule partRule(const QString& what, const Guard& guard) { return {raiseWhere(what, guard.of("NEW")), guard.reads}; }
using PartInserts = std::vector<std::pair<QString, PartInsert>>;
PartInsert& partInsert(PartInserts& all, const QString& table, const QString& owner, const QString& ownerOfNew) {
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.first == table; });
    if (it == all.end()) it = all.insert(all.end(), {table, PartInsert()});
    if (!it->second.owners.contains({owner, ownerOfNew})) it->second.owners.append({owner, ownerOfNew});
    return it->second;
}

QString trigger(const QString& name, const QString& timing, const QString& table, const QString& when,
                const QString& body) {
    return QStringLiteral("CREATE TRIGGER %1 %2 ON %3%4 BEGIN %5 END")
        .arg(name, timing, table, when.isEmpty() ? QString() : " WHEN " + when, body);
}

QString updateOf(const QStringList& columns) { return "BEFORE UPDATE OF " + columns.join(", "); }

bool hasAll(DataLayer& dl, const QString& table, const QStringList& columns) {
    const QStringList have = dl.TableColumns(table);
    for (const QString& c : columns)
        if (!have.contains(c, Qt::CaseInsensitive)) return false;
    return !have.isEmpty();
}

void view(QList<RowRules::Trigger>& out, const QString& name, const QString& select) {
    out.append({name, "CREATE VIEW " + name + " AS " + select});
}

// The views the version and deletion rules ask: the claims of this transaction; of each
// record a part belongs to, the stored ones not claimed; of each table a reference names,
// the deleted rows not claimed (a writer that claimed a deleted row names it on purpose).
void claimViews(DataLayer& dl, QList<RowRules::Trigger>& out) {
    // The one token first, then its claims by their key (CROSS JOIN keeps that order): inside a
    // rule's correlated lookup SQLite otherwise read every claim of the transaction for each row
    // written, and a transaction that writes many records claims many rows.
    view(out, kClaimedView,
         QStringLiteral("SELECT c.TableName, c.RowID, c.Inserted FROM %1 k CROSS JOIN %2 c ON c.Token = k.Token")
             .arg(kTokenTable, kClaimsTable));
    QStringList done;
    for (const Part& p : Parts()) {
        const QString t = RecordTable(p.of), key = RowRules::VersionedKey(t);
        if (done.contains(t) || !hasAll(dl, t, {key})) continue;
        done << t;
        view(out, unclaimedView(t), QStringLiteral("SELECT o.%1 AS ID FROM %2 o WHERE NOT %3").arg(key, t, claimed(t, "o." + key)));
    }
    done.clear();
    for (const Referenced& r : References()) {
        const QString t = r.target, key = r.targetKey;
        if (done.contains(t) || !hasAll(dl, t, {key, "DeletedOn"})) continue;
        done << t;
        view(out, deletedView(t),
             QStringLiteral("SELECT o.%1 AS ID FROM %2 o WHERE o.DeletedOn IS NOT NULL AND NOT %3").arg(key, t, claimed(t, "o." + key)));
    }
}

void versionTriggers(DataLayer& dl, QList<RowRules::Trigger>& out, PartInserts& inserts) {
    for (const Versioned& v : VersionedTables()) {
        const QString t = v.table, key = v.key;
        if (!hasAll(dl, t, {key, "RowVersion"})) continue;
        const QString refuse = raise("version:" + t);
        const QString notClaimed = "NOT " + claimed(t, "OLD." + key);
        const auto unclaimedRow = [&](const QString& row) { return "NOT " + claimed(t, row + "." + key); };
        // A key change takes the row from every record that names it, as a deletion does: it is
        // refused wherever a deletion is, whatever version it writes.
        out.append({"regla_version_" + t,
                    trigger("regla_version_" + t, updateOf(dataColumns(dl, t)), t,
                            "((NEW.RowVersion IS NOT OLD.RowVersion + 1 OR NEW." + key + " IS NOT OLD." + key + ") AND " +
                                notClaimed + ") OR " +
                                replaces(dl, t, true, unclaimedRow),
                            refuse)});
        out.append({"regla_paso_" + t, trigger("regla_paso_" + t, "BEFORE UPDATE OF RowVersion", t,
                                                 "NEW.RowVersion IS NOT OLD.RowVersion AND NEW.RowVersion IS NOT "
                                                 "OLD.RowVersion + 1",
                                                 refuse)});
        out.append({"regla_borrar_" + t, trigger("regla_borrar_" + t, "BEFORE DELETE", t, notClaimed, refuse)});
        // A stored row replaced without its claim would start again at version 0, its
        // columns not named blank.
        out.append({"regla_reemplazo_" + t,
                    trigger("regla_reemplazo_" + t, "BEFORE INSERT", t, replaces(dl, t, false, unclaimedRow), refuse)});
        // Only this program's transaction, which has a token, records what it adds.
        out.append({"regla_alta_" + t,
                    trigger("regla_alta_" + t, "AFTER INSERT", t, QString(),
                            QStringLiteral("INSERT OR IGNORE INTO %1 (Token, TableName, RowID, Inserted) SELECT Token, '%2', "
                                           "NEW.%3, 1 FROM %4;")
                                .arg(kClaimsTable, t, key, kTokenTable))});
        const QStringList flags = QString(v.claimedFlags).split(',', Qt::SkipEmptyParts);
        if (flags.isEmpty() || !hasAll(dl, t, flags)) continue;
        QStringList changed, set;
        for (const QString& f : flags) {
            changed << "NEW." + f + " IS NOT OLD." + f;
            set << "IFNULL(NEW." + f + ", 0) <> 0";
        }
        out.append({"regla_reclamo_" + t, trigger("regla_reclamo_" + t, updateOf(flags), t,
                                                  "(" + changed.join(" OR ") + ") AND " + notClaimed, refuse)});
        // Only this program's transaction has a token.
        out.append({"regla_reclamo_alta_" + t,
                    trigger("regla_reclamo_alta_" + t, "BEFORE INSERT", t,
                            "(" + set.join(" OR ") + ") AND NOT EXISTS (SELECT 1 FROM " + kTokenTable + ")", refuse)});
    }
    for (const Part& p : Parts()) {
        const QString t = p.table, owner = RecordTable(p.of), parent = p.of.childColumn;
        const auto of = [&](const QString& row) { return RecordOf(p.of, row); };
        const QStringList columns = QString(p.columns).split(',', Qt::SkipEmptyParts);
        if (!hasAll(dl, t, columns) || !hasAll(dl, owner, {RowRules::VersionedKey(owner)})) continue;
        const QString refuse = raise("version:" + t);
        const QString oldOwner = of("OLD"), newOwner = of("NEW");
        // Of a stored record that this transaction did not claim (a row of no stored record,
        // an orphan, has no version to keep).
        auto unclaimed = [&](const QString& row) { return inView(unclaimedView(owner), "ID", row); };
        // Of a row that only some columns make the record's: whether it has any of them.
        auto given = [&](const QString& row) {
            QStringList any;
            for (const QString& c : columns) any << row + "." + c + " IS NOT NULL";
            return any.isEmpty() ? QStringLiteral("1") : "(" + any.join(" OR ") + ")";
        };
        const auto guarded = [&](const QString& row) {
            return columns.isEmpty() ? unclaimed(of(row)) : given(row) + " AND " + unclaimed(of(row));
        };
        partInsert(inserts, t, owner, newOwner)
            .version.append(partRule("version:" + t,
                                     {[&](const QString& row) { return "(" + guarded(row) + ")"; }, readsOf(columns, {parent})}));
        // Of such a row, moving it to another record (or another row onto its keys) counts too.
        QStringList updated = columns;
        if (!columns.isEmpty()) {
            QStringList keys = uniqueColumns(dl, t);
            keys << parent;
            for (const QString& c : keys)
                if (!c.isEmpty() && !updated.contains(c, Qt::CaseInsensitive)) updated << c;
        }
        // Asked of the row before (when it has any of them, before or after), of the row after
        // (when it moves to another record) and of a stored row it would replace. A row that is
        // the record's whole is asked of all three: the row after, unmoved, is of the same record
        // as the row before.
        const AskedOf asked = columns.isEmpty()
                                  ? AskedOf{}
                                  : AskedOf{"(" + given("OLD") + " OR " + given("NEW") + ")", newOwner + " IS NOT " + oldOwner, given};
        // A row that is the record's whole: every column but the marks (the key a lookup keeps
        // of its RFC is written to rows it has not claimed).
        const QStringList whole = dataColumns(dl, t);
        const QString whenUpdated = !columns.isEmpty()                           ? updateOf(updated)
                                    : whole.size() == dl.TableColumns(t).size() ? QStringLiteral("BEFORE UPDATE")
                                                                                 : updateOf(whole);
        out.append({"regla_parte_" + t,
                    trigger("regla_parte_" + t, whenUpdated, t, {},
                            raiseForRows(dl, t, "version:" + t, true, {[&](const QString& row) { return unclaimed(of(row)); }, {parent}},
                                         asked))});
        out.append({"regla_parte_borrar_" + t,
                    trigger("regla_parte_borrar_" + t, "BEFORE DELETE", t, guarded("OLD"), refuse)});
    }
}


// Of a row of a table a stamp seals (SealedParts): whether it is sealed, its record stamped (for
// a row written only under the document's claim, unless this transaction claimed it).
QString sealedRow(const Sealed& s, const QString& row) {
    const QString record = RecordOf(s.of, row);
    if (RecordTable(s.of) == QLatin1String("docTransport")) return sealedTransport(record);
    return s.underClaim ? "(" + sealedDocument(record) + " AND NOT " + claimed("docDocument", record) + ")"
                        : sealedDocument(record);
}

// The addresses of stamped waybills (StampedAddresses.h): the transaction that stamps a waybill
// gives it a copy of each address it states, sealed as the waybill is; no other record names a
// copy. Every other address row is changed in place by its editors.
void stampedAddressTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    namespace sa = StampedAddresses;
    if (!sa::Kept(dl)) return;
    // The copies are made by two procedures, views whose INSTEAD OF trigger holds the statements
    // once: regla_v_copia gives a waybill its copy of one address it states and names the copy
    // from the location or figure (rowid) that states it; regla_v_copia_carta does so for each
    // address a waybill states, having claimed the waybill when asked. Every trigger that stamps
    // calls one of them: SQLite reads the text of every trigger at each open.
    const QString copyOne = QStringLiteral("regla_v_copia"), copyAll = QStringLiteral("regla_v_copia_carta");
    view(out, copyOne,
         "SELECT TransportID, AddressDetailID AS Fuente, 0 AS Ubicacion, 0 AS Figura FROM docTransportFigura WHERE 0");
    out.append({"regla_copia", trigger("regla_copia", "INSTEAD OF INSERT", copyOne, {},
                                       sa::CopyRowStatements(dl, "NEW.TransportID", "NEW.Fuente", "NEW.Ubicacion", "NEW.Figura")
                                           .join(' '))});
    view(out, copyAll, "SELECT TransportID, 0 AS Reclamo FROM docTransport WHERE 0");
    // Its rows name the copies, which say what the rows said: what the waybill states is the same,
    // so its version stays (a window that read it is told it was stamped). In the order of the
    // addresses, as the first start's copies are made.
    out.append({"regla_copia_carta",
                trigger("regla_copia_carta", "INSTEAD OF INSERT", copyAll, {},
                        QStringLiteral("INSERT OR IGNORE INTO %1 (Token, TableName, RowID) SELECT Token, 'docTransport', "
                                       "NEW.TransportID FROM %2 WHERE NEW.Reclamo; INSERT INTO %3 SELECT NEW.TransportID, %4, "
                                       "r.rowid, NULL FROM docTransportUbicacion r WHERE r.TransportID = NEW.TransportID UNION ALL "
                                       "SELECT NEW.TransportID, f.AddressDetailID, NULL, f.rowid FROM docTransportFigura f WHERE "
                                       "f.TransportID = NEW.TransportID ORDER BY 2;")
                            .arg(kClaimsTable, kTokenTable, copyOne, sa::LocationAddressSql("r")))});
    const auto copy = [&](const QString& name, const QString& timing, const QString& table, const QString& when,
                          const QString& waybills) {
        out.append({name, trigger(name, timing, table, when, "INSERT INTO " + copyAll + " " + waybills + ";")});
    };
    const auto stamped = [&](const QString& doc) { return DocumentStampedSql(dl, doc); };
    // The document's CFDI stamped or registered: its waybills, not stamped before, are claimed.
    // A row given its document afterwards stamps that document as much as one added with it.
    const QString ofDocument =
        "SELECT TransportID, 1 FROM docTransport WHERE DocumentID = NEW.DocumentID AND DeletedOn IS NULL ORDER BY 1";
    const QString cfd = "docDocumentCFD", issued = "docDocumentCFDiSAT";
    const QString notYet = " AND NOT " + stamped("NEW.DocumentID");
    // An update the seal refuses (a stamped document's row moved to another) is left to it.
    const auto unsealed = [](const QString& table) {
        for (const Sealed& s : SealedParts())
            if (table == QLatin1String(s.table)) return " AND NOT " + sealedRow(s, "OLD");
        return QString();
    };
    if (hasAll(dl, cfd, {"DocumentID", "CFDStatusID"})) {
        copy("regla_copia_" + cfd, "BEFORE UPDATE OF CFDStatusID, DocumentID", cfd,
             "NEW.CFDStatusID = 3" + notYet + unsealed(cfd), ofDocument);
        copy("regla_copia_alta_" + cfd, "BEFORE INSERT", cfd, "NEW.CFDStatusID = 3" + notYet, ofDocument);
    }
    if (hasAll(dl, issued, {"DocumentID", "DeletedOn"})) {
        copy("regla_copia_" + issued, "BEFORE UPDATE OF DeletedOn, DocumentID", issued,
             "NEW.DeletedOn IS NULL" + notYet + unsealed(issued), ofDocument);
        copy("regla_copia_alta_" + issued, "BEFORE INSERT", issued, "NEW.DeletedOn IS NULL" + notYet, ofDocument);
    }
    // A waybill this transaction makes for a document that has its CFDI (an import, a
    // migration): each of its rows as it is written (the rules refuse any other's), that row alone.
    const QString rowStamped = stamped("(SELECT DocumentID FROM docTransport WHERE TransportID = NEW.TransportID)");
    const std::tuple<QString, QString, QString> parts[] = {
        {"docTransportUbicacion", "TransportID, AddressDetailID, UbicacionID",
         "VALUES (NEW.TransportID, " + sa::LocationAddressSql("NEW") + ", NEW.rowid, NULL)"},
        {"docTransportFigura", "TransportID, AddressDetailID", "VALUES (NEW.TransportID, NEW.AddressDetailID, NULL, NEW.rowid)"}};
    for (const auto& [part, columns, row] : parts) {
        const QString call = "INSERT INTO " + copyOne + " " + row + ";";
        out.append({"regla_copia_alta_" + part, trigger("regla_copia_alta_" + part, "AFTER INSERT", part, rowStamped, call)});
        // A row the copy itself names again (its own copy's update) has nothing left to copy.
        out.append({"regla_copia_" + part,
                    trigger("regla_copia_" + part, "AFTER UPDATE OF " + columns, part,
                            rowStamped + " AND NOT EXISTS (SELECT 1 FROM orgAddressDetail c WHERE c.AddressDetailID = "
                                         "NEW.AddressDetailID AND c." + sa::kWaybillColumn + " = NEW.TransportID)",
                            call)});
    }
    copy("regla_copia_docTransport", "AFTER UPDATE OF DocumentID", "docTransport",
         "NEW.DocumentID IS NOT OLD.DocumentID AND " + stamped("NEW.DocumentID"), "VALUES (NEW.TransportID, 0)");
    // A copy is sealed while its waybill is stamped.
    const QString address = "orgAddressDetail";
    const auto sealedCopy = [&](const QString& row) {
        return "(" + row + "." + sa::kWaybillColumn + " IS NOT NULL AND " + sealedTransport(row + "." + sa::kWaybillColumn) + ")";
    };
    const std::tuple<QString, QString, QString> seals[] = {
        {"regla_timbrado_" + address, updateOf(dataColumns(dl, address)),
         sealedCopy("OLD") + " OR " + replaces(dl, address, true, sealedCopy)},
        {"regla_timbrado_alta_" + address, "BEFORE INSERT", replaces(dl, address, false, sealedCopy)},
        {"regla_timbrado_borrar_" + address, "BEFORE DELETE", sealedCopy("OLD")}};
    for (const auto& [name, timing, when] : seals)
        out.append({name, trigger(name, timing, address, when, raise("timbrado:" + address))});
    // The copy's marks (its waybill, the row it was made of) are the stamp's alone: a row is added
    // with them only as the stamp makes it, a true copy, under the waybill's claim in this
    // program's transaction; no write sets them on a stored row, changes or clears them. A row
    // marked by another writer would be taken for the waybill's copy at its stamp, or seal a
    // shared row from every editor.
    const QString waybill = sa::kWaybillColumn, source = sa::kSourceColumn;
    const QString refuseMark = raise("marca:" + address);
    out.append({"regla_marca_alta_" + address,
                trigger("regla_marca_alta_" + address, "BEFORE INSERT", address,
                        QStringLiteral("(NEW.%1 IS NOT NULL OR NEW.%2 IS NOT NULL) AND NOT (%3 AND %4)")
                            .arg(waybill, source, claimed("docTransport", "NEW." + waybill), sa::IsCopySql(dl, "NEW")),
                        refuseMark)});
    out.append({"regla_marca_" + address,
                trigger("regla_marca_" + address, updateOf({waybill, source}), address,
                        QStringLiteral("(NEW.%1 IS NOT OLD.%1 OR NEW.%2 IS NOT OLD.%2) AND NOT %3")
                            .arg(waybill, source, sealedCopy("OLD")),  // a sealed copy's the seal refuses
                        refuseMark)});
}

void stampedTriggers(DataLayer& dl, QList<RowRules::Trigger>& out, PartInserts& inserts) {
    for (const char* needed : {"docDocument", "docDocumentCFD", "docTransport"})
        if (!dl.TableExists(needed)) return;
    const auto add = [&](const QString& name, const QString& timing, const QString& table, const QString& when,
                         const QString& refused) {
        out.append({name, trigger(name, timing, table, when, raise("timbrado:" + refused))});
    };
    // Stamped, unless this transaction is adding it (a migration brings over the waybill of a
    // document stamped long ago).
    // Of every document that has its CFDI, stamped here or registered: the same predicate the
    // windows and commands ask.
    view(out, kSealedDocumentView,
         "SELECT d.DocumentID FROM docDocument d WHERE " + DocumentStampedSql(dl, "d.DocumentID") + " AND NOT " +
             added("docDocument", "d.DocumentID"));
    const QString ofStamped = DocumentStampedSql(dl, "t.DocumentID");
    view(out, kSealedTransportView,
         "SELECT t.TransportID FROM docTransport t WHERE " + ofStamped + " AND NOT " + added("docTransport", "t.TransportID"));
    const QString doc = "docDocument";
    const auto sealedDoc = [](const QString& row) { return sealedDocument(row + ".DocumentID"); };
    add("regla_timbrado_" + doc, updateOf(dataColumns(dl, doc, {"CancelledOn"})), doc,
        sealedDocument("OLD.DocumentID") + " OR " + replaces(dl, doc, true, sealedDoc), doc);
    // Its cancellation is for good: a date written once over none, neither taken back nor
    // changed (the rule above leaves the column to this one).
    if (hasAll(dl, doc, {"CancelledOn"}))
        add("regla_timbrado_cancelado_" + doc, "BEFORE UPDATE OF CancelledOn", doc,
            "NEW.CancelledOn IS NOT OLD.CancelledOn AND (IFNULL(OLD.CancelledOn, '') <> '' OR datetime(NEW.CancelledOn) IS "
            "NULL) AND " + sealedDocument("OLD.DocumentID"),
            doc);
    add("regla_timbrado_alta_" + doc, "BEFORE INSERT", doc, replaces(dl, doc, false, sealedDoc), doc);
    add("regla_timbrado_borrar_" + doc, "BEFORE DELETE", doc, sealedDocument("OLD.DocumentID"), doc);
    const QString tr = "docTransport";
    const auto sealedTr = [](const QString& row) { return sealedTransport(row + ".TransportID"); };
    add("regla_timbrado_" + tr, updateOf(dataColumns(dl, tr)), tr,
        sealedTransport("OLD.TransportID") + " OR (NEW.DocumentID IS NOT OLD.DocumentID AND " + sealedDocument("NEW.DocumentID") +
            ") OR " + replaces(dl, tr, true, sealedTr),
        tr);
    // A stamped document has the one live waybill its stamp was made with (one deleted before
    // does not count); a writer adds it only under the document's claim (a migration bringing over a waybill stamped long ago).
    add("regla_timbrado_alta_" + tr, "BEFORE INSERT", tr,
        "(" + sealedDocument("NEW.DocumentID") + " AND (NOT " + claimed(doc, "NEW.DocumentID") +
            " OR EXISTS (SELECT 1 FROM docTransport WHERE DocumentID = NEW.DocumentID AND DeletedOn IS NULL))) OR " +
            replaces(dl, tr, false, sealedTr),
        tr);
    add("regla_timbrado_borrar_" + tr, "BEFORE DELETE", tr, sealedTransport("OLD.TransportID"), tr);
    for (const Sealed& s : SealedParts()) {
        const QString t = s.table;
        if (!dl.TableExists(t)) continue;
        const bool ofTransport = RecordTable(s.of) == tr;
        const auto sealed = [&](const QString& row) { return sealedRow(s, row); };
        const Guard guard{sealed, {s.of.childColumn}};
        partInsert(inserts, t, ofTransport ? tr : doc, RecordOf(s.of, "NEW"))
            .sealed.append(partRule("timbrado:" + t, guard));
        out.append({"regla_timbrado_" + t,
                    trigger("regla_timbrado_" + t, "BEFORE UPDATE", t, {}, raiseForRows(dl, t, "timbrado:" + t, true, guard))});
        add("regla_timbrado_borrar_" + t, "BEFORE DELETE", t, sealed("OLD"), t);
    }
    stampedAddressTriggers(dl, out);
}

// A row of a record this transaction added breaks neither rule of its record (the record is
// the transaction's own, stamped or not: a migration brings over stamped ones) but by taking a
// stored row's key: only a row of another record, or one taking a key, is asked the rules.
// Most rows a save writes are of a record it has just added.
// The rules themselves are a trigger of a view of the table, which the table's trigger writes
// the row to: SQLite makes ready every register of a trigger each time it fires, and the
// rules' queries need many; the table's own trigger, which fires for every row, needs few.
void partInsertTriggers(DataLayer& dl, const PartInserts& inserts, QList<RowRules::Trigger>& out) {
    for (const auto& [t, p] : inserts) {
        QStringList gate;
        for (const auto& [owner, of] : p.owners) gate << "NOT " + added(owner, of);
        const QString match = sameKey(dl, t);
        if (!match.isEmpty()) gate << "EXISTS (SELECT 1 FROM " + t + " o WHERE " + match + ")";
        QStringList texts, read;  // the rules, and the columns of the row they read
        for (const PartRule& r : p.sealed + p.version) {
            texts << r.sql;
            read = readsOf(read, r.reads);
        }
        const QString rules = texts.join(' ');
        const QString view = "regla_v_alta_" + t, asked = "regla_parte_reglas_" + t, name = "regla_parte_alta_" + t;
        out.append({view, "CREATE VIEW " + view + " AS SELECT " + read.join(", ") + " FROM " + t + " WHERE 0"});
        out.append({asked, trigger(asked, "INSTEAD OF INSERT", view, {}, rules)});
        // The row added, and each stored row whose key it would take (the rules are asked of both:
        // a row of a record this transaction added breaks them only so).
        QString rows = "SELECT NEW." + read.join(", NEW.");
        if (!match.isEmpty()) rows += " UNION ALL SELECT o." + read.join(", o.") + " FROM " + t + " o WHERE " + match;
        out.append({name, trigger(name, "BEFORE INSERT", t, gate.join(" OR "),
                                  "INSERT INTO " + view + " (" + read.join(", ") + ") " + rows + ";")});
    }
}

// The columns that name a row there is: the belongings, and the references held to one.
std::vector<Belonging> heldToARow() {
    std::vector<Belonging> out(Belongings().begin(), Belongings().end());
    out.insert(out.end(), ExistingReferences().begin(), ExistingReferences().end());
    return out;
}

// What a row names, each table's rules in one trigger for a row added and one for a row changed
// (a trigger fired costs its registers whatever it asks, and each one's text is read at every
// open): no new reference to a deleted row (the census); no address row that is a stamped
// waybill's copy, but its own waybill's; and a row that belongs to a record (a part, a
// registration of a CFDI) names one there is, or none where it may.
void referenceTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    struct Check {
        QString added, changed;  // the statement for a row added, and for a row changed
        QStringList columns;     // the columns whose change asks it
    };
    std::vector<std::pair<QString, std::vector<Check>>> byTable;
    const auto add = [&](const QString& t, const Check& check) {
        auto it = std::find_if(byTable.begin(), byTable.end(), [&](const auto& p) { return p.first == t; });
        if (it == byTable.end()) it = byTable.insert(byTable.end(), {t, {}});
        it->second.push_back(check);
    };
    for (const Referenced& r : References()) {
        const QString t = r.table, c = r.column, target = r.target, key = r.targetKey;
        if (!hasAll(dl, t, {c}) || !hasAll(dl, target, {key, "DeletedOn"})) continue;
        // A writer that claimed the deleted row in its transaction names it on purpose (a
        // migration keeping the waybill of a deleted document, deleted with it).
        // Asked as a refusal of each deleted row the column names, not as a query of whether there
        // is one: SQLite then looks the row up without opening a subquery, and a NULL (most
        // references of a row added) looks up nothing.
        const QString deleted = deletedView(target), named = "ID = NEW." + c;
        const QString what = QStringLiteral("eliminado:%1:%2:%3").arg(t, c, target);
        add(t, {raiseFrom(what, deleted, named), raiseFrom(what, deleted, "NEW." + c + " IS NOT OLD." + c + " AND " + named), {c}});
    }
    // Every column of the census that names an address row names no copy but its own waybill's.
    namespace sa = StampedAddresses;
    const QString address = QStringLiteral("orgAddressDetail");
    if (sa::Kept(dl))
        for (const Referenced& r : References()) {
            const QString t = r.table, c = r.column;
            if (QString(r.target) != address || !hasAll(dl, t, {c})) continue;
            const Part* part = FindPart(t);
            const bool ofWaybill = part && RecordTable(part->of) == QLatin1String("docTransport");
            const QString other =
                QStringLiteral("o.AddressDetailID = NEW.%1 AND o.%2 IS NOT NULL%3")
                    .arg(c, sa::kWaybillColumn,
                         ofWaybill ? " AND o." + sa::kWaybillColumn + " IS NOT " + RecordOf(part->of, "NEW") : QString());
            const QString what = QStringLiteral("copia:%1:%2").arg(t, c);
            QStringList columns{c};
            if (ofWaybill) columns << part->of.childColumn;
            add(t, {raiseFrom(what, address + " o", other), raiseFrom(what, address + " o", other), columns});
        }
    // Every row that belongs to a record names one there is (the census of belongings), and so
    // does every reference held to one: a row left for a number not used yet would be taken by
    // the record made next under it.
    for (const Belonging& b : heldToARow()) {
        const QString t = b.table, c = b.column, parent = b.parent, key = b.parentKey, counts = b.countsColumn;
        if (!hasAll(dl, t, counts.isEmpty() ? QStringList{c} : QStringList{c, counts}) || !hasAll(dl, parent, {key})) continue;
        const QString missing = QStringLiteral("NEW.%1 IS NOT NULL%2 AND NOT EXISTS (SELECT 1 FROM %3 WHERE %4 = NEW.%1)")
                                    .arg(c, b.zeroIsNone ? " AND NEW." + c + " <> 0" : QString(), parent, key);
        // Asked again of a row moved to another, or (a CFDI's registration) made to count: one
        // left for a missing row may still be written otherwise (a listed CFDI taken off the list).
        const QString asked = "NEW." + c + " IS NOT OLD." + c + (counts.isEmpty() ? QString() : " OR " + QString(b.counts));
        const QString what = "falta:" + t + ":" + c + ":" + parent;
        QStringList columns{c};
        if (!counts.isEmpty()) columns << counts;
        add(t, {raiseWhere(what, missing), raiseWhere(what, missing + " AND (" + asked + ")"), columns});
    }
    for (const auto& [t, checks] : byTable) {
        QStringList added, changed, columns;
        for (const Check& c : checks) {
            added << c.added;
            changed << c.changed;
            for (const QString& column : c.columns)
                if (!columns.contains(column, Qt::CaseInsensitive)) columns << column;
        }
        const QString name = "regla_referencia_" + t;
        out.append({name + "_alta", trigger(name + "_alta", "BEFORE INSERT", t, {}, added.join(' '))});
        out.append({name, trigger(name, updateOf(columns), t, {}, changed.join(' '))});
    }
}

// A row that rows belong to is neither deleted nor given another key while any is left: each
// would name a row there is not. Asked after the deletion, when the schema's own cascade (on in
// this program's connections) has taken the rows it takes; a writer without it deletes them first.
void belongingParentTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    std::vector<std::pair<QString, QStringList>> byParent;  // each parent's refusals, of OLD
    QHash<QString, QString> keyOf;
    for (const Belonging& b : heldToARow()) {
        const QString t = b.table, c = b.column, parent = b.parent, key = b.parentKey;
        if (!hasAll(dl, t, {c}) || !hasAll(dl, parent, {key})) continue;
        auto it = std::find_if(byParent.begin(), byParent.end(), [&](const auto& p) { return p.first == parent; });
        if (it == byParent.end()) it = byParent.insert(byParent.end(), {parent, {}});
        keyOf.insert(parent, key);
        // Where 0 names none, a row keyed 0 names no row's parts.
        it->second << raiseWhere("partes:" + parent + ":" + t + ":" + c,
                                 (b.zeroIsNone ? "OLD." + key + " <> 0 AND " : QString()) + "EXISTS (SELECT 1 FROM " + t +
                                     " WHERE " + c + " = OLD." + key + ")");
    }
    for (const auto& [parent, refusals] : byParent) {
        const QString key = keyOf.value(parent), gone = "regla_partes_baja_" + parent, moved = "regla_partes_" + parent;
        out.append({gone, trigger(gone, "AFTER DELETE", parent, {}, refusals.join(' '))});
        out.append(
            {moved, trigger(moved, "AFTER UPDATE OF " + key, parent, "NEW." + key + " IS NOT OLD." + key, refusals.join(' '))});
    }
}

// Rules that only refuse, of one table and one event (an INSERT, a DELETE, an UPDATE of the same
// columns), made one trigger: each a statement of it, its condition as the statement's WHERE.
// SQLite reads the text of every trigger at each open and keeps each one's frame; one trigger of
// several statements costs less of both. The statements run in the order the triggers fired
// (the last made first), and the trigger takes the place of the last of them.
QList<RowRules::Trigger> merged(const QList<RowRules::Trigger>& rules) {
    static const QRegularExpression form(
        QStringLiteral("^CREATE TRIGGER (\\S+) (BEFORE (?:INSERT|DELETE|UPDATE(?: OF .*?)?)) ON (\\S+)(?: WHEN (.*))? BEGIN (.*) END$"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression oneRefusal(QStringLiteral("^SELECT RAISE\\(ABORT, '[^']*'\\);$"));
    struct Member {
        qsizetype at;
        QString statements;
    };
    QHash<QString, QList<Member>> groups;  // by event and table
    QList<QString> order;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QRegularExpressionMatch m = form.match(rules[i].sql);
        if (!m.hasMatch()) continue;
        const QString when = m.captured(4), body = m.captured(5);
        QString statements;
        if (when.isEmpty() && body.startsWith(QLatin1String("SELECT RAISE(")) && !body.contains(QLatin1String("; INSERT")) &&
            !body.contains(QLatin1String("; UPDATE")) && !body.contains(QLatin1String("; DELETE")))
            statements = body;
        else if (!when.isEmpty() && oneRefusal.match(body).hasMatch())
            statements = body.chopped(1) + " WHERE " + when + ";";
        else
            continue;
        const QString key = m.captured(2) + " ON " + m.captured(3);
        if (!groups.contains(key)) order << key;
        groups[key].append({i, statements});
    }
    QList<RowRules::Trigger> out;
    QHash<qsizetype, RowRules::Trigger> replaced;
    QSet<qsizetype> dropped;
    QHash<QString, int> named;
    for (const QString& key : order) {
        const QList<Member>& members = groups[key];
        if (members.size() < 2) continue;
        const QString timing = key.section(QLatin1String(" ON "), 0, 0), table = key.section(QLatin1String(" ON "), 1);
        const QString event = timing.contains(QLatin1String("INSERT"))   ? QStringLiteral("alta")
                              : timing.contains(QLatin1String("DELETE")) ? QStringLiteral("baja")
                                                                         : QStringLiteral("cambio");
        const int n = ++named[event + table];
        const QString name = "regla_antes_" + event + "_" + table + (n > 1 ? "_" + QString::number(n) : QString());
        QStringList body;
        for (qsizetype i = members.size() - 1; i >= 0; --i) body << members[i].statements;
        for (const Member& m : members) dropped << m.at;
        replaced.insert(members.last().at, {name, trigger(name, timing, table, {}, body.join(' '))});
    }
    for (qsizetype i = 0; i < rules.size(); ++i) {
        if (replaced.contains(i)) out << replaced.value(i);
        else if (!dropped.contains(i)) out << rules[i];
    }
    return out;
}

// An owner's link to an address (orgAddress) goes to another owner or another address only as a
// change of a record under its claim, which checks and moves its version: of the address (its
// editor names it) or of the owner the link leaves. A link moved by a plain write would list one
// company's address, as its own, among another's.
void linkTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    const QString t = QStringLiteral("orgAddress");
    const QStringList moving{"AddressID", "BusinessEntityID", "ContactID", "AddressDetailID"};
    if (!hasAll(dl, t, moving)) return;
    const auto underClaim = [](const QString& row) {
        return "(" + claimed("orgAddressDetail", row + ".AddressDetailID") + " OR " +
               claimed("orgBusinessEntity", row + ".BusinessEntityID") + " OR " + claimed("orgContact", row + ".ContactID") +
               ")";
    };
    const auto unclaimed = [&](const QString& row) { return "NOT " + underClaim(row); };
    QStringList moved;
    for (const QString& c : moving) moved << "NEW." + c + " IS NOT OLD." + c;
    const QString what = "enlace:" + t;
    out.append({"regla_enlace_" + t, trigger("regla_enlace_" + t, updateOf(moving), t,
                                             "((" + moved.join(" OR ") + ") AND " + unclaimed("OLD") + ") OR " +
                                                 replaces(dl, t, true, unclaimed),
                                             raise(what))});
    // A link added in the place of a stored one (INSERT OR REPLACE) moves that one.
    out.append({"regla_enlace_alta_" + t,
                trigger("regla_enlace_alta_" + t, "BEFORE INSERT", t, replaces(dl, t, false, unclaimed), raise(what))});
}

// A company or a contact is stored only with a name that is not blank (IsBlankText), added or
// renamed, whoever writes it: one of no name lists blank in its window and is taken for any
// other of none. A row stored so before keeps its name until it is given one; its other columns
// (its deletion, its marks) are written as ever.
void nameTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    const struct {
        const char* table;
        QStringList columns;  // the name, as its window reads it whole
    } named[] = {{"orgBusinessEntity", {"OfficialName"}}, {"orgContact", {"FirstName", "LastNameFather", "LastNameMother"}}};
    for (const auto& n : named) {
        const QString t = n.table;
        if (!hasAll(dl, t, n.columns)) continue;
        QStringList whole, changed;
        for (const QString& c : n.columns) {
            whole << "IFNULL(NEW." + c + ", '')";
            changed << "NEW." + c + " IS NOT OLD." + c;
        }
        const QString blank = BlankTextSql(whole.join(" || "));
        const QString refuse = raise("nombre:" + t + ":" + n.columns.join(','));
        out.append({"regla_nombre_alta_" + t, trigger("regla_nombre_alta_" + t, "BEFORE INSERT", t, blank, refuse)});
        out.append({"regla_nombre_" + t, trigger("regla_nombre_" + t, updateOf(n.columns), t,
                                                 "(" + changed.join(" OR ") + ") AND " + blank, refuse)});
    }
}

}  // namespace

QList<RowRules::Trigger> BuildTriggers(DataLayer& dl) {
    QList<RowRules::Trigger> out;
    if (!dl.TableExists(kClaimsTable) || !dl.TableExists(kTokenTable)) return out;
    claimViews(dl, out);
    PartInserts inserts;
    versionTriggers(dl, out, inserts);
    stampedTriggers(dl, out, inserts);
    partInsertTriggers(dl, inserts, out);
    referenceTriggers(dl, out);
    belongingParentTriggers(dl, out);
    linkTriggers(dl, out);
    nameTriggers(dl, out);
    return merged(out);
}

}  // namespace corvane::rowrules
