#include "AddressVersions.h"

#include "RowRules.h"

namespace corvane {

namespace {

bool versioned(DataLayer& dl) { return dl.TableColumns("orgAddressDetail").contains("RowVersion", Qt::CaseInsensitive); }

}  // namespace

int32_t StampedWaybillUsing(DataLayer& dl, int32_t addressDetailId) {
    for (const char* table : {"docTransport", "docTransportUbicacion", "docTransportFigura", "docDocumentCFD", "cEstrava"})
        if (dl.TableColumns(table).isEmpty()) return 0;
    const Variant id(addressDetailId);
    const QString stamped = QStringLiteral("SELECT t.TransportID FROM docTransport t INNER JOIN %1 r ON r.TransportID = "
                                           "t.TransportID WHERE ") +
                            DocumentStampedSql(dl, "t.DocumentID") + " AND ";
    // Each lookup by an index: a location's own address, a catalogue location's address, a
    // figure's address.
    const Variant found = dl.ExecuteScalar(
        "SELECT MIN(TransportID) FROM (" + stamped.arg("docTransportUbicacion") + "r.AddressDetailID = ? UNION ALL " +
            stamped.arg("docTransportUbicacion") +
            "IFNULL(r.AddressDetailID, 0) = 0 AND r.UbicacionID IN (SELECT UbicacionID FROM cEstrava WHERE "
            "AddressDetailID = ?) UNION ALL " +
            stamped.arg("docTransportFigura") + "r.AddressDetailID = ?)",
        {id, id, id});
    return found.isNull() ? 0 : found.toLong();
}

namespace {

QString street(DataLayer& dl, int32_t addressDetailId) {
    const QString s = dl.Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(addressDetailId)}).text();
    return s.isEmpty() ? QStringLiteral("sin calle") : s;
}

}  // namespace

QString StampedAddressQuestion(DataLayer& dl, int32_t addressDetailId, int32_t waybill) {
    return QStringLiteral("La dirección «%1» es la de la carta porte %2, ya timbrada: se queda como se timbró. Lo "
                          "capturado se guardará como una dirección nueva, que será la de este registro desde ahora; la "
                          "carta porte timbrada conserva la anterior. ¿Desea guardarla así?")
        .arg(street(dl, addressDetailId))
        .arg(waybill);
}

qint64 StoredAddressVersion(DataLayer& dl, int32_t addressDetailId) {
    if (addressDetailId <= 0 || !versioned(dl)) return 0;
    const Variant v = dl.ExecuteScalar("SELECT RowVersion FROM orgAddressDetail WHERE AddressDetailID=?",
                                       {Variant(addressDetailId)});
    return v.isNull() || v.isEmpty() ? 0 : static_cast<qint64>(v.toDouble());
}

qint64 ClaimAddressForWrite(DataLayer& dl, int32_t addressDetailId, qint64 loaded) {
    if (addressDetailId <= 0 || !versioned(dl)) return loaded;
    if (StoredAddressVersion(dl, addressDetailId) != loaded)
        throw RuntimeError(kDatabaseErrorNumber,
                           QStringLiteral("Otra ventana u otra sesión cambió la dirección «%1» después de que esta ventana la leyó. "
                                          "No se guardaron los cambios: cierre la ventana y vuelva a abrirla para ver "
                                          "lo guardado.")
                               .arg(street(dl, addressDetailId)));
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
