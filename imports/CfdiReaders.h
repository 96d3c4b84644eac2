#pragma once
// Reading a waybill back from the Carta Porte 2.0 complement of an issued CFDI file.
//
// Every element is recognised by its namespace and local name, whatever prefix the file
// writes it with, and every attribute by its name without prefix (the SAT's attributes
// have none; a prefixed one belongs to another namespace). Names are compared exactly
// (case counts), and anything not named in the tables is passed over. Numbers and dates are
// read invariantly (a point as the decimal separator, dates as "YYYY-MM-DDTHH:NN:SS" kept
// as written, with no time-zone arithmetic), never by the user's regional format; a number
// or date that cannot be read is a run-time error for the caller. A value is its text as the
// SAT's schema reads it: through the white space rule of its type (ReadAttribute), as the
// schema's check reads it too.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "CartaPorteText.h"
#include "SatSchema.h"
#include "XmlDom.h"

namespace transport {

class clsCartaPorte;

namespace cfdi {

inline const QString kCfdi33Ns = QStringLiteral("http://www.sat.gob.mx/cfd/3");
inline const QString kCfdi40Ns = QStringLiteral("http://www.sat.gob.mx/cfd/4");
inline const QString kCartaPorte20Ns = corvane::kCartaPorte20Namespace;
// The start of the namespace of every version of the complement (CartaPorte, CartaPorte20, CartaPorte30, ...).
inline const QString kCartaPorteNsFamily = QStringLiteral("http://www.sat.gob.mx/CartaPorte");

// The most goods lines one waybill takes from a file. Real waybills stay far below it; it
// bounds the memory a file takes, and so does the limit on the complement's elements.
inline constexpr int kMaxMercancias = 10'000;
inline constexpr int kMaxElementosComplemento = 100'000;

// One attribute an element may carry: its local name and how its text reaches the target.
template <class T>
struct AttrRule {
    QLatin1StringView name;
    std::function<void(T&, const QString&)> set;
    bool number = false;  // a number, which its SAT type bounds (CheckNumber)
};
template <class T>
using AttrRules = std::vector<AttrRule<T>>;

// Conversions of an attribute's text. Decimal: invariant number; the empty text and any
// other non-number are a conversion error. Whole / short whole: a number without a
// fraction ("3.0" is 3; "2.5" is a conversion error), out of range an overflow. Date-time:
// "T" read as a blank.
double ToDecimal(const QString& attribute, const QString& text);
int32_t ToWhole(const QString& attribute, const QString& text);
int16_t ToShortWhole(const QString& attribute, const QString& text);
QDateTime ToDateTime(const QString& attribute, const QString& text);

template <class T>
AttrRule<T> Text(const char* name, QString T::*member) {
    return {QLatin1StringView(name), [member](T& o, const QString& v) { o.*member = v; }};
}
template <class T>
AttrRule<T> Decimal(const char* name, double T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToDecimal(name, v); }, true};
}
template <class T>
AttrRule<T> Whole(const char* name, int32_t T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToWhole(name, v); }, true};
}
template <class T>
AttrRule<T> ShortWhole(const char* name, int16_t T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToShortWhole(name, v); },
            true};
}
template <class T>
AttrRule<T> DateTime(const char* name, QDateTime T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToDateTime(name, v); }};
}

// How the SAT's schema declares the attributes of an element of a file: of the complement
// (namespace kCartaPorte20Ns, below its CartaPorte) or of the CFDI (3.3 or 4.0, below its
// Comprobante; a CFDI 4.0 element is read with the 3.3 declarations of its place, whose
// types are those of 4.0 for every attribute the import reads). Nothing declared for
// another element: its texts are taken as written.
SatAttributes Declarations(const corvane::XmlNode& element);

// The text of an element's attribute (by its name without prefix) as the SAT reads it,
// through the white space rule of its schema type (see SatAttributes); Null when the
// element has no such attribute.
corvane::Variant ReadAttribute(const corvane::XmlNode& element, const QString& name);

// A number with more decimals than its attribute's SAT type takes is a conversion error
// naming the attribute, its element and the text: stored, it would be rounded to another
// number than the file states ("1.1234567" kept as 1.123457). A number that is no number,
// or has more digits than a double keeps, is the conversion's to refuse.
void CheckNumber(const corvane::XmlNode& element, const SatAttributes& declared, const QString& attribute,
                 const QString& text);

