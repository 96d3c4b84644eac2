#pragma once
// The text a waybill made from an issued CFDI file states: the file's own Carta Porte element.
// One reading for every path that takes it (the import of a file, the first start of a
// database whose waybills an earlier version made from registered files).
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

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

// A value as the SAT's schema reads it: blanks at its ends and in runs are no part of it.
PLATFORM_EXPORT QString SatCollapsed(const QString& text);
// The children of a node that are elements, in their order.
PLATFORM_EXPORT QList<XmlNodePtr> ChildElements(const XmlNodePtr& node);
// A value as the differences quote it: «value», or "nada" where it is not there.
PLATFORM_EXPORT QString QuotedOrNothing(const QString& value, bool present);

// An element's attributes as the SAT reads them: each value with the blanks at its ends and in
// runs left out, the namespaces' declarations and the schema locations left aside.
PLATFORM_EXPORT QMap<QString, QString> StatedAttributes(const XmlNodePtr& node);

// What a registered file states of its waybill's addresses, as the start that brings such
// waybills to their files reads it: its locations and figures in the file's order, each with its
// type and the attributes of its first address (none without one), and its complement's own
// text (StampedComplementText; empty without exactly one Carta Porte).
struct StatedParty {
    QString tipo;
    std::optional<QMap<QString, QString>> domicilio;
};
struct StatedFile {
    QString path;
    QByteArray hash;  // the hash its row kept when its content was proved to be that file's
    QList<StatedParty> locations, figures;
    QByteArray complement;
    bool complementStored = false;  // its waybill stores that text already (`complement` then left empty)
};
// `xml` loaded keeping its text (XmlDocument::setKeepSource); false when it has no root. A
// caller that took the text of a Carta Porte of it already (StampedComplementText lets the kept
// text go) gives that element and its text (`taken`, `takenText`), which stand for the reading of
// it; false too when the file's one complement is another element.
PLATFORM_EXPORT bool ReadStatedFile(XmlDocument& xml, StatedFile* out, const XmlNode* taken = nullptr,
                                    const QByteArray* takenText = nullptr);

// Where the first difference between what two elements state is, element by element and
// attribute by attribute, the values read as the SAT reads them (blanks at their ends and in runs
// are no part of them) and the namespaces' declarations and schema locations left aside (no part
// of what a CFDI states): "en CartaPorte/Mercancias 1/Mercancia 2 su atributo Cantidad dice «2» y
// lo que se timbró dice «3»". `where` names the elements; `first` is what says it now (a file
// nothing proves yet, the rows of a stamp) and `second` what was stamped, never the other way
// round: every value is named for what it is. Empty when they state the same.
// With `secondOnly`, only what `second` states is asked of `first` (what a later writer states
// besides is no difference).
PLATFORM_EXPORT QString StatedDifference(const XmlNodePtr& first, const XmlNodePtr& second, const QString& where,
                                         bool secondOnly = false);
// The same for two texts of a Carta Porte complement as a waybill stores them (without the
// declaration of its namespace, which its CFDI makes) or as a file writes it; a text that is no
// complement is said so.
PLATFORM_EXPORT QString ComplementDifference(const QByteArray& first, const QByteArray& second, bool secondOnly = false);

}  // namespace corvane
