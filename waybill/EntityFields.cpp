#include "EntityFields.h"

#include "BoxService.h"
#include "CorvaneLib.h"

namespace transport {

corvane::Variant FromColumn(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return Variant(v.text());
        case FieldKind::Date: return v.isNull() || v.isEmpty() ? Variant(Variant::zeroDate()) : Variant(v.toDate());
        case FieldKind::Boolean: return Variant(!v.isNull() && !v.isEmpty() && v.toBool());
        default: return corvane::CorvaneLib::ZeroForNull(v);
    }
}

corvane::Variant ToColumn(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return v.text().isEmpty() ? Variant::Null() : Variant(v.text());
        case FieldKind::Date: return v.toDate() == Variant::zeroDate() ? Variant::Null() : v;
        default: return v;
    }
}

corvane::Variant FromGrid(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return Variant(v.text());
        case FieldKind::Date: return v.isNull() || v.isEmpty() ? Variant(Variant::zeroDate()) : Variant(v.toDate());
        case FieldKind::Boolean: return Variant(!v.isNull() && !v.isEmpty() && v.toBool());
        default: return corvane::CorvaneLib::ZeroForNull(v);
    }
}

corvane::Variant ToGrid(FieldKind kind, const corvane::Variant& v) {
    if (kind == FieldKind::Text && v.text().isEmpty()) return corvane::Variant::Null();
    return v;
}

}  // namespace transport
