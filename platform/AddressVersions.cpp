#include "AddressVersions.h"

#include "RowRules.h"

namespace corvane {

namespace {

bool versioned(DataLayer& dl) { return dl.TableColumns("orgAddressDetail").contains("RowVersion", Qt::CaseInsensitive); }

// Of a waybill t: its document has its CFDI (stamped here or registered).
QString stampedWaybill(DataLayer& dl) { return DocumentStampedSql(dl, QStringLiteral("t.DocumentID")); }

bool hasWaybills(DataLayer& dl) {
    for (const char* table : {"docTransport", "docTransportUbicacion", "docTransportFigura", "docDocumentCFD", "cEstrava"})
        if (dl.TableColumns(table).isEmpty()) return false;
    return true;
}

// The catalogue locations a location of a stamped waybill without an address of its own
// names: the waybill reads the catalogue location's address.
QString pinnedLocations(DataLayer& dl) {
    return "SELECT r.UbicacionID FROM docTransportUbicacion r INNER JOIN docTransport t ON t.TransportID = r.TransportID "
           "WHERE IFNULL(r.AddressDetailID, 0) = 0 AND " +
           stampedWaybill(dl);
}

QList<int32_t> ids(DataLayer& dl, const QString& sql, const Params& params) {
    QList<int32_t> out;
    RecordsetPtr rs = dl.GetRecordset(sql, true, params);
    RecordsetHandBack handBack(dl, rs);
    for (; !rs->Eof(); rs->MoveNext()) out << rs->Fields(0).Value().toLong();
    return out;
}

QString street(DataLayer& dl, int32_t addressDetailId) {
    const QString s = dl.Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(addressDetailId)}).text();
    return s.isEmpty() ? QStringLiteral("sin calle") : s;
}

void refuseSavedSince(DataLayer& dl, int32_t addressDetailId, qint64 loaded) {
    if (versioned(dl) && StoredAddressVersion(dl, addressDetailId) != loaded)
        throw RuntimeError(kDatabaseErrorNumber,
                           QStringLiteral("Otra ventana u otra sesión cambió la dirección «%1» después de que esta ventana la leyó. "
                                          "No se guardaron los cambios: cierre la ventana y vuelva a abrirla para ver "
                                          "lo guardado.")
                               .arg(street(dl, addressDetailId)));
}

// "8", "8 y 9", "8, 9 y 12".
QString listed(const QStringList& items) {
    if (items.size() < 2) return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(", ") + " y " + items.last();
}

// The columns of a table but those named, each quoted: a copy of a row writes them.
QString columnsBut(DataLayer& dl, const QString& table, const QStringList& left) {
    QStringList out;
    for (const QString& c : dl.TableColumns(table))
        if (!left.contains(c, Qt::CaseInsensitive)) out << "[" + c + "]";
    return out.join(", ");
}

}  // namespace

QList<int32_t> StampedWaybillsUsing(DataLayer& dl, int32_t addressDetailId) {
    if (!hasWaybills(dl)) return {};
    const Variant id(addressDetailId);
    const QString stamped = "SELECT t.TransportID FROM docTransport t INNER JOIN %1 r ON r.TransportID = t.TransportID "
                            "WHERE " + stampedWaybill(dl) + " AND ";
    // Each lookup by an index: a location's own address, a catalogue location's address, a
    // figure's address.
    return ids(dl,
               "SELECT DISTINCT TransportID FROM (" + stamped.arg("docTransportUbicacion") + "r.AddressDetailID = ? UNION ALL " +
                   stamped.arg("docTransportUbicacion") +
                   "IFNULL(r.AddressDetailID, 0) = 0 AND r.UbicacionID IN (SELECT UbicacionID FROM cEstrava WHERE "
                   "AddressDetailID = ?) UNION ALL " +
                   stamped.arg("docTransportFigura") + "r.AddressDetailID = ?) ORDER BY TransportID",
               {id, id, id});
}

