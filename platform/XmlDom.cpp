#include "XmlDom.h"
#include "BoundedFile.h"
#include "DatabaseFiles.h"
#include "XmlAttributeBound.h"
#include "XmlBounds.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <QRegularExpression>
#include <iconv.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

static_assert(sizeof(pugi::char_t) == 1, "the DOM expects pugixml's UTF-8 interface");

namespace corvane {

QString Utf8Value(const char* data, qsizetype size) {
    if (!data) return QString();
    if (size < 0) size = qsizetype(std::strlen(data));
    QString out = QString::fromUtf8(data, size);
    if (size >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF &&
        !out.startsWith(QChar(0xFEFF)))
        out.prepend(QChar(0xFEFF));
    return out;
}


// One parsed tree. Besides the document it holds the elements created but not yet placed
// (pugixml has no detached nodes), and the live node handles, so that a node moved into
// another tree can be pointed at its copy there.
struct XmlTree {
    QByteArray text;  // the parsed text, which the tree points into
    QByteArray source;  // the same text as loaded, before the parse wrote into it; kept on request
    pugi::xml_document doc;
    pugi::xml_document pool;
    std::vector<std::weak_ptr<XmlNode>> handles;
    size_t pruneAt = 64;

    static XmlNodePtr wrap(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node,
                           pugi::xml_attribute attr = {});
    static XmlNodePtr append(const std::shared_ptr<XmlTree>& tree, pugi::xml_node parent,
                             const XmlNodePtr& child);
    static XmlNodePtr selectSingle(const std::shared_ptr<XmlTree>& tree, const pugi::xpath_node& context,
                                   const QString& path);
    static XmlNodeList select(const std::shared_ptr<XmlTree>& tree, const pugi::xpath_node& context,
                              const QString& path);
    static XmlNodeList children(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node);

    void prune() {
        handles.erase(std::remove_if(handles.begin(), handles.end(), [](const auto& w) { return w.expired(); }),
                      handles.end());
    }
};

struct XmlNode::Impl {
    std::shared_ptr<XmlTree> tree;
    pugi::xml_node node;       // the node, or the element that owns `attr`
    pugi::xml_attribute attr;  // set when the node is an attribute
};

namespace {

constexpr unsigned ParseFlags = pugi::parse_full;  // without parse_ws_pcdata: whitespace-only text is dropped

[[noreturn]] void domError(const QString& description) { throw RuntimeError(XmlDomErrorNumber, description); }

QByteArray utf8(const QString& s) { return s.toUtf8(); }
QString qstr(const pugi::char_t* s) { return Utf8Value(s); }

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

QString print(pugi::xml_node node) {
    StringWriter w;
    // print() never adds a declaration of its own, unlike xml_document::save().
    node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(w.out);
}

// The escaping pugixml applies to attribute values in double quotes.
QString escapeAttribute(const QString& v) {
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        const char16_t u = c.unicode();
        if (u == '&') out += QLatin1String("&amp;");
        else if (u == '<') out += QLatin1String("&lt;");
        else if (u == '"') out += QLatin1String("&quot;");
        else if (u < 32) out += QStringLiteral("&#%1;").arg(int(u), 2, 10, QLatin1Char('0'));
        else out += c;
    }
    return out;
}

QString localName(const QString& qname) {
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? qname : qname.mid(colon + 1);
}

void appendText(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
        else if (c.type() == pugi::node_element) appendText(c, out);
    }
}

pugi::xpath_query compile(const QString& path) {
    const QByteArray p = utf8(path);
    try {
        pugi::xpath_query q(p.constData());
        if (q.return_type() != pugi::xpath_type_node_set)
            domError(QStringLiteral("The expression does not select nodes: %1").arg(path));
        return q;
    } catch (const pugi::xpath_exception& e) {
        domError(QStringLiteral("Invalid path '%1': %2").arg(path, QString::fromUtf8(e.what())));
    }
}

void mapSubtree(pugi::xml_node from, pugi::xml_node to,
                std::unordered_map<pugi::xml_node_struct*, pugi::xml_node>& nodes,
                std::unordered_map<pugi::xml_attribute_struct*, pugi::xml_attribute>& attrs) {
    nodes[from.internal_object()] = to;
    for (pugi::xml_attribute a = from.first_attribute(), b = to.first_attribute(); a && b;
         a = a.next_attribute(), b = b.next_attribute())
        attrs[a.internal_object()] = b;
    for (pugi::xml_node a = from.first_child(), b = to.first_child(); a && b; a = a.next_sibling(), b = b.next_sibling())
        mapSubtree(a, b, nodes, attrs);
}

void ensureLibxml() {
    static const bool initialised = [] { xmlInitParser(); return true; }();
    (void)initialised;
}

// Line and column of a byte offset in UTF-8 text.
void positionOf(const QByteArray& bytes, qsizetype offset, int* line, int* column) {
    *line = 1;
    *column = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') { ++*line; *column = 1; }
        else if ((bytes[i] & 0xC0) != 0x80) ++*column;
    }
}

// The first fatal error is the cause; libxml2 may report follow-up errors after it. The
// check also keeps the depth it is at and, for a file, the nodes the tree would get.
struct FirstError {
    bool set = false;
    XmlParseError error;
    int depth = 0;
    qint64 nodes = 0;
    qint64 maxNodes = 0;  // 0: not counted
    bool atEnd = false;   // the first error was met at the end of the text
};

#if LIBXML_VERSION >= 21200
void recordError(void* userData, const xmlError* e) {
#else
void recordError(void* userData, xmlErrorPtr e) {
#endif
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = ctxt ? static_cast<FirstError*>(ctxt->_private) : nullptr;
    if (!first || first->set || !e || e->level != XML_ERR_FATAL) return;
    first->set = true;
    const QString message = QString::fromUtf8(e->message ? e->message : "").trimmed();
    // An attribute beyond the parser's length limit shares its number with an unclosed one;
    // only the message tells them apart.
    const bool tooLong = e->code == XML_ERR_ATTRIBUTE_NOT_FINISHED && message.contains(QLatin1String("too long"));
    // A bare "&" (no entity's name after it) is told as such, not as a tag's name missing.
    const bool bareAmpersand = e->code == XML_ERR_NAME_REQUIRED && message.startsWith(QLatin1String("xmlParseEntityRef"));
    first->error = {tooLong ? XmlValueTooLarge : bareAmpersand ? XML_ERR_ENTITYREF_NO_NAME : e->code, message, e->line,
                    e->int2};
    const xmlParserInputPtr in = ctxt->input;
    first->atEnd = in && in->cur && in->end && in->cur >= in->end;
}

// Stops the check with one of the size refusals, at the parser's position.
void refuse(xmlParserCtxtPtr ctxt, int code, const QString& reason) {
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (!first->set) {
        first->set = true;
        first->error = {code, reason, xmlSAX2GetLineNumber(ctxt), xmlSAX2GetColumnNumber(ctxt)};
    }
    xmlStopParser(ctxt);
}

void countNodes(xmlParserCtxtPtr ctxt, qint64 n) {
    auto* first = static_cast<FirstError*>(ctxt->_private);
    first->nodes += n;
    if (first->maxNodes > 0 && first->nodes > first->maxNodes)
        refuse(ctxt, XmlTooManyNodes, QStringLiteral("More than %1 nodes").arg(first->maxNodes));
}

// Depth is checked below the parser's own limit, which it reports as a generic error. (The
// bounds pass before the parse refuses such text already; this stays for any text that
// reaches the parser otherwise.) Values and comments are measured by that pass alone.
void startElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*, int namespaces, const xmlChar**,
                  int attributes, int, const xmlChar**) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (++first->depth > XmlMaxDepth) {
        refuse(ctxt, XmlTooDeep, QStringLiteral("Elements nested deeper than %1 levels").arg(XmlMaxDepth));
        return;
    }
    countNodes(ctxt, 1 + namespaces + attributes);
}

void endElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    --static_cast<FirstError*>(static_cast<xmlParserCtxtPtr>(userData)->_private)->depth;
}

void countText(void* userData, const xmlChar*, int) { countNodes(static_cast<xmlParserCtxtPtr>(userData), 1); }
void countComment(void* userData, const xmlChar*) { countNodes(static_cast<xmlParserCtxtPtr>(userData), 1); }
void countInstruction(void* userData, const xmlChar*, const xmlChar*) {
    countNodes(static_cast<xmlParserCtxtPtr>(userData), 1);
}

// A CFDI never has a DOCTYPE; one could declare entities that the tree would then keep as
// literal text ("&co;"), changing the document's meaning on a round trip.
void refuseDoctype(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (!first->set) {
        first->set = true;
        first->error = {XmlDoctypeRefused,
                        QStringLiteral("El documento XML trae una declaración DOCTYPE y no se acepta: un CFDI nunca la "
                                       "lleva."),
                        xmlSAX2GetLineNumber(ctxt), xmlSAX2GetColumnNumber(ctxt)};
    }
    xmlStopParser(ctxt);
}

// Strict well-formedness check; pugixml alone lets some malformed text through. The
// parser runs with no tree-building callbacks, so nothing but the check is kept in
// memory whatever the size of the text. utf8: the bytes are UTF-8 whatever the
// declaration says (text that arrived as Unicode, or a file already converted).
// maxNodes: the nodes the tree may get (a text may be counted more than once), 0 for any.
bool checkWellFormed(const QByteArray& bytes, bool utf8, XmlParseError* err, qint64 maxNodes = 0) {
    ensureLibxml();
    // The bounds every reader applies, on the bytes before any parser sees them, at a pass's
    // cost: the parsers take minutes over one element of hundreds of thousands of attributes.
    XmlBoundsScan scan;
    if (!CheckXmlBounds(bytes, err, &scan)) {
        err->reason = XmlFailureWords(*err);
        return false;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw std::bad_alloc();
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.serror = recordError;
    sax.internalSubset = refuseDoctype;
    sax.startElementNs = startElement;
    sax.endElementNs = endElement;
    sax.comment = countComment;
    if (maxNodes > 0) {
        sax.characters = sax.cdataBlock = countText;
        sax.processingInstruction = countInstruction;
    }
    *ctxt->sax = sax;
    FirstError first;
    first.maxNodes = maxNodes;
    ctxt->_private = &first;
    // Without the "huge" option libxml2 refuses well-formed text that a CFDI within the file
    // bound may hold (a start tag with millions of blanks) as "Huge input lookup": the bounds
    // that matter are this check's own (the file's size, the depth, the nodes, the length of
    // a value or a comment).
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
    if (utf8) options |= XML_PARSE_IGNORE_ENC;
    // Fed to the parser a piece at a time: reading from memory copies the text whole first,
    // and naming UTF-8 as its encoding converts that into a second copy, each as large as the
    // text (a start tag of millions of blanks is a file's worth). Text that is UTF-8 is read
    // with no encoding named, its declaration's ignored: UTF-8 is the parser's own.
    struct Pieces {
        const char* at;
        qsizetype left;
    } pieces{bytes.constData(), bytes.size()};
    const auto read = [](void* context, char* buffer, int len) -> int {
        auto* p = static_cast<Pieces*>(context);
        const int n = int(std::min<qsizetype>(len, p->left));
        std::memcpy(buffer, p->at, size_t(n));
        p->at += n;
        p->left -= n;
        return n;
    };
    xmlDocPtr doc = xmlCtxtReadIO(ctxt, read, nullptr, &pieces, nullptr, nullptr, options);
    const bool ok = ctxt->wellFormed && !first.set;
    if (!ok) {
        const xmlError* last = xmlCtxtGetLastError(ctxt);
        if (first.set)
            *err = first.error;
        else if (last && last->code != 0)
            *err = {last->code, QString::fromUtf8(last->message ? last->message : "").trimmed(), last->line, last->int2};
        else
            *err = {XML_ERR_INTERNAL_ERROR, QStringLiteral("The document is not well-formed"), 0, 0};
        // The text is not blank (see above): no element starts where one must, so it is no XML.
        if (err->errorCode == XML_ERR_DOCUMENT_EMPTY) err->errorCode = XmlNotXml;
        // Refused where it ends with an element open: cut short, whatever the parser calls it.
        else if (first.set && first.atEnd && scan.endsInside && !XmlFailureIsBound(err->errorCode) &&
                 err->errorCode != XML_ERR_TAG_NAME_MISMATCH) {
            err->errorCode = XmlIncomplete;
            err->element = scan.openElement;
            XmlEndPosition(bytes, &err->line, &err->linepos);
        }
    }
    if (doc) xmlFreeDoc(doc);  // none is built; kept in case a handler ever makes one
    xmlFreeParserCtxt(ctxt);
    return ok;
}

// The encoding a file's XML declaration names; empty when it has none or the file starts
// with a byte-order mark (which the parsers read themselves).
QByteArray declaredEncoding(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return {};
    if (!bytes.startsWith("<?xml")) return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0) return {};
    static const QRegularExpression re(QStringLiteral(R"(\sencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    const auto m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

bool isUtf(const QByteArray& encoding) {
    const QByteArray e = encoding.toUpper();
    return e.isEmpty() || e == "UTF-8" || e == "UTF8" || e.startsWith("UTF-16") || e == "US-ASCII" || e == "ASCII";
}

// Text of another encoding as UTF-8; false when the encoding is unknown or the bytes do
// not belong to it.
bool toUtf8(const QByteArray& bytes, const QByteArray& encoding, QByteArray* out) {
    iconv_t cd = iconv_open("UTF-8", encoding.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out->resize(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = out->data();
    size_t outLeft = static_cast<size_t>(out->size());
    const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    out->resize(out->size() - static_cast<qsizetype>(outLeft));
    return true;
}

// A file that declares a Latin single-byte encoding (windows-1252, ISO-8859-1, ...) but
// holds UTF-8 would be read as mojibake: "Bajío" written in UTF-8 reads "BajÃ­o". UTF-8
// writes the accented letters and signs as a lead byte 0xC2 or 0xC3 followed by one of
// 0x80-0xBF (in those encodings "Â" or "Ã" and a symbol), and the typographic marks as
// 0xE2 followed by two such bytes ("â€"): pairs a genuine text in those encodings almost
// never holds, while its own letters ("í" as 0xED before a plain letter) never form them.
// Where such a sequence is found the file says two things, and neither reading is sure.
struct EncodingClash {
    qsizetype offset = -1;
    qsizetype length = 0;
};

bool continuation(char c) { return (uchar(c) & 0xC0) == 0x80; }

EncodingClash utf8Clash(const QByteArray& bytes, const QByteArray& encoding) {
    // Only an encoding that reads UTF-8's "á" as the two characters "Ã¡" makes that mojibake.
    QByteArray probe;
    if (!toUtf8(QByteArrayLiteral("\xC3\xA1"), encoding, &probe) || probe != QByteArrayLiteral("\xC3\x83\xC2\xA1"))
        return {};
    const char* b = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const uchar c = uchar(b[i]);
        if ((c == 0xC2 || c == 0xC3) && continuation(b[i + 1])) return {i, 2};
        if (c == 0xE2 && i + 2 < n && continuation(b[i + 1]) && continuation(b[i + 2])) return {i, 3};
    }
    return {};
}

}  // namespace

// ---- XmlTree

XmlNodePtr XmlTree::wrap(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node, pugi::xml_attribute attr) {
    if (!node) return nullptr;
    auto impl = std::make_unique<XmlNode::Impl>();
    impl->tree = tree;
    impl->node = node;
    impl->attr = attr;
    auto n = std::make_shared<XmlNode>(XmlNode::Token{}, std::move(impl));
    if (tree->handles.size() >= tree->pruneAt) {
        tree->prune();
        tree->pruneAt = std::max<size_t>(64, tree->handles.size() * 2);
    }
    tree->handles.push_back(n);
    return n;
}

XmlNodePtr XmlTree::append(const std::shared_ptr<XmlTree>& tree, pugi::xml_node parent, const XmlNodePtr& child) {
    if (!child) domError(QStringLiteral("No node to append"));
    XmlNode::Impl& c = *child->d_;
    if (c.attr) domError(QStringLiteral("An attribute cannot be appended as a child"));
    if (c.node.type() == pugi::node_document) domError(QStringLiteral("A document cannot be appended as a child"));
    if (parent.type() == pugi::node_document && c.node.type() == pugi::node_element) {
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element && n != c.node)
                domError(QStringLiteral("Only one top level element is allowed in an XML document"));
    }

    if (parent.root() == c.node.root()) {
        // Same pugixml document: a real move, every handle stays valid.
        if (!parent.append_move(c.node))
            domError(QStringLiteral("The node cannot be inserted here (it is the parent or one of its ancestors)"));
        return child;
    }

    // Another document: copy, point the handles of the moved subtree at the copy, drop the original.
    pugi::xml_node copy = parent.append_copy(c.node);
    if (!copy) domError(QStringLiteral("The node cannot be inserted here"));
    std::unordered_map<pugi::xml_node_struct*, pugi::xml_node> nodes;
    std::unordered_map<pugi::xml_attribute_struct*, pugi::xml_attribute> attrs;
    mapSubtree(c.node, copy, nodes, attrs);

    pugi::xml_node original = c.node;
    std::shared_ptr<XmlTree> from = c.tree;  // keeps the source alive until the original is removed
    std::vector<std::shared_ptr<XmlNode>> moved;
    for (auto& w : from->handles) {
        auto h = w.lock();
        if (!h) continue;
        auto it = nodes.find(h->d_->node.internal_object());
        if (it == nodes.end()) continue;
        h->d_->node = it->second;
        if (h->d_->attr) h->d_->attr = attrs.at(h->d_->attr.internal_object());
        if (from != tree) {
            h->d_->tree = tree;
            moved.push_back(h);
            w.reset();
        }
    }
    for (auto& h : moved) tree->handles.push_back(h);
    from->prune();
    original.parent().remove_child(original);
    return child;
}

XmlNodePtr XmlTree::selectSingle(const std::shared_ptr<XmlTree>& tree, const pugi::xpath_node& context,
                                 const QString& path) {
    const pugi::xpath_query q = compile(path);
    const pugi::xpath_node r = q.evaluate_node(context);
    if (r.attribute()) return wrap(tree, r.parent(), r.attribute());
    return wrap(tree, r.node());
}

XmlNodeList XmlTree::select(const std::shared_ptr<XmlTree>& tree, const pugi::xpath_node& context,
                            const QString& path) {
    const pugi::xpath_query q = compile(path);
    pugi::xpath_node_set set = q.evaluate_node_set(context);
    set.sort();
    XmlNodeList out;
    out.reserve(set.size());
    for (const pugi::xpath_node& r : set)
        out.push_back(r.attribute() ? wrap(tree, r.parent(), r.attribute()) : wrap(tree, r.node()));
    return out;
}

XmlNodeList XmlTree::children(const std::shared_ptr<XmlTree>& tree, pugi::xml_node node) {
    XmlNodeList out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) out.push_back(wrap(tree, c));
    return out;
}

// ---- XmlAttribute

QString XmlAttribute::baseName() const { return localName(name); }

// ---- XmlNode

XmlNode::XmlNode(Token, std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}
XmlNode::~XmlNode() = default;

bool XmlNode::isElement() const { return !d_->attr && d_->node.type() == pugi::node_element; }
bool XmlNode::isAttribute() const { return static_cast<bool>(d_->attr); }

QString XmlNode::nodeName() const {
    if (d_->attr) return qstr(d_->attr.name());
    switch (d_->node.type()) {
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_comment: return QStringLiteral("#comment");
    case pugi::node_document: return QStringLiteral("#document");
    case pugi::node_doctype: return QStringLiteral("#doctype");
    default: return qstr(d_->node.name());  // elements, processing instructions, the declaration ("xml")
    }
}

QString XmlNode::baseName() const {
    if (!d_->attr && d_->node.type() != pugi::node_element) {
        const pugi::xml_node_type t = d_->node.type();
        return (t == pugi::node_pi || t == pugi::node_declaration) ? nodeName() : QString();
    }
    return localName(nodeName());
}

namespace {

const char* const kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
const char* const kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// The namespace a prefix (empty: the default namespace) stands for at an element, from the
// nearest declaration on it or an ancestor; null when none declares it.
const char* resolvePrefix(pugi::xml_node element, std::string_view prefix) {
    if (prefix == "xml") return kXmlNamespace;
    if (prefix == "xmlns") return kXmlnsNamespace;
    for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent())
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view name = a.name();
            if (!name.starts_with("xmlns")) continue;
            if (prefix.empty() ? name.size() == 5
                               : name.size() == 6 + prefix.size() && name[5] == ':' && name.substr(6) == prefix)
                return a.value();
        }
    return nullptr;
}

