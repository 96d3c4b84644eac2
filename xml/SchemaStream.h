#pragma once
// What one check makes of the element events and of the validator's messages: the
// violations, named as the diagnostics name them. The events come from a parser or from
// the writer (SchemaSession.cpp); each start reaches this stream before the validator.
#include <libxml/xmlerror.h>

#include <QPair>
#include <exception>

#include "SchemaModel.h"

namespace transport::schema {

class Stream {
public:
    Stream(const ElementInfo* root, const SchemaItemNamer& namer) : root_(root), namer_(&namer) {}

    // An element starts (its local name and prefix, if any): attributes holds, per attribute,
    // its local name, prefix, namespace
    // and the begin and end of its value, as a parser hands them over. The catalogue and
    // pattern checks of its attributes run here, before the validator sees the element.
    void start(const xmlChar* local, const xmlChar* prefix, int count, const xmlChar** attributes);
    // The attributes the validator is to see: those of start, with the values of
    // pattern-checked attributes normalised where their type's rule changes them.
    const xmlChar** forValidator() const { return forValidator_; }
    // The validator has seen the start.
    void afterStart();
    // The validator has seen the element's end.
    void end();
    // A message of the validator about the current element.
    void schemaError(const xmlError* error);

    std::vector<SchemaViolation> take() { return std::move(violations_); }

    std::exception_ptr failed;  // an exception of a callback, raised again once libxml2 returns

private:
    struct Frame {
        const ElementInfo* info;
        int ordinal;                         // the element's position in the document
        const xmlChar* local = nullptr;      // its local name and prefix, the parser's or the session's
        const xmlChar* prefix = nullptr;
        int itemIndex = 0;                   // the n-th item of its kind, when it stands for one
        const xmlChar* lastChild = nullptr;  // valid while the element is open
        int sameChildren = 0;                // how many children of lastChild's name in a row
        bool notExpected = false;            // the validator found the element out of place
    };
    // A simple pattern broken by the element being started, waiting for its place among
    // what the validator reports (see schemaError).
    struct Pending {
        int position;  // of the attribute in the element
        QByteArray attribute;
        SchemaViolation violation;
    };

    QString itemName(size_t depth) const;
    QByteArray attrValue(const QByteArray& name) const;
    int attrPosition(const QByteArray& name) const;
    void add(const Frame& f, size_t itemDepth, const QByteArray& attr, SchemaViolation v);
    const AttributeInfo* declaration(const ElementInfo* info, const xmlChar* local);
    void checkCodes(const Frame& f);
    void checkPatterns(const Frame& f);
    void flushPending(int before);
    void content(const QString& message);

    const ElementInfo* root_;
    const SchemaItemNamer* namer_;
    std::vector<Frame> stack_;
    int ordinal_ = 0;
    int items_[int(SchemaItem::Count)] = {};
    const xmlChar** attrs_ = nullptr;  // of the element being started, during its start only
    int nbAttrs_ = 0;
    // The validator's skip depth, followed: elements it does not look at get no pattern checks.
    int skipDepth_ = -1;
    bool starting_ = false;
    bool attributesReported_ = false;  // the validator has reported on an attribute of this start
    std::vector<Pending> pending_;
    std::vector<QByteArray> normalised_;
    std::vector<const xmlChar*> validatorAttrs_;
    const xmlChar** forValidator_ = nullptr;
    std::vector<const AttributeInfo*> declared_;  // per attribute of the element: its declaration, if any
    // By element and local name: the local names are a parser's or the session's strings,
    // which stay in place while the check runs.
    PointerMap<const AttributeInfo*> declarations_;
    QSet<QPair<int, QByteArray>> reported_;  // one violation per attribute of an element
    QHash<int, size_t> surplus_;             // by parent element: its violation for too many children
    std::vector<SchemaViolation> violations_;
};

}  // namespace transport::schema
