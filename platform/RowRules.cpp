// The rules' refusals read back from a trigger's message, their installation in a database
// (made again only when the schema or the build changed), the census of references, and the
// one predicate of a stamped document the rules, windows and commands share.
#include "RowRules.h"

#include "RowRuleBuilder.h"
#include "RowRuleTables.h"
#include "RowRulesFingerprint.h"
#include "SqlDialect.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QHash>
#include <algorithm>

namespace corvane {

using namespace rowrules;

namespace {

// "La empresa elegida está eliminada", as the clerk would say it of each kind of row.
QString deletedTarget(const QString& target) {
    static const QHash<QString, QString> said{
        {"orgbusinessentity", "La empresa elegida está eliminada"},
        {"orgcontact", "El contacto elegido está eliminado"},
        {"orgvehicle", "El vehículo elegido está eliminado"},
        {"orgproduct", "El producto elegido está eliminado"},
        {"cestrava", "La ubicación del catálogo elegida está eliminada"},
        {"docdocument", "El documento elegido está eliminado"},
        {"orgaddressdetail", "La dirección elegida está eliminada"},
        {"orgdepot", "El almacén elegido está eliminado"},
    };
    return said.value(target.toLower(), QStringLiteral("El registro elegido está eliminado"));
}

// "una carta porte": a row of the table as the clerk would name one.
QString someOf(const QString& table) {
    static const QHash<QString, QString> said{
        {"docdocument", "un documento"},
        {"doctransport", "una carta porte"},
        {"doctransportmercancia", "una mercancía de carta porte"},
        {"doctransportfigura", "una figura de transporte"},
        {"doctransporttransporteferroviariocarro", "un carro de ferrocarril"},
        {"orgbusinessentity", "una empresa"},
        {"orgcontact", "un contacto"},
        {"orgproduct", "un producto"},
        {"orgaddressdetail", "una dirección"},
        {"cestrava", "una ubicación del catálogo"},
    };
    return said.value(table.toLower(), QStringLiteral("un registro"));
}

QString stampedText(const QString& table) {
    if (table.startsWith("docTransport", Qt::CaseInsensitive))
        return QStringLiteral("La carta porte es de un documento ya timbrado: ni ella ni sus ubicaciones, mercancías, "
                              "transportes o figuras se cambian ni se eliminan, para que digan siempre lo que dice su CFDI. "
                              "No se guardaron los cambios.");
    if (table.compare("docDocumentCFDiSAT", Qt::CaseInsensitive) == 0)
        return QStringLiteral("El archivo del CFDI es el de un documento ya timbrado: su registro en la lista de CFDI "
                              "emitidos no se cambia ni se elimina, para que siga señalando el CFDI timbrado. No se "
                              "guardaron los cambios.");
    if (table.compare("orgAddressDetail", Qt::CaseInsensitive) == 0)
        return QStringLiteral("La dirección es la copia que guarda una carta porte ya timbrada de lo que timbró: no se "
                              "cambia ni se elimina. No se guardaron los cambios.");
    return QStringLiteral("El documento ya está timbrado: ni él ni sus partidas se cambian ni se eliminan, para que digan "
                          "siempre lo que dice su CFDI. No se guardaron los cambios.");
}

}  // namespace

QList<RowRules::Reference> RowRules::Census() {
    QList<Reference> out;
    for (const Referenced& r : References()) out.append({r.table, r.column, r.target, QString()});
    for (const Unreferenced& u : Unreferences()) out.append({u.table, u.column, QString(), QString::fromUtf8(u.why)});
    return out;
}

QList<RowRules::Reference> RowRules::Belongings() {
    QList<Reference> out;
    for (const Belonging& b : rowrules::Belongings()) out.append({b.table, b.column, b.parent, QString()});
    return out;
}

QStringList RowRules::VersionedTables() {
    QStringList out;
    for (const Versioned& v : rowrules::VersionedTables()) out << v.table;
    return out;
}

std::optional<RuleError> RowRules::FromMessage(const QString& message) {
    if (!message.startsWith(kPrefix)) return std::nullopt;
    const QStringList p = message.mid(kPrefix.size()).split(':');
    const QString rule = p.value(0), table = p.value(1);
    if (rule == "timbrado") return RuleError(RuleError::Rule::Stamped, table, {}, {}, stampedText(table));
    if (rule == "eliminado")
        return RuleError(RuleError::Rule::Deleted, table, p.value(2), p.value(3),
                         deletedTarget(p.value(3)) +
                             QStringLiteral(" (en otra ventana o sesión): no se relaciona un registro eliminado. No se "
                                            "guardaron los cambios; elija uno vigente."));
    if (rule == "falta") {
        const QString column = p.value(2), target = p.value(3);
        // A CFDI is registered for a document there is, or for none yet.
        if (table.startsWith(QLatin1String("docDocumentCFD"), Qt::CaseInsensitive))
            return RuleError(RuleError::Rule::Missing, table, column, target,
                             QStringLiteral("El documento elegido no existe (nunca se guardó, o se eliminó del todo): un "
                                            "CFDI se registra para un documento que exista, o sin documento. No se "
                                            "guardaron los cambios."));
        return RuleError(RuleError::Rule::Missing, table, column, target,
                         QStringLiteral("La fila de %1 nombra en %2 %3 que no existe (nunca se guardó, o se eliminó del "
                                        "todo): una fila de %1 se guarda solo para %3 que exista. No se guardaron los "
                                        "cambios.")
                             .arg(table, column, someOf(target)));
    }
    // A row that rows belong to stays while they do: the error names the rows left.
    if (rule == "partes")
        return RuleError(RuleError::Rule::Missing, table, p.value(3), p.value(2),
                         QStringLiteral("La fila de %1 (%2) no se elimina ni cambia de número mientras filas de %3 la "
                                        "nombren en %4: se eliminan antes que ella o con ella. No se guardaron los cambios.")
                             .arg(table, someOf(table), p.value(2), p.value(3)));
    // A company or contact of no name lists blank and is taken for any other of none.
    if (rule == "nombre") {
        const bool contact = table.compare("orgContact", Qt::CaseInsensitive) == 0;
        return RuleError(RuleError::Rule::Missing, table, p.value(2), {},
                         contact ? QStringLiteral("Un contacto sin nombre no se guarda: escriba el nombre del contacto. No "
                                                  "se guardaron los cambios.")
                                 : QStringLiteral("Una empresa sin nombre no se guarda: escriba el nombre de la empresa. "
                                                  "No se guardaron los cambios."));
    }
    // An owner's link to an address moves only with the record it is of.
    if (rule == "enlace")
        return RuleError(RuleError::Rule::Version, table, {}, {},
                         QStringLiteral("La dirección de una empresa o de un contacto no pasa a otro dueño ni a otra "
                                        "dirección sino al guardar la dirección o su dueño, comprobando que nadie los "
                                        "hubiera cambiado desde que se leyeron. No se guardaron los cambios."));
    // A stamped waybill's copy of an address is named by that waybill alone.
    if (rule == "copia")
        return RuleError(RuleError::Rule::Stamped, table, p.value(2), QStringLiteral("orgAddressDetail"),
                         QStringLiteral("La dirección elegida es la copia que guarda una carta porte ya timbrada de lo que "
                                        "timbró: solo esa carta porte la usa. No se guardaron los cambios; elija la dirección "
                                        "vigente."));
    // The marks of a copy are written by the stamp alone.
    if (rule == "marca")
        return RuleError(RuleError::Rule::Stamped, table, {}, {},
                         QStringLiteral("Solo el timbrado de una carta porte marca una dirección como la copia que ella "
                                        "guarda (de qué carta porte y de qué dirección), y esa marca no se pone, cambia ni "
                                        "quita de otro modo. No se guardaron los cambios."));
    if (rule == "version")
        return RuleError(RuleError::Rule::Version, table, {}, {},
                         QStringLiteral("Se intentó guardar %1 sin comprobar que nadie lo hubiera cambiado desde que se "
                                        "leyó. No se guardaron los cambios: cierre la ventana, vuelva a abrir el registro e "
                                        "intente de nuevo.")
                             .arg(NounOf(table)));
    return std::nullopt;
}

QList<RowRules::Trigger> RowRules::Triggers(DataLayer& dl) { return BuildTriggers(dl); }

QString RowRules::Fingerprint(const QList<Trigger>& rules) {
    QList<Trigger> byName = rules;
    std::sort(byName.begin(), byName.end(), [](const Trigger& a, const Trigger& b) { return a.name < b.name; });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Trigger& t : byName) hash.addData((t.name + '\n' + SqlDialect::Rewrite(t.sql) + '\n').toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

// The build that makes the rules' texts: each source of its code (named by its hash), and the
// SQLite and Qt it reads the schema with.
QString rulesBuild() {
    return QStringLiteral(CORVANE_ROW_RULES_FINGERPRINT) + "sqlite=" + QString::fromLatin1(sqlite3_sourceid()) +
           " qt=" + QString::fromLatin1(qVersion());
}

bool markable(DataLayer& dl) { return dl.TableColumns(kMarkTable).contains(QStringLiteral("Build"), Qt::CaseInsensitive); }

// Whether the mark says this build made the rules installed for this very schema (any change of
// it, a dropped trigger too, moves its version).
bool inOrder(DataLayer& dl) {
    return markable(dl) && dl.ExecuteScalar("SELECT COUNT(*) FROM " + kMarkTable + " WHERE SchemaVersion=? AND Build=?",
                                            {Variant(dl.ExecuteScalar("PRAGMA schema_version").toLong()), Variant(rulesBuild())})
                                   .toLong() == 1;
}

}  // namespace

void RowRules::Install(DataLayer& dl) {
    // The rules ask every write for its claims: the data layer keeps them from here on,
    // whichever program installed the rules (set once, before any connection writes).
    static const bool hooked = (DataLayer::SetTransactionHook(ClaimsTransactionHook()), true);
    (void)hooked;
    // The mark names the schema (its version, which any change of it moves, a dropped trigger
    // too), the fingerprint of the texts installed for it, and the build that made them.
    const bool marked = markable(dl);
    const QString build = rulesBuild();
    // This build made them for this very schema: the texts it makes are those installed.
    if (inOrder(dl)) return;
    // The texts as the database holds them once made (through the dialect's rewriting), by name.
    auto installed = [](const QList<Trigger>& rules) {
        QHash<QString, QString> out;
        for (const Trigger& t : rules) out.insert(t.name, SqlDialect::Rewrite(t.sql));
        return out;
    };
    auto stored = [&] {
        QHash<QString, QString> have;
        RecordsetPtr rs = dl.GetRecordset(
            "SELECT name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') AND name LIKE 'regla!_%' ESCAPE '!'");
        for (; !rs->Eof(); rs->MoveNext()) have.insert(rs->Value("name").text(), rs->Value("sql").text());
        dl.Dispose(rs);
        return have;
    };
    // Another build or another schema: the texts are made again and compared with those
    // installed. A database already in order is only read, but for its mark.
    if (installed(Triggers(dl)) == stored() && !marked) return;
    TransactionScope tx(dl);
    // Read again under the write lock: another process may have brought them in order.
    const QList<Trigger> want = Triggers(dl);
    const QHash<QString, QString> wanted = installed(want);
    const QHash<QString, QString> have = stored();
    const auto isView = [](const QString& sql) { return sql.startsWith(QLatin1String("CREATE VIEW")); };
    for (auto it = have.begin(); it != have.end(); ++it)
        if (wanted.value(it.key()) != it.value())
            dl.ExecuteNonQuery((isView(it.value()) ? "DROP VIEW IF EXISTS " : "DROP TRIGGER IF EXISTS ") + it.key());
    // Read once more: a view dropped takes its own triggers with it.
    const QHash<QString, QString> left = stored();
    // The views before the triggers that ask them.
    for (const bool views : {true, false})
        for (const Trigger& t : want)
            if (isView(t.sql) == views && left.value(t.name) != wanted.value(t.name)) dl.ExecuteNonQuery(t.sql);
    // Marked in the same transaction: a schema another process changes after it moves the
    // version past the mark.
    if (marked) {
        dl.ExecuteNonQuery("DELETE FROM " + kMarkTable);
        dl.ExecuteNonQuery("INSERT INTO " + kMarkTable + " (SchemaVersion, Fingerprint, Build) VALUES (?, ?, ?)",
                           {Variant(dl.ExecuteScalar("PRAGMA schema_version").toLong()), Variant(Fingerprint(want)),
                            Variant(build)});
    }
    tx.Commit();
}

void RowRules::WithoutRules(DataLayer& dl, const std::function<void()>& work, RulesOff how) {
    if (dl.TransactionDepth() == 0)
        throw RuntimeError(kDatabaseErrorNumber,
                           "Las reglas de la base de datos se quitan solo dentro de la transacción que las vuelve a poner.");
    if (how == RulesOff::Switched) {
        // Each drop or creation of a trigger has SQLite read its whole schema: a start that
        // brings many records in batches did that hundreds of times a batch.
        QStringList guarded;
        RecordsetPtr rs = dl.GetRecordset("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type='trigger' AND name NOT "
                                          "LIKE 'regla!_%' ESCAPE '!'");
        for (; !rs->Eof(); rs->MoveNext()) guarded << rs->Value("tbl_name").text();
        dl.Dispose(rs);
        dl.WithTriggersOff(guarded, work);
        return;
    }
    // Rules this build installed for this schema are put back as they were, text for text, when
    // the work leaves the schema as it found it: making them again of the schema costs a start
    // that brings many records with the rules off a great deal, each time.
    const bool ordered = inOrder(dl);
    struct Rule {
        QString type, name, sql;
    };
    QList<Rule> rules;
    RecordsetPtr rs = dl.GetRecordset("SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') AND name "
                                      "LIKE 'regla!_%' ESCAPE '!' ORDER BY type");  // the triggers before the views they ask
    for (; !rs->Eof(); rs->MoveNext())
        rules.append({rs->Value("type").text(), rs->Value("name").text(), rs->Value("sql").text()});
    dl.Dispose(rs);
    for (const Rule& r : rules) dl.ExecuteNonQuery(QStringLiteral("DROP %1 IF EXISTS %2").arg(r.type.toUpper(), r.name));
    const qlonglong dropped = dl.ExecuteScalar("PRAGMA schema_version").toLong();
    work();
    if (rules.isEmpty()) return;
    if (!ordered || dl.ExecuteScalar("PRAGMA schema_version").toLong() != dropped) {
        Install(dl);
        return;
    }
    // The views before the triggers that ask them, each as the database held it.
    for (const bool views : {true, false})
        for (const Rule& r : rules)
            if ((r.type == QLatin1String("view")) == views) dl.ExecuteNonQuery(r.sql);
    // Marked in the same transaction, as Install marks what it makes.
    dl.ExecuteNonQuery("UPDATE " + kMarkTable + " SET SchemaVersion=?",
                       {Variant(dl.ExecuteScalar("PRAGMA schema_version").toLong())});
}

namespace {

// The characters a blank text is made of: Unicode's white space, as QChar::isSpace has it, and the
// invisible ones a copied name brings along (U+180E was white space until Unicode 6.3).
constexpr char16_t kBlanks[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x180E,
                                0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
                                0x200A, 0x200B, 0x200C, 0x200D, 0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000,
                                0xFEFF};

}  // namespace

bool IsBlankText(const QString& text) {
    for (const QChar c : text)
        if (std::find(std::begin(kBlanks), std::end(kBlanks), c.unicode()) == std::end(kBlanks)) return false;
    return true;
}

QString BlankTextSql(const QString& expression) {
    // Every blank trimmed off its ends, by their codes (SQLite's trim takes each character of
    // the set, however many bytes it is): nothing is left of a blank text.
    QStringList codes;
    for (const char16_t c : kBlanks) codes << QString::number(int(c));
    return "(trim(IFNULL(" + expression + ", ''), char(" + codes.join(", ") + ")) = '')";
}

QString DocumentStampedSql(DataLayer& dl, const QString& documentId) {
    QStringList has;
    if (dl.TableExists("docDocumentCFD"))
        has << "EXISTS (SELECT 1 FROM docDocumentCFD WHERE DocumentID = " + documentId + " AND CFDStatusID = 3)";
    // A listed issued CFDI: the stamp lists its own file so, and a registered one is listed only.
    if (dl.TableExists("docDocumentCFDiSAT"))
        has << "EXISTS (SELECT 1 FROM docDocumentCFDiSAT WHERE DocumentID = " + documentId + " AND DeletedOn IS NULL)";
    return has.isEmpty() ? QStringLiteral("0") : "(" + has.join(" OR ") + ")";
}

bool DocumentStamped(DataLayer& dl, int32_t documentId) {
    if (documentId <= 0) return false;
    return dl.ExecuteScalar("SELECT " + DocumentStampedSql(dl, "d.ID") + " FROM (SELECT ? AS ID) d", {Variant(documentId)})
               .toLong() > 0;
}

QString RegisteredCfdiFile(DataLayer& dl, int32_t documentId) {
    if (!DocumentStamped(dl, documentId)) return QString();
    const Params id{Variant(documentId)};
    if (dl.TableExists("docDocumentCFD") &&
        dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFD WHERE DocumentID=? AND CFDStatusID=3", id).toLong() > 0)
        return QString();
    return dl.ExecuteScalar("SELECT XMLFileName FROM docDocumentCFDiSAT WHERE DocumentID=? AND DeletedOn is Null ORDER BY "
                            "DocSATID DESC",
                            id)
        .text();
}

QString StampedRefusal(DataLayer& dl, int32_t documentId) {
    if (!DocumentStamped(dl, documentId)) return QString();
    const QString file = RegisteredCfdiFile(dl, documentId);
    if (file.isEmpty()) return QStringLiteral("El documento con ID %1 ya está timbrado: no se timbró otra vez.").arg(documentId);
    return QStringLiteral("El documento con ID %1 ya tiene su CFDI («%2», en la lista de CFDI emitidos): no se timbró otra vez.")
        .arg(documentId)
        .arg(file);
}

}  // namespace corvane
