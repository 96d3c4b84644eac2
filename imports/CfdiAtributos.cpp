// An attribute of a CFDI file as the SAT reads it: each element finds its declaration in
// the SAT's schemas by its place below the root.
#include "CfdiReaders.h"

#include <QVarLengthArray>
#include <algorithm>

#include "ShownText.h"

namespace transport::cfdi {

using corvane::XmlNode;

SatAttributes Declarations(const XmlNode& element) {
    const QString ns = element.namespaceURI();
    SatSchema::Document document = SatSchema::Document::Complement;
    QLatin1StringView root("CartaPorte");
    if (ns == kCfdi33Ns || ns == kCfdi40Ns) {
        document = SatSchema::Document::Cfdi;
        root = QLatin1StringView("Comprobante");
    } else if (ns != kCartaPorte20Ns) {
        return SatAttributes();
    }
    // The local names up to the root (at most 17); the elements between are those the schema
    // nests. Read off the names as written: a reader asks this of every attribute it reads.
    QVarLengthArray<QString, 17> names;
    bool reached = false;
    for (const QByteArrayView written : element.rawAncestry(17)) {
        const auto colon = std::find(written.begin(), written.end(), ':');
        names.push_back(colon == written.end() ? QString::fromUtf8(written)
                                               : QString::fromUtf8(written.sliced(colon - written.begin() + 1)));
        if (names.back() == root) {
            reached = true;
            break;
        }
    }
    if (!reached) return SatAttributes();
    QList<QStringView> path;
    path.reserve(names.size());
    for (auto it = names.crbegin(); it != names.crend(); ++it) path << QStringView(*it);
    return SatSchema::Instance().Attributes(document, path);
}

void CheckNumber(const XmlNode& element, const SatAttributes& declared, const QString& attribute, const QString& text) {
    double value = 0;
    if (!corvane::ParseNumber(text, &value) || !HeldExactly(text, value)) return;
    const QString fault = declared.NumberFault(attribute, text);
    if (fault.isEmpty()) return;
    throw corvane::RuntimeError(corvane::RuntimeError::Overflow,
                                QStringLiteral("El atributo '%1' de '%2' no se puede guardar como está: el texto %3 %4")
                                    .arg(attribute, element.baseName(), corvane::QuotedValue(text), fault));
}

corvane::Variant ReadAttribute(const XmlNode& element, const QString& name) {
    const corvane::Variant value = element.getAttribute(name);
    if (value.isNull()) return value;
    return corvane::Variant(Declarations(element).Read(name, value.text()));
}

}  // namespace transport::cfdi
