/*
 * Turns the English messages of libxml2's schema validator into the Spanish sentences of the
 * diagnostics list. Small scanners pull quoted pieces out of a message (an attribute, the expected
 * element names, a limit, a length, a type name). Describe picks a sentence by libxml2's error
 * code and fills it from those pieces, or, through Facet, from the attribute's declared rule when
 * the message was cut short. A code it does not know keeps the validator's words after a Spanish
 * lead-in.
 */
#include "SchemaMessages.h"

#include <libxml/xmlerror.h>

#include "ComplementWriter.h"

namespace transport::schema {

namespace {

bool isSpace(QChar c) { return c.isSpace(); }

// The markers are UTF-16 literals: a Latin-1 one would be converted at every search.

// The text from `from` to the next single quote; nothing when no quote follows.
std::optional<QString> upToQuote(const QString& m, qsizetype from) {
    const qsizetype end = m.indexOf(QLatin1Char('\''), from);
    if (end < 0) return std::nullopt;
    return m.mid(from, end - from);
}

}  // namespace

// Drops every "{...}" group, so "{ns}Mercancia, {ns}Ubicacion" becomes "Mercancia, Ubicacion". The
// search starts again at `open` because the removal shifts the rest of the text there. A brace
// that is never closed ends the loop and is kept as written.
QString Unqualified(QString names) {
    for (qsizetype open = names.indexOf(QLatin1Char('{')); open >= 0; open = names.indexOf(QLatin1Char('{'), open)) {
        const qsizetype close = names.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) break;
        names.remove(open, close - open + 1);
    }
    return names;
}

// Only a message of the form "Element 'E', attribute 'A': ..." gives A. The first quote after
// "Element '" closes the element's name, so any other text at that place, or no closing quote
// after A, gives nothing.
std::optional<QString> AttributeOfMessage(const QString& m) {
    static const QStringView element(u"Element '");
    static const QStringView attribute(u"', attribute '");
    if (!m.startsWith(element)) return std::nullopt;
    const qsizetype close = m.indexOf(QLatin1Char('\''), element.size());
    if (close < 0 || !QStringView(m).mid(close).startsWith(attribute)) return std::nullopt;
    return upToQuote(m, close + attribute.size());
}

// Empty when the marker is missing or no quote closes the name.
QString NamedAttribute(const QString& m) {
    static const QStringView marker(u"The attribute '");
    const qsizetype at = m.indexOf(marker);
    return at < 0 ? QString() : upToQuote(m, at + marker.size()).value_or(QString());
}

// "Expected is ( A, B )." and "Expected is one of ( A, B )." both give "A, B". A marker not
// followed by "( ", or whose parenthesis has no blank before it, is passed over and the search
// goes on.
QString ExpectedNames(const QString& m) {
    static const QStringView marker(u"Expected is ");
    static const QStringView oneOf(u"one of ");
    for (qsizetype at = m.indexOf(marker); at >= 0; at = m.indexOf(marker, at + 1)) {
        qsizetype from = at + marker.size();
        if (QStringView(m).mid(from).startsWith(oneOf)) from += oneOf.size();
        if (!QStringView(m).mid(from).startsWith(QLatin1String("( "))) continue;
        from += 2;
        const qsizetype close = m.indexOf(QLatin1Char(')'), from);
        // The names end with a blank before the parenthesis.
        if (close > from && m.at(close - 1) == QLatin1Char(' ')) return m.mid(from, close - 1 - from);
    }
    return QString();
}

// Trace of "... maximum length of '30'.": the stop is dropped, there is no parenthesis, the last
// character is a quote, the quote before it is found, and "30" is returned. Only one stop and then
// one parenthesis are stripped, in that order, as in "')." endings.
QString LimitOf(const QString& m) {
    // The message ends with the quoted limit, maybe a parenthesis and a full stop.
    qsizetype end = m.size();
    while (end > 0 && isSpace(m.at(end - 1))) --end;
    if (end > 0 && m.at(end - 1) == QLatin1Char('.')) --end;
    if (end > 0 && m.at(end - 1) == QLatin1Char(')')) --end;
    if (end < 2 || m.at(end - 1) != QLatin1Char('\'')) return QString();
    const qsizetype open = m.lastIndexOf(QLatin1Char('\''), end - 2);
    return open < 0 ? QString() : m.mid(open + 1, end - 2 - open);
}