std::string_view prefixOf(std::string_view qname) {
    const size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

}  // namespace

QString XmlNode::namespaceURI() const {
    if (d_->attr) {
        const std::string_view name = d_->attr.name();
        if (name == "xmlns") return QString::fromLatin1(kXmlnsNamespace);
        const std::string_view prefix = prefixOf(name);
        return prefix.empty() ? QString() : qstr(resolvePrefix(d_->node, prefix));
    }
    if (d_->node.type() != pugi::node_element) return QString();
    return qstr(resolvePrefix(d_->node, prefixOf(d_->node.name())));
}

bool XmlNode::isElement(const QString& namespaceURI, QLatin1StringView localName) const {
    if (!isElement()) return false;
    const std::string_view name = d_->node.name();
    const std::string_view prefix = prefixOf(name);
    const std::string_view local = prefix.empty() ? name : name.substr(prefix.size() + 1);
    if (local != std::string_view(localName.data(), size_t(localName.size()))) return false;
    const char* ns = resolvePrefix(d_->node, prefix);
    return ns ? namespaceURI == QString::fromUtf8(ns) : namespaceURI.isEmpty();
}

QString XmlNode::text() const {
    if (d_->attr) return qstr(d_->attr.value());
    switch (d_->node.type()) {
    case pugi::node_element:
    case pugi::node_document: {
        std::string out;
        appendText(d_->node, out);
        return QString::fromStdString(out);
    }
    default: return qstr(d_->node.value());
    }
}