int32_t StampedWaybillUsing(DataLayer& dl, int32_t addressDetailId) {
    const QList<int32_t> waybills = StampedWaybillsUsing(dl, addressDetailId);
    return waybills.isEmpty() ? 0 : waybills.first();
}

QString StampedAddressQuestion(DataLayer& dl, int32_t addressDetailId) {
    QStringList waybills, locations;
    for (int32_t w : StampedWaybillsUsing(dl, addressDetailId)) waybills << QString::number(w);
    RecordsetPtr rs = dl.GetRecordset("SELECT UbicacionNombre FROM cEstrava WHERE AddressDetailID=? AND DeletedOn IS NULL "
                                      "AND UbicacionID IN (" + pinnedLocations(dl) + ") ORDER BY UbicacionNombre",
                                      true, {Variant(addressDetailId)});
    for (; !rs->Eof(); rs->MoveNext()) locations << "«" + rs->Value("UbicacionNombre").text() + "»";
    dl.Dispose(rs);
    const bool one = waybills.size() == 1;
    QString keeps = one ? QStringLiteral("la carta porte timbrada") : QStringLiteral("cada carta porte timbrada");
    if (!locations.isEmpty())
        keeps += QStringLiteral(", con %1 del catálogo que usa,")
                     .arg((locations.size() == 1 ? QStringLiteral("la ubicación ") : QStringLiteral("las ubicaciones ")) +
                          listed(locations));
    return QStringLiteral("La dirección «%1» es la de %2: se queda como se timbró. Lo capturado se guardará como una "
                          "dirección nueva, que será la de este registro desde ahora y la de todo lo que la usa sin estar "
                          "timbrado; %3 conserva la anterior. ¿Desea guardarla así?")
        .arg(street(dl, addressDetailId),
             (one ? QStringLiteral("la carta porte %1, ya timbrada") : QStringLiteral("las cartas porte %1, ya timbradas"))
                 .arg(listed(waybills)),
             keeps);
}

int32_t NewAddressForUnstamped(DataLayer& dl, int32_t stamped, qint64 loaded) {
    refuseSavedSince(dl, stamped, loaded);
    const Variant old(stamped);
    const QString detail = columnsBut(dl, "orgAddressDetail", {"AddressDetailID", "RowVersion", "DeletedOn", "DeletedBy"});
    dl.ExecuteNonQuery("INSERT INTO orgAddressDetail (" + detail + ") SELECT " + detail +
                           " FROM orgAddressDetail WHERE AddressDetailID=?",
                       {old});
    const int32_t fresh = dl.LastInsertID();
    const Variant now(fresh);
    if (hasWaybills(dl)) {
        // The waybills not stamped, each claimed as a whole: their locations and figures are
        // parts of them.
        const QList<int32_t> waybills = ids(
            dl,
            "SELECT DISTINCT t.TransportID FROM docTransport t WHERE t.DeletedOn IS NULL AND NOT " + stampedWaybill(dl) +
                " AND t.TransportID IN (SELECT TransportID FROM docTransportUbicacion WHERE AddressDetailID=? UNION "
                "SELECT TransportID FROM docTransportFigura WHERE AddressDetailID=?) ORDER BY t.TransportID",
            {old, old});
        for (int32_t waybill : waybills) {
            ClaimRow(dl, QStringLiteral("docTransport"), waybill);
            for (const char* part : {"docTransportUbicacion", "docTransportFigura"})
                dl.ExecuteNonQuery(QStringLiteral("UPDATE %1 SET AddressDetailID=? WHERE TransportID=? AND AddressDetailID=?")
                                       .arg(QLatin1String(part)),
                                   {now, Variant(waybill), old});
        }
        const QList<int32_t> locations =
            ids(dl,
                "SELECT UbicacionID FROM cEstrava WHERE AddressDetailID=? AND DeletedOn IS NULL AND UbicacionID NOT IN (" +
                    pinnedLocations(dl) + ") ORDER BY UbicacionID",
                {old});
        for (int32_t location : locations) {
            ClaimRow(dl, QStringLiteral("cEstrava"), location);
            dl.ExecuteNonQuery("UPDATE cEstrava SET AddressDetailID=? WHERE UbicacionID=?", {now, Variant(location)});
        }
    }
    // Each owner's link moves, with its name and its place in the owner's list; a copy that
    // is not the owner's main address stays with the old row, which the stamped waybills'
    // locations are listed by.
    if (dl.TableColumns("orgAddress").contains("AddressDetailID", Qt::CaseInsensitive)) {
        const QString link = columnsBut(dl, "orgAddress", {"AddressID", "IsMainAddress", "AddressNameKey"});
        for (int32_t each : ids(dl, "SELECT AddressID FROM orgAddress WHERE AddressDetailID=? AND DeletedOn IS NULL", {old})) {
            dl.ExecuteNonQuery("INSERT INTO orgAddress (" + link + ", IsMainAddress) SELECT " + link +
                                   ", 0 FROM orgAddress WHERE AddressID=?",
                               {Variant(each)});
            dl.ExecuteNonQuery("UPDATE orgAddress SET AddressDetailID=? WHERE AddressID=?", {now, Variant(each)});
        }
    }
    const std::pair<const char*, const char*> pointers[] = {{"orgBusinessEntityMainInfo", "AddressDeliveryDetailID"},
                                                            {"orgBusinessEntityMainInfo", "AddressFiscalDetailID"},
                                                            {"orgDepot", "AddressDetailID"}};
    for (const auto& [table, column] : pointers)
        if (dl.TableColumns(table).contains(column, Qt::CaseInsensitive))
            dl.ExecuteNonQuery(QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(QLatin1String(table), QLatin1String(column)),
                               {now, old});
    return fresh;
}

