/*
 * Parses and applies a module's setup rows, each a text of the form "Table=<table> WHERE <tests>,
 * <items>". ParseSetupDescriptor splits such a text into a condition that finds one row, items
 * that assign columns, items that force a column away from a value, and at most one binding of a
 * variable to a column. ApplySetupRows applies the texts in order inside one transaction: it finds
 * the row, inserts or updates it, then applies the forced columns and the binding. A bound
 * variable is visible only to later texts, so their order matters. SetupRowsOf gathers the texts
 * from a module.
 */
#include "ModuleInstaller.h"

#include <QRegularExpression>

#include "DataLayer.h"
#include "ModuleMain.h"

namespace corvane {

namespace {

// Every rejection carries the whole descriptor text, so the message shows which row failed.
[[noreturn]] void bad(const QString& text) {
    throw RuntimeError(RuntimeError::InvalidProcedureCall, "Fila de instalación no válida: " + text);
}

// The tables a module may install rows into, with their keys.
const QMap<QString, QString>& installableTables() {
    // Keys are lower-case and lookups lower the table name; the value is the key column used to
    // select, update and bind the row.
    static const QMap<QString, QString> t = {{"engribboncontrol", "ControlID"},
                                             {"engribbontab", "RibbonTabID"},
                                             {"engribbongroup", "RibbonGroupID"},
                                             {"engribbonmenu", "RibbonMenuID"},
                                             {"engmoduleparameter", "ModuleParameterID"},
                                             {"docdocumentmainparameter", "DocumentMainParameterID"}};
    return t;
}

bool isName(const QString& s) {
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    return re.match(s).hasMatch();
}

// Only "=" and "<>" are accepted, and the value keeps its quotes, with only the spaces around it
// dropped: " Caption = 'Ok' " gives {Caption, =, 'Ok'}.
SetupDescriptor::Test parseTest(const QString& item, const QString& text) {
    static const QRegularExpression re("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(<>|=)\\s*(.*?)\\s*$");
    const auto m = re.match(item);
    if (!m.hasMatch()) bad(text);
    return {m.captured(1), m.captured(2), m.captured(3)};
}

// A value as written: variables are replaced by what they stand for, whole numbers
// become numbers; in a condition texts are quoted, in an assignment they are bare.
Variant resolve(const QString& written, const QMap<QString, Variant>& vars, bool quotedTexts, const QString& text) {
    QString v = written;
    if (v.startsWith('{')) {
        // Variables are looked up lower-cased, so {ProductID} finds {productid}; an unknown
        // variable or a missing closing brace rejects the row.
        if (!v.endsWith('}') || !vars.contains(v.toLower())) bad(text);
        return vars.value(v.toLower());
    }
    // A doubled quote inside stands for one: 'it''s' gives it's.
    if (quotedTexts && v.size() >= 2 && v.startsWith('\'') && v.endsWith('\''))
        return Variant(v.mid(1, v.size() - 2).replace("''", "'"));
    static const QRegularExpression number("^-?[0-9]+$");
    if (number.match(v).hasMatch()) return Variant(int32_t(v.toLong()));
    if (quotedTexts) bad(text);  // a condition holds numbers, quoted texts and variables only
    // In an assignment an empty value writes Null; in a condition it was already rejected above.
    if (v.isEmpty()) return Variant::Null();
    return Variant(v);
}

}  // namespace

SetupDescriptor ParseSetupDescriptor(const QString& text) {
    SetupDescriptor d;
    if (!text.startsWith("Table=")) bad(text);
    // The first " WHERE " with its spaces, matched case-sensitively; the 6 characters of "Table="
    // are skipped below.
    const int where = text.indexOf(" WHERE ");
    if (where < 0) bad(text);
    d.table = text.mid(6, where - 6).trimmed();
    if (!installableTables().contains(d.table.toLower())) bad(text);
    // The condition never holds a comma; every item follows one.
    const QStringList parts = text.mid(where + 7).split(',');
    static const QRegularExpression andSep("\\s+AND\\s+", QRegularExpression::CaseInsensitiveOption);
    // The condition's tests are split on AND in any letter case.
    for (const QString& t : parts[0].split(andSep)) d.condition << parseTest(t, text);
    for (int i = 1; i < parts.size(); ++i) {
        const QString item = parts[i].trimmed();
        if (item.startsWith('{')) {
            const int eq = item.indexOf('=');
            // A binding is allowed only as the first item after the condition.
            if (eq < 0 || i != 1) bad(text);
            d.bindVariable = item.left(eq).trimmed();
            d.bindColumn = item.mid(eq + 1).trimmed();
            if (!d.bindVariable.endsWith('}') || !isName(d.bindColumn)) bad(text);
            continue;
        }
        const SetupDescriptor::Test t = parseTest(item, text);
        // An "<>" item becomes a forced column; an "=" item becomes an assignment.
        if (t.op == "<>") d.ensures << t;
        else d.assignments << qMakePair(t.column, t.value);
    }
    return d;
}

int ApplySetupRows(DataLayer& dl, const QStringList& descriptors, int productId, int moduleId) {
    // These two variables are always available; bindings from earlier texts are added as the loop
    // goes on.
    QMap<QString, Variant> vars{{"{productid}", Variant(int32_t(productId))}, {"{moduleid}", Variant(int32_t(moduleId))}};
    // The commit is reached only when every text has applied, so one bad text stops all of them.
    TransactionScope tx(dl);
    int applied = 0;
    for (const QString& text : descriptors) {
        const SetupDescriptor d = ParseSetupDescriptor(text);
        const QString key = installableTables().value(d.table.toLower());
        const QStringList columns = dl.TableColumns(d.table);
        // Column names go into the SQL text and cannot be bound, so each is matched, ignoring
        // case, against the table's real columns.
        auto checked = [&](const QString& column) {
            if (!columns.contains(column, Qt::CaseInsensitive)) bad(text);
            return column;
        };

        // Find the row; names are checked against the table, values are bound.
        QStringList where;
        Params params;
        for (const auto& t : d.condition) {
            const Variant v = resolve(t.value, vars, true, text);
            where << (v.isNull() ? checked(t.column) + (t.op == "=" ? " is Null" : " is not Null")
                                 : checked(t.column) + (t.op == "=" ? "=?" : "<>?"));
            if (!v.isNull()) params.push_back(v);
        }
        const QString table = "[" + d.table + "]";
        // When several rows match, ordering by the key makes the lowest key the one taken.
        Variant id = dl.ExecuteScalar("SELECT " + key + " FROM " + table + " WHERE " + where.join(" AND ") +
                                          " ORDER BY " + key,
                                      params);

        QStringList names;
        Params values;
        for (const auto& [column, value] : d.assignments) {
            names << checked(column);
            values.push_back(resolve(value, vars, false, text));
        }
        if (id.isNull() || id.isEmpty()) {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i) marks << "?";
            if (names.isEmpty()) dl.ExecuteNonQuery("INSERT INTO " + table + " DEFAULT VALUES");
            else dl.ExecuteNonQuery("INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")",
                                    values);
            // The new row's rowid becomes the id used by the steps below.
            id = dl.ExecuteScalar("SELECT last_insert_rowid()");
        } else if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names) sets << n + "=?";
            // The id goes last to fill the WHERE placeholder after the SET values.
            values.push_back(id);
            dl.ExecuteNonQuery("UPDATE " + table + " SET " + sets.join(", ") + " WHERE " + key + "=?", values);
        }
        // "Column<>v": the row must not hold v there (a switch that must be on).
        for (const auto& t : d.ensures) {
            const Variant v = resolve(t.value, vars, false, text);
            // -1 is written only where the column is Null or holds v: "Visible<>0" turns 0 or Null
            // into -1 and leaves any other value.
            dl.ExecuteNonQuery("UPDATE " + table + " SET " + checked(t.column) + "=-1 WHERE " + key + "=? AND (" +
                                   t.column + " is Null OR " + t.column + "=?)",
                               {id, v});
        }
        if (!d.bindVariable.isEmpty()) {
            checked(d.bindColumn);
            vars.insert(d.bindVariable.toLower(),
                        d.bindColumn.compare(key, Qt::CaseInsensitive) == 0
                            ? id
                            : dl.ExecuteScalar("SELECT " + d.bindColumn + " FROM " + table + " WHERE " + key + "=?", {id}));
        }
        ++applied;
    }
    tx.Commit();
    return applied;
}

QStringList SetupRowsOf(ModuleMain& module) {
    QStringList rows;
    // Each slot from 1 to 200 is asked for, and empty answers are skipped.
    for (int16_t i = 1; i <= 200; ++i) {
        const QString row = module.AffectDB(i);
        if (!row.isEmpty()) rows << row;
    }
    return rows;
}

}  // namespace corvane
