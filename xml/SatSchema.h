#pragma once
// The SAT schema of the Carta Porte 2.0 complement (CartaPorte20.xsd with its imported
// catalogues and data types, embedded as resources), compiled once per process, and the
// check of a complement against it: fed by the writer as it writes each element, or by
// parsing a text. The CFDI 3.3's schema (cfdv33.xsd) is read beside it for how its
// attributes are read, and compiled when a whole CFDI is first checked (CheckCfdi).
//
// libxml2 checks an enumeration value by value, which makes the catalogues of tens of
// thousands of codes (product keys, tariff items, stations, ...) cost milliseconds per
// goods line. Those enumerations are read from the schema text into hash sets at
// start-up, and the schema is compiled from a copy in which their types are their base
// type; the attributes of those types are checked against the sets as the elements come.
// The sets are exactly the SAT's codes. The simple patterns ("[^|]{1,1000}", "OR[0-9]{6}",
// see SimplePattern.h) go the same way: libxml2 runs every value through a regular-
// expression automaton, a character at a time; counting and comparing is what they ask.
#include <QByteArray>
#include <QIODevice>
#include <QLatin1StringView>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "SatFields.h"

namespace transport {

namespace schema {
struct ElementInfo;
}

// How a type of the SAT's schemas takes the white space of a value before anything looks at
// it: as written (preserve); tabs and line breaks as spaces (replace); those, and then no
// blanks at the ends and a run of them as one space (collapse). Every type but a plain
// string's collapses.
enum class SatWhitespace { Preserve, Replace, Collapse };

// The facets of an attribute's type besides its white space and decimals, as its
// restrictions state them along its bases (the innermost restriction's where both state one).
struct SatBounds {
    int totalDigits = -1;                  // -1: no limit
    QString min, max;                      // as the schema writes them; empty: none
    bool minExclusive = false, maxExclusive = false;
    int minLength = -1, maxLength = -1;    // -1: none (a length facet sets both)
    QString pattern;                       // the type's pattern, when it states one
    bool enumeration = false;              // a list of codes (a SAT catalogue)
    QStringList values;                    // the codes of a list the compiled schema keeps
    bool numeric = false;                  // a decimal, or a whole number type
};

// The whole rule of an attribute's type: what a box or a cell that feeds it takes.
struct SatTypeRule {
    bool declared = false;
    SatWhitespace whitespace = SatWhitespace::Preserve;
    int fractionDigits = -1;
    SatBounds bounds;
};

// The attributes of one element as the SAT's schema declares them: how a value of each is
// read, the same for the schema's check and for every reader of a file.
class SatAttributes {
public:
    SatAttributes() = default;  // an element no schema declares: every text as written

    bool Declared() const { return element_ != nullptr; }
    bool Declares(QStringView attribute) const;
    // The text of the attribute as the SAT reads it: through its type's white space rule
    // (" Origen " is "Origen"). An attribute the element does not declare keeps its text.
    QString Read(QStringView attribute, const QString& text) const;
    SatWhitespace Whitespace(QStringView attribute) const;
    // The most decimals its type takes; -1 when the type sets no limit, or nothing declares it.
    int FractionDigits(QStringView attribute) const;
    // Why a number written as `text` ("500.1234", "1.5E+3") cannot be the attribute's value:
    // more digits than a double holds exactly (stored, it would be another number), or
    // more decimals than the attribute's type takes. Empty when it can. The reason goes on
    // a sentence about the text ("... el texto '500.1234' tiene 4 decimales ...").
    QString NumberFault(QStringView attribute, const QString& text) const;
    // Every facet of its type (white space, decimals, digits, range, length, pattern).
    SatTypeRule Rule(QStringView attribute) const;
    // The lengths of the codes of digits the attribute's type takes (a catalogue's: "0004"
    // gives 4, "M0001" nothing; a pattern "[0-9]{5}" gives 5), shortest first: what a key
    // written as a number had before it lost its leading zeros. Empty for a type of no such
    // codes.
    QList<int> DigitWidths(QStringView attribute) const;
    // Whether a code is in the catalogue of the attribute's type, when the schema's check
    // holds that catalogue outside libxml2 (the long ones); true for a short list.
    bool InCatalogue(QStringView attribute, const QString& code) const;

private:
    friend class SatSchema;
    explicit SatAttributes(const schema::ElementInfo* element) : element_(element) {}
    const schema::ElementInfo* element_ = nullptr;
};

// Whether the number written as `text` (plain digits with "." as the point, or with an
// exponent) is `value` to the last digit: "0.1000000000000000055511151231257827" and
// "12345678901234567890" state more digits than the double they read as holds. A text with
// an exponent is taken as the double it reads as.
bool HeldExactly(const QString& text, double value);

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
    bool catalogue = false; // a value missing from a SAT catalogue (c_...), its form being sound
    QString etiqueta;     // the local name of the element concerned ("DetalleMercancia")
    QStringList expected; // for a content violation: the elements the schema expected there
};

