/*
 * Converts field values between their stored columns, the grid's Value(ColIndex) and the field
 * kinds, and keeps a list of loaded columns that would not convert. ReadRow fills that list, and
 * CollectRow uses it so that a save writes those columns back as stored.
 */
#include "EntityFields.h"

#include <QHash>

#include "BoxService.h"
#include "CorvaneLib.h"

namespace transport {

corvane::Variant FromColumn(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        case FieldKind::Text: return Variant(v.text());
        case FieldKind::Date: return v.isNull() || v.isEmpty() ? Variant(Variant::zeroDate()) : Variant(v.toDate());
        // A Null or Empty flag reads as False without being converted.
        case FieldKind::Boolean: return Variant(!v.isNull() && !v.isEmpty() && v.toBool());
        default: return corvane::CorvaneLib::ZeroForNull(v);
    }
}

corvane::Variant ToColumn(FieldKind kind, const corvane::Variant& v) {
    using corvane::Variant;
    switch (kind) {
        // Empty text is written as Null, so a Null column read as "" stays Null after a save.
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

void UnreadColumns::Keep(const QString& column, const corvane::Variant& stored, const corvane::Variant& asWritten,
                         const QString& reason) {
    // Names match without regard to case; a column kept again replaces its entry, so each column
    // has one entry.
    for (Entry& e : entries_)
        if (e.column.compare(column, Qt::CaseInsensitive) == 0) {
            e = {column, stored, asWritten, reason};
            return;
        }
    entries_.push_back({column, stored, asWritten, reason});
}

void UnreadColumns::Apply(ColumnValues& values) const {
    for (const Entry& e : entries_)
        for (auto& [column, value] : values)
            if (column.compare(e.column, Qt::CaseInsensitive) == 0 && value == e.asWritten) value = e.stored;
}

QStringList UnreadColumns::Describe() const {
    QStringList out;
    for (const Entry& e : entries_)
        out << QStringLiteral("%1: «%2» (%3)").arg(e.column, e.stored.text(), e.reason);
    return out;
}

bool IsConversionError(const corvane::RuntimeError& e) {
    // ReadRow rethrows any other error.
    return e.Number() == corvane::RuntimeError::TypeMismatch || e.Number() == corvane::RuntimeError::Overflow;
}

}  // namespace transport
