#pragma once
// Two statements of an XML element compared element by element and attribute by attribute,
// both ways, each text exactly as written; the namespace declarations aside.
#include <QMap>
#include <QStringList>

#include "XmlDom.h"

namespace testsupport {

inline bool IsDeclaration(const QString& name) { return name.startsWith("xmlns") || name == "xsi:schemaLocation"; }

inline corvane::XmlNodeList ChildElements(const corvane::XmlNode& node) {
    corvane::XmlNodeList out;
    for (const auto& c : node.childNodes())
        if (c->isElement()) out.push_back(c);
    return out;
}

// What differs, one line each, named by its path below `path`.
inline void SameStatement(const corvane::XmlNode& a, const corvane::XmlNode& b, const QString& path, QStringList& out) {
    QMap<QString, QString> left, right;
    for (const auto& x : a.attributes())
        if (!IsDeclaration(x.name)) left[x.name] = x.value;
    for (const auto& x : b.attributes())
        if (!IsDeclaration(x.name)) right[x.name] = x.value;
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        if (!right.contains(it.key())) out << path + "@" + it.key() + " missing (file: " + it.value() + ")";
        else if (right[it.key()] != it.value()) out << path + "@" + it.key() + ": " + it.value() + " -> " + right[it.key()];
    for (auto it = right.cbegin(); it != right.cend(); ++it)
        if (!left.contains(it.key())) out << path + "@" + it.key() + " added: " + it.value();
    const corvane::XmlNodeList ca = ChildElements(a), cb = ChildElements(b);
    for (size_t i = 0; i < std::max(ca.size(), cb.size()); ++i) {
        const QString child = path + "/" + QString::number(i + 1);
        if (i >= cb.size()) out << child + " " + ca[i]->baseName() + " missing";
        else if (i >= ca.size()) out << child + " " + cb[i]->baseName() + " added";
        else if (ca[i]->baseName() != cb[i]->baseName()) out << child + ": " + ca[i]->baseName() + " -> " + cb[i]->baseName();
        else SameStatement(*ca[i], *cb[i], path + "/" + ca[i]->baseName(), out);
    }
}

}  // namespace testsupport
