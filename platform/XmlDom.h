#pragma once
// The part of the MSXML 3 document object model the modules use, over pugixml.
//
// Loading: the text must be well-formed XML; libxml2 checks that strictly (as a stream,
// building nothing) before the tree is built, so a raw "<" or a bare "&" in an attribute,
// a duplicate attribute or an unclosed tag fail with a parse error. A document with a
// DOCTYPE declaration is refused, and so is one nested deeper than XmlMaxDepth or with an
// attribute value longer than the parser takes; load() also refuses a file beyond
// XmlMaxFileBytes or XmlMaxFileNodes. A file is read in the encoding its declaration names
// (UTF-8 when it names none; windows-1252 and ISO-8859-1 as such, refused when it holds UTF-8's
// sequences all the same: XmlEncodingMismatch). Namespace prefixes are not checked against their
// declarations. Whitespace-only text between elements is dropped on load, as the original
// object did with its default settings, so the children of an element in an indented file
// are its elements only.
//
// Serialisation (xml()): compact, no indentation and no line breaks added. Every attribute,
// namespace declarations included, is written as it stands in the start tag, in the order
// it was read or set: a blank, the qualified name, '=' and the value between double quotes,
// e.g. <cartaporte20:CartaPorte xmlns:cfdi="http://..." Version="2.0">. In attribute values
// '&', '<' and '"' are written as &amp; &lt; &quot;, tab, CR and LF as &#09; &#13; &#10;, and
// '>' and "'" stay as they are; in text '&', '<' and '>' are escaped. An element without
// children is written <name/>. The XML declaration appears only when the loaded text had one,
// with its attributes as read.
//
// Paths are XPath 1.0. Qualified names match literally, so a path uses the document's own
// prefixes: "cfdi:Comprobante/cfdi:Complemento/cartaporte20:CartaPorte", "//cfdi:Concepto",
// "@Version". A path that is not valid XPath, or that selects no node set, raises a
// run-time error.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "Variant.h"
#include "platform_export.h"

