/*
 * Checks and normalizes what clerks type into line edits and grid cells against SAT field rules:
 * years, numbers, free texts, catalogue codes and yes/no marks. Most checks come in pairs: a
 * ...Fault function returns an empty string or a Spanish message naming the box, and its reader
 * throws RuntimeError TypeMismatch with that message or returns the read value. Numbers pass
 * ReadTypedNumber's pattern, then the decimals check, the exact-storage check and the field's
 * bounds from SatRuleOf. Texts are first read by SatText (blanks collapsed, codes upper-cased),
 * then checked for length, pattern and catalogue. ShowNumber leaves a stored value on the box
 * through HoldStored, and BoxNumber returns it instead of reparsing while ShowsStored reports the
 * box.
 */
#include "InputRules.h"
#include "StoredMarks.h"

#include <QHash>
#include <QPair>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <charconv>
#include <cmath>

#include "DataLayer.h"
#include "ListedKeys.h"
#include "RegExp.h"
#include "SatFields.h"
#include "ShownText.h"
#include "StoredBoxes.h"
#include "Variant.h"

namespace corvane {

namespace {
// Dynamic property name that SetYearInput sets on a box and IsYearBox reads back.
const char* const kYearBox = "corvaneYearBox";

const QRegularExpression& wholeYear() {
    // Anchored so that the whole trimmed text must be the year; "19" or "21999" do not match.
    static const QRegularExpression re("^(19|20)[0-9]{2}$");
    return re;
}
}  // namespace

void SetYearInput(QLineEdit* box) {
    if (!box) return;
    static const QRegularExpression year("(19|20)[0-9]{2}");
    // The validator is parented to the box, so the box deletes it. It still accepts incomplete
    // input such as "19", so TypedYearFault checks again when the text is read.
    box->setValidator(new QRegularExpressionValidator(year, box));
    box->setMaxLength(4);
    box->setProperty(kYearBox, true);
}

bool IsYearBox(const QLineEdit* box) { return box && box->property(kYearBox).toBool(); }

QString TypedYearFault(const QString& text, const QString& box) {
    const QString t = text.trimmed();
    // Empty text means "not given" and passes. The check uses the trimmed text, but the message
    // quotes the text as typed.
    if (t.isEmpty() || wholeYear().match(t).hasMatch()) return QString();
    return QString::fromUtf8("El año «%1» de «%2» no es válido: escriba el año con sus cuatro cifras, de 1900 a 2099.")
        .arg(text, box);
}

QString TypedYear(const QString& text, const QString& box) {
    const QString fault = TypedYearFault(text, box);
    if (!fault.isEmpty()) throw RuntimeError(RuntimeError::TypeMismatch, fault);
    return text.trimmed();
}

namespace {

// Digits in groups of three after the first one to three, or digits without commas; a
// point with at least one digit after it, or none. No exponent: a clerk does not type one.
const QRegularExpression& typedNumber() {
    // Examples: "1,500.50" matches the grouped branch; "1500." matches with an empty fraction;
    // ".5" matches the second branch; "1,5" fails because a group needs three digits; "1e3" fails.
    static const QRegularExpression re(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)(\.\d*)?$|^[+-]?\.\d+$)");
    return re;
}

}  // namespace

bool ReadTypedNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (!typedNumber().match(t).hasMatch()) return false;
    double d = 0;
    // Commas are removed only after the pattern has accepted their placement, so "1,500.50"
    // reaches ParseNumber as "1500.50". `out` may be null when only validity is wanted.
    if (!ParseNumber(QString(t).remove(QLatin1Char(',')), &d)) return false;
    if (out) *out = d;
    return true;
}

int TypedDecimals(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // Counts every character after the point, trailing zeros included: "1.50" gives 2 and "15."
    // gives 0.
    return point < 0 ? 0 : int(t.size() - point - 1);
}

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
    // Restores a whole part that was stripped away: ".5" becomes "0.5", and an empty text becomes
    // "0".
    if (t.isEmpty() || t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    // Drops the sign of a zero, so "-0.0" and "0" compare equal.
    if (t == QLatin1String("0")) negative = false;
    return negative ? QLatin1Char('-') + t : t;
}

// The success of ParseNumber is not checked; d starts at 0.
double boundOf(const QString& text) {
    double d = 0;
    ParseNumber(text, &d);
    return d;
}

}  // namespace

