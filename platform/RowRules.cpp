#include "RowRules.h"

#include <QRegularExpression>

#include <QHash>

namespace corvane {

namespace {

// The claims of the open write transaction: the data layer empties the table before every
// commit, so no claim outlives the transaction that made it.
const QString kClaims = QStringLiteral("engRowClaim");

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
    {"orgBusinessEntityCFD", "orgBusinessEntity", "%1.BusinessEntityID", "RegimenFiscal,LugarExpedicion"},
};

// References that may not be made to a deleted row.
struct Reference {
    const char* table;
    const char* column;
    const char* target;
    const char* targetKey;
};
const Reference kReferences[] = {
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
};

// Columns that may change on a stamped or versioned row: who has it open, and its version.
bool markColumn(const QString& c) {
    return c.compare("UserID", Qt::CaseInsensitive) == 0 || c.compare("UserSessionID", Qt::CaseInsensitive) == 0 ||
           c.compare("RowVersion", Qt::CaseInsensitive) == 0;
}

QStringList dataColumns(DataLayer& dl, const QString& table, const QStringList& alsoFree = {}) {
    QStringList out;
    for (const QString& c : dl.TableColumns(table))
        if (!markColumn(c) && !alsoFree.contains(c, Qt::CaseInsensitive)) out << c;
    return out;
}

QString claimed(const QString& table, const QString& row) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE TableName = '%2' AND RowID = %3)").arg(kClaims, table, row);
}
QString added(const QString& table, const QString& row) {
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE TableName = '%2' AND RowID = %3 AND Inserted <> 0)")
        .arg(kClaims, table, row);
}

// A document whose CFDI is stamped, unless this transaction is adding it.
QString sealedDocument(const QString& doc) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM docDocumentCFD WHERE DocumentID = %1 AND CFDStatusID = 3) AND NOT %2)")
        .arg(doc, added("docDocument", doc));
}
// A waybill of a stamped document, unless this transaction is adding it (a migration
// brings over the waybill of a document stamped long ago).
QString sealedTransport(const QString& transport) {
    return QStringLiteral("(EXISTS (SELECT 1 FROM docTransport t INNER JOIN docDocumentCFD c ON c.DocumentID = t.DocumentID "
                          "AND c.CFDStatusID = 3 WHERE t.TransportID = %1) AND NOT %2)")
        .arg(transport, added("docTransport", transport));
}
// An address that a stamped waybill names: a location's or a figure's own, or the one of
// the catalogue location that a location without an address of its own names.
QString stampedAddress(const QString& address) {
    const QString stamped = QStringLiteral(
        "INNER JOIN docTransport t ON t.TransportID = r.TransportID INNER JOIN docDocumentCFD c ON c.DocumentID = "
        "t.DocumentID AND c.CFDStatusID = 3");
    // Three lookups, each by an index: a location's own address, a catalogue location's
    // address (the waybill's location names it through the catalogue), a figure's address.
    return QStringLiteral(
               "(EXISTS (SELECT 1 FROM docTransportUbicacion r %2 WHERE r.AddressDetailID = %1) "
               "OR EXISTS (SELECT 1 FROM cEstrava e INNER JOIN docTransportUbicacion r ON r.UbicacionID = e.UbicacionID "
               "AND IFNULL(r.AddressDetailID, 0) = 0 %2 WHERE e.AddressDetailID = %1) "
               "OR EXISTS (SELECT 1 FROM docTransportFigura r %2 WHERE r.AddressDetailID = %1))")
        .arg(address, stamped);
}

QString raise(const QString& what) { return QStringLiteral("SELECT RAISE(ABORT, '%1%2');").arg(RowRules::kPrefix, what); }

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

void versionTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    for (const Versioned& v : kVersioned) {
        const QString t = v.table, key = v.key;
        if (!hasAll(dl, t, {key, "RowVersion"})) continue;
        const QString refuse = raise("version:" + t);
        const QString notClaimed = "NOT " + claimed(t, "OLD." + key);
        out.append({"regla_version_" + t,
                    trigger("regla_version_" + t, updateOf(dataColumns(dl, t)), t,
                            "NEW.RowVersion IS NOT OLD.RowVersion + 1 AND " + notClaimed, refuse)});
        out.append({"regla_paso_" + t, trigger("regla_paso_" + t, "BEFORE UPDATE OF RowVersion", t,
                                                 "NEW.RowVersion IS NOT OLD.RowVersion AND NEW.RowVersion IS NOT "
                                                 "OLD.RowVersion + 1",
                                                 refuse)});
        out.append({"regla_borrar_" + t, trigger("regla_borrar_" + t, "BEFORE DELETE", t, notClaimed, refuse)});
        out.append({"regla_alta_" + t,
                    trigger("regla_alta_" + t, "AFTER INSERT", t, QString(),
                            QStringLiteral("INSERT OR IGNORE INTO %1 (TableName, RowID, Inserted) VALUES ('%2', NEW.%3, 1);")
                                .arg(kClaims, t, key))});
    }
    for (const Part& p : kParts) {
        const QString t = p.table, owner = p.owner, of = p.ownerOf;
        const QStringList columns = QString(p.columns).split(',', Qt::SkipEmptyParts);
        if (!hasAll(dl, t, columns) || !hasAll(dl, owner, {RowRules::VersionedKey(owner)})) continue;
        const QString refuse = raise("version:" + t);
        const QString oldOwner = of.arg("OLD"), newOwner = of.arg("NEW");
        // A row of no stored record (an orphan) has no version to keep.
        const QString ownerKey = RowRules::VersionedKey(owner);
        auto unclaimed = [&](const QString& row) {
            return "(" + row + " IS NOT NULL AND EXISTS (SELECT 1 FROM " + owner + " WHERE " + ownerKey + " = " + row +
                   ") AND NOT " + claimed(owner, row) + ")";
        };
        QString insertWhen = unclaimed(newOwner);
        if (!columns.isEmpty()) {
            QStringList given;
            for (const QString& c : columns) given << "NEW." + c + " IS NOT NULL";
            insertWhen = "(" + given.join(" OR ") + ") AND " + insertWhen;
        }
        out.append({"regla_parte_alta_" + t, trigger("regla_parte_alta_" + t, "BEFORE INSERT", t, insertWhen, refuse)});
        out.append({"regla_parte_" + t,
                    trigger("regla_parte_" + t, columns.isEmpty() ? QStringLiteral("BEFORE UPDATE") : updateOf(columns), t,
                            unclaimed(oldOwner) + " OR (" + newOwner + " IS NOT " + oldOwner + " AND " + unclaimed(newOwner) + ")",
                            refuse)});
        if (columns.isEmpty())
            out.append({"regla_parte_borrar_" + t,
                        trigger("regla_parte_borrar_" + t, "BEFORE DELETE", t, unclaimed(oldOwner), refuse)});
    }
}


// What a stamped CFDI says stays as stamped: its document (but for its cancellation), the
// document's lines and CFDI row, its waybill with every row of the complement, and the
// addresses that complement names.
struct Sealed {
    const char* table;
    const char* transportOf;  // the waybill the row belongs to (%1: NEW or OLD); or
    const char* documentOf;   // the document it belongs to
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
};

void stampedTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    for (const char* needed : {"docDocument", "docDocumentCFD", "docTransport"})
        if (!dl.TableExists(needed)) return;
    const QString doc = "docDocument";
    out.append({"regla_timbrado_" + doc, trigger("regla_timbrado_" + doc, updateOf(dataColumns(dl, doc, {"CancelledOn"})),
                                                  doc, sealedDocument("OLD.DocumentID"), raise("timbrado:" + doc))});
    out.append({"regla_timbrado_borrar_" + doc, trigger("regla_timbrado_borrar_" + doc, "BEFORE DELETE", doc,
                                                          sealedDocument("OLD.DocumentID"), raise("timbrado:" + doc))});
    const QString tr = "docTransport";
    out.append({"regla_timbrado_" + tr,
                trigger("regla_timbrado_" + tr, updateOf(dataColumns(dl, tr)), tr,
                        sealedTransport("OLD.TransportID") + " OR (NEW.DocumentID IS NOT OLD.DocumentID AND " +
                            sealedDocument("NEW.DocumentID") + ")",
                        raise("timbrado:" + tr))});
    out.append({"regla_timbrado_borrar_" + tr, trigger("regla_timbrado_borrar_" + tr, "BEFORE DELETE", tr,
                                                         sealedTransport("OLD.TransportID"), raise("timbrado:" + tr))});
    for (const Sealed& s : kSealedParts) {
        const QString t = s.table;
        if (!dl.TableExists(t)) continue;
        auto sealed = [&](const QString& row) {
            return s.transportOf ? sealedTransport(QString(s.transportOf).arg(row))
                                 : sealedDocument(QString(s.documentOf).arg(row));
        };
        const QString refuse = raise("timbrado:" + t);
        out.append({"regla_timbrado_alta_" + t, trigger("regla_timbrado_alta_" + t, "BEFORE INSERT", t, sealed("NEW"), refuse)});
        out.append({"regla_timbrado_" + t,
                    trigger("regla_timbrado_" + t, "BEFORE UPDATE", t, sealed("OLD") + " OR " + sealed("NEW"), refuse)});
        out.append({"regla_timbrado_borrar_" + t, trigger("regla_timbrado_borrar_" + t, "BEFORE DELETE", t, sealed("OLD"), refuse)});
    }
    const QString address = "orgAddressDetail";
    if (hasAll(dl, address, {"AddressDetailID"}) && hasAll(dl, "docTransportUbicacion", {"AddressDetailID", "UbicacionID"}) &&
        hasAll(dl, "docTransportFigura", {"AddressDetailID"}) && hasAll(dl, "cEstrava", {"AddressDetailID"})) {
        const QString refuse = raise("timbrado:" + address);
        out.append({"regla_timbrado_" + address, trigger("regla_timbrado_" + address, updateOf(dataColumns(dl, address)), address,
                                                         stampedAddress("OLD.AddressDetailID"), refuse)});
        out.append({"regla_timbrado_borrar_" + address, trigger("regla_timbrado_borrar_" + address, "BEFORE DELETE", address,
                                                                stampedAddress("OLD.AddressDetailID"), refuse)});
    }
}

