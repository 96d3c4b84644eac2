// The waybills of the stamped CFDIs brought to what their files state, at the start that asks
// it: a registered file's waybill made again of it, as the import now makes one, in its place; an
// own stamp's rows compared with the complement it stamped.
#include <QDir>

#include "CfdiTransportes.h"
#include "CartaPorteText.h"
#include "HeldBoxesTaken.h"
#include "ModuleEngine.h"
#include "RowRules.h"
#include "StampedAddresses.h"
#include "clsCartaPorte.h"

namespace transport {

using corvane::Variant;

namespace {

struct Timbrado {
    int32_t transport = 0, document = 0, row = 0;
    QString fileName, path;
};

// The live waybills of documents whose CFDI (the newest live row of the list) keeps the hash of
// its file.
QList<Timbrado> timbrados() {
    QList<Timbrado> out;
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT t.TransportID, t.DocumentID, s.DocSATID, s.XMLFileName, IFNULL(s.XMLFolder, '') AS XMLFolder FROM "
        "docTransport t JOIN docDocumentCFDiSAT s ON s.DocSATID = (SELECT MAX(x.DocSATID) FROM docDocumentCFDiSAT x "
        "WHERE x.DocumentID = t.DocumentID AND x.DeletedOn IS NULL) WHERE t.DeletedOn IS NULL AND "
        "IFNULL(TRIM(s.ContentHash), '') <> '' ORDER BY t.TransportID",
        true);
    for (; !rs->Eof(); rs->MoveNext()) {
        Timbrado t{int32_t(rs->Value("TransportID").toLong()), int32_t(rs->Value("DocumentID").toLong()),
                   int32_t(rs->Value("DocSATID").toLong()), rs->Value("XMLFileName").text(), QString()};
        const QString folder = rs->Value("XMLFolder").text();
        t.path = folder.trimmed().isEmpty() ? t.fileName : QDir::toNativeSeparators(QDir(folder).filePath(t.fileName));
        out << t;
    }
    dl.Dispose(rs);
    return out;
}

// What the waybill's rows state now, whatever it stamped.
QByteArray rowsOf(clsCartaPorte& doc) {
    doc.ComplementoTimbrado.clear();
    return doc.GetXMLUtf8(false);
}

QString why(const Timbrado& t, const QString& what) {
    return QStringLiteral("la carta porte %1 no pudo quedar con lo que dice el archivo de su CFDI: %2; queda como estaba")
        .arg(t.transport)
        .arg(what);
}

// The tables whose rows are the waybill's own parts (each names it by TransportID); their parts'
// parts go with them.
QStringList partTables(corvane::DataLayer& dl) {
    QStringList out;
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT m.name FROM sqlite_master m WHERE m.type='table' AND EXISTS (SELECT 1 FROM pragma_foreign_key_list(m.name) "
        "f WHERE f.\"table\"='docTransport' AND f.\"from\"='TransportID') ORDER BY m.name",
        true);
    for (; !rs->Eof(); rs->MoveNext()) out << rs->Value("name").text();
    dl.Dispose(rs);
    return out;
}

// Puts the waybill `made` in the place of `waybill`: its parts and the copies of its addresses
// become those of `waybill`, whose own go, and so does its header but for who made it, when and
// its identifier; `made` itself goes. Inside the caller's transaction, with the rules off.
void putInPlace(corvane::DataLayer& dl, int32_t waybill, int32_t made) {
    const QString copies = corvane::StampedAddresses::kWaybillColumn;
    for (const QString& table : partTables(dl)) {
        dl.ExecuteNonQuery("DELETE FROM [" + table + "] WHERE TransportID=?", {Variant(waybill)});
        dl.ExecuteNonQuery("UPDATE [" + table + "] SET TransportID=? WHERE TransportID=?", {Variant(waybill), Variant(made)});
    }
    dl.ExecuteNonQuery("DELETE FROM orgAddressDetail WHERE " + copies + "=?", {Variant(waybill)});
    dl.ExecuteNonQuery("UPDATE orgAddressDetail SET " + copies + "=? WHERE " + copies + "=?", {Variant(waybill), Variant(made)});
    static const QStringList kept = {"TransportID", "CreatedOn", "CreatedBy", "DeletedOn", "DeletedBy", "RowVersion",
                                     "UserID",      "UserSessionID"};
    QStringList sets;
    for (const QString& c : dl.TableColumns(QStringLiteral("docTransport")))
        if (!kept.contains(c, Qt::CaseInsensitive))
            sets << QStringLiteral("[%1]=(SELECT m.[%1] FROM docTransport m WHERE m.TransportID=:made)").arg(c);
    QString update = "UPDATE docTransport SET " + sets.join(", ") +
                     ", DeletedOn=NULL, DeletedBy=NULL, RowVersion=IFNULL(RowVersion, 0)+1 WHERE TransportID=:waybill";
    update.replace(QLatin1String(":made"), QString::number(made)).replace(QLatin1String(":waybill"), QString::number(waybill));
    dl.ExecuteNonQuery(update);
    dl.ExecuteNonQuery("DELETE FROM docTransport WHERE TransportID=?", {Variant(made)});
}

// A waybill whose CFDI is a registered file: made again of its file, as the import makes one, and
// put in its place when it states otherwise than it does. Why not, when it could not.
QString bringToFile(const Timbrado& t, QStringList* omitidos) {
    const corvane::ListedCfdiFile listed = corvane::ReadIssuedFile(*Engine(), t.row);
    if (listed.unproven || !listed.problem.isEmpty()) return why(t, listed.problem);
    corvane::DataLayer& dl = Data();
    corvane::HeldBoxes held;
    QString reason;
    {
        corvane::TransactionScope tx(dl);
        clsCartaPorte stored;
        stored.Load(t.transport);
        const QByteArray storedText =
            dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {Variant(t.transport)})
                .text()
                .toUtf8();
        const QByteArray storedRows = rowsOf(stored);
        // Out of the way while its document takes the waybill made of the file: a document
        // carries one.
        corvane::RowRules::WithoutRules(dl, [&] {
            dl.ExecuteNonQuery("UPDATE docTransport SET DeletedOn=? WHERE TransportID=?",
                               {Variant(corvane::DateToSql(corvane::CivilNow())), Variant(t.transport)});
        });
        corvane::XmlDocumentPtr xml;
        ArchivoLeido archivo;
        clsCartaPorte made;
        reason = LeerArchivoCfdi(listed.content, listed.path, t.fileName, xml, &archivo);
        if (reason.isEmpty()) reason = LlenarDesdeArchivo(made, t.document, 1, *xml, archivo, t.fileName, omitidos);
        const QByteArray fileText = made.ComplementoTimbrado;
        archivo = {};
        xml.reset();
        if (reason.isEmpty()) reason = GuardarConciliado(made, held);
        if (reason.isEmpty()) {
            clsCartaPorte again;
            again.Load(made.TransportID);
            // One that states its file already stays as it is (the transaction is let go).
            const bool same = corvane::ComplementDifference(fileText, storedText).isEmpty() &&
                              corvane::ComplementDifference(rowsOf(again), storedRows).isEmpty();
            if (!same) {
                corvane::RowRules::WithoutRules(dl, [&] { putInPlace(dl, t.transport, made.TransportID); });
                tx.Commit();
            }
        }
    }
    // The boxes of a failure are this note's, not the clerk's to read at the start.
    const QList<corvane::ShownBox> boxes = corvane::TakeHeld(held);
    if (reason.isEmpty()) return QString();
    if (!boxes.isEmpty() && !reason.contains(boxes.last().text)) reason += QStringLiteral(" (") + boxes.last().text + ')';
    return why(t, reason);
}