void XmlNode::setText(const QString& text) {
    const QByteArray t = utf8(text);
    if (d_->attr) {
        d_->attr.set_value(t.constData());
        return;
    }
    switch (d_->node.type()) {
    case pugi::node_element:
        while (pugi::xml_node c = d_->node.first_child()) d_->node.remove_child(c);
        if (!t.isEmpty()) d_->node.append_child(pugi::node_pcdata).set_value(t.constData());
        return;
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
        d_->node.set_value(t.constData());
        return;
    default:
        domError(QStringLiteral("The text of this node cannot be set"));
    }
}

QString XmlNode::xml() const {
    if (d_->attr)
        return qstr(d_->attr.name()) + QLatin1String("=\"") + escapeAttribute(qstr(d_->attr.value())) +
               QLatin1Char('"');
    return print(d_->node);
}

namespace {

// The '>' that closes the tag that begins at `i`: the first one outside a quoted value; -1
// when the text ends first.
qsizetype tagClose(QByteArrayView t, qsizetype i) {
    char quote = 0;
    for (qsizetype j = i + 1; j < t.size(); ++j) {
        const char c = t[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return j;
        }
    }
    return -1;
}

// One past the '>' that ends the element whose start tag begins at `start` of well-formed
// text; -1 when the text ends first.
qsizetype elementEnd(QByteArrayView t, qsizetype start) {
    int depth = 0;
    qsizetype i = start;
    const auto past = [&](qsizetype from, const char* mark) {
        const qsizetype at = t.indexOf(QByteArrayView(mark), from);
        return at < 0 ? qsizetype(-1) : at + qsizetype(qstrlen(mark));
    };
    while (i >= 0 && i < t.size()) {
        if (t[i] != '<') {
            i = t.indexOf('<', i);
            continue;
        }
        const QByteArrayView rest = t.sliced(i);
        if (rest.startsWith("<!--")) {
            i = past(i + 4, "-->");
        } else if (rest.startsWith("<![CDATA[")) {
            i = past(i + 9, "]]>");
        } else if (rest.startsWith("<?")) {
            i = past(i + 2, "?>");
        } else if (rest.startsWith("</")) {
            i = past(i + 2, ">");
            if (--depth == 0) return i;
        } else {
            const qsizetype j = tagClose(t, i);
            if (j < 0) return -1;
            i = j + 1;
            if (t[j - 1] != '/') ++depth;
            else if (depth == 0) return i;
        }
    }
    return -1;
}

}  // namespace

QByteArray XmlDocument::StartTag(QByteArrayView text, qsizetype at) {
    if (at < 0 || at >= text.size() || text[at] != '<') return QByteArray();
    const qsizetype end = tagClose(text, at);
    return end < 0 ? QByteArray() : text.sliced(at, end + 1 - at).toByteArray();
}

XmlNodePtr XmlDocument::StartTagElement(QByteArrayView text, qsizetype at) {
    if (at < 0 || at >= text.size() || text[at] != '<') return nullptr;
    const qsizetype end = tagClose(text, at);
    if (end < 0) return nullptr;
    // The tag made empty and parsed as the UTF-8 it is, one copy of it: a tag of a file may
    // be millions of blanks long, and a round trip through UTF-16 takes five times its size.
    const QByteArrayView open = text.sliced(at, end - at);  // up to its '>'
    const bool empty = open.endsWith('/');
    QByteArray tag;
    tag.reserve(open.size() + (empty ? 1 : 2));
    tag.append(open);
    tag.append(empty ? ">" : "/>");
    XmlDocument dom;
    if (!dom.parse(std::move(tag), true)) return nullptr;
    return dom.documentElement();  // the node keeps its tree
}

QByteArray XmlDocument::takeSource(const XmlNode& element) {
    qsizetype start = 0, end = 0;
    if (element.d_->tree != tree_ || !element.sourceRange(&start, &end)) {
        tree_->source = QByteArray();
        return QByteArray();
    }
    QByteArray text = std::move(tree_->source);
    tree_->source = QByteArray();
    text.truncate(end);
    text.remove(0, start);
    return text;
}

QByteArray XmlNode::sourceXml() const {
    qsizetype start = 0, end = 0;
    return sourceRange(&start, &end) ? d_->tree->source.mid(start, end - start) : QByteArray();
}

