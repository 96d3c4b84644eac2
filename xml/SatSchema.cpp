#include "SatSchema.h"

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

namespace transport {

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

using CodeSet = QSet<QByteArray>;

struct AttributeInfo {
    QByteArray name;
    QString type;               // the SAT type's name ("c_Pais"), empty for a type of its own
    const CodeSet* codes = nullptr;  // the catalogue checked outside the schema, if any
};

struct ElementInfo {
    QByteArray name;
    QString seccion;
    SchemaItem item = SchemaItem::None;
    int maxOccurs = 1;  // -1: unbounded
    std::vector<AttributeInfo> attributes;
    std::vector<const AttributeInfo*> checked;  // those with a catalogue set
    std::vector<std::unique_ptr<ElementInfo>> children;

    const ElementInfo* child(const xmlChar* local) const {
        for (const auto& c : children)
            if (std::strcmp(c->name.constData(), reinterpret_cast<const char*>(local)) == 0) return c.get();
        return nullptr;
    }
    const AttributeInfo* attribute(const QByteArray& attr) const {
        for (const AttributeInfo& a : attributes)
            if (a.name == attr) return &a;
        return nullptr;
    }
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
QByteArray extractCatalogues(const QByteArray& text, QHash<QString, CodeSet>& sets) {
    static const QByteArray typeStart = "<xs:simpleType name=\"";
    static const QByteArray typeEnd = "</xs:simpleType>";
    static const QByteArray enumStart = "<xs:enumeration";
    QByteArray out;
    out.reserve(text.size() / 8);
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(typeStart); at >= 0; at = text.indexOf(typeStart, at + 1)) {
        const qsizetype nameEnd = text.indexOf('"', at + typeStart.size());
        const qsizetype end = text.indexOf(typeEnd, at);
        if (nameEnd < 0 || end < 0) break;
        const QString name = QString::fromUtf8(text.mid(at + typeStart.size(), nameEnd - at - typeStart.size()));
        // Count first: short enumerations stay in the schema untouched.
        int count = 0;
        for (qsizetype e = text.indexOf(enumStart, at); e >= 0 && e < end; e = text.indexOf(enumStart, e + 1)) ++count;
        if (count <= kMaxSchemaEnumeration) continue;
        CodeSet& codes = sets[name];
        codes.reserve(count);
        qsizetype e = text.indexOf(enumStart, at);
        while (e >= 0 && e < end) {
            const qsizetype tagEnd = text.indexOf('>', e);
            qsizetype elementEnd = tagEnd + 1;
            if (text.at(tagEnd - 1) != '/') elementEnd = text.indexOf('>', text.indexOf("</xs:enumeration", tagEnd)) + 1;
            const qsizetype v = text.indexOf("value=\"", e);
            if (v >= 0 && v < tagEnd) {
                const qsizetype close = text.indexOf('"', v + 7);
                codes.insert(decodeEntities(QByteArray(text.constData() + v + 7, close - v - 7)));
            }
            out.append(text.constData() + copied, e - copied);
            copied = elementEnd;
            e = text.indexOf(enumStart, elementEnd);
        }
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

// The element tree of the complement as the schema declares it, with the attributes'
// types and the sections of the rule checks.
std::unique_ptr<ElementInfo> readElements(const QByteArray& xsd, const QHash<QString, CodeSet>& sets) {
    QHash<QString, const SectionRow*> sections;
    for (const SectionRow& row : kSections) sections.insert(QLatin1String(row.path), &row);
    std::unique_ptr<ElementInfo> root;
    std::vector<ElementInfo*> stack;
    QStringList path;
    QXmlStreamReader r(xsd);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("element")) {
            auto e = std::make_unique<ElementInfo>();
            e->name = r.attributes().value(QLatin1String("name")).toUtf8();
            const auto max = r.attributes().value(QLatin1String("maxOccurs"));
            e->maxOccurs = max.isEmpty() ? 1 : max == QLatin1String("unbounded") ? -1 : max.toInt();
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
            a.type = type.mid(type.indexOf(QLatin1Char(':')) + 1);
            if (!a.type.startsWith(QLatin1String("c_"))) a.type.clear();
            auto set = sets.constFind(a.type);
            if (set != sets.constEnd()) a.codes = &*set;
            stack.back()->attributes.push_back(a);
        }
    }
    if (r.hasError() || !root) throw std::runtime_error("El esquema del SAT no se pudo leer");
    std::vector<ElementInfo*> all{root.get()};
    while (!all.empty()) {
        ElementInfo* e = all.back();
        all.pop_back();
        for (const AttributeInfo& a : e->attributes)
            if (a.codes) e->checked.push_back(&a);
        for (auto& c : e->children) all.push_back(c.get());
    }
    return root;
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

}  // namespace

struct SatSchema::Impl {
    QHash<QString, CodeSet> sets;
    std::unique_ptr<ElementInfo> root;
    xmlSchemaPtr schema = nullptr;
};

SatSchema::SatSchema() : d_(std::make_unique<Impl>()) {
    QHash<QByteArray, QByteArray> texts;
    for (const char* file : kFiles) {
        QByteArray text = readResource(file);
        if (QByteArray(file).startsWith("catalogos/")) text = extractCatalogues(text, d_->sets);
        texts.insert(QByteArray("/") + file, text);
    }
    d_->root = readElements(texts.value("/CartaPorte/CartaPorte20.xsd"), d_->sets);

    // libxml2 reads the imports through its entity loader: serve them from memory.
    static std::mutex compiling;
    std::lock_guard<std::mutex> lock(compiling);
    gPreviousLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(loadEmbedded);
    tCompiling = &texts;
    const QByteArray url = QByteArray(kBase) + kFiles[0];
    xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(url.constData());
    if (ctxt) {
        xmlSchemaSetParserStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(silent), nullptr);
        d_->schema = xmlSchemaParse(ctxt);
        xmlSchemaFreeParserCtxt(ctxt);
    }
    tCompiling = nullptr;
    xmlSetExternalEntityLoader(gPreviousLoader);
    if (!d_->schema) throw std::runtime_error("El esquema del SAT no se pudo compilar");
}

