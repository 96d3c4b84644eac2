#include "DataLayer.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include "SqlDialect.h"

namespace corvane {

namespace {

QAtomicInt g_connectionCounter;

// Value of a column as the declared type says (the store keeps what it was given).
Variant coerce(const QVariant& raw, const QString& declared) {
    if (raw.isNull() || !raw.isValid()) return Variant::Null();
    const QString d = declared.toUpper();
    auto has = [&](const char* s) { return d.contains(QLatin1String(s)); };
    if (has("BIT") || has("BOOL") || has("YESNO")) return Variant(raw.toDouble() != 0);
    if (has("SMALLINT") || has("TINYINT")) return Variant(static_cast<int16_t>(raw.toInt()));
    if (has("INT") || has("COUNTER")) {
        bool ok = false;
        const qlonglong n = raw.toLongLong(&ok);
        if (ok && n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int32_t>(n));
        return Variant::fromQVariant(raw);
    }
    if (has("REAL") || has("DOUBLE") || has("FLOA") || has("NUMERIC") || has("DECIMAL") || has("MONEY") ||
        has("CURRENCY")) {
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? Variant(v) : Variant::fromQVariant(raw);
    }
    if (has("DATE") || has("TIME")) {
        QDateTime dt;
        if (ParseDate(raw.toString(), &dt)) return Variant(dt);
        return Variant::fromQVariant(raw);
    }
    if (has("CHAR") || has("TEXT") || has("CLOB") || has("MEMO")) {
        if (raw.typeId() == QMetaType::Double) return Variant(DoubleToText(raw.toDouble()));
        return Variant(raw.toString());
    }
    return Variant::fromQVariant(raw);  // no declared type: by storage class
}

}  // namespace

DataLayer::DataLayer(const QString& path) : path_(path) {
    connection_ = QString("corvane_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db.setDatabaseName(path);
    if (!db.open()) throw RuntimeError(kDatabaseErrorNumber, "No se pudo abrir la base de datos " + path + ": " +
                                                                   db.lastError().text());
    const QVariant h = db.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        if (sqlite3* raw = *static_cast<sqlite3* const*>(h.data())) SqlDialect::RegisterFunctions(raw);
    }
    execRaw("PRAGMA foreign_keys = ON");
    execRaw("PRAGMA journal_mode = WAL");
    execRaw("PRAGMA busy_timeout = 5000");
}

DataLayer::~DataLayer() {
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen()) {
            while (depth_ > 0) { try { RollbackTrans(); } catch (...) { break; } }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection_);
}

QSqlDatabase DataLayer::database() const { return QSqlDatabase::database(connection_, false); }

void DataLayer::fail(const QString& what, const QString& sql) const {
    throw RuntimeError(kDatabaseErrorNumber, what + (sql.isEmpty() ? QString() : "\n" + sql));
}

void DataLayer::execRaw(const QString& sql) {
    QSqlQuery q(database());
    if (!q.exec(sql)) fail(q.lastError().text(), sql);
}

QString DataLayer::Quote(const QString& text) {
    QString t = text;
    t.replace('\'', "''");
    return "'" + t + "'";
}

RecordsetPtr DataLayer::run(const QString& sqlIn, const Params& params, bool forRecordset) {
    const QString sql = SqlDialect::Rewrite(sqlIn);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(q.lastError().text(), sql);
    for (const Variant& p : params) q.addBindValue(p.toQVariant());
    if (!q.exec()) fail(q.lastError().text(), sql);
    auto rs = std::make_shared<Recordset>();
    rs->dl_ = this;
    if (!forRecordset || !q.isSelect()) {
        rs->rows_.clear();
        rs->names_ << "RowsAffected";
        rs->declTypes_ << "INTEGER";
        rs->rows_.push_back({Variant(static_cast<int32_t>(q.numRowsAffected()))});
        return rs;
    }
    const QSqlRecord rec = q.record();
    sqlite3_stmt* stmt = nullptr;
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) stmt = *static_cast<sqlite3_stmt* const*>(h.data());
    for (int c = 0; c < rec.count(); ++c) {
        rs->names_ << rec.fieldName(c);
        const char* decl = stmt ? sqlite3_column_decltype(stmt, c) : nullptr;
        rs->declTypes_ << (decl ? QString::fromLatin1(decl) : QString());
    }
    while (q.next()) {
        std::vector<Variant> row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c) row.push_back(coerce(q.value(c), rs->declTypes_[c]));
        rs->rows_.push_back(std::move(row));
    }
    rs->assigned_.assign(rs->names_.size(), false);
    return rs;
}

