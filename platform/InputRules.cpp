#include "InputRules.h"

#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "Variant.h"

namespace corvane {

void SetYearInput(QLineEdit* box) {
    if (!box) return;
    static const QRegularExpression year("(19|20)[0-9]{2}");
    box->setValidator(new QRegularExpressionValidator(year, box));
    box->setMaxLength(4);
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

int SatDecimals(const QString& field) {
    // As the complement writes them.
    static const QHash<QString, int> decimals = {
        {"cantidad", 6},
        {"pesoenkg", 3},
        {"pesobruto", 3},
        {"pesoneto", 3},
        {"pesotara", 3},
        {"pesoguiaidentificacion", 3},
        {"valormercancia", 2},
        {"cargoportasacion", 2},
        {"primaseguro", 2},
        {"distanciarecorrida", 2},
        {"unidadesdearqbruto", 3},
        {"eslora", 2},
        {"manga", 2},
        {"calado", 2},
        {"kilometrajepagado", 2},
        {"pesocontenedorvacio", 3},
        {"pesonetomercancia", 3},
        {"toneladasnetascarro", 3},
        {"numpiezas", 0},
        {"anioembarcacion", 0},
    };
    return decimals.value(field.toLower(), -1);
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
