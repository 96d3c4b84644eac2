#include "Recordset.h"

#include "DataLayer.h"
#include "RowRules.h"

namespace corvane {

bool readsTextAsWritten(const QString& declaredType);  // DataLayer.cpp

namespace {
[[noreturn]] void adoError(int number, const QString& text) { throw RuntimeError(number, text); }
constexpr int kNotFound = 3265;
constexpr int kNoCurrent = 3021;
constexpr int kNotUpdatable = 3251;
constexpr int kClosed = 3704;
}  // namespace

QString Field::Name() const { return rs_->names_.at(index_); }
QString Field::DeclaredType() const { return rs_->declTypes_.at(index_); }

Variant Field::Value() const {
    rs_->checkCurrent();
    return rs_->rows_[rs_->pos_][index_];
}

void Field::SetValue(const Variant& v) const {
    rs_->checkUpdatable();
    rs_->checkCurrent();
    // Store what a read would give back, so the field reads consistently before Update.
    Variant stored = v;
    if (v.isEmpty()) stored = Variant::Null();
    rs_->rows_[rs_->pos_][index_] = stored;
    rs_->assigned_[index_] = true;
    if (rs_->edit_ == Recordset::Edit::None) rs_->edit_ = Recordset::Edit::Changed;
}

int Recordset::indexOf(const QString& name) const {
    // Callers mostly spell a column as the table does: found by hash, every row of a load.
    if (!byName_) {
        auto made = std::make_shared<QHash<QString, int>>();
        for (int i = static_cast<int>(names_.size()) - 1; i >= 0; --i) made->insert(names_[i], i);
        byName_ = std::move(made);
    }
    const auto exact = byName_->constFind(name);
    if (exact != byName_->constEnd()) return *exact;
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Recordset::checkCurrent() const {
    if (!open_) adoError(kClosed, "Operation is not allowed when the object is closed.");
    if (pos_ < 0 || pos_ >= static_cast<int>(rows_.size()))
        adoError(kNoCurrent, "Either BOF or EOF is True, or the current record has been deleted.");
}

void Recordset::checkUpdatable() const {
    if (!open_) adoError(kClosed, "Operation is not allowed when the object is closed.");
    if (table_.isEmpty()) adoError(kNotUpdatable, "Current Recordset does not support updating.");
}

bool Recordset::Eof() const { return pos_ >= static_cast<int>(rows_.size()); }
bool Recordset::Bof() const { return rows_.empty() || pos_ < 0; }
int Recordset::RecordCount() const { return static_cast<int>(rows_.size()); }

Field Recordset::Fields(const QString& name) {
    const int i = indexOf(name);
    if (i < 0) adoError(kNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal: " + name);
    return Field(this, i);
}

Field Recordset::Fields(int index) {
    if (index < 0 || index >= names_.size())
        adoError(kNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return Field(this, index);
}

void Recordset::MoveFirst() { pos_ = 0; }
void Recordset::MoveNext() {
    if (pos_ < static_cast<int>(rows_.size())) ++pos_;
}
void Recordset::MovePrevious() {
    if (pos_ >= 0) --pos_;
}
void Recordset::MoveLast() { pos_ = static_cast<int>(rows_.size()) - 1; }

void Recordset::AddNew() {
    checkUpdatable();
    rows_.push_back(std::vector<Variant>(names_.size(), Variant::Null()));
    pos_ = static_cast<int>(rows_.size()) - 1;
    assigned_.assign(names_.size(), false);
    edit_ = Edit::Adding;
}

// A row of a versioned record is written under its claim: the version this recordset read
// (when it read one) must still be the stored one, and it moves on once per transaction.
void Recordset::claimRow(std::vector<Variant>& row) {
    if (RowRules::VersionedKey(table_).compare(keyColumn_, Qt::CaseInsensitive) != 0) return;
    const int version = indexOf(QStringLiteral("RowVersion"));
    std::optional<qint64> loaded;
    if (version >= 0 && !assigned_[version]) loaded = static_cast<qint64>(row[version].toDouble());
    const qint64 now = ClaimRow(*dl_, table_, row[indexOf(keyColumn_)].toLong(), loaded);
    if (version >= 0) row[version] = Variant(static_cast<double>(now));
}

// A part of a versioned record (a waybill's location) is written under its record's claim.
void Recordset::claimOwner(const std::vector<Variant>& row) {
    const QString parent = PartParentColumn(table_);
    const int c = parent.isEmpty() ? -1 : indexOf(parent);
    if (c < 0 || row[c].isNull() || row[c].text().isEmpty()) return;
    ClaimOwnerOfNewPart(*dl_, table_, parent, row[c].text().toInt());
}

// What Update writes for one shape of a row: which columns it sets and reads back.
struct Recordset::WrittenTexts {
    struct Texts {
        QString write;     // the INSERT or UPDATE
        QString readBack;  // an added row's columns read again (empty: none)
        std::vector<int> readInto;
        bool data = false;  // a change writes data, not only the marks of a record in use
    };
    QHash<QByteArray, Texts> byShape;
};

std::shared_ptr<Recordset::WrittenTexts> NewWrittenTexts() { return std::make_shared<Recordset::WrittenTexts>(); }

void Recordset::Update() {
    checkUpdatable();
    checkCurrent();
    std::vector<Variant>& row = rows_[pos_];
    const int key = indexOf(keyColumn_);
    // The row's shape: per column, whether it is written (1) and whether an added row reads
    // it back (2). A text written to a text column reads back as it is, so it is not read
    // again: a stored document can be tens of megabytes, and a second copy of it would
    // double the save's peak.
    QByteArray shape(names_.size() + 1, '\0');
    shape[0] = edit_ == Edit::Adding ? 'a' : 'c';
    Params values;
    for (int c = 0; c < names_.size(); ++c) {
        const Variant& v = row[c];
        char bits = 0;
        const bool written =
            assigned_[c] && !(edit_ == Edit::Adding && c == key && (v.isNull() || v.text().isEmpty()));
        if (written) {
            bits |= 1;
            values.push_back(v);
        }
        if (edit_ == Edit::Adding &&
            !(assigned_[c] && c != key && v.type() == VarType::String && readsTextAsWritten(declTypes_[c]) &&
              (v.utf8() || QStringView(v.text()).isValidUtf16())))
            bits |= 2;
        shape[c + 1] = bits;
    }
    if (edit_ == Edit::None || (edit_ == Edit::Changed && values.empty())) {
        assigned_.assign(names_.size(), false);
        edit_ = Edit::None;
        return;
    }
    if (!texts_) texts_ = NewWrittenTexts();
    auto found = texts_->byShape.constFind(shape);
    if (found == texts_->byShape.constEnd()) {
        // The statement's text is built in one buffer.
        const auto bracketed = [](QString& out, const QString& name) {
            out += QLatin1Char('[');
            out += name;
            out += QLatin1Char(']');
        };
        WrittenTexts::Texts t;
        QString cols;
        int written = 0;
        for (int c = 0; c < names_.size(); ++c) {
            if (!(shape[c + 1] & 1)) continue;
            if (written++) cols += QLatin1String(", ");
            bracketed(cols, names_[c]);
            if (edit_ == Edit::Changed) cols += QLatin1String("=?");
        }
        if (edit_ == Edit::Adding) {
            t.write.reserve(32 + table_.size() + cols.size() + written * 3);
            t.write += QLatin1String("INSERT INTO ");
            bracketed(t.write, table_);
            if (written == 0) {
                t.write += QLatin1String(" DEFAULT VALUES");
            } else {
                t.write += QLatin1String(" (");
                t.write += cols;
                t.write += QLatin1String(") VALUES (");
                for (int i = 0; i < written; ++i) t.write += i == 0 ? QLatin1String("?") : QLatin1String(", ?");
                t.write += QLatin1Char(')');
            }
            QString readBack;
            for (int c = 0; c < names_.size(); ++c) {
                if (!(shape[c + 1] & 2)) continue;
                if (!t.readInto.empty()) readBack += QLatin1String(", ");
                bracketed(readBack, names_[c]);
                t.readInto.push_back(c);
            }
            if (!t.readInto.empty()) {
                t.readBack = QLatin1String("SELECT ") + readBack + QLatin1String(" FROM ");
                bracketed(t.readBack, table_);
                t.readBack += QLatin1String(" WHERE rowid=?");
            }
        } else {
            t.write = QLatin1String("UPDATE ");
            bracketed(t.write, table_);
            t.write += QLatin1String(" SET ") + cols + QLatin1String(" WHERE ");
            bracketed(t.write, keyColumn_);
            t.write += QLatin1String("=?");
            // Marking a record in use (or freeing it) writes none of its data: no claim.
            for (int c = 0; c < names_.size(); ++c)
                if (assigned_[c] && names_[c].compare("UserID", Qt::CaseInsensitive) != 0 &&
                    names_[c].compare("UserSessionID", Qt::CaseInsensitive) != 0)
                    t.data = true;
        }
        found = texts_->byShape.insert(shape, std::move(t));
    }
    const WrittenTexts::Texts& t = *found;
    if (edit_ == Edit::Adding) {
        TransactionScope tx(*dl_);
        claimOwner(row);
        dl_->ExecuteNonQuery(t.write, values);
        // Read the row back: the generated key and any column defaults.
        const Variant rowid(dl_->LastInsertID());
        RecordsetPtr back;
        if (!t.readInto.empty()) back = dl_->run(t.readBack, {rowid}, true);
        if (back && !back->rows_.empty())
            for (size_t i = 0; i < t.readInto.size(); ++i) row[t.readInto[i]] = back->rows_[0][i];
        tx.Commit();
    } else if (edit_ == Edit::Changed) {
        if (key < 0) adoError(kNotUpdatable, "Current Recordset does not support updating.");
        values.push_back(row[key]);
        TransactionScope tx(*dl_);
        if (t.data) {
            claimRow(row);
            claimOwner(row);
        }
        dl_->ExecuteNonQuery(t.write, values);
        tx.Commit();
    }
    assigned_.assign(names_.size(), false);
    edit_ = Edit::None;
}

void Recordset::Delete() {
    checkUpdatable();
    checkCurrent();
    const int key = indexOf(keyColumn_);
    if (key < 0) adoError(kNotUpdatable, "Current Recordset does not support updating.");
    TransactionScope tx(*dl_);
    claimRow(rows_[pos_]);
    claimOwner(rows_[pos_]);
    dl_->ExecuteNonQuery("DELETE FROM [" + table_ + "] WHERE [" + keyColumn_ + "]=?", {rows_[pos_][key]});
    tx.Commit();
    rows_.erase(rows_.begin() + pos_);
    edit_ = Edit::None;
}

void Recordset::Close() {
    open_ = false;
    rows_.clear();
}

}  // namespace corvane
