// The check of a whole CFDI 3.3 against the SAT's cfdv33 schema: the same libxml2 schema
// check the complement passes, on the Comprobante around it (issuer, receiver, concepts,
// amounts), with the long catalogues checked from the same sets, then its sums (CfdiSums.h).
// The complement's content is taken out first: its own check, with its own words, has passed it.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <QHash>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "CfdiSums.h"
#include "SatFields.h"
#include "SatSchema.h"
#include "SchemaMessages.h"
#include "SchemaModel.h"

namespace transport {

using namespace schema;

namespace {

const xmlChar* const kNsCfdi = BAD_CAST "http://www.sat.gob.mx/cfd/3";

bool isCfdi(const xmlNode* n, const char* local = nullptr) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, kNsCfdi) &&
           (!local || xmlStrEqual(n->name, BAD_CAST local));
}

QString text(const xmlChar* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

QString propertyOf(const xmlNode* element, const QString& name) {
    xmlChar* v = xmlGetNoNsProp(element, BAD_CAST name.toUtf8().constData());
    const QString out = v ? text(v) : QString();
    xmlFree(v);
    return out;
}

// The position (1-based) of the concept that holds a node, 0 outside one.
int conceptOf(const xmlNode* n) {
    for (; n; n = n->parent) {
        if (!isCfdi(n, "Concepto")) continue;
        int position = 1;
        for (const xmlNode* s = n->prev; s; s = s->prev) position += isCfdi(s, "Concepto") ? 1 : 0;
        return position;
    }
    return 0;
}

// The schema's declaration of an element, by its path from the root.
const ElementInfo* infoOf(const xmlNode* n, const ElementInfo* root) {
    if (!n || n->type != XML_ELEMENT_NODE || !root) return nullptr;
    if (!n->parent || n->parent->type != XML_ELEMENT_NODE)
        return xmlStrEqual(n->name, BAD_CAST root->name.constData()) ? root : nullptr;
    const ElementInfo* parent = infoOf(n->parent, root);
    return parent ? parent->child(n->name) : nullptr;
}

struct Collected {
    const ElementInfo* root = nullptr;  // the CFDI's declarations, for the words of a fault
    QHash<const xmlNode*, int> order;  // each element's place in the document
    std::vector<std::pair<int, corvane::CfdiFault>> faults;
    QSet<QPair<const xmlNode*, QString>> named;  // one fault per attribute of an element
};

void add(Collected& c, const xmlNode* element, corvane::CfdiFault fault) {
    if (!c.named.contains({element, fault.attribute}) || fault.attribute.isEmpty()) {
        c.named.insert({element, fault.attribute});
        fault.element = element ? text(element->name) : QString();
        fault.concepto = conceptOf(element);
        c.faults.emplace_back(c.order.value(element, INT_MAX), std::move(fault));
    }
}

void onError(void* ctx, const xmlError* error) {
    auto& c = *static_cast<Collected*>(ctx);
    const QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    const xmlNode* node = static_cast<const xmlNode*>(error->node);
    if (node && node->type == XML_ATTRIBUTE_NODE) node = node->parent;
    corvane::CfdiFault f;
    switch (error->code) {
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
            f.attribute = NamedAttribute(message);
            f.description = QStringLiteral("Falta el atributo requerido '") + f.attribute + QLatin1Char('\'');
            break;
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
            f.attribute = NamedAttribute(message);
            f.description = QStringLiteral("El SAT no admite el atributo '") + f.attribute + QStringLiteral("' en este elemento");
            break;
        default: {
            if (const std::optional<QString> named = AttributeOfMessage(message)) f.attribute = *named;
            const ElementInfo* info = infoOf(node, c.root);
            f.description = Describe(error->code, message, info ? info->attribute(f.attribute.toUtf8()) : nullptr);
        }
    }
    if (node && node->type == XML_ELEMENT_NODE && !f.attribute.isEmpty()) f.value = propertyOf(node, f.attribute);
    add(c, node, std::move(f));
}

// The attributes whose catalogue the schema was compiled without, against its set.
void checkCatalogues(const xmlNode* node, const ElementInfo* info, const QHash<QString, CodeSet>& sets, Collected& c) {
    for (const AttributeInfo& a : info->attributes) {
        const auto set = a.type.isEmpty() ? sets.constEnd() : sets.constFind(a.type);
        if (set == sets.constEnd()) continue;
        xmlChar* v = xmlGetNoNsProp(node, BAD_CAST a.name.constData());
        if (!v) continue;
        const QByteArray code = QByteArray(reinterpret_cast<const char*>(v)).simplified();
        xmlFree(v);
        if (set->contains(code)) continue;
        corvane::CfdiFault f;
        f.attribute = QString::fromUtf8(a.name);
        f.value = QString::fromUtf8(code);
        f.description = QStringLiteral("No existe en el catálogo ") + a.type + QStringLiteral(" del SAT");
        add(c, node, std::move(f));
    }
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (!isCfdi(child)) continue;
        if (const ElementInfo* e = info->child(child->name)) checkCatalogues(child, e, sets, c);
    }
}

void number(const xmlNode* node, Collected& c) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        c.order.insert(node, int(c.order.size()));
        number(node->children, c);
    }
}

}  // namespace

std::vector<corvane::CfdiFault> SatSchema::CheckCfdi(const QByteArray& utf8, int currencyDecimals) const {
    xmlSchemaPtr schema = d_->CfdiSchema();
    xmlDocPtr doc = xmlReadMemory(utf8.constData(), int(utf8.size()), "cfdi.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) {
        corvane::CfdiFault f;
        f.description = QStringLiteral("El CFDI no es XML bien formado");
        return {f};
    }
    const xmlNode* root = xmlDocGetRootElement(doc);
    for (xmlNode* n = root ? root->children : nullptr; n; n = n->next) {
        if (!isCfdi(n, "Complemento")) continue;
        while (xmlNode* inside = n->children) {
            xmlUnlinkNode(inside);
            xmlFreeNode(inside);
        }
    }
    Collected c;
    c.root = d_->cfdi.get();
    number(root, c);
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    if (!valid) {
        xmlFreeDoc(doc);
        throw std::runtime_error("No se pudo crear el validador del esquema del SAT");
    }
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(onError), &c);
    const int rc = xmlSchemaValidateDoc(valid, doc);
    xmlSchemaFreeValidCtxt(valid);
    if (rc != 0 && c.faults.empty()) {
        corvane::CfdiFault f;
        f.description = QStringLiteral("El esquema del SAT no lo admite (código %1 del validador)").arg(rc);
        add(c, root, std::move(f));
    }
    if (isCfdi(root, "Comprobante") && d_->cfdi) checkCatalogues(root, d_->cfdi.get(), d_->sets, c);
    xmlFreeDoc(doc);
    std::stable_sort(c.faults.begin(), c.faults.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<corvane::CfdiFault> out;
    for (auto& [at, f] : c.faults) out.push_back(std::move(f));
    // Amounts are added up only once the schema has taken each of them.
    if (out.empty()) out = CfdiSumFaults(utf8, currencyDecimals);
    return out;
}

namespace {
// The host checks each CFDI it stamps through this very check: handed over when the library loads.
const bool kCfdiCheckHandedOver = (corvane::SetCfdiChecker([](const QByteArray& cfdi, int currencyDecimals) {
                                       return SatSchema::Instance().CheckCfdi(cfdi, currencyDecimals);
                                   }),
                                   true);
}  // namespace

}  // namespace transport
