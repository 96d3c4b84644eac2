#include "SatSchema.h"

#include "SchemaModel.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlschemas.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace transport {

using namespace schema;

namespace {

// Enumerations longer than this are checked against hash sets instead of the schema.
constexpr int kMaxSchemaEnumeration = 300;

// The schema files as the SAT lays them out, so that the relative imports resolve; the
// base is a name that no file system holds, served from the resources while compiling.
const char* const kBase = "/corvane-sat/";
const char* const kFiles[] = {
    "CartaPorte/CartaPorte20.xsd",
    "catalogos/catCFDI.xsd",
    "catalogos/CartaPorte/catCartaPorte.xsd",
    "catalogos/ComExt/catComExt.xsd",
    "tipoDatos/tdCFDI/tdCFDI.xsd",
};
const char* const kCfdiFile = "3/cfdv33.xsd";

// How the rule checks name the sections of the complement, by element path below the
// root, and which elements stand for an item of the waybill.
struct SectionRow {
    const char* path;
    const char* seccion;
    SchemaItem item;
};
const SectionRow kSections[] = {
    {"", "Encabezado", SchemaItem::None},
    {"Ubicaciones", "Ubicaciones", SchemaItem::None},
    {"Ubicaciones/Ubicacion", "Ubicaciones:Ubicacion", SchemaItem::Ubicacion},
    {"Ubicaciones/Ubicacion/Domicilio", "Ubicaciones:Ubicacion:Domicilio", SchemaItem::None},
    {"Mercancias", "Mercancias", SchemaItem::None},
    {"Mercancias/Mercancia", "Mercancias", SchemaItem::Mercancia},
    {"Mercancias/Mercancia/Pedimentos", "Mercancias", SchemaItem::None},
    {"Mercancias/Mercancia/GuiasIdentificacion", "Mercancias:GuiaIdentificacion", SchemaItem::None},
    {"Mercancias/Mercancia/CantidadTransporta", "Mercancias:CantidadTransporta", SchemaItem::None},
    {"Mercancias/Mercancia/DetalleMercancia", "Mercancias:DetalleMercancia", SchemaItem::None},
    {"Mercancias/Autotransporte", "Autotransporte", SchemaItem::None},
    {"Mercancias/Autotransporte/IdentificacionVehicular", "Autotransporte", SchemaItem::None},
    {"Mercancias/Autotransporte/Seguros", "Autotransporte", SchemaItem::None},
    {"Mercancias/Autotransporte/Remolques", "Autotransporte:Remolques", SchemaItem::None},
    {"Mercancias/Autotransporte/Remolques/Remolque", "Autotransporte:Remolque", SchemaItem::Remolque},
    {"Mercancias/TransporteMaritimo", "TransporteMaritimo", SchemaItem::None},
    {"Mercancias/TransporteMaritimo/Contenedor", "TransporteMaritimo:Contenedores", SchemaItem::ContenedorMaritimo},
    {"Mercancias/TransporteAereo", "TransporteAereo", SchemaItem::None},
    {"Mercancias/TransporteFerroviario", "TransporteFerroviario", SchemaItem::None},
    {"Mercancias/TransporteFerroviario/DerechosDePaso", "TransporteFerroviario:DerechosDePaso", SchemaItem::None},
    {"Mercancias/TransporteFerroviario/Carro", "TransporteFerroviario:Carros", SchemaItem::Carro},
    {"Mercancias/TransporteFerroviario/Carro/Contenedor", "TransporteFerroviario:Carro:Contenedor", SchemaItem::None},
    {"FiguraTransporte", "FigurasTransporte", SchemaItem::None},
    {"FiguraTransporte/TiposFigura", "FiguraTransporte", SchemaItem::Figura},
    {"FiguraTransporte/TiposFigura/PartesTransporte", "FiguraTransporte:PartesTransporte", SchemaItem::None},
    {"FiguraTransporte/TiposFigura/Domicilio", "FiguraTransporte:Domicilio", SchemaItem::None},
};

QByteArray readResource(const char* file) {
    QFile f(QStringLiteral(":/sat/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("No se encontró el esquema del SAT ") + file);
    return f.readAll();
}

QByteArray decodeEntities(QByteArray v) {
    if (!v.contains('&')) return v;
    v.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'");
    static const QRegularExpression charRef(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString s = QString::fromUtf8(v);
    QRegularExpressionMatch m;
    while ((m = charRef.match(s)).hasMatch()) {
        const uint code = m.captured(2).toUInt(nullptr, m.captured(1).isEmpty() ? 10 : 16);
        s.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
    }
    return s.toUtf8().replace("&amp;", "&");
}

// Takes the long enumerations out of a catalogue schema: their codes go into sets (by
// type name) and the returned text declares those types without them, leaving the
// base type and its other facets.
QByteArray extractCatalogues(const QByteArray& bytes, QHash<QString, CodeSet>& sets) {
    // Searched as a plain string view: the catalogues hold some ninety thousand codes, and
    // each search here is a short step to the next mark.
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    const auto find = [&text](std::string_view what, qsizetype from) -> qsizetype {
        const size_t at = text.find(what, size_t(from));
        return at == std::string_view::npos ? -1 : qsizetype(at);
    };
    constexpr std::string_view typeStart = "<xs:simpleType name=\"";
    constexpr std::string_view typeEnd = "</xs:simpleType>";
    constexpr std::string_view enumStart = "<xs:enumeration";
    constexpr std::string_view enumEnd = "</xs:enumeration";
    constexpr std::string_view valueStart = "value=\"";
    QByteArray out;
    out.reserve(bytes.size() / 8);
    qsizetype copied = 0;
    for (qsizetype at = find(typeStart, 0); at >= 0; at = find(typeStart, at + 1)) {
        const qsizetype nameEnd = find("\"", at + qsizetype(typeStart.size()));
        const qsizetype end = find(typeEnd, at);
        if (nameEnd < 0 || end < 0) break;
        const QString name = QString::fromUtf8(text.data() + at + typeStart.size(), nameEnd - at - qsizetype(typeStart.size()));
        // Count first: short enumerations stay in the schema untouched.
        int count = 0;
        for (qsizetype e = find(enumStart, at); e >= 0 && e < end; e = find(enumStart, e + 1)) ++count;
        if (count <= kMaxSchemaEnumeration) continue;
        CodeSet& codes = sets[name];
        codes.reserve(count);
        qsizetype e = find(enumStart, at);
        while (e >= 0 && e < end) {
            const qsizetype tagEnd = find(">", e);
            qsizetype elementEnd = tagEnd + 1;
            if (text[size_t(tagEnd - 1)] != '/') elementEnd = find(">", find(enumEnd, tagEnd)) + 1;
            const qsizetype v = find(valueStart, e);
            if (v >= 0 && v < tagEnd) {
                const qsizetype from = v + qsizetype(valueStart.size());
                const qsizetype close = find("\"", from);
                codes.insert(decodeEntities(QByteArray(text.data() + from, close - from)));
            }
            out.append(text.data() + copied, e - copied);
            copied = elementEnd;
            e = find(enumStart, elementEnd);
        }
    }
    out.append(text.data() + copied, qsizetype(text.size()) - copied);
    return out;
}

// The simple patterns of one schema file taken out of it: where they are (the numbers of
// their pattern elements) and what references named types.
struct PatternExtraction {
    std::deque<PatternCheck>* store = nullptr;  // null: every pattern stays in the schema
    QSet<int> numbers;
    int patterns = 0;
    QSet<QString> restricted;  // types restricted, or used by elements, in the file
    std::vector<std::pair<AttributeInfo*, QString>> typed;  // attributes of a named type
};

// The named types of a data-types file whose only pattern is a simple one, with the
// number of its pattern element.
QHash<QString, std::pair<PatternCheck, int>> namedSimplePatterns(const QByteArray& xsd, PatternExtraction& out) {
    QHash<QString, std::pair<PatternCheck, int>> named;
    RestrictionScanner scanner;
    QString type;
    int depth = 0;
    QXmlStreamReader r(xsd);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 2 && r.name() == QLatin1String("simpleType"))
                type = r.attributes().value(QLatin1String("name")).toString();
        }
        if (scanner.follow(r) && depth == 3 && !type.isEmpty()) {
            PatternCheck p = scanner.found();
            p.owner = type;
            named.insert(type, {p, scanner.foundNumber()});
        }
        if (r.isEndElement()) --depth;
    }
    if (r.hasError()) throw std::runtime_error("El esquema del SAT no se pudo leer");
    out.patterns = scanner.patterns();
    out.restricted = scanner.bases();
    return named;
}

// The element tree of the complement as the schema declares it, with the attributes'
// types and the sections of the rule checks. The simple patterns of its attributes'
// own types are taken out when patterns has a store.
std::unique_ptr<ElementInfo> readElements(const QByteArray& xsd, const QHash<QString, CodeSet>& sets,
                                          const SimpleTypes& types, PatternExtraction& patterns) {
    QHash<QString, const SectionRow*> sections;
    for (const SectionRow& row : kSections) sections.insert(QLatin1String(row.path), &row);
    std::unique_ptr<ElementInfo> root;
    std::vector<ElementInfo*> stack;
    QStringList path;
    RestrictionScanner scanner;
    AttributeInfo* attribute = nullptr;  // the attribute being declared
    ValueRule base;                      // of the restriction of its own type, while one is open
    StatedFacets facets;
    std::vector<std::tuple<ElementInfo*, size_t, QString>> typed;  // attributes of a named type
    QXmlStreamReader r(xsd);
    while (!r.atEnd()) {
        r.readNext();
        if (scanner.follow(r) && attribute && patterns.store) {
            PatternCheck p = scanner.found();
            p.owner = QString::fromUtf8(stack.back()->name + '@' + attribute->name);
            patterns.store->push_back(p);
            attribute->pattern = &patterns.store->back();
            patterns.numbers.insert(scanner.foundNumber());
        }
        if (r.isStartElement() && r.name() == QLatin1String("element")) {
            auto e = std::make_unique<ElementInfo>();
            e->name = r.attributes().value(QLatin1String("name")).toUtf8();
            const auto max = r.attributes().value(QLatin1String("maxOccurs"));
            e->maxOccurs = max.isEmpty() ? 1 : max == QLatin1String("unbounded") ? -1 : max.toInt();
            const QString type = r.attributes().value(QLatin1String("type")).toString();
            if (!type.isEmpty()) patterns.restricted.insert(type.mid(type.indexOf(QLatin1Char(':')) + 1));
            if (!stack.empty()) path << QString::fromUtf8(e->name);
            if (const SectionRow* row = sections.value(path.join(QLatin1Char('/')))) {
                e->seccion = QString::fromUtf8(row->seccion);
                e->item = row->item;
            } else if (!stack.empty()) {
                e->seccion = stack.back()->seccion;
            }
            ElementInfo* raw = e.get();
            if (stack.empty()) root = std::move(e);
            else stack.back()->children.push_back(std::move(e));
            stack.push_back(raw);
        } else if (r.isEndElement() && r.name() == QLatin1String("element")) {
            stack.pop_back();
            if (!path.isEmpty() && !stack.empty()) path.removeLast();
        } else if (r.isStartElement() && r.name() == QLatin1String("attribute") && !stack.empty()) {
            AttributeInfo a;
            a.name = r.attributes().value(QLatin1String("name")).toUtf8();
            const QString type = r.attributes().value(QLatin1String("type")).toString();
            const QString local = type.mid(type.indexOf(QLatin1Char(':')) + 1);
            if (local.startsWith(QLatin1String("c_"))) a.type = local;
            auto set = sets.constFind(a.type);
            if (set != sets.constEnd()) a.codes = &*set;
            stack.back()->attributes.push_back(a);
            attribute = &stack.back()->attributes.back();
            if (!local.isEmpty() && !a.codes) typed.emplace_back(stack.back(), stack.back()->attributes.size() - 1, local);
            // Without a type of its own, read as written (the schema's anySimpleType).
            if (!type.isEmpty()) attribute->rule = types.Rule(type);
        } else if (r.isEndElement() && r.name() == QLatin1String("attribute")) {
            attribute = nullptr;
        } else if (attribute && r.isStartElement() && r.name() == QLatin1String("restriction")) {
            base = types.Rule(r.attributes().value(QLatin1String("base")));
            facets = StatedFacets();
        } else if (attribute && r.isEndElement() && r.name() == QLatin1String("restriction")) {
            attribute->rule = facets.over(base);
        } else if (attribute) {
            facets.follow(r);
        }
    }
    if (r.hasError() || !root) throw std::runtime_error("El esquema del SAT no se pudo leer");
    patterns.patterns = scanner.patterns();
    patterns.restricted += scanner.bases();
    // Now that no vector grows any more.
    for (const auto& [element, index, type] : typed) patterns.typed.emplace_back(&element->attributes[index], type);
    return root;
}

// Each element's lists of the attributes checked outside the schema.
void listChecks(ElementInfo& root) {
    std::vector<ElementInfo*> all{&root};
    while (!all.empty()) {
        ElementInfo* e = all.back();
        all.pop_back();
        for (const AttributeInfo& a : e->attributes) {
            if (a.codes) e->checked.push_back(&a);
            if (a.pattern) e->patterns.push_back(&a);
        }
        for (auto& c : e->children) all.push_back(c.get());
    }
}

// The schema texts served to libxml2 while it compiles.
thread_local const QHash<QByteArray, QByteArray>* tCompiling = nullptr;
xmlExternalEntityLoader gPreviousLoader = nullptr;

xmlParserInputPtr loadEmbedded(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    if (tCompiling && url) {
        const QByteArray u(url);
        for (auto it = tCompiling->constBegin(); it != tCompiling->constEnd(); ++it)
            if (u.endsWith(it.key())) {
                xmlParserInputBufferPtr buf =
                    xmlParserInputBufferCreateMem(it->constData(), int(it->size()), XML_CHAR_ENCODING_NONE);
                if (!buf) return nullptr;
                xmlParserInputPtr in = xmlNewIOInputStream(ctxt, buf, XML_CHAR_ENCODING_NONE);
                if (!in) {
                    xmlFreeParserInputBuffer(buf);
                    return nullptr;
                }
                in->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
                return in;
            }
    }
    return gPreviousLoader ? gPreviousLoader(url, id, ctxt) : nullptr;
}

void silent(void*, const xmlError*) {}

// Compiles the schema `file` of the texts given; a schema that does not compile is an error.
xmlSchemaPtr compile(const QHash<QByteArray, QByteArray>& texts, const char* file) {
    // libxml2 reads the imports through its entity loader: serve them from memory.
    static std::mutex compiling;
    std::lock_guard<std::mutex> lock(compiling);
    gPreviousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(loadEmbedded);
    tCompiling = &texts;
    const QByteArray url = QByteArray(kBase) + file;
    xmlSchemaPtr schema = nullptr;
    xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(url.constData());
    if (ctxt) {
        xmlSchemaSetParserStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(silent), nullptr);
        schema = xmlSchemaParse(ctxt);
        xmlSchemaFreeParserCtxt(ctxt);
    }
    tCompiling = nullptr;
    xmlSetExternalEntityLoader(gPreviousLoader);
    if (!schema) throw std::runtime_error("El esquema del SAT no se pudo compilar");
    return schema;
}

}  // namespace


