#pragma once
// Goods of a waybill from the concepts (cfdi:Concepto) of a CFDI file: one new goods
// line per concept, matched against the host's products. Only the waybill in memory
// changes; the lines are stored when the document is saved.
#include <QString>

namespace transport {

class clsCartaPorte;
class clsMercancia;

// The file's concepts into doc's goods. A file that does not load, is no CFDI 3.3 or 4.0,
// has no Conceptos, or would take the waybill past its goods lines' limit, shows its box
// titled "Error" and changes nothing (false). Other failures (a quantity that is not a number, a failing query) are
// exceptions for the caller, and change nothing either: every concept is read before any line is added.
bool ImportarConceptos(clsCartaPorte& doc, const QString& path);

// Fills a new line from the host product (not deleted) whose key and name (or, for a line
// without key, name and both SAT keys) equal the line's, when there is one.
void CompletarConProducto(clsMercancia& line);

// The host's MaterialPeligroso of a product as the goods line keeps it: "Sí" for a mark
// StoredSiNo reads so (InputRules.h), otherwise "No".
QString MaterialPeligrosoSiNo(const QString& value);

}  // namespace transport
