// The two ways events reach a check: a parser reading a text (Check), or the writer
// handing over each element as it writes it (Session), which spares the parse. Either
// way each event goes to the stream of violations first, then to libxml2's validator.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "SchemaStream.h"

namespace transport {

using namespace schema;

namespace {

void silent(void*, const xmlError*) {}

// Nothing may be thrown through libxml2: a failure is kept, stops the parser if there is
// one, and is raised again once libxml2 has returned.
template <class F>
void guarded(Stream& stream, xmlParserCtxtPtr parser, F&& f) {
    if (stream.failed) {
        if (parser) xmlStopParser(parser);
        return;
    }
    try {
        f();
    } catch (...) {
        stream.failed = std::current_exception();
        if (parser) xmlStopParser(parser);
    }
}

void onSchemaError(void* ctx, const xmlError* error) {
    auto* stream = static_cast<Stream*>(ctx);
    guarded(*stream, nullptr, [&] { stream->schemaError(error); });
}

// libxml2's validator on its own: plugged into no parser, its handlers are called here.
class Validator {
public:
    Validator(xmlSchemaPtr schema, Stream& stream) {
        valid_ = xmlSchemaNewValidCtxt(schema);
        if (!valid_) throw std::runtime_error("No se pudo crear el validador del esquema del SAT");
        xmlSchemaSetValidStructuredErrors(valid_, reinterpret_cast<xmlStructuredErrorFunc>(onSchemaError), &stream);
        plug_ = xmlSchemaSAXPlug(valid_, &sax_, &user_);
        if (!plug_) {
            xmlSchemaFreeValidCtxt(valid_);
            throw std::runtime_error("No se pudo conectar el validador del esquema del SAT");
        }
    }
    ~Validator() {
        finish();
        xmlSchemaFreeValidCtxt(valid_);
    }
    Validator(const Validator&) = delete;
    Validator& operator=(const Validator&) = delete;

    void start(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
               const xmlChar** namespaces, int nbAttributes, const xmlChar** attributes) {
        sax_->startElementNs(user_, local, prefix, uri, nbNamespaces, namespaces, nbAttributes, 0, attributes);
    }
    void end(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
        sax_->endElementNs(user_, local, prefix, uri);
    }
    void characters(const xmlChar* ch, int len) { sax_->characters(user_, ch, len); }
    void cdata(const xmlChar* ch, int len) { sax_->cdataBlock(user_, ch, len); }
    void finish() {
        if (plug_) xmlSchemaSAXUnplug(plug_);
        plug_ = nullptr;
    }

private:
    xmlSchemaValidCtxtPtr valid_ = nullptr;
    xmlSchemaSAXPlugPtr plug_ = nullptr;
    xmlSAXHandlerPtr sax_ = nullptr;
    void* user_ = nullptr;
};

// ---- A text, parsed

struct ParseRun {
    ParseRun(const ElementInfo* root, const SchemaItemNamer& namer, xmlSchemaPtr schema)
        : stream(root, namer), validator(schema, stream) {}
    Stream stream;
    Validator validator;
    xmlParserCtxtPtr parser = nullptr;
};

void onStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
             const xmlChar** namespaces, int nbAttributes, int, const xmlChar** attributes) {
    auto* run = static_cast<ParseRun*>(ctx);
    guarded(run->stream, run->parser, [&] {
        run->stream.start(local, prefix, nbAttributes, attributes);
        run->validator.start(local, prefix, uri, nbNamespaces, namespaces, nbAttributes, run->stream.forValidator());
        run->stream.afterStart();
    });
}

void onEnd(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    auto* run = static_cast<ParseRun*>(ctx);
    guarded(run->stream, run->parser, [&] {
        run->validator.end(local, prefix, uri);
        run->stream.end();
    });
}

void onCharacters(void* ctx, const xmlChar* ch, int len) {
    auto* run = static_cast<ParseRun*>(ctx);
    guarded(run->stream, run->parser, [&] { run->validator.characters(ch, len); });
}

void onCdata(void* ctx, const xmlChar* ch, int len) {
    auto* run = static_cast<ParseRun*>(ctx);
    guarded(run->stream, run->parser, [&] { run->validator.cdata(ch, len); });
}

// No tree: only the events the check needs. Characters count as such, white space
// included, so that the parser does not look for ignorable white space.
xmlSAXHandler checkHandler(startElementNsSAX2Func start, endElementNsSAX2Func end, charactersSAXFunc characters,
                           cdataBlockSAXFunc cdata) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = start;
    sax.endElementNs = end;
    sax.characters = characters;
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = cdata;
    // The parser's own messages are read from the context after the parse.
    sax.serror = reinterpret_cast<xmlStructuredErrorFunc>(silent);
    return sax;
}

