// The conversions of the complement readers, the header, the locations and the figures.
#include "CfdiReaders.h"

#include "InputRules.h"

#include <QLocale>
#include <QSet>
#include <cmath>

#include "ShownText.h"
#include "clsCartaPorte.h"

namespace transport::cfdi {

using corvane::RuntimeError;
using corvane::XmlNode;
using corvane::XmlNodeList;

namespace {

// Always throws TypeMismatch. The message names the attribute, what it was expected to contain and
// the quoted text, for example 'Cantidad' not containing "un número válido".
[[noreturn]] void notReadable(const QString& attribute, const QString& text, const char* what) {
    throw RuntimeError(RuntimeError::TypeMismatch,
                       QStringLiteral("El atributo '%1' no contiene %2: %3").arg(attribute, what, corvane::QuotedValue(text)));
}

}  // namespace

// Two checks, in this order. Text ParseNumber rejects is TypeMismatch. Text it accepts but
// StoredExactly finds not held exactly is Overflow. So readable text with too many digits is
// reported as a range fault, not as unreadable. wholeNumber, distanciaTotal and the
// ToneladasNetasCarro rule inherit both faults.
double ToDecimal(const QString& attribute, const QString& text) {
    double d = 0;
    if (!corvane::ParseNumber(text, &d)) notReadable(attribute, text, "un número válido");
    // A number with more digits than the waybill keeps would be stored as another number.
    if (!corvane::StoredExactly(text, d))
        throw RuntimeError(RuntimeError::Overflow,
                           QStringLiteral("El atributo '%1' tiene más cifras de las que se pueden guardar exactamente: "
                                          "%2")
                               .arg(attribute, corvane::QuotedValue(text)));
    return d;
}

namespace {

// A whole number as written: a fraction would be stored rounded, unlike the file.
double wholeNumber(const QString& attribute, const QString& text) {
    // The digit check of ToDecimal comes first, so "7.0" passes as 7 while "7.5" is refused as "un
    // número entero" before any integer conversion. A value std::isfinite rejects skips the
    // fraction test.
    const double d = ToDecimal(attribute, text);
    if (std::isfinite(d) && d != std::trunc(d)) notReadable(attribute, text, "un número entero");
    return d;
}

}  // namespace

// A RuntimeError from Variant::toLong becomes an Overflow naming the attribute. The message quotes
// the file's text, not the double it was read as.
int32_t ToWhole(const QString& attribute, const QString& text) {
    const double d = wholeNumber(attribute, text);
    try {
        return corvane::Variant(d).toLong();
    } catch (const RuntimeError&) {
        throw RuntimeError(RuntimeError::Overflow,
                           QStringLiteral("El atributo '%1' está fuera de rango: %2").arg(attribute, corvane::QuotedValue(text)));
    }
}

// The 16-bit counterpart of ToWhole: the same whole-number checks, then Variant::toInteger, whose
// RuntimeError becomes Overflow naming the attribute.
int16_t ToShortWhole(const QString& attribute, const QString& text) {
    const double d = wholeNumber(attribute, text);
    try {
        return corvane::Variant(d).toInteger();
    } catch (const RuntimeError&) {
        throw RuntimeError(RuntimeError::Overflow,
                           QStringLiteral("El atributo '%1' está fuera de rango: %2").arg(attribute, corvane::QuotedValue(text)));
    }
}

// Every 'T' in the text becomes a space, not only the date–time separator, before ParseDate sees
// it. The error quotes the original text, not the altered one.
QDateTime ToDateTime(const QString& attribute, const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    QDateTime d;
    if (!corvane::ParseDate(t, &d)) notReadable(attribute, text, "una fecha válida");
    return d;
}

namespace {

// Digits grouped by the Mexican Spanish locale, as the limit messages show them (for example
// 12,345).
QString thousands(qint64 n) { return QLocale(QLocale::Spanish, QLocale::Mexico).toString(n); }

// Elements below a node, itself not counted, stopping once past `stop`.
qint64 countElements(const XmlNode& node, qint64 stop) {
    // The count is depth-first. Each child subtree gets only the budget left (stop - n), and the
    // loop breaks as soon as n passes stop. A huge tree is therefore abandoned shortly after the
    // limit, and a result above stop only tells that the limit was passed, not the true size. For
    // example, with stop 3 and a first child holding four or more descendants, n reaches at least
    // 5 and the loop ends.
    qint64 n = 0;
    for (const auto& c : node.childNodes()) {
        if (!c->isElement()) continue;
        n += 1 + countElements(*c, stop - n);
        if (n > stop) break;
    }
    return n;
}

// Builds the clause FindComprobante appends when refusing a root: its local name, its namespace or
// the lack of one, and its Version or the lack of one.
QString describeRoot(const XmlNode& root) {
    const QString ns = root.namespaceURI();
    const corvane::Variant version = ReadAttribute(root, QStringLiteral("Version"));
    return QStringLiteral("su elemento raíz es %1 %2 y %3")
        .arg(corvane::QuotedValue(root.baseName()),
             ns.isEmpty() ? QStringLiteral("sin espacio de nombres")
                          : QStringLiteral("del espacio de nombres '%1'").arg(ns),
             version.isNull() ? QStringLiteral("sin atributo Version")
                              : QStringLiteral("Version %1").arg(corvane::QuotedValue(version.text())));
}

}  // namespace

// Accepts only a root named Comprobante whose namespace and Version agree: the 3.3 namespace with
// "3.3", or the 4.0 namespace with "4.0". A 4.0 namespace with Version "3.3" is refused. problem
// must point to a string; it is cleared on entry and stays empty on success. On failure the result
// is null and problem holds the sentence.
corvane::XmlNodePtr FindComprobante(const corvane::XmlDocument& xml, QString* problem) {
    problem->clear();
    const auto root = xml.documentElement();
    if (!root) {
        *problem = QStringLiteral("El XML no es un CFDI 3.3 ni 4.0: no tiene elemento raíz");
        return nullptr;
    }
    const QString ns = root->namespaceURI();
    const QString version = ReadAttribute(*root, QStringLiteral("Version")).text();
    if (root->baseName() == QLatin1String("Comprobante") &&
        ((ns == kCfdi33Ns && version == QLatin1String("3.3")) || (ns == kCfdi40Ns && version == QLatin1String("4.0"))))
        return root;
    *problem = QStringLiteral("El XML no es un CFDI 3.3 ni 4.0: %1").arg(describeRoot(*root));
    return nullptr;
}

// Looks for CartaPorte children, of any namespace, in every Complemento of the comprobante's
// namespace. There are three outcomes. Null means no complement. Non-null with problem set means
// one was found but is not imported. Non-null with problem empty means it can be read. importar in
// CfdiConceptos relies only on the result being non-null.
corvane::XmlNodePtr FindComplement(const XmlNode& comprobante, QString* problem) {
    problem->clear();
    const QString cfdiNs = comprobante.namespaceURI();
    corvane::XmlNodePtr complement;
    int complements20 = 0;  // in one Complemento or several
    for (const auto& complementos : ElementChildren(comprobante, cfdiNs, QLatin1StringView("Complemento"))) {
        for (const auto& c : ElementChildren(*complementos)) {
            if (c->baseName() != QLatin1String("CartaPorte")) continue;
            const bool is20 = c->namespaceURI() == kCartaPorte20Ns;
            complements20 += is20;
            // Another version's, unless a 2.0 one follows.
            if (!complement || (is20 && complements20 == 1)) complement = c;
        }
    }
    if (!complement) return nullptr;
    // More than one 2.0 complement is refused, whether they sit in one Complemento or in several.
    if (complements20 > 1) {
        *problem = QStringLiteral("El XML tiene %1 complementos Carta Porte 2.0 y un CFDI lleva uno solo; no se importó")
                       .arg(complements20);
        return complement;
    }
    const QString version = ReadAttribute(*complement, QStringLiteral("Version")).text();
    const QString ns = complement->namespaceURI();
    // The version says 2.0 and the namespace does not. Checked before the general case below so
    // the message can state the contradiction.
    if (ns != kCartaPorte20Ns && version == QLatin1String("2.0")) {
        // The version says 2.0 and the namespace another one's: the file contradicts itself.
        *problem = QStringLiteral("El complemento Carta Porte del XML dice Version 2.0, pero %1 y el de la versión 2.0 "
                                  "es %2; no se importó")
                       .arg(ns.isEmpty() ? QStringLiteral("no tiene espacio de nombres")
                                         : QStringLiteral("su espacio de nombres es %1").arg(ns),
                            kCartaPorte20Ns);
        return complement;
    }
    // Every remaining mismatch lands here: another namespace, or a version other than "2.0",
    // including a missing one.
    if (ns != kCartaPorte20Ns || version != QLatin1String("2.0")) {
        const QString found = version.isEmpty() ? QStringLiteral("no indica su versión")
                                                : QStringLiteral("es de la versión %1").arg(corvane::QuotedValue(version));
        *problem = QStringLiteral("El complemento Carta Porte del XML %1%2; solo se importa la versión 2.0")
                       .arg(found, ns == kCartaPorte20Ns || ns.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" (espacio de nombres %1)").arg(ns));
        return complement;
    }
    // Counted before anything is read: what a waybill keeps in memory grows with them.
    qint64 goods = 0;
    for (const auto& m : ElementChildren(*complement, kCartaPorte20Ns, QLatin1StringView("Mercancias")))
        goods += qint64(ElementChildren(*m, kCartaPorte20Ns, QLatin1StringView("Mercancia")).size());
    // The same kMaxMercancias that importar in CfdiConceptos checks against the existing lines
    // plus the new ones.
    if (goods > kMaxMercancias) {
        *problem = QStringLiteral("El complemento Carta Porte del XML tiene %1 mercancías y un transporte admite a lo "
                                  "más %2; no se importó")
                       .arg(thousands(goods), thousands(kMaxMercancias));
        return complement;
    }
    // The limit is passed as countElements' stop, so an oversized complement ends the walk early.
    // The test is strict: exactly kMaxElementosComplemento elements are accepted.
    const qint64 elements = countElements(*complement, kMaxElementosComplemento);
    if (elements > kMaxElementosComplemento)
        *problem = QStringLiteral("El complemento Carta Porte del XML tiene más de %1 elementos y un transporte admite "
                                  "a lo más esos; no se importó")
                       .arg(thousands(kMaxElementosComplemento));
    // Reached with problem either set by the element limit or still empty from the start.
    return complement;
}

