#pragma once
// The SAT schema of the Carta Porte 2.0 complement (CartaPorte20.xsd with its imported
// catalogues and data types, embedded as resources), compiled once per process, and the
// streaming check of a complement text against it.
//
// libxml2 checks an enumeration value by value, which makes the catalogues of tens of
// thousands of codes (product keys, tariff items, stations, ...) cost milliseconds per
// goods line. Those enumerations are read from the schema text into hash sets at
// start-up, and the schema is compiled from a copy in which their types are their base
// type; the attributes of those types are checked against the sets while the text
// streams through the validator. The sets are exactly the SAT's codes.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace transport {

// The elements of the complement that stand for one item of the waybill, so that a
// diagnostic can name it as the rule checks do (a location by its catalogue name, a
// goods line by its description, ...).
enum class SchemaItem { None, Ubicacion, Mercancia, Remolque, ContenedorMaritimo, Carro, Figura, Count };

// One thing the schema rejects, named as the waybill's diagnostics name it.
struct SchemaViolation {
    QString seccion;      // the section path, as the rule checks name it ("Ubicaciones:Ubicacion")
    QString atributo;     // the attribute, or the element's name for a content violation
    QString elemento;     // the item concerned, or empty text
    QString valor;        // the value rejected, or empty text
    QString descripcion;  // what the SAT wants, in Spanish
    bool content = false; // a missing or surplus element rather than an attribute
    QStringList expected; // for a content violation: the elements the schema expected there
};

// The name of the n-th (1-based) item of a kind, in the order the complement holds them.
using SchemaItemNamer = std::function<QString(SchemaItem, int)>;

struct SchemaCheckResult {
    bool wellFormed = true;
    QString parseError;  // the parser's message when the text is not well-formed
    std::vector<SchemaViolation> violations;  // in document order; empty when not well-formed
};

class SatSchema {
public:
    // The schema of the process, compiled on first use. A schema that cannot be read or
    // compiled is a run-time error (std::runtime_error), never a silent pass.
    static const SatSchema& Instance();

    // Checks a complement (UTF-8, with its namespace declarations) in one streaming parse:
    // well-formedness, the compiled schema, and the catalogue sets. One violation per
    // attribute of an element, however many facets it breaks.
    SchemaCheckResult Check(const QByteArray& utf8, const SchemaItemNamer& namer) const;

    // The catalogue types taken out of the compiled schema, with their number of codes.
    QList<QPair<QString, int>> CatalogueSets() const;

    struct Impl;
    ~SatSchema();

private:
    SatSchema();
    std::unique_ptr<Impl> d_;
};

}  // namespace transport