void RefuseAddressOfHeldLocation(DataLayer& dl, int32_t addressDetailId) {
    if (addressDetailId <= 0 || !dl.TableColumns("cEstrava").contains("AddressDetailID", Qt::CaseInsensitive)) return;
    RecordsetPtr rs = dl.GetRecordset("SELECT UbicacionID, UbicacionNombre FROM cEstrava WHERE AddressDetailID=? AND "
                                      "DeletedOn IS NULL ORDER BY UbicacionID",
                                      true, {Variant(addressDetailId)});
    RecordsetHandBack handBack(dl, rs);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString held = InUseRefusal(dl, QStringLiteral("cEstrava"), rs->Value("UbicacionID").toLong());
        if (held.isEmpty()) continue;
        throw RuntimeError(kDatabaseErrorNumber,
                           QStringLiteral("La dirección «%1» es la de la ubicación «%2» del catálogo. %3 Lo capturado "
                                          "sigue aquí.")
                               .arg(street(dl, addressDetailId), rs->Value("UbicacionNombre").text(), held));
    }
}

qint64 StoredAddressVersion(DataLayer& dl, int32_t addressDetailId) {
    if (addressDetailId <= 0 || !versioned(dl)) return 0;
    const Variant v = dl.ExecuteScalar("SELECT RowVersion FROM orgAddressDetail WHERE AddressDetailID=?",
                                       {Variant(addressDetailId)});
    return v.isNull() || v.isEmpty() ? 0 : static_cast<qint64>(v.toDouble());
}

qint64 ClaimAddressForWrite(DataLayer& dl, int32_t addressDetailId, qint64 loaded) {
    if (addressDetailId <= 0 || !versioned(dl)) return loaded;
    refuseSavedSince(dl, addressDetailId, loaded);
    if (const int32_t waybill = StampedWaybillUsing(dl, addressDetailId))
        throw RuntimeError(kDatabaseErrorNumber,
                           QStringLiteral("La dirección «%1» es la de la carta porte %2, ya timbrada: no se cambia, "
                                          "para que siga diciendo lo que se timbró. No se guardaron los cambios; "
                                          "capture la dirección nueva como otra dirección.")
                               .arg(street(dl, addressDetailId))
                               .arg(waybill));
    return ClaimRow(dl, QStringLiteral("orgAddressDetail"), addressDetailId, loaded);
}

}  // namespace corvane