// The sentence depends on the error code, tested in this order. An encoding mismatch returns the
// loader's own reason unchanged. -1 says only that the file could not be read, without the failure
// words. Codes XmlFailureIsBound accepts say the file cannot be imported. XmlNotXml says it is
// neither XML nor a CFDI. Any other code says the XML is not valid.
QString DescribeLoadFailure(const QString& file, const corvane::XmlParseError& error) {
    // The loader's own sentence names the file, the place and what to do.
    if (error.errorCode == corvane::XmlEncodingMismatch) return error.reason + QLatin1Char('.');
    // What is wrong and where, in the words every reader of a CFDI uses.
    const QString words = corvane::XmlFailureWords(error);
    const QString sentence = error.errorCode == -1 ? QStringLiteral("No se pudo leer el archivo '%1'").arg(file)
                             : corvane::XmlFailureIsBound(error.errorCode)
                                 ? QStringLiteral("El archivo '%1' no se puede importar: %2").arg(file, words)
                             : error.errorCode == corvane::XmlNotXml
                                 ? QStringLiteral("El archivo '%1' no es un archivo XML ni un CFDI: %2").arg(file, words)
                                 : QStringLiteral("El archivo '%1' no es un XML válido: %2").arg(file, words);
    // The parser's own message (`reason`) is English: the words above say it all.
    return sentence + QLatin1Char('.');
}

