/*
 * Builds the SQL that gives stamped waybills their own copies of the address rows they state, and
 * answers questions about those copies. Kept gates every builder on the schema having the copy
 * columns and waybill tables. copiedColumns reads the live column list so a copy carries whatever
 * the address table holds. CopyStatements and CopyRowStatements return ordered statements (insert
 * the copies, then repoint locations and figures at them) for callers to run, while
 * CopyForStampedWaybills runs them itself. LocationAddressSql is the single definition of a
 * location's address, shared by the copying, IsCopySql and LocationAddress.
 */
#include "StampedAddresses.h"

#include "RowRuleTables.h"
#include "RowRules.h"

namespace corvane::StampedAddresses {

namespace {

// Every listed column must be present, matched case-insensitively. A table for which TableColumns
// gives nothing fails even when `columns` is empty.
bool has(DataLayer& dl, const QString& table, const QStringList& columns) {
    const QStringList have = dl.TableColumns(table);
    for (const QString& c : columns)
        if (!have.contains(c, Qt::CaseInsensitive)) return false;
    return !have.isEmpty();
}

// The address a location of `row` states at its waybill's stamp: its own, or the catalogue
// location's it reads.
QString locationSource(const QString& row) { return LocationAddressSql(row); }

// The copy that the waybill of `row` keeps of the row `source`.
QString copyOf(const QString& row, const QString& source) {
    // A correlated lookup by waybill and source; it yields NULL when that waybill has no copy of
    // the row.
    return QStringLiteral("(SELECT c.AddressDetailID FROM orgAddressDetail c WHERE c.%1 = %2.TransportID AND c.%3 = %4)")
        .arg(kWaybillColumn, row, kSourceColumn, source);
}

// What a copy says of the row it was made of: every column of the row but its key, its version,
// its deletion and the copy's own marks.
QStringList copiedColumns(DataLayer& dl) {
    // Read from the schema on every call, so columns added later are copied too. Leaving out the
    // key lets the insert assign a fresh one, and the copy marks are left out because the insert
    // writes them itself.
    QStringList columns;
    for (const QString& c : dl.TableColumns("orgAddressDetail"))
        if (!QStringList{"AddressDetailID", "RowVersion", "DeletedOn", "DeletedBy", kWaybillColumn, kSourceColumn}.contains(
                c, Qt::CaseInsensitive))
            columns << "[" + c + "]";
    return columns;
}

}  // namespace

bool Kept(DataLayer& dl) {
    return has(dl, "orgAddressDetail", {"AddressDetailID", kWaybillColumn, kSourceColumn}) &&
           has(dl, "docTransport", {"TransportID", "DocumentID"}) &&
           has(dl, "docTransportUbicacion", {"TransportID", "AddressDetailID", "UbicacionID"}) &&
           has(dl, "docTransportFigura", {"TransportID", "AddressDetailID"}) &&
           has(dl, "cEstrava", {"UbicacionID", "AddressDetailID"});
}

// `waybills` is SQL text placed inside IN (...). No statements come back when Kept is false.
QStringList CopyStatements(DataLayer& dl, const QString& waybills, bool claim) {
    if (!Kept(dl)) return {};
    QStringList out;
    const QString listed = "TransportID IN (" + waybills + ")";
    // The claim is written only when both rule tables exist. OR IGNORE lets an existing claim of
    // the same token, table and row pass.
    if (claim && dl.TableExists(rowrules::kClaimsTable) && dl.TableExists(rowrules::kTokenTable)) {
        // Their rows name the copies, which say what the rows said: what the waybills state is
        // the same, so their versions stay (a window that read one is told it was stamped).
        out << QStringLiteral("INSERT OR IGNORE INTO %1 (Token, TableName, RowID) SELECT k.Token, 'docTransport', t.TransportID "
                              "FROM %2 k INNER JOIN docTransport t ON t.%3;")
                   .arg(rowrules::kClaimsTable, rowrules::kTokenTable, listed);
    }
    // Copies and source both use the same column list, in the same order, so each value lands in
    // its own column.
    const QStringList columns = copiedColumns(dl);
    QStringList fromSource;
    for (const QString& c : columns) fromSource << "a." + c;
    // One copy for each row a waybill states, however many of its rows state it; a row that is
    // a copy already is left as it is.
    out << "INSERT INTO orgAddressDetail (" + columns.join(", ") + ", " + kWaybillColumn + ", " + kSourceColumn + ") SELECT " +
               fromSource.join(", ") + ", s.TransportID, a.AddressDetailID FROM (SELECT r.TransportID AS TransportID, " +
               locationSource("r") + " AS Source FROM docTransportUbicacion r WHERE r." + listed +
               " UNION SELECT f.TransportID, f.AddressDetailID FROM docTransportFigura f WHERE f." + listed +
               ") s INNER JOIN orgAddressDetail a ON a.AddressDetailID = s.Source WHERE a." + kWaybillColumn +
               " IS NULL AND NOT EXISTS (SELECT 1 FROM orgAddressDetail c WHERE c." + kWaybillColumn +
               " = s.TransportID AND c." + kSourceColumn + " = a.AddressDetailID) ORDER BY s.TransportID, a.AddressDetailID;";
    // Locations resolve through locationSource (their own address or the catalogue's); figures use
    // their own column only.
    const std::pair<QString, QString> parts[] = {{"docTransportUbicacion", locationSource("docTransportUbicacion")},
                                                 {"docTransportFigura", "docTransportFigura.AddressDetailID"}};
    // These updates must follow the insert, because copyOf looks up the copy it made. The IS NOT
    // NULL guard leaves untouched any row with no copy, for example one whose address is already a
    // copy or that states none.
    for (const auto& [table, source] : parts)
        out << QStringLiteral("UPDATE %1 SET AddressDetailID = %2 WHERE %3 AND %2 IS NOT NULL;")
                   .arg(table, copyOf(table, source), listed);
    return out;
}

// Every argument is an SQL expression spliced into the text. The insert happens only when `source`
// is no copy and the waybill has no copy of it yet.
QStringList CopyRowStatements(DataLayer& dl, const QString& waybill, const QString& source, const QString& location,
                              const QString& figure) {
    if (!Kept(dl)) return {};
    const QStringList columns = copiedColumns(dl);
    QStringList fromSource;
    for (const QString& c : columns) fromSource << "a." + c;
    const QString copy = QStringLiteral("c.%1 = %2 AND c.%3 = %4").arg(kWaybillColumn, waybill, kSourceColumn, source);
    QStringList out;
    out << "INSERT INTO orgAddressDetail (" + columns.join(", ") + ", " + kWaybillColumn + ", " + kSourceColumn + ") SELECT " +
               fromSource.join(", ") + ", " + waybill + ", a.AddressDetailID FROM orgAddressDetail a WHERE a.AddressDetailID = " +
               source + " AND a." + kWaybillColumn + " IS NULL AND NOT EXISTS (SELECT 1 FROM orgAddressDetail c WHERE " + copy +
               ");";
    // When `location` or `figure` is NULL, `rowid = NULL` matches nothing, so that table is left
    // as it is. When no copy exists, UPDATE ... FROM finds no joined row and nothing changes.
    const std::pair<QString, QString> rows[] = {{"docTransportUbicacion", location}, {"docTransportFigura", figure}};
    for (const auto& [table, row] : rows)
        out << QStringLiteral("UPDATE %1 SET AddressDetailID = c.AddressDetailID FROM orgAddressDetail c WHERE %1.rowid = %2 AND %3;")
                   .arg(table, row, copy);
    return out;
}

// Own address 0 and NULL both count as none through IFNULL. With open "1", the CASE falls to the
// catalogue location. With any other condition, a false `open` leaves the CASE with no branch, so
// it yields NULL.
QString LocationAddressSql(const QString& row, const QString& open) {
    const QString catalogue =
        QStringLiteral("(SELECT e.AddressDetailID FROM cEstrava e WHERE e.UbicacionID = %1.UbicacionID)").arg(row);
    return QStringLiteral("CASE WHEN IFNULL(%1.AddressDetailID, 0) <> 0 THEN %1.AddressDetailID%2 END")
        .arg(row, open == QLatin1String("1") ? " ELSE " + catalogue : " WHEN " + open + " THEN " + catalogue);
}

int32_t LocationAddress(DataLayer& dl, int32_t transportId, int32_t ownAddress, int32_t ubicacionId) {
    // A location's own address is returned unchanged. With no own address and no catalogue
    // location, the result is 0.
    if (ownAddress != 0 || ubicacionId <= 0) return ownAddress;
    // The catalogue branch is open only while the waybill's document is not stamped.
    const QString open = "NOT " + DocumentStampedSql(dl, "(SELECT t.DocumentID FROM docTransport t WHERE t.TransportID = r.TransportID)");
    // A one-row table with own address 0 forces the CASE onto its catalogue branch, guarded by
    // `open`.
    const Variant v = dl.ExecuteScalar("SELECT " + LocationAddressSql("r", open) + " FROM (SELECT ? AS TransportID, 0 AS "
                                       "AddressDetailID, ? AS UbicacionID) r",
                                       {Variant(transportId), Variant(ubicacionId)});
    // NULL, from no catalogue row or a stamped waybill, becomes 0.
    return v.isNull() || v.isEmpty() ? 0 : v.toLong();
}

QString IsCopySql(DataLayer& dl, const QString& row) {
    const QString waybill = row + "." + kWaybillColumn, source = row + "." + kSourceColumn;
    QStringList same;
    // IS compares NULL-safely, so two NULLs count as the same.
    for (const QString& c : copiedColumns(dl)) same << row + "." + c + " IS a." + c;
    const QString stated =
        QStringLiteral("(EXISTS (SELECT 1 FROM docTransportUbicacion r WHERE r.TransportID = %1 AND %2 = %3) OR EXISTS "
                       "(SELECT 1 FROM docTransportFigura f WHERE f.TransportID = %1 AND f.AddressDetailID = %3))")
            .arg(waybill, locationSource("r"), source);
    // No copy stored yet for this waybill and source.
    const QString first = QStringLiteral("NOT EXISTS (SELECT 1 FROM orgAddressDetail c WHERE c.%1 = %2 AND c.%3 = %4)")
                              .arg(kWaybillColumn, waybill, kSourceColumn, source);
    // The source must be no copy itself and must match the row on every copied column; with no
    // copied columns, only the first part applies.
    const QString saysTheSame = "EXISTS (SELECT 1 FROM orgAddressDetail a WHERE a.AddressDetailID = " + source + " AND a." +
                                kWaybillColumn + " IS NULL" + (same.isEmpty() ? QString() : " AND " + same.join(" AND ")) + ")";
    // A row of its own: a copy takes no stored row's key (the row it copies, say).
    const QString added = "NOT EXISTS (SELECT 1 FROM orgAddressDetail o WHERE o.AddressDetailID = " + row + ".AddressDetailID)";
    return "(" + stated + " AND " + first + " AND " + saysTheSame + " AND " + added + ")";
}

void CopyForStampedWaybills(DataLayer& dl) {
    // Every live waybill whose document is stamped. claim is false, since the caller runs this
    // with the rules off.
    const QString stamped =
        "SELECT t.TransportID FROM docTransport t WHERE t.DeletedOn IS NULL AND " + DocumentStampedSql(dl, "t.DocumentID");
    for (const QString& statement : CopyStatements(dl, stamped, false)) dl.ExecuteNonQuery(statement);
}

int32_t LiveAddressOf(DataLayer& dl, int32_t addressDetailId) {
    // Ids of 0 or below, and databases without copies, come back unchanged.
    if (addressDetailId <= 0 || !Kept(dl)) return addressDetailId;
    const Variant source =
        dl.ExecuteScalar("SELECT " + kSourceColumn + " FROM orgAddressDetail WHERE AddressDetailID=? AND " + kWaybillColumn +
                             " IS NOT NULL",
                         {Variant(addressDetailId)});
    // Only a row carrying a waybill mark and a positive source maps to that source; any other row
    // maps to itself.
    return source.isNull() || source.isEmpty() || source.toLong() <= 0 ? addressDetailId : source.toLong();
}

bool IsStampedCopy(DataLayer& dl, int32_t addressDetailId) {
    if (addressDetailId <= 0 || !Kept(dl)) return false;
    // Counts only copies whose waybill row exists and whose document DocumentStampedSql finds
    // stamped; a copy of a waybill that is not stamped gives false.
    return dl.ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail a INNER JOIN docTransport t ON t.TransportID = a." +
                                kWaybillColumn + " WHERE a.AddressDetailID=? AND " + DocumentStampedSql(dl, "t.DocumentID"),
                            {Variant(addressDetailId)})
               .toLong() > 0;
}

}  // namespace corvane::StampedAddresses