bool XmlNode::sourceRange(qsizetype* start, qsizetype* end) const {
    if (d_->attr || d_->node.type() != pugi::node_element || d_->tree->source.isEmpty()) return false;
    // Where the parse found the element's name, in the text as it was loaded.
    const ptrdiff_t name = d_->node.offset_debug();
    const QByteArray& t = d_->tree->source;
    // (A text the parse converted first, UTF-16, has other offsets: its name is not there.)
    const QByteArrayView written(d_->node.name());
    if (name < 1 || name + written.size() > t.size() || t[qsizetype(name) - 1] != '<' ||
        QByteArrayView(t).sliced(qsizetype(name), written.size()) != written)
        return false;
    *start = qsizetype(name) - 1;
    *end = elementEnd(t, *start);
    return *end >= 0;
}

Variant XmlNode::getAttribute(const QString& name) const {
    if (!isElement()) return Variant::Null();
    const QByteArray n = utf8(name);
    const pugi::xml_attribute a = d_->node.attribute(n.constData());
    if (!a) return Variant::Null();
    return Variant(qstr(a.value()));
}

void XmlNode::setAttribute(const QString& name, const Variant& value) {
    if (!isElement()) domError(QStringLiteral("Attributes can only be set on an element"));
    if (name.isEmpty()) domError(QStringLiteral("An attribute needs a name"));
    const QByteArray n = utf8(name);
    const QByteArray v = utf8(value.toString());
    pugi::xml_attribute a = d_->node.attribute(n.constData());
    if (!a) a = d_->node.append_attribute(n.constData());
    a.set_value(v.constData());
}

std::vector<XmlAttribute> XmlNode::attributes() const {
    std::vector<XmlAttribute> out;
    if (!isElement()) return out;
    for (pugi::xml_attribute a = d_->node.first_attribute(); a; a = a.next_attribute())
        out.push_back({qstr(a.name()), qstr(a.value())});
    return out;
}

bool XmlNode::isSameNode(const XmlNode& other) const {
    return d_->node == other.d_->node && d_->attr == other.d_->attr;
}

std::vector<QByteArrayView> XmlNode::rawAncestry(int most) const {
    std::vector<QByteArrayView> out;
    if (d_->attr) return out;
    for (pugi::xml_node n = d_->node; n && n.type() == pugi::node_element && int(out.size()) < most; n = n.parent())
        out.emplace_back(n.name());
    return out;
}

QByteArrayView XmlNode::rawName() const {
    return QByteArrayView(d_->attr ? d_->attr.name() : d_->node.name());
}

std::vector<std::pair<QByteArrayView, QByteArrayView>> XmlNode::rawAttributes() const {
    std::vector<std::pair<QByteArrayView, QByteArrayView>> out;
    if (!isElement()) return out;
    for (pugi::xml_attribute a = d_->node.first_attribute(); a; a = a.next_attribute())
        out.emplace_back(QByteArrayView(a.name()), QByteArrayView(a.value()));
    return out;
}

XmlNodePtr XmlNode::selectSingleNode(const QString& path) const {
    const pugi::xpath_node ctx = d_->attr ? pugi::xpath_node(d_->attr, d_->node) : pugi::xpath_node(d_->node);
    return XmlTree::selectSingle(d_->tree, ctx, path);
}

XmlNodeList XmlNode::selectNodes(const QString& path) const {
    const pugi::xpath_node ctx = d_->attr ? pugi::xpath_node(d_->attr, d_->node) : pugi::xpath_node(d_->node);
    return XmlTree::select(d_->tree, ctx, path);
}

XmlNodeList XmlNode::childNodes() const {
    if (d_->attr) return {};
    return XmlTree::children(d_->tree, d_->node);
}

XmlNodePtr XmlNode::parentNode() const {
    if (d_->attr) return nullptr;
    const pugi::xml_node p = d_->node.parent();
    if (!p || p == d_->tree->pool) return nullptr;
    return XmlTree::wrap(d_->tree, p);
}

XmlNodePtr XmlNode::appendChild(const XmlNodePtr& child) {
    if (d_->attr || (d_->node.type() != pugi::node_element && d_->node.type() != pugi::node_document))
        domError(QStringLiteral("This node cannot have children"));
    return XmlTree::append(d_->tree, d_->node, child);
}

// ---- XmlDocument

XmlDocument::XmlDocument() : tree_(std::make_shared<XmlTree>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::parse(QByteArray bytes, bool fromText, qint64 maxNodes) {
    // A fresh tree: nodes handed out before keep the old content instead of dangling.
    tree_ = std::make_shared<XmlTree>();
    error_ = {};
    if (!checkWellFormed(bytes, fromText, &error_, maxNodes)) return false;
    // Parsed in place: the tree points into the text it keeps, so a large file is held
    // once, not twice. (pugixml reads only UTF-8 and UTF-16; a file in another encoding
    // arrives converted.)
    // The copy is made when the parse first writes into the text.
    if (keepSource_) tree_->source = bytes;
    tree_->text = std::move(bytes);
    const pugi::xml_parse_result r = tree_->doc.load_buffer_inplace(
        tree_->text.data(), static_cast<size_t>(tree_->text.size()), ParseFlags,
        fromText ? pugi::encoding_utf8 : pugi::encoding_auto);
    if (!r) {
        error_.errorCode = XmlTreeStatusBase - int(r.status);
        error_.reason = QString::fromUtf8(r.description());
        positionOf(tree_->text, static_cast<qsizetype>(r.offset), &error_.line, &error_.linepos);
        tree_ = std::make_shared<XmlTree>();
        return false;
    }
    return true;
}

bool XmlDocument::loadXML(const QString& text) { return parse(utf8(text), true); }

bool XmlDocument::CheckWellFormed(const QString& text, XmlParseError* error) {
    XmlParseError ignored;
    return checkWellFormed(utf8(text), true, error ? error : &ignored);
}

bool XmlDocument::load(const QString& path) {
    // Read once, no further than the bound (ReadBoundedFile), never the open database's files.
    FileRead file = ReadBoundedFile(path);
    if (!file.problem.isEmpty()) {
        tree_ = std::make_shared<XmlTree>();
        error_ = file.tooLarge ? XmlParseError{XmlFileTooLarge, QString(), 0, 0, QString(), file.size}
                               : XmlParseError{-1, file.database ? file.problem
                                                                 : QStringLiteral("The file cannot be read: %1").arg(path),
                                               0, 0};
        return false;
    }
    return loadFileContent(std::move(file.content), path);
}

namespace {

// A file's bytes as the text its parsers read, before the bounds: in UTF-8 when it had to be
// converted (`converted`: UTF-16, or a Latin single-byte encoding its declaration names), as
// they are otherwise. False, with `error`, for a file larger than any CFDI, one whose bytes
// are not of the encoding it names, or one whose declaration the text belies.
bool fileText(QByteArray& bytes, const QString& path, XmlParseError* error, bool* converted) {
    *converted = false;
    if (bytes.size() > XmlMaxFileBytes) {
        *error = {XmlFileTooLarge, QString(), 0, 0, QString(), bytes.size()};
        return false;
    }
    // UTF-16 (its byte-order mark says so) is read as the same text in UTF-8, which the bounds
    // pass and both parsers then take as such.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QByteArray out;
        if (!toUtf8(bytes, "UTF-16", &out)) {
            *error = {XML_ERR_INVALID_ENCODING, QString(), 1, 1};
            return false;
        }
        bytes = std::move(out);
        *converted = true;
        return true;
    }
    const QByteArray encoding = declaredEncoding(bytes);
    if (isUtf(encoding)) return true;
    if (const EncodingClash clash = utf8Clash(bytes, encoding); clash.offset >= 0) {
        const QByteArray sequence = bytes.mid(clash.offset, clash.length);
        QByteArray misread;
        toUtf8(sequence, encoding, &misread);
        *error = {XmlEncodingMismatch, {}, 0, 0};
        positionOf(bytes, clash.offset, &error->line, &error->linepos);
        const QString declared = QString::fromLatin1(encoding);
        error->reason = QStringLiteral("El archivo «%1» declara la codificación «%2», pero tiene texto escrito en UTF-8 "
                                       "(línea %3, columna %4: «%5», que en %2 se leería «%6»), y se guardaría otro "
                                       "texto del que muestra: corrija su declaración (encoding=\"UTF-8\") o guárdelo "
                                       "todo en %2")
                            .arg(QFileInfo(path).fileName(), declared)
                            .arg(error->line)
                            .arg(error->linepos)
                            .arg(QString::fromUtf8(sequence), QString::fromUtf8(misread));
        return false;
    }
    // windows-1252, ISO-8859-1, ...: read as what the file says it is.
    QByteArray out;
    if (!toUtf8(bytes, encoding, &out)) {
        *error = {XML_ERR_UNSUPPORTED_ENCODING,
                  QStringLiteral("El archivo %1 declara la codificación «%2», que no se puede leer o no corresponde a "
                                 "su contenido.")
                      .arg(path, QString::fromLatin1(encoding)),
                  1, 1};
        return false;
    }
    bytes = std::move(out);
    *converted = true;
    return true;
}

}  // namespace