// Direct element children only, in document order, with no recursion. Text and other non-element
// nodes are dropped.
XmlNodeList ElementChildren(const XmlNode& node) {
    XmlNodeList out;
    for (const auto& c : node.childNodes())
        if (c->isElement()) out.push_back(c);
    return out;
}

// Filters through isElement with the namespace and local name, so a same-named child of another
// namespace is left out.
XmlNodeList ElementChildren(const XmlNode& node, const QString& ns, QLatin1StringView local) {
    XmlNodeList out;
    for (const auto& c : node.childNodes())
        if (c->isElement(ns, local)) out.push_back(c);
    return out;
}

namespace {

// Reads the complement's own header attributes onto the document. A TranspInternac that is missing
// or empty becomes "No", so the waybill always holds a value for it.
void leerEncabezado(const XmlNode& complemento, clsCartaPorte& doc) {
    using C = clsCartaPorte;
    static const AttrRules<C> rules{
        Text("TranspInternac", &C::TranspInternac),
        Text("EntradaSalidaMerc", &C::EntradaSalidaMerc),
        Text("PaisOrigenDestino", &C::PaisOrigenDestino),
        Text("ViaEntradaSalida", &C::ViaEntradaSalida),
    };
    ReadAttributes(complemento, doc, rules);
    if (doc.TranspInternac.isEmpty()) doc.TranspInternac = QStringLiteral("No");
}

// Adds one location per Ubicacion element directly inside Ubicaciones, keeping the file's order.
// distanciaTotal later sums the DistanciaRecorrida of the destinations.
void leerUbicaciones(const XmlNode& ubicaciones, clsCartaPorte& doc) {
    using U = clsUbicacion;
    static const AttrRules<U> ubicacion{
        Text("TipoUbicacion", &U::TipoUbicacion),
        Text("IDUbicacion", &U::IDUbicacion),
        Text("RFCRemitenteDestinatario", &U::RFCRemitenteDestinatario),
        Text("NombreRemitenteDestinatario", &U::NombreRemitenteDestinatario),
        Text("NumRegIdTrib", &U::NumRegIdTrib),
        Text("ResidenciaFiscal", &U::ResidenciaFiscal),
        Text("NumEstacion", &U::NumEstacion),
        Text("NombreEstacion", &U::NombreEstacion),
        Text("NavegacionTrafico", &U::NavegacionTrafico),
        DateTime("FechaHoraSalidaLlegada", &U::FechaHoraSalidaLlegada),
        Text("TipoEstacion", &U::TipoEstacion),
        Decimal("DistanciaRecorrida", &U::DistanciaRecorrida),
    };
    // A location's address carries SAT codes: they go to the code fields; the names stay
    // empty for the reconciliation to fill.
    using D = clsDomicilio;
    static const AttrRules<D> domicilio{
        Text("Calle", &D::Calle),
        Text("NumeroExterior", &D::NumeroExterior),
        Text("NumeroInterior", &D::NumeroInterior),
        Text("Colonia", &D::ColoniaCode),
        Text("Localidad", &D::LocalidadCode),
        Text("Referencia", &D::Referencia),
        Text("Municipio", &D::MunicipioCode),
        Text("Estado", &D::EstadoCode),
        Text("Pais", &D::Pais),
        Text("CodigoPostal", &D::CodigoPostal),
    };
    for (const auto& child : ElementChildren(ubicaciones, kCartaPorte20Ns, QLatin1StringView("Ubicacion"))) {
        auto u = doc.Ubicaciones()->Add(QStringLiteral("IDNew"));
        ReadAttributes(*child, *u, ubicacion);
        // Only the first address is read.
        const XmlNodeList address = ElementChildren(*child, kCartaPorte20Ns, QLatin1StringView("Domicilio"));
        if (!address.empty()) ReadAttributes(*address.front(), *u->Domicilio(), domicilio);
    }
}

// Adds one figure per TiposFigura element. PartesTransporte children each add a row. Domicilio is
// read into the figure's single address, so a second Domicilio is read into that same address,
// unlike a location, which reads only its first.
void leerFiguras(const XmlNode& figuraTransporte, clsCartaPorte& doc) {
    using F = clsFiguraTransporte;
    static const AttrRules<F> figura{
        Text("TipoFigura", &F::TipoFigura),
        Text("RFCFigura", &F::RFCFigura),
        Text("NumLicencia", &F::NumLicencia),
        Text("NombreFigura", &F::NombreFigura),
        Text("NumRegIdTribFigura", &F::NumRegIdTribFigura),
        Text("ResidenciaFiscalFigura", &F::ResidenciaFiscalFigura),
    };
    using P = clsParteTransporte;
    static const AttrRules<P> parte{Text("ParteTransporte", &P::ParteTransporte)};
    // A figure's address carries SAT codes as a location's does: they go to the code fields,
    // which the waybill writes its complement from; the reconciliation looks up the names.
    // The country's code is its code and, until the host's name is read, its name.
    using D = clsDomicilio;
    static const AttrRules<D> domicilio{
        Text("Calle", &D::Calle),
        Text("NumeroExterior", &D::NumeroExterior),
        Text("NumeroInterior", &D::NumeroInterior),
        Text("Colonia", &D::ColoniaCode),
        Text("Localidad", &D::LocalidadCode),
        Text("Referencia", &D::Referencia),
        Text("Municipio", &D::MunicipioCode),
        Text("Estado", &D::EstadoCode),
        AttrRule<D>{QLatin1StringView("Pais"), [](D& d, const QString& v) { d.Pais = d.CountryCode = v; }},
        Text("CodigoPostal", &D::CodigoPostal),
    };
    for (const auto& child : ElementChildren(figuraTransporte, kCartaPorte20Ns, QLatin1StringView("TiposFigura"))) {
        auto f = doc.FigurasTransporte()->Add(QStringLiteral("IDNew"));
        ReadAttributes(*child, *f, figura);
        // The type as a number, as stored figures load it: the reconciliation binds type 1
        // (the operator, a person) to a contact and every other type to a business entity.
        bool numeric = false;
        // Trimmed before conversion, so " 2 " or "02" gives 2. Text that is not a number, or is
        // empty, gives 0, a type that is not the operator's 1.
        const int tipo = f->TipoFigura.trimmed().toInt(&numeric);
        f->TipoFiguraID = numeric ? tipo : 0;
        for (const auto& sub : child->childNodes()) {
            if (sub->isElement(kCartaPorte20Ns, QLatin1StringView("PartesTransporte")))
                ReadAttributes(*sub, *f->PartesTransporte()->Add(QStringLiteral("IDNew")), parte);
            else if (sub->isElement(kCartaPorte20Ns, QLatin1StringView("Domicilio")))
                ReadAttributes(*sub, *f->Domicilio(), domicilio);
        }
    }
}

// The first child of a section's name, when there is one.
corvane::XmlNodePtr section(const XmlNode& complemento, const char* name) {
    // Null when the complement has no such section; otherwise only the first section of that name
    // is returned.
    const XmlNodeList found = ElementChildren(complemento, kCartaPorte20Ns, QLatin1StringView(name));
    return found.empty() ? nullptr : found.front();
}

}  // namespace

