#pragma once
// The word search of the SAT product-key browser, apart from its window so that it can
// be checked and measured on its own: the statement for a search text and the rows it
// gives, as the browser lists them.
#include <QList>
#include <QString>

#include "DataLayer.h"

namespace transport {

// The text a key is searched in, as an SQL expression over its row: its complete key,
// description, key and similar words joined by blanks. Typed words are compared with it
// folded as every search folds them (TextSearch): "CAMIÓN", "camion" and "Camión" find each other.
QString SearchTextSql();

// A typed word as a LIKE pattern that finds the word itself anywhere: "%", "_" and the
// escape character match only themselves (the statement says ESCAPE '\').
QString ContainsPattern(const QString& word);

// The query of the word index (engRefClaveProdServPalabras) for the words of a search
// text that are letters and digits only: each one, folded as every search folds, as the beginning of a word
// ("tubo" finds "tubos"), all of them required. Empty when the text has none.
QString WordsMatch(const QString& text);

struct ClaveProdServQuery {
    QString sql;
    corvane::Params params;
};

// The statement for a search text of two characters or more (after trimming): entries
// usable in a Carta Porte, of levels -1, 4 and 5, not deleted, that hold every word
// (split at each single space; an empty word matches everything): a word of letters and
// digits through the word index, any other word as typed anywhere in the search text;
// with favourites, only the entries that are, or whose parent is, a favourite of the
// company. dbEngine 1 is the Access form of the start of the statement. Every word is
// bound.
ClaveProdServQuery BuildClaveProdServQuery(const QString& text, bool favourites, int32_t businessEntityId,
                                           int dbEngine);

// The keys outside the hierarchy (level -1), listed when nothing else is.
QString NivelMenosUnoSql();

// One row of the list.
struct ClaveProdServRow {
    int32_t ID = 0;
    int32_t Nivel = 0;
    QString Clave;        // eight digits
    QString Descripcion;  // without the "[no seleccionable]" marker (unless kept as stored)
    QString Estimulo;     // "Estímulo 8%" or empty
    bool NoSeleccionable = false;
};

// The marker of an entry that may not be chosen, as the list tags it.
extern const QString kNoSeleccionable;

// Whether a description carries the marker, in any letter case.
bool HasNoSeleccionable(const QString& descripcion);

// Runs a query and reads its rows; asStored keeps the description as it is and leaves
// the marker and the stimulus alone (the level -1 fallback).
QList<ClaveProdServRow> ReadClaveProdServRows(corvane::DataLayer& dl, const ClaveProdServQuery& query,
                                              bool asStored = false);

// "00000000" of a key.
QString FormatClave(const corvane::Variant& clave);

// A key's description where the browser shows one: the key itself when the catalogue
// holds no description for it.
QString DescripcionOrClave(const QString& descripcion, const QString& clave);

// A product key as the goods dialog shows it: "key - description" (the key again when
// the catalogue has no description), or "key - " when the catalogue lacks the key.
QString ClaveProdServText(corvane::DataLayer& dl, const QString& clave);

// The key that a text typed by hand names among those the browser lets a user choose
// (usable in a Carta Porte, of levels -1, 4 and 5, not deleted, not marked "[No
// seleccionable]"): eight digits, as typed; empty when the text is no such key.
QString OfferedClaveProdServ(corvane::DataLayer& dl, const QString& typed);

}  // namespace transport
