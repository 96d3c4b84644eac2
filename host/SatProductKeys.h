#pragma once
// The SAT product and service keys usable in a Carta Porte (c_ClaveProdServCP, as the
// SAT's catalogue schema catCartaPorte.xsd enumerates them; the host embeds that file),
// loaded into the product-key catalogue (engRefClaveProdServ) as the tree the key
// browser walks: a group ("Productos" below segment 70, "Servicios" from it), and the
// segment, family and class that the key's first two, four and six digits name, each
// with its key padded with zeros (31000000, 31160000, 31161500). The keys and the
// classes the SAT lists are flagged CartaPorte; the one key outside the tree (segment
// 01, "01010101") gets level -1. Every entry carries its group in 1Grupo and its path
// code in ClaveCompleta. The schema carries no descriptions: only the groups have one.
// The SAT's list of the same keys (host/catalogs/c_ClaveProdServCP.csv) gives the keys
// and classes it names their description, similar words and hazardous flag.
#include <QStringList>

namespace corvane {

class DataLayer;

namespace SatProductKeys {

// The codes of c_ClaveProdServCP, in the order of the schema.
QStringList Codes();

// Adds every entry of the tree that the catalogue does not hold yet (an entry is the
// same when its level and key are) under the parents found or added before it, with the
// texts of the SAT's list, so a second run adds nothing. Runs inside one transaction (the caller's when there is
// one). Returns the number of rows added.
int Load(DataLayer& dl);

// The schema file whose set-up gives the keys of a catalogue made before the texts were
// shipped their texts, in the same transaction.
constexpr int kTextsSchemaVersion = 230;

// Writes the description (Descripcion), similar words (PalabrasSimilares) and hazardous
// flag (MaterialPeligroso: "0", "1" or "0,1") of every key of c_ClaveProdServCP.csv into
// the catalogue's entry of that key; keys the list does not name keep theirs, and an
// entry that holds the list's texts already is left alone, so a second run changes
// nothing. Runs inside one transaction (the caller's when there is one). Returns the
// number of entries changed.
int LoadTexts(DataLayer& dl);

}  // namespace SatProductKeys
}  // namespace corvane
