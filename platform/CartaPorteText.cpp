/*
 * Reads the Carta Porte complement of CFDI documents and tells where two such elements first
 * differ in what they state. SatCollapsed and StatedAttributes bring values and attributes to the
 * form the SAT reads, and StatedDifference walks two elements recursively with them.
 * ComplementDifference parses two stored or whole texts through cartaPorteOf before comparing.
 * ReadStatedFile collects the locations and figures of a loaded file and takes its complement's
 * text from StampedComplementText, which keeps the bytes as written and adds the namespace
 * declarations the text borrows from its ancestors.
 */
#include "CartaPorteText.h"

#include <algorithm>

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace corvane {

// An empty text passes the check and comes back as it is. Non-ASCII letters and digits also pass,
// so only blanks, controls and other non-ASCII characters send a value through the expression.
QString SatCollapsed(const QString& text) {
    // A text of visible ASCII, letters and digits only has no blank to collapse, as most
    // values have: it is itself, without the expression (every value compared asks).
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            return (c.unicode() > u' ' && c.unicode() < 0x7F) || c.isLetterOrNumber();
        }))
        return text;
    // Each run of whitespace becomes one space, then the ends are cut: "  2 \t  kg " gives " 2 kg
    // " and then "2 kg".
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return QString(text).replace(runs, QStringLiteral(" ")).trimmed();
}

// Text, comment and other non-element children are skipped, so positions count elements only.
QList<XmlNodePtr> ChildElements(const XmlNodePtr& node) {
    QList<XmlNodePtr> out;
    for (const auto& c : node->childNodes())
        if (c->isElement()) out << c;
    return out;
}

// A present empty value is quoted as «», which keeps it apart from an absent one ("nada").
QString QuotedOrNothing(const QString& value, bool present) {
    return present ? "«" + value + "»" : QStringLiteral("nada");
}

namespace {

// "cartaporte20:Domicilio" gives "cartaporte20"; "Domicilio" gives the empty prefix, which stands
// for the default namespace.
QString prefixOf(const QString& qname) {
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qname.left(colon);
}

// The prefixes the element and everything below it write (the empty one for names
// without), declarations aside.
void prefixesUsed(const XmlNode& element, QSet<QString>& used) {
    // The element's prefix is inserted even when empty, because an unprefixed element name takes
    // the default namespace.
    used.insert(prefixOf(element.nodeName()));
    for (const XmlAttribute& a : element.attributes()) {
        const QString p = prefixOf(a.name);
        // Unprefixed attributes belong to no namespace, so only non-empty prefixes are added;
        // "xmlns" and "xmlns:…" are declarations rather than uses.
        if (!p.isEmpty() && p != QLatin1String("xmlns") && a.name != QLatin1String("xmlns")) used.insert(p);
    }
    for (const auto& child : element.childNodes())
        if (child->isElement()) prefixesUsed(*child, used);
}


// The Carta Porte element of a complement's text (stored, without its namespace's declaration,
// or whole), kept alive by `keep`.
XmlNodePtr cartaPorteOf(const QByteArray& text, XmlDocumentPtr* keep) {
    // Matches only when the text begins with the Carta Porte start tag and that tag declares the
    // cartaporte20 prefix itself.
    static const QRegularExpression declared(QStringLiteral("^\\s*<cartaporte20:CartaPorte[^>]*\\sxmlns:cartaporte20="));
    QString t = QString::fromUtf8(text);
    // A text that uses the prefix without declaring it in its first tag is wrapped in a <c>
    // element that declares it, so it parses; the Carta Porte is then a child of the root.
    if (t.contains(QLatin1String("<cartaporte20:CartaPorte")) && !declared.match(t).hasMatch())
        t = QStringLiteral("<c xmlns:cartaporte20=\"%1\">").arg(kCartaPorte20Namespace) + t + QStringLiteral("</c>");
    *keep = XmlDocument::create();
    if (!(*keep)->loadXML(t) || !(*keep)->documentElement()) return nullptr;
    const XmlNodePtr root = (*keep)->documentElement();
    // A whole text has the Carta Porte as its root; a wrapped one has it as a direct child. Deeper
    // elements are not searched.
    if (root->isElement(kCartaPorte20Namespace, QLatin1StringView("CartaPorte"))) return root;
    for (const XmlNodePtr& c : ChildElements(root))
        if (c->isElement(kCartaPorte20Namespace, QLatin1StringView("CartaPorte"))) return c;
    return nullptr;
}

}  // namespace

// Keys are the qualified names as written, so a QMap gives them in name order. Any schemaLocation
// is dropped whatever its prefix, since the test is on the base name.
QMap<QString, QString> StatedAttributes(const XmlNodePtr& node) {
    QMap<QString, QString> out;
    for (const XmlAttribute& a : node->attributes()) {
        if (a.name == QLatin1String("xmlns") || a.name.startsWith(QLatin1String("xmlns:")) ||
            a.baseName() == QLatin1String("schemaLocation"))
            continue;
        out.insert(a.name, SatCollapsed(a.value));
    }
    return out;
}