bool XmlDocument::loadFileContent(QByteArray bytes, const QString& path) {
    bool converted = false;
    XmlParseError error;
    if (!fileText(bytes, path, &error, &converted)) {
        tree_ = std::make_shared<XmlTree>();
        error_ = std::move(error);
        return false;
    }
    return parse(std::move(bytes), converted, XmlMaxFileNodes);
}

bool XmlDocument::FileText(QByteArray bytes, const QString& path, QString* text, XmlParseError* error) {
    bool converted = false;
    if (!fileText(bytes, path, error, &converted) || !CheckXmlBounds(bytes, error)) return false;
    *text = QString::fromUtf8(bytes);
    return true;
}

void XmlDocument::save(const QString& path) const {
    QString version = QStringLiteral("1.0");
    QString standalone;
    QString body;
    for (pugi::xml_node n = tree_->doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration) {
            if (const char* v = n.attribute("version").value(); *v) version = qstr(v);
            standalone = qstr(n.attribute("standalone").value());
            continue;
        }
        body += print(n);
    }
    QString text = QStringLiteral("<?xml version=\"%1\" encoding=\"UTF-8\"").arg(version);
    if (!standalone.isEmpty()) text += QStringLiteral(" standalone=\"%1\"").arg(standalone);
    text += QLatin1String("?>\n") + body;

    if (DatabaseFiles::OfOpenDatabase(path)) throw RuntimeError(75, DatabaseFiles::Refusal(path, true));
    QFile f(path);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw RuntimeError(75, QStringLiteral("Path/File access error"));
}

QString XmlDocument::xml() const { return print(tree_->doc); }

XmlNodePtr XmlDocument::documentElement() const { return XmlTree::wrap(tree_, tree_->doc.document_element()); }

XmlNodePtr XmlDocument::selectSingleNode(const QString& path) const {
    return XmlTree::selectSingle(tree_, pugi::xpath_node(tree_->doc), path);
}

XmlNodeList XmlDocument::selectNodes(const QString& path) const {
    return XmlTree::select(tree_, pugi::xpath_node(tree_->doc), path);
}

XmlNodeList XmlDocument::childNodes() const { return XmlTree::children(tree_, tree_->doc); }

XmlNodePtr XmlDocument::createElement(const QString& name) {
    if (name.isEmpty()) domError(QStringLiteral("An element needs a name"));
    const QByteArray n = utf8(name);
    pugi::xml_node e = tree_->pool.append_child(n.constData());
    return XmlTree::wrap(tree_, e);
}

XmlNodePtr XmlDocument::appendChild(const XmlNodePtr& child) { return XmlTree::append(tree_, tree_->doc, child); }

