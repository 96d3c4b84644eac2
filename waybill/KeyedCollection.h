#pragma once
// The keyed collection every entity list of the module is built on: ordered items,
// 1-based positions, case-insensitive keys, the "IDNew" numbering of new items,
// and (StoredCollection) Load/Save of the rows under one parent row.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "CorvaneLib.h"
#include "EntityFields.h"
#include "Variant.h"

namespace transport {

// Errors of the collection, with the numbers the callers' boxes show.
constexpr int kErrInvalidArgument = 5;   // absent key or position in Remove
constexpr int kErrDuplicateKey = 457;    // Add with a key already present

// How Add("IDNew") numbers a new item.
enum class Numbering {
    CallerKey,  // the key is used as given, "IDNew" included
    Rule1,      // candidates start below -Count: -(Count+1), -(Count+2), ...
    Variant2,   // candidates start at -1 whatever the count
};

// First free n below start, such that "ID" & n is not a key yet.
int32_t NextTemporaryNumber(const std::function<bool(const QString&)>& hasKey, int32_t start);

// A key as the collection files it: in lower case. Keys are mostly ASCII ("ID123"), lowered
// here without the general Unicode rules, which give the same for them.
inline QString FoldedKey(const QString& key) {
    const QChar* p = key.constData();
    const qsizetype n = key.size();
    qsizetype first = 0;
    for (; first < n; ++first) {
        const char16_t c = p[first].unicode();
        if (c >= 0x80) return key.toLower();
        if (c >= u'A' && c <= u'Z') break;
    }
    if (first == n) return key;  // nothing to lower: the same text, not a copy
    QString out = key;
    QChar* q = out.data();
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = q[i].unicode();
        if (c >= 0x80) return key.toLower();
        if (c >= u'A' && c <= u'Z') q[i] = QChar(c + (u'a' - u'A'));
    }
    return out;
}

template <class T>
class KeyedCollection : public corvane::Object {
public:
    using Ptr = std::shared_ptr<T>;
    struct Entry {
        QString key;  // lower-case; empty for an item appended without a key
        Ptr item;
    };

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }

    // By key (case-insensitive); nothing when absent.
    Ptr Item(const QString& key) const { return byKey_.value(FoldedKey(key)); }
    Ptr Item(const char* key) const { return Item(QString::fromUtf8(key)); }
    // By 1-based position; nothing when out of range.
    Ptr Item(int position) const {
        return position >= 1 && position <= Count() ? items_[position - 1].item : nullptr;
    }
    Ptr Item(const corvane::Variant& indexKey) const {
        if (indexKey.type() == corvane::VarType::String) return Item(indexKey.toString());
        if (indexKey.isNumeric() && !indexKey.isEmpty()) return Item(static_cast<int>(indexKey.toLong()));
        return nullptr;
    }
    // The item whose ID is id; nothing when none. A saved item keeps the key it was
    // added under ("ID-1") while its ID becomes the stored row's, so the rows of a grid
    // find their item by ID, never by "ID" & id.
    Ptr ItemWithID(int32_t id) const {
        if constexpr (requires(const T& t) { t.ID; }) {
            for (const Entry& e : items_)
                if (e.item && e.item->ID == id) return e.item;
        }
        return nullptr;
    }
    bool Contains(const QString& key) const { return byKey_.contains(FoldedKey(key)); }
    // The key at a 1-based position, as stored (lower-case); empty when out of range.
    QString KeyAt(int position) const {
        return position >= 1 && position <= Count() ? items_[position - 1].key : QString();
    }
    // Files the item at a 1-based position under another key, keeping its position.
    // A key already held by another item is the duplicate-key error.
    void Rekey(int position, const QString& newKey) {
        if (position < 1 || position > Count())
            throw corvane::RuntimeError(kErrInvalidArgument, "Invalid procedure call or argument");
        Entry& e = items_[position - 1];
        const QString k = FoldedKey(newKey);
        if (k == e.key) return;
        if (byKey_.contains(k))
            throw corvane::RuntimeError(kErrDuplicateKey, "This key is already associated with an element of this collection");
        byKey_.remove(e.key);
        if (!k.isEmpty()) byKey_.insert(k, e.item);
        e.key = k;
    }

    void Remove(const QString& key) {
        const QString k = FoldedKey(key);
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].key == k && byKey_.contains(k)) {
                byKey_.remove(k);
                items_.erase(items_.begin() + static_cast<long>(i));
                return;
            }
        throw corvane::RuntimeError(kErrInvalidArgument, "Invalid procedure call or argument");
    }
    void Remove(int position) {
        if (position < 1 || position > Count())
            throw corvane::RuntimeError(kErrInvalidArgument, "Invalid procedure call or argument");
        byKey_.remove(items_[position - 1].key);
        items_.erase(items_.begin() + (position - 1));
    }
    void Clear() {
        items_.clear();
        byKey_.clear();
    }

    // Iteration in collection order.
    class const_iterator {
    public:
        using Inner = typename std::vector<Entry>::const_iterator;
        explicit const_iterator(Inner it) : it_(it) {}
        const Ptr& operator*() const { return it_->item; }
        const_iterator& operator++() { ++it_; return *this; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
    private:
        Inner it_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

protected:
    // Appends item under key (none when empty); a key already present is an error.
    Ptr Append(const QString& key, Ptr item) {
        const QString k = FoldedKey(key);
        if (!k.isEmpty()) {
            if (byKey_.contains(k))
                throw corvane::RuntimeError(kErrDuplicateKey, "This key is already associated with an element of this collection");
            byKey_.insert(k, item);
        }
        items_.push_back({k, item});
        return item;
    }

    // Resolves the "IDNew" request (exactly, case-sensitive) into "ID" & n and writes it
    // back into key; returns n, or 0 when the key is used as given.
    int32_t ResolveKey(QString& key, Numbering numbering) const {
        if (numbering == Numbering::CallerKey || key != QLatin1String("IDNew")) return 0;
        const int32_t start = numbering == Numbering::Rule1 ? -Count() : 0;
        // No keys at all (a list reached by position, as the diagnostics are): the first
        // candidate is free.
        const int32_t n = byKey_.isEmpty() ? start - 1
                                           : NextTemporaryNumber([this](const QString& k) { return Contains(k); }, start);
        key = "ID" + QString::number(n);
        return n;
    }

private:
    std::vector<Entry> items_;
    QHash<QString, Ptr> byKey_;
};

// Plain keyed collection whose Add creates a T, numbers it and sets its Key (and ID
// with Rule1 when T has one).
template <class T, Numbering N = Numbering::Rule1>
class EntityCollection : public KeyedCollection<T> {
public:
    using Ptr = typename KeyedCollection<T>::Ptr;
    Ptr Add(QString& key) {
        const int32_t n = this->ResolveKey(key, N);
        auto item = std::make_shared<T>();
        if constexpr (requires { item->ID; })
            if (N == Numbering::Rule1 && n != 0) item->ID = n;
        if constexpr (requires { item->Key; }) item->Key = key;
        return this->Append(key, item);
    }
    Ptr Add(const QString& key) {
        QString k = key;
        return Add(k);
    }
};

}  // namespace transport
