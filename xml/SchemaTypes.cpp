// How the SAT's schemas read a value: the white space rule and the most decimals of each
// attribute's type, found along the type's bases, and the rule applied to a text. The
// schema's check (SchemaStream.cpp) and every reader of a file (SatAttributes) read an
// attribute through these, so that a file means to both what it means to the SAT.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <pugixml.hpp>

#include "SatFields.h"
#include "InputRules.h"
#include "ComplementWriter.h"
#include "SchemaModel.h"
#include "Variant.h"

namespace transport::schema {

namespace {

QStringView localName(QStringView qualified) { return qualified.mid(qualified.indexOf(QLatin1Char(':')) + 1); }

bool isXsd(QStringView qualified) { return qualified.startsWith(QLatin1String("xs:")); }

// Where the blanks are ASCII, a code unit of UTF-8 or UTF-16 tells them apart alike.
template <class C>
bool isBlank(C c) {
    return c == C(u' ') || c == C(u'\t') || c == C(u'\n') || c == C(u'\r');
}

template <class C, class Out>
bool normalise(Whitespace ws, const C* begin, const C* end, Out* out) {
    if (ws == Whitespace::Preserve) return false;
    bool normal = true;
    for (const C* c = begin; c < end && normal; ++c) {
        if (*c == C(u'\t') || *c == C(u'\n') || *c == C(u'\r')) normal = false;
        else if (ws == Whitespace::Collapse && *c == C(u' '))
            normal = c != begin && c + 1 != end && c[1] != C(u' ');
    }
    if (normal) return false;
    out->clear();
    out->reserve(end - begin);
    if (ws == Whitespace::Replace) {
        for (const C* c = begin; c < end; ++c) out->append(isBlank(*c) ? C(u' ') : *c);
        return true;
    }
    bool pending = false;
    for (const C* c = begin; c < end; ++c) {
        if (isBlank(*c)) {
            pending = !out->isEmpty();
            continue;
        }
        if (pending) out->append(C(u' '));
        pending = false;
        out->append(*c);
    }
    return true;
}

const AttributeInfo* declared(const ElementInfo* element, QStringView attribute) {
    if (!element) return nullptr;
    for (const AttributeInfo& a : element->attributes)
        if (QLatin1StringView(a.name) == attribute) return &a;
    return nullptr;
}

}  // namespace

bool Normalise(Whitespace ws, const char* begin, const char* end, QByteArray* out) {
    return normalise(ws, begin, end, out);
}

bool Normalise(Whitespace ws, const QChar* begin, const QChar* end, QString* out) {
    return normalise(ws, begin, end, out);
}

bool StatedFacets::follow(const QXmlStreamReader& r) {
    if (!r.isStartElement()) return false;
    return follow(r.name(), r.attributes().value(QLatin1String("value")));
}

bool StatedFacets::follow(QStringView name, QStringView value) {
    if (name == QLatin1String("whiteSpace")) {
        whitespace = value == QLatin1String("collapse")  ? Whitespace::Collapse
                     : value == QLatin1String("replace") ? Whitespace::Replace
                                                         : Whitespace::Preserve;
        return true;
    }
    if (name == QLatin1String("fractionDigits")) {
        fractionDigits = value.toInt();
        return true;
    }
    if (name == QLatin1String("totalDigits")) bounds.totalDigits = value.toInt();
    else if (name == QLatin1String("minInclusive") || name == QLatin1String("minExclusive")) {
        bounds.min = value.toString();
        bounds.minExclusive = name == QLatin1String("minExclusive");
    } else if (name == QLatin1String("maxInclusive") || name == QLatin1String("maxExclusive")) {
        bounds.max = value.toString();
        bounds.maxExclusive = name == QLatin1String("maxExclusive");
    } else if (name == QLatin1String("minLength")) bounds.minLength = value.toInt();
    else if (name == QLatin1String("maxLength")) bounds.maxLength = value.toInt();
    else if (name == QLatin1String("length")) bounds.minLength = bounds.maxLength = value.toInt();
    // Two patterns of one restriction would both have to hold; the SAT's types state one.
    else if (name == QLatin1String("pattern")) bounds.pattern = value.toString();
    else if (name == QLatin1String("enumeration")) {
        bounds.enumeration = true;
        bounds.values << value.toString();
    }
    else return false;
    return true;
}

ValueRule StatedFacets::over(ValueRule base) const {
    if (whitespace) base.whitespace = *whitespace;
    // A restriction takes no more decimals than its base.
    if (fractionDigits >= 0)
        base.fractionDigits = base.fractionDigits < 0 ? fractionDigits : std::min(base.fractionDigits, fractionDigits);
    // A restriction's own facet stands where it states one; its base's holds otherwise.
    SatBounds& b = base.bounds;
    if (bounds.totalDigits >= 0) b.totalDigits = b.totalDigits < 0 ? bounds.totalDigits : std::min(b.totalDigits, bounds.totalDigits);
    if (!bounds.min.isEmpty()) {
        b.min = bounds.min;
        b.minExclusive = bounds.minExclusive;
    }
    if (!bounds.max.isEmpty()) {
        b.max = bounds.max;
        b.maxExclusive = bounds.maxExclusive;
    }
    if (bounds.minLength >= 0) b.minLength = bounds.minLength;
    if (bounds.maxLength >= 0) b.maxLength = bounds.maxLength;
    if (!bounds.pattern.isEmpty()) b.pattern = bounds.pattern;
    b.enumeration = b.enumeration || bounds.enumeration;
    if (!bounds.values.isEmpty()) b.values = bounds.values;
    return base;
}

// Read once a process, from the catalogue schemas' hundreds of kilobytes: by a reader that
// builds the tree in one pass, walked for the named types of the schema's top level.
void SimpleTypes::Read(const QByteArray& xsd) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xsd.constData(), static_cast<size_t>(xsd.size()), pugi::parse_default, pugi::encoding_utf8))
        throw std::runtime_error("El esquema del SAT no se pudo leer");
    const auto local = [](const pugi::xml_node& n) {  // the schema's element names are ASCII
        const char* name = n.name();
        const char* colon = std::strchr(name, ':');
        return QString::fromLatin1(colon ? colon + 1 : name);
    };
    for (const pugi::xml_node& type : doc.document_element().children()) {
        if (type.type() != pugi::node_element || local(type) != QLatin1String("simpleType")) continue;
        const QString name = QString::fromUtf8(type.attribute("name").value());
        if (name.isEmpty()) continue;
        Named& open = named_[name];
        for (const pugi::xml_node& part : type.children()) {
            if (part.type() != pugi::node_element) continue;
            if (local(part) == QLatin1String("restriction")) open.base = QString::fromUtf8(part.attribute("base").value());
            for (const pugi::xml_node& facet : part.children())
                if (facet.type() == pugi::node_element)
                    open.facets.follow(local(facet), QString::fromUtf8(facet.attribute("value").value()));
        }
    }
}