namespace {

// What went wrong, in a user's words, for every error number of libxml2's parser (the codes
// of its own domain, and those of namespaces); the few it gives of one kind share a sentence.
QString whatWentWrong(int code) {
    switch (code) {
        case -1: return QStringLiteral("no se pudo leer el archivo");
        case XML_ERR_DOCUMENT_EMPTY: return QStringLiteral("el archivo está vacío");
        case XmlNotXml:
        case XML_ERR_DOCUMENT_START: return QStringLiteral("su contenido no empieza con una etiqueta XML");
        case XML_ERR_DOCUMENT_END:
        case XML_ERR_EXTRA_CONTENT: return QStringLiteral("hay texto después del final del documento");
        case XML_ERR_NO_MEMORY: return QStringLiteral("no hubo memoria suficiente para leerlo");
        case XML_ERR_INVALID_CHAR:
        case XML_ERR_INVALID_ENCODING: return QStringLiteral("contiene caracteres que no son válidos");
        case XML_ERR_INVALID_HEX_CHARREF:
        case XML_ERR_INVALID_DEC_CHARREF:
        case XML_ERR_INVALID_CHARREF:
        case XML_ERR_CHARREF_AT_EOF:
        case XML_ERR_CHARREF_IN_PROLOG:
        case XML_ERR_CHARREF_IN_EPILOG:
        case XML_ERR_CHARREF_IN_DTD:
            return QStringLiteral("una referencia a un carácter (&#...;) está mal escrita o no es de un carácter válido");
        case XML_ERR_ENTITYREF_AT_EOF:
        case XML_ERR_ENTITYREF_IN_PROLOG:
        case XML_ERR_ENTITYREF_IN_EPILOG:
        case XML_ERR_ENTITYREF_IN_DTD:
        case XML_ERR_ENTITYREF_NO_NAME:
        case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        case XML_ERR_PEREF_AT_EOF:
        case XML_ERR_PEREF_IN_PROLOG:
        case XML_ERR_PEREF_IN_EPILOG:
        case XML_ERR_PEREF_IN_INT_SUBSET:
        case XML_ERR_PEREF_NO_NAME:
        case XML_ERR_PEREF_SEMICOL_MISSING:
            return QStringLiteral("tiene un «&» que no empieza una entidad (&...;) bien escrita: escríbalo &amp;");
        case XML_ERR_UNDECLARED_ENTITY:
        case XML_WAR_UNDECLARED_ENTITY:
        case XML_ERR_UNPARSED_ENTITY:
        case XML_ERR_ENTITY_IS_EXTERNAL:
        case XML_ERR_ENTITY_IS_PARAMETER:
        case XML_ERR_ENTITY_LOOP:
        case XML_ERR_ENTITY_BOUNDARY:
        case XML_ERR_ENTITY_PE_INTERNAL:
        case XML_ERR_ENTITY_NOT_STARTED:
        case XML_ERR_ENTITY_NOT_FINISHED: return QStringLiteral("usa una entidad (&...;) que no está declarada");
        case XML_ERR_UNKNOWN_ENCODING:
        case XML_ERR_UNSUPPORTED_ENCODING:
        case XML_ERR_ENCODING_NAME: return QStringLiteral("declara una codificación que no se puede leer");
        case XML_ERR_STRING_NOT_STARTED:
        case XML_ERR_STRING_NOT_CLOSED:
        case XML_ERR_LT_IN_ATTRIBUTE:
        case XML_ERR_ATTRIBUTE_NOT_STARTED:
        case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        case XML_ERR_LITERAL_NOT_STARTED:
        case XML_ERR_LITERAL_NOT_FINISHED:
        case XML_ERR_VALUE_REQUIRED:
        case XML_ERR_EQUAL_REQUIRED: return QStringLiteral("un atributo está mal escrito (falta una comilla o su valor)");
        case XML_ERR_ATTRIBUTE_REDEFINED:
        case XML_NS_ERR_ATTRIBUTE_REDEFINED: return QStringLiteral("un atributo está repetido en la misma etiqueta");
        case XML_ERR_COMMENT_NOT_FINISHED:
        case XML_ERR_HYPHEN_IN_COMMENT: return QStringLiteral("un comentario (<!-- ... -->) está mal escrito o no se cierra");
        case XML_ERR_PI_NOT_STARTED:
        case XML_ERR_PI_NOT_FINISHED:
        case XML_ERR_RESERVED_XML_NAME:
            return QStringLiteral("una instrucción (<? ... ?>) está mal escrita, o la declaración XML no está al principio");
        case XML_ERR_XMLDECL_NOT_STARTED:
        case XML_ERR_XMLDECL_NOT_FINISHED:
        case XML_ERR_VERSION_MISSING:
        case XML_ERR_UNKNOWN_VERSION:
        case XML_ERR_VERSION_MISMATCH:
        case XML_ERR_STANDALONE_VALUE: return QStringLiteral("la declaración XML (<?xml ... ?>) está mal escrita");
        case XML_ERR_CDATA_NOT_FINISHED: return QStringLiteral("una sección CDATA no se cierra");
        case XmlDoctypeRefused: return QStringLiteral("trae una declaración DOCTYPE, que un CFDI nunca lleva");
        case XML_ERR_NOTATION_NOT_STARTED:
        case XML_ERR_NOTATION_NOT_FINISHED:
        case XML_ERR_NOTATION_PROCESSING:
        case XML_ERR_ATTLIST_NOT_STARTED:
        case XML_ERR_ATTLIST_NOT_FINISHED:
        case XML_ERR_MIXED_NOT_STARTED:
        case XML_ERR_MIXED_NOT_FINISHED:
        case XML_ERR_ELEMCONTENT_NOT_STARTED:
        case XML_ERR_ELEMCONTENT_NOT_FINISHED:
        case XML_ERR_DOCTYPE_NOT_FINISHED:
        case XML_ERR_CONDSEC_NOT_STARTED:
        case XML_ERR_CONDSEC_NOT_FINISHED:
        case XML_ERR_CONDSEC_INVALID:
        case XML_ERR_CONDSEC_INVALID_KEYWORD:
        case XML_ERR_EXT_SUBSET_NOT_FINISHED:
        case XML_ERR_EXT_ENTITY_STANDALONE:
        case XML_ERR_NOT_STANDALONE:
        case XML_ERR_MISPLACED_CDATA_END:
        case XML_ERR_NO_DTD: return QStringLiteral("trae declaraciones de tipo de documento, que un CFDI nunca lleva");
        case XML_ERR_SPACE_REQUIRED:
        case XML_ERR_SEPARATOR_REQUIRED: return QStringLiteral("falta un espacio entre dos partes de una etiqueta");
        case XML_ERR_NAME_REQUIRED:
        case XML_ERR_NMTOKEN_REQUIRED:
        case XML_ERR_NAME_TOO_LONG:
        case XML_ERR_LT_REQUIRED:
        case XML_ERR_GT_REQUIRED:
        case XML_ERR_LTSLASH_REQUIRED:
        case XML_ERR_TAG_NOT_FINISHED: return QStringLiteral("una etiqueta está mal escrita o no se cierra");
        case XML_ERR_TAG_NAME_MISMATCH:
        case XML_ERR_NOT_WELL_BALANCED:
            return QStringLiteral("una etiqueta de cierre no corresponde al elemento que está abierto");
        case XML_ERR_PCDATA_REQUIRED:
        case XML_ERR_URI_REQUIRED:
        case XML_ERR_PUBID_REQUIRED:
        case XML_ERR_INVALID_URI:
        case XML_ERR_URI_FRAGMENT: return QStringLiteral("una declaración está mal escrita");
        case XML_NS_ERR_XML_NAMESPACE:
        case XML_NS_ERR_UNDEFINED_NAMESPACE:
        case XML_NS_ERR_QNAME:
        case XML_NS_ERR_EMPTY:
        case XML_NS_ERR_COLON:
        case XML_ERR_NS_DECL_ERROR:
            return QStringLiteral("un prefijo de espacio de nombres no está declarado o está mal escrito");
        case XML_ERR_USER_STOP:
        case XML_ERR_INTERNAL_ERROR: return QStringLiteral("el lector de XML no pudo terminar de leerlo");
        default: return QStringLiteral("no está bien formado");
    }
}

// The same for the tree's parser, by its status.
QString treeStatusWords(int status) {
    switch (pugi::xml_parse_status(status)) {
        case pugi::status_ok: return QString();
        case pugi::status_file_not_found: return QStringLiteral("no se encontró el archivo");
        case pugi::status_io_error: return QStringLiteral("no se pudo leer el archivo");
        case pugi::status_out_of_memory: return QStringLiteral("no hubo memoria suficiente para leerlo");
        case pugi::status_internal_error: return QStringLiteral("el lector de XML no pudo terminar de leerlo");
        case pugi::status_unrecognized_tag: return QStringLiteral("una etiqueta no es de ninguna clase que XML conozca");
        case pugi::status_bad_pi:
            return QStringLiteral("una instrucción (<? ... ?>) o la declaración XML está mal escrita");
        case pugi::status_bad_comment: return QStringLiteral("un comentario (<!-- ... -->) está mal escrito o no se cierra");
        case pugi::status_bad_cdata: return QStringLiteral("una sección CDATA no se cierra");
        case pugi::status_bad_doctype: return QStringLiteral("una declaración DOCTYPE está mal escrita");
        case pugi::status_bad_pcdata: return QStringLiteral("un texto entre etiquetas está mal escrito");
        case pugi::status_bad_start_element: return QStringLiteral("una etiqueta de inicio está mal escrita o no se cierra");
        case pugi::status_bad_attribute: return QStringLiteral("un atributo está mal escrito (falta una comilla o su valor)");
        case pugi::status_bad_end_element: return QStringLiteral("una etiqueta de cierre está mal escrita");
        case pugi::status_end_element_mismatch:
            return QStringLiteral("una etiqueta de cierre no corresponde al elemento que está abierto");
        case pugi::status_append_invalid_root: return QStringLiteral("no se puede agregar a ese nodo");
        case pugi::status_no_document_element: return QStringLiteral("no tiene ningún elemento");
    }
    return QStringLiteral("no está bien formado");
}

QString thousands(qint64 n) { return QLocale(QLocale::Spanish, QLocale::Mexico).toString(n); }

// Why a text is beyond a bound of what is read, with what was found and where; empty when
// that is not the reason.
QString tooLarge(const XmlParseError& error) {
    const QString limit = thousands(XmlMaxValueChars);
    const QString at = QStringLiteral("(línea %1)").arg(error.line);
    switch (error.errorCode) {
        case XmlFileTooLarge: return FileSizeWords(error.found);
        case XmlTooDeep:
            return QStringLiteral("sus elementos están anidados a más de %1 niveles, y los de un CFDI no pasan de diez")
                .arg(XmlMaxDepth);
        case XmlValueTooLarge:
            if (error.attribute.isEmpty())
                return QStringLiteral("un atributo mide más de %1 caracteres, más de lo que admite un CFDI").arg(limit);
            return QStringLiteral("el atributo '%1' del elemento '%2' %3 mide %4 caracteres y un CFDI admite a lo más %5")
                .arg(error.attribute, error.element, at, thousands(error.found), limit);
        case XmlCommentTooLarge:
            return QStringLiteral("el comentario de la línea %1 mide %2 caracteres y un CFDI admite a lo más %3")
                .arg(error.line)
                .arg(thousands(error.found), limit);
        case XmlTextTooLarge:
            return (error.element.isEmpty() ? QStringLiteral("un texto %1").arg(at)
                                            : QStringLiteral("el texto del elemento '%1' %2").arg(error.element, at)) +
                   QStringLiteral(" mide %1 caracteres y un CFDI admite a lo más %2").arg(thousands(error.found), limit);
        case XmlTooManyNodes:
            return QStringLiteral("tiene más de %1 elementos, atributos y textos, más de los que tiene un CFDI")
                .arg(thousands(XmlMaxFileNodes));
        case XmlTooManyAttributes:
            return QStringLiteral("el elemento '%1' %2 tiene %3 atributos y un CFDI admite a lo más %4")
                .arg(error.element, at, thousands(error.found), thousands(XmlMaxAttributes));
        case XmlTooManyNamespaces:
            return QStringLiteral("el elemento '%1' %2 tiene %3 declaraciones de espacio de nombres (xmlns) y un CFDI "
                                  "admite a lo más %4")
                .arg(error.element, at, thousands(error.found), thousands(XmlMaxAttributes));
        default: return QString();
    }
}

}  // namespace