namespace corvane {

// UTF-8 text of a document as a QString, a byte-order mark at its start included:
// QString::fromUtf8 drops one there, and in an attribute's value it is a character of the
// value (the SAT's schema counts it; a message names it).
PLATFORM_EXPORT QString Utf8Value(const char* data, qsizetype size = -1);
inline QString Utf8Value(const QByteArray& bytes) { return Utf8Value(bytes.constData(), bytes.size()); }

class XmlNode;
class XmlDocument;
struct XmlTree;  // the shared tree a document and its nodes refer to
using XmlNodePtr = std::shared_ptr<XmlNode>;
using XmlDocumentPtr = std::shared_ptr<XmlDocument>;
using XmlNodeList = std::vector<XmlNodePtr>;

// Number of the run-time errors the document object raises (E_FAIL as Visual Basic shows it).
inline constexpr int XmlDomErrorNumber = -2147467259;
// parseError().errorCode of a document refused for its DOCTYPE declaration.
inline constexpr int XmlDoctypeRefused = -2;
// parseError().errorCode of a document refused for its size before any tree is built: a
// file larger than XmlMaxFileBytes, elements nested deeper than XmlMaxDepth, an attribute
// value or a comment longer than 10,000,000 bytes, or more nodes (elements, attributes,
// texts, comments) than XmlMaxFileNodes in a file. Blanks inside a tag have no bound of
// their own.
inline constexpr int XmlFileTooLarge = -3;
inline constexpr int XmlTooDeep = -4;
inline constexpr int XmlValueTooLarge = -5;
inline constexpr int XmlTooManyNodes = -6;
inline constexpr int XmlCommentTooLarge = -8;
// parseError().errorCode of a text that is not blank but holds no element where one must
// start (binary data, a document of another kind): it is no XML at all.
inline constexpr int XmlNotXml = -7;
// parseError().errorCode of a file that declares a Latin single-byte encoding (windows-1252,
// ISO-8859-1) but holds text written in UTF-8: read as declared, "Bajío" would be "BajÃ­o".
// The reason names the file and the place, without a closing period.
inline constexpr int XmlEncodingMismatch = -9;
// parseError().errorCode of a document refused, before any parser sees it, for an element
// with more attributes (namespace declarations included) than XmlMaxAttributes
// (XmlAttributeBound.h): the parsers compare each with all those before it, and such a file
// would take minutes. `element` names it, `line` is where its start tag begins.
inline constexpr int XmlTooManyAttributes = -10;
// Refused by the same pass (XmlBounds.h): an element with more namespace declarations than
// XmlMaxAttributes, a text longer than a value may be, a byte that is not UTF-8 (`found` is
// the byte); and a text the parser refused where it ends inside an element (a file cut short:
// `element` names the one left open).
inline constexpr int XmlTooManyNamespaces = -11;
inline constexpr int XmlTextTooLarge = -12;
inline constexpr int XmlNotUtf8 = -13;
inline constexpr int XmlIncomplete = -14;
// parseError().errorCode of a text the tree's parser refused after the check: this less its
// status (pugi::xml_parse_status).
inline constexpr int XmlTreeStatusBase = -100;
// Limits of what load() reads. A CFDI is a few megabytes, nested less than ten deep; these
// keep the memory a hostile file can take to a few hundred megabytes at most.
inline constexpr qint64 XmlMaxFileBytes = qint64(64) << 20;
inline constexpr int XmlMaxDepth = 100;
inline constexpr qint64 XmlMaxFileNodes = 2'000'000;

struct XmlParseError {
    int errorCode = 0;  // 0 after a successful load; libxml2's error number otherwise, -1 when a file cannot be
                        // read, XmlDoctypeRefused for a DOCTYPE
    QString reason;     // the parser's message
    int line = 0;       // 1-based position of the error, 0 when unknown
    int linepos = 0;
    QString element = {};  // the element a bound refuses, as written (XmlTooManyAttributes)
    qint64 found = 0;      // what a bound found: the attributes counted, a value's characters, the file's bytes
    QString attribute = {};  // the attribute whose value a bound refuses
};

// Why a text did not load, in the clerk's words, alike for every reader of a CFDI: what is
// wrong, what was found and where ("el elemento 'cfdi:Concepto' (línea 5) tiene 300,000
// atributos y un CFDI admite a lo más 1,000"), for every code of both parsers, never their
// own English text (`reason`, which no box shows). Of a failure to read the file (-1): "no se
// pudo leer el archivo"; of no failure (code 0), nothing.
PLATFORM_EXPORT QString XmlFailureWords(const XmlParseError& error);
// Whether the failure is one of the bounds of what is read (a file larger or deeper than any
// CFDI, a value, a comment or an element too large, too many nodes), not of its form.
PLATFORM_EXPORT bool XmlFailureIsBound(int errorCode);
// The failure as a note on a file, without naming it: "no es un XML válido: el archivo está
// vacío (línea 1, columna 1)", "no se leyó: tiene más de 2,000,000 elementos…", "no es un
// archivo XML ni un CFDI: …"; a declared encoding that the text belies, as its reason says.
PLATFORM_EXPORT QString XmlFailureNote(const XmlParseError& error);

struct XmlAttribute {
    QString name;   // qualified name as written, e.g. "xmlns:cfdi" or "Version"
    QString value;  // unescaped text
    QString baseName() const;  // the local name: "cfdi" for "xmlns:cfdi"
};

// A node of a document: an element, text, comment, the document itself, or an attribute
// when a path selected one. It keeps the tree it belongs to alive.
class PLATFORM_EXPORT XmlNode : public Object {
public:
    ~XmlNode() override;

    // "#text", "#cdata-section", "#comment", "#document", or the qualified name.
    QString nodeName() const;
    QString baseName() const;  // nodeName without its prefix
    // The namespace of an element's or attribute's prefix, from the nearest declaration on
    // it or an ancestor; an element without prefix takes the default namespace, an attribute
    // without prefix has none. Empty when nothing declares it, and for other nodes.
    QString namespaceURI() const;
    // True for an element of that namespace and local name, whatever prefix it is written with.
    bool isElement(const QString& namespaceURI, QLatin1StringView localName) const;
    bool isElement() const;
    bool isAttribute() const;

    // Concatenated text of all text below the node; an attribute's value.
    QString text() const;
    // Replaces the children by one text node (an attribute: its value).
    void setText(const QString& text);
    QString xml() const;
    // An element as the loaded text writes it, from the '<' of its start tag to the '>' of its
    // end tag, byte for byte (blanks, quotes, references and comments as they stand); empty
    // when its document was not loaded keeping its text (XmlDocument::setKeepSource) or the
    // node is no element read from it.
    QByteArray sourceXml() const;  // UTF-8

