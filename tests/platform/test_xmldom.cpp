/*
 * Exercises the XML document wrapper: loading text and files, selecting nodes by prefixed paths,
 * reading and editing attributes and text, serialising, saving, and moving nodes between
 * documents. Most tests load text through the local helper `loaded` or through
 * `load`/`loadFileContent`, then query through `selectSingleNode`/`selectNodes`, whose results are
 * node handles that keep their tree alive on their own. Every failed load leaves the document
 * without a root and fills `parseError()`, which later tests turn into Spanish sentences through
 * `XmlFailureWords`. `XmlAttributeBound` is tested apart as a streaming counter fed in pieces, and
 * the last test walks pugixml's parse statuses and libxml2's error codes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "XmlAttributeBound.h"
#include "XmlBounds.h"
#include "XmlDom.h"

#include <pugixml.hpp>
#include <libxml/xmlerror.h>

using namespace corvane;

namespace {

// Indented on purpose: the whitespace between elements must not become child nodes.
const char* const Cfdi = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/3" xmlns:cartaporte20="http://www.sat.gob.mx/CartaPorte20" Version="3.3" Folio="A1">
  <cfdi:Conceptos>
    <cfdi:Concepto ClaveProdServ="78101800" Cantidad="4" Descripcion="Flete"/>
    <cfdi:Concepto ClaveProdServ="01010101" Cantidad="1" Descripcion="Caja &amp; tapa"/>
  </cfdi:Conceptos>
  <cfdi:Complemento>
    <cartaporte20:CartaPorte Version="2.0" TranspInternac="No" TotalDistRec="12.50">
      <cartaporte20:Ubicaciones>
        <cartaporte20:Ubicacion TipoUbicacion="Origen" RFCRemitenteDestinatario="XAXX010101000">
          <cartaporte20:Domicilio Estado="JAL" Pais="MEX" CodigoPostal="44100"/>
        </cartaporte20:Ubicacion>
      </cartaporte20:Ubicaciones>
    </cartaporte20:CartaPorte>
  </cfdi:Complemento>
</cfdi:Comprobante>
)";

// Loads the text into a fresh document and returns it even when loading fails. The failure is
// recorded with `EXPECT_TRUE`, because `ASSERT_*` can only be used in a function returning void,
// and the parser's reason is attached. Callers then meet a document without a root and fail on
// their own assertions.
XmlDocumentPtr loaded(const char* text) {
    auto doc = XmlDocument::create();
    EXPECT_TRUE(doc->loadXML(QString::fromUtf8(text))) << doc->parseError().reason.toStdString();
    return doc;
}

}  // namespace

TEST(XmlDom, PrefixedPathsFindElementsAndAttributes) {
    auto doc = loaded(Cfdi);
    EXPECT_EQ(doc->parseError().errorCode, 0);

    // An absolute path starts from the root element's name, and each step spells the prefix
    // exactly as the document writes it.
    auto cp = doc->selectSingleNode("cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte");
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->nodeName(), "cartaporte20:CartaPorte");
    EXPECT_EQ(cp->baseName(), "CartaPorte");

    // Relative path from a node, and the attribute axis.
    auto dom = cp->selectSingleNode("cartaporte20:Ubicaciones/cartaporte20:Ubicacion/cartaporte20:Domicilio");
    ASSERT_TRUE(dom);
    EXPECT_EQ(dom->getAttribute("CodigoPostal").toString(), "44100");
    // The "@" axis selects an attribute node. Its `text()` is the attribute's value, and
    // `isAttribute()` tells it apart from an element.
    auto version = cp->selectSingleNode("@Version");
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->isAttribute());
    EXPECT_EQ(version->text(), "2.0");

    // "//" searches the whole tree. The results come in document order, which is why index 0 is
    // the first Concepto ("Flete").
    const XmlNodeList conceptos = doc->selectNodes("//cfdi:Concepto");
    ASSERT_EQ(conceptos.size(), 2u);
    EXPECT_EQ(conceptos[0]->getAttribute("Descripcion").toString(), "Flete");
    // The source writes this value as "Caja &amp; tapa"; the stored value has the entity already
    // replaced.
    EXPECT_EQ(conceptos[1]->getAttribute("Descripcion").toString(), "Caja & tapa");
    EXPECT_EQ(conceptos[1]->parentNode()->nodeName(), "cfdi:Conceptos");

    // The local name alone, or the wrong prefix, selects nothing.
    EXPECT_EQ(doc->selectSingleNode("Comprobante"), nullptr);
    EXPECT_EQ(doc->selectSingleNode("cfdi:Comprobante/cartaporte20:Conceptos"), nullptr);
    EXPECT_TRUE(doc->selectNodes("//cfdi:Traslado").empty());
}

TEST(XmlDom, ChildNodesSkipIndentationAndAttributesKeepOrder) {
    auto doc = loaded(Cfdi);
    auto ubicacion = doc->selectSingleNode("//cartaporte20:Ubicacion");
    ASSERT_TRUE(ubicacion);
    // Ubicacion holds indentation text around Domicilio, yet it has exactly one child, so
    // whitespace-only text between elements is not kept as nodes.
    const XmlNodeList children = ubicacion->childNodes();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->baseName(), "Domicilio");

    // The list of attributes includes the namespace declarations and follows source order: two
    // xmlns entries, then Version and Folio, four in all. The base name of "xmlns:cfdi" is the
    // part after the colon.
    const auto attrs = doc->documentElement()->attributes();
    ASSERT_EQ(attrs.size(), 4u);
    EXPECT_EQ(attrs[0].name, "xmlns:cfdi");
    EXPECT_EQ(attrs[0].baseName(), "cfdi");
    EXPECT_EQ(attrs[0].value, "http://www.sat.gob.mx/cfd/3");
    EXPECT_EQ(attrs[3].name, "Folio");
    EXPECT_EQ(attrs[3].value, "A1");
}

TEST(XmlDom, GetAttributeGivesTextOrNull) {
    auto doc = loaded(R"(<a Empty="" Value="12.50"><b>x</b></a>)");
    auto a = doc->documentElement();
    // An attribute's value is always a String Variant, even when it looks like a number, so
    // "12.50" keeps its trailing zero.
    const Variant value = a->getAttribute("Value");
    EXPECT_EQ(value.type(), VarType::String);
    EXPECT_EQ(value.toString(), "12.50");
    // A present but empty attribute gives the empty String, which is a different value from the
    // Null returned for a missing name.
    EXPECT_EQ(a->getAttribute("Empty"), Variant(""));
    EXPECT_TRUE(a->getAttribute("Missing").isNull());
    EXPECT_TRUE(a->getAttribute("value").isNull());  // names are case-sensitive
    // childNodes()[0] is <b>, and its first child is the text node "x". Asking a text node for an
    // attribute gives Null instead of throwing.
    EXPECT_TRUE(a->childNodes()[0]->childNodes()[0]->getAttribute("Value").isNull());  // a text node
}

TEST(XmlDom, MalformedTextIsAParseError) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"unclosed tag", "<a><b></a>"},
        {"unterminated document", "<a>"},
        {"raw < in attribute", R"(<a b="x<y"/>)"},
        {"bare & in attribute", R"(<a b="x & y"/>)"},
        {"bare & in text", "<a>x & y</a>"},
        {"duplicate attribute", R"(<a b="1" b="2"/>)"},
        {"undefined entity", "<a>&nbsp;</a>"},
        {"two root elements", "<a/><b/>"},
        {"text only", "hello"},
        {"empty text", ""},
        {"whitespace only", "  \n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid document is reloaded before each bad text, so the checks below show that a
        // failed load throws away the tree it held before.
        auto doc = loaded(Cfdi);
        EXPECT_FALSE(doc->loadXML(QString::fromUtf8(c.text)));
        const XmlParseError& e = doc->parseError();
        EXPECT_NE(e.errorCode, 0);
        EXPECT_FALSE(e.reason.isEmpty());
        // A failed load leaves the document empty, not holding the previous content.
        EXPECT_EQ(doc->documentElement(), nullptr);
        EXPECT_EQ(doc->selectSingleNode("//cfdi:Concepto"), nullptr);
        // The check without a tree refuses the same text.
        XmlParseError check;
        EXPECT_FALSE(XmlDocument::CheckWellFormed(QString::fromUtf8(c.text), &check));
        EXPECT_EQ(check.errorCode, e.errorCode);
    }
    EXPECT_TRUE(XmlDocument::CheckWellFormed(QStringLiteral("<a b=\"&amp;\"/>"), nullptr));
}

TEST(XmlDom, ParseErrorGivesLineAndColumnOfTheFirstFault) {
    XmlDocument doc;
    // The fault is the raw '<' inside the attribute value on the second line. Lines count from 1.
    ASSERT_FALSE(doc.loadXML("<a>\n  <b c=\"1<2\"/>\n</a>"));
    EXPECT_EQ(doc.parseError().line, 2);
    EXPECT_GT(doc.parseError().linepos, 0);
    EXPECT_TRUE(doc.parseError().reason.contains("<")) << doc.parseError().reason.toStdString();

    // A later successful load clears the error.
    ASSERT_TRUE(doc.loadXML("<a/>"));
    EXPECT_EQ(doc.parseError().errorCode, 0);
    EXPECT_TRUE(doc.parseError().reason.isEmpty());
}

TEST(XmlDom, UnboundPrefixesAreAccepted) {
    // The stored complement keeps its prefixes without their declarations.
    auto doc = loaded(R"(<cartaporte20:CartaPorte Version="2.0"><cartaporte20:Mercancias/></cartaporte20:CartaPorte>)");
    EXPECT_TRUE(doc->selectSingleNode("cartaporte20:CartaPorte/cartaporte20:Mercancias"));
}

TEST(XmlDom, InvalidPathRaisesARuntimeError) {
    auto doc = loaded(Cfdi);
    auto root = doc->documentElement();
    // Each bad path throws from every entry point: an empty path, a trailing slash, a bracket with
    // no step, an unclosed predicate, and also count(...).
    for (const char* path : {"", "cfdi:Comprobante/", "//[", "count(//cfdi:Concepto)", "cfdi:Comprobante[@Folio='A1'"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(doc->selectSingleNode(path), RuntimeError);
        EXPECT_THROW(doc->selectNodes(path), RuntimeError);
        EXPECT_THROW(root->selectSingleNode(path), RuntimeError);
    }
    try {
        doc->selectNodes("//[");
    } catch (const RuntimeError& e) {
        // The thrown error carries the number reserved for this wrapper's failures. If selectNodes
        // did not throw, this check would simply not run.
        EXPECT_EQ(e.Number(), XmlDomErrorNumber);
    }
}

TEST(XmlDom, SerialisationSpellsDeclarationsAndQuotesPredictably) {
    // The input mixes single and double quotes, runs of spaces, CRLF indentation, and an empty
    // element written with both a start and an end tag.
    auto doc = loaded(
        "<cartaporte20:CartaPorte xmlns:cfdi='urn:cfdi'   xmlns:cartaporte20=\"urn:cp\" Version='2.0'>\r\n"
        "  <cartaporte20:Mercancias NumTotalMercancias='1'></cartaporte20:Mercancias>\r\n"
        "</cartaporte20:CartaPorte>");
    // The output uses double quotes and single spaces between attributes, drops the indentation,
    // and writes the empty element as "/>".
    EXPECT_EQ(doc->xml(),
              "<cartaporte20:CartaPorte xmlns:cfdi=\"urn:cfdi\" xmlns:cartaporte20=\"urn:cp\" Version=\"2.0\">"
              "<cartaporte20:Mercancias NumTotalMercancias=\"1\"/></cartaporte20:CartaPorte>");
    // An attribute node serialises as name="value".
    EXPECT_EQ(doc->selectSingleNode("//@Version")->xml(), "Version=\"2.0\"");

    // A declaration is kept when the text had one, never invented.
    EXPECT_EQ(loaded("<?xml version='1.0' encoding='UTF-8'?><a/>")->xml(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>");
}

TEST(XmlDom, SpecialCharactersSurviveARoundTrip) {
    // The value holds every character that needs care in markup, plus a tab and an accented
    // letter.
    const QString value = QString::fromUtf8("a&b<c>d\"e'f Sí\tg");
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML("<r/>"));
    auto r = doc.documentElement();
    r->setAttribute("Descripcion", value);
    // A number is accepted as a value and written as its text "2".
    r->setAttribute("Orden", 2);
    r->setText("x < y & z > w");

    const QString text = doc.xml();
    // In attributes, '&', '<' and '"' are escaped while '>' and the apostrophe stay literal, and
    // the tab becomes "&#09;". A literal tab in an attribute would be read back as a space under
    // XML's value normalisation. In text, '>' is escaped as well.
    EXPECT_EQ(text, QString::fromUtf8("<r Descripcion=\"a&amp;b&lt;c>d&quot;e'f Sí&#09;g\" Orden=\"2\">"
                                      "x &lt; y &amp; z &gt; w</r>"));

    XmlDocument again;
    ASSERT_TRUE(again.loadXML(text)) << again.parseError().reason.toStdString();
    auto r2 = again.documentElement();
    EXPECT_EQ(r2->getAttribute("Descripcion").toString(), value);
    EXPECT_EQ(r2->getAttribute("Orden").toString(), "2");
    EXPECT_EQ(r2->text(), "x < y & z > w");
    // Reading the output back and writing it again gives the same characters, so escaping is
    // stable across round trips.
    EXPECT_EQ(again.xml(), text);
}

TEST(XmlDom, SetAttributeKeepsPositionOfAnExistingOne) {
    auto doc = loaded(R"(<a x="1" y="2"/>)");
    auto a = doc->documentElement();
    // Setting an existing name replaces its value in place, and a new name is appended after the
    // others.
    a->setAttribute("x", "9");
    a->setAttribute("z", "3");
    EXPECT_EQ(a->xml(), R"(<a x="9" y="2" z="3"/>)");
    // Null has no text form, so it cannot be stored as an attribute value.
    EXPECT_THROW(a->setAttribute("w", Variant::Null()), RuntimeError);
}

TEST(XmlDom, TextConcatenatesDescendants) {
    auto doc = loaded("<a>one<b>two<c>three</c></b><![CDATA[<four>]]><!--not text--></a>");
    // `text()` joins text and CDATA content of all descendants in document order. The comment is
    // left out, and the CDATA content stays unescaped.
    EXPECT_EQ(doc->documentElement()->text(), "onetwothree<four>");
    EXPECT_EQ(doc->selectSingleNode("a/b")->text(), "twothree");
    const XmlNodeList children = doc->documentElement()->childNodes();
    // The four children are a text node, <b>, a CDATA section and a comment. Each non-element node
    // is named by its "#" kind.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->nodeName(), "#text");
    EXPECT_EQ(children[2]->nodeName(), "#cdata-section");
    EXPECT_EQ(children[3]->nodeName(), "#comment");

    // `setText` on <b> replaces all of its content, so the nested <c> is dropped along with "two".
    children[1]->setText("new");
    EXPECT_EQ(doc->xml(), "<a>one<b>new</b><![CDATA[<four>]]><!--not text--></a>");
}

TEST(XmlDom, BuildingADocumentWithCreatedElements) {
    XmlDocument doc;
    auto root = doc.createElement("cartaporte20:CartaPorte");
    auto child = doc.createElement("cartaporte20:Ubicaciones");
    auto leaf = doc.createElement("cartaporte20:Ubicacion");
    root->setAttribute("Version", "2.0");
    // Created elements start detached: they have no parent, and the document has no root until one
    // is appended.
    EXPECT_EQ(root->parentNode(), nullptr);  // not placed yet
    EXPECT_EQ(doc.documentElement(), nullptr);

    // The tree is assembled bottom-up, and the handles keep pointing at the same nodes once those
    // nodes are placed in the document.
    child->appendChild(leaf);
    root->appendChild(child);
    doc.appendChild(root);
    // Handles taken before the placing stay usable afterwards.
    leaf->setAttribute("TipoUbicacion", "Origen");
    EXPECT_EQ(leaf->parentNode()->nodeName(), "cartaporte20:Ubicaciones");
    EXPECT_EQ(doc.xml(),
              "<cartaporte20:CartaPorte Version=\"2.0\"><cartaporte20:Ubicaciones>"
              "<cartaporte20:Ubicacion TipoUbicacion=\"Origen\"/></cartaporte20:Ubicaciones></cartaporte20:CartaPorte>");
    EXPECT_EQ(doc.selectNodes("//cartaporte20:Ubicacion").size(), 1u);

    // The appends are refused in three cases: when the document already has a root, when the node
    // is an ancestor (which would make a cycle), and when the node is an attribute.
    EXPECT_THROW(doc.appendChild(doc.createElement("other")), RuntimeError);  // a second root
    EXPECT_THROW(leaf->appendChild(root), RuntimeError);                      // an ancestor
    EXPECT_THROW(leaf->appendChild(doc.selectSingleNode("//@Version")), RuntimeError);
}

TEST(XmlDom, AppendChildMovesANodeBetweenDocuments) {
    auto source = loaded(R"(<s><item n="1"><sub/></item><item n="2"/></s>)");
    auto target = loaded(R"(<t/>)");
    auto item = source->selectSingleNode("s/item");
    auto sub = item->selectSingleNode("sub");

    // Appending a node that belongs to another document moves it there together with its subtree.
    // It leaves the source document; nothing is copied.
    target->documentElement()->appendChild(item);
    EXPECT_EQ(source->xml(), R"(<s><item n="2"/></s>)");
    EXPECT_EQ(target->xml(), R"(<t><item n="1"><sub/></item></t>)");
    // `sub` was taken from the source before the move and still refers to the moved node, so the
    // edit shows up in the target.
    sub->setAttribute("k", "v");
    EXPECT_EQ(target->xml(), R"(<t><item n="1"><sub k="v"/></item></t>)");

    // The moved handles now keep the target's tree alive, not the source's.
    source.reset();
    target.reset();
    EXPECT_EQ(sub->parentNode()->parentNode()->nodeName(), "t");
    EXPECT_EQ(item->xml(), R"(<item n="1"><sub k="v"/></item>)");
}

TEST(XmlDom, NodesOutliveTheirDocumentAndAReload) {
    XmlNodePtr node;
    {
        auto doc = loaded(R"(<a><b k="v"/></a>)");
        node = doc->selectSingleNode("a/b");
        // The reload replaces the document's tree, yet `node` keeps the old tree alive, parent
        // included.
        ASSERT_TRUE(doc->loadXML("<c/>"));
        EXPECT_EQ(doc->selectSingleNode("a/b"), nullptr);
    }
    EXPECT_EQ(node->getAttribute("k").toString(), "v");
    EXPECT_EQ(node->parentNode()->nodeName(), "a");
}

TEST(XmlDom, SaveAndLoadAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("previsualizacion.xml");

    auto doc = loaded(R"(<cartaporte20:CartaPorte xmlns:cartaporte20="urn:cp" Version="2.0" Nombre="Peña &amp; Cía"/>)");
    // `save` writes UTF-8 with a declaration followed by a newline. Letters with accents are
    // written as they are, and only '&' is escaped.
    doc->save(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<cartaporte20:CartaPorte xmlns:cartaporte20=\"urn:cp\" Version=\"2.0\" "
                                "Nombre=\"Peña &amp; Cía\"/>"));

    XmlDocument back;
    // Loading the saved file and saving it again must not add a second declaration in front of the
    // one that was kept.
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.documentElement()->getAttribute("Nombre").toString(), QString::fromUtf8("Peña & Cía"));
    // The saved declaration is kept on the next save, not doubled.
    back.save(path);
    XmlDocument third;
    ASSERT_TRUE(third.load(path));
    EXPECT_EQ(third.xml(), back.xml());

    EXPECT_THROW(doc->save(dir.filePath("missing/dir/x.xml")), RuntimeError);
}

TEST(XmlDom, LoadReportsUnreadableAndMalformedFiles) {
    QTemporaryDir dir;
    XmlDocument doc;
    EXPECT_FALSE(doc.load(dir.filePath("none.xml")));
    EXPECT_NE(doc.parseError().errorCode, 0);

    // A Latin-1 file read by its declaration; the same bytes as text would be wrong.
    const QString latin = dir.filePath("latin.xml");
    QFile f(latin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split after the hex escape because a hex escape takes every hex digit that
    // follows it, and "a" is one.
    f.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"Pe\xf1" "a\"/>");
    f.close();
    ASSERT_TRUE(doc.load(latin)) << doc.parseError().reason.toStdString();
    EXPECT_EQ(doc.documentElement()->getAttribute("n").toString(), QString::fromUtf8("Peña"));

    const QString bad = dir.filePath("bad.xml");
    QFile g(bad);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("<a>\n<b x=\"1\" x=\"2\"/>\n</a>");
    g.close();
    EXPECT_FALSE(doc.load(bad));
    // A file's error reports the line of the duplicate attribute, and the failed load leaves no
    // root.
    EXPECT_EQ(doc.parseError().line, 2);
    EXPECT_EQ(doc.documentElement(), nullptr);
}

TEST(XmlDom, ADoctypeIsRefusedWithAClearMessage) {
    // Three forms are covered: an internal subset with an entity, an external SYSTEM reference,
    // and a bare DOCTYPE. Every one is refused with its own code and a reason naming DOCTYPE.
    const char* const cases[] = {
        // an internal entity that would otherwise stay as the literal "&co;"
        "<!DOCTYPE a [<!ENTITY co \"Compañía\">]><a n=\"&co;\"/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"http://example.invalid/a.dtd\"><a/>",
        "<!DOCTYPE a><a/>",
    };
    for (const char* text : cases) {
        XmlDocument doc;
        EXPECT_FALSE(doc.loadXML(QString::fromUtf8(text))) << text;
        EXPECT_EQ(doc.parseError().errorCode, XmlDoctypeRefused) << text;
        EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String("DOCTYPE"))) << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.documentElement(), nullptr);
        XmlParseError check;
        // The check without a tree applies the same refusal and gives the same code.
        EXPECT_FALSE(XmlDocument::CheckWellFormed(QString::fromUtf8(text), &check)) << text;
        EXPECT_EQ(check.errorCode, XmlDoctypeRefused);
    }
    // Without the declaration an unknown entity is an error, not text.
    XmlDocument doc;
    // Without a DOCTYPE, an undefined entity fails as an ordinary parse error, with a code other
    // than the DOCTYPE refusal.
    EXPECT_FALSE(doc.loadXML(QStringLiteral("<a n=\"&co;\"/>")));
    EXPECT_NE(doc.parseError().errorCode, XmlDoctypeRefused);
}

TEST(XmlDom, AFileIsReadInTheEncodingItDeclares) {
    struct Case {
        const char* bytes;
        const char* expected;  // UTF-8
    };
    // The cases vary the encoding name's case, the quotes, and a standalone attribute. They also
    // cover a file with no declaration and a byte-order mark placed before the declaration. Each
    // is read as UTF-8 unless it declares another encoding.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"Pe\xf1" "a \x80 \x93" "x\x94\"/>", "Peña € “x”"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"Pe\xf1" "a\"/>", "Peña"},
        {"<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?><a n=\"Pe\xf1" "a\"/>", "Peña"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"Pe\xc3\xb1" "a\"/>", "Peña"},
        {"<a n=\"Pe\xc3\xb1" "a\"/>", "Peña"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"Pe\xc3\xb1" "a\"/>", "Peña"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath("encoded.xml");
        QFile f(path);
        // Each case overwrites the same path, and Truncate makes sure no bytes from a longer
        // previous case remain.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        XmlDocument doc;
        ASSERT_TRUE(doc.load(path)) << c.bytes << ": " << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.documentElement()->getAttribute("n").toString(), QString::fromUtf8(c.expected)) << c.bytes;
    }
    // A name no converter knows is refused in Spanish, with the file's name.
    const QString path = dir.filePath("unknown.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"x-nada-123\"?><a/>");
    f.close();
    XmlDocument doc;
    EXPECT_FALSE(doc.load(path));
    // An unknown encoding name makes the load fail, and the reason quotes both the name and the
    // file's name.
    EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String("x-nada-123"))) << doc.parseError().reason.toStdString();
    EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String("unknown.xml")));
}

// A file declaring a Latin single-byte encoding whose bytes are UTF-8's sequences of
// letters and marks (a program wrote UTF-8 and kept the old declaration) would read as
// mojibake: refused, naming the file, the place, and both readings. The encoding's own
// letters read as it says, even where two of them happen to form a UTF-8 pair ("É”").
TEST(XmlDom, AFileDeclaringALatinEncodingButHoldingUtf8IsRefused) {
    struct Case {
        const char* what;
        const char* bytes;
        // Each case either loads and gives the value in `read`, or is refused and its reason
        // contains `place`.
        const char* read;  // UTF-8 value of n when it loads; nullptr: refused
        const char* place;  // in the reason: line and column, the character and its misreading
    };
    const Case cases[] = {
        {"all of it UTF-8 under windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a n=\"Origen del Baj\xc3\xado\"/>", nullptr,
         "(línea 2, columna 21: «í», que en windows-1252 se leería «Ã\xc2\xad»)"},
        {"under ISO-8859-1, a capital",
         "<?xml version='1.0' encoding='ISO-8859-1'?><a n=\"CAMI\xc3\x93N\"/>", nullptr,
         "columna 54: «Ó», que en ISO-8859-1 se leería «Ã\xc2\x93»)"},
        {"a typographic quote alone",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"\xe2\x80\x9cx\xe2\x80\x9d\"/>", nullptr,
         "«“», que en windows-1252 se leería «â€œ»)"},
        {"windows-1252 letters and then a UTF-8 one",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"Pe\xf1" "a y Baj\xc3\xado\"/>", nullptr,
         "«í», que en windows-1252 se leería «Ã\xc2\xad»)"},
        {"windows-1252 letters only", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"Baj\xedo\"/>",
         "Bajío", nullptr},
        {"a windows-1252 capital before a closing quote",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"JOS\xc9\x94\"/>", "JOSÉ”", nullptr},
    };
    QTemporaryDir dir;
    // The same file name is used for every case, which is why each refusal's reason begins with
    // «Origen.xml».
    const QString path = dir.filePath("Origen.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        XmlDocument doc;
        const bool loaded = doc.load(path);
        const QString reason = doc.parseError().reason;
        // Cases that load only check the value read, then skip the refusal checks with continue.
        if (c.read) {
            ASSERT_TRUE(loaded) << reason.toStdString();
            EXPECT_EQ(doc.documentElement()->getAttribute("n").toString(), QString::fromUtf8(c.read));
            continue;
        }
        EXPECT_FALSE(loaded);
        // The mismatch has its own code, and the refused load leaves no root.
        EXPECT_EQ(doc.parseError().errorCode, XmlEncodingMismatch);
        EXPECT_TRUE(reason.startsWith(QString::fromUtf8("El archivo «Origen.xml» declara la codificación «")))
            << reason.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.place))) << reason.toStdString();
        EXPECT_EQ(doc.documentElement(), nullptr);
    }
}

// Well-formed text is read however long its runs of blanks; a value and a comment have a
// bound of their own, each refused past it with its own reason.
TEST(XmlDom, LongBlanksLoadButALongValueOrCommentDoesNot) {
    // 10,000,000 bytes is exactly the bound. Each "past" case adds one more 'v' and is refused;
    // each "at" case loads.
    const QByteArray atBound(10'000'000, 'v');
    struct Case {
        const char* what;
        QByteArray text;
        int errorCode;  // 0: loaded
    } cases[] = {
        // Past the parser's own bound on what it looks ahead without its "huge" option.
        {"11 million blanks inside a start tag", "<a" + QByteArray(11'000'000, ' ') + "b=\"1\"/>", 0},
        {"a comment at the bound", "<a><!--" + atBound + "--></a>", 0},
        {"a comment past the bound", "<a><!--" + atBound + "v--></a>", XmlCommentTooLarge},
        {"a value at the bound", "<a b=\"" + atBound + "\"/>", 0},
        {"a value past the bound", "<a b=\"" + atBound + "v\"/>", XmlValueTooLarge},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString path = dir.filePath("largo.xml");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k.text);
        f.close();
        XmlDocument doc;
        // `load` must return true exactly when the expected code is 0, and the code must match
        // even on success.
        EXPECT_EQ(doc.load(path), k.errorCode == 0) << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.parseError().errorCode, k.errorCode) << doc.parseError().reason.toStdString();
        // nodeName is checked only when a root exists, so a load that fails against expectation
        // reports failures instead of dereferencing null.
        if (k.errorCode == 0 && doc.documentElement()) { EXPECT_EQ(doc.documentElement()->nodeName(), "a"); }
    }
}

// An element's own text, as the loaded file writes it: blanks, quotes, references, comments,
// CDATA and a namesake nested inside kept; a '>' or "/>" inside a quoted value is no end.
TEST(XmlDom, AnElementsSourceIsItsTextAsLoaded) {
    // Inside the element's quoted values, comment, CDATA and processing instruction there are
    // texts that look like ends or nested starts of p:C. Only the real nested p:C elements count
    // toward finding its end tag.
    const QByteArray inner =
        "<p:C a='x > y' b=\"/>\"  c=\"&amp;&#xE1;\">\n  <!-- <p:C> -->\n  <p:C/><p:C d='1'><![CDATA[</p:C>]]></p:C>\n"
        "  <?pi </p:C>?><p:D>texto &lt;</p:D>\n</p:C>";
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r xmlns:p=\"urn:p\"><p:B/>" + inner + "<p:E/></r>";
    XmlDocument kept;
    // Kept source is asked for before loading. The document `plain`, which never sets it, gives
    // empty source texts.
    kept.setKeepSource(true);
    ASSERT_TRUE(kept.loadFileContent(file, "f.xml"));
    // The root's children are p:B, this p:C and p:E. Index 1 picks the p:C whose text is `inner`.
    const XmlNodePtr c = kept.documentElement()->childNodes().at(1);
    EXPECT_EQ(c->sourceXml(), inner);
    EXPECT_EQ(kept.documentElement()->childNodes().at(0)->sourceXml(), "<p:B/>");
    // Taken, the kept text goes with it.
    EXPECT_EQ(kept.takeSource(*c), inner);
    EXPECT_TRUE(c->sourceXml().isEmpty());
    // A document that keeps no text gives none.
    XmlDocument plain;
    ASSERT_TRUE(plain.loadFileContent(file, "f.xml"));
    EXPECT_TRUE(plain.documentElement()->sourceXml().isEmpty());
    // A start tag read alone.
    const XmlNodePtr tag = XmlDocument::StartTagElement(inner, 0);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getAttribute("a").text(), "x > y");
    EXPECT_EQ(tag->getAttribute("b").text(), "/>");
    EXPECT_TRUE(tag->childNodes().empty());
}

// The bound counts quoted values inside start tags only, whatever pieces the text comes
// in: a comment, a CDATA section or a declaration holds none, a quoted value may hold the
// other quote, '<' and '>', and the element past the bound is named with the line its
// start tag begins on.
TEST(XmlAttributeBound, CountsTheValuesOfStartTagsWhateverThePieces) {
    // A 130-character name is reported cut to its first 100 characters (see the last case).
    const QByteArray longName(130, 'n');
    const struct {
        const char* what;
        QByteArray text;
        bool exceeded;
        QByteArray element;
        qint64 line;
    } cases[] = {
        {"three values", R"(<a x="1" y='2' z="3"/>)", false, {}, 0},
        {"four values", R"(<r><a x="1" y='2' z="3" w="4"/></r>)", true, "a", 1},
        {"values in a comment", R"(<!-- <a x="1" y="2" z="3" w="4"/> --><b/>)", false, {}, 0},
        {"a comment with '>' and '--' short of its end",
         R"(<!-- a -> b --- > <c x="1" y="2" z="3" w="4"/> --><b/>)", false, {}, 0},
        {"values in CDATA", R"(<r><![CDATA[<a x="1" y="2" z="3" w="4"/> ] ]> ]]></r>)", false, {}, 0},
        {"values in the declaration", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" x="?>"?><a/>)", false,
         {}, 0},
        {"quotes and brackets inside values", R"(<a x='">' y="<'" z="/>"/>)", false, {}, 0},
        {"one value past them", R"(<a x='">' y="<'" z="/>" w=""/>)", true, "a", 1},
        {"the line its start tag begins on", "\n\n<p>\ntext\n</p>\n<e\n a='1'\n b='2' c='3' d='4'/>", true, "e", 6},
        {"lines inside values and comments",
         "<r a='1\n2'>\n<!--\n\n-->\n<e a='1' b='2' c='3' d='4'/></r>", true, "e", 6},
        {"a long name, cut", "<" + longName + " a='1' b='2' c='3' d='4'/>", true, longName.left(100), 1},
    };
    // Each case is fed whole, one byte at a time, and in pieces of 7. Quotes, comments and line
    // counts must therefore carry over between calls.
    for (const auto& c : cases)
        for (const qsizetype piece : {c.text.size(), qsizetype(1), qsizetype(7)}) {
            SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
            // The bound here is three values per start tag, so a fourth value exceeds it.
            XmlAttributeBound bound(3);
            bool fed = true;
            for (qsizetype at = 0; at < c.text.size() && fed; at += piece)
                fed = bound.Feed(c.text.constData() + at, qMin(piece, c.text.size() - at));
            EXPECT_EQ(!fed, c.exceeded);
            EXPECT_EQ(bound.Exceeded(), c.exceeded);
            if (!c.exceeded) continue;
            EXPECT_EQ(bound.Element(), c.element);
            EXPECT_EQ(bound.Line(), c.line);
        }
}

// Every refusal of a file's text is told in Spanish, naming what was found and where: the
// bounds every reader applies before any parser, and the parsers' own failures, never their
// English. Namespace declarations are counted and told as such, not as attributes.
TEST(XmlDom, EveryRefusalIsToldInSpanishNamingWhatWasFound) {
    QByteArray attributes, declarations;
    // 1,500 attributes and 1,200 xmlns declarations are both past the limit of 1,000 that the
    // expected sentences quote. Declarations are counted separately from attributes.
    for (int i = 0; i < 1500; ++i) attributes += " a" + QByteArray::number(i) + "=\"x\"";
    for (int i = 0; i < 1200; ++i) declarations += " xmlns:p" + QByteArray::number(i) + "=\"u\"";
    const QByteArray over(10'000'001, 'v');
    QByteArray nested;
    // 101 copies of "<a>" take 303 columns. The 101st starts at column 301, the place the expected
    // sentence gives.
    for (int i = 0; i < 101; ++i) nested += "<a>";
    // The text ends inside an unclosed value of cfdi:Emisor on its second line, 19 characters in,
    // so the end is told as column 20.
    const QByteArray cut = "<cfdi:Comprobante Version=\"3.3\">\n<cfdi:Emisor Rfc=\"AA";
    const struct {
        const char* what;
        QByteArray bytes;
        QString words;  // empty: it loads
    } cases[] = {
        {"empty", "", "el archivo está vacío"},
        {"blanks only", " \n\t", "el archivo está vacío"},
        {"a byte that is not UTF-8", "<a>\n<b n=\"Pe\xD1" "a\"/>\n</a>",
         "el archivo no está en UTF-8: el byte 0xD1 en la línea 2, columna 9, no es UTF-8"},
        {"1,500 attributes", "<r>\n<cfdi:Concepto" + attributes + "/>\n</r>",
         "el elemento 'cfdi:Concepto' (línea 2) tiene 1,500 atributos y un CFDI admite a lo más 1,000"},
        {"1,200 namespace declarations", "<r" + declarations + "/>",
         "el elemento 'r' (línea 1) tiene 1,200 declaraciones de espacio de nombres (xmlns) y un CFDI admite a lo más "
         "1,000"},
        {"a value past the bound", "<r>\n<Domicilio Calle=\"x\" Referencia=\"" + over + "\"/></r>",
         "el atributo 'Referencia' del elemento 'Domicilio' (línea 2) mide 10,000,001 caracteres y un CFDI admite a lo "
         "más 10,000,000"},
        {"six million two-byte characters in a value", "<r n=\"" + QString(6'000'000, QChar(0xF1)).toUtf8() + "\"/>", {}},
        {"a comment past the bound", "<r>\n<!--" + over + "--></r>",
         "el comentario de la línea 2 mide 10,000,001 caracteres y un CFDI admite a lo más 10,000,000"},
        {"a text past the bound", "<r><b>" + over + "</b></r>",
         "el texto del elemento 'b' (línea 1) mide 10,000,001 caracteres y un CFDI admite a lo más 10,000,000"},
        {"nested 101 deep", nested,
         "sus elementos están anidados a más de 100 niveles, y los de un CFDI no pasan de diez (línea 1, columna 301)"},
        {"cut short", cut,
         "el archivo está incompleto: termina en la línea 2, columna 20, sin cerrar el elemento 'cfdi:Emisor'"},
        {"cut inside a two-byte character", "<r>\n<a n=\"Pe\xC3",
         "el archivo está incompleto: termina en la línea 2, columna 9, sin cerrar el elemento 'a'"},
        {"a closing tag of another element", "<a>\n<b></a>\n</b>",
         "una etiqueta de cierre no corresponde al elemento que está abierto (línea 2, columna 8)"},
        {"a bare ampersand", "<a>x & y</a>",
         "tiene un «&» que no empieza una entidad (&...;) bien escrita: escríbalo &amp; (línea 1, columna 7)"},
        {"no XML", "hola", "su contenido no empieza con una etiqueta XML"},
        {"70 MB", QByteArray(70 << 20, ' '), "el archivo mide 70 MB y un CFDI mide a lo más 64 MB"},
        {"a byte past 64 MB", QByteArray((64 << 20) + 1, ' '), "el archivo mide 64.1 MB y un CFDI mide a lo más 64 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        // `loadFileContent` returns true exactly in the cases whose expected words are empty.
        EXPECT_EQ(doc.loadFileContent(c.bytes, "archivo.xml"), c.words.isEmpty());
        EXPECT_EQ(XmlFailureWords(doc.parseError()), c.words) << doc.parseError().reason.toStdString();
        // The viewer's reading of the same bytes, which parses nothing, refuses the same bounds.
        QString text;
        XmlParseError viewed;
        // Only bound failures and the "el archivo no está" sentences are compared with the viewer,
        // since the viewer parses nothing and cannot meet the parsers' own faults.
        if (XmlFailureIsBound(doc.parseError().errorCode) || c.words.startsWith(QString::fromUtf8("el archivo no está"))) {
            // A successful `FileText` is compared as the empty string, matching the cases that
            // load.
            EXPECT_EQ(XmlDocument::FileText(c.bytes, "archivo.xml", &text, &viewed) ? QString() : XmlFailureWords(viewed),
                      c.words);
        }
    }
}

// Each status of the tree's parser has its own Spanish sentence; no code of either parser
// gives a box its English message.
TEST(XmlDom, EveryParserStatusHasSpanishWords) {
    QStringList seen;
    // Each pugixml status from "file not found" to "no document element" is turned into a code by
    // subtracting it from XmlTreeStatusBase. The codes go down as the status goes up.
    for (int s = pugi::status_file_not_found; s <= pugi::status_no_document_element; ++s) {
        SCOPED_TRACE(s);
        const QString words = XmlFailureWords({XmlTreeStatusBase - s, QStringLiteral("English detail"), 3, 4});
        EXPECT_TRUE(words.endsWith(QString::fromUtf8(" (línea 3, columna 4)"))) << words.toStdString();
        // No two statuses may share a sentence, and none may be the one beginning "no está bien
        // formado".
        EXPECT_FALSE(seen.contains(words)) << words.toStdString();
        EXPECT_FALSE(words.startsWith(QString::fromUtf8("no está bien formado"))) << words.toStdString();
        seen << words;
    }
    // Every libxml2 code in this range must have words that are not empty and do not contain the
    // English reason passed in.
    for (int code = XML_ERR_INTERNAL_ERROR; code <= XML_ERR_NAME_TOO_LONG; ++code) {
        const QString words = XmlFailureWords({code, QStringLiteral("English detail"), 0, 0});
        EXPECT_FALSE(words.isEmpty() || words.contains("English")) << code;
    }
}
