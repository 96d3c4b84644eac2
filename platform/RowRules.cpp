#include "RowRules.h"

#include "RowRulesFingerprint.h"
#include "SqlDialect.h"

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QRegularExpression>

#include <QHash>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace corvane {

namespace {

// The claims of this program's open write transaction. A claim counts only while its token
// is the one in kToken: the data layer writes a fresh random token there before the
// transaction's first claim and removes it, with the claims, before the commit. Another
// writer (which can write only while no transaction of this program holds the write lock)
// finds no token, so a claim it leaves or makes never counts.
const QString kClaims = QStringLiteral("engRowClaim");
const QString kToken = QStringLiteral("engRowClaimToken");
const QString kMark = QStringLiteral("engRowRulesMark");

struct Versioned {
    const char* table;
    const char* key;
    const char* noun;  // what the clerk calls it, for the messages
};
const Versioned kVersioned[] = {
    {"docDocument", "DocumentID", "el documento"},
    {"docTransport", "TransportID", "la carta porte"},
    {"cEstrava", "UbicacionID", "la ubicación"},
    {"orgVehicle", "VehicleID", "el vehículo"},
    {"orgBusinessEntity", "BusinessEntityID", "la empresa"},
    {"orgContact", "ContactID", "el contacto"},
    {"orgProduct", "ProductID", "el producto"},
    {"orgAddressDetail", "AddressDetailID", "la dirección"},
    {"engModuleExtraField", "ModuleExtraFieldID", "el campo extra"},
};

// The versioned record a row is part of, as an expression of the row (%1: NEW or OLD).
const char* const kOfTransport = "%1.TransportID";
const char* const kOfGoods = "(SELECT TransportID FROM docTransportMercancia WHERE TransportMercanciaID = %1.TransportMercanciaID)";
const char* const kOfCar =
    "(SELECT TransportID FROM docTransportTransporteFerroviarioCarro WHERE TransportTransporteFerroviarioCarroID = "
    "%1.TransportTransporteFerroviarioCarroID)";
const char* const kOfFigure = "(SELECT TransportID FROM docTransportFigura WHERE TransportFiguraID = %1.TransportFiguraID)";

// Rows that belong to a versioned record: written only while the record is claimed (or
// was added) in the same transaction. Columns: only those count (empty: the whole row).
struct Part {
    const char* table;
    const char* owner;
    const char* ownerOf;
    const char* columns;
};
const Part kParts[] = {
    {"docDocumentItem", "docDocument", "%1.DocumentID", ""},
    {"docDocumentCFD", "docDocument", "%1.DocumentID", ""},
    {"docTransportUbicacion", "docTransport", kOfTransport, ""},
    {"docTransportMercancia", "docTransport", kOfTransport, ""},
    {"docTransportMercanciaPedimento", "docTransport", kOfGoods, ""},
    {"docTransportMercanciaGuia", "docTransport", kOfGoods, ""},
    {"docTransportMercanciaCantidadTransporta", "docTransport", kOfGoods, ""},
    {"docTransportAutotransporte", "docTransport", kOfTransport, ""},
    {"docTransportTransporteMaritimo", "docTransport", kOfTransport, ""},
    {"docTransportTransporteMaritimoContenedor", "docTransport", kOfTransport, ""},
    {"docTransportTransporteAereo", "docTransport", kOfTransport, ""},
    {"docTransportTransporteFerroviario", "docTransport", kOfTransport, ""},
    {"docTransportTransporteFerroviarioCarro", "docTransport", kOfTransport, ""},
    {"docTransportTransporteFerroviarioCarroContenedor", "docTransport", kOfCar, ""},
    {"docTransportTransporteFerroviarioDerechoDePaso", "docTransport", kOfTransport, ""},
    {"docTransportFigura", "docTransport", kOfTransport, ""},
    {"docTransportFiguraParte", "docTransport", kOfFigure, ""},
    // The issuer's RFC, tax regime and place of issue go on every CFDI the company stamps.
    {"orgBusinessEntityMainInfo", "orgBusinessEntity", "%1.BusinessEntityID", "OfficialNumber"},
    // And which company's CFDI data the stamp issues them with.
    {"orgBusinessEntityCFD", "orgBusinessEntity", "%1.BusinessEntityID", "RegimenFiscal,LugarExpedicion,CFDIBusinessEntityID"},
    // A contact's RFC and address as the figures take them, its licence and whether it drives.
    {"orgContactMainInfo", "orgContact", "%1.ContactID", ""},
    {"orgIdentificationKey", "orgContact", "%1.ContactID", ""},
    {"orgEmployee", "orgContact", "%1.ContactID", ""},
    // A product's units and their factors (a row without a product is the generic list).
    {"orgProductUnit", "orgProduct", "%1.ProductID", ""},
};

// References that may not be made to a deleted row.
struct Referenced {
    const char* table;
    const char* column;
    const char* target;
    const char* targetKey;
};
const Referenced kReferences[] = {
    {"docDocument", "OwnedBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docDocument", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docDocument", "VehicleID", "orgVehicle", "VehicleID"},
    {"docDocument", "SalesRepContactID", "orgContact", "ContactID"},
    {"docDocument", "DepotID", "orgDepot", "DepotID"},
    {"docDocument", "DepotIDFrom", "orgDepot", "DepotID"},
    {"docDocument", "DepotIDTo", "orgDepot", "DepotID"},
    {"docDocument", "SourceDocumentID", "docDocument", "DocumentID"},
    {"docDocumentItem", "ProductID", "orgProduct", "ProductID"},
    {"docTransport", "DocumentID", "docDocument", "DocumentID"},
    {"docTransportUbicacion", "UbicacionID", "cEstrava", "UbicacionID"},
    {"docTransportUbicacion", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportUbicacion", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"docTransportMercancia", "ProductID", "orgProduct", "ProductID"},
    {"docTransportAutotransporte", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportAutotransporte", "Remolque1VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportAutotransporte", "Remolque2VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteMaritimo", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteMaritimo", "LineaNavieraBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportTransporteMaritimoContenedor", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteAereo", "VehicleID", "orgVehicle", "VehicleID"},
    {"docTransportTransporteAereo", "EmbarcadorBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportFigura", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"docTransportFigura", "ContactID", "orgContact", "ContactID"},
    {"docTransportFigura", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"cEstrava", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"cEstrava", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgAddress", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgAddress", "ContactID", "orgContact", "ContactID"},
    {"orgAddress", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgEmployee", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgEmployee", "ContactID", "orgContact", "ContactID"},
    {"orgCustomer", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgVehicle", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgVehicle", "MaritimoLineaNavieraBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgVehicle", "AereoEmbarcadorBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityMainInfo", "AddressDeliveryDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgBusinessEntityMainInfo", "AddressFiscalDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgDepot", "AddressDetailID", "orgAddressDetail", "AddressDetailID"},
    {"orgBusinessEntityMainInfo", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityCFD", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgBusinessEntityCFD", "CFDIBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgIdentificationKey", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgIdentificationKey", "ContactID", "orgContact", "ContactID"},
    {"orgClaveProdServFavorite", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgProductUnit", "ProductID", "orgProduct", "ProductID"},
    {"orgContactMainInfo", "ContactID", "orgContact", "ContactID"},
    {"orgCustomer", "OwnedBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"orgCustomer", "AddendaDefinicionID", "engAddendaDefinicion", "AddendaDefinicionID"},
    {"docDocument", "DeliverToAddressID", "orgAddress", "AddressID"},
    {"docDocumentCFD", "DocumentID", "docDocument", "DocumentID"},
    {"docDocumentCFDiSAT", "DocumentID", "docDocument", "DocumentID"},
    {"docExcelRecord", "DocumentID", "docDocument", "DocumentID"},
    {"docTransportMigracionOmitido", "TransportID", "docTransport", "TransportID"},
    {"engFolioSerie", "DepotID", "orgDepot", "DepotID"},
    {"engDefaultValue", "OwnedBusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"engSecurityModule", "BusinessEntityID", "orgBusinessEntity", "BusinessEntityID"},
    {"engModuleExtraField", "AddendaDefinicionID", "engAddendaDefinicion", "AddendaDefinicionID"},
    {"engAddendaDefinicionItem", "AddendaDefinicionID", "engAddendaDefinicion", "AddendaDefinicionID"},
};

// With the references above, the census of the columns that name a row of a table whose rows
// are deleted by marking: these name one and are left out of the rule, each for its reason.
struct Unreferenced {
    const char* table;
    const char* column;  // "*": every column of the table that names such a row
    const char* why;
};
const Unreferenced kUnreferenced[] = {
    // A part of a versioned record names its record: written only under the record's claim.
    {"docDocumentItem", "DocumentID", "parte"},
    {"docTransportUbicacion", "TransportID", "parte"},
    {"docTransportMercancia", "TransportID", "parte"},
    {"docTransportAutotransporte", "TransportID", "parte"},
    {"docTransportTransporteMaritimo", "TransportID", "parte"},
    {"docTransportTransporteMaritimoContenedor", "TransportID", "parte"},
    {"docTransportTransporteAereo", "TransportID", "parte"},
    {"docTransportTransporteFerroviario", "TransportID", "parte"},
    {"docTransportTransporteFerroviarioCarro", "TransportID", "parte"},
    {"docTransportTransporteFerroviarioDerechoDePaso", "TransportID", "parte"},
    {"docTransportFigura", "TransportID", "parte"},
    // A quantity's origin and destination are locations of its own waybill, by their
    // catalogue number; the location's reference to the catalogue is the rule's.
    {"docTransportMercanciaCantidadTransporta", "OrigenUbicacionID", "ubicación de la carta porte"},
    {"docTransportMercanciaCantidadTransporta", "DestinoUbicacionID", "ubicación de la carta porte"},
    // Who holds a record open or made a row: a session's mark, not what the record says.
    {"*", "UserID", "sesión"},
    // The installed modules and the installation's own product: written by the installation.
    {"*", "ModuleID", "instalación"},
    {"engModule", "ProductID", "instalación"},
    {"engRibbonTab", "ProductID", "instalación"},
    {"engRibbonControl", "ProductID", "instalación"},
    // Catalogues the program never deletes from.
    {"*", "CountryID", "catálogo"},
    {"*", "CurrencyID", "catálogo"},
    {"*", "TaxTypeID", "catálogo"},
    {"orgVehicle", "MaritimoNacionalidadEmbarcCountryID", "catálogo"},
    // What a migration carried over names what the old record named, deleted since or not.
    {"docTransport", "MigracionAddendaDefinicionID", "migración"},
    {"docTransportMigracionOmitido", "DocumentID", "migración"},
    {"docTransportMigracionOmitido", "AddendaDefinicionID", "migración"},
    // What it could not carry over is told by the record the old one was, deleted since or not.
    {"docTransportMigracionFallido", "DocumentID", "migración"},
    {"docTransportMigracionFallido", "AddendaDefinicionID", "migración"},
};

// Columns that may change on a stamped or versioned row: who has it open, its version, and
// the key a lookup keeps of its name (made of the name, which the rules guard; the lookup
// writes it to rows it has not claimed).
bool markColumn(const QString& c) {
    return c.compare("UserID", Qt::CaseInsensitive) == 0 || c.compare("UserSessionID", Qt::CaseInsensitive) == 0 ||
           c.compare("RowVersion", Qt::CaseInsensitive) == 0 || c.compare("VehicleNameKey", Qt::CaseInsensitive) == 0;
}

QStringList dataColumns(DataLayer& dl, const QString& table, const QStringList& alsoFree = {}) {
    QStringList out;
    for (const QString& c : dl.TableColumns(table))
        if (!markColumn(c) && !alsoFree.contains(c, Qt::CaseInsensitive)) out << c;
    return out;
}

// SQLite reads the text of every trigger whenever a connection starts: what many of them ask
// is written once, as a view of the rules, and named.
const QString kClaimedView = QStringLiteral("regla_v_reclamo");  // this transaction's claims
QString unclaimedView(const QString& table) { return "regla_v_libre_" + table; }     // ID: a stored record not claimed
QString deletedView(const QString& table) { return "regla_v_eliminado_" + table; }  // ID: a deleted record not claimed
const QString kSealedDocumentView = QStringLiteral("regla_v_documento_sellado");
const QString kSealedTransportView = QStringLiteral("regla_v_carta_porte_sellada");
const QString kStampedAddressView = QStringLiteral("regla_v_direccion_timbrada");
const QString kStampedCatalogueView = QStringLiteral("regla_v_ubicacion_timbrada");

QString claimOf(const QString& table, const QString& row, const QString& also) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE TableName = '%2' AND RowID = %3%4)")
        .arg(kClaimedView, table, row, also);
}
QString claimed(const QString& table, const QString& row) { return claimOf(table, row, QString()); }
QString added(const QString& table, const QString& row) { return claimOf(table, row, QStringLiteral(" AND Inserted <> 0")); }
QString inView(const QString& view, const QString& column, const QString& value) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = %3)").arg(view, column, value);
}

// One key that names one row of the table (its primary key or a unique index, of columns or
// of expressions, whole or partial): what two rows must have alike to take it, of a row
// written as kRow; the index's WHERE, which both rows must meet (empty: every row); and the
// columns all of it reads (a write of any of them can take another row's key).
const QString kRow = QStringLiteral("\x01");
struct UniqueKey {
    QStringList terms;
    QString where;
    QStringList columns;
};

// An index's column list or WHERE as the schema writes it, each column of the table named as
// kRow's: SQLite says which columns an expression or a partial index reads only in its text.
QString ofRow(const QString& text, const QStringList& tableColumns, QStringList& read) {
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == '\'') {  // a literal, '' inside it
            qsizetype j = i + 1;
            while (j < text.size() && !(text[j] == '\'' && (j + 1 >= text.size() || text[j + 1] != '\''))) j += text[j] == '\'' ? 2 : 1;
            out += text.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        const bool quoted = c == '"' || c == '[' || c == '`';
        if (!quoted && !(c.isLetter() || c == '_')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (quoted) {
            const QChar close = c == '[' ? QChar(']') : c;
            while (j < text.size() && text[j] != close) ++j;
            ++j;
        } else {
            while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == '_' || text[j] == '$')) ++j;
        }
        const QString word = text.mid(i, j - i);
        const QString name = quoted ? word.mid(1, word.size() - 2) : word;
        qsizetype next = j;
        while (next < text.size() && text[next].isSpace()) ++next;
        const bool call = next < text.size() && text[next] == '(';
        const bool member = !out.trimmed().isEmpty() && out.trimmed().endsWith('.');
        if (!call && !member && tableColumns.contains(name, Qt::CaseInsensitive)) {
            out += kRow + "." + name;
            if (!read.contains(name, Qt::CaseInsensitive)) read << name;
        } else {
            out += word;
        }
        i = j;
    }
    return out;
}

// A unique index that is no plain list of columns, read from its text: "… ON t (a, lower(b))
// WHERE DeletedOn IS NULL".
std::optional<UniqueKey> keyOfIndexText(const QString& sql, const QStringList& tableColumns) {
    const qsizetype open = sql.indexOf('(');
    if (open < 0) return std::nullopt;
    UniqueKey key;
    int depth = 0;
    qsizetype from = open + 1, i = open;
    bool inLiteral = false;
    for (; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'') inLiteral = !inLiteral;
        if (inLiteral) continue;
        if (c == '(') ++depth;
        else if (c == ')' && --depth == 0) break;
        if (c == ',' && depth == 1) {
            key.terms << sql.mid(from, i - from);
            from = i + 1;
        }
    }
    if (i >= sql.size()) return std::nullopt;
    key.terms << sql.mid(from, i - from);
    static const QRegularExpression order(QStringLiteral("\\s+(ASC|DESC)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    for (QString& t : key.terms) t = "(" + ofRow(t.remove(order).trimmed(), tableColumns, key.columns) + ")";
    static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\s"), QRegularExpression::CaseInsensitiveOption);
    const QString rest = sql.mid(i + 1);
    if (const QRegularExpressionMatch m = where.match(rest); m.hasMatch())
        key.where = "(" + ofRow(rest.mid(m.capturedEnd()).trimmed(), tableColumns, key.columns) + ")";
    return key;
}

// The keys that each name one row of the table: its primary key and each unique index's.
QList<UniqueKey> uniqueKeys(DataLayer& dl, const QString& table) {
    QList<UniqueKey> out;
    UniqueKey primary;
    RecordsetPtr rs = dl.GetRecordset("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", true, {Variant(table)});
    for (; !rs->Eof(); rs->MoveNext()) {
        primary.columns << rs->Fields(0).Value().text();
        primary.terms << kRow + "." + primary.columns.last();
    }
    dl.Dispose(rs);
    if (!primary.terms.isEmpty()) out << primary;
    struct Index {
        QString name, sql;
        bool partial;
    };
    QList<Index> indexes;
    rs = dl.GetRecordset(
        "SELECT l.name, l.partial, m.sql FROM pragma_index_list(?) l LEFT JOIN sqlite_master m ON m.type = 'index' AND "
        "m.name = l.name WHERE l.\"unique\" AND l.origin <> 'pk'",
        true, {Variant(table)});
    for (; !rs->Eof(); rs->MoveNext())
        indexes.append({rs->Fields(0).Value().text(), rs->Fields(2).Value().text(), rs->Fields(1).Value().toLong() != 0});
    dl.Dispose(rs);
    const QStringList tableColumns = dl.TableColumns(table);
    for (const Index& index : indexes) {
        UniqueKey key;
        bool plain = !index.partial;  // an expression names no column; a partial index holds only some rows
        rs = dl.GetRecordset("SELECT cid, name, coll FROM pragma_index_xinfo(?) WHERE key ORDER BY seqno", true,
                             {Variant(index.name)});
        for (; !rs->Eof(); rs->MoveNext()) {
            if (rs->Fields(0).Value().toLong() < 0) plain = false;
            const QString column = rs->Fields(1).Value().text(), coll = rs->Fields(2).Value().text();
            key.columns << column;
            // Compared as the index compares them.
            key.terms << kRow + "." + column + (coll.compare("BINARY", Qt::CaseInsensitive) == 0 ? QString() : " COLLATE " + coll);
        }
        dl.Dispose(rs);
        if (plain && !key.terms.isEmpty()) out << key;
        else if (const std::optional<UniqueKey> read = keyOfIndexText(index.sql, tableColumns); read) out << *read;
    }
    return out;
}

QStringList uniqueColumns(DataLayer& dl, const QString& table) {
    QStringList out;
    for (const UniqueKey& key : uniqueKeys(dl, table))
        for (const QString& c : key.columns)
            if (!out.contains(c, Qt::CaseInsensitive)) out << c;
    return out;
}

// Of a row o of the table: whether it has the primary key or a unique key of NEW ("" when the
// table has no key).
QString sameKey(DataLayer& dl, const QString& table) {
    QStringList match;
    for (const UniqueKey& key : uniqueKeys(dl, table)) {
        QStringList equal;
        for (const QString& t : key.terms) equal << QString(t).replace(kRow, "o") + " = " + QString(t).replace(kRow, "NEW");
        if (!key.where.isEmpty()) equal << QString(key.where).replace(kRow, "o") << QString(key.where).replace(kRow, "NEW");
        match << "(" + equal.join(" AND ") + ")";
    }
    return match.isEmpty() ? QString() : "(" + match.join(" OR ") + ")";
}

// The rows a guard (of a row alias) keeps, as a row that INSERT OR REPLACE, REPLACE or
// UPDATE OR REPLACE would take the key of (the primary key or any unique key): SQLite
// deletes such a row without its delete triggers, so the write that would is refused.
// `update`: the statement is an UPDATE, whose own row (OLD) is not another.
QString replaces(DataLayer& dl, const QString& table, bool update, const std::function<QString(const QString&)>& guard) {
    const QString match = sameKey(dl, table);
    if (match.isEmpty()) return QStringLiteral("0");
    QStringList changed;
    for (const QString& c : uniqueColumns(dl, table)) changed << "NEW." + c + " IS NOT OLD." + c;
    const QString other = "EXISTS (SELECT 1 FROM " + table + " o WHERE " + match +
                          (update ? QStringLiteral(" AND o.rowid <> OLD.rowid") : QString()) + " AND " + guard("o") + ")";
    return update ? "((" + changed.join(" OR ") + ") AND " + other + ")" : other;
}

// A document whose CFDI is stamped, unless this transaction is adding it.
QString sealedDocument(const QString& doc) { return inView(kSealedDocumentView, "DocumentID", doc); }
// A waybill of a stamped document, unless this transaction is adding it (a migration
// brings over the waybill of a document stamped long ago).
QString sealedTransport(const QString& transport) { return inView(kSealedTransportView, "TransportID", transport); }
// An address that a stamped waybill names: a location's or a figure's own, or the one of
// the catalogue location that a location without an address of its own names.
QString stampedAddress(const QString& address) { return inView(kStampedAddressView, "AddressDetailID", address); }

QString raise(const QString& what) { return QStringLiteral("SELECT RAISE(ABORT, '%1%2');").arg(RowRules::kPrefix, what); }
QString raiseWhere(const QString& what, const QString& when) {
    return QStringLiteral("SELECT RAISE(ABORT, '%1%2') WHERE %3;").arg(RowRules::kPrefix, what, when);
}

// Of which of the rows below a rule is asked, when not of all: a condition of each.
struct AskedOf {
    QString old, added;                            // an update's row before, and after
    std::function<QString(const QString&)> stored;  // a stored row the write would replace
};

// A rule of a row a write leaves, asked of the row (an update's row before and after) and of
// each stored row the write would replace (INSERT OR REPLACE, REPLACE and UPDATE OR REPLACE
// take the key of any row with its primary or a unique key): the rule is written once, of the
// rows as one list. SQLite compiles a table's rules into every statement that writes to it,
// and a rule written three times costs it three times.
QString raiseForRows(DataLayer& dl, const QString& table, const QString& what, bool update,
                     const std::function<QString(const QString&)>& guard, const AskedOf& asked = {}) {
    static const QRegularExpression read(QStringLiteral("\\bfila\\.(\\w+)"));
    const bool some = static_cast<bool>(asked.stored);
    QString when = guard(QStringLiteral("fila"));
    QStringList columns;
    for (const QRegularExpressionMatch& m : read.globalMatch(when))
        if (!columns.contains(m.captured(1), Qt::CaseInsensitive)) columns << m.captured(1);
    if (columns.isEmpty() && !some)
        return raiseWhere(what, (update ? guard("OLD") + " OR " : QString()) + guard("NEW") + " OR " +
                                    replaces(dl, table, update, guard));
    QStringList fromOld, fromNew, fromStored;
    for (const QString& c : columns) {
        fromOld << "OLD." + c + " AS " + c;
        fromNew << "NEW." + c + (update ? QString() : " AS " + c);
        fromStored << "o." + c;
    }
    if (some) {
        const QString flag = QStringLiteral("regla_pide");
        fromOld << "(" + asked.old + ") AS " + flag;
        fromNew << "(" + asked.added + ")" + (update ? QString() : " AS " + flag);
        fromStored << "(" + asked.stored("o") + ")";
        when = "fila." + flag + " AND (" + when + ")";
    }
    QString rows = update ? "SELECT " + fromOld.join(", ") + " UNION ALL SELECT " + fromNew.join(", ")
                          : "SELECT " + fromNew.join(", ");
    if (const QString match = sameKey(dl, table); !match.isEmpty()) {
        QString stored = " UNION ALL SELECT " + fromStored.join(", ") + " FROM " + table + " o WHERE " + match;
        if (update) {
            QStringList changed;  // an update's own row is not another, and only a new key takes one
            for (const QString& c : uniqueColumns(dl, table)) changed << "NEW." + c + " IS NOT OLD." + c;
            stored += " AND o.rowid <> OLD.rowid AND (" + changed.join(" OR ") + ")";
        }
        rows += stored;
    }
    return QStringLiteral("SELECT RAISE(ABORT, '%1%2') FROM (%3) fila WHERE %4;").arg(RowRules::kPrefix, what, rows, when);
}

// What a row added to a part of a record is refused for: the stamp's rules first, then the
// version's. One trigger of the table asks them all, and only of a row that could break one.
struct PartInsert {
    QList<QPair<QString, QString>> owners;  // each rule's record: its table, and which one NEW names
    QStringList sealed, version;
};
using PartInserts = std::vector<std::pair<QString, PartInsert>>;
PartInsert& partInsert(PartInserts& all, const QString& table, const QString& owner, const QString& ownerOfNew) {
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.first == table; });
    if (it == all.end()) it = all.insert(all.end(), {table, PartInsert()});
    if (!it->second.owners.contains({owner, ownerOfNew})) it->second.owners.append({owner, ownerOfNew});
    return it->second;
}

QString trigger(const QString& name, const QString& timing, const QString& table, const QString& when,
                const QString& body) {
    return QStringLiteral("CREATE TRIGGER %1 %2 ON %3%4 BEGIN %5 END")
        .arg(name, timing, table, when.isEmpty() ? QString() : " WHEN " + when, body);
}

QString updateOf(const QStringList& columns) { return "BEFORE UPDATE OF " + columns.join(", "); }

bool hasAll(DataLayer& dl, const QString& table, const QStringList& columns) {
    const QStringList have = dl.TableColumns(table);
    for (const QString& c : columns)
        if (!have.contains(c, Qt::CaseInsensitive)) return false;
    return !have.isEmpty();
}

void view(QList<RowRules::Trigger>& out, const QString& name, const QString& select) {
    out.append({name, "CREATE VIEW " + name + " AS " + select});
}

// The views the version and deletion rules ask: the claims of this transaction; of each
// record a part belongs to, the stored ones not claimed; of each table a reference names,
// the deleted rows not claimed (a writer that claimed a deleted row names it on purpose).
void claimViews(DataLayer& dl, QList<RowRules::Trigger>& out) {
    view(out, kClaimedView,
         QStringLiteral("SELECT c.TableName, c.RowID, c.Inserted FROM %1 k INNER JOIN %2 c ON c.Token = k.Token")
             .arg(kToken, kClaims));
    QStringList done;
    for (const Part& p : kParts) {
        const QString t = p.owner, key = RowRules::VersionedKey(t);
        if (done.contains(t) || !hasAll(dl, t, {key})) continue;
        done << t;
        view(out, unclaimedView(t), QStringLiteral("SELECT o.%1 AS ID FROM %2 o WHERE NOT %3").arg(key, t, claimed(t, "o." + key)));
    }
    done.clear();
    for (const Referenced& r : kReferences) {
        const QString t = r.target, key = r.targetKey;
        if (done.contains(t) || !hasAll(dl, t, {key, "DeletedOn"})) continue;
        done << t;
        view(out, deletedView(t),
             QStringLiteral("SELECT o.%1 AS ID FROM %2 o WHERE o.DeletedOn IS NOT NULL AND NOT %3").arg(key, t, claimed(t, "o." + key)));
    }
}

void versionTriggers(DataLayer& dl, QList<RowRules::Trigger>& out, PartInserts& inserts) {
    for (const Versioned& v : kVersioned) {
        const QString t = v.table, key = v.key;
        if (!hasAll(dl, t, {key, "RowVersion"})) continue;
        const QString refuse = raise("version:" + t);
        const QString notClaimed = "NOT " + claimed(t, "OLD." + key);
        const auto unclaimedRow = [&](const QString& row) { return "NOT " + claimed(t, row + "." + key); };
        out.append({"regla_version_" + t,
                    trigger("regla_version_" + t, updateOf(dataColumns(dl, t)), t,
                            "(NEW.RowVersion IS NOT OLD.RowVersion + 1 AND " + notClaimed + ") OR " +
                                replaces(dl, t, true, unclaimedRow),
                            refuse)});
        out.append({"regla_paso_" + t, trigger("regla_paso_" + t, "BEFORE UPDATE OF RowVersion", t,
                                                 "NEW.RowVersion IS NOT OLD.RowVersion AND NEW.RowVersion IS NOT "
                                                 "OLD.RowVersion + 1",
                                                 refuse)});
        out.append({"regla_borrar_" + t, trigger("regla_borrar_" + t, "BEFORE DELETE", t, notClaimed, refuse)});
        // A stored row replaced without its claim would start again at version 0, its
        // columns not named blank.
        out.append({"regla_reemplazo_" + t,
                    trigger("regla_reemplazo_" + t, "BEFORE INSERT", t, replaces(dl, t, false, unclaimedRow), refuse)});
        // Only this program's transaction, which has a token, records what it adds.
        out.append({"regla_alta_" + t,
                    trigger("regla_alta_" + t, "AFTER INSERT", t, QString(),
                            QStringLiteral("INSERT OR IGNORE INTO %1 (Token, TableName, RowID, Inserted) SELECT Token, '%2', "
                                           "NEW.%3, 1 FROM %4;")
                                .arg(kClaims, t, key, kToken))});
    }
    for (const Part& p : kParts) {
        const QString t = p.table, owner = p.owner, of = p.ownerOf;
        const QStringList columns = QString(p.columns).split(',', Qt::SkipEmptyParts);
        if (!hasAll(dl, t, columns) || !hasAll(dl, owner, {RowRules::VersionedKey(owner)})) continue;
        const QString refuse = raise("version:" + t);
        const QString oldOwner = of.arg("OLD"), newOwner = of.arg("NEW");
        // Of a stored record that this transaction did not claim (a row of no stored record,
        // an orphan, has no version to keep).
        auto unclaimed = [&](const QString& row) { return inView(unclaimedView(owner), "ID", row); };
        // Of a row that only some columns make the record's: whether it has any of them.
        auto given = [&](const QString& row) {
            QStringList any;
            for (const QString& c : columns) any << row + "." + c + " IS NOT NULL";
            return any.isEmpty() ? QStringLiteral("1") : "(" + any.join(" OR ") + ")";
        };
        const auto guarded = [&](const QString& row) { return given(row) + " AND " + unclaimed(of.arg(row)); };
        partInsert(inserts, t, owner, newOwner)
            .version.append(raiseForRows(dl, t, "version:" + t, false, [&](const QString& row) { return "(" + guarded(row) + ")"; }));
        // Of such a row, moving it to another record (or another row onto its keys) counts too.
        QStringList updated = columns;
        if (!columns.isEmpty()) {
            QStringList keys = uniqueColumns(dl, t);
            keys << PartParentColumn(t);
            for (const QString& c : keys)
                if (!c.isEmpty() && !updated.contains(c, Qt::CaseInsensitive)) updated << c;
        }
        // Asked of the row before (when it has any of them, before or after), of the row after
        // (when it moves to another record) and of a stored row it would replace.
        out.append({"regla_parte_" + t,
                    trigger("regla_parte_" + t, columns.isEmpty() ? QStringLiteral("BEFORE UPDATE") : updateOf(updated), t, {},
                            raiseForRows(dl, t, "version:" + t, true, [&](const QString& row) { return unclaimed(of.arg(row)); },
                                         {"(" + given("OLD") + " OR " + given("NEW") + ")", newOwner + " IS NOT " + oldOwner, given}))});
        out.append({"regla_parte_borrar_" + t,
                    trigger("regla_parte_borrar_" + t, "BEFORE DELETE", t, guarded("OLD"), refuse)});
    }
}


// What a stamped CFDI says stays as stamped: its document (but for its cancellation), the
// document's lines and CFDI row, its waybill with every row of the complement, and the
// addresses that complement names.
struct Sealed {
    const char* table;
    const char* transportOf;  // the waybill the row belongs to (%1: NEW or OLD); or
    const char* documentOf;   // the document it belongs to
    bool underClaim = false;  // written under the document's claim only (the stamp lists its file)
};
const Sealed kSealedParts[] = {
    {"docDocumentItem", nullptr, "%1.DocumentID"},
    {"docDocumentCFD", nullptr, "%1.DocumentID"},
    {"docTransportUbicacion", kOfTransport, nullptr},
    {"docTransportMercancia", kOfTransport, nullptr},
    {"docTransportMercanciaPedimento", kOfGoods, nullptr},
    {"docTransportMercanciaGuia", kOfGoods, nullptr},
    {"docTransportMercanciaCantidadTransporta", kOfGoods, nullptr},
    {"docTransportAutotransporte", kOfTransport, nullptr},
    {"docTransportTransporteMaritimo", kOfTransport, nullptr},
    {"docTransportTransporteMaritimoContenedor", kOfTransport, nullptr},
    {"docTransportTransporteAereo", kOfTransport, nullptr},
    {"docTransportTransporteFerroviario", kOfTransport, nullptr},
    {"docTransportTransporteFerroviarioCarro", kOfTransport, nullptr},
    {"docTransportTransporteFerroviarioCarroContenedor", kOfCar, nullptr},
    {"docTransportTransporteFerroviarioDerechoDePaso", kOfTransport, nullptr},
    {"docTransportFigura", kOfTransport, nullptr},
    {"docTransportFiguraParte", kOfFigure, nullptr},
    // The issued file the print of the stamped document reads, and what it was listed with.
    {"docDocumentCFDiSAT", nullptr, "%1.DocumentID", true},
};

// A catalogue location that a location of a stamped waybill without an address of its own
// names: the waybill loads the catalogue location's address.
QString stampedCatalogue(const QString& location) { return inView(kStampedCatalogueView, "UbicacionID", location); }

void stampedTriggers(DataLayer& dl, QList<RowRules::Trigger>& out, PartInserts& inserts) {
    for (const char* needed : {"docDocument", "docDocumentCFD", "docTransport"})
        if (!dl.TableExists(needed)) return;
    const auto add = [&](const QString& name, const QString& timing, const QString& table, const QString& when,
                         const QString& refused) {
        out.append({name, trigger(name, timing, table, when, raise("timbrado:" + refused))});
    };
    // Stamped, unless this transaction is adding it (a migration brings over the waybill of a
    // document stamped long ago).
    // Of every document that has its CFDI, stamped here or registered: the same predicate the
    // windows and commands ask.
    view(out, kSealedDocumentView,
         "SELECT d.DocumentID FROM docDocument d WHERE " + DocumentStampedSql(dl, "d.DocumentID") + " AND NOT " +
             added("docDocument", "d.DocumentID"));
    const QString ofStamped = DocumentStampedSql(dl, "t.DocumentID");
    view(out, kSealedTransportView,
         "SELECT t.TransportID FROM docTransport t WHERE " + ofStamped + " AND NOT " + added("docTransport", "t.TransportID"));
    const QString doc = "docDocument";
    const auto sealedDoc = [](const QString& row) { return sealedDocument(row + ".DocumentID"); };
    add("regla_timbrado_" + doc, updateOf(dataColumns(dl, doc, {"CancelledOn"})), doc,
        sealedDocument("OLD.DocumentID") + " OR " + replaces(dl, doc, true, sealedDoc), doc);
    // Its cancellation is for good: a date written once over none, neither taken back nor
    // changed (the rule above leaves the column to this one).
    if (hasAll(dl, doc, {"CancelledOn"}))
        add("regla_timbrado_cancelado_" + doc, "BEFORE UPDATE OF CancelledOn", doc,
            "NEW.CancelledOn IS NOT OLD.CancelledOn AND (IFNULL(OLD.CancelledOn, '') <> '' OR datetime(NEW.CancelledOn) IS "
            "NULL) AND " + sealedDocument("OLD.DocumentID"),
            doc);
    add("regla_timbrado_alta_" + doc, "BEFORE INSERT", doc, replaces(dl, doc, false, sealedDoc), doc);
    add("regla_timbrado_borrar_" + doc, "BEFORE DELETE", doc, sealedDocument("OLD.DocumentID"), doc);
    const QString tr = "docTransport";
    const auto sealedTr = [](const QString& row) { return sealedTransport(row + ".TransportID"); };
    add("regla_timbrado_" + tr, updateOf(dataColumns(dl, tr)), tr,
        sealedTransport("OLD.TransportID") + " OR (NEW.DocumentID IS NOT OLD.DocumentID AND " + sealedDocument("NEW.DocumentID") +
            ") OR " + replaces(dl, tr, true, sealedTr),
        tr);
    // A stamped document has the one live waybill its stamp was made with (one deleted before
    // does not count); a writer adds it only under the document's claim (a migration bringing over a waybill stamped long ago).
    add("regla_timbrado_alta_" + tr, "BEFORE INSERT", tr,
        "(" + sealedDocument("NEW.DocumentID") + " AND (NOT " + claimed(doc, "NEW.DocumentID") +
            " OR EXISTS (SELECT 1 FROM docTransport WHERE DocumentID = NEW.DocumentID AND DeletedOn IS NULL))) OR " +
            replaces(dl, tr, false, sealedTr),
        tr);
    add("regla_timbrado_borrar_" + tr, "BEFORE DELETE", tr, sealedTransport("OLD.TransportID"), tr);
    for (const Sealed& s : kSealedParts) {
        const QString t = s.table;
        if (!dl.TableExists(t)) continue;
        const auto sealed = [&](const QString& row) {
            if (s.transportOf) return sealedTransport(QString(s.transportOf).arg(row));
            const QString document = QString(s.documentOf).arg(row);
            return s.underClaim ? "(" + sealedDocument(document) + " AND NOT " + claimed(doc, document) + ")"
                                : sealedDocument(document);
        };
        const bool ofTransport = s.transportOf != nullptr;
        partInsert(inserts, t, ofTransport ? tr : doc, QString(ofTransport ? s.transportOf : s.documentOf).arg("NEW"))
            .sealed.append(raiseForRows(dl, t, "timbrado:" + t, false, sealed));
        out.append({"regla_timbrado_" + t,
                    trigger("regla_timbrado_" + t, "BEFORE UPDATE", t, {}, raiseForRows(dl, t, "timbrado:" + t, true, sealed))});
        add("regla_timbrado_borrar_" + t, "BEFORE DELETE", t, sealed("OLD"), t);
    }
    const QString address = "orgAddressDetail";
    if (hasAll(dl, address, {"AddressDetailID"}) && hasAll(dl, "docTransportUbicacion", {"AddressDetailID", "UbicacionID"}) &&
        hasAll(dl, "docTransportFigura", {"AddressDetailID"}) && hasAll(dl, "cEstrava", {"AddressDetailID", "UbicacionID"})) {
        // A location's own address, a catalogue location's address (a location without one of
        // its own names it through the catalogue), a figure's address: each by an index.
        const QString stampedOf = "INNER JOIN docTransport t ON t.TransportID = r.TransportID AND " + ofStamped;
        view(out, kStampedAddressView,
             "SELECT r.AddressDetailID FROM docTransportUbicacion r " + stampedOf +
                 " UNION ALL SELECT e.AddressDetailID FROM cEstrava e INNER JOIN docTransportUbicacion r ON r.UbicacionID = "
                 "e.UbicacionID AND IFNULL(r.AddressDetailID, 0) = 0 " + stampedOf +
                 " UNION ALL SELECT r.AddressDetailID FROM docTransportFigura r " + stampedOf);
        view(out, kStampedCatalogueView,
             "SELECT r.UbicacionID FROM docTransportUbicacion r " + stampedOf + " WHERE IFNULL(r.AddressDetailID, 0) = 0");
        const auto stamped = [](const QString& row) { return stampedAddress(row + ".AddressDetailID"); };
        add("regla_timbrado_" + address, updateOf(dataColumns(dl, address)), address,
            stampedAddress("OLD.AddressDetailID") + " OR " + replaces(dl, address, true, stamped), address);
        add("regla_timbrado_alta_" + address, "BEFORE INSERT", address, replaces(dl, address, false, stamped), address);
        add("regla_timbrado_borrar_" + address, "BEFORE DELETE", address, stampedAddress("OLD.AddressDetailID"), address);
        // Which address such a location has is the catalogue location's to keep.
        const QString catalogue = "cEstrava";
        const auto named = [](const QString& row) { return stampedCatalogue(row + ".UbicacionID"); };
        add("regla_timbrado_" + catalogue, "BEFORE UPDATE OF UbicacionID, AddressDetailID", catalogue,
            "((NEW.AddressDetailID IS NOT OLD.AddressDetailID OR NEW.UbicacionID IS NOT OLD.UbicacionID) AND " +
                stampedCatalogue("OLD.UbicacionID") + ") OR " + replaces(dl, catalogue, true, named),
            catalogue);
        add("regla_timbrado_alta_" + catalogue, "BEFORE INSERT", catalogue, replaces(dl, catalogue, false, named), catalogue);
        add("regla_timbrado_borrar_" + catalogue, "BEFORE DELETE", catalogue, stampedCatalogue("OLD.UbicacionID"), catalogue);
    }
}

// A row of a record this transaction added breaks neither rule of its record (the record is
// the transaction's own, stamped or not: a migration brings over stamped ones) but by taking a
// stored row's key: only a row of another record, or one taking a key, is asked the rules.
// Most rows a save writes are of a record it has just added.
// The rules themselves are a trigger of a view of the table, which the table's trigger writes
// the row to: SQLite makes ready every register of a trigger each time it fires, and the
// rules' queries need many; the table's own trigger, which fires for every row, needs few.
void partInsertTriggers(DataLayer& dl, const PartInserts& inserts, QList<RowRules::Trigger>& out) {
    static const QRegularExpression newColumn(QStringLiteral("\\bNEW\\.(\\w+)"));
    for (const auto& [t, p] : inserts) {
        QStringList gate;
        for (const auto& [owner, of] : p.owners) gate << "NOT " + added(owner, of);
        if (const QString match = sameKey(dl, t); !match.isEmpty())
            gate << "EXISTS (SELECT 1 FROM " + t + " o WHERE " + match + ")";
        const QString rules = (p.sealed + p.version).join(' ');
        QStringList read;  // the columns of the row the rules read
        for (const QRegularExpressionMatch& m : newColumn.globalMatch(rules))
            if (!read.contains(m.captured(1), Qt::CaseInsensitive)) read << m.captured(1);
        const QString view = "regla_v_alta_" + t, asked = "regla_parte_reglas_" + t, name = "regla_parte_alta_" + t;
        out.append({view, "CREATE VIEW " + view + " AS SELECT " + read.join(", ") + " FROM " + t + " WHERE 0"});
        out.append({asked, trigger(asked, "INSTEAD OF INSERT", view, {}, rules)});
        out.append({name, trigger(name, "BEFORE INSERT", t, gate.join(" OR "),
                                  "INSERT INTO " + view + " (" + read.join(", ") + ") VALUES (NEW." + read.join(", NEW.") + ");")});
    }
}

void deletedTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    for (const Referenced& r : kReferences) {
        const QString t = r.table, c = r.column, target = r.target, key = r.targetKey;
        if (!hasAll(dl, t, {c}) || !hasAll(dl, target, {key, "DeletedOn"})) continue;
        // A writer that claimed the deleted row in its transaction names it on purpose (a
        // migration keeping the waybill of a deleted document, deleted with it).
        const QString deleted = inView(deletedView(target), "ID", "NEW." + c);
        const QString refuse = raise(QStringLiteral("eliminado:%1:%2:%3").arg(t, c, target));
        const QString name = "regla_eliminado_" + t + "_" + c;
        out.append({name + "_alta", trigger(name + "_alta", "BEFORE INSERT", t, deleted, refuse)});
        out.append({name, trigger(name, "BEFORE UPDATE OF " + c, t, "NEW." + c + " IS NOT OLD." + c + " AND " + deleted, refuse)});
    }
}