// The validator quotes the value before its numbers, so the marker can also turn up inside the
// value; such a match, not followed by digits and a quote, is skipped for the next one.
QString LengthOf(const QString& m) {
    static const QStringView marker(u"has a length of '");
    for (qsizetype at = m.indexOf(marker); at >= 0; at = m.indexOf(marker, at + 1)) {
        const qsizetype from = at + marker.size();
        qsizetype end = from;
        while (end < m.size() && m.at(end) >= QLatin1Char('0') && m.at(end) <= QLatin1Char('9')) ++end;
        if (end > from && end < m.size() && m.at(end) == QLatin1Char('\'')) return m.mid(from, end - from);
    }
    return QString();
}

// From "... valid value of the atomic type 'T'" this gives T. The length check ensures at least
// the five characters "type " were passed before the quote.
QString TypeOf(const QString& m) {
    static const QStringView marker(u"valid value of the ");
    for (qsizetype at = m.indexOf(marker); at >= 0; at = m.indexOf(marker, at + 1)) {
        // Lower-case words and blanks, the last of them "type ", then the quoted name.
        qsizetype end = at + marker.size();
        while (end < m.size() && ((m.at(end) >= QLatin1Char('a') && m.at(end) <= QLatin1Char('z')) || m.at(end) == QLatin1Char(' ')))
            ++end;
        if (end < m.size() && m.at(end) == QLatin1Char('\'') && end - (at + marker.size()) >= 5 &&
            QStringView(m).mid(end - 5, 5) == QLatin1String("type "))
            if (const std::optional<QString> name = upToQuote(m, end + 1)) return *name;
    }
    return QString();
}

QString PatternDescription(const QString& pattern) {
    return QStringLiteral("El valor no tiene la forma que pide el SAT: se espera ") + PatternExpectation(pattern);
}

namespace {

// What a facet message of the validator says, or, where the message was cut short, what the
// declaration and the value say. The validator quotes the value before its numbers and cuts
// a message at some 64,000 bytes: past that, the length and the limit are lost with its end.
class Facet {
public:
    // whole_ is true when there is no declaration to fall back on, or when the message keeps the
    // ending every complete facet message has. message_ and value_ are held by reference, so both
    // must outlive the Facet, as they do inside Describe.
    Facet(const QString& message, const AttributeInfo* attr, const QString& value)
        : message_(message),
          attr_(attr),
          value_(value),
          // Every facet message ends with its quoted limit, maybe in parentheses, and a stop.
          whole_(!attr || message.endsWith(QLatin1String("'.")) || message.endsWith(QLatin1String("')."))) {}
    // For a cut message and a declared maxLength of 1000 this gives "1000"; a declared -1, or an
    // empty text in the overload below, means nothing is declared, so the message's own limit is
    // used.
    QString Limit(int declared) const { return whole_ || declared < 0 ? LimitOf(message_) : QString::number(declared); }
    QString Limit(const QString& declared) const { return whole_ || declared.isEmpty() ? LimitOf(message_) : declared; }
    // The value's length as the schema counts it: characters after its white space rule.
    QString Length() const {
        if (whole_) return LengthOf(message_);
        // Normalise reports whether the white space rule changed the text; only then is the
        // normalised copy counted. toUcs4 counts code points, not UTF-16 units, so a character
        // outside the basic plane counts once.
        QString normal;
        const bool changed = Normalise(attr_->rule.whitespace, value_.constData(), value_.constData() + value_.size(), &normal);
        return QString::number((changed ? normal : value_).toUcs4().size());
    }
    QString Pattern() const {
        if (!whole_) return attr_->rule.bounds.pattern;
        // The last marker is taken because the value, quoted earlier, may hold the same words; 16
        // is the marker's length.
        const qsizetype at = message_.lastIndexOf(QLatin1String("by the pattern '"));
        QString pattern = at >= 0 ? message_.mid(at + 16) : QString();
        if (pattern.endsWith(QLatin1String("'."))) pattern.chop(2);
        return pattern;
    }
    const SatBounds* Bounds() const { return attr_ ? &attr_->rule.bounds : nullptr; }

private:
    const QString& message_;
    const AttributeInfo* attr_;
    const QString& value_;
    const bool whole_;
};

}  // namespace

