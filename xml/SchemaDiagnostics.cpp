// The complement written by a pass, checked against the SAT schema: what the schema
// rejects and no rule or pattern check of the pass reported becomes a schema entry, so
// that a waybill without entries is one the SAT accepts.
#include "ComplementWriter.h"
#include "SatSchema.h"

#include <algorithm>

namespace transport {

namespace {

// What the rule checks already say in other words, by the rows they add (Seccion,
// Atributo): a missing element they report as a count, and a total the schema finds out
// of range because of the values it is computed from.
struct Explained {
    const char* what;  // the element missing or out of place, or the total's attribute
    const char* seccion;
    const char* atributo;
};
const Explained kCountRules[] = {
    {"Ubicacion", "Ubicaciones:Ubicacion", "Origen"},
    {"Ubicacion", "Ubicaciones:Ubicacion", "Destino"},
    {"Mercancia", "Mercancias", ""},
    {"Contenedor", "TransporteMaritimo:Contenedores", ""},
    {"Carro", "TransporteFerroviario:Carros", ""},
};
const Explained kTotals[] = {
    {"TotalDistRec", "Ubicaciones:Ubicacion", "DistanciaRecorrida"},
    {"TotalDistRec", "Ubicaciones:Ubicacion", "Origen"},
    {"TotalDistRec", "Ubicaciones:Ubicacion", "Destino"},
    {"NumTotalMercancias", "Mercancias", ""},
    {"PesoNetoTotal", "Mercancias:DetalleMercancia", "PesoNeto"},
    {"PesoNetoTotal", "TransporteFerroviario:Carros", ""},
    {"PesoNetoTotal", "TransporteFerroviario:Carros", "ToneladasNetasCarro"},
    {"PesoNetoTotal", "TransporteFerroviario:Carro:Contenedor", "PesoNetoMercancia"},
    {"PesoNetoTotal", "TransporteFerroviario:Carro:Contenedor", "Contenedor"},
    {"ToneladasNetasCarro", "TransporteFerroviario:Carro:Contenedor", "PesoNetoMercancia"},
    {"ToneladasNetasCarro", "TransporteFerroviario:Carro:Contenedor", "Contenedor"},
};

// The part of the complement a section path belongs to. The checks of one element do not
// all name it alike ("Autotransporte", "Mercancias:Autotransporte", ...).
QString family(const QString& seccion) {
    const QStringList parts = seccion.split(QLatin1Char(':'));
    QString f = parts.value(0);
    static const QStringList modes = {QStringLiteral("Autotransporte"), QStringLiteral("TransporteMaritimo"),
                                      QStringLiteral("TransporteAereo"), QStringLiteral("TransporteFerroviario")};
    if (f == QLatin1String("Mercancias") && parts.size() > 1 && modes.contains(parts.at(1))) f = parts.at(1);
    if (f == QLatin1String("FigurasTransporte")) f = QStringLiteral("FiguraTransporte");
    return f;
}

// The attribute an entry is about: "Domicilio.Estado" and "GuiaIdentificacion:NumeroGuiaIdentificacion"
// are the attributes Estado and NumeroGuiaIdentificacion.
QString attributeOf(const QString& atributo) {
    return atributo.mid(std::max(atributo.lastIndexOf(QLatin1Char('.')), atributo.lastIndexOf(QLatin1Char(':'))) + 1);
}

QString key(const QString& fam, const QString& attr, const QString& who) {
    return fam + QChar(0x1f) + attr + QChar(0x1f) + who;
}

// What the pass's own entries have reported: an attribute of an item (by its name), or of
// whatever item holds a value (pattern entries, and rules that name no item).
QSet<QString> reportedByChecks(clsCartaPorte& doc, QSet<QString>& rows) {
    QSet<QString> keys;
    for (const auto& e : *doc.Errores()) {
        rows.insert(key(e->Seccion, e->Atributo, QString()));
        rows.insert(key(e->Seccion, e->Atributo, e->Elemento));
        const QString fam = family(e->Seccion);
        const QString attr = attributeOf(e->Atributo);
        keys.insert(key(fam, attr, QLatin1Char('@') + e->Elemento));
        // The guide rules name the line and the guide's number in parentheses.
        const qsizetype paren = e->Elemento.lastIndexOf(QLatin1Char('('));
        if (paren > 0 && e->Elemento.endsWith(QLatin1Char(')')))
            keys.insert(key(fam, attr, QLatin1Char('@') + e->Elemento.left(paren)));
        if (!e->Valor.isEmpty() && (e->TipoID == 2 || e->Elemento.isEmpty()))
            keys.insert(key(fam, attr, QLatin1Char('=') + e->Valor));
    }
    return keys;
}

// Whether a row of the table explains the violation: a rule entry with the row's Seccion
// and Atributo was added, for the same item when the violation names one. `rows` holds
// each entry's (Seccion, Atributo) once with its Elemento and once with empty text.
template <size_t N>
bool explained(const Explained (&table)[N], const QString& what, const QString& elemento,
               const QSet<QString>& rows) {
    for (const Explained& row : table)
        if (what == QLatin1String(row.what) &&
            rows.contains(key(QString::fromUtf8(row.seccion), QString::fromUtf8(row.atributo), elemento)))
            return true;
    return false;
}

QString itemName(clsCartaPorte& doc, SchemaItem item, int n) {
    const auto goods = doc.Mercancias();
    switch (item) {
        case SchemaItem::Ubicacion:
            if (auto u = doc.Ubicaciones()->Item(n)) return u->UbicacionNombre;
            break;
        case SchemaItem::Mercancia:
            if (auto m = goods->Item(n)) return m->Descripcion;
            break;
        case SchemaItem::Remolque:
            if (goods->Autotransporte())
                if (auto r = goods->Autotransporte()->Remolques()->Item(n)) return r->Placa;
            break;
        case SchemaItem::ContenedorMaritimo:
            if (goods->TransporteMaritimo())
                if (auto c = goods->TransporteMaritimo()->Contenedores()->Item(n)) return c->MatriculaContenedor;
            break;
        case SchemaItem::Carro:
            if (goods->TransporteFerroviario())
                if (auto c = goods->TransporteFerroviario()->Carros()->Item(n)) return c->MatriculaCarro;
            break;
        case SchemaItem::Figura:
            if (auto f = doc.FigurasTransporte()->Item(n)) return f->NombreFigura;
            break;
        default:
            break;
    }
    return QString();
}

}  // namespace

SchemaItemNamer SchemaNamer(clsCartaPorte& doc) {
    return [&doc](SchemaItem item, int n) { return itemName(doc, item, n); };
}

bool CheckAgainstSchema(clsCartaPorte& doc, const SchemaCheckResult& result, QString* parseError) {
    if (!result.wellFormed) {
        if (parseError) *parseError = result.parseError;
        return false;
    }
    if (result.violations.empty()) return true;
    QSet<QString> rows;
    const QSet<QString> reported = reportedByChecks(doc, rows);
    for (const SchemaViolation& v : result.violations) {
        if (v.content) {
            const QStringList names = v.expected + QStringList{v.atributo};
            if (std::any_of(names.begin(), names.end(),
                            [&](const QString& n) { return explained(kCountRules, n, QString(), rows); }))
                continue;
        } else {
            const QString fam = family(v.seccion);
            if (reported.contains(key(fam, v.atributo, QLatin1Char('@') + v.elemento))) continue;
            if (!v.valor.isEmpty() && reported.contains(key(fam, v.atributo, QLatin1Char('=') + v.valor))) continue;
            if (explained(kTotals, v.atributo, v.elemento, rows)) continue;
        }
        doc.AddError(kTipoEsquema, v.descripcion, v.seccion, v.atributo, v.elemento, v.valor);
    }
    return true;
}

}  // namespace transport
