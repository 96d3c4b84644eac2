#pragma once
// Reading a waybill back from the Carta Porte 2.0 complement of an issued CFDI file.
//
// The complement is found by the prefixes as issued files write them; below it every node
// is recognised by its local name, compared exactly (case counts), and anything not named
// in the tables is passed over. Numbers and dates are read invariantly (a point as the
// decimal separator, dates as "YYYY-MM-DDTHH:NN:SS"), never by the user's regional format;
// a number or date that cannot be read is a run-time error for the caller.
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "XmlDom.h"

namespace transport {

class clsCartaPorte;

namespace cfdi {

inline const QString kComplementPath = QStringLiteral("cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte");
inline const QString kConceptosPath = QStringLiteral("cfdi:Comprobante/cfdi:Conceptos");

// One attribute an element may carry: its local name and how its text reaches the target.
template <class T>
struct AttrRule {
    QLatin1StringView name;
    std::function<void(T&, const QString&)> set;
};
template <class T>
using AttrRules = std::vector<AttrRule<T>>;

// Conversions of an attribute's text. Decimal: invariant number; the empty text and any
// other non-number are a conversion error. Whole / short whole: a decimal rounded half to
// even, out of range an overflow. Date-time: "T" read as a blank.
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
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToDecimal(name, v); }};
}
template <class T>
AttrRule<T> Whole(const char* name, int32_t T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToWhole(name, v); }};
}
template <class T>
AttrRule<T> ShortWhole(const char* name, int16_t T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToShortWhole(name, v); }};
}
template <class T>
AttrRule<T> DateTime(const char* name, QDateTime T::*member) {
    return {QLatin1StringView(name), [member, name](T& o, const QString& v) { o.*member = ToDateTime(name, v); }};
}

// Visits the element's attributes in document order and applies the rule of each one
// whose local name a rule names.
template <class T>
void ReadAttributes(const corvane::XmlNode& node, T& target, const AttrRules<T>& rules) {
    for (const corvane::XmlAttribute& a : node.attributes()) {
        const QString local = a.baseName();
        for (const AttrRule<T>& r : rules)
            if (local == r.name) {
                r.set(target, a.value);
                break;
            }
    }
}

// The Carta Porte complement of a CFDI: the element at kComplementPath, or else any
// element named CartaPorte under cfdi:Complemento (another version's); null when there
// is none. `problem` receives why it is not a complement this import reads, naming the
// version found (only 2.0, in its own namespace, is read); empty for a 2.0 complement.
corvane::XmlNodePtr FindComplement(const corvane::XmlDocument& xml, QString* problem);

// Why a CFDI file did not load: a Spanish sentence naming the file, what is wrong and
// where (line and column), then the parser's own detail.
QString DescribeLoadFailure(const QString& file, const corvane::XmlParseError& error);

// The element children of a node in document order (comments and processing
// instructions are no part of the complement's data).
corvane::XmlNodeList ElementChildren(const corvane::XmlNode& node);

// The header attributes of the complement element (TranspInternac, EntradaSalidaMerc,
// PaisOrigenDestino, ViaEntradaSalida); an empty TranspInternac becomes "No".
void LeerEncabezado(const corvane::XmlNode& complemento, clsCartaPorte& doc);
// The locations with their addresses (SAT codes into the code fields), when the
// complement has Ubicaciones.
void LeerUbicaciones(const corvane::XmlDocument& xml, clsCartaPorte& doc);
// The goods lines with their lists and detail, the road and sea modes and their flags,
// when the complement has Mercancias. Air and rail are not read.
void LeerMercancias(const corvane::XmlDocument& xml, clsCartaPorte& doc);
// The transport figures of a FiguraTransporte element, with their parts and address;
// TipoFiguraID is the number of TipoFigura ("01" gives 1), so operators bind as contacts.
void LeerFiguras(const corvane::XmlNode& figuraTransporte, clsCartaPorte& doc);

}  // namespace cfdi
}  // namespace transport