// What the schema wants, in the words of the diagnostics list.
QString Describe(int code, const QString& message, const AttributeInfo* attr, const QString& value) {
    const Facet facet(message, attr, value);
    const SatBounds none;
    // With no declaration every Limit call falls back to the message anyway, since whole_ is then
    // true; the empty bounds only give the calls below something to read.
    const SatBounds& bounds = facet.Bounds() ? *facet.Bounds() : none;
    switch (code) {
        case XML_SCHEMAV_CVC_PATTERN_VALID: return PatternDescription(facet.Pattern());
        case XML_SCHEMAV_CVC_ENUMERATION_VALID:
            // The catalogue is named by the declaration's type when one is known, otherwise a
            // general sentence is given.
            if (attr && !attr->type.isEmpty())
                return QStringLiteral("No existe en el catálogo ") + attr->type + QStringLiteral(" del SAT");
            return QStringLiteral("El valor no es uno de los que admite el SAT");
        case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
            return QStringLiteral("El valor tiene %1 caracteres; el SAT admite como máximo %2")
                .arg(facet.Length(), facet.Limit(bounds.maxLength));
        case XML_SCHEMAV_CVC_MINLENGTH_VALID:
            return QStringLiteral("El valor tiene %1 caracteres; el SAT pide al menos %2")
                .arg(facet.Length(), facet.Limit(bounds.minLength));
        case XML_SCHEMAV_CVC_LENGTH_VALID:
            // A length facet sets both minLength and maxLength, so maxLength holds the exact
            // length here.
            return QStringLiteral("El valor tiene %1 caracteres; el SAT pide exactamente %2")
                .arg(facet.Length(), facet.Limit(bounds.maxLength));
        case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
            return QStringLiteral("El valor es menor que el mínimo que admite el SAT (%1)").arg(facet.Limit(bounds.min));
        case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
            return QStringLiteral("El SAT pide un valor mayor que %1").arg(facet.Limit(bounds.min));
        case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
            return QStringLiteral("El valor es mayor que el máximo que admite el SAT (%1)").arg(facet.Limit(bounds.max));
        case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
            return QStringLiteral("El SAT pide un valor menor que %1").arg(facet.Limit(bounds.max));
        case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
            return QStringLiteral("El valor tiene más dígitos de los que admite el SAT (%1)")
                .arg(facet.Limit(bounds.totalDigits));
        case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
            // Decimals come from the rule, not from the bounds, which do not carry them.
            return QStringLiteral("El valor tiene más decimales de los que admite el SAT (%1)")
                .arg(facet.Limit(attr ? attr->rule.fractionDigits : -1));
        case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
        case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
        case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
        case XML_SCHEMAV_CVC_ATTRIBUTE_3: {
            // The type name is shown without its namespace group; when the message names no type,
            // the sentence goes without it.
            const QString name = TypeOf(message);
            return name.isEmpty() ? QStringLiteral("El valor no es del tipo de dato que pide el SAT")
                                  : QStringLiteral("El valor no es del tipo de dato que pide el SAT (") +
                                        Unqualified(name) + QLatin1Char(')');
        }
        // What a file may carry and the writer never writes: xsi:nil, xsi:type, text among elements.
        case XML_SCHEMAV_CVC_ELT_3_1:
        case XML_SCHEMAV_CVC_ELT_3_2_1:
        case XML_SCHEMAV_CVC_ELT_3_2_2:
            return QStringLiteral("El SAT no admite que este elemento venga anulado con xsi:nil");
        case XML_SCHEMAV_CVC_ELT_4_1:
            return QStringLiteral("El valor de xsi:type no es un nombre de tipo");
        case XML_SCHEMAV_CVC_ELT_4_2:
            return QStringLiteral("El tipo que nombra xsi:type no existe en el esquema del SAT");
        case XML_SCHEMAV_CVC_ELT_4_3:
            return QStringLiteral("El SAT no admite que xsi:type cambie el tipo de este elemento");
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
            return QStringLiteral("El SAT no admite texto dentro de este elemento, que va vacío");
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_2:
            return QStringLiteral("El SAT no admite elementos dentro de este, solo texto");
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
            return QStringLiteral("El SAT no admite texto dentro de este elemento, solo otros elementos");
        default: {
            // The validator's own words, kept after a sentence of ours.
            QString detail = Unqualified(message);
            while (detail.endsWith(QLatin1Char('.'))) detail.chop(1);
            return QStringLiteral("El esquema del SAT no lo admite (detalle del validador: ") + detail +
                   QLatin1Char(')');
        }
    }
}

}  // namespace transport::schema