// Compares the canonical typed digits with the shortest decimal text that reads back as `value`.
// For example, "1.50" and 1.5 both give "1.5", so they are equal. Text with an exponent is not
// compared and counts as exact.
bool StoredExactly(const QString& text, double value) {
    const QString written = QString(text.trimmed()).remove(QLatin1Char(','));
    if (written.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return true;
    return plainDecimal(written) == plainDecimal(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

int SatDecimals(const QString& field) {
    const SatFieldRule r = SatRuleOf(field);
    // -1 covers both "no limit" and "not a number field".
    return r.number ? r.decimals : -1;
}

bool SatNumeric(const QString& field) { return SatRuleOf(field).number; }

bool SatAboveZero(const QString& field) {
    const SatFieldRule r = SatRuleOf(field);
    if (!r.number || r.min.isEmpty()) return false;
    const double least = boundOf(r.min);
    // Above zero when the minimum is positive, or when it is 0 and exclusive. A minimum of "0"
    // inclusive gives false; "0" exclusive gives true.
    return least > 0 || (least == 0 && r.minExclusive);
}

namespace {
// The least and most characters of a type that states them, or whose pattern is one class
// of characters repeated ("[^|]{1,1000}"): -1 where it states none.
QPair<int, int> lengthsOf(const SatFieldRule& r) {
    // Explicit lengths win. The pattern only fills a side still at -1: "[^|]{1,1000}" gives (1,
    // 1000). Any other pattern shape leaves -1.
    QPair<int, int> out{r.minLength, r.maxLength};
    static const QRegularExpression repeated(R"(^\[[^\]]*\]\{(\d+),(\d+)\}$)");
    const QRegularExpressionMatch m = repeated.match(r.pattern);
    if (m.hasMatch()) {
        if (out.first < 0) out.first = m.captured(1).toInt();
        if (out.second < 0) out.second = m.captured(2).toInt();
    }
    return out;
}
}  // namespace

int CharacterCount(const QString& text) {
    // The SAT counts characters: a letter outside the basic plane (an emoji) is one, not the
    // two UTF-16 units QString::size() counts.
    qsizetype n = text.size();
    // Stops one unit before the end so that i + 1 is always valid. A lone surrogate counts as one
    // character. "a😀" has size 3 and gives 2.
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
            --n;
            // Skips the low surrogate that was just paired.
            ++i;
        }
    return int(n);
}

int SatLength(const QString& field) {
    const int most = lengthsOf(SatRuleOf(field)).second;
    // Both -1 (not stated) and 0 become 0, meaning no limit.
    return most > 0 ? most : 0;
}

namespace {
// The blanks the SAT's schemas collapse: space, tab and line breaks. A hard space (U+00A0)
// and its kin are characters of the value, as a file's value holds them: a type that does
// not take one refuses it, saying so.
bool xsdBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

QString xsdTrimmed(const QString& text) {
    // Unlike QString::trimmed, which drops any Unicode space, only the four blanks of xsdBlank are
    // removed.
    qsizetype from = 0, to = text.size();
    while (from < to && xsdBlank(text.at(from))) ++from;
    while (to > from && xsdBlank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

}  // namespace

// Works on the trimmed text, so a pending blank is never written at the end. Each inner run
// becomes one space: " a \t\n b " becomes "a b".
QString CollapsedBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : xsdTrimmed(text)) {
        if (xsdBlank(c)) {
            blank = true;
            continue;
        }
        if (blank) out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

QString SatText(const QString& text, const QString& field) { return SatText(text, SatRuleOf(field)); }

QString SatText(const QString& text, const SatFieldRule& r) {
    QString t = text;
    // A catalogue code is collapsed even when the rule does not ask for it, and is then
    // upper-cased.
    if (r.collapse || r.codes) t = CollapsedBlanks(t);
    if (r.codes) t = t.toUpper();
    return t;
}

QString SatTextFault(const QString& text, const QString& box, const QString& field) {
    return SatTextFault(text, box, SatRuleOf(field));
}

QString SatTextFault(const QString& text, const QString& box, const SatFieldRule& r) {
    const QString t = SatText(text, r);
    // The checks run on the text as SatText reads it. Empty text, or a rule the table does not
    // know, is never refused.
    if (t.isEmpty() || !r.known) return QString();
    // Order: too long, too short, pattern, catalogue. Only the first failure is reported.
    const auto [least, most] = lengthsOf(r);
    const int length = CharacterCount(t);
    if (most > 0 && length > most)
        return QString::fromUtf8("«%1» admite hasta %2 caracteres y «%3»%4 tiene %5. Acórtelo.")
            .arg(box)
            .arg(most)
            .arg(t, UnseenNote(t))
            .arg(length);
    if (least > 0 && length < least)
        return QString::fromUtf8("«%1» pide al menos %2 caracteres y «%3»%4 tiene %5.")
            .arg(box)
            .arg(least)
            .arg(t, UnseenNote(t))
            .arg(length);
    if (!r.pattern.isEmpty()) {
        // Compiled once for the process (RegExp's shared cache): an import checks every cell
        // of a workbook by the same few patterns. A pattern PCRE cannot read checks nothing.
        RegExp form;
        // Anchored, so the pattern must match the whole text, not just a part of it.
        form.setPattern(QRegularExpression::anchoredPattern(r.pattern));
        bool matches = true;
        // If Test throws, `matches` stays true and the text passes.
        try {
            matches = form.Test(t);
        } catch (const RuntimeError&) {
        }
        if (!matches)
            return QString::fromUtf8("El valor «%1»%2 de «%3» no tiene la forma que pide el SAT: se espera %4.")
                .arg(t, UnseenNote(t), box, r.patternWords.isEmpty() ? r.pattern : r.patternWords);
    }
    // inCatalogue is optional; an empty callable skips the catalogue check.
    if (r.inCatalogue && !r.inCatalogue(t))
        return QString::fromUtf8("La clave «%1»%2 de «%3» no está en el catálogo del SAT.").arg(t, UnseenNote(t), box);
    return QString();
}

QString SatTypedText(const QString& text, const QString& box, const QString& field) {
    const QString fault = SatTextFault(text, box, field);
    if (!fault.isEmpty()) throw RuntimeError(RuntimeError::TypeMismatch, fault);
    return SatText(text, field);
}

Variant SatTypedValue(const Variant& typed, VarType held, const QString& box, const QString& field) {
    // Only text is read; a value already typed (a number, a date) is returned unchanged.
    if (typed.type() != VarType::String) return typed;
    if (held == VarType::Double) return Variant(SatNumber(typed.text(), box, field));
    // Whole-number storage turns on `whole`, so any decimal is refused.
    if (held == VarType::Long || held == VarType::Integer) return Variant(SatNumber(typed.text(), box, field, true));
    return Variant(SatTypedText(typed.text(), box, field));
}

namespace {
// Returns the box's "DataField" only when FindSatField knows it. Otherwise the result is empty,
// and the callers then leave the box unchecked. A null box also gives empty.
QString boxField(const QLineEdit* box) {
    const QString field = box ? box->property("DataField").toString() : QString();
    return FindSatField(field) ? field : QString();
}
QString boxCaption(const QLineEdit* box, const QString& caption) {
    if (!caption.isEmpty()) return caption;
    // Dereferences the box. Callers reach this only after boxField returned a field, which
    // requires a non-null box.
    return box->accessibleName().isEmpty() ? box->objectName() : box->accessibleName();
}
}  // namespace

QString BoxTextFault(const QLineEdit* box, const QString& caption) {
    const QString field = boxField(box);
    return field.isEmpty() ? QString() : SatTextFault(box->text(), boxCaption(box, caption), field);
}

QString BoxText(const QLineEdit* box, const QString& caption) {
    if (!box) return QString();
    const QString field = boxField(box);
    // An unbound box returns its text unread and unchecked.
    return field.isEmpty() ? box->text() : SatTypedText(box->text(), boxCaption(box, caption), field);
}

// Order: empty passes, non-number, then decimals; -1 skips the decimals check. Trailing zeros
// count: "1.50" is refused with 0 decimals and with 1.
QString TypedNumberFault(const QString& text, const QString& box, int decimals) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    if (!ReadTypedNumber(t)) return NotConvertibleText(text, box);
    if (decimals == 0 && TypedDecimals(t) > 0)
        return QString::fromUtf8("El valor «%1» de «%2» debe ser un número entero.").arg(text, box);
    if (decimals > 0 && TypedDecimals(t) > decimals)
        return QString::fromUtf8("El valor «%1» de «%2» tiene más de %3 decimales: el SAT solo admite %3. "
                                 "Escríbalo redondeado a %3 decimales.")
            .arg(text, box)
            .arg(decimals);
    return QString();
}

double TypedNumber(const QString& text, const QString& box, int decimals) {
    const QString fault = TypedNumberFault(text, box, decimals);
    if (!fault.isEmpty()) throw RuntimeError(RuntimeError::TypeMismatch, fault);
    double d = 0;
    // Empty text fails ReadTypedNumber, which leaves d at 0, so empty text reads as 0.
    ReadTypedNumber(text, &d);
    return d;
}

QString StoredExactlyFault(const QString& text, const QString& box) {
    double d = 0;
    // Checks only storability. Empty or non-number text passes here and is left to the other
    // checks.
    if (text.trimmed().isEmpty() || !ReadTypedNumber(text, &d) || StoredExactly(text, d)) return QString();
    // The same reason the import of a file gives: another number would be stored.
    return QString::fromUtf8("«%1» tiene más cifras de las que se pueden guardar exactamente: «%2». Escríbalo con "
                             "menos cifras.")
        .arg(box, text);
}

QString SatNumberFault(const QString& text, const QString& box, const QString& field, bool whole) {
    // `whole` forces 0 decimals, whatever the field states.
    QString fault = TypedNumberFault(text, box, whole ? 0 : SatDecimals(field));
    if (fault.isEmpty()) fault = StoredExactlyFault(text, box);
    // Empty text stops here with no fault, before any bound can refuse its 0.
    if (!fault.isEmpty() || text.trimmed().isEmpty()) return fault;
    double d = 0;
    ReadTypedNumber(text, &d);
    if (SatAboveZero(field) && d <= 0)
        return QString::fromUtf8("El valor «%1» de «%2» debe ser mayor que cero: el SAT no admite otro. Déjelo vacío si "
                                 "no lo tiene.")
            .arg(text, box);
    const SatFieldRule r = SatRuleOf(field);
    // Exclusive bounds also refuse equality: a minimum of "0" exclusive refuses 0, while "0"
    // inclusive takes it.
    const bool low = !r.min.isEmpty() && (r.minExclusive ? d <= boundOf(r.min) : d < boundOf(r.min));
    const bool high = !r.max.isEmpty() && (r.maxExclusive ? d >= boundOf(r.max) : d > boundOf(r.max));
    if (!low && !high) return QString();
    // Bounds are shown in canonical form, so "0.000" appears as "0".
    const QString least = plainDecimal(r.min), most = plainDecimal(r.max);
    // With only a minimum, the message gives just the lower limit.
    if (r.max.isEmpty())
        return QString::fromUtf8("El valor «%1» de «%2» no puede ser menor que %3: el SAT no admite otro.")
            .arg(text, box, least);
    return QString::fromUtf8("El valor «%1» de «%2» debe estar entre %3 y %4: el SAT no admite otro.")
        .arg(text, box, r.min.isEmpty() ? QStringLiteral("0") : least, most);
}

double SatNumber(const QString& text, const QString& box, const QString& field, bool whole) {
    const QString fault = SatNumberFault(text, box, field, whole);
    if (!fault.isEmpty()) throw RuntimeError(RuntimeError::TypeMismatch, fault);
    double d = 0;
    ReadTypedNumber(text, &d);
    return d;
}

QString ExactNumberText(double value) {
    // Zero and non-finite values go to DoubleToText, which leaves the sign and wording of those
    // values to it.
    if (value == 0 || !std::isfinite(value)) return DoubleToText(value);
    // The shortest digits that read back as this very double, never with an exponent.
    char buf[400];
    // Fixed notation with no precision gives the shortest digits that read back as the value. If
    // the buffer cannot hold them, the function falls back to DoubleToText.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return DoubleToText(value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

// Examples: 1000.125 with most 6 and least 2 is masked to "1000.125000", then trimmed to
// "1000.125"; 3000 with 2 and 2 stays "3000.00"; 3 with 6 and 0 goes "3.000000", then "3.", then
// "3".
QString SatDecimalText(double value, int most, int least) {
    // Format's masks round the shortest digits, half away from zero.
    QString t = most < 0 || !std::isfinite(value) ? ExactNumberText(value)
                                                 : Format(Variant(value), most == 0 ? QStringLiteral("0")
                                                                                    : QStringLiteral("0.") + QString(most, QLatin1Char('0')));
    // A negative value that rounds to zero would otherwise keep its sign: -0.001 with 2 decimals
    // gives "0.00".
    if (t.startsWith(QLatin1Char('-')) && plainDecimal(t) == QLatin1String("0")) t.remove(0, 1);  // "-0.00"
    qsizetype point = t.indexOf(QLatin1Char('.'));
    // A text with no point gets one when `least` asks for decimals: 3 with -1 and 2 gives "3.00".
    if (point < 0 && least > 0) {
        point = t.size();
        t += QLatin1Char('.');
    }
    if (point >= 0) {
        while (t.size() - point - 1 > least && t.endsWith(QLatin1Char('0'))) t.chop(1);
        while (t.size() - point - 1 < least) t += QLatin1Char('0');
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t;
}

// Rounds through the decimal text, then reads that text back, so the result is the double nearest
// that text. If ParseNumber fails, the value is returned unchanged.
double RoundedNumber(double value, int decimals) {
    if (decimals < 0 || !std::isfinite(value)) return value;
    double d = 0;
    return ParseNumber(SatDecimalText(value, decimals), &d) ? d : value;
}

double SatRounded(double value, const QString& field) { return RoundedNumber(value, SatDecimals(field)); }

QString StoredText(const Variant& value) {
    return value.type() == VarType::Double ? ExactNumberText(value.toDouble()) : value.text();
}

// Stored numbers are taken directly. A text is parsed; null, empty or unreadable text gives 0.
double StoredNumber(const Variant& value) {
    if (value.type() == VarType::Double || value.type() == VarType::Long || value.type() == VarType::Integer)
        return value.toDouble();
    double d = 0;
    return !value.isNull() && !value.isEmpty() && ParseNumber(value.text(), &d) ? d : 0;
}

void ShowNumber(QLineEdit* box, double value, const QString& field) {
    if (!box) return;
    // A box bound to a SAT field is shown by that field's rule though its caller names none.
    const QString rule = field.isEmpty() ? box->property("DataField").toString() : field;
    // A 0 in a field that takes only values above zero is shown as an empty box.
    const QString text = value == 0 && SatAboveZero(rule) ? QString() : ExactNumberText(value);
    // Blocks the box's signals until scope ends, so setText does not run the box's change
    // handlers.
    const QSignalBlocker quiet(box);
    box->setText(text);
    // Puts the cursor at 0 so that a long number shows its start.
    box->setCursorPosition(0);
    // Records the value on the box; shownUnchanged reads it back through ShowsStored and
    // HeldStored.
    HoldStored(box, Variant(value));
}

namespace {
// The stored value the box shows unchanged, if it does.
bool shownUnchanged(const QLineEdit* box, double* value) {
    // Writes `value` only when ShowsStored reports the box; otherwise it is left untouched.
    if (!ShowsStored(box)) return false;
    *value = StoredNumber(HeldStored(box));
    return true;
}
}  // namespace

QString BoxNumberFault(const QLineEdit* box, const QString& caption, const QString& field, bool whole) {
    double stored = 0;
    // An unchanged box is not rechecked, so a stored value with more decimals than the field takes
    // still passes.
    if (shownUnchanged(box, &stored)) return QString();
    return SatNumberFault(box->text(), caption, field, whole);
}

double BoxNumber(const QLineEdit* box, const QString& caption, const QString& field, bool whole) {
    double stored = 0;
    // Returns the held double itself, not its shown text reparsed.
    if (shownUnchanged(box, &stored)) return stored;
    return SatNumber(box->text(), caption, field, whole);
}

QString SatMeasureFault(const QString& text, const QString& box) {
    const QString t = text.trimmed();
    double value = 0;
    const bool read = ReadTypedNumber(t, &value);
    // Empty text and a read zero pass as "no measure". "-0" reads as zero but is refused by its
    // sign.
    if (t.isEmpty() || (read && value == 0 && !t.startsWith(QLatin1Char('-')))) return QString();
    // A positive measure is checked against the Dimensiones pattern: "30" becomes "30/30/30cm".
    // Negative values and non-numbers fall through to the message.
    if (read && value > 0 && SatTextFault(t + "/" + t + "/" + t + "cm", box, QStringLiteral("Dimensiones")).isEmpty())
        return QString();
    return QString::fromUtf8("El valor «%1» de «%2» no es una medida que el SAT tome en «Dimensiones»: escriba un número "
                             "entero mayor que 0, de hasta tres cifras.")
        .arg(text, box);
}

void CheckTypedLength(const QString& text, const QString& box, const QString& field) {
    // Counts characters of the raw text, not of SatText's reading. A limit of 0 means no limit.
    const int most = SatLength(field);
    const int length = CharacterCount(text);
    if (most <= 0 || length <= most) return;
    throw RuntimeError(RuntimeError::TypeMismatch,
                       QString::fromUtf8("«%1» admite hasta %2 caracteres y el texto escrito tiene %3. Acórtelo.")
                           .arg(box)
                           .arg(most)
                           .arg(length));
}

// Unlike QString::trimmed, the surrounding trim keeps hard spaces.
QString SatRfc(const QString& rfc) { return xsdTrimmed(rfc).toUpper(); }

QString SatKey(const QString& key) { return xsdTrimmed(key).toUpper(); }

QString ListedSatKey(DataLayer& dl, const QString& group, const QString& typed, const QString& where,
                     const std::vector<Variant>& params) {
    // Takes the part before the first '-' ("H87 - Pieza" gives "H87"); a text with no '-' is taken
    // whole.
    const QString key = typed.section('-', 0, 0).trimmed();
    if (key.isEmpty()) return QString();
    // `where` is appended to the condition as it is, so it must start with its own connective. Its
    // placeholders take `params` in order after the group and the key.
    Params values{Variant(group), Variant(SatKey(key))};
    values.insert(values.end(), params.begin(), params.end());
    // The lookup compares in capitals, and it returns Custom1's text as the table holds it.
    return dl.Dlookup("Custom1", "engRefCombo", "cboGroupName=? AND UPPER(Custom1)=?" + where, values).text();
}

QString SatSiNo(const QString& text) {
    // Two letters as most marks are written ("No", "Sí", "si"): read without composing them.
    if (const QStringView two = QStringView(text).trimmed(); two.size() == 2) {
        const char16_t first = two[0].unicode(), second = two[1].unicode();
        if ((first == u'n' || first == u'N') && (second == u'o' || second == u'O')) return QStringLiteral("No");
        if ((first == u's' || first == u'S') &&
            (second == u'i' || second == u'I' || second == u'\u00ED' || second == u'\u00CD'))
            return QString::fromUtf8("Sí");
    }
    // Composed first: an accent typed as a combining mark is the same "í".
    const QString t = text.trimmed().normalized(QString::NormalizationForm_C).toLower();
    if (t == QLatin1String("si") || t == QString::fromUtf8("sí")) return QString::fromUtf8("Sí");
    if (t == QLatin1String("no")) return QStringLiteral("No");
    return QString();
}

QString StoredSiNo(const Variant& stored) {
    if (stored.isNull() || stored.isEmpty()) return QString();
    const QString text = stored.text().trimmed();
    // Order: a written mark first, then True or False, then a number.
    if (const QString siNo = SatSiNo(text); !siNo.isEmpty()) return siNo;
    // The mark as a number or a Boolean: 0 is not hazardous, any other number is (-1 is True).
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return QString::fromUtf8("Sí");
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return QStringLiteral("No");
    bool ok = false;
    // "-1" and "2.5" give Sí, "0" and "0.0" give No; any other text gives empty.
    const double n = text.toDouble(&ok);
    if (ok) return n == 0 ? QStringLiteral("No") : QString::fromUtf8("Sí");
    return QString();
}

QString LineSiNo(const Variant& stored) {
    const QString read = StoredSiNo(stored);
    // A value that cannot be read as a mark is shown as its own text, not blanked.
    return read.isEmpty() ? stored.text() : read;
}

QString ProductSiNo(const Variant& stored) {
    // A missing mark means No. Text that cannot be read as a mark still gives empty through
    // StoredSiNo.
    if (stored.isNull() || stored.text().trimmed().isEmpty()) return QStringLiteral("No");
    return StoredSiNo(stored);
}

}  // namespace corvane