QString nounOf(const QString& table) {
    if (table.startsWith("docTransport", Qt::CaseInsensitive)) return QStringLiteral("la carta porte");
    if (table.startsWith("docDocument", Qt::CaseInsensitive)) return QStringLiteral("el documento");
    if (table.startsWith("orgBusinessEntity", Qt::CaseInsensitive)) return QStringLiteral("la empresa");
    for (const Versioned& v : kVersioned)
        if (table.compare(v.table, Qt::CaseInsensitive) == 0) return QString::fromUtf8(v.noun);
    // A part is said as its record (a contact's RFC row: the contact).
    for (const Part& p : kParts)
        if (table.compare(p.table, Qt::CaseInsensitive) == 0) return nounOf(QString::fromLatin1(p.owner));
    return QStringLiteral("el registro");
}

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

QString stampedText(const QString& table) {
    if (table.startsWith("docTransport", Qt::CaseInsensitive))
        return QStringLiteral("La carta porte es de un documento ya timbrado: ni ella ni sus ubicaciones, mercancías, "
                              "transportes o figuras se cambian ni se eliminan, para que digan siempre lo que dice su CFDI. "
                              "No se guardaron los cambios.");
    if (table.compare("cEstrava", Qt::CaseInsensitive) == 0)
        return QStringLiteral("La ubicación del catálogo la usa, sin dirección propia, una carta porte ya timbrada: su "
                              "dirección no se cambia ni se elimina, para que la carta porte siga diciendo lo que se timbró. "
                              "No se guardaron los cambios; capture la dirección nueva en otra ubicación.");
    if (table.compare("docDocumentCFDiSAT", Qt::CaseInsensitive) == 0)
        return QStringLiteral("El archivo del CFDI es el de un documento ya timbrado: su registro en la lista de CFDI "
                              "emitidos no se cambia ni se elimina, para que siga señalando el CFDI timbrado. No se "
                              "guardaron los cambios.");
    if (table.compare("orgAddressDetail", Qt::CaseInsensitive) == 0)
        return QStringLiteral("La dirección es la de una carta porte ya timbrada: no se cambia, para que siga diciendo lo que "
                              "se timbró. No se guardaron los cambios; capture la dirección nueva como otra dirección.");
    return QStringLiteral("El documento ya está timbrado: ni él ni sus partidas se cambian ni se eliminan, para que digan "
                          "siempre lo que dice su CFDI. No se guardaron los cambios.");
}

