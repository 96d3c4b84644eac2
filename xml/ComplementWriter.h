#pragma once
// What every section of the Carta Porte 2.0 complement is written with: the text
// being built, its attributes (each value escaped exactly once), the rule and pattern
// checks that fill the waybill's diagnostics, and the host answers a pass looks up once.
// Each element goes to the SAT schema's check as it is written, so that the text need
// not be parsed again to be checked.
#include <QHash>
#include <QLatin1StringView>
#include <QRegularExpression>
#include <QString>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <optional>

#include "AddressPlaces.h"
#include "SatSchema.h"
#include "SimplePattern.h"
#include "clsCartaPorte.h"

namespace transport {

// " name="value"", the value formatted with mask when one is given and escaped for the
// five XML special characters (tabs and line breaks as character references); empty text
// when the value is empty and not required.
QString XMLAttribute(const QString& name, const QString& value, const QString& mask, int16_t required);
// Empty text when the value is empty or matches the pattern, otherwise the message that
// says in words what is expected.
QString PatternMessage(const QString& value, const QString& pattern);
// What a pattern of the SAT asks for, in words a clerk reads ("de 3 a 50 caracteres, sin
// «|»"), never the pattern itself.
QString PatternExpectation(const QString& pattern);
// Whether the whole text matches the pattern, as the SAT schema applies it. A pattern
// that cannot be compiled shows its box under "ValidPattern" and gives false.
bool ValidPattern(const QString& text, const QString& pattern);

// A check whose condition is tested on one object: when `raised` answers true, the entry
// (descripcion, atributo, valor) is added under the section and element of the caller.
template <class T>
struct RuleRow {
    bool (*raised)(const T&);
    const char* descripcion;  // UTF-8
    const char* atributo;
    QString (*valor)(const T&) = nullptr;  // empty text when not given
};

// A member of one object checked against a SAT field pattern; the entry's Atributo is
// `atributo`, its Valor the value tested.
template <class T>
struct PatternRow {
    QString (*value)(const T&);
    const char* pattern;
    const char* atributo;
};

class ComplementWriter {
public:
    explicit ComplementWriter(clsCartaPorte& doc);
    ~ComplementWriter();

    clsCartaPorte& Doc;
    QString Anexo20;  // host default "CFDIAnexo20", read once per pass

    // --- Text layout: compact, without white space between elements
    void Start(QLatin1StringView element);  // "<element", attributes follow
    void EndStart();                        // ">": children follow
    void EndEmpty();                        // "/>"
    void Open(QLatin1StringView element);   // "<element>" without attributes
    void Close(QLatin1StringView element);  // "</element>"

    // A text attribute: left out when empty.
    void Attr(QLatin1StringView name, const QString& value);
    // A text read as a number or date-time through a mask, as XMLAttribute writes it:
    // left out when the text is empty.
    void AttrMasked(QLatin1StringView name, const QString& value, const QString& mask);
    // A number through a mask ("0", "00", "0.00", "0.000", "0.000000"): always written. The
    // mask's decimals are the fewest written: a value with more keeps them all, so that 12.345
    // is not written 12.35 where the SAT takes 12.345, nor a stored 10.5555 kg 10.556 where it
    // takes three (the schema's check names that value instead).
    void Num(QLatin1StringView name, double value, const char* mask);
    // A whole number as its plain decimal text: always written.
    void Int(QLatin1StringView name, int32_t value);
    // A date-time as "YYYY-MM-DDTHH:NN:SS": always written.
    void Date(QLatin1StringView name, const QDateTime& value);

    // --- Diagnostics
    // A broken rule (TipoID 1).
    void Rule(const char* descripcion, const QString& seccion, const QString& atributo, const QString& elemento,
              const QString& valor = QString());
    void Rule(const QString& descripcion, const QString& seccion, const QString& atributo, const QString& elemento,
              const QString& valor = QString());
    // A pattern check (TipoID 2): an entry when the value is not empty and does not match.
    void Pattern(const QString& value, const char* pattern, const QString& seccion, const QString& atributo,
                 const QString& elemento);
    template <class T>
    void Rules(const T& obj, std::initializer_list<RuleRow<T>> rows, const QString& seccion, const QString& elemento) {
        for (const RuleRow<T>& r : rows)
            if (r.raised(obj))
                Rule(r.descripcion, seccion, QString::fromLatin1(r.atributo), elemento, r.valor ? r.valor(obj) : QString());
    }
    template <class T>
    void Patterns(const T& obj, std::initializer_list<PatternRow<T>> rows, const QString& seccion,
                  const QString& elemento) {
        for (const PatternRow<T>& r : rows) {
            const QString value = r.value(obj);
            if (!Matches(value, r.pattern)) addPattern(value, r.pattern, seccion, QString::fromLatin1(r.atributo), elemento);
        }
    }
    // Whether a value passes a pattern check: empty, or matching the whole pattern.
    // Patterns are compiled once per pass.
    bool Matches(const QString& value, const char* pattern);

    // --- Host answers, asked once per pass
    // What the catalogue says of the goods line's SAT product key being hazardous (SinDato
    // for a key it does not hold or holds without a flag). The flags of all the lines' keys
    // are read together on the first call.
    PeligroClave Hazardous(const clsMercancia& line);

    // A location identifier of a quantity carried: "OR" or "DE" and the catalogue location
    // in six digits when one is chosen (the quantity keeps it, as reading it in the model
    // does), else the text the quantity holds.
    QString IDOrigen(clsCantidadTransporta& c);
    QString IDDestino(clsCantidadTransporta& c);

    // The Mexico City state code of an address, as the host default asks for it.
    void MexicoCityStateCode(clsDomicilio& address) const;