// An own stamp's waybill: what its rows state now (by this version's writer) compared with the
// complement it stamped: each element and attribute stamped must be stated the same; what a later
// writer states besides (a place's name it writes where an earlier one wrote nothing) is no
// change of the rows. Why not; empty when they state it.
QString rowsAsStamped(const Timbrado& t) {
    clsCartaPorte stored;
    stored.Load(t.transport);
    const QByteArray stamped = stored.ComplementoTimbrado;
    if (stamped.isEmpty()) return QString();
    const QString d = corvane::ComplementDifference(rowsOf(stored), stamped, true);
    if (d.isEmpty()) return QString();
    return QStringLiteral("la carta porte %1 ya no dice lo que se timbró, sus filas se cambiaron después: %2")
        .arg(t.transport)
        .arg(d);
}

}  // namespace

QList<corvane::IssuedNote> LlevarTimbradosASusArchivos() {
    QList<corvane::IssuedNote> notes;
    for (const Timbrado& t : timbrados()) {
        QString reason;
        try {
            QStringList omitidos;
            reason = corvane::IsOwnStampName(t.fileName, t.document) ? rowsAsStamped(t) : bringToFile(t, &omitidos);
        } catch (const std::exception& e) {
            reason = why(t, corvane::ErrorDescription(e));
        }
        if (!reason.isEmpty()) notes.push_back({t.row, t.path, reason});
    }
    return notes;
}

}  // namespace transport
