#pragma once
// What the compiled SAT schema knows beyond libxml2's own schema: the element tree of the
// complement with the sections the diagnostics name, and the checks taken out of libxml2
// (the long catalogues and the simple length patterns), which run while the text streams.
#include <libxml/xmlschemas.h>

#include <QByteArray>
#include <QHash>
#include <QXmlStreamReader>
#include <QSet>
#include <QString>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "SatSchema.h"
#include "SimplePattern.h"

namespace transport::schema {

using CodeSet = QSet<QByteArray>;

// How a type normalises white space before its facets look at a value.
using Whitespace = SatWhitespace;

// What reading a value takes from its simple type.
struct ValueRule {
    Whitespace whitespace = Whitespace::Preserve;
    int fractionDigits = -1;  // the most decimals, -1 for no limit
    SatBounds bounds;         // the other facets a box reads a value by
};

// The facets of a restriction that a value's reading takes: its whiteSpace and its
// fractionDigits, each when it states one. Fed the restriction's elements one at a time.
struct StatedFacets {
    std::optional<Whitespace> whitespace;
    int fractionDigits = -1;
    SatBounds bounds;
    // Takes a facet element of the reader's current token; false for any other.
    bool follow(const QXmlStreamReader& r);
    // Takes a facet element by its local name and value attribute; false for any other.
    bool follow(QStringView name, QStringView value);
    // The rule of a restriction of base by these facets.
    ValueRule over(ValueRule base) const;
};

// The named simple types of the SAT's schema files, each resolved along its bases to a
// built-in type.
class SimpleTypes {
public:
    // The top-level named simple types of one schema file.
    void Read(const QByteArray& xsd);
    // The rule of a type as an attribute or a restriction names it ("tdCFDI:t_RFC",
    // "xs:decimal"). A built-in string preserves, a normalized string replaces, every other
    // built-in type collapses; a type no file names is read as written.
    ValueRule Rule(QStringView qualified) const;

private:
    struct Named {
        QString base;
        StatedFacets facets;
    };
    ValueRule rule(QStringView qualified, int depth) const;
    QHash<QString, Named> named_;
};

// A type's only pattern, when it needs no regular-expression engine: checked while the
// elements stream instead of by libxml2.
struct PatternCheck {
    SimplePattern pattern;
    QString text;   // as the schema writes it
    QString owner;  // the type or attribute that declares it
};

struct AttributeInfo {
    QByteArray name;
    QString type;                           // the SAT type's name ("c_Pais"), empty for a type of its own
    const CodeSet* codes = nullptr;         // the catalogue checked outside the schema, if any
    const PatternCheck* pattern = nullptr;  // the pattern checked outside the schema, if any
    ValueRule rule;                         // how its value is read, by the check and by every reader
};

struct ElementInfo {
    QByteArray name;
    QString seccion;
    SchemaItem item = SchemaItem::None;
    int maxOccurs = 1;  // -1: unbounded
    std::vector<AttributeInfo> attributes;
    std::vector<const AttributeInfo*> checked;  // those with a catalogue set
    std::vector<const AttributeInfo*> patterns;  // those with a pattern checked outside it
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

// A small map keyed by a pair of pointers (open addressing): the lookups by name that every
// element of a check makes, where the names are a parser's or the writer's stable strings.
template <class V>
class PointerMap {
public:
    const V* find(const void* a, const void* b) const {
        if (slots_.empty()) return nullptr;
        for (size_t i = hash(a, b) & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.a == a && s.b == b) return &s.value;
        }
    }
    void insert(const void* a, const void* b, V value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (size_t i = hash(a, b) & mask();; i = (i + 1) & mask()) {
            Slot& s = slots_[i];
            if (!s.used || (s.a == a && s.b == b)) {
                if (!s.used) ++count_;
                s = {a, b, std::move(value), true};
                return;
            }
        }
    }

private:
    struct Slot {
        const void* a = nullptr;
        const void* b = nullptr;
        V value{};
        bool used = false;
    };
    static size_t hash(const void* a, const void* b) {
        const size_t h = (reinterpret_cast<size_t>(a) >> 3) * 0x9E3779B97F4A7C15ull ^ (reinterpret_cast<size_t>(b) >> 3);
        return h ^ (h >> 29);
    }
    size_t mask() const { return slots_.size() - 1; }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        count_ = 0;
        for (Slot& s : old)
            if (s.used) insert(s.a, s.b, std::move(s.value));
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// Follows the restrictions of one schema file as a QXmlStreamReader walks it, numbering
// its pattern elements in document order.
class RestrictionScanner {
public:
    // Takes the reader's current token; true when it closes a restriction of xs:string
    // whose only pattern is a simple one, which found() and foundNumber() then give.
    bool follow(const QXmlStreamReader& r);
    const PatternCheck& found() const { return *found_; }
    int foundNumber() const { return foundNumber_; }
    int patterns() const { return patterns_; }
    // The types restricted anywhere in the file (their local names).
    const QSet<QString>& bases() const { return bases_; }

private:
    struct Open {
        QString base;
        std::vector<std::pair<int, QString>> patterns;  // number, value
    };
    std::vector<Open> open_;
    QSet<QString> bases_;
    int patterns_ = 0;
    std::optional<PatternCheck> found_;
    int foundNumber_ = -1;
};

// The schema text without the pattern elements whose numbers are given.
QByteArray RemovePatterns(const QByteArray& text, const QSet<int>& numbers, int expected);

// Whether a value passes a pattern as libxml2 checks it: the value as a parser hands it
// over (UTF-8), "&#38;" read as "&" as the validator does, then its type's white space rule.
// normal: true when the value certainly is as its white space rule leaves it.
bool PassesPattern(const PatternCheck& p, Whitespace ws, const char* begin, const char* end, bool* normal);
// The value as a type's white space rule leaves it, into out; false (out untouched) when
// the rule leaves it as it is. libxml2 normalises a value before its facets only for a
// type with a pattern: a value whose pattern was taken out is handed over normalised, so
// that the facets still quote the same text. The same rule, on the text a reader of a file
// holds, is SatAttributes::Read.
bool Normalise(Whitespace ws, const char* begin, const char* end, QByteArray* out);
bool Normalise(Whitespace ws, const QChar* begin, const QChar* end, QString* out);

}  // namespace transport::schema

namespace transport {

struct SatSchema::Impl {
    QHash<QString, schema::CodeSet> sets;
    std::deque<schema::PatternCheck> patterns;
    std::unique_ptr<schema::ElementInfo> root;
    std::unique_ptr<schema::ElementInfo> cfdi;  // the CFDI 3.3's elements, for their attributes' rules
    xmlSchemaPtr schema = nullptr;
    // The CFDI 3.3's own schema, compiled on first use from these texts.
    QHash<QByteArray, QByteArray> cfdiTexts;
    std::once_flag cfdiCompiled;
    xmlSchemaPtr cfdiSchema = nullptr;
    xmlSchemaPtr CfdiSchema();
};

}  // namespace transport