// "El documento 7 está en uso por Ana: …", for a command that would write it.
QString inUseText(const QString& table, int32_t id, const QString& holder) {
    QString noun = nounOf(table);
    noun[0] = noun[0].toUpper();
    return QStringLiteral("%1 %2 está %3: nadie más lo cambia mientras esa sesión lo tenga abierto. No se guardó nada; "
                          "intente de nuevo cuando lo cierre.")
        .arg(noun)
        .arg(id)
        .arg(holder);
}

QHash<const DataLayer*, MarkHolder>& markHolders() {
    static QHash<const DataLayer*, MarkHolder> holders;
    return holders;
}

const QString kNewerVersion = QStringLiteral(
    "Otra sesión guardó o liberó este registro después de que esta ventana lo abrió. No se guardaron los cambios: "
    "cierre la ventana y vuelva a abrir el registro para ver lo guardado.");

}  // namespace

namespace {

// The tables of the rules by their names in lower case, made once: every row a save writes
// asks which record it is part of.
template <typename Row, size_t N>
QHash<QString, const Row*> byTable(const Row (&rows)[N]) {
    QHash<QString, const Row*> out;
    for (const Row& r : rows) {
        out.insert(QString::fromLatin1(r.table), &r);  // as the callers mostly spell them
        out.insert(QString::fromLatin1(r.table).toLower(), &r);
    }
    return out;
}

template <typename Row>
const Row* find(const QHash<QString, const Row*>& index, const QString& table) {
    if (const auto it = index.constFind(table); it != index.cend()) return *it;
    return index.value(table.toLower(), nullptr);
}

}  // namespace