SatSchema::~SatSchema() {
    if (d_ && d_->schema) xmlSchemaFree(d_->schema);
}

const SatSchema& SatSchema::Instance() {
    // Kept for the life of the process; a failed compilation is retried on the next call.
    static std::mutex m;
    static std::unique_ptr<SatSchema> instance;
    std::lock_guard<std::mutex> lock(m);
    if (!instance) instance.reset(new SatSchema());
    return *instance;
}

QList<QPair<QString, int>> SatSchema::CatalogueSets() const {
    QList<QPair<QString, int>> out;
    for (auto it = d_->sets.constBegin(); it != d_->sets.constEnd(); ++it) out.append({it.key(), int(it->size())});
    std::sort(out.begin(), out.end());
    return out;
}

// ---- The streaming check

namespace {

QString unqualified(QString names) {
    static const QRegularExpression ns(QStringLiteral("\\{[^}]*\\}"));
    return names.remove(ns);
}

// The last quoted number of a facet message: the limit the schema sets.
QString limitOf(const QString& message) {
    static const QRegularExpression last(QStringLiteral("'([^']*)'\\)?\\.?\\s*$"));
    return last.match(message).captured(1);
}

QString lengthOf(const QString& message) {
    static const QRegularExpression length(QStringLiteral("has a length of '(\\d+)'"));
    return length.match(message).captured(1);
}

// What the schema wants, in the words of the diagnostics list.
QString describe(int code, const QString& message, const AttributeInfo* attr) {
    switch (code) {
        case XML_SCHEMAV_CVC_PATTERN_VALID: {
            const qsizetype at = message.lastIndexOf(QLatin1String("by the pattern '"));
            QString pattern = at >= 0 ? message.mid(at + 16) : QString();
            if (pattern.endsWith(QLatin1String("'."))) pattern.chop(2);
            return QStringLiteral("El valor no cumple el patrón del SAT '") + pattern + QLatin1Char('\'');
        }
        case XML_SCHEMAV_CVC_ENUMERATION_VALID:
            if (attr && !attr->type.isEmpty())
                return QStringLiteral("No existe en el catálogo ") + attr->type + QStringLiteral(" del SAT");
            return QStringLiteral("El valor no es uno de los que admite el SAT");
        case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
            return QStringLiteral("El valor tiene %1 caracteres; el SAT admite como máximo %2")
                .arg(lengthOf(message), limitOf(message));
        case XML_SCHEMAV_CVC_MINLENGTH_VALID:
            return QStringLiteral("El valor tiene %1 caracteres; el SAT pide al menos %2")
                .arg(lengthOf(message), limitOf(message));
        case XML_SCHEMAV_CVC_LENGTH_VALID:
            return QStringLiteral("El valor tiene %1 caracteres; el SAT pide exactamente %2")
                .arg(lengthOf(message), limitOf(message));
        case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
            return QStringLiteral("El valor es menor que el mínimo que admite el SAT (%1)").arg(limitOf(message));
        case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
            return QStringLiteral("El SAT pide un valor mayor que %1").arg(limitOf(message));
        case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
            return QStringLiteral("El valor es mayor que el máximo que admite el SAT (%1)").arg(limitOf(message));
        case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
            return QStringLiteral("El SAT pide un valor menor que %1").arg(limitOf(message));
        case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
            return QStringLiteral("El valor tiene más dígitos de los que admite el SAT (%1)").arg(limitOf(message));
        case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
            return QStringLiteral("El valor tiene más decimales de los que admite el SAT (%1)").arg(limitOf(message));
        case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
        case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
        case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
        case XML_SCHEMAV_CVC_ATTRIBUTE_3: {
            static const QRegularExpression type(QStringLiteral("valid value of the [a-z ]*type '([^']*)'"));
            const QString name = type.match(message).captured(1);
            return name.isEmpty() ? QStringLiteral("El valor no es del tipo de dato que pide el SAT")
                                  : QStringLiteral("El valor no es del tipo de dato que pide el SAT (") +
                                        unqualified(name) + QLatin1Char(')');
        }
        default:
            return QStringLiteral("El esquema del SAT rechaza el valor: ") + unqualified(message);
    }
}

struct Frame {
    const ElementInfo* info;
    int ordinal;                      // the element's position in the document
    int itemIndex = 0;                // the n-th item of its kind, when it stands for one
    const xmlChar* lastChild = nullptr;
    int sameChildren = 0;             // how many children of lastChild's name in a row
};

struct Stream {
    xmlParserCtxtPtr parser = nullptr;
    std::exception_ptr failed;
    const ElementInfo* root;
    const SchemaItemNamer* namer;
    std::vector<Frame> stack;
    bool pendingPop = false;  // the validator still reports on an element after its end
    int ordinal = 0;
    int items[int(SchemaItem::Count)] = {};
    const xmlChar** attrs = nullptr;  // of the element being started, during its start only
    int nbAttrs = 0;
    QSet<QPair<int, QByteArray>> reported;  // one violation per attribute of an element
    QHash<int, size_t> surplus;             // by parent element: its violation for too many children
    std::vector<SchemaViolation> violations;