// What a parse that has ended leaves: the parser's message, or the violations.
void collect(xmlParserCtxtPtr ctxt, ParseRun& run, SchemaCheckResult& result) {
    run.validator.finish();
    result.wellFormed = ctxt->wellFormed;
    if (!result.wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        result.parseError = e && e->message ? QString::fromUtf8(e->message).trimmed()
                                            : QStringLiteral("El texto no es XML bien formado");
        result.parseLine = e ? e->line : 0;
        result.parseCode = e ? e->code : 0;
        result.parseColumn = e ? e->int2 : 0;
    } else {
        result.violations = run.stream.take();
    }
}

// ---- The complement inside a whole document

// Only the complement's own elements reach the check; the parser's depth tells where it ends.
struct WithinRun {
    WithinRun(const ElementInfo* root, const SchemaItemNamer& namer, xmlSchemaPtr schema, const QByteArray& ns,
              const QByteArray& kin)
        : run(root, namer, schema), ns(ns), kin(kin), local(root->name) {}
    ParseRun run;
    QByteArray ns, kin, local;
    // The elements open outside the complement, the root first. The names are the parser's
    // own strings (its dictionary's), which stay while it lives.
    struct Open {
        const xmlChar* local;
        const xmlChar* prefix;
        const xmlChar* uri;
    };
    std::vector<Open> open;
    int depth = 0;   // the parser's, the document's root at 1
    int inside = 0;  // the depth of the complement's root while it is open, else 0
    bool done = false;
    SchemaOutside outside;
};

bool same(const xmlChar* a, const QByteArray& b) { return a && b == reinterpret_cast<const char*>(a); }
bool same(const xmlChar* a, const xmlChar* b) { return a == b || (a && b && xmlStrEqual(a, b)); }

QString written(const WithinRun::Open& e) {
    const QString local = QString::fromUtf8(reinterpret_cast<const char*>(e.local));
    return e.prefix ? QString::fromUtf8(reinterpret_cast<const char*>(e.prefix)) + QLatin1Char(':') + local : local;
}

// The complement a reader takes: root / Complemento / the complement, the first two of the
// root's namespace.
bool isTheComplement(const WithinRun& w, const xmlChar* local, const xmlChar* uri) {
    if (w.done || w.open.size() != 2 || !same(uri, w.ns) || !same(local, w.local)) return false;
    const WithinRun::Open& complemento = w.open[1];
    return same(complemento.local, QByteArrayLiteral("Complemento")) && same(complemento.uri, w.open[0].uri);
}

void noteOutside(WithinRun& w, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    if (!w.outside.element.isEmpty() || !uri ||
        std::strncmp(reinterpret_cast<const char*>(uri), w.kin.constData(), size_t(w.kin.size())) != 0)
        return;
    w.outside.element = written({local, prefix, uri});
    QStringList around;
    for (const WithinRun::Open& e : w.open) around << written(e);
    w.outside.within = around.join(QLatin1Char('/'));
    w.outside.line = xmlSAX2GetLineNumber(w.run.parser);
}