namespace {

// A versioned table's names as the rules write them, made once: every row a save writes asks.
struct VersionedNames {
    QString table, key;
    QString held;  // the start of its claims' keys in the data layer ("docTransport:")
};
const VersionedNames* versionedOf(const QString& table) {
    static const QHash<QString, const Versioned*> index = byTable(kVersioned);
    static const std::vector<VersionedNames> names = [] {
        std::vector<VersionedNames> out;
        for (const Versioned& v : kVersioned)
            out.push_back({QString::fromLatin1(v.table), QString::fromLatin1(v.key), QString::fromLatin1(v.table) + ':'});
        return out;
    }();
    const Versioned* v = find(index, table);
    return v ? &names[static_cast<size_t>(v - kVersioned)] : nullptr;
}

}  // namespace

QString RowRules::VersionedKey(const QString& table) {
    const VersionedNames* v = versionedOf(table);
    return v ? v->key : QString();
}

QList<RowRules::Reference> RowRules::Census() {
    QList<Reference> out;
    for (const Referenced& r : kReferences) out.append({r.table, r.column, r.target, QString()});
    for (const Unreferenced& u : kUnreferenced) out.append({u.table, u.column, QString(), QString::fromUtf8(u.why)});
    return out;
}

QStringList RowRules::VersionedTables() {
    QStringList out;
    for (const Versioned& v : kVersioned) out << v.table;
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
    if (rule == "version")
        return RuleError(RuleError::Rule::Version, table, {}, {},
                         QStringLiteral("Se intentó guardar %1 sin comprobar que nadie lo hubiera cambiado desde que se "
                                        "leyó. No se guardaron los cambios: cierre la ventana, vuelva a abrir el registro e "
                                        "intente de nuevo.")
                             .arg(nounOf(table)));
    return std::nullopt;
}

