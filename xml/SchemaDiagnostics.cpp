// The complement written by a pass, checked against the SAT schema: what the schema
// rejects and no rule or pattern check of the pass reported becomes a schema entry, so
// that a waybill without entries is one the SAT accepts.
#include "ComplementWriter.h"
#include "SatSchema.h"
#include "SchemaModel.h"

#include <algorithm>

namespace transport {

namespace {

// What the rule checks already say in other words, by the rows they add (Seccion,
// Atributo): a missing element they report as a count, and a total the schema finds out
// of range, or missing, because of the values or the unit it is computed from.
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
    {"PesoBrutoTotal", "Mercancias", "UnidadPeso"},
    {"PesoBrutoTotal", "Mercancias:DetalleMercancia", "UnidadPesoMerc"},
    {"PesoNetoTotal", "Mercancias", "UnidadPeso"},
    {"PesoNetoTotal", "Mercancias:DetalleMercancia", "UnidadPesoMerc"},
    {"PesoNetoTotal", "Mercancias:DetalleMercancia", "PesoNeto"},
    {"PesoNetoTotal", "TransporteFerroviario:Carros", ""},
    {"PesoNetoTotal", "TransporteFerroviario:Carros", "ToneladasNetasCarro"},
    {"PesoNetoTotal", "TransporteFerroviario:Carro:Contenedor", "PesoNetoMercancia"},
    {"PesoNetoTotal", "TransporteFerroviario:Carro:Contenedor", "Contenedor"},
    {"ToneladasNetasCarro", "TransporteFerroviario:Carro:Contenedor", "PesoNetoMercancia"},
    {"ToneladasNetasCarro", "TransporteFerroviario:Carro:Contenedor", "Contenedor"},
};

// An entry's facts as the filter compares them; the texts are the entries' own (shared,
// not copied), so that the thousands of entries of a large waybill cost no new texts.
struct Key {
    QString part;  // the section path, or its family (see family)
    QString attribute;
    QString who;   // an item's name, or a value
    char kind;     // 'r': a row (Seccion, Atributo, Elemento); '@': an item; '=': a value
    bool operator==(const Key& o) const {
        return kind == o.kind && part == o.part && attribute == o.attribute && who == o.who;
    }
};
size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.part, k.attribute, k.who, k.kind); }