// The name of the n-th (1-based) item of a kind, in the order the complement holds them.
using SchemaItemNamer = std::function<QString(SchemaItem, int)>;

// An element of the complement's kind found in a document outside the complement checked.
struct SchemaOutside {
    QString element;  // its name as written ("cartaporte20:CartaPorte"); empty text when there is none
    QString within;   // the names of the elements around it, from the root ("cfdi:Comprobante/cfdi:Addenda")
    int line = 0;
};

struct SchemaCheckResult {
    bool wellFormed = true;
    QString parseError;  // the parser's message when the text is not well-formed
    int parseLine = 0;   // where the parser stopped, when it did
    int parseCode = 0;   // the parser's error number (libxml2's), for the words every reader says it in
    int parseColumn = 0;
    std::vector<SchemaViolation> violations;  // in document order; empty when not well-formed
    SchemaOutside outside;  // the first such element of a whole document (CheckWithin)
};

// One attribute as the complement's writer hands it over: its name as written
// ("Descripcion", "xmlns:cfdi", "xsi:schemaLocation") and its value in UTF-8, unescaped.
struct SchemaAttribute {
    QLatin1StringView name;
    const char* value;
    qsizetype size;
};

class SatSchema {
public:
    // Where the simple patterns are checked: as the elements come (the schema of the
    // process), or by libxml2 as the SAT publishes them (the reference the tests hold the
    // streamed checks against).
    enum class Patterns { Streamed, InSchema };

    // The schema of the process, compiled on first use. A schema that cannot be read or
    // compiled is a run-time error (std::runtime_error), never a silent pass.
    static const SatSchema& Instance();
    static std::unique_ptr<SatSchema> Compile(Patterns where);

    // Checks a complement (UTF-8, with its namespace declarations) in one streaming parse:
    // well-formedness, the compiled schema, and the checks taken out of it. One violation
    // per attribute of an element, however many facets it breaks.
    SchemaCheckResult Check(const QByteArray& utf8, const SchemaItemNamer& namer) const;

    // The complement inside a whole document (an issued CFDI), read from `document` a piece
    // at a time so that a large file is never held twice. The complement is the one a
    // reader of the CFDI takes: the element CartaPorte of the namespace `ns` that is a child
    // of a Complemento that is a child of the root, both of the root's namespace (the first
    // such one). It goes through the check above with all it holds; the rest of the document
    // is only parsed, and the first element elsewhere whose namespace starts with `kin` (the
    // complement's, or another version's of it) is reported as outside. A document without
    // the complement gives no violations.
    SchemaCheckResult CheckWithin(QIODevice& document, const QByteArray& ns, const QByteArray& kin,
                                  const SchemaItemNamer& namer) const;

    // The same check fed by the writer element by element, without a text to parse.
    class Session;
    std::unique_ptr<Session> Begin(const SchemaItemNamer& namer) const;

    // The declarations of an element, by the local names of the elements from the root down:
    // of the complement ("CartaPorte", "Ubicaciones", "Ubicacion"), or of the CFDI 3.3 that
    // carries it ("Comprobante", "Conceptos", "Concepto"). Nothing declared for another path.
    enum class Document { Complement, Cfdi };
    SatAttributes Attributes(Document document, const QList<QStringView>& path) const;

    // A whole CFDI 3.3 (UTF-8) against the SAT's cfdv33 schema, the catalogues it was
    // compiled without included, in document order; the complement's content is left to
    // Check. Compiled on the first call. A CFDI the schema takes is then added up as the SAT
    // adds it, its totals to the decimals of its currency (`currencyDecimals`).
    std::vector<corvane::CfdiFault> CheckCfdi(const QByteArray& utf8, int currencyDecimals) const;

    // The catalogue types taken out of the compiled schema, with their number of codes.
    QList<QPair<QString, int>> CatalogueSets() const;
    // The simple patterns taken out of it: the type or attribute ("Mercancia@Descripcion")
    // and its pattern, sorted.
    QList<QPair<QString, QString>> StreamedPatterns() const;

    struct Impl;
    ~SatSchema();

private:
    explicit SatSchema(Patterns where);
    std::unique_ptr<Impl> d_;
};

class SatSchema::Session {
public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // An element as the text would hold it: its name as written ("cartaporte20:Mercancia")
    // and its attributes in order, namespace declarations included.
    void Start(QLatin1StringView name, const SchemaAttribute* attributes, int count);
    void End(QLatin1StringView name);
    // False when the events could not stand for a text a parser reads the same way (an
    // undeclared prefix, an attribute twice, an end that closes another element): that
    // text is to be checked with Check.
    bool Sound() const;
    // The violations, in document order.
    SchemaCheckResult Finish();

    struct State;

private:
    friend class SatSchema;
    explicit Session(std::unique_ptr<State> state);
    std::unique_ptr<State> d_;
};

}  // namespace transport