QList<RowRules::Trigger> RowRules::Triggers(DataLayer& dl) {
    QList<Trigger> out;
    if (!dl.TableExists(kClaims) || !dl.TableExists(kToken)) return out;
    claimViews(dl, out);
    PartInserts inserts;
    versionTriggers(dl, out, inserts);
    stampedTriggers(dl, out, inserts);
    partInsertTriggers(dl, inserts, out);
    deletedTriggers(dl, out);
    return out;
}

QString RowRules::Fingerprint(const QList<Trigger>& rules) {
    QList<Trigger> byName = rules;
    std::sort(byName.begin(), byName.end(), [](const Trigger& a, const Trigger& b) { return a.name < b.name; });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Trigger& t : byName) hash.addData((t.name + '\n' + SqlDialect::Rewrite(t.sql) + '\n').toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

void RowRules::Install(DataLayer& dl) {
    // The mark names the schema (its version, which any change of it moves, a dropped trigger
    // too), the fingerprint of the texts installed for it, and the build that made them.
    const bool marked = dl.TableColumns(kMark).contains(QStringLiteral("Build"), Qt::CaseInsensitive);
    // The texts depend on each source of the build's code (named by its hash) and on the
    // SQLite and Qt it reads the schema with.
    const QString build = QStringLiteral(CORVANE_ROW_RULES_FINGERPRINT) + "sqlite=" + QString::fromLatin1(sqlite3_sourceid()) +
                          " qt=" + QString::fromLatin1(qVersion());
    const Variant schemaVersion(dl.ExecuteScalar("PRAGMA schema_version").toLong());
    // This build made them for this very schema (any change of it, a dropped trigger too, moves
    // its version): the texts it makes are those installed.
    if (marked && dl.ExecuteScalar("SELECT COUNT(*) FROM " + kMark + " WHERE SchemaVersion=? AND Build=?",
                                   {schemaVersion, Variant(build)})
                          .toLong() == 1)
        return;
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
        dl.ExecuteNonQuery("DELETE FROM " + kMark);
        dl.ExecuteNonQuery("INSERT INTO " + kMark + " (SchemaVersion, Fingerprint, Build) VALUES (?, ?, ?)",
                           {Variant(dl.ExecuteScalar("PRAGMA schema_version").toLong()), Variant(Fingerprint(want)),
                            Variant(build)});
    }
    tx.Commit();
}