    // cartaporte20:Domicilio of a location or a figure: the SAT codes of a Mexican address,
    // the names (or the state's code) of a foreign one; a missing country, state or postal
    // code is a rule broken by the owner, named by nombre ("de la ubicación", say, as duenio).
    void Domicilio(const clsDomicilio& d, const QString& seccion, const QString& nombre, const char* duenio);

    // The complement written so far, in UTF-8.
    QByteArray& Text() { return out_; }

    // What the SAT schema finds in what was written: from the elements as they were
    // written, or, when the text holds what those cannot stand for (a character XML does
    // not allow), from parsing the text. Call once, after the root's end.
    SchemaCheckResult SchemaCheck();
    // A text only to compare: the schema's check is not run (SchemaCheck is not to be called);
    // Allowed() tells whether XML allows every value written.
    void Unchecked() { unchecked_ = true; }
    bool Allowed() const { return recording_; }

private:
    void attrStart(QLatin1StringView name);
    void attribute(QLatin1StringView name, const QString& text);  // written even when empty
    // The value of the attribute just written, as the schema's check is to see it.
    // written: where the text holds the value as it is, or -1 when it holds it escaped.
    void forSchema(QLatin1StringView name, QStringView value, qsizetype written);
    void forSchema(QLatin1StringView name, qsizetype written);  // a number or date just written
    void record(QLatin1StringView element, bool start);
    void addPattern(const QString& value, const char* pattern, const QString& seccion, const QString& atributo,
                    const QString& elemento);
    // A Mexican address's municipality, locality and colonia keys that the SAT's list for
    // their state (the colonia: its postal code) lacks are rules broken.
    void unlistedPlaces(const clsDomicilio& d, const QString& seccion, const QString& nombre, const QString& owner,
                        bool (*hasCode)(const QString&));
    // A state its country's list (where the catalogue holds it) lacks.
    void unlistedState(const clsDomicilio& d, const QString& seccion, const QString& nombre, const QString& owner,
                       bool (*hasCode)(const QString&));
    QHash<QString, std::optional<bool>> listed_;  // the catalogue's answers, by place, key and where
    // The one key the SAT's list gives a Mexican place written as a name, by the places
    // filled in; empty when none or several.
    QString keyOfName(const clsDomicilio& d, corvane::AddressCatalogue::Place place);
    QHash<QString, QString> keysOfNames_;
    std::optional<bool> postal_;  // the catalogue lists postal codes
    QByteArray out_;  // UTF-8, as the store keeps it: a large complement is held once
    void loadHazardous();
    bool hazardousLoaded_ = false;
    QHash<int32_t, PeligroClave> hazardous_;            // by catalogue key
    QHash<QString, std::optional<int32_t>> keyOf_;     // a product key's catalogue key, if any
    QHash<int32_t, QString> origenes_, destinos_;
    // A pattern as the pass uses it: its compiled form, made once for the process (a workbook's
    // run writes thousands of complements by the same few patterns), and the values tested.
    struct SharedPattern;
    struct CompiledPattern {
        SharedPattern* shared = nullptr;
        QHash<QString, bool> answers;  // values already tested (identifiers repeat a lot)
    };
    QHash<const char*, CompiledPattern> patterns_;  // by the address of the section's literal

    // The elements as written, for the schema's check: starts with their attributes
    // (names, and values in UTF-8: where the text holds them as they are, at offsets into
    // it; the few written escaped, at offsets into values_) and ends.
    struct RecordedAttribute {
        QLatin1StringView name;
        size_t offset, size;
        bool inText;
    };
    struct RecordedElement {
        QLatin1StringView name;
        size_t first, last;  // its attributes, a start's
        bool start;
    };
    QLatin1StringView element_;
    std::vector<QLatin1StringView> open_;  // the elements started and not yet ended, the root first
    int decimalsKept(QLatin1StringView name, double value, int least) const;
    size_t firstAttribute_ = 0;
    std::vector<RecordedAttribute> attributes_;
    std::vector<RecordedElement> elements_;
    std::string values_;
    bool recording_ = true;  // false once a value XML does not allow was written
    bool unchecked_ = false;  // for a text only compared: nothing recorded for the schema
};

// Diagnostics entries of the SAT schema check (after 1, a broken rule, and 2, a pattern).
constexpr int16_t kTipoEsquema = 3;

// Adds to the waybill's diagnostics one entry (kTipoEsquema) per violation of the SAT
// schema that no rule or pattern check of the pass has reported for the same attribute.
// False, with the parser's message, when the text was not well-formed; nothing is added then.
bool CheckAgainstSchema(clsCartaPorte& doc, const SchemaCheckResult& result, QString* parseError);

// How the schema's check names the items of a waybill (a location by its catalogue name,
// a goods line by its description, ...).
SchemaItemNamer SchemaNamer(clsCartaPorte& doc);

// The sections, in the order the complement holds them.
void WriteUbicaciones(ComplementWriter& w);
void WriteMercancias(ComplementWriter& w);  // with the transport-mode sections inside
void WriteAutotransporte(ComplementWriter& w);
void WriteTransporteMaritimo(ComplementWriter& w);
void WriteTransporteAereo(ComplementWriter& w);
void WriteTransporteFerroviario(ComplementWriter& w);
void WriteFigurasTransporte(ComplementWriter& w);
// An entry for each company, contact, catalogue location or vehicle the waybill names that
// was deleted since.
void RegistrosEliminados(ComplementWriter& w);

// The plain text of a number, as a diagnostic reports it ("0", "12.5", "-3").
QString NumberText(double value);
// Appends value through a numeric mask of zeros with an optional point ("00", "0.000"),
// exactly as the system's Format does.
void AppendNumber(QString& out, double value, const char* mask);

}  // namespace transport