void onStartWithin(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
                   const xmlChar** namespaces, int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
    auto* w = static_cast<WithinRun*>(ctx);
    ++w->depth;
    if (!w->inside) {
        if (!isTheComplement(*w, local, uri)) {
            noteOutside(*w, local, prefix, uri);
            w->open.push_back({local, prefix, uri});
            return;
        }
        w->inside = w->depth;
    }
    onStart(&w->run, local, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
}

void onEndWithin(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    auto* w = static_cast<WithinRun*>(ctx);
    if (w->inside) {
        onEnd(&w->run, local, prefix, uri);
        if (w->depth == w->inside) {
            w->inside = 0;
            w->done = true;
        }
    } else if (!w->open.empty()) {
        w->open.pop_back();
    }
    --w->depth;
}

void onCharactersWithin(void* ctx, const xmlChar* ch, int len) {
    auto* w = static_cast<WithinRun*>(ctx);
    if (w->inside) onCharacters(&w->run, ch, len);
}

void onCdataWithin(void* ctx, const xmlChar* ch, int len) {
    auto* w = static_cast<WithinRun*>(ctx);
    if (w->inside) onCdata(&w->run, ch, len);
}

}  // namespace

SchemaCheckResult SatSchema::Check(const QByteArray& utf8, const SchemaItemNamer& namer) const {
    SchemaCheckResult result;
    ParseRun run(d_->root.get(), namer, d_->schema);
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(utf8.constData(), int(utf8.size()));
    if (!ctxt) throw std::runtime_error("No se pudo crear el analizador de XML");
    // Entities are replaced, so that attribute values reach the schema as the model holds them.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_HUGE);
    xmlSAXHandler sax = checkHandler(onStart, onEnd, onCharacters, onCdata);
    xmlSAXHandlerPtr ownSax = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->userData = &run;
    run.parser = ctxt;
    xmlParseDocument(ctxt);
    collect(ctxt, run, result);
    ctxt->sax = ownSax;
    xmlFreeParserCtxt(ctxt);
    if (run.stream.failed) std::rethrow_exception(run.stream.failed);
    return result;
}

SchemaCheckResult SatSchema::CheckWithin(QIODevice& document, const QByteArray& ns, const QByteArray& kin,
                                         const SchemaItemNamer& namer) const {
    SchemaCheckResult result;
    WithinRun within(d_->root.get(), namer, d_->schema, ns, kin);
    xmlSAXHandler sax = checkHandler(onStartWithin, onEndWithin, onCharactersWithin, onCdataWithin);
    // The first bytes tell the parser the encoding; the declaration's is taken as the file's.
    QByteArray piece = document.read(4);
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &within, piece.constData(), int(piece.size()), nullptr);
    if (!ctxt) throw std::runtime_error("No se pudo crear el analizador de XML");
    // The document has passed the loader's bounds (its size, its values' length): a long
    // run of blanks in a tag or a long comment is no reason to stop here.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_HUGE);
    within.run.parser = ctxt;
    constexpr qint64 kPiece = 256 * 1024;
    while (ctxt->wellFormed && !within.run.stream.failed && !(piece = document.read(kPiece)).isEmpty())
        xmlParseChunk(ctxt, piece.constData(), int(piece.size()), 0);
    xmlParseChunk(ctxt, nullptr, 0, 1);
    collect(ctxt, within.run, result);
    result.outside = within.outside;
    xmlFreeParserCtxt(ctxt);
    if (within.run.stream.failed) std::rethrow_exception(within.run.stream.failed);
    return result;
}

// ---- Elements handed over by the writer

struct SatSchema::Session::State {
    State(const ElementInfo* root, const SchemaItemNamer& namer, xmlSchemaPtr schema)
        : namer(namer), stream(root, this->namer), validator(schema, stream) {}

    // A name as written, with its parts as a parser gives them (NUL-terminated).
    struct Name {
        QByteArray text, local, prefix;
        bool declaration = false;  // "xmlns:p"
        bool defaultNamespace = false;  // "xmlns"
    };
    const Name& intern(QLatin1StringView written);
    const xmlChar* internUri(const char* value, qsizetype size);
    const xmlChar* uriOf(const QByteArray& prefix) const;

