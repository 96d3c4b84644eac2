// A file's own text of its Carta Porte complement, as a waybill made of it stores it: the
// declarations its CFDI makes above it for the prefixes written inside it are added to its
// start tag, and no others. And a value as the SAT reads it: its blanks collapsed.
#include <gtest/gtest.h>

#include "CartaPorteText.h"
#include "XmlDom.h"

namespace {

// Parses the given text as XML with its source kept and returns the stamped text of its Carta
// Porte complement. Elements are matched by base name only, so any prefix matches, and a later
// CartaPorte overwrites an earlier one. If none is found, the expectation fails and an empty array
// is returned, so the caller's checks then fail too.
QByteArray complementText(const QString& file) {
    const corvane::XmlDocumentPtr xml = corvane::XmlDocument::create();
    xml->setKeepSource(true);
    EXPECT_TRUE(xml->loadXML(file)) << file.toStdString();
    corvane::XmlNodePtr complement;
    for (const corvane::XmlNodePtr& c : corvane::ChildElements(xml->documentElement()))
        if (c->baseName() == QLatin1String("Complemento"))
            for (const corvane::XmlNodePtr& cp : corvane::ChildElements(c))
                if (cp->baseName() == QLatin1String("CartaPorte")) complement = cp;
    // EXPECT rather than ASSERT lets the case go on, and the empty result below still makes its
    // comparisons fail.
    EXPECT_TRUE(complement);
    return complement ? corvane::StampedComplementText(*xml, *complement) : QByteArray();
}

TEST(ComplementText, DeclaresWhatItWritesOfItsCfdisDeclarationsAndNothingElse) {
    struct Case {
        const char* name;
        QString declarations;  // on the Comprobante, besides cfdi's
        QString inside;        // written inside the complement
        QString startTag;      // the complement's start tag as stored
    };
    // Binds cartaporte20 to the SAT namespace. In the cases that use it, the stored start tag
    // carries no declaration for that prefix.
    const QString cp = "xmlns:cartaporte20=\"http://www.sat.gob.mx/CartaPorte20\"";
    // Each case lists the expected start tag, with copied declarations placed before Version. For
    // example, case four uses ext only inside the value "ext:1", so xmlns:ext is not copied. In
    // case two, ext is used by an attribute, so it is copied. A cartaporte20 or xsi prefix bound
    // to another URI by the CFDI is copied as well.
    const QList<Case> cases = {
        {"the complement's own and the CFDI's prefixes, unwritten inside", cp, "<cartaporte20:Ubicaciones/>",
         "<cartaporte20:CartaPorte Version=\"2.0\">"},
        {"a prefix of the CFDI written by an attribute inside", cp + " xmlns:ext=\"urn:ext\"",
         "<cartaporte20:Ubicaciones ext:Nota=\"1\"/>", "<cartaporte20:CartaPorte xmlns:ext=\"urn:ext\" Version=\"2.0\">"},
        {"a prefix of the CFDI written by an element inside", cp + " xmlns:ext=\"urn:ext\"", "<ext:Nota/>",
         "<cartaporte20:CartaPorte xmlns:ext=\"urn:ext\" Version=\"2.0\">"},
        {"a prefix of the CFDI only in a value inside", cp + " xmlns:ext=\"urn:ext\"", "<cartaporte20:Ubicaciones A=\"ext:1\"/>",
         "<cartaporte20:CartaPorte Version=\"2.0\">"},
        {"the CFDI's default namespace, written by an element inside", cp + " xmlns=\"urn:d\"", "<Nota/>",
         "<cartaporte20:CartaPorte xmlns=\"urn:d\" Version=\"2.0\">"},
        {"the complement's prefix bound otherwise by the CFDI", "xmlns:cartaporte20=\"urn:otro\"", "<cartaporte20:Ubicaciones/>",
         "<cartaporte20:CartaPorte xmlns:cartaporte20=\"urn:otro\" Version=\"2.0\">"},
        {"the schema instance's prefix bound otherwise by the CFDI", cp + " xmlns:xsi=\"urn:xsi\"",
         "<cartaporte20:Ubicaciones xsi:type=\"t\"/>", "<cartaporte20:CartaPorte xmlns:xsi=\"urn:xsi\" Version=\"2.0\">"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the case's name, since every case shares the same checks.
        SCOPED_TRACE(c.name);
        const QString expected = c.startTag;
        // The case's declarations sit only on the Comprobante, so the complement can get them only
        // from above.
        const QString file = QString("<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" %1><cfdi:Complemento>"
                                     "<cartaporte20:CartaPorte Version=\"2.0\">%2</cartaporte20:CartaPorte>"
                                     "</cfdi:Complemento></cfdi:Comprobante>")
                                 .arg(c.declarations, c.inside);
        const QByteArray text = complementText(file);
        // A prefix check, so both the position and the order of the copied declarations matter.
        EXPECT_TRUE(text.startsWith(expected.toUtf8())) << text.toStdString();
        // The inner text must be stored exactly as written, with prefixes unchanged.
        EXPECT_TRUE(text.contains(c.inside.toUtf8())) << text.toStdString();
    }
}

// A run of tabs, CR and LF counts as one blank run, so "a\tb\r\nc" becomes "a b c". Leading and
// trailing runs are removed, and accented letters are kept.
TEST(SatCollapsed, CollapsesEveryRunOfBlanksAndLeavesTheRestAsWritten) {
    const QList<std::pair<QString, QString>> cases = {
        {"ABC-123.50", "ABC-123.50"},
        {QString::fromUtf8("Operador Pérez López"), QString::fromUtf8("Operador Pérez López")},
        {"  Calle   5 ", "Calle 5"},
        {"a\tb\r\nc", "a b c"},
        {QString::fromUtf8("Ñandú\n"), QString::fromUtf8("Ñandú")},
        {"", ""},
    };
    // On failure, the input is printed alongside the mismatch.
    for (const auto& [text, collapsed] : cases) EXPECT_EQ(corvane::SatCollapsed(text), collapsed) << text.toStdString();
}

}  // namespace