    void applyPop() {
        if (pendingPop && !stack.empty()) stack.pop_back();
        pendingPop = false;
    }

    QString itemName(size_t depth) const {
        for (size_t i = depth + 1; i-- > 0;) {
            const Frame& f = stack[i];
            if (f.info && f.info->item != SchemaItem::None) return (*namer)(f.info->item, f.itemIndex);
        }
        return QString();
    }

    QByteArray attrValue(const QByteArray& name) const {
        for (int i = 0; i < nbAttrs && attrs; ++i)
            if (name == reinterpret_cast<const char*>(attrs[i * 5]))
                return QByteArray(reinterpret_cast<const char*>(attrs[i * 5 + 3]), attrs[i * 5 + 4] - attrs[i * 5 + 3]);
        return QByteArray();
    }

    // Records v for the element f unless that attribute of it was reported already; the
    // item is named from the element at itemDepth of the stack (or the nearest above it).
    void add(const Frame& f, size_t itemDepth, const QByteArray& attr, SchemaViolation v) {
        if (reported.contains({f.ordinal, attr})) return;
        reported.insert({f.ordinal, attr});
        if (v.seccion.isEmpty()) v.seccion = f.info ? f.info->seccion : QStringLiteral("Encabezado");
        v.elemento = itemName(itemDepth);
        violations.push_back(std::move(v));
    }

    void checkCodes(const Frame& f) {
        for (const AttributeInfo* a : f.info->checked) {
            for (int i = 0; i < nbAttrs; ++i) {
                if (a->name != reinterpret_cast<const char*>(attrs[i * 5])) continue;
                const char* b = reinterpret_cast<const char*>(attrs[i * 5 + 3]);
                const char* e = reinterpret_cast<const char*>(attrs[i * 5 + 4]);
                QByteArray value = QByteArray::fromRawData(b, e - b);
                // The catalogue types collapse white space before they compare.
                const bool plain = !value.isEmpty() && value.front() != ' ' && value.back() != ' ' &&
                                   !value.contains("  ") && !value.contains('\t') && !value.contains('\n') &&
                                   !value.contains('\r');
                const QByteArray key = plain ? value : value.simplified();
                if (!a->codes->contains(key)) {
                    SchemaViolation v;
                    v.atributo = QString::fromUtf8(a->name);
                    v.valor = QString::fromUtf8(b, e - b);
                    v.descripcion = QStringLiteral("No existe en el catálogo ") + a->type + QStringLiteral(" del SAT");
                    add(f, stack.size() - 1, a->name, std::move(v));
                }
            }
        }
    }