// Locations and figures are appended to what `out` already holds. The function returns false only
// for a document without a root or for a `taken` element that is not the file's one complement.
bool ReadStatedFile(XmlDocument& xml, StatedFile* out, const XmlNode* taken, const QByteArray* takenText) {
    if (!xml.documentElement()) return false;
    // The type attribute is collapsed like any value; `domicilio` stays empty when no Domicilio
    // child exists.
    const auto party = [](const XmlNodePtr& node, const char* tipo) {
        StatedParty p{SatCollapsed(node->getAttribute(QLatin1String(tipo)).text()), std::nullopt};
        for (const XmlNodePtr& d : ChildElements(node))
            if (d->isElement(kCartaPorte20Namespace, QLatin1StringView("Domicilio"))) {
                p.domicilio = StatedAttributes(d);
                break;  // the first one, as a waybill made from a file reads it
            }
        return p;
    };
    XmlNodePtr stamped;
    int complements = 0;
    // Complemento is matched by base name in any namespace, and every Carta Porte in every
    // complement adds its parties; `stamped` ends as the last one found.
    for (const XmlNodePtr& complemento : ChildElements(xml.documentElement()))
        if (complemento->baseName() == QLatin1String("Complemento"))
            for (const XmlNodePtr& cp : ChildElements(complemento))
                if (cp->isElement(kCartaPorte20Namespace, QLatin1StringView("CartaPorte"))) {
                    stamped = cp;
                    ++complements;
                    for (const XmlNodePtr& section : ChildElements(cp)) {
                        if (section->isElement(kCartaPorte20Namespace, QLatin1StringView("Ubicaciones")))
                            for (const XmlNodePtr& u : ChildElements(section)) out->locations << party(u, "TipoUbicacion");
                        if (section->isElement(kCartaPorte20Namespace, QLatin1StringView("FiguraTransporte")))
                            for (const XmlNodePtr& f : ChildElements(section)) out->figures << party(f, "TipoFigura");
                    }
                }
    // Read as a file made into a waybill is read: what the waybill states is that text.
    if (complements != 1) return true;
    if (!taken) {
        out->complement = StampedComplementText(xml, *stamped);
        return true;
    }
    // The locations and figures have already been appended when this returns false.
    if (!stamped->isSameNode(*taken)) return false;
    out->complement = *takenText;
    return true;
}

// Elements of another namespace or base name differ before any attribute is compared.
QString StatedDifference(const XmlNodePtr& now, const XmlNodePtr& stamped, const QString& where, bool secondOnly) {
    if (now->namespaceURI() != stamped->namespaceURI() || now->baseName() != stamped->baseName())
        return QStringLiteral("en %1 tiene un elemento %2 donde se timbró %3")
            .arg(where, now->baseName(), stamped->baseName());
    const QMap<QString, QString> a = StatedAttributes(now), b = StatedAttributes(stamped);
    // The stamped element's names come first. Without secondOnly, names only `now` has are added,
    // so an attribute the stamp lacks counts too.
    QStringList names = b.keys();
    if (!secondOnly) names += a.keys();
    names.removeDuplicates();
    for (const QString& name : names)
        if (a.contains(name) != b.contains(name) || a.value(name) != b.value(name))
            return QStringLiteral("en %1 su atributo %2 dice %3 y lo que se timbró dice %4")
                .arg(where, name, QuotedOrNothing(a.value(name), a.contains(name)), QuotedOrNothing(b.value(name), b.contains(name)));
    const QList<XmlNodePtr> fc = ChildElements(now), sc = ChildElements(stamped);
    // Children are paired by base name and rank, not by position, so the order of the kinds and
    // any extra children of `now` make no difference.
    if (secondOnly) {
        // Each element stamped has its counterpart of the same name and rank among its kind.
        QHash<QString, QList<XmlNodePtr>> byName;
        for (const XmlNodePtr& c : fc) byName[c->baseName()] << c;
        QHash<QString, int> seen;
        for (const XmlNodePtr& c : sc) {
            const QString name = c->baseName();
            // The rank counts earlier stamped siblings with the same name. For stamped Mercancia,
            // Mercancia, Autotransporte, the second Mercancia has rank 1; it is compared with the
            // second Mercancia of `now` and named "Mercancia 2".
            const int rank = seen[name]++;
            if (rank >= byName.value(name).size())
                return QStringLiteral("en %1 le falta el elemento %2 que se timbró").arg(where, name);
            const QString child = where + QLatin1Char('/') + name + QLatin1Char(' ') + QString::number(rank + 1);
            if (QString d = StatedDifference(byName.value(name)[rank], c, child, true); !d.isEmpty()) return d;
        }
        return QString();
    }
    QHash<QString, int> seen;
    // Children are paired by position. The first index past the shorter list reports a missing or
    // extra element, and a name mismatch at one index is reported by the recursive call.
    for (int i = 0; i < qMax(fc.size(), sc.size()); ++i) {
        if (i >= fc.size()) return QStringLiteral("en %1 le falta el elemento %2 que se timbró").arg(where, sc[i]->baseName());
        if (i >= sc.size()) return QStringLiteral("en %1 tiene un elemento %2 que no se timbró").arg(where, fc[i]->baseName());
        const QString name = sc[i]->baseName();
        // The path numbers each child by the stamped name's running count, so "Mercancia 2" is the
        // second Mercancia seen.
        const QString child = where + QLatin1Char('/') + name + QLatin1Char(' ') + QString::number(++seen[name]);
        if (QString d = StatedDifference(fc[i], sc[i], child); !d.isEmpty()) return d;
    }
    return QString();
}

