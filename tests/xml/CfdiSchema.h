#pragma once
// A whole CFDI 3.3 with its Carta Porte complement checked with libxml2 against the
// SAT's schema set as published (cfdv33-cartaporte20.xsd beside the program's copies of the
// SAT's schemas), read at test time (SAT_SCHEMA_SET).
#include <QStringList>

#include "XmlDom.h"

namespace xmltest {

// The schema's complaints about the CFDI; empty when it is valid.
QStringList CfdiSchemaErrors(const QByteArray& cfdi);

// A stamped CFDI as a test reads it: checked against the schema set, then read value by
// value; a missing value reads "(falta)".
class StampedCfdi {
public:
    explicit StampedCfdi(const QByteArray& cfdi);
    bool Loaded() const { return loaded_; }
    QStringList SchemaErrors() const { return schemaErrors_; }
    QString At(const QString& path) const;
    QStringList All(const QString& path) const;  // every value at the path, in document order

private:
    corvane::XmlDocumentPtr dom_;
    bool loaded_ = false;
    QStringList schemaErrors_;
};

}  // namespace xmltest