qint64 StoredVersion(DataLayer& dl, const QString& table, int32_t id) {
    const QString key = RowRules::VersionedKey(table);
    if (key.isEmpty() || id <= 0 || !dl.TableColumns(table).contains("RowVersion", Qt::CaseInsensitive)) return 0;
    const Variant v = dl.ExecuteScalar("SELECT RowVersion FROM " + table + " WHERE " + key + "=?", {Variant(id)});
    return v.isNull() || v.isEmpty() ? 0 : static_cast<qint64>(v.toDouble());
}

void SetMarkHolder(DataLayer& dl, MarkHolder holder) {
    if (holder) markHolders().insert(&dl, std::move(holder));
    else markHolders().remove(&dl);
}

QString InUseRefusal(DataLayer& dl, const QString& table, int32_t id) {
    const auto holder = markHolders().constFind(&dl);
    if (holder == markHolders().cend()) return QString();
    const QString who = (*holder)(table, id);
    return who.isEmpty() ? QString() : inUseText(table, id, who);
}

qint64 ClaimRow(DataLayer& dl, const QString& tableAsNamed, int32_t id, std::optional<qint64> loaded) {
    const VersionedNames* names = versionedOf(tableAsNamed);
    if (!names) throw RuntimeError(kDatabaseErrorNumber, "La tabla " + tableAsNamed + " no lleva versiones.");
    if (dl.TransactionDepth() == 0)
        throw RuntimeError(kDatabaseErrorNumber, "Un registro se reclama para escribirlo sólo dentro de una transacción.");
    // Claimed by the table's own name, however the caller spells it: the triggers compare it.
    const QString& table = names->table;
    const QString& key = names->key;
    const QString held = names->held + QString::number(id);
    if (const std::optional<qint64> version = dl.HeldClaim(held)) return *version;
    const QStringList columns = dl.TableColumns(table);
    if (!columns.contains("RowVersion", Qt::CaseInsensitive) || !dl.TableExists(kClaims) || !dl.TableExists(kToken))
        return loaded.value_or(0);
    // The names come from the table of versioned tables above.
    const QString where = " WHERE " + key + "=?";
    const Params claim{Variant(table), Variant(id)};
    // Claimed under this transaction's token, which the data layer writes before the first
    // statement that records a claim: a claim row another writer left is never its own.
    const bool ownAlready =
        dl.ExecuteNonQuery("INSERT OR IGNORE INTO " + kClaims + " (Token, TableName, RowID) SELECT Token, ?, ? FROM " + kToken,
                           claim) == 0;
    RecordsetPtr rs = dl.GetRecordset("SELECT RowVersion FROM " + table + where, true, {Variant(id)});
    const bool gone = rs->Eof();
    const qint64 version = gone ? 0 : static_cast<qint64>(rs->Value("RowVersion").toDouble());
    dl.Dispose(rs);
    if (ownAlready) {
        dl.NoteClaim(held, version);
        return version;
    }
    const auto refuse = [&](const QString& text) {
        dl.ExecuteNonQuery("DELETE FROM " + kClaims + " WHERE Token = (SELECT Token FROM " + kToken +
                               ") AND TableName=? AND RowID=?",
                           claim);
        return RuleError(RuleError::Rule::Version, table, {}, {}, text);
    };
    if (gone) throw refuse(QStringLiteral("El registro ya no existe: otra sesión lo borró. No se guardaron los cambios."));
    // A record another session holds open is not written from under it, by a window or by
    // any command (a stamp, a transfer, an import): the holder is named. (A row this
    // transaction added or claimed already returned above.)
    if (const QString held = InUseRefusal(dl, table, id); !held.isEmpty()) throw refuse(held);
    if (loaded && *loaded != version) throw refuse(kNewerVersion);
    dl.ExecuteNonQuery("UPDATE " + table + " SET RowVersion=RowVersion+1" + where, {Variant(id)});
    dl.NoteClaim(held, version + 1);
    return version + 1;
}