    Variant getAttribute(const QString& name) const;  // Null when the element has no such attribute
    void setAttribute(const QString& name, const Variant& value);  // value converted as CStr does
    std::vector<XmlAttribute> attributes() const;  // in document order
    // The element's name and its attributes' names and values as the parsed text holds them
    // (UTF-8, unescaped), valid while its document lives: for reading many values without
    // making a text of each.
    QByteArrayView rawName() const;
    std::vector<std::pair<QByteArrayView, QByteArrayView>> rawAttributes() const;  // in document order
    bool isSameNode(const XmlNode& other) const;  // the same node of the same document
    // The names as written (prefix included) of this element and of each element above it,
    // nearest first, up to the document or `most` of them; valid while the document lives. No
    // node is made of any: a reader asks it of every attribute it reads.
    std::vector<QByteArrayView> rawAncestry(int most) const;

    XmlNodePtr selectSingleNode(const QString& path) const;  // nullptr when nothing matches
    XmlNodeList selectNodes(const QString& path) const;      // in document order

    XmlNodeList childNodes() const;
    XmlNodePtr parentNode() const;  // nullptr for attributes and nodes not in the document
    // Moves `child` (from this or any document) to the end of this node's children; returns it.
    XmlNodePtr appendChild(const XmlNodePtr& child);

private:
    friend class XmlDocument;
    friend struct XmlTree;
    struct Impl;
    struct Token {};
    // Where sourceXml's text lies in the kept text; false when it has none.
    bool sourceRange(qsizetype* start, qsizetype* end) const;

public:
    XmlNode(Token, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> d_;
};

class PLATFORM_EXPORT XmlDocument : public Object {
public:
    XmlDocument();
    ~XmlDocument() override;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    static XmlDocumentPtr create() { return std::make_shared<XmlDocument>(); }

    // Replace the content by the parsed text (or file). On failure the document is empty
    // and parseError() tells why. Nodes taken before keep the previous content.
    bool loadXML(const QString& text);
    // The same strict well-formedness check as loadXML, without building a tree; for
    // callers that only need to know the text parses (error filled when it does not).
    static bool CheckWellFormed(const QString& text, XmlParseError* error);
    bool load(const QString& path);
    // A file's bytes read already, read as load() reads the file (`path` names it in messages).
    bool loadFileContent(QByteArray bytes, const QString& path);
    // A file's bytes as its text, without parsing it: read as load() reads them (its encoding,
    // the size) and within the bounds every reader applies (XmlBounds.h); false, with
    // `error` saying why, otherwise. What a viewer shows of a file is this.
    static bool FileText(QByteArray bytes, const QString& path, QString* text, XmlParseError* error);
    // Whether the next loads keep the loaded text beside the tree, for XmlNode::sourceXml (a
    // copy of it: as much memory again as the text).
    void setKeepSource(bool keep) { keepSource_ = keep; }
    // The element's text as XmlNode::sourceXml gives it, made of the kept text itself, which
    // goes with it (no copy of a large text is made); sourceXml gives nothing from then on.
    QByteArray takeSource(const XmlNode& element);
    // The start tag that begins at `at` of well-formed text, from its '<' to the first '>'
    // outside a quoted value; empty when there is none there.
    static QByteArray StartTag(QByteArrayView text, qsizetype at);
    // The element of that start tag alone, with its attributes and no children (reading a
    // large text's root without parsing it all); null when there is none there.
    static XmlNodePtr StartTagElement(QByteArrayView text, qsizetype at);
    // Writes the document as UTF-8, always starting with <?xml version="1.0" encoding="UTF-8"?>
    // and a line break (a loaded declaration's version and standalone are kept), then the
    // same text as xml(). A file that cannot be written raises a run-time error.
    void save(const QString& path) const;
    QString xml() const;

    const XmlParseError& parseError() const { return error_; }

    XmlNodePtr documentElement() const;  // nullptr when empty
    XmlNodePtr selectSingleNode(const QString& path) const;
    XmlNodeList selectNodes(const QString& path) const;
    XmlNodeList childNodes() const;

    // A new element owned by this document but outside its tree until appended somewhere.
    XmlNodePtr createElement(const QString& name);
    // Appends to the document itself; a second top-level element is an error.
    XmlNodePtr appendChild(const XmlNodePtr& child);

private:
    bool parse(QByteArray bytes, bool fromText, qint64 maxNodes = 0);

    std::shared_ptr<XmlTree> tree_;
    XmlParseError error_;
    bool keepSource_ = false;
};

}  // namespace corvane
