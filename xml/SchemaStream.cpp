#include "SchemaStream.h"

#include "SchemaMessages.h"
#include "XmlDom.h"
#include <algorithm>
#include <climits>
#include <cstring>

namespace transport::schema {

namespace {

// The messages of the attribute check that come after the check of every value (a missing,
// unknown or fixed attribute).
bool afterValues(int code) {
    switch (code) {
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        case XML_SCHEMAV_CVC_AU:
        case XML_SCHEMAV_CVC_ATTRIBUTE_2:
        case XML_SCHEMAV_CVC_WILDCARD:
            return true;
        default:
            return false;
    }
}

// An element its parent has no place for: the validator skips the parent's further content.
bool outOfPlace(int code) {
    switch (code) {
        case XML_SCHEMAV_ELEMENT_CONTENT:
        case XML_SCHEMAV_CVC_ELT_3_2_1:
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_2:
        case XML_SCHEMAV_CVC_TYPE_3_1_2:
            return true;
        default:
            return false;
    }
}

const char* text(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

}  // namespace

QString Stream::itemName(size_t depth) const {
    for (size_t i = depth + 1; i-- > 0;) {
        const Frame& f = stack_[i];
        if (f.info && f.info->item != SchemaItem::None) return (*namer_)(f.info->item, f.itemIndex);
    }
    return QString();
}

QByteArray Stream::attrValue(const QByteArray& name) const {
    for (int i = 0; i < nbAttrs_ && attrs_; ++i)
        if (name == text(attrs_[i * 5])) return QByteArray(text(attrs_[i * 5 + 3]), attrs_[i * 5 + 4] - attrs_[i * 5 + 3]);
    return QByteArray();
}

int Stream::attrPosition(const QByteArray& name) const {
    for (int i = 0; i < nbAttrs_ && attrs_; ++i)
        if (name == text(attrs_[i * 5])) return i;
    return INT_MAX;
}

// Records v for the element f unless that attribute of it was reported already; the item
// is named from the element at itemDepth of the stack (or the nearest above it).
void Stream::add(const Frame& f, size_t itemDepth, const QByteArray& attr, SchemaViolation v) {
    if (reported_.contains({f.ordinal, attr})) return;
    reported_.insert({f.ordinal, attr});
    if (v.seccion.isEmpty()) v.seccion = f.info ? f.info->seccion : QStringLiteral("Encabezado");
    // As written, so that an element of another namespace is not taken for the SAT's.
    v.etiqueta = f.prefix ? QString::fromUtf8(text(f.prefix)) + QLatin1Char(':') + QString::fromUtf8(text(f.local))
                          : QString::fromUtf8(text(f.local));
    v.elemento = itemName(itemDepth);
    violations_.push_back(std::move(v));
}

const AttributeInfo* Stream::declaration(const ElementInfo* info, const xmlChar* local) {
    if (const auto* known = declarations_.find(info, local)) return *known;
    const AttributeInfo* a = info->attribute(QByteArray::fromRawData(text(local), qsizetype(std::strlen(text(local)))));
    declarations_.insert(info, local, a);
    return a;
}

void Stream::checkCodes(const Frame& f) {
    for (const AttributeInfo* a : f.info->checked) {
        for (int i = 0; i < nbAttrs_; ++i) {
            if (declared_[size_t(i)] != a) continue;
            const char* b = text(attrs_[i * 5 + 3]);
            const char* e = text(attrs_[i * 5 + 4]);
            // The code as its type reads it (the catalogues collapse white space).
            QByteArray key;
            if (!Normalise(a->rule.whitespace, b, e, &key)) key = QByteArray::fromRawData(b, e - b);
            if (!a->codes->contains(key)) {
                SchemaViolation v;
                v.atributo = QString::fromUtf8(a->name);
                v.valor = corvane::Utf8Value(b, e - b);
                v.descripcion = QStringLiteral("No existe en el catálogo ") + a->type + QStringLiteral(" del SAT");
                v.catalogue = true;
                add(f, stack_.size() - 1, a->name, std::move(v));
            }
        }
    }
}

// The simple patterns of the element's attributes, kept until their place among the
// validator's reports is known: it reports value by value in the attributes' order. The
// values it is to see are normalised here too.
void Stream::checkPatterns(const Frame& f) {
    normalised_.clear();
    normalised_.reserve(f.info->patterns.size());
    bool copied = false;
    for (const AttributeInfo* a : f.info->patterns) {
        for (int i = 0; i < nbAttrs_; ++i) {
            // A declared attribute has no namespace: one with a prefix is another.
            if (declared_[size_t(i)] != a || attrs_[i * 5 + 2]) continue;
            const char* b = text(attrs_[i * 5 + 3]);
            const char* e = text(attrs_[i * 5 + 4]);
            bool normal = false;
            if (!PassesPattern(*a->pattern, a->rule.whitespace, b, e, &normal)) {
                SchemaViolation v;
                v.atributo = QString::fromUtf8(a->name);
                v.valor = corvane::Utf8Value(b, e - b);
                v.descripcion = PatternDescription(a->pattern->text);
                pending_.push_back({i, a->name, std::move(v)});
            }
            QByteArray value;
            if (normal || !Normalise(a->rule.whitespace, b, e, &value)) continue;
            if (!copied) validatorAttrs_.assign(attrs_, attrs_ + 5 * nbAttrs_);
            copied = true;
            normalised_.push_back(value);
            const auto* data = reinterpret_cast<const xmlChar*>(normalised_.back().constData());
            validatorAttrs_[size_t(i) * 5 + 3] = data;
            validatorAttrs_[size_t(i) * 5 + 4] = data + normalised_.back().size();
        }
    }
    if (copied) forValidator_ = validatorAttrs_.data();
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& x, const Pending& y) { return x.position < y.position; });
}