    // The names of every session, kept for the process: they are the writer's own literals,
    // the few hundred element and attribute names of the complement, so each session need
    // not split and store them again.
    struct Names {
        std::mutex lock;
        std::deque<Name> names;             // never moves: its texts are handed to libxml2
        PointerMap<const Name*> byPointer;  // the writer's literals (address and length), looked up first
        qsizetype pointers = 0;
        QHash<QByteArray, const Name*> byText;
    };
    static Names& shared();
    PointerMap<const Name*> seen;  // this session's, looked up without the lock

    SchemaItemNamer namer;
    Stream stream;
    Validator validator;
    bool sound = true;
    bool rootSeen = false;
    std::deque<QByteArray> uris;
    QHash<QByteArray, const xmlChar*> uriByText;
    std::vector<std::pair<QByteArray, const xmlChar*>> bindings;  // prefix, namespace, innermost last
    std::vector<size_t> bindingMarks;                             // per open element
    std::vector<const Name*> open;
    std::vector<const Name*> attributeNames;
    std::vector<const xmlChar*> attributes;
    std::vector<const xmlChar*> namespaces;
};

SatSchema::Session::State::Names& SatSchema::Session::State::shared() {
    static Names names;
    return names;
}

const SatSchema::Session::State::Name& SatSchema::Session::State::intern(QLatin1StringView written) {
    const void* size = reinterpret_cast<const void*>(written.size());
    // The same address may hold another text by now: the text decides.
    const auto same = [&written](const Name* n) {
        return std::memcmp(n->text.constData(), written.data(), size_t(written.size())) == 0;
    };
    if (const Name* const* known = seen.find(written.data(), size); known && same(*known)) return **known;
    Names& t = shared();
    const std::lock_guard<std::mutex> guard(t.lock);
    if (const Name* const* known = t.byPointer.find(written.data(), size); known && same(*known)) {
        seen.insert(written.data(), size, *known);
        return **known;
    }
    const QByteArray text = QString(written).toUtf8();
    const Name* name = t.byText.value(text);
    if (!name) {
        const qsizetype colon = text.indexOf(':');
        Name n{text, colon < 0 ? text : text.mid(colon + 1), colon < 0 ? QByteArray() : text.left(colon)};
        n.declaration = n.prefix == "xmlns";
        n.defaultNamespace = text == "xmlns";
        t.names.push_back(n);
        name = &t.names.back();
        t.byText.insert(text, name);
    }
    // A name from a passing buffer would fill the addresses without end: only so many are kept.
    constexpr qsizetype kMaxPointers = 4096;
    if (t.pointers < kMaxPointers) {
        ++t.pointers;
        t.byPointer.insert(written.data(), size, name);
    }
    seen.insert(written.data(), size, name);
    return *name;
}

const xmlChar* SatSchema::Session::State::internUri(const char* value, qsizetype size) {
    const QByteArray text(value, size);
    auto known = uriByText.constFind(text);
    if (known != uriByText.constEnd()) return *known;
    uris.push_back(text);
    const auto* uri = reinterpret_cast<const xmlChar*>(uris.back().constData());
    uriByText.insert(text, uri);
    return uri;
}

const xmlChar* SatSchema::Session::State::uriOf(const QByteArray& prefix) const {
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
        if (it->first == prefix) return it->second;
    return nullptr;
}

SatSchema::Session::Session(std::unique_ptr<State> state) : d_(std::move(state)) {}

SatSchema::Session::~Session() = default;

std::unique_ptr<SatSchema::Session> SatSchema::Begin(const SchemaItemNamer& namer) const {
    return std::unique_ptr<Session>(new Session(std::make_unique<Session::State>(d_->root.get(), namer, d_->schema)));
}

bool SatSchema::Session::Sound() const { return d_->sound; }