namespace {

const Part* partOf(const QString& table) {
    static const QHash<QString, const Part*> index = byTable(kParts);
    return find(index, table);
}

// Claims each owner the query names; the query gives the owners' keys.
void claimOwners(DataLayer& dl, const Part& part, const QString& query, const Params& params) {
    QList<int32_t> owners;
    RecordsetPtr rs = dl.GetRecordset(query, true, params);
    for (; !rs->Eof(); rs->MoveNext())
        if (!rs->Fields(0).Value().isNull() && rs->Fields(0).Value().toLong() > 0) owners << rs->Fields(0).Value().toLong();
    dl.Dispose(rs);
    for (int32_t owner : owners) ClaimRow(dl, part.owner, owner);
}

bool plainName(const QString& name) {
    if (name.isEmpty() || name.front().isDigit()) return false;
    for (QChar c : name)
        if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')))) return false;
    return true;
}

}  // namespace

QString PartParentColumn(const QString& table) {
    static const QHash<const Part*, QString> parents = [] {
        QHash<const Part*, QString> out;
        static const QRegularExpression parent(QStringLiteral("%1\\.([A-Za-z_][A-Za-z0-9_]*)"));
        for (const Part& p : kParts) out.insert(&p, parent.match(QString::fromLatin1(p.ownerOf)).captured(1));
        return out;
    }();
    const Part* part = partOf(table);
    return part ? parents.value(part) : QString();
}