SatSchema::SatSchema(Patterns where) : d_(std::make_unique<Impl>()) {
    QHash<QByteArray, QByteArray> texts;
    for (const char* file : kFiles) {
        QByteArray text = readResource(file);
        if (QByteArray(file).startsWith("catalogos/")) text = extractCatalogues(text, d_->sets);
        texts.insert(QByteArray("/") + file, text);
    }
    const QByteArray complement = "/CartaPorte/CartaPorte20.xsd";
    const QByteArray dataTypes = "/tipoDatos/tdCFDI/tdCFDI.xsd";
    std::deque<PatternCheck>* store = where == Patterns::Streamed ? &d_->patterns : nullptr;
    PatternExtraction own, types;
    own.store = types.store = store;
    const auto named = namedSimplePatterns(texts.value(dataTypes), types);
    SimpleTypes simpleTypes;
    for (const char* file : kFiles) simpleTypes.Read(texts.value(QByteArray("/") + file));
    d_->root = readElements(texts.value(complement), d_->sets, simpleTypes, own);
    // The CFDI's own elements, for how their attributes are read. Its schema is compiled
    // when a CFDI is first checked, from the texts as the SAT writes them but for the long
    // catalogues (checked from the sets): every pattern stays in it.
    const QByteArray cfdiText = readResource(kCfdiFile);
    PatternExtraction none;
    d_->cfdi = readElements(cfdiText, {}, simpleTypes, none);
    d_->cfdiTexts = texts;
    d_->cfdiTexts.insert(QByteArray("/") + kCfdiFile, cfdiText);
    if (store) {
        // A named type goes out of the schema only when nothing derives from it or uses
        // it for an element: then its attributes are all that check it.
        const QSet<QString> kept = own.restricted + types.restricted;
        QHash<QString, const PatternCheck*> out;
        for (auto it = named.constBegin(); it != named.constEnd(); ++it) {
            if (kept.contains(it.key())) continue;
            store->push_back(it->first);
            out.insert(it.key(), &store->back());
            types.numbers.insert(it->second);
        }
        for (const auto& [attribute, type] : own.typed)
            if (const PatternCheck* p = out.value(type)) attribute->pattern = p;
        texts[complement] = RemovePatterns(texts.value(complement), own.numbers, own.patterns);
        texts[dataTypes] = RemovePatterns(texts.value(dataTypes), types.numbers, types.patterns);
    }
    listChecks(*d_->root);

    d_->schema = compile(texts, kFiles[0]);
}

