/*
 * Loads SAT catalogues, shipped as CSV and XSD files in the Qt resource "catalogs", into the
 * database. ReadCsv parses a file into rows checked against the header's width. CsvTable splits
 * off the header and finds columns by name. The loaders insert each row either into engRefCombo
 * under a group name or into a reference table, skipping what is already stored so a load can run
 * again. Load and LoadTariffItems each work inside one TransactionScope, committed only after
 * every insert. Every failure throws RuntimeError with kDatabaseErrorNumber.
 */
#include "SatCatalogs.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include "DataLayer.h"
#include "SqliteStatement.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-level function, which
// the readers call before each open.
static void initCatalogsResource() { Q_INIT_RESOURCE(catalogs); }

namespace corvane::SatCatalogs {

namespace {

[[noreturn]] void fail(const QString& what) {
    throw RuntimeError(kDatabaseErrorNumber, "Catálogos del SAT: " + what);
}

// Empty CSV fields are stored as Null.
QString text(const QString& s) { return s.isEmpty() ? QString() : s; }

// The rows already there are read once and skipped: a second load adds nothing, and
// the first, on an empty table, pays for no lookup per row.
int loadCombo(const QSqlDatabase& db, const ComboCatalogue& c) {
    const CsvTable t(c.file);
    // A missing "id" column, or any named text or Custom2 column, fails the load before anything
    // is inserted.
    const int code = t.Column("id");
    QList<int> texts;
    for (const QString& name : c.textColumns) texts << t.Column(name);
    const int custom2 = c.custom2 ? t.Column(c.custom2) : -1;
    const QString group = QString::fromLatin1(c.group);
    // This is the same character as char(31) in the query below, so keys built here compare equal
    // to those read back.
    const QChar separator(0x1f);
    QSet<QString> present =
        SqliteStatement(db, "SELECT Custom1 || char(31) || ItemValue FROM engRefCombo WHERE cboGroupName = ?").Texts({group});
    SqliteStatement insert(db, "INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, Custom2, cboOrder) "
                         "VALUES (?, ?, ?, ?, ?, ?)");
    int added = 0;
    for (int i = 0; i < t.rows.size(); ++i) {
        const QStringList& r = t.rows[i];
        QStringList parts;
        for (int col : texts)
            if (!r[col].trimmed().isEmpty()) parts << r[col].trimmed();
        // For example, code "A1" with texts "x", "" and "y" gives "A1 - x, y". With no non-empty
        // text, the value is the code alone.
        const QString value = parts.isEmpty() ? r[code] : r[code] + " - " + parts.join(", ");
        const QString key = r[code] + separator + value;
        if (present.contains(key)) continue;
        // Adding the key here also makes a row repeated within the same file insert only once.
        present.insert(key);
        // Every space is removed from Custom2, so "0, 1" becomes "0,1"; an empty result is stored
        // as Null.
        const QString second = custom2 < 0 ? QString() : text(QString(r[custom2]).remove(' '));
        // The position is the row's 1-based place after the header, used as both ItemData and
        // cboOrder. Skipped rows still use up their number, so order follows the file rather than
        // the count added.
        const QString position = QString::number(i + 1);
        insert.Run({group, position, value, r[code], second, position});
        ++added;
    }
    return added;
}

// A reference table keyed by one SAT code: the columns filled from the file, the first
// of them the key.
struct TableCatalogue {
    const char* file;
    const char* table;
    QList<QPair<QString, QString>> columns;  // (table column, file column)
};

// The first listed column is the key. The keys already stored, ignoring Nulls, are read once and
// checked before each insert.
int loadTable(const QSqlDatabase& db, const TableCatalogue& c) {
    const CsvTable t(c.file);
    QStringList names, marks;
    QList<int> fields;
    for (const auto& [column, field] : c.columns) {
        names << column;
        marks << "?";
        fields << t.Column(field);
    }
    const QString table = QString::fromLatin1(c.table);
    QSet<QString> present =
        SqliteStatement(db, "SELECT " + names.first() + " FROM " + table + " WHERE " + names.first() + " IS NOT NULL")
            .Texts({});
    // Table and column names come from the fixed list in tableCatalogues and are joined into the
    // statement text.
    SqliteStatement insert(db, "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    int added = 0;
    for (const QStringList& r : t.rows) {
        QList<QString> values;
        // Each field is trimmed, and an empty one is stored as Null.
        for (int f : fields) values << text(r[f].trimmed());
        if (present.contains(values.first())) continue;
        present.insert(values.first());
        insert.Run(values);
        ++added;
    }
    return added;
}

const QList<TableCatalogue>& tableCatalogues() {
    static const QList<TableCatalogue> list = {
        {"c_ClaveUnidad.csv", "engRefClaveUnidad",
         {{"Clave", "id"}, {"Nombre", "texto"}, {"Descripcion", "descripcion"}, {"Simbolo", "simbolo"}}},
        // Mexico is already there as 412 (the engine tables); the rest follow it.
        {"c_Pais.csv", "engRefCountry", {{"ISO3", "id"}, {"CountryName", "texto"}}},
        // The peso is already there as 3, the base currency.
        {"c_Moneda.csv", "engRefCurrency", {{"IntlSymbol", "id"}, {"Currency", "texto"}}},
    };
    return list;
}

}  // namespace

// Each entry gives, in order: the engRefCombo group, the file, the columns joined into ItemValue,
// and optionally the column kept in Custom2.
const QList<ComboCatalogue>& ComboCatalogues() {
    static const QList<ComboCatalogue> list = {
        // Custom2: "1" a trailer is required, "0,1" allowed, "0" not allowed.
        {"CartaPorte20_ConfigAutotransporte", "c_ConfigAutotransporte.csv", {"texto"}, "remolque"},
        {"CartaPorte_SubTipoRem", "c_SubTipoRem.csv", {"texto"}},
        // Custom2: the ways of transport the permit belongs to ("01", or "01,02,03").
        {"CartaPorte_TipoPermiso", "c_TipoPermiso.csv", {"texto"}, "clave_transporte"},
        {"CartaPorte_ConfigMaritima", "c_ConfigMaritima.csv", {"texto"}},
        {"CartaPorte_ContenedorMaritimo", "c_ContenedorMaritimo.csv", {"texto"}},
        // Custom2: the last day of the authorisation, the sea panel lists those still valid.
        {"CartaPorte_NumAutorizacionNaviero", "c_NumAutorizacionNaviero.csv", {}, "vigencia_hasta"},
        {"CartaPorte_ClaveTipoCarga", "c_ClaveTipoCarga.csv", {"texto"}},
        {"CartaPorte_CodigoTransporteAereo", "c_CodigoTransporteAereo.csv", {"texto"}},
        // Custom2: 1 when the rail service carries containers.
        {"CartaPorte_TipoDeServicio", "c_TipoDeServicio.csv", {"texto"}, "contenedor"},
        {"CartaPorte_TipoDeTrafico", "c_TipoDeTrafico.csv", {"texto"}},
        {"CartaPorte_DerechosDePaso", "c_DerechosDePaso.csv", {"texto", "entre", "hasta", "otorga_recibe"}},
        {"CartaPorte_TipoCarro", "c_TipoCarro.csv", {"texto"}},
        {"CartaPorte_Contenedor", "c_Contenedor.csv", {"texto", "descripcion"}},
        // Custom2: the two-digit way of transport the station belongs to.
        {"CartaPorte_Estaciones", "c_Estaciones.csv", {"texto"}, "clave_transporte"},
        {"CartaPorte_TipoEmbalaje", "c_TipoEmbalaje.csv", {"texto"}},
        {"CartaPorte20_ClaveUnidadPeso", "c_ClaveUnidadPeso.csv", {"texto"}},
        {"CartaPorte20_MaterialPeligroso", "c_MaterialPeligroso.csv", {"texto"}},
    };
    return list;
}

// The file is read once, on the first call. Lookups trim and uppercase the code, so "mxn " finds
// "MXN". An unknown code gives 2, and a non-numeric decimales field gives 0.
int CurrencyDecimals(const QString& code) {
    static const QHash<QString, int> decimals = [] {
        QHash<QString, int> out;
        const CsvTable t(QStringLiteral("c_Moneda.csv"));
        const int id = t.Column(QStringLiteral("id")), places = t.Column(QStringLiteral("decimales"));
        for (const QStringList& row : t.rows) out.insert(row.value(id).trimmed(), row.value(places).toInt());
        return out;
    }();
    return decimals.value(code.trimmed().toUpper(), 2);
}

// Fields may be quoted, with a doubled quote standing for one. A carriage return outside quotes is
// dropped, and blank lines are skipped.
QList<QStringList> ReadCsv(const QString& file) {
    initCatalogsResource();
    QFile f(":/catalogs/" + file);
    if (!f.open(QIODevice::ReadOnly)) fail("no se pudo leer " + file);
    const QString s = QString::fromUtf8(f.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // A blank line arrives here as a single empty field and is dropped.
    auto endRow = [&] {
        row << std::move(field);
        field = QString();
        if (!(row.size() == 1 && row.first().isEmpty())) rows << row;  // blank lines
        row.clear();
    };
    // A field takes its text a run at a time, between the characters that mean something:
    // the large catalogues are read in one pass without growing a field character by
    // character.
    const QChar* text = s.constData();
    qsizetype run = 0;
    // Appends the plain text from run up to end, skipping the copy when that span is empty.
    const auto take = [&](qsizetype end) {
        if (end > run) field.append(text + run, end - run);
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, commas and line breaks are plain text; only a quote ends the run.
            if (c != '"') continue;
            take(i);
            // A doubled quote keeps one: "a""b" reads as a"b.
            if (i + 1 < s.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            take(i);
            quoted = true;
        } else if (c == ',') {
            take(i);
            row << std::move(field);
            field = QString();
        } else if (c == '\n') {
            take(i);
            endRow();
        } else if (c == '\r') {
            take(i);
        } else {
            // Ordinary characters leave run where it is, so they are copied later in one piece.
            continue;
        }
        run = i + 1;
    }
    // Text after the last line break is taken here, and the next step turns it into the final row.
    take(s.size());
    if (quoted) fail(file + ": comillas sin cerrar");
    if (!field.isEmpty() || !row.isEmpty()) endRow();
    if (rows.isEmpty()) fail(file + " está vacío");
    // Each row must have the header's width. The message counts the header as row 1, so rows[2] is
    // reported as row 3.
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i].size() != rows[0].size())
            fail(QString("%1: la fila %2 tiene %3 campos y el encabezado %4")
                     .arg(file)
                     .arg(i + 1)
                     .arg(rows[i].size())
                     .arg(rows[0].size()));
    return rows;
}

CsvTable::CsvTable(const QString& name) : file(name) {
    rows = ReadCsv(name);
    // ReadCsv never returns an empty list, so there is always a header to take.
    header = rows.takeFirst();
}

int CsvTable::Column(const QString& name) const {
    const int i = header.indexOf(name);
    // The name must match a header field exactly, including case.
    if (i < 0) fail("falta la columna " + name + " en " + file);
    return i;
}

// Works by searching the text rather than parsing XML. It finds the type's name attribute and the
// next closing simpleType, then collects every enumeration value between them. An absent type or
// one with no values fails.
QStringList XsdEnumeration(const QString& file, const char* type) {
    initCatalogsResource();
    QFile f(":/catalogs/" + file);
    if (!f.open(QIODevice::ReadOnly)) fail("no se pudo leer " + file);
    const QByteArray xsd = f.readAll();
    const qsizetype start = xsd.indexOf("name=\"" + QByteArray(type) + "\"");
    const qsizetype end = start < 0 ? -1 : xsd.indexOf("</xs:simpleType>", start);
    QStringList values;
    const QByteArray mark = "enumeration value=\"";
    for (qsizetype at = end < 0 ? -1 : xsd.indexOf(mark, start); at >= 0 && at < end; at = xsd.indexOf(mark, at)) {
        at += mark.size();
        const qsizetype close = xsd.indexOf('"', at);
        // A value whose closing quote is missing or lies past the type's end stops the scan.
        if (close < 0 || close > end) break;
        values << QString::fromUtf8(xsd.mid(at, close - at));
        at = close;
    }
    if (values.isEmpty()) fail(file + " no enumera " + QString::fromLatin1(type));
    return values;
}

// Each code is stored as both ItemValue and Custom1. Its 1-based place in the XSD list serves as
// ItemData and cboOrder, and codes already in Custom1 are skipped.
int LoadTariffItems(DataLayer& dl) {
    TransactionScope tx(dl);
    const QSqlDatabase db = dl.database();
    const QString group = QString::fromLatin1(kTariffItemGroup);
    QSet<QString> present =
        SqliteStatement(db, "SELECT Custom1 FROM engRefCombo WHERE cboGroupName = ? AND Custom1 IS NOT NULL").Texts({group});
    SqliteStatement insert(db, "INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1, cboOrder) "
                               "VALUES (?, ?, ?, ?, ?)");
    const QStringList codes = XsdEnumeration("catComExt.xsd", "c_FraccionArancelaria");
    int added = 0;
    for (int i = 0; i < codes.size(); ++i) {
        if (present.contains(codes[i])) continue;
        present.insert(codes[i]);
        const QString position = QString::number(i + 1);
        insert.Run({group, position, codes[i], codes[i], position});
        ++added;
    }
    tx.Commit();
    return added;
}

// The combo catalogues load before the tables. The return is the total of rows added, so it is 0
// when a repeat load finds everything in place.
int Load(DataLayer& dl) {
    TransactionScope tx(dl);
    const QSqlDatabase db = dl.database();
    int added = 0;
    for (const ComboCatalogue& c : ComboCatalogues()) added += loadCombo(db, c);
    for (const TableCatalogue& c : tableCatalogues()) added += loadTable(db, c);
    tx.Commit();
    return added;
}

}  // namespace corvane::SatCatalogs
