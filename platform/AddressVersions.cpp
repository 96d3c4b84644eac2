/*
 * Guards the writes of a shared address row by its RowVersion column. Each check first asks
 * whether orgAddressDetail has that column; without it every version reads 0, and a claim returns
 * the writer's own version unchanged. ClaimAddressForWrite compares the stored version with the
 * one the writer read, refuses with the street in the message when they differ, and only then
 * calls ClaimRow, whose result it returns. RefuseAddressOfHeldLocation walks the undeleted
 * cEstrava locations that name the row and refuses at the first one InUseRefusal reports as held.
 */
#include "AddressVersions.h"

#include "RowRules.h"

namespace corvane {

namespace {

bool versioned(DataLayer& dl) { return dl.TableColumns("orgAddressDetail").contains("RowVersion", Qt::CaseInsensitive); }

QString street(DataLayer& dl, int32_t addressDetailId) {
    const QString s = dl.Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(addressDetailId)}).text();
    // An address with no street is still named in a refusal, as «sin calle».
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

}  // namespace

void RefuseAddressOfHeldLocation(DataLayer& dl, int32_t addressDetailId) {
    // An ID of 0 or less, or a cEstrava without an AddressDetailID column, names no location, so
    // there is nothing to refuse.
    if (addressDetailId <= 0 || !dl.TableColumns("cEstrava").contains("AddressDetailID", Qt::CaseInsensitive)) return;
    RecordsetPtr rs = dl.GetRecordset("SELECT UbicacionID, UbicacionNombre FROM cEstrava WHERE AddressDetailID=? AND "
                                      "DeletedOn IS NULL ORDER BY UbicacionID",
                                      true, {Variant(addressDetailId)});
    RecordsetHandBack handBack(dl, rs);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString held = InUseRefusal(dl, QStringLiteral("cEstrava"), rs->Value("UbicacionID").toLong());
        // A location that is not held is passed over, and only the first held one, in UbicacionID
        // order, is reported.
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
    // A Null or empty version counts as 0, the same as no row; the value is read as a double and
    // truncated.
    return v.isNull() || v.isEmpty() ? 0 : static_cast<qint64>(v.toDouble());
}

qint64 ClaimAddressForWrite(DataLayer& dl, int32_t addressDetailId, qint64 loaded) {
    if (addressDetailId <= 0 || !versioned(dl)) return loaded;
    // The comparison comes before ClaimRow, so a write from a stale read is refused instead of
    // claimed.
    refuseSavedSince(dl, addressDetailId, loaded);
    return ClaimRow(dl, QStringLiteral("orgAddressDetail"), addressDetailId, loaded);
}

}  // namespace corvane