// The part of the complement a section path belongs to. The checks of one element do not
// all name it alike ("Autotransporte", "Mercancias:Autotransporte", ...).
QString familyOf(const QString& seccion) {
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
QString attributeNamed(const QString& atributo) {
    return atributo.mid(std::max(atributo.lastIndexOf(QLatin1Char('.')), atributo.lastIndexOf(QLatin1Char(':'))) + 1);
}

// What the pass's own entries have reported, by their facts: only those a violation of
// this check can ask about (a large waybill with faults has thousands of entries).
// Sections and attributes are few: each is worked out once.
class Reported {
public:
    Reported(clsCartaPorte& doc, const std::vector<SchemaViolation>& violations) {
        QSet<QPair<QString, QString>> asked;  // (family, attribute) of the violations
        const SchemaViolation* previous = nullptr;  // the violations of one check come together
        for (const SchemaViolation& v : violations) {
            if (v.content) continue;
            if (previous && previous->seccion == v.seccion && previous->atributo == v.atributo) continue;
            asked.insert({family(v.seccion), v.atributo});
            previous = &v;
        }
        // Up to two item keys and a value key per entry: grown at once, not by doubling.
        keys_.reserve(doc.Errores()->Count() * 2);
        const QSet<QPair<QString, QString>>& tables = tableRows();
        // What an entry's Seccion and Atributo lead to, worked out once per pair of texts:
        // the entries of one check share the writer's texts.
        struct Pair {
            qsizetype seccionSize, atributoSize;
            QString fam, attr;
            bool inTables, isAsked;
        };
        schema::PointerMap<Pair> pairs;
        for (const auto& e : *doc.Errores()) {
            const Pair* p = pairs.find(e->Seccion.constData(), e->Atributo.constData());
            if (!p || p->seccionSize != e->Seccion.size() || p->atributoSize != e->Atributo.size()) {
                const QString& fam = family(e->Seccion);
                const QString& attr = attribute(e->Atributo);
                pairs.insert(e->Seccion.constData(), e->Atributo.constData(),
                             {e->Seccion.size(), e->Atributo.size(), fam, attr, tables.contains({e->Seccion, e->Atributo}),
                              asked.contains({fam, attr})});
                p = pairs.find(e->Seccion.constData(), e->Atributo.constData());
            }
            if (p->inTables) {
                rows_.insert({e->Seccion, e->Atributo, QString(), 'r'});
                rows_.insert({e->Seccion, e->Atributo, e->Elemento, 'r'});
            }
            if (!p->isAsked) continue;
            // An attribute of an item (by its name), or of whatever item holds a value
            // (pattern entries, and rules that name no item).
            keys_.insert({p->fam, p->attr, e->Elemento, '@'});
            // The guide rules name the line and the guide's number in parentheses.
            const qsizetype paren = e->Elemento.lastIndexOf(QLatin1Char('('));
            if (paren > 0 && e->Elemento.endsWith(QLatin1Char(')')))
                keys_.insert({p->fam, p->attr, e->Elemento.left(paren), '@'});
            if (!e->Valor.isEmpty() && (e->TipoID == 2 || e->Elemento.isEmpty())) keys_.insert({p->fam, p->attr, e->Valor, '='});
        }
    }
    bool item(const QString& seccion, const QString& attr, const QString& who) const {
        return keys_.contains({family(seccion), attr, who, '@'});
    }
    bool value(const QString& seccion, const QString& attr, const QString& v) const {
        return keys_.contains({family(seccion), attr, v, '='});
    }
    // Whether a row of the table explains the violation: a rule entry with the row's
    // Seccion and Atributo was added, for the same item when the violation names one.
    template <size_t N>
    bool explained(const Explained (&table)[N], const QString& what, const QString& elemento) const {
        for (const Explained& row : table)
            if (what == QLatin1String(row.what) &&
                rows_.contains({QString::fromUtf8(row.seccion), QString::fromUtf8(row.atributo), elemento, 'r'}))
                return true;
        return false;
    }

private:
    // The (Seccion, Atributo) of the rows of both tables.
    static const QSet<QPair<QString, QString>>& tableRows() {
        static const QSet<QPair<QString, QString>> rows = [] {
            QSet<QPair<QString, QString>> out;
            for (const Explained& r : kCountRules) out.insert({QString::fromUtf8(r.seccion), QString::fromUtf8(r.atributo)});
            for (const Explained& r : kTotals) out.insert({QString::fromUtf8(r.seccion), QString::fromUtf8(r.atributo)});
            return out;
        }();
        return rows;
    }
    const QString& family(const QString& seccion) const {
        auto it = families_.constFind(seccion);
        if (it == families_.constEnd()) it = families_.insert(seccion, familyOf(seccion));
        return *it;
    }
    const QString& attribute(const QString& atributo) const {
        auto it = attributes_.constFind(atributo);
        if (it == attributes_.constEnd()) it = attributes_.insert(atributo, attributeNamed(atributo));
        return *it;
    }
    mutable QHash<QString, QString> families_, attributes_;
    QSet<Key> rows_, keys_;
};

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
    const Reported reported(doc, result.violations);
    for (const SchemaViolation& v : result.violations) {
        if (v.content) {
            const QStringList names = v.expected + QStringList{v.atributo};
            if (std::any_of(names.begin(), names.end(),
                            [&](const QString& n) { return reported.explained(kCountRules, n, QString()); }))
                continue;
        } else {
            if (reported.item(v.seccion, v.atributo, v.elemento)) continue;
            if (!v.valor.isEmpty() && reported.value(v.seccion, v.atributo, v.valor)) continue;
            if (reported.explained(kTotals, v.atributo, v.elemento)) continue;
        }
        doc.AddError(kTipoEsquema, v.descripcion, v.seccion, v.atributo, v.elemento, v.valor);
    }
    return true;
}

}  // namespace transport
