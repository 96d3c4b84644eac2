#pragma once
// The SAT's shapes of the values a CFDI needs from the host's records, checked where the
// user types them (the Empresa, Empresas and Contactos windows) and again before a CFDI
// is written: the RFC (tdCFDI t_RFC) and the postal code of issue (c_CodigoPostal), each by
// its SAT type as the schemas state it (SatFields.h), never by a pattern of its own.
#include <QString>

namespace corvane::SatPatterns {

// An RFC as the SAT writes it: without surrounding blanks, in capitals (the platform's
// rule, which the imports read workbook cells with).
QString NormalizeRfc(const QString& rfc);

// Empty when the (normalized) RFC has the SAT's shape; otherwise a Spanish message that
// names the RFC and says what shape is expected.
QString RfcProblem(const QString& rfc);

// Empty when the postal code has the SAT's shape (five digits); otherwise the message.
QString CodigoPostalProblem(const QString& codigoPostal);

}  // namespace corvane::SatPatterns
