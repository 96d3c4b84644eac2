/*
 * Validates whole CFDI documents with libxml2 against the SAT schema set and reads values out of a
 * stamped CFDI by path. The schema set is parsed once under std::call_once and shared by every
 * later call; a failed parse is not retried, and each call reports the same stored parse errors.
 * Parse and validation messages reach a QStringList through a structured error callback, one
 * trimmed entry each. StampedCfdi validates first and then loads the same bytes into an
 * XmlDocument, so a document the schema rejects can still be read.
 */
#include "CfdiSchema.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <mutex>

namespace xmltest {

namespace {

void collect(void* userData, const xmlError* error) {
    static_cast<QStringList*>(userData)->append(QString::fromUtf8(error->message ? error->message : "").trimmed());
}

// Parsed once for the run; the set imports the CFDI's and the complement's schemas by
// their relative paths.
xmlSchemaPtr schemaSet(QStringList* problems) {
    static std::once_flag once;
    static xmlSchemaPtr schema = nullptr;
    static QStringList parseErrors;
    std::call_once(once, [] {
        xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(SAT_SCHEMA_SET);
        xmlSchemaSetParserStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(collect), &parseErrors);
        schema = xmlSchemaParse(ctxt);
        xmlSchemaFreeParserCtxt(ctxt);
    });
    if (!schema) *problems << QStringLiteral("the SAT schema set could not be read from " SAT_SCHEMA_SET) << parseErrors;
    return schema;
}

}  // namespace

QStringList CfdiSchemaErrors(const QByteArray& cfdi) {
    QStringList errors;
    xmlSchemaPtr schema = schemaSet(&errors);
    if (!schema) return errors;
    // XML_PARSE_NONET forbids network access while the document is parsed.
    xmlDocPtr doc = xmlReadMemory(cfdi.constData(), int(cfdi.size()), "cfdi.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) return {"the CFDI does not parse"};
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(valid, reinterpret_cast<xmlStructuredErrorFunc>(collect), &errors);
    const int rc = xmlSchemaValidateDoc(valid, doc);
    // A nonzero result with no message still yields an entry, so a failed validation never looks
    // like an empty, valid list.
    if (rc != 0 && errors.isEmpty()) errors << QStringLiteral("validation failed (%1)").arg(rc);
    xmlSchemaFreeValidCtxt(valid);
    xmlFreeDoc(doc);
    return errors;
}

StampedCfdi::StampedCfdi(const QByteArray& cfdi) : dom_(corvane::XmlDocument::create()) {
    schemaErrors_ = CfdiSchemaErrors(cfdi);
    loaded_ = dom_->loadXML(QString::fromUtf8(cfdi));
}

QString StampedCfdi::At(const QString& path) const {
    auto n = dom_->selectSingleNode(path);
    return n ? n->text() : QStringLiteral("(falta)");
}

QStringList StampedCfdi::All(const QString& path) const {
    QStringList values;
    for (const auto& n : dom_->selectNodes(path)) values << n->text();
    return values;
}

}  // namespace xmltest
