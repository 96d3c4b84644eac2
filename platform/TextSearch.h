#pragma once
// How the searches a user types into compare texts: "Lazaro" and "LÁZARO" find
// "Lázaro Cárdenas", and "50%" or "a_b" find only themselves. The database has the same
// folding as the SQL function cv_fold (registered on every connection), so a search
// narrows rows in SQL and keeps the order its statement gives.
#include <QString>

#include "Variant.h"
#include "platform_export.h"

class QComboBox;

namespace corvane::TextSearch {

// Small letters without their accents and marks: "Cárdenas" -> "cardenas", "Ñ" -> "n".
PLATFORM_EXPORT QString Fold(const QString& text);

// A typed text as a LIKE pattern that finds the text itself anywhere: "%", "_" and the
// escape character match only themselves (the statement says ESCAPE '\').
PLATFORM_EXPORT QString ContainsPattern(const QString& text);

// The condition that an SQL expression holds a typed text, accents and letter case aside,
// with one "?" for ContainsValue(typed).
PLATFORM_EXPORT QString ContainsSql(const QString& expression);
PLATFORM_EXPORT Variant ContainsValue(const QString& typed);

// Typing into an editable combo box lists the entries that hold the typed text anywhere,
// folded alike ("lazaro" offers "Lázaro Cárdenas"), in the list's order; the entry chosen
// there is selected, with its own text.
PLATFORM_EXPORT void FindAccentsAside(QComboBox* combo);

// The entry of a combo box that holds a typed text anywhere, folded alike, when it is the
// only one ("cardenas" and the list's single "Terminal Lázaro Cárdenas"); -1 when no entry
// or several do, or the text is empty.
PLATFORM_EXPORT int SoleEntryHolding(const QComboBox* combo, const QString& typed);
// A list (of countries, say) that the user types into as above instead of jumping to
// the first entry of a letter, and that holds only its own entries: leaving the box
// takes the entry the typed text names (TakeTypedEntry) or says, naming the box's
// caption, that the list has none.
PLATFORM_EXPORT void TypeToFindEntry(QComboBox* combo, const QString& caption);
// The entry a typed text names, accents and letter case aside: the one that reads as it,
// else the only one listed under it as its key or its name ("c2" and "C2 - Camión
// unitario…", though "C2R2 - …" holds it too), else the only one that holds it; -1 when
// no single entry is named.
PLATFORM_EXPORT int EntryNamed(const QComboBox* combo, const QString& typed);
// Selects the entry EntryNamed finds; an empty text selects the empty entry when the list
// has one. False, with the selection left as it was, when no single entry is named.
PLATFORM_EXPORT bool TakeTypedEntry(QComboBox* combo);
// Why a typed text names no entry of a list: "«Narnia» no está en la lista de «País».",
// or, when several entries hold it, which ones.
PLATFORM_EXPORT QString NotInListText(const QComboBox* combo, const QString& typed, const QString& caption);

// What an editable list box takes typed into it, besides its entries' own texts.
enum class TypedText {
    Free,    // any text: the value as typed (the SAT's free text); the entry whose text it is goes with it
    Key,     // a key of the list: the entry EntryNamed finds (its key, its name, the only one holding
             // the text); any other text is refused naming the box
    Record,  // a record of the list (a company, a driver): the entry that reads as the text, accents
             // and letter case aside; any other text is refused naming the box
};
// A list box's value as its text reads it.
struct ListReading {
    int entry = -1;  // the entry the text names; -1 for none
    QString text;    // that entry's own text, else the text as typed without blanks at its ends
    QString fault;   // why the text is refused, naming the box; empty when it is taken
};
// The one reading of an editable list box, by the text it shows and never by a selection
// that text was typed over: empty text is no entry and no value; otherwise as `kind` says.
PLATFORM_EXPORT ListReading ReadListBox(const QComboBox* combo, TypedText kind, const QString& caption);
// Shows what a reading took, without raising the box's signals: its entry selected with the
// entry's own text; a text taken as typed stays as it is.
PLATFORM_EXPORT void ShowReading(QComboBox* combo, const ListReading& reading);

}  // namespace corvane::TextSearch