void Stream::flushPending(int before) {
    if (pending_.empty()) return;
    size_t n = 0;
    while (n < pending_.size() && pending_[n].position < before) {
        add(stack_.back(), stack_.size() - 1, pending_[n].attribute, std::move(pending_[n].violation));
        ++n;
    }
    pending_.erase(pending_.begin(), pending_.begin() + qsizetype(n));
}

void Stream::start(const xmlChar* local, const xmlChar* prefix, int count, const xmlChar** attributes) {
    const ElementInfo* info = nullptr;
    if (stack_.empty()) {
        info = std::strcmp(text(local), root_->name.constData()) == 0 ? root_ : nullptr;
    } else {
        Frame& parent = stack_.back();
        info = parent.info ? parent.info->child(local) : nullptr;
        if (parent.lastChild && std::strcmp(text(parent.lastChild), text(local)) == 0) {
            ++parent.sameChildren;
        } else {
            parent.lastChild = local;
            parent.sameChildren = 1;
        }
    }
    const int depth = int(stack_.size());  // as the validator counts it
    Frame f{info, ++ordinal_, local, prefix};
    if (info && info->item != SchemaItem::None) f.itemIndex = ++items_[int(info->item)];
    stack_.push_back(f);
    attrs_ = attributes;
    nbAttrs_ = count;
    forValidator_ = attributes;
    starting_ = true;
    attributesReported_ = false;
    pending_.clear();
    if (!info || (info->checked.empty() && info->patterns.empty())) return;
    declared_.resize(size_t(count));
    for (int i = 0; i < count; ++i) declared_[size_t(i)] = declaration(info, attributes[i * 5]);
    if (!info->checked.empty()) checkCodes(stack_.back());
    // The validator looks at no element inside one it skips.
    const bool validated = skipDepth_ == -1 || depth < skipDepth_;
    if (validated && !info->patterns.empty()) checkPatterns(stack_.back());
}

void Stream::afterStart() {
    flushPending(INT_MAX);
    starting_ = false;
    attrs_ = nullptr;
    nbAttrs_ = 0;
}