// Visits the element's attributes in document order and applies the rule of each one
// whose local name a rule names, to its text as the SAT reads it: the schema's check and
// the readers take a value alike (" Origen " is "Origen" to both). A number goes through
// CheckNumber first.
template <class T>
void ReadAttributes(const corvane::XmlNode& node, T& target, const AttrRules<T>& rules) {
    const SatAttributes declared = Declarations(node);
    for (const corvane::XmlAttribute& a : node.attributes()) {
        for (const AttrRule<T>& r : rules)
            if (a.name == r.name) {
                const QString value = declared.Read(a.name, a.value);
                if (r.number) CheckNumber(node, declared, a.name, value);
                r.set(target, value);
                break;
            }
    }
}

// The root Comprobante of a CFDI 3.3 (namespace kCfdi33Ns, Version "3.3") or 4.0
// (kCfdi40Ns, "4.0"); null for any other document, and `problem` then names what was
// found (the root's name, namespace and version).
corvane::XmlNodePtr FindComprobante(const corvane::XmlDocument& xml, QString* problem);

// The element children of a node in document order (comments and processing
// instructions are no part of the complement's data); those of one namespace and local name.
corvane::XmlNodeList ElementChildren(const corvane::XmlNode& node);
corvane::XmlNodeList ElementChildren(const corvane::XmlNode& node, const QString& ns, QLatin1StringView local);

// The Carta Porte complement under the Comprobante's Complemento: the 2.0 one, or else any
// element named CartaPorte there (another version's); null when there is none. `problem`
// receives why it is not a complement this import reads, naming the version found (only
// 2.0, in its own namespace, is read), that there is more than one 2.0 complement (a CFDI
// carries one), or that it is larger than a waybill takes
// (kMaxMercancias goods lines, kMaxElementosComplemento elements); empty when it is read.
corvane::XmlNodePtr FindComplement(const corvane::XmlNode& comprobante, QString* problem);

// Why a CFDI file did not load: a Spanish sentence naming the file, what is wrong and
// where (line and column: XmlFailureWords, as every reader of a CFDI says it), never the
// parser's own English. The bounds of what is read (XmlBounds.h) are every door's: a file
// beyond one is refused before the costly parse.
QString DescribeLoadFailure(const QString& file, const corvane::XmlParseError& error);

// Why the file's Carta Porte 2.0 complement (`complemento`, of the CFDI `comprobante` loaded
// from `content`, the file's bytes as read, shown as `file`) is refused before any of it is
// read, or empty text: the CFDI is of a type
// the SAT does not admit the complement in (only I and T); the file holds an element of a
// Carta Porte namespace anywhere but inside that complement (named with where it is); the
// complement fails the SAT's schema for its structure or a value's form (the first such
// problem, naming element, attribute and value; a value missing from a SAT catalogue is no
// reason, the waybill's diagnostics report it once saved); two locations have one
// IDUbicacion (naming it); or a quantity carried names an origin or destination that no
// location of the file has. Each value is read as the SAT reads it (ReadAttribute).
QString RevisarComplemento(const QByteArray& content, const QString& file, const corvane::XmlNode& comprobante,
                           const corvane::XmlNode& complemento);

// For a file without the complement where a reader takes it from: where the file holds an
// element of a Carta Porte namespace all the same ("el archivo tiene el elemento ... dentro
// de ... (línea n), ..."), or empty text when it holds none.
QString CartaPorteFueraDeLugar(const QByteArray& content);

// The whole complement into the new waybill, in this order: the header attributes
// (TranspInternac, an empty one "No"; EntradaSalidaMerc, PaisOrigenDestino,
// ViaEntradaSalida); the locations with their addresses (SAT codes into the code fields);
// the goods lines with their lists and detail and the four modes with their flags (road,
// sea, air and rail, with the trailers, containers, rights of way and cars of each); the
// transport figures with their parts and address, whose TipoFiguraID is the number of
// TipoFigura ("01" gives 1) so operators bind as contacts. What the rows cannot hold as the file states it (a car's net tonnes other than its containers' sum)
// goes to `omitidos`, one sentence each, so the clerk is told at the import. The waybill
// sums its destinations' distances (road and rail only): a TotalDistRec other than that
// sum, or on a waybill without either, is a conversion error naming both (the file's value
// would be lost).
void LeerComplemento(const corvane::XmlNode& complemento, clsCartaPorte& doc, QStringList* omitidos = nullptr);
// The goods section alone (called by LeerComplemento).
void LeerMercancias(const corvane::XmlNode& complemento, clsCartaPorte& doc, QStringList* omitidos = nullptr);

// The UUID of the file's stamp (TimbreFiscalDigital in the Comprobante's Complemento), in
// upper case; empty text when the file has none.
QString LeerUUID(const corvane::XmlNode& comprobante);

}  // namespace cfdi
}  // namespace transport