void ClaimOwnersOfParts(DataLayer& dl, const QString& table, const QString& column, int32_t value) {
    const Part* part = partOf(table);
    if (!part || !plainName(column) || !dl.TableExists(kClaims)) return;
    // The names come from the table of parts and the caller's column, checked above.
    claimOwners(dl, *part,
                "SELECT DISTINCT " + QString(part->ownerOf).arg(part->table) + " FROM " + part->table + " WHERE " + column +
                    "=?",
                {Variant(value)});
}

namespace {
// The record of a part row, by the key of the row's parent in the given column.
QString ownerLookup(const Part& part, const QString& parentColumn) {
    return "SELECT " + QString(part.ownerOf).arg("p") + " FROM (SELECT ? AS " + parentColumn + ") p";
}
}  // namespace

void ClaimOwnerOfNewPart(DataLayer& dl, const QString& table, const QString& parentColumn, int32_t parentId) {
    const Part* part = partOf(table);
    if (!part) return;
    // Asked for every row a save writes: what is known of the part is made once.
    struct Way {
        QString parent;      // the column that names its parent row
        bool direct;         // its parent is its record
        QString owner;
        QString remembered;  // the start of the data layer's key for its record's lookup
        QString lookup;      // the lookup of its record by its parent column
    };
    static const QHash<const Part*, Way> ways = [] {
        QHash<const Part*, Way> out;
        for (const Part& p : kParts) {
            const QString parent = PartParentColumn(QString::fromLatin1(p.table));
            out.insert(&p, {parent, QString::fromLatin1(p.ownerOf) == "%1." + parent, QString::fromLatin1(p.owner),
                            "of:" + QString::fromLatin1(p.ownerOf) + ':', ownerLookup(p, parent)});
        }
        return out;
    }();
    const Way& way = *ways.constFind(part);
    // The parents asked last, each answered in this connection's transaction as it stands
    // (no claim of it ended since): rows come in runs of one parent (a goods line's customs
    // documents, guides and quantities; a waybill's lines), asked again with nothing to do.
    struct Asked {
        const DataLayer* dl = nullptr;
        quint64 epoch = 0;
        const Way* way = nullptr;
        int32_t parent = 0;
        QString column;
    };
    thread_local std::array<Asked, 4> asked;
    thread_local size_t next = 0;
    if (dl.TransactionDepth() > 0)
        for (const Asked& a : asked)
            if (a.dl == &dl && a.epoch == dl.ClaimsEpoch() && a.parent == parentId &&
                (a.way == &way || (!way.direct && a.way && !a.way->direct && a.way->remembered == way.remembered)) &&
                a.column == parentColumn)
                return;
    const auto answered = [&] { asked[next++ % asked.size()] = {&dl, dl.ClaimsEpoch(), &way, parentId, parentColumn}; };
    // A row whose parent is its record (a waybill's location): the record, without a lookup
    // (ClaimRow claims nothing in a database without claims).
    if (way.direct && parentColumn == way.parent) {
        ClaimRow(dl, way.owner, parentId);
        answered();
        return;
    }
    // A record's part of a part (a goods line's customs document): its record, looked up
    // once a transaction for each parent row, whichever kind of part of it is written (the
    // lookup is the parent's). (Moving a goods line to another waybill claims both
    // waybills, so a remembered record is claimed still.)
    const QString remembered = way.remembered + QString::number(parentId);
    if (const std::optional<qint64> owner = dl.HeldClaim(remembered)) {
        if (*owner > 0) ClaimRow(dl, way.owner, static_cast<int32_t>(*owner));
        answered();
        return;
    }
    if (!plainName(parentColumn) || !dl.TableExists(kClaims)) return;
    const Variant owner =
        dl.ExecuteScalar(parentColumn == way.parent ? way.lookup : ownerLookup(*part, parentColumn), {Variant(parentId)});
    const int32_t ownerId = owner.isNull() || owner.isEmpty() ? 0 : owner.toLong();
    if (ownerId > 0) ClaimRow(dl, part->owner, ownerId);
    dl.NoteClaim(remembered, ownerId);
    answered();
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