void Stream::end() {
    if (stack_.empty()) return;
    // The validator's skipping, followed: an element out of place ends the check of the
    // rest of its parent's content.
    const int depth = int(stack_.size()) - 1;
    if (skipDepth_ != -1) {
        if (depth > skipDepth_) {
            stack_.pop_back();
            return;
        }
        skipDepth_ = -1;
    }
    if (stack_.back().notExpected) skipDepth_ = depth - 1;
    stack_.pop_back();
}

void Stream::schemaError(const xmlError* error) {
    if (stack_.empty()) return;
    const size_t depth = stack_.size() - 1;
    Frame& f = stack_.back();
    const QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    const std::optional<QString> named = AttributeOfMessage(message);
    if (starting_) {
        // The simple patterns of earlier attributes come before this report, as they did
        // when libxml2 checked them; a report on the element itself means the validator
        // skips it, attributes and content.
        if (afterValues(error->code)) {
            attributesReported_ = true;
            flushPending(INT_MAX);
        } else if (named) {
            attributesReported_ = true;
            flushPending(attrPosition(named->toUtf8()));
        } else if (!attributesReported_) {
            pending_.clear();
            skipDepth_ = int(depth);
            f.notExpected = outOfPlace(error->code);
        }
    }
    SchemaViolation v;
    switch (error->code) {
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_4: {
            v.atributo = NamedAttribute(message);
            v.descripcion = QStringLiteral("Falta el atributo requerido '") + v.atributo + QLatin1Char('\'');
            add(f, depth, v.atributo.toUtf8(), std::move(v));
            return;
        }
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
        case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2: {
            v.atributo = NamedAttribute(message);
            v.valor = corvane::Utf8Value(attrValue(v.atributo.toUtf8()));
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
    if (named) {
        v.atributo = *named;
        const QByteArray name = v.atributo.toUtf8();
        v.valor = corvane::Utf8Value(attrValue(name));
        const AttributeInfo* declared = f.info ? f.info->attribute(name) : nullptr;
        v.descripcion = Describe(error->code, message, declared, v.valor);
        v.catalogue = error->code == XML_SCHEMAV_CVC_ENUMERATION_VALID && declared && !declared->type.isEmpty();
        add(f, depth, name, std::move(v));
    } else {
        // The element's own content (a text where none is allowed, ...).
        v.atributo = QString::fromUtf8(f.info ? f.info->name : QByteArray());
        v.descripcion = Describe(error->code, message, nullptr);
        v.content = true;
        add(f, depth, QByteArray("#") + QByteArray::number(error->code), std::move(v));
    }
}

// A missing child element, or one that comes where the schema has no place for it.
void Stream::content(const QString& message) {
    const size_t depth = stack_.size() - 1;
    const Frame& f = stack_.back();
    SchemaViolation v;
    v.content = true;
    const QString names = Unqualified(ExpectedNames(message));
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
        const Frame& parent = stack_[depth - 1];
        v.atributo = QString::fromUtf8(f.info ? f.info->name : QByteArray());
        if (f.info && f.info->maxOccurs > 0 && parent.sameChildren > f.info->maxOccurs) {
            // Too many of a repeated element: one count of the parent, as the rules report
            // counts, whatever the number of surplus elements.
            auto known = surplus_.constFind(parent.ordinal);
            if (known != surplus_.constEnd()) {
                violations_[*known].valor = QString::number(parent.sameChildren);
                return;
            }
            v.seccion = parent.info ? parent.info->seccion : QString();
            v.valor = QString::number(parent.sameChildren);
            v.descripcion = QStringLiteral("El SAT admite como máximo %1 elementos '%2'")
                                .arg(f.info->maxOccurs)
                                .arg(v.atributo);
            surplus_.insert(parent.ordinal, violations_.size());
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
    v.descripcion = QStringLiteral("El esquema del SAT rechaza el contenido: ") + Unqualified(message);
    add(f, depth, QByteArray("#content"), std::move(v));
}

}  // namespace transport::schema