    void start(const xmlChar* local, int nb, const xmlChar** attributes) {
        applyPop();
        const ElementInfo* info = nullptr;
        if (stack.empty()) {
            info = std::strcmp(reinterpret_cast<const char*>(local), root->name.constData()) == 0 ? root : nullptr;
        } else {
            Frame& parent = stack.back();
            info = parent.info ? parent.info->child(local) : nullptr;
            if (parent.lastChild && std::strcmp(reinterpret_cast<const char*>(parent.lastChild),
                                                reinterpret_cast<const char*>(local)) == 0) {
                ++parent.sameChildren;
            } else {
                parent.lastChild = local;
                parent.sameChildren = 1;
            }
        }
        Frame f{info, ++ordinal};
        if (info && info->item != SchemaItem::None) f.itemIndex = ++items[int(info->item)];
        stack.push_back(f);
        attrs = attributes;
        nbAttrs = nb;
        if (info && !info->checked.empty()) checkCodes(stack.back());
    }

    void end() {
        applyPop();
        attrs = nullptr;
        nbAttrs = 0;
        pendingPop = true;
    }

    void schemaError(const xmlError* error) {
        if (stack.empty()) return;
        const size_t depth = stack.size() - 1;
        const Frame& f = stack.back();
        const QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        static const QRegularExpression attributeOf(QStringLiteral("^Element '[^']*', attribute '([^']*)'"));
        static const QRegularExpression namedAttribute(QStringLiteral("The attribute '([^']*)'"));
        SchemaViolation v;
        switch (error->code) {
            case XML_SCHEMAV_CVC_COMPLEX_TYPE_4: {
                v.atributo = namedAttribute.match(message).captured(1);
                v.descripcion = QStringLiteral("Falta el atributo requerido '") + v.atributo + QLatin1Char('\'');
                add(f, depth, v.atributo.toUtf8(), std::move(v));
                return;
            }
            case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
            case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2: {
                v.atributo = namedAttribute.match(message).captured(1);
                v.valor = QString::fromUtf8(attrValue(v.atributo.toUtf8()));
                v.descripcion = QStringLiteral("El SAT no admite el atributo '") + v.atributo +
                                QStringLiteral("' en este elemento");
                add(f, depth, v.atributo.toUtf8(), std::move(v));
                return;
            }
            case XML_SCHEMAV_ELEMENT_CONTENT:
                content(message);
                return;
            default:
                break;
        }
        const QRegularExpressionMatch m = attributeOf.match(message);
        if (m.hasMatch()) {
            v.atributo = m.captured(1);
            const QByteArray name = v.atributo.toUtf8();
            v.valor = QString::fromUtf8(attrValue(name));
            v.descripcion = describe(error->code, message, f.info ? f.info->attribute(name) : nullptr);
            add(f, depth, name, std::move(v));
        } else {
            // The element's own content (a text where none is allowed, ...).
            v.atributo = QString::fromUtf8(f.info ? f.info->name : QByteArray());
            v.descripcion = describe(error->code, message, nullptr);
            v.content = true;
            add(f, depth, QByteArray("#") + QByteArray::number(error->code), std::move(v));
        }
    }

