#include "InputRules.h"

#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <charconv>
#include <cmath>

#include "Variant.h"

namespace corvane {

namespace {
const char* const kYearBox = "corvaneYearBox";
const char* const kShownNumber = "corvaneShownNumber";
const char* const kShownText = "corvaneShownText";

const QRegularExpression& wholeYear() {
    static const QRegularExpression re("^(19|20)[0-9]{2}$");
    return re;
}
}  // namespace

void SetYearInput(QLineEdit* box) {
    if (!box) return;
    static const QRegularExpression year("(19|20)[0-9]{2}");
    box->setValidator(new QRegularExpressionValidator(year, box));
    box->setMaxLength(4);
    box->setProperty(kYearBox, true);
}

bool IsYearBox(const QLineEdit* box) { return box && box->property(kYearBox).toBool(); }

QString TypedYearFault(const QString& text, const QString& box) {
    const QString t = text.trimmed();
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
    static const QRegularExpression re(R"(^[+-]?(\d{1,3}(,\d{3})+|\d+)(\.\d*)?$|^[+-]?\.\d+$)");
    return re;
}

}  // namespace

bool ReadTypedNumber(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (!typedNumber().match(t).hasMatch()) return false;
    double d = 0;
    if (!ParseNumber(QString(t).remove(QLatin1Char(',')), &d)) return false;
    if (out) *out = d;
    return true;
}

int TypedDecimals(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(t.size() - point - 1);
}

namespace {

struct SatNumberField {
    int decimals;    // as the complement writes them
    bool aboveZero;  // the SAT's least value is above zero
};

// The SAT's numbers that boxes and cells take. A distance is 0 at an origin, which has none:
// the location's own rules judge it.
const QHash<QString, SatNumberField>& satNumbers() {
    static const QHash<QString, SatNumberField> fields = {
        {"cantidad", {6, true}},
        {"pesoenkg", {3, true}},
        {"pesobruto", {3, true}},
        {"pesoneto", {3, true}},
        {"pesotara", {3, true}},
        {"pesoguiaidentificacion", {3, true}},
        {"valormercancia", {2, false}},
        {"cargoportasacion", {2, false}},
        {"primaseguro", {2, false}},
        {"distanciarecorrida", {2, false}},
        {"unidadesdearqbruto", {3, true}},
        {"eslora", {2, true}},
        {"manga", {2, true}},
        {"calado", {2, true}},
        {"kilometrajepagado", {2, true}},
        {"pesocontenedorvacio", {3, true}},
        {"pesonetomercancia", {3, true}},
        {"toneladasnetascarro", {3, true}},
        {"numpiezas", {0, true}},
        {"anioembarcacion", {0, false}},
    };
    return fields;
}

}  // namespace

int SatDecimals(const QString& field) {
    const auto it = satNumbers().constFind(field.toLower());
    return it == satNumbers().cend() ? -1 : it->decimals;
}

bool SatAboveZero(const QString& field) {
    const auto it = satNumbers().constFind(field.toLower());
    return it != satNumbers().cend() && it->aboveZero;
}

int SatLength(const QString& field) {
    static const QHash<QString, int> lengths = {
        {"descripcion", 1000},
    };
    return lengths.value(field.toLower(), 0);
}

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
    ReadTypedNumber(text, &d);
    return d;
}

QString SatNumberFault(const QString& text, const QString& box, const QString& field, bool whole) {
    const QString fault = TypedNumberFault(text, box, whole ? 0 : SatDecimals(field));
    if (!fault.isEmpty() || text.trimmed().isEmpty() || !SatAboveZero(field)) return fault;
    double d = 0;
    ReadTypedNumber(text, &d);
    if (d > 0) return QString();
    return QString::fromUtf8("El valor «%1» de «%2» debe ser mayor que cero: el SAT no admite otro. Déjelo vacío si no "
                             "lo tiene.")
        .arg(text, box);
}

double SatNumber(const QString& text, const QString& box, const QString& field, bool whole) {
    const QString fault = SatNumberFault(text, box, field, whole);
    if (!fault.isEmpty()) throw RuntimeError(RuntimeError::TypeMismatch, fault);
    double d = 0;
    ReadTypedNumber(text, &d);
    return d;
}

QString ExactNumberText(double value) {
    if (value == 0 || !std::isfinite(value)) return DoubleToText(value);
    // The shortest digits that read back as this very double, never with an exponent.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc()) return DoubleToText(value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

void ShowNumber(QLineEdit* box, double value, const QString& field) {
    if (!box) return;
    const QString text = value == 0 && SatAboveZero(field) ? QString() : ExactNumberText(value);
    const QSignalBlocker quiet(box);
    box->setText(text);
    box->setCursorPosition(0);
    box->setProperty(kShownNumber, value);
    box->setProperty(kShownText, text);
}

namespace {
// The stored value the box shows unchanged, if it does.
bool shownUnchanged(const QLineEdit* box, double* value) {
    const QVariant shown = box->property(kShownNumber);
    if (!shown.isValid() || box->text() != box->property(kShownText).toString()) return false;
    *value = shown.toDouble();
    return true;
}
}  // namespace

QString BoxNumberFault(const QLineEdit* box, const QString& caption, const QString& field, bool whole) {
    double stored = 0;
    if (shownUnchanged(box, &stored)) return QString();
    return SatNumberFault(box->text(), caption, field, whole);
}

double BoxNumber(const QLineEdit* box, const QString& caption, const QString& field, bool whole) {
    double stored = 0;
    if (shownUnchanged(box, &stored)) return stored;
    return SatNumber(box->text(), caption, field, whole);
}

void CheckTypedLength(const QString& text, const QString& box, const QString& field) {
    const int most = SatLength(field);
    if (most <= 0 || text.size() <= most) return;
    throw RuntimeError(RuntimeError::TypeMismatch,
                       QString::fromUtf8("«%1» admite hasta %2 caracteres y el texto escrito tiene %3. Acórtelo.")
                           .arg(box)
                           .arg(most)
                           .arg(text.size()));
}

QString SatRfc(const QString& rfc) { return rfc.trimmed().toUpper(); }

QString SatKey(const QString& key) { return key.trimmed().toUpper(); }

QString SatSiNo(const QString& text) {
    // Composed first: an accent typed as a combining mark is the same "í".
    const QString t = text.trimmed().normalized(QString::NormalizationForm_C).toLower();
    if (t == QLatin1String("si") || t == QString::fromUtf8("sí")) return QString::fromUtf8("Sí");
    if (t == QLatin1String("no")) return QStringLiteral("No");
    return QString();
}

}  // namespace corvane