void SatSchema::Session::Start(QLatin1StringView name, const SchemaAttribute* attributes, int count) {
    State& s = *d_;
    // A second root, or an element after a fault, is no text a parser would read.
    if (!s.sound || (s.open.empty() && s.rootSeen)) {
        s.sound = false;
        return;
    }
    s.rootSeen = true;
    auto xml = [](const QByteArray& b) { return reinterpret_cast<const xmlChar*>(b.constData()); };
    // The namespace declarations hold for the element's own name and attributes.
    s.bindingMarks.push_back(s.bindings.size());
    s.namespaces.clear();
    s.attributes.clear();
    s.attributeNames.clear();
    bool sound = true;
    for (int i = 0; i < count; ++i) {
        const State::Name* n = &s.intern(attributes[i].name);
        // An attribute twice, or a default namespace (the writer declares prefixes): not as parsed.
        sound = sound && !n->defaultNamespace &&
                std::find(s.attributeNames.begin(), s.attributeNames.end(), n) == s.attributeNames.end();
        s.attributeNames.push_back(n);
        if (!n->declaration) continue;
        const xmlChar* uri = s.internUri(attributes[i].value, attributes[i].size);
        s.bindings.emplace_back(n->local, uri);
        s.namespaces.push_back(xml(n->local));
        s.namespaces.push_back(uri);
    }
    const State::Name& element = s.intern(name);
    const xmlChar* elementUri = s.uriOf(element.prefix);
    sound = sound && (element.prefix.isEmpty() || elementUri);
    for (int i = 0; i < count && sound; ++i) {
        const State::Name& n = *s.attributeNames[size_t(i)];
        if (n.declaration) continue;
        const xmlChar* uri = n.prefix.isEmpty() ? nullptr : s.uriOf(n.prefix);
        sound = n.prefix.isEmpty() || uri;  // an undeclared prefix
        const auto* value = reinterpret_cast<const xmlChar*>(attributes[i].value);
        s.attributes.insert(s.attributes.end(), {xml(n.local), n.prefix.isEmpty() ? nullptr : xml(n.prefix), uri, value,
                                                 value + attributes[i].size});
    }
    if (!sound) {
        s.sound = false;
        return;
    }
    s.open.push_back(&element);
    const int nbAttributes = int(s.attributes.size() / 5);
    s.stream.start(xml(element.local), element.prefix.isEmpty() ? nullptr : xml(element.prefix), nbAttributes,
                   s.attributes.data());
    s.validator.start(xml(element.local), element.prefix.isEmpty() ? nullptr : xml(element.prefix), elementUri,
                      int(s.namespaces.size() / 2), s.namespaces.data(), nbAttributes, s.stream.forValidator());
    s.stream.afterStart();
    if (s.stream.failed) std::rethrow_exception(std::exchange(s.stream.failed, nullptr));
}

void SatSchema::Session::End(QLatin1StringView name) {
    State& s = *d_;
    if (!s.sound) return;
    // An end tag must close the element open last.
    if (s.open.empty() || &s.intern(name) != s.open.back()) {
        s.sound = false;
        return;
    }
    const State::Name& element = *s.open.back();
    auto xml = [](const QByteArray& b) { return reinterpret_cast<const xmlChar*>(b.constData()); };
    s.validator.end(xml(element.local), element.prefix.isEmpty() ? nullptr : xml(element.prefix),
                    s.uriOf(element.prefix));
    s.stream.end();
    s.open.pop_back();
    s.bindings.resize(s.bindingMarks.back());
    s.bindingMarks.pop_back();
    if (s.stream.failed) std::rethrow_exception(std::exchange(s.stream.failed, nullptr));
}

SchemaCheckResult SatSchema::Session::Finish() {
    State& s = *d_;
    if (!s.open.empty() || !s.rootSeen) s.sound = false;
    SchemaCheckResult result;
    s.validator.finish();
    if (s.stream.failed) std::rethrow_exception(std::exchange(s.stream.failed, nullptr));
    result.violations = s.stream.take();
    return result;
}

}  // namespace transport