    // A missing child element, or one that comes where the schema has no place for it.
    void content(const QString& message) {
        const size_t depth = stack.size() - 1;
        const Frame& f = stack.back();
        SchemaViolation v;
        v.content = true;
        static const QRegularExpression expected(QStringLiteral("Expected is (?:one of )?\\( ([^)]*) \\)"));
        const QString names = unqualified(expected.match(message).captured(1));
        v.expected = names.split(QStringLiteral(", "), Qt::SkipEmptyParts);
        if (message.contains(QLatin1String("Missing child element"))) {
            // Named as the rules name a missing item: by the child's section, for the parent's item.
            v.atributo = names;
            const ElementInfo* child = f.info && !names.contains(QLatin1Char(','))
                                           ? f.info->child(reinterpret_cast<const xmlChar*>(names.toUtf8().constData()))
                                           : nullptr;
            if (child) v.seccion = child->seccion;
            v.descripcion = names.contains(QLatin1Char(','))
                                ? QStringLiteral("Falta uno de los elementos requeridos: ") + names
                                : QStringLiteral("Falta el elemento requerido '") + names + QLatin1Char('\'');
            add(f, depth, QByteArray("#missing"), std::move(v));
            return;
        }
        if (message.contains(QLatin1String("This element is not expected")) && depth > 0) {
            const Frame& parent = stack[depth - 1];
            v.atributo = QString::fromUtf8(f.info ? f.info->name : QByteArray());
            if (f.info && f.info->maxOccurs > 0 && parent.sameChildren > f.info->maxOccurs) {
                // Too many of a repeated element: one count of the parent, as the rules report
                // counts, whatever the number of surplus elements.
                auto known = surplus.constFind(parent.ordinal);
                if (known != surplus.constEnd()) {
                    violations[*known].valor = QString::number(parent.sameChildren);
                    return;
                }
                v.seccion = parent.info ? parent.info->seccion : QString();
                v.valor = QString::number(parent.sameChildren);
                v.descripcion = QStringLiteral("El SAT admite como máximo %1 elementos '%2'")
                                    .arg(f.info->maxOccurs)
                                    .arg(v.atributo);
                surplus.insert(parent.ordinal, violations.size());
                add(parent, depth - 1, QByteArray("#surplus"), std::move(v));
                return;
            }
            v.descripcion = QStringLiteral("El SAT no admite el elemento '") + v.atributo +
                            QStringLiteral("' en este lugar");
            if (!names.isEmpty()) v.descripcion += QStringLiteral("; espera: ") + names;
            add(f, depth, QByteArray("#unexpected"), std::move(v));
            return;
        }
        v.atributo = QString::fromUtf8(f.info ? f.info->name : QByteArray());
        v.descripcion = QStringLiteral("El esquema del SAT rechaza el contenido: ") + unqualified(message);
        add(f, depth, QByteArray("#content"), std::move(v));
    }
};

// The callbacks run inside libxml2: nothing may be thrown through it. A failure stops the
// parse and is raised again once libxml2 has returned.
template <class F>
void guarded(void* ctx, F&& f) {
    auto* stream = static_cast<Stream*>(ctx);
    if (stream->failed) return;
    try {
        f(*stream);
    } catch (...) {
        stream->failed = std::current_exception();
        xmlStopParser(stream->parser);
    }
}

void onStart(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*, int, const xmlChar**, int nb, int,
             const xmlChar** attributes) {
    guarded(ctx, [&](Stream& s) { s.start(local, nb, attributes); });
}

void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    guarded(ctx, [](Stream& s) { s.end(); });
}

void onSchemaError(void* ctx, const xmlError* error) {
    guarded(ctx, [&](Stream& s) { s.schemaError(error); });
}

}  // namespace

SchemaCheckResult SatSchema::Check(const QByteArray& utf8, const SchemaItemNamer& namer) const {
    SchemaCheckResult result;
    Stream stream;
    stream.root = d_->root.get();
    stream.namer = &namer;

    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(utf8.constData(), int(utf8.size()));
    if (!ctxt) throw std::runtime_error("No se pudo crear el analizador de XML");
    // Entities are replaced, so that attribute values reach the schema as the model holds them.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_HUGE);

    // No tree: only the element events this check needs.
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStart;
    sax.endElementNs = onEnd;
    xmlSAXHandlerPtr ownSax = ctxt->sax;
    ctxt->sax = &sax;
    ctxt->userData = &stream;
    stream.parser = ctxt;

    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(d_->schema);
    if (!valid) {
        ctxt->sax = ownSax;
        xmlFreeParserCtxt(ctxt);
        throw std::runtime_error("No se pudo crear el validador del esquema del SAT");
    }
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(onSchemaError), &stream);
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(valid, &ctxt->sax, &ctxt->userData);
    if (!plug) {
        xmlSchemaFreeValidCtxt(valid);
        ctxt->sax = ownSax;
        xmlFreeParserCtxt(ctxt);
        throw std::runtime_error("No se pudo conectar el validador del esquema del SAT");
    }
    // The parser's own messages are read from the context after the parse.
    ctxt->sax->serror = reinterpret_cast<xmlStructuredErrorFunc>(silent);
    xmlParseDocument(ctxt);
    xmlSchemaSAXUnplug(plug);
    result.wellFormed = ctxt->wellFormed;
    if (!result.wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        result.parseError = e && e->message ? QString::fromUtf8(e->message).trimmed()
                                            : QStringLiteral("El texto no es XML bien formado");
    } else {
        result.violations = std::move(stream.violations);
    }
    xmlSchemaFreeValidCtxt(valid);
    ctxt->sax = ownSax;
    xmlFreeParserCtxt(ctxt);
    if (stream.failed) std::rethrow_exception(stream.failed);
    return result;
}

}  // namespace transport
