#pragma once
// A whole CFDI 3.3 with its Carta Porte complement checked with libxml2 against the
// SAT's schema set as published (cfdv33-cartaporte20.xsd), read at test time from the
// project's shared folder (SAT_SCHEMA_SET).
#include <QStringList>

namespace xmltest {

// False when the build found no schema set beside the checkout.
bool CfdiSchemaSetPresent();

// The schema's complaints about the CFDI; empty when it is valid.
QStringList CfdiSchemaErrors(const QByteArray& cfdi);

}  // namespace xmltest
