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

void Recordset::Update() {
    checkUpdatable();
    checkCurrent();
    std::vector<Variant>& row = rows_[pos_];
    const int key = indexOf(keyColumn_);
    // The statement's text is built in one buffer: a run of thousands of rows builds it for each.
    const auto bracketed = [](QString& out, const QString& name) {
        out += QLatin1Char('[');
        out += name;
        out += QLatin1Char(']');
    };
    QStringList cols;
    Params values;
    for (int c = 0; c < names_.size(); ++c) {
        if (!assigned_[c]) continue;
        if (edit_ == Edit::Adding && c == key && (row[c].isNull() || row[c].text().isEmpty())) continue;
        cols << QLatin1Char('[') + names_[c] + QLatin1Char(']');
        values.push_back(row[c]);
    }
    if (edit_ == Edit::Adding) {
        QString sql;
        sql.reserve(32 + table_.size() + cols.size() * 24);
        sql += QLatin1String("INSERT INTO ");
        bracketed(sql, table_);
        if (cols.isEmpty()) {
            sql += QLatin1String(" DEFAULT VALUES");
        } else {
            sql += QLatin1String(" (");
            sql += cols.join(QLatin1String(", "));
            sql += QLatin1String(") VALUES (");
            for (qsizetype i = 0; i < cols.size(); ++i) sql += i == 0 ? QLatin1String("?") : QLatin1String(", ?");
            sql += QLatin1Char(')');
        }
        TransactionScope tx(*dl_);
        claimOwner(row);
        dl_->ExecuteNonQuery(sql, values);
        // Read the row back: the generated key and any column defaults. A text written to a
        // text column reads back as it is, so it is not read again: a stored document can
        // be tens of megabytes, and a second copy of it would double the save's peak.
        QString readBack;
        std::vector<int> readInto;
        for (int c = 0; c < names_.size(); ++c) {
            const Variant& v = row[c];
            if (assigned_[c] && c != key && v.type() == VarType::String && readsTextAsWritten(declTypes_[c]) &&
                (v.utf8() || QStringView(v.text()).isValidUtf16()))
                continue;
            if (!readInto.empty()) readBack += QLatin1String(", ");
            bracketed(readBack, names_[c]);
            readInto.push_back(c);
        }
        const Variant rowid(dl_->LastInsertID());
        RecordsetPtr back;
        if (!readInto.empty()) {
            QString select = QLatin1String("SELECT ") + readBack + QLatin1String(" FROM ");
            bracketed(select, table_);
            select += QLatin1String(" WHERE rowid=?");
            back = dl_->run(select, {rowid}, true);
        }
        if (back && !back->rows_.empty())
            for (size_t i = 0; i < readInto.size(); ++i) row[readInto[i]] = back->rows_[0][i];
        tx.Commit();
    } else if (edit_ == Edit::Changed && !cols.isEmpty()) {
        if (key < 0) adoError(kNotUpdatable, "Current Recordset does not support updating.");
        QStringList sets;
        for (const QString& c : cols) sets << c + "=?";
        values.push_back(row[key]);
        TransactionScope tx(*dl_);
        // Marking a record in use (or freeing it) writes none of its data: no claim.
        bool data = false;
        for (int c = 0; c < names_.size(); ++c)
            if (assigned_[c] && names_[c].compare("UserID", Qt::CaseInsensitive) != 0 &&
                names_[c].compare("UserSessionID", Qt::CaseInsensitive) != 0)
                data = true;
        if (data) {
            claimRow(row);
            claimOwner(row);
        }
        dl_->ExecuteNonQuery("UPDATE [" + table_ + "] SET " + sets.join(", ") + " WHERE [" + keyColumn_ + "]=?",
                             values);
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
