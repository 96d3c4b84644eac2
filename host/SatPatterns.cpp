#include "SatPatterns.h"

#include "InputRules.h"
#include "ShownText.h"

namespace corvane::SatPatterns {

// Both are judged by the SAT's types as the schemas state them (tdCFDI t_RFC, catCFDI
// c_CodigoPostal), read through the one piece every box and import reads them by: the
// length and pattern of the attribute the value feeds (SatFields.h).

QString NormalizeRfc(const QString& rfc) { return SatRfc(rfc); }

QString RfcProblem(const QString& rfc) {
    const QString value = NormalizeRfc(rfc);
    if (!value.isEmpty() && SatTextFault(value, QStringLiteral("RFC"), QStringLiteral("Rfc")).isEmpty()) return QString();
    // A hard space is named, as the import of a file names it: the clerk cannot see it.
    return QString::fromUtf8("El RFC «%1»%2 no es válido. El SAT pide 12 caracteres para una persona moral o 13 para "
                             "una persona física: 3 o 4 letras, la fecha AAMMDD y 3 de homoclave "
                             "(por ejemplo EKU9003173C9).")
        .arg(value, UnseenNote(value));
}

QString CodigoPostalProblem(const QString& codigoPostal) {
    const QString value = SatText(codigoPostal, QStringLiteral("LugarExpedicion"));
    if (!value.isEmpty() &&
        SatTextFault(value, QString::fromUtf8("Código postal"), QStringLiteral("LugarExpedicion")).isEmpty())
        return QString();
    return QString::fromUtf8("El código postal «%1» no es válido: el SAT pide 5 dígitos (por ejemplo 64000).").arg(value);
}

}  // namespace corvane::SatPatterns
