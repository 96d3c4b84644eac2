#pragma once
// The rules as data, read by the builder of their triggers (RowRuleBuilder.h) and by the
// claims (RowClaims.h): which tables carry versions, which rows are parts of a versioned
// record and how each names its record, what a stamp seals, and which columns may not name
// a deleted row. Nothing here writes SQL but the expression of a row's record (RecordOf).
#include <QString>
#include <span>

namespace corvane::rowrules {

// The claims of this program's open write transaction. A claim counts only while its token
// is the one in kTokenTable: the data layer writes a fresh random token there before the
// transaction's first claim and removes it, with the claims, before the commit. Another
// writer (which can write only while no transaction of this program holds the write lock)
// finds no token, so a claim it leaves or makes never counts.
inline const QString kClaimsTable = QStringLiteral("engRowClaim");
inline const QString kTokenTable = QStringLiteral("engRowClaimToken");
// What the rules installed were made of (RowRules::Install).
inline const QString kMarkTable = QStringLiteral("engRowRulesMark");

struct Versioned {
    const char* table;
    const char* key;
    const char* noun;  // what the clerk calls it, for the messages
    // Flags of the record that change only under its claim, as its parts do: a writer that
    // moves the version without one is refused them, and a new row has them clear unless this
    // program adds it. Comma-separated; empty for none.
    const char* claimedFlags = "";
};

// How a row names the record it is part of: its column `childColumn` holds the key
// `parentKey` of a row of `parentTable`, which is the record itself or, for a part of a
// part (a goods line's customs document), a part that names the record in turn.
struct Relation {
    const char* parentTable;
    const char* parentKey;
    const char* childColumn;
};

// Rows that belong to a versioned record: written only while the record is claimed (or
// was added) in the same transaction. Columns: only those count (empty: the whole row).
struct Part {
    const char* table;
    Relation of;
    const char* columns;
};

// What a stamped CFDI says stays as stamped: the document's lines and CFDI row, every row of
// its waybill's complement.
struct Sealed {
    const char* table;
    Relation of;              // of the document, or of its waybill
    bool underClaim = false;  // written under the document's claim only (the stamp lists its file)
};

// References that may not be made to a deleted row.
struct Referenced {
    const char* table;
    const char* column;
    const char* target;
    const char* targetKey;
};

// A row that belongs to a record (a part of it, or of one of its parts, or a registration of a
// document's CFDI) names that record or part by a column, which names a row there is, whoever
// writes it: a row left for a number not yet used would be taken by the record the program
// makes next under it. NULL names none; so does 0 where `zeroIsNone` (a waybill without a
// document, an address of no company). A row whose `counts` condition holds (a CFDI stamped or
// listed) is asked again whenever that condition is written, moved or not.
struct Belonging {
    const char* table;
    const char* column;
    const char* parent;
    const char* parentKey;
    bool zeroIsNone = false;
    const char* countsColumn = "";
    const char* counts = "";
};

// With the references, the census of the columns that name a row of a table whose rows are
// deleted by marking: these name one and are left out of the rule, each for its reason.
struct Unreferenced {
    const char* table;
    const char* column;  // "*": every column of the table that names such a row
    const char* why;
};

std::span<const Versioned> VersionedTables();
std::span<const Part> Parts();
std::span<const Sealed> SealedParts();
std::span<const Referenced> References();
std::span<const Unreferenced> Unreferences();
std::span<const Belonging> Belongings();
// References to another record held to a row there is as a belonging is (each its column and
// target), though no part of it: a row that names it, inserted or moved, names one there is.
std::span<const Belonging> ExistingReferences();

// By a table's name, however the caller spells it; null for none.
const Versioned* FindVersioned(const QString& table);
const Part* FindPart(const QString& table);

// The record a relation leads to (docTransport for a goods line's customs document).
QString RecordTable(const Relation& of);
// Its key as an expression of the row `row` (NEW, OLD, an alias): the row's own column when
// its parent is the record, else the parent's column that names the record.
QString RecordOf(const Relation& of, const QString& row);
// Whether the row's parent is its record.
bool Direct(const Relation& of);

// What the clerk calls a row of the table ("la carta porte"); a part as its record.
QString NounOf(const QString& table);

}  // namespace corvane::rowrules