xmlSchemaPtr SatSchema::Impl::CfdiSchema() {
    std::call_once(cfdiCompiled, [this] {
        cfdiSchema = compile(cfdiTexts, kCfdiFile);
        cfdiTexts.clear();
    });
    return cfdiSchema;
}

SatSchema::~SatSchema() {
    if (d_ && d_->schema) xmlSchemaFree(d_->schema);
    if (d_ && d_->cfdiSchema) xmlSchemaFree(d_->cfdiSchema);
}

const SatSchema& SatSchema::Instance() {
    // Kept for the life of the process; a failed compilation is retried on the next call.
    static std::mutex m;
    static std::unique_ptr<SatSchema> instance;
    std::lock_guard<std::mutex> lock(m);
    if (!instance) instance = Compile(Patterns::Streamed);
    return *instance;
}

std::unique_ptr<SatSchema> SatSchema::Compile(Patterns where) {
    return std::unique_ptr<SatSchema>(new SatSchema(where));
}

SatAttributes SatSchema::Attributes(Document document, const QList<QStringView>& path) const {
    const ElementInfo* e = document == Document::Complement ? d_->root.get() : d_->cfdi.get();
    if (path.isEmpty() || !e || QLatin1StringView(e->name) != path.front()) return SatAttributes();
    for (qsizetype i = 1; i < path.size() && e; ++i) {
        const ElementInfo* next = nullptr;
        for (const auto& c : e->children)
            if (QLatin1StringView(c->name) == path[i]) next = c.get();
        e = next;
    }
    return SatAttributes(e);
}

QList<QPair<QString, int>> SatSchema::CatalogueSets() const {
    QList<QPair<QString, int>> out;
    for (auto it = d_->sets.constBegin(); it != d_->sets.constEnd(); ++it) out.append({it.key(), int(it->size())});
    std::sort(out.begin(), out.end());
    return out;
}

QList<QPair<QString, QString>> SatSchema::StreamedPatterns() const {
    QList<QPair<QString, QString>> out;
    for (const PatternCheck& p : d_->patterns) out.append({p.owner, p.text});
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace transport