ValueRule SimpleTypes::Rule(QStringView qualified) const { return rule(qualified, 0); }

ValueRule SimpleTypes::rule(QStringView qualified, int depth) const {
    const QStringView local = localName(qualified);
    if (isXsd(qualified)) {
        if (local == QLatin1String("string")) return {Whitespace::Preserve};
        if (local == QLatin1String("normalizedString")) return {Whitespace::Replace};
        ValueRule collapsed{Whitespace::Collapse};
        static const QStringList whole = {"integer", "int", "long", "short", "byte", "positiveInteger",
                                          "nonNegativeInteger", "negativeInteger", "nonPositiveInteger",
                                          "unsignedInt", "unsignedLong", "unsignedShort", "unsignedByte"};
        if (local == QLatin1String("decimal") || whole.contains(local)) collapsed.bounds.numeric = true;
        if (whole.contains(local)) collapsed.fractionDigits = 0;
        return collapsed;
    }
    const auto found = named_.constFind(local.toString());
    // The SAT's types derive a level or two; a longer chain would be a loop.
    if (found == named_.constEnd() || depth > 16) return {};
    return found->facets.over(rule(found->base, depth + 1));
}

}  // namespace transport::schema

namespace transport {

QString SatAttributes::Read(QStringView attribute, const QString& text) const {
    const schema::AttributeInfo* a = schema::declared(element_, attribute);
    QString out;
    if (!a || !schema::Normalise(a->rule.whitespace, text.constData(), text.constData() + text.size(), &out)) return text;
    return out;
}

bool SatAttributes::Declares(QStringView attribute) const { return schema::declared(element_, attribute) != nullptr; }

SatWhitespace SatAttributes::Whitespace(QStringView attribute) const {
    const schema::AttributeInfo* a = schema::declared(element_, attribute);
    return a ? a->rule.whitespace : SatWhitespace::Preserve;
}

int SatAttributes::FractionDigits(QStringView attribute) const {
    const schema::AttributeInfo* a = schema::declared(element_, attribute);
    return a ? a->rule.fractionDigits : -1;
}

bool SatAttributes::InCatalogue(QStringView attribute, const QString& code) const {
    const schema::AttributeInfo* a = schema::declared(element_, attribute);
    if (!a) return false;
    if (a->codes) return a->codes->contains(code.toUtf8());
    // A short list stays in the compiled schema, and in the attribute's rule.
    return a->rule.bounds.values.isEmpty() || a->rule.bounds.values.contains(code);
}

namespace {

template <class Text>
bool allDigits(const Text& code) {
    return !code.isEmpty() && std::all_of(code.begin(), code.end(), [](auto c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QList<int> SatAttributes::DigitWidths(QStringView attribute) const {
    const schema::AttributeInfo* a = schema::declared(element_, attribute);
    if (!a) return {};
    QSet<int> widths;
    const auto take = [&widths](const auto& codes) {
        for (const auto& code : codes)
            if (allDigits(code)) widths.insert(int(code.size()));
    };
    if (a->codes) {
        take(*a->codes);
    } else if (!a->rule.bounds.values.isEmpty()) {
        take(a->rule.bounds.values);
    } else {
        static const QRegularExpression digits(QStringLiteral("^\\[0-9\\]\\{([0-9]+)\\}$"));
        const QRegularExpressionMatch m = digits.match(a->rule.bounds.pattern);
        if (!m.hasMatch()) return {};
        widths.insert(m.captured(1).toInt());
    }
    QList<int> out(widths.cbegin(), widths.cend());
    std::sort(out.begin(), out.end());
    return out;
}

SatTypeRule SatAttributes::Rule(QStringView attribute) const {
    const schema::AttributeInfo* a = schema::declared(element_, attribute);
    if (!a) return {};
    SatTypeRule out{true, a->rule.whitespace, a->rule.fractionDigits, a->rule.bounds};
    // A catalogue taken out of the compiled schema is a list of codes all the same.
    if (a->codes || !a->type.isEmpty()) out.bounds.enumeration = true;
    return out;
}

}  // namespace transport

namespace transport {

// A file's number and a typed one are held exactly by one rule (a file writes no thousands
// separators, so the typed rule reads it as written).
bool HeldExactly(const QString& text, double value) { return corvane::StoredExactly(text, value); }

QString SatAttributes::NumberFault(QStringView attribute, const QString& text) const {
    double value = 0;
    if (!corvane::ParseNumber(text, &value)) return QString();  // no number: the reader says so
    if (!HeldExactly(text, value)) return QStringLiteral("tiene más cifras de las que se pueden guardar exactamente");
    const int most = FractionDigits(attribute);
    const int has = corvane::ShortestDecimals(value);
    if (most < 0 || has <= most) return QString();
    // A count takes no fraction at all: saying so is clearer than "1 decimales, más de los 0".
    if (most == 0) return QStringLiteral("no es un número entero");
    return QStringLiteral("tiene %1 decimales, más de los %2 que el SAT admite en '%3'")
        .arg(has)
        .arg(most)
        .arg(attribute);
}

}  // namespace transport

namespace {

// The boxes' rules read the schemas through this very piece: the library hands its reader
// over to the platform when it loads.
corvane::SatFieldRule boxRule(corvane::SatDocument document, const QString& path, const QString& attribute) {
    QList<QStringView> parts;
    for (QStringView p : QStringView(path).split(QLatin1Char('/'))) parts << p;
    const auto which = document == corvane::SatDocument::Cfdi ? transport::SatSchema::Document::Cfdi
                                                               : transport::SatSchema::Document::Complement;
    const transport::SatTypeRule r = transport::SatSchema::Instance().Attributes(which, parts).Rule(attribute);
    corvane::SatFieldRule out;
    out.known = r.declared;
    out.number = r.bounds.numeric;
    out.decimals = r.fractionDigits;
    out.totalDigits = r.bounds.totalDigits;
    out.min = r.bounds.min;
    out.max = r.bounds.max;
    out.minExclusive = r.bounds.minExclusive;
    out.maxExclusive = r.bounds.maxExclusive;
    out.minLength = r.bounds.minLength;
    out.maxLength = r.bounds.maxLength;
    out.pattern = r.bounds.pattern;
    if (!out.pattern.isEmpty()) out.patternWords = transport::PatternExpectation(out.pattern);
    out.collapse = r.whitespace == transport::SatWhitespace::Collapse;
    // A catalogue's codes are written in capitals ("h87" is H87); a list of words the schema
    // writes itself ("Sí", "Altura") is matched as it writes them, never in capitals.
    out.codes = r.bounds.enumeration && std::all_of(r.bounds.values.cbegin(), r.bounds.values.cend(),
                                                    [](const QString& v) { return v == v.toUpper(); });
    if (r.bounds.enumeration) {
        const transport::SatAttributes element =
            transport::SatSchema::Instance().Attributes(which, parts);
        const QString name = attribute;
        out.inCatalogue = [element, name](const QString& code) { return element.InCatalogue(name, code); };
    }
    return out;
}

const bool kHandedOver = (corvane::SetSatRuleSource(&boxRule), true);

}  // namespace