RecordsetPtr DataLayer::GetRecordset(const QString& query, bool readOnly, const Params& params) {
    RecordsetPtr rs = run(query, params, true);
    if (!readOnly) {
        // Updatable only on one table: SELECT ... FROM table [WHERE ...], no joins.
        static const QRegularExpression re(
            R"(^\s*SELECT\s.+?\sFROM\s+\[?(\w+)\]?\s*(?:(?:WHERE|ORDER)\s.*)?;?\s*$)",
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(query);
        if (m.hasMatch()) {
            rs->table_ = m.captured(1);
            rs->keyColumn_ = keyColumnOf(rs->table_);
            if (rs->keyColumn_.isEmpty()) rs->table_.clear();
        }
        if (rs->table_.isEmpty())
            throw RuntimeError(kDatabaseErrorNumber, "El conjunto de registros no se puede actualizar: " + query);
        // Declared types of the table itself, so added rows convert like read ones.
        QSqlQuery info(database());
        info.exec("PRAGMA table_info(" + Quote(rs->table_) + ")");
        while (info.next()) {
            const int c = rs->indexOf(info.value(1).toString());
            if (c >= 0 && rs->declTypes_[c].isEmpty()) rs->declTypes_[c] = info.value(2).toString();
        }
    }
    return rs;
}

void DataLayer::Dispose(RecordsetPtr& rs) {
    if (rs) rs->Close();
    rs.reset();
}

Variant DataLayer::Dlookup(const QString& column, const QString& table, const QString& condition, const Params& params) {
    QString sql = "SELECT " + column + " FROM " + table;
    if (!condition.trimmed().isEmpty()) sql += " WHERE " + condition;
    RecordsetPtr rs = run(sql, params, true);
    if (rs->rows_.empty() || rs->rows_[0].empty()) return Variant::Null();
    return rs->rows_[0][0];
}

int DataLayer::ExecuteNonQuery(const QString& statement, const Params& params) {
    RecordsetPtr rs = run(statement, params, false);
    return rs->rows_.empty() ? 0 : rs->rows_[0][0].toLong();
}

Variant DataLayer::ExecuteScalar(const QString& query, const Params& params) {
    RecordsetPtr rs = run(query, params, true);
    if (rs->rows_.empty() || rs->rows_[0].empty()) return Variant::Null();
    return rs->rows_[0][0];
}

void DataLayer::BeginTrans() {
    if (depth_ == 0) execRaw("BEGIN IMMEDIATE");
    else execRaw(QString("SAVEPOINT corvane_sp%1").arg(depth_));
    ++depth_;
}

void DataLayer::CommitTrans() {
    if (depth_ == 0) fail("No hay una transacción abierta.", QString());
    --depth_;
    if (depth_ == 0) execRaw("COMMIT");
    else execRaw(QString("RELEASE corvane_sp%1").arg(depth_));
}

void DataLayer::RollbackTrans() {
    if (depth_ == 0) fail("No hay una transacción abierta.", QString());
    --depth_;
    if (depth_ == 0) {
        execRaw("ROLLBACK");
    } else {
        execRaw(QString("ROLLBACK TO corvane_sp%1").arg(depth_));
        execRaw(QString("RELEASE corvane_sp%1").arg(depth_));
    }
}

QString DataLayer::keyColumnOf(const QString& table) {
    QSqlQuery q(database());
    if (!q.exec("PRAGMA table_info(" + Quote(table) + ")")) return QString();
    QString key;
    while (q.next())
        if (q.value(5).toInt() == 1) key = q.value(1).toString();
    return key;
}

QStringList DataLayer::TableColumns(const QString& table) {
    QStringList cols;
    QSqlQuery q(database());
    if (!q.exec("PRAGMA table_info(" + Quote(table) + ")")) return cols;
    while (q.next()) cols << q.value(1).toString();
    return cols;
}

bool DataLayer::TableExists(const QString& table) { return !TableColumns(table).isEmpty(); }

}  // namespace corvane
