#pragma once
// The rules the database keeps itself, for every writer (the windows, the imports, the
// commands, a statement typed by hand): triggers refuse
// - any change or deletion of what a stamped CFDI says: its document, the document's lines
//   and CFDI row, its waybill with every row of the complement, and the copies of the addresses
//   that complement names, which the stamp makes (StampedAddresses.h) and no other record names;
// - an update of a versioned record (and of the rows that are part of it) that does not
//   move its version by exactly one, unless the writer claimed the record in its
//   transaction (ClaimRow: the version checked against what the writer read, and moved
//   on once for the whole transaction);
// - a new reference to a deleted row;
// - a row that belongs to a record (a part of it, a registration of its CFDI, a waybill's
//   extra-field values) naming one there is not, and so a column that names an address row; and
//   the deletion or new key of a row while rows that belong to it, or name it so, are left;
// - an owner's address link moved to another owner or address outside the claim of the address
//   or of the owner it leaves;
// - a company or contact added or renamed with a blank name (IsBlankText).
// A refusal reaches the caller as a RuleError whose description says the rule in Spanish;
// the data layer makes it of the trigger's message.
#include <QString>
#include <functional>
#include <optional>

#include "DataLayer.h"
#include "RowClaims.h"
#include "platform_export.h"

namespace corvane {

class PLATFORM_EXPORT RuleError : public RuntimeError {
public:
    enum class Rule { Stamped, Version, Deleted, Missing };
    RuleError(Rule rule, const QString& table, const QString& column, const QString& target, const QString& text)
        : RuntimeError(kDatabaseErrorNumber, text), rule(rule), table(table), column(column), target(target) {}
    Rule rule;
    QString table;   // the table written
    QString column;  // for Deleted and Missing: the column that would name the row
    QString target;  // for Deleted and Missing: the table of the row
    // (For Missing of a row deleted or given another key: the column and table of the rows
    // left naming it.)
};

namespace RowRules {

// What a refusing trigger's message starts with.
inline const QString kPrefix = QStringLiteral("corvane-regla:");

// The refusal a trigger's message stands for; nothing when the message is no rule's.
PLATFORM_EXPORT std::optional<RuleError> FromMessage(const QString& message);

// The rule triggers for the tables this database has, by name, as they are to be created;
// with the views they ask (a statement "CREATE VIEW").
struct Trigger {
    QString name, sql;
};
PLATFORM_EXPORT QList<Trigger> Triggers(DataLayer& dl);

// Makes the database's rule triggers and views those of Triggers(): one no longer wanted or
// changed is dropped, a missing one created. Run with the schema, under its write lock;
// a database already in order is only read. Its mark (engRowRulesMark) names the schema's
// version, the fingerprint of the texts installed and the build that made them (each of its
// sources by its hash, and its SQLite and Qt): a start of the same build on the same schema
// reads only the mark; any other makes the texts again and compares them with those installed.
PLATFORM_EXPORT void Install(DataLayer& dl);

// Runs `work` with the rules off inside the caller's open transaction (refused outside one), and
// installs them again in that same transaction before it returns: whether that transaction
// commits or is lost (a failure, a killed process), the file never holds it without its rules.
// For an upgrade step that writes what they keep (the copies of stamped waybills' addresses). A
// database without rules gets none. Rules this build installed for the schema, which the work
// leaves as it was, are put back text for text (at a small part of what making them costs);
// others are installed (Install).
// How a work has the rules off: `Dropped`, as above, for one that changes the schema or writes
// tables whose triggers that are no rules must run (an upgrade step, the catalogues); `Switched`,
// for rows only: this connection's triggers are switched off (DataLayer::WithTriggersOff), no
// text of the schema is touched, so it costs next to nothing however often it runs, and a
// statement of the work that changes the schema or writes a table with triggers that are no
// rules is refused.
enum class RulesOff { Dropped, Switched };
PLATFORM_EXPORT void WithoutRules(DataLayer& dl, const std::function<void()>& work, RulesOff how = RulesOff::Dropped);

// The fingerprint of rule texts as a database holds them once made (the dialect's rewriting
// applied), whatever their order: what the mark names of those installed.
PLATFORM_EXPORT QString Fingerprint(const QList<Trigger>& rules);

// The versioned tables and their keys.
PLATFORM_EXPORT QString VersionedKey(const QString& table);  // empty for a table without versions
PLATFORM_EXPORT QStringList VersionedTables();

// The census of the columns that name a row of a table whose rows are deleted by marking
// (one with DeletedOn): each is a reference the rule keeps from naming a deleted row (its
// target), or is left out of it for the reason `why` (table "*": that column in every table).
struct Reference {
    QString table, column, target, why;
};
PLATFORM_EXPORT QList<Reference> Census();
// The census of the columns by which a row names the record, or the part of one, it belongs
// to (its target): each names a row there is, and that row stays while they do.
PLATFORM_EXPORT QList<Reference> Belongings();

}  // namespace RowRules

// Whether a text is blank: nothing but white space (every character QChar::isSpace calls one: a
// tab, a line end, a vertical tab or form feed, a no-break space, an ideographic space...) and
// the characters that show as nothing (a zero-width space or joiner, a byte order mark). A name so
// names nobody: the windows, the plug-ins and the rules refuse a company or contact of one.
PLATFORM_EXPORT bool IsBlankText(const QString& text);
// The same predicate as SQL of an expression (NULL blank too), 1 or 0, of SQLite's own functions:
// it holds for any program that writes the file.
PLATFORM_EXPORT QString BlankTextSql(const QString& expression);

// Whether the document has its CFDI: stamped by this database, or listed among the issued
// CFDIs (one stamped elsewhere, registered from the company's folder). Either way what the
// CFDI says is fixed. The windows, the commands and the rules all ask this one predicate.
PLATFORM_EXPORT bool DocumentStamped(DataLayer& dl, int32_t documentId);
// Why the document is not stamped (again), as the stamp says it: stamped here, or the file of
// its listed CFDI; empty when it has none.
PLATFORM_EXPORT QString StampedRefusal(DataLayer& dl, int32_t documentId);
// The file a document's CFDI was registered from, when it has its CFDI that way (and was not
// stamped here); empty otherwise.
PLATFORM_EXPORT QString RegisteredCfdiFile(DataLayer& dl, int32_t documentId);
// The same predicate as SQL, of an expression that names a document ("t.DocumentID").
PLATFORM_EXPORT QString DocumentStampedSql(DataLayer& dl, const QString& documentId);

}  // namespace corvane