namespace {

// The waybill keeps no total distance of its own: it sums its destinations' distances
// (road and rail only). A file whose TotalDistRec is not that sum would lose it: refused.
void distanciaTotal(const XmlNode& complemento, clsCartaPorte& doc) {
    // A complement without TotalDistRec is accepted with no distance check.
    const corvane::Variant attribute = ReadAttribute(complemento, QStringLiteral("TotalDistRec"));
    if (attribute.isNull()) return;
    const QString written = attribute.text();
    // Checked against the SAT declaration first. CheckNumber throws only when the text parses, is
    // held exactly and the declaration finds a fault; otherwise ToDecimal applies its own checks
    // next.
    CheckNumber(complemento, Declarations(complemento), QStringLiteral("TotalDistRec"), written);
    const double file = ToDecimal(QStringLiteral("TotalDistRec"), written);
    const auto refuse = [&](const QString& why) {
        throw RuntimeError(RuntimeError::TypeMismatch,
                           QStringLiteral("el atributo 'TotalDistRec' es %1, pero %2").arg(corvane::QuotedValue(written), why));
    };
    // Relies on LeerMercancias having set the mode flags, which is why LeerComplemento calls this
    // last.
    if (!doc.Autotransporte && !doc.TransporteFerroviario)
        refuse(QStringLiteral("el complemento no tiene Autotransporte ni TransporteFerroviario, los únicos transportes "
                              "con distancia recorrida: el transporte no la guardaría"));
    const QString sum = doc.TotalDistRec();
    double total = 0;
    // The sum is text and is compared through its parsed value. For example, a sum reading "30.5"
    // matches a file's "30.50", since both parse to the same double.
    if (corvane::ParseNumber(sum, &total) && total == file) return;
    // Destinations and those with a non-zero distance are counted only to word the refusal.
    int destinos = 0, conDistancia = 0;
    for (const auto& u : *doc.Ubicaciones())
        if (u->TipoUbicacion == QLatin1String("Destino")) {
            ++destinos;
            conDistancia += u->DistanciaRecorrida != 0;
        }
    // For example, three destinations, two of them with a distance, give "la indican 2 de sus 3
    // destinos".
    const QString cuantos = destinos == 0       ? QStringLiteral("no tiene destinos")
                            : destinos == 1     ? (conDistancia ? QStringLiteral("la de su destino")
                                                                : QStringLiteral("su destino no la indica"))
                            : conDistancia == 0 ? QStringLiteral("ninguno de sus %1 destinos la indica").arg(destinos)
                                                : QStringLiteral("la indican %1 de sus %2 destinos").arg(conDistancia).arg(destinos);
    refuse(QStringLiteral("la suma de la 'DistanciaRecorrida' de sus destinos es %1 (%2); el SAT pide que sean iguales, "
                          "y el transporte guarda esa suma, no la distancia total del archivo")
               .arg(sum, cuantos));
}

}  // namespace

