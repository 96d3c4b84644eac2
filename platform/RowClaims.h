#pragma once
// The claims of versioned records (RowRules.h): a writer claims each record it writes in its
// transaction, and the rules let only a claimed record's rows change.
#include <QString>
#include <functional>
#include <optional>

#include "DataLayer.h"
#include "platform_export.h"

namespace corvane {

// Claims a stored row of a versioned table for writing in the open transaction: refuses,
// with a RuleError that says so in Spanish, a row that is gone, and one whose
// stored version is not `loaded` (another window or session saved it since the writer read
// it; without `loaded`, the writer read it in this transaction), and one another session
// holds open (SetMarkHolder), naming who holds it. Otherwise moves the
// version on by one and records the claim, so that every later statement of the
// transaction writes the row and its parts; returns the new version. A row this
// transaction claimed or added already is not moved again. Whether a deleted row may be
// written is the writer's to say.
// The version a writer read a record at; none when it read it in this transaction. Both members
// are always set: an empty std::optional leaves its value unwritten, which a compiler may read
// before it asks whether there is one.
struct ReadVersion {
    ReadVersion() = default;
    ReadVersion(qint64 version) : known(true), value(version) {}
    ReadVersion(std::optional<qint64> version) : known(version.has_value()), value(known ? *version : 0) {}
    bool known = false;
    qint64 value = 0;
};
PLATFORM_EXPORT qint64 ClaimRow(DataLayer& dl, const QString& table, int32_t id, ReadVersion loaded = {});

// Who holds a stored record open in another session (its in-use mark), as the host names
// them ("en uso por Ana"); empty when no other session does. The host that keeps the
// marks of a connection's database gives it its reader (none: no record is held), and
// ClaimRow asks it: a record another session holds is written by no one else, whatever
// the command.
using MarkHolder = std::function<QString(const QString& table, int32_t id)>;
PLATFORM_EXPORT void SetMarkHolder(DataLayer& dl, MarkHolder holder);

// Why no command may write, or make anything of, a record another session holds open
// ("El documento 7 está en uso por Ana: …"), as ClaimRow refuses it; empty when no other
// session holds it. For a command that reads a record to make another one bound to it for
// good (a transfer of a sale): the holder's window may still change what it would copy.
PLATFORM_EXPORT QString InUseRefusal(DataLayer& dl, const QString& table, int32_t id);

// Claims, as ClaimRow without a loaded version, the records whose parts a writer is about
// to write (a waybill's locations or goods, a document's lines): those owning the stored
// rows of `table` whose `column` is `value` (the rows it will update or delete), or, for a
// row to be added, the record its parent column names. Nothing for a table that is no
// record's part. Opens no transaction: the writer's is the one the claim holds for.
// The column of a part's row that names the row it belongs to (a location's TransportID,
// a part of transport's TransportFiguraID); empty for a table that is no record's part.
PLATFORM_EXPORT QString PartParentColumn(const QString& table);
PLATFORM_EXPORT void ClaimOwnersOfParts(DataLayer& dl, const QString& table, const QString& column, int32_t value);
PLATFORM_EXPORT void ClaimOwnerOfNewPart(DataLayer& dl, const QString& table, const QString& parentColumn,
                                         int32_t parentId);
// Tells the open transaction's claims the record of a row just written to a part of a record
// (a goods line, by its key `id` in `keyColumn`): the record its parent column names, so
// that its own parts (the line's customs documents) are claimed under it without reading
// the row back. Nothing for a row that names no record itself, or outside a transaction.
PLATFORM_EXPORT void NoteRecordOfPart(DataLayer& dl, const QString& table, const QString& keyColumn, int32_t id,
                                      const QString& parentColumn, int32_t parentId);

// The stored version of a row of a versioned table; 0 for no row.
PLATFORM_EXPORT qint64 StoredVersion(DataLayer& dl, const QString& table, int32_t id);

// What the data layer runs at the edges of a write transaction for the claims: a fresh token
// before the transaction's first claim (a claim counts only under it), the claims and the
// token removed before it commits.
PLATFORM_EXPORT DataLayer::TransactionHook ClaimsTransactionHook();

}  // namespace corvane