bool XmlFailureIsBound(int errorCode) {
    switch (errorCode) {
        case XmlFileTooLarge:
        case XmlTooDeep:
        case XmlValueTooLarge:
        case XmlCommentTooLarge:
        case XmlTextTooLarge:
        case XmlTooManyNodes:
        case XmlTooManyAttributes:
        case XmlTooManyNamespaces: return true;
        default: return false;
    }
}

QString XmlFailureWords(const XmlParseError& error) {
    const int code = error.errorCode;
    if (code == 0) return QString();  // nothing went wrong
    if (code == XmlEncodingMismatch) return error.reason;
    if (code == -1 || code == XmlNotXml) return whatWentWrong(code);
    if (code == XmlNotUtf8)
        return QStringLiteral("el archivo no está en UTF-8: el byte 0x%1 en la línea %2, columna %3, no es UTF-8")
            .arg(QString::number(error.found, 16).toUpper().rightJustified(2, QLatin1Char('0')))
            .arg(error.line)
            .arg(error.linepos);
    if (code == XmlIncomplete)
        return QStringLiteral("el archivo está incompleto: termina en la línea %1, columna %2, ")
                   .arg(error.line)
                   .arg(error.linepos) +
               (error.element.isEmpty() ? QStringLiteral("antes de que termine el documento")
                                        : QStringLiteral("sin cerrar el elemento '%1'").arg(error.element));
    QString words = tooLarge(error);
    // A bound's words name where it was found, all but these.
    if (!words.isEmpty() && code != XmlTooDeep && code != XmlTooManyNodes &&
        !(code == XmlValueTooLarge && error.attribute.isEmpty()))
        return words;
    if (words.isEmpty()) words = code <= XmlTreeStatusBase ? treeStatusWords(XmlTreeStatusBase - code) : whatWentWrong(code);
    QString where;
    if (error.line > 0)
        where = error.linepos > 0 ? QStringLiteral(" (línea %1, columna %2)").arg(error.line).arg(error.linepos)
                                  : QStringLiteral(" (línea %1)").arg(error.line);
    return words + where;
}

QString XmlFailureNote(const XmlParseError& error) {
    if (error.errorCode == XmlEncodingMismatch) return QStringLiteral("no se leyó: ") + error.reason;
    if (error.errorCode == -1) return whatWentWrong(-1);
    if (error.errorCode == XmlNotXml) return QStringLiteral("no es un archivo XML ni un CFDI: ") + XmlFailureWords(error);
    if (XmlFailureIsBound(error.errorCode)) return QStringLiteral("no se leyó: ") + XmlFailureWords(error);
    return QStringLiteral("no es un XML válido: ") + XmlFailureWords(error);
}

}  // namespace corvane