void deletedTriggers(DataLayer& dl, QList<RowRules::Trigger>& out) {
    for (const Reference& r : kReferences) {
        const QString t = r.table, c = r.column, target = r.target, key = r.targetKey;
        if (!hasAll(dl, t, {c}) || !hasAll(dl, target, {key, "DeletedOn"})) continue;
        // A writer that claimed the deleted row in its transaction names it on purpose (a
        // migration keeping the waybill of a deleted document, deleted with it).
        const QString deleted = QStringLiteral("NEW.%1 IS NOT NULL AND EXISTS (SELECT 1 FROM %2 WHERE %3 = NEW.%1 AND DeletedOn IS "
                                               "NOT NULL) AND NOT EXISTS (SELECT 1 FROM %4 WHERE TableName = '%2' AND RowID = "
                                               "NEW.%1)")
                                    .arg(c, target, key, kClaims);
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

QString RowRules::VersionedKey(const QString& table) {
    for (const Versioned& v : kVersioned)
        if (table.compare(v.table, Qt::CaseInsensitive) == 0) return v.key;
    return QString();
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
    if (!dl.TableExists(kClaims)) return out;
    versionTriggers(dl, out);
    stampedTriggers(dl, out);
    deletedTriggers(dl, out);
    return out;
}

void RowRules::Install(DataLayer& dl) {
    auto stored = [&] {
        QHash<QString, QString> have;
        RecordsetPtr rs = dl.GetRecordset(
            "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'regla!_%' ESCAPE '!'");
        for (; !rs->Eof(); rs->MoveNext()) have.insert(rs->Value("name").text(), rs->Value("sql").text());
        dl.Dispose(rs);
        return have;
    };
    auto differs = [](const QList<Trigger>& want, const QHash<QString, QString>& have) {
        if (want.size() != have.size()) return true;
        for (const Trigger& t : want)
            if (have.value(t.name) != t.sql) return true;
        return false;
    };
    if (!differs(Triggers(dl), stored())) return;
    TransactionScope tx(dl);
    // Read again under the write lock: another process may have brought them in order.
    const QList<Trigger> want = Triggers(dl);
    const QHash<QString, QString> have = stored();
    QHash<QString, QString> wanted;
    for (const Trigger& t : want) wanted.insert(t.name, t.sql);
    for (auto it = have.begin(); it != have.end(); ++it)
        if (wanted.value(it.key()) != it.value()) dl.ExecuteNonQuery("DROP TRIGGER IF EXISTS " + it.key());
    for (const Trigger& t : want)
        if (have.value(t.name) != t.sql) dl.ExecuteNonQuery(t.sql);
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

qint64 ClaimRow(DataLayer& dl, const QString& table, int32_t id, std::optional<qint64> loaded) {
    const QString key = RowRules::VersionedKey(table);
    if (key.isEmpty()) throw RuntimeError(kDatabaseErrorNumber, "La tabla " + table + " no lleva versiones.");
    if (dl.TransactionDepth() == 0)
        throw RuntimeError(kDatabaseErrorNumber, "Un registro se reclama para escribirlo sólo dentro de una transacción.");
    const QString held = table.toLower() + QLatin1Char(':') + QString::number(id);
    if (const std::optional<qint64> version = dl.HeldClaim(held)) return *version;
    const QStringList columns = dl.TableColumns(table);
    if (!columns.contains("RowVersion", Qt::CaseInsensitive) || !dl.TableExists(kClaims)) return loaded.value_or(0);
    // The names come from the table of versioned tables above.
    const QString where = " WHERE " + key + "=?";
    RecordsetPtr rs = dl.GetRecordset("SELECT RowVersion FROM " + table + where, true, {Variant(id)});
    const bool gone = rs->Eof();
    const qint64 version = gone ? 0 : static_cast<qint64>(rs->Value("RowVersion").toDouble());
    dl.Dispose(rs);
    const Params claim{Variant(table), Variant(id)};
    if (!dl.ExecuteScalar("SELECT 1 FROM " + kClaims + " WHERE TableName=? AND RowID=?", claim).isNull()) {
        dl.NoteClaim(held, version);
        return version;
    }
    const auto refuse = [&](const QString& text) { return RuleError(RuleError::Rule::Version, table, {}, {}, text); };
    if (gone) throw refuse(QStringLiteral("El registro ya no existe: otra sesión lo borró. No se guardaron los cambios."));
    // A record another session holds open is not written from under it, by a window or by
    // any command (a stamp, a transfer, an import): the holder is named. (A row this
    // transaction added or claimed already returned above.)
    if (const auto holder = markHolders().constFind(&dl); holder != markHolders().cend())
        if (const QString who = (*holder)(table, id); !who.isEmpty()) throw refuse(inUseText(table, id, who));
    if (loaded && *loaded != version) throw refuse(kNewerVersion);
    dl.ExecuteNonQuery("UPDATE " + table + " SET RowVersion=RowVersion+1" + where, {Variant(id)});
    dl.ExecuteNonQuery("INSERT INTO " + kClaims + " (TableName, RowID) VALUES (?, ?)", claim);
    dl.NoteClaim(held, version + 1);
    return version + 1;
}

namespace {

const Part* partOf(const QString& table) {
    for (const Part& p : kParts)
        if (table.compare(p.table, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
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
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return word.match(name).hasMatch();
}

}  // namespace

QString PartParentColumn(const QString& table) {
    const Part* part = partOf(table);
    if (!part) return QString();
    static const QRegularExpression parent(QStringLiteral("%1\\.([A-Za-z_][A-Za-z0-9_]*)"));
    return parent.match(QString::fromLatin1(part->ownerOf)).captured(1);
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

void ClaimOwnerOfNewPart(DataLayer& dl, const QString& table, const QString& parentColumn, int32_t parentId) {
    const Part* part = partOf(table);
    if (!part || !plainName(parentColumn) || !dl.TableExists(kClaims)) return;
    // A row whose parent is its record (a waybill's location): the record, without a lookup.
    if (QString(part->ownerOf) == QStringLiteral("%1.") + parentColumn) {
        ClaimRow(dl, part->owner, parentId);
        return;
    }
    claimOwners(dl, *part, "SELECT " + QString(part->ownerOf).arg("p") + " FROM (SELECT ? AS " + parentColumn + ") p",
                {Variant(parentId)});
}

bool DocumentStamped(DataLayer& dl, int32_t documentId) {
    if (documentId <= 0 || !dl.TableExists("docDocumentCFD")) return false;
    return dl.ExecuteScalar("SELECT COUNT(*) FROM docDocumentCFD WHERE DocumentID=? AND CFDStatusID=3", {Variant(documentId)})
               .toLong() > 0;
}

}  // namespace corvane
