#include "CartaPorteText.h"

#include <QSet>
#include <QStringList>

namespace corvane {

namespace {

QString prefixOf(const QString& qname) {
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : qname.left(colon);
}

// The prefixes the element and everything below it write (the empty one for names
// without), declarations aside.
void prefixesUsed(const XmlNode& element, QSet<QString>& used) {
    used.insert(prefixOf(element.nodeName()));
    for (const XmlAttribute& a : element.attributes()) {
        const QString p = prefixOf(a.name);
        if (!p.isEmpty() && p != QLatin1String("xmlns") && a.name != QLatin1String("xmlns")) used.insert(p);
    }
    for (const auto& child : element.childNodes())
        if (child->isElement()) prefixesUsed(*child, used);
}

}  // namespace

QByteArray StampedComplementText(XmlDocument& xml, const XmlNode& complemento) {
    QByteArray text = xml.takeSource(complemento);
    if (text.isEmpty()) text = complemento.xml().toUtf8();
    static const QString xsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    QSet<QString> used;
    prefixesUsed(complemento, used);
    QStringList prefixes(used.begin(), used.end());
    prefixes.sort();
    QString added;
    for (const QString& p : prefixes) {
        if (p == QLatin1String("xml")) continue;
        const QString declaration = p.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + p;
        if (!complemento.getAttribute(declaration).isNull()) continue;  // its own
        Variant ns = Variant::Null();
        for (auto up = complemento.parentNode(); up && ns.isNull(); up = up->parentNode())
            if (up->isElement()) ns = up->getAttribute(declaration);
        if (ns.isNull()) continue;  // declared below, if anywhere
        if ((p == QLatin1String("cartaporte20") && ns.text() == kCartaPorte20Namespace) ||
            (p == QLatin1String("xsi") && ns.text() == xsiNs))
            continue;
        QString value = ns.text();
        value.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('"'), QLatin1String("&quot;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"));
        added += QStringLiteral(" %1=\"%2\"").arg(declaration, value);
    }
    if (!added.isEmpty()) text.insert(text.indexOf('<') + 1 + complemento.nodeName().toUtf8().size(), added.toUtf8());
    return text;
}

}  // namespace corvane
