#include "SatPatterns.h"

#include <QRegularExpression>

#include "InputRules.h"

namespace corvane::SatPatterns {

namespace {

// tdCFDI t_RFC: 12 (company) or 13 (person) characters; the schema's pattern holds for
// the whole value.
const QRegularExpression& rfcPattern() {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QString::fromUtf8("[A-Z&Ñ]{3,4}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A]")));
    return re;
}

}  // namespace

QString NormalizeRfc(const QString& rfc) { return SatRfc(rfc); }

QString RfcProblem(const QString& rfc) {
    const QString value = NormalizeRfc(rfc);
    if (value.size() >= 12 && value.size() <= 13 && rfcPattern().match(value).hasMatch()) return QString();
    return QString::fromUtf8("El RFC «%1» no es válido. El SAT pide 12 caracteres para una persona moral o 13 para "
                             "una persona física: 3 o 4 letras, la fecha AAMMDD y 3 de homoclave "
                             "(por ejemplo EKU9003173C9).")
        .arg(value);
}

QString CodigoPostalProblem(const QString& codigoPostal) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern("[0-9]{5}"));
    const QString value = codigoPostal.trimmed();
    if (re.match(value).hasMatch()) return QString();
    return QString::fromUtf8("El código postal «%1» no es válido: el SAT pide 5 dígitos (por ejemplo 64000).").arg(value);
}

}  // namespace corvane::SatPatterns
