#pragma once
// The text a waybill made from an issued CFDI file states: the file's own Carta Porte element.
// One reading for every path that takes it (the import of a file, the first start of a
// database whose waybills an earlier version made from registered files).
#include <QByteArray>
#include <QString>

#include "XmlDom.h"
#include "platform_export.h"

namespace corvane {

inline const QString kCartaPorte20Namespace = QStringLiteral("http://www.sat.gob.mx/CartaPorte20");

// The complement as the file writes it, byte for byte when its document (`xml`, which lets
// the text it kept go) was loaded keeping its text (else as the document object writes it),
// with the declarations of the namespaces it names from outside itself added to its start
// tag, but those a stored complement leaves to its CFDI (cartaporte20 and xsi, of their own
// namespaces). A waybill made from a file is its stamp: this text is what it states.
PLATFORM_EXPORT QByteArray StampedComplementText(XmlDocument& xml, const XmlNode& complemento);

}  // namespace corvane
