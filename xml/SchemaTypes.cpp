// How the SAT's schemas read a value: the white space rule and the most decimals of each
// attribute's type, found along the type's bases, and the rule applied to a text. The
// schema's check (SchemaStream.cpp) and every reader of a file (SatAttributes) read an
// attribute through these, so that a file means to both what it means to the SAT.
#include <QLocale>
#include <algorithm>
#include <cmath>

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
    const QStringView value = r.attributes().value(QLatin1String("value"));
    if (r.name() == QLatin1String("whiteSpace")) {
        whitespace = value == QLatin1String("collapse")  ? Whitespace::Collapse
                     : value == QLatin1String("replace") ? Whitespace::Replace
                                                         : Whitespace::Preserve;
        return true;
    }
    if (r.name() == QLatin1String("fractionDigits")) {
        fractionDigits = value.toInt();
        return true;
    }
    return false;
}

ValueRule StatedFacets::over(ValueRule base) const {
    if (whitespace) base.whitespace = *whitespace;
    // A restriction takes no more decimals than its base.
    if (fractionDigits >= 0)
        base.fractionDigits = base.fractionDigits < 0 ? fractionDigits : std::min(base.fractionDigits, fractionDigits);
    return base;
}

void SimpleTypes::Read(const QByteArray& xsd) {
    QXmlStreamReader r(xsd);
    int depth = 0;
    Named* open = nullptr;  // the named type being read
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 2 && r.name() == QLatin1String("simpleType")) {
                const QString name = r.attributes().value(QLatin1String("name")).toString();
                open = name.isEmpty() ? nullptr : &named_[name];
            } else if (open && depth == 3 && r.name() == QLatin1String("restriction")) {
                open->base = r.attributes().value(QLatin1String("base")).toString();
            } else if (open && depth == 4) {
                open->facets.follow(r);
            }
        } else if (r.isEndElement()) {
            if (--depth < 2) open = nullptr;
        }
    }
    if (r.hasError()) throw std::runtime_error("El esquema del SAT no se pudo leer");
}

ValueRule SimpleTypes::Rule(QStringView qualified) const { return rule(qualified, 0); }

ValueRule SimpleTypes::rule(QStringView qualified, int depth) const {
    const QStringView local = localName(qualified);
    if (isXsd(qualified)) {
        if (local == QLatin1String("string")) return {Whitespace::Preserve};
        if (local == QLatin1String("normalizedString")) return {Whitespace::Replace};
        return {Whitespace::Collapse};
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

}  // namespace transport

namespace transport {

namespace {

// A plain decimal text without its sign's plus, leading zeros of the whole part and
// trailing zeros of the fraction ("007.500" is "7.5", "-0.0" is "0").
QString plainDecimal(QString t) {
    bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    while (t.size() > 1 && t.startsWith(QLatin1Char('0')) && t.at(1) != QLatin1Char('.')) t.remove(0, 1);
    if (t.isEmpty() || t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    if (t == QLatin1String("0")) negative = false;
    return negative ? QLatin1Char('-') + t : t;
}

}  // namespace

bool HeldExactly(const QString& text, double value) {
    const QString written = text.trimmed();
    if (written.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return true;
    return plainDecimal(written) == plainDecimal(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

QString SatAttributes::NumberFault(QStringView attribute, const QString& text) const {
    double value = 0;
    if (!corvane::ParseNumber(text, &value)) return QString();  // no number: the reader says so
    if (!HeldExactly(text, value)) return QStringLiteral("tiene más cifras de las que se pueden guardar exactamente");
    const int most = FractionDigits(attribute);
    const int has = corvane::ShortestDecimals(value);
    if (most < 0 || has <= most) return QString();
    return QStringLiteral("tiene %1 decimales, más de los %2 que el SAT admite en '%3'")
        .arg(has)
        .arg(most)
        .arg(attribute);
}

}  // namespace transport
