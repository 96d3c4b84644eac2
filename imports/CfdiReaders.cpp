// The conversions of the complement readers, the header, the locations and the figures.
#include "CfdiReaders.h"

#include <libxml/xmlerror.h>

#include "clsCartaPorte.h"

namespace transport::cfdi {

using corvane::RuntimeError;
using corvane::XmlNode;
using corvane::XmlNodeList;

namespace {

[[noreturn]] void notReadable(const QString& attribute, const QString& text, const char* what) {
    throw RuntimeError(RuntimeError::TypeMismatch,
                       QStringLiteral("El atributo '%1' no contiene %2: '%3'").arg(attribute, what, text));
}

}  // namespace

double ToDecimal(const QString& attribute, const QString& text) {
    double d = 0;
    if (!corvane::ParseNumber(text, &d)) notReadable(attribute, text, "un número válido");
    return d;
}

int32_t ToWhole(const QString& attribute, const QString& text) {
    const double d = ToDecimal(attribute, text);
    try {
        return corvane::Variant(d).toLong();
    } catch (const RuntimeError&) {
        throw RuntimeError(RuntimeError::Overflow,
                           QStringLiteral("El atributo '%1' está fuera de rango: '%2'").arg(attribute, text));
    }
}

int16_t ToShortWhole(const QString& attribute, const QString& text) {
    const double d = ToDecimal(attribute, text);
    try {
        return corvane::Variant(d).toInteger();
    } catch (const RuntimeError&) {
        throw RuntimeError(RuntimeError::Overflow,
                           QStringLiteral("El atributo '%1' está fuera de rango: '%2'").arg(attribute, text));
    }
}

QDateTime ToDateTime(const QString& attribute, const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    QDateTime d;
    if (!corvane::ParseDate(t, &d)) notReadable(attribute, text, "una fecha válida");
    return d;
}

namespace {

const QString kCartaPorte20Ns = QStringLiteral("http://www.sat.gob.mx/CartaPorte20");

// The namespace an element's prefix stands for, from its own or an ancestor's declaration.
QString namespaceOf(corvane::XmlNodePtr n) {
    const QString name = n->nodeName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    const QString declaration = colon < 0 ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + name.left(colon);
    for (; n; n = n->parentNode()) {
        if (!n->isElement()) break;
        const corvane::Variant v = n->getAttribute(declaration);
        if (!v.isNull()) return v.text();
    }
    return QString();
}

// What went wrong, in a user's words, for the parser's error numbers seen in practice.
QString whatWentWrong(int code) {
    switch (code) {
        case -1: return QStringLiteral("no se pudo leer el archivo");
        case XML_ERR_DOCUMENT_EMPTY: return QStringLiteral("el archivo está vacío");
        case XML_ERR_DOCUMENT_END:
        case XML_ERR_EXTRA_CONTENT: return QStringLiteral("hay texto después del final del documento");
        case XML_ERR_INVALID_CHAR:
        case XML_ERR_INVALID_ENCODING: return QStringLiteral("contiene caracteres que no son válidos");
        case XML_ERR_UNSUPPORTED_ENCODING: return QStringLiteral("declara una codificación que no se puede leer");
        case XML_ERR_UNDECLARED_ENTITY: return QStringLiteral("usa una entidad (&...;) que no está declarada");
        case XML_ERR_STRING_NOT_STARTED:
        case XML_ERR_STRING_NOT_CLOSED:
        case XML_ERR_LT_IN_ATTRIBUTE:
        case XML_ERR_ATTRIBUTE_NOT_STARTED:
        case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        case XML_ERR_EQUAL_REQUIRED: return QStringLiteral("un atributo está mal escrito (falta una comilla o su valor)");
        case XML_ERR_ATTRIBUTE_REDEFINED: return QStringLiteral("un atributo está repetido en la misma etiqueta");
        case XML_ERR_NAME_REQUIRED:
        case XML_ERR_GT_REQUIRED:
        case XML_ERR_LTSLASH_REQUIRED:
        case XML_ERR_TAG_NAME_MISMATCH:
        case XML_ERR_TAG_NOT_FINISHED: return QStringLiteral("una etiqueta está mal escrita o no se cierra");
        case corvane::XmlDoctypeRefused: return QStringLiteral("trae una declaración DOCTYPE, que un CFDI nunca lleva");
        default: return QStringLiteral("no está bien formado");
    }
}

}  // namespace

corvane::XmlNodePtr FindComplement(const corvane::XmlDocument& xml, QString* problem) {
    problem->clear();
    corvane::XmlNodePtr complement = xml.selectSingleNode(kComplementPath);
    if (!complement)
        if (const auto complementos = xml.selectSingleNode(QStringLiteral("cfdi:Comprobante/cfdi:Complemento")))
            for (const auto& c : ElementChildren(*complementos))
                if (c->baseName() == QLatin1String("CartaPorte")) {
                    complement = c;
                    break;
                }
    if (!complement) return nullptr;
    const QString version = complement->getAttribute(QStringLiteral("Version")).text();
    const QString ns = namespaceOf(complement);
    if (ns == kCartaPorte20Ns && version == QLatin1String("2.0")) return complement;
    const QString found = version.isEmpty() ? QStringLiteral("no indica su versión")
                                            : QStringLiteral("es de la versión %1").arg(version);
    *problem = QStringLiteral("El complemento Carta Porte del XML %1%2; solo se importa la versión 2.0")
                   .arg(found, ns == kCartaPorte20Ns || ns.isEmpty() ? QString()
                                                                     : QStringLiteral(" (espacio de nombres %1)").arg(ns));
    return complement;
}

QString DescribeLoadFailure(const QString& file, const corvane::XmlParseError& error) {
    QString where;
    if (error.line > 0)
        where = error.linepos > 0 ? QStringLiteral(" (línea %1, columna %2)").arg(error.line).arg(error.linepos)
                                  : QStringLiteral(" (línea %1)").arg(error.line);
    const QString sentence = error.errorCode == -1
                                 ? QStringLiteral("No se pudo leer el archivo '%1'").arg(file)
                                 : QStringLiteral("El archivo '%1' no es un XML válido: %2%3")
                                       .arg(file, whatWentWrong(error.errorCode), where);
    return error.reason.isEmpty() ? sentence + QLatin1Char('.')
                                  : sentence + QStringLiteral(". Detalle del lector: ") + error.reason;
}

XmlNodeList ElementChildren(const XmlNode& node) {
    XmlNodeList out;
    for (const auto& c : node.childNodes())
        if (c->isElement()) out.push_back(c);
    return out;
}

void LeerEncabezado(const XmlNode& complemento, clsCartaPorte& doc) {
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

void LeerUbicaciones(const corvane::XmlDocument& xml, clsCartaPorte& doc) {
    const auto ubicaciones = xml.selectSingleNode(kComplementPath + QStringLiteral("/cartaporte20:Ubicaciones"));
    if (!ubicaciones) return;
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
    for (const auto& child : ubicaciones->childNodes()) {
        if (child->baseName() != QLatin1String("Ubicacion")) continue;
        auto u = doc.Ubicaciones()->Add(QStringLiteral("IDNew"));
        ReadAttributes(*child, *u, ubicacion);
        // Only the first element child is the address, whatever its name.
        const XmlNodeList elements = ElementChildren(*child);
        if (!elements.empty()) ReadAttributes(*elements.front(), *u->Domicilio(), domicilio);
    }
}

void LeerFiguras(const XmlNode& figuraTransporte, clsCartaPorte& doc) {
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
    // A figure's address keeps the file's values in the name fields: the reconciliation
    // writes the figure's host address from them. They are the complement's SAT codes as
    // well, and the waybill writes an address from its codes and country code: without
    // them the figure's address would be dropped when the waybill is written again (a
    // figure bound to an entity it already has keeps the address as read).
    using D = clsDomicilio;
    auto both = [](const char* name, QString D::*nameField, QString D::*codeField) {
        return AttrRule<D>{QLatin1StringView(name), [nameField, codeField](D& d, const QString& v) {
                               d.*nameField = v;
                               d.*codeField = v;
                           }};
    };
    static const AttrRules<D> domicilio{
        Text("Calle", &D::Calle),
        Text("NumeroExterior", &D::NumeroExterior),
        Text("NumeroInterior", &D::NumeroInterior),
        both("Colonia", &D::Colonia, &D::ColoniaCode),
        both("Localidad", &D::Localidad, &D::LocalidadCode),
        Text("Referencia", &D::Referencia),
        both("Municipio", &D::Municipio, &D::MunicipioCode),
        both("Estado", &D::Estado, &D::EstadoCode),
        both("Pais", &D::Pais, &D::CountryCode),
        Text("CodigoPostal", &D::CodigoPostal),
    };
    for (const auto& child : figuraTransporte.childNodes()) {
        if (child->baseName() != QLatin1String("TiposFigura")) continue;
        auto f = doc.FigurasTransporte()->Add(QStringLiteral("IDNew"));
        ReadAttributes(*child, *f, figura);
        // The type as a number, as stored figures load it: the reconciliation binds type 1
        // (the operator, a person) to a contact and every other type to a business entity.
        bool numeric = false;
        const int tipo = f->TipoFigura.trimmed().toInt(&numeric);
        f->TipoFiguraID = numeric ? tipo : 0;
        for (const auto& sub : child->childNodes()) {
            const QString name = sub->baseName();
            if (name == QLatin1String("PartesTransporte"))
                ReadAttributes(*sub, *f->PartesTransporte()->Add(QStringLiteral("IDNew")), parte);
            else if (name == QLatin1String("Domicilio"))
                ReadAttributes(*sub, *f->Domicilio(), domicilio);
        }
    }
}

}  // namespace transport::cfdi