QString ComplementDifference(const QByteArray& first, const QByteArray& second, bool secondOnly) {
    XmlDocumentPtr a, b;
    // `a` and `b` hold both documents alive for the whole comparison.
    const XmlNodePtr x = cartaPorteOf(first, &a), y = cartaPorteOf(second, &b);
    if (!x) return QStringLiteral("el complemento que se compara con lo que se timbró no se puede leer");
    if (!y) return QStringLiteral("el complemento que se timbró no se puede leer");
    return StatedDifference(x, y, QStringLiteral("CartaPorte"), secondOnly);
}

QByteArray StampedComplementText(XmlDocument& xml, const XmlNode& complemento) {
    // takeSource gives the bytes kept at load time. They are empty when the document kept none,
    // and the node's own serialisation is used then.
    QByteArray text = xml.takeSource(complemento);
    if (text.isEmpty()) text = complemento.xml().toUtf8();
    static const QString xsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    QSet<QString> used;
    // Only a prefix an ancestor declares (the nearest declaration), the complement does not and
    // that is not the complement's own or the schema instance's as the CFDI declares them can
    // need its declaration; a name with it is written in the text as "prefix:". When none can,
    // the walk over every element is spared: a start reads the complement of each file.
    QSet<QString> nearer;
    // Tells whether the attribute declares a namespace and sets `p` to its prefix, the empty one
    // for a bare "xmlns".
    const auto declares = [](const XmlAttribute& a, QString* p) {
        if (a.name == QLatin1String("xmlns")) *p = QString();
        else if (a.name.startsWith(QLatin1String("xmlns:"))) *p = a.name.mid(6);
        else return false;
        return true;
    };
    QString p;
    // The complement's own declarations are recorded first, so an ancestor's declaration of the
    // same prefix is shadowed and ignored.
    for (const XmlAttribute& a : complemento.attributes())
        if (declares(a, &p)) nearer.insert(p);
    bool walk = false;
    // Only the nearest declaration of each prefix counts, and the climb stops as soon as one
    // prefix makes the walk needed.
    for (auto up = complemento.parentNode(); up && !walk; up = up->parentNode()) {
        if (!up->isElement()) continue;
        for (const XmlAttribute& a : up->attributes()) {
            if (!declares(a, &p) || nearer.contains(p)) continue;
            nearer.insert(p);
            const bool known = (p == QLatin1String("cartaporte20") && a.value == kCartaPorte20Namespace) ||
                               (p == QLatin1String("xsi") && a.value == xsiNs);
            // The byte search may report a prefix the text does not really use; that only costs
            // the walk. An ancestor declaring "cfdi" with no "cfdi:" in the text needs none.
            if (!known && (p.isEmpty() || text.contains(p.toUtf8() + ':'))) walk = true;
        }
    }
    // Without the walk, `used` stays empty and the text comes back with nothing added.
    if (walk) prefixesUsed(complemento, used);
    QStringList prefixes(used.begin(), used.end());
    // Sorting makes the added declarations come out in one fixed order whatever the set's order.
    prefixes.sort();
    QString added;
    for (const QString& p : prefixes) {
        // The xml prefix is bound by XML itself and never declared.
        if (p == QLatin1String("xml")) continue;
        const QString declaration = p.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + p;
        if (!complemento.getAttribute(declaration).isNull()) continue;  // its own
        Variant ns = Variant::Null();
        // The nearest ancestor that declares the prefix supplies its namespace.
        for (auto up = complemento.parentNode(); up && ns.isNull(); up = up->parentNode())
            if (up->isElement()) ns = up->getAttribute(declaration);
        if (ns.isNull()) continue;  // declared below, if anywhere
        if ((p == QLatin1String("cartaporte20") && ns.text() == kCartaPorte20Namespace) ||
            (p == QLatin1String("xsi") && ns.text() == xsiNs))
            continue;
        QString value = ns.text();
        // The ampersand is escaped first so the entities added next are not escaped again; the
        // value then fits inside double quotes.
        value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('"'), QLatin1String("&quot;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"));
        added += QStringLiteral(" %1=\"%2\"").arg(declaration, value);
    }
    // Inserts right after the element name in the start tag, which is assumed to be the text's
    // first '<'. For "<cartaporte20:CartaPorte Version…", '<' is at 0 and the 23-byte name ends at
    // 23, so the declarations go at 24.
    if (!added.isEmpty()) text.insert(text.indexOf('<') + 1 + complemento.nodeName().toUtf8().size(), added.toUtf8());
    return text;
}

}  // namespace corvane