// The order is fixed: header, locations, goods and modes, figures, then the distance check, which
// needs the mode flags and the destinations' distances read before it. An exception from any step
// leaves in doc whatever earlier steps already added.
void LeerComplemento(const XmlNode& complemento, clsCartaPorte& doc, QStringList* omitidos) {
    leerEncabezado(complemento, doc);
    if (const auto ubicaciones = section(complemento, "Ubicaciones")) leerUbicaciones(*ubicaciones, doc);
    LeerMercancias(complemento, doc, omitidos);
    // A complement without FiguraTransporte is saved like the others, without figures.
    if (const auto figuras = section(complemento, "FiguraTransporte")) leerFiguras(*figuras, doc);
    distanciaTotal(complemento, doc);
}

// Returns the UUID of the first TimbreFiscalDigital found under any Complemento, trimmed and in
// capitals. Without a stamp it returns an empty string.
QString LeerUUID(const XmlNode& comprobante) {
    // The stamp's namespace is fixed, while the Complemento is looked up in the comprobante's own
    // namespace, so 3.3 and 4.0 files both find it.
    static const QString timbreNs = QStringLiteral("http://www.sat.gob.mx/TimbreFiscalDigital");
    for (const auto& complementos :
         ElementChildren(comprobante, comprobante.namespaceURI(), QLatin1StringView("Complemento")))
        for (const auto& timbre : ElementChildren(*complementos, timbreNs, QLatin1StringView("TimbreFiscalDigital")))
            return timbre->getAttribute(QStringLiteral("UUID")).text().trimmed().toUpper();
    return QString();
}

}  // namespace transport::cfdi
