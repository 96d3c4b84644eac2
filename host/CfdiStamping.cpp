#include "CfdiStamping.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include "BoxService.h"
#include "CorvaneLib.h"
#include "ObjectRegistry.h"
#include "XmlDom.h"

namespace corvane {

namespace {

const QString kNsCfdi = QStringLiteral("http://www.sat.gob.mx/cfd/3");
const QString kNsCartaPorte = QStringLiteral("http://www.sat.gob.mx/CartaPorte20");

QString esc(const QString& text) {
    QString out = text;
    out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
    return out;
}

// ` name="value"`, left out when the value is empty.
QString attr(const char* name, const QString& value) {
    if (value.isEmpty()) return QString();
    return QStringLiteral(" ") + QLatin1String(name) + QStringLiteral("=\"") + esc(value) + QLatin1Char('"');
}

QString amount(const Variant& v, int decimals = 2) {
    double d = 0;
    if (!v.isNull() && !v.isEmpty()) ParseNumber(v.text(), &d);
    return QString::number(d, 'f', decimals);
}

QList<int32_t> idList(const QString& text) {
    static const QRegularExpression number("^\\s*[0-9]{1,9}\\s*$");
    QList<int32_t> ids;
    for (const QString& piece : text.split(',')) {
        if (!number.match(piece).hasMatch())
            throw RuntimeError(RuntimeError::InvalidProcedureCall, "La lista de documentos no es válida: " + text);
        ids << piece.trimmed().toInt();
    }
    return ids;
}

}  // namespace

QString CfdiStamping::OutputFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.corvane";
    return QDir(dir).filePath("CFDI");
}

QString CfdiStamping::OutputFile(int32_t documentId) {
    return QDir(OutputFolder()).filePath(QString("CFDI_%1.xml").arg(documentId));
}

bool CfdiStamping::Timbrar() {
    return Guarded(QStringLiteral("Timbrado"), false, [&]() -> bool {
        if (!engine_) throw RuntimeError(91, "Object variable or With block variable not set");
        if (!TestMode) {
            Boxes::MsgBox(QString::fromUtf8("Esta instalación sólo timbra en modo de prueba: el timbrado real requiere "
                                            "el módulo de timbrado del sistema y un proveedor de certificación."),
                          vb::Information, QStringLiteral("Timbrado"));
            return false;
        }
        const QList<int32_t> ids = idList(AllIDs);
        // Every CFDI is built before anything is written: one document that cannot be
        // stamped stamps none of the list.
        QList<QPair<int32_t, QString>> cfdis;
        for (int32_t id : ids) cfdis.append({id, comprobante(id)});
        if (!QDir().mkpath(OutputFolder()))
            throw RuntimeError(75, "No se pudo crear la carpeta " + QDir::toNativeSeparators(OutputFolder()));
        QStringList written;
        try {
            for (const auto& [id, text] : cfdis) {
                QSaveFile file(OutputFile(id));
                if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
                    throw RuntimeError(75, "No se pudo escribir " + QDir::toNativeSeparators(OutputFile(id)));
                written << OutputFile(id);
            }
            DataLayer& dl = *engine_->dataLayer();
            TransactionScope tx(dl);
            for (int32_t id : ids) {
                if (dl.ExecuteNonQuery("UPDATE docDocumentCFD SET CFDStatusID=3 WHERE DocumentID=?", {Variant(id)}) == 0)
                    dl.ExecuteNonQuery("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (?, 3)", {Variant(id)});
            }
            tx.Commit();
        } catch (...) {
            // Not recorded as stamped: no file says otherwise.
            for (const QString& path : written) QFile::remove(path);
            throw;
        }
        return true;
    });
}

QString CfdiStamping::comprobante(int32_t documentId) {
    DataLayer& dl = *engine_->dataLayer();
    RecordsetPtr doc = dl.GetRecordset("SELECT * FROM docDocument WHERE DocumentID=? AND DeletedOn is Null", true,
                                       {Variant(documentId)});
    if (doc->Eof()) {
        dl.Dispose(doc);
        throw RuntimeError(RuntimeError::InvalidProcedureCall, QString("No existe el documento con ID %1").arg(documentId));
    }
    const int32_t type = engine_->getValue(doc->Value("DocumentTypeID")).toLong();
    const int32_t receptor = engine_->getValue(doc->Value("BusinessEntityID")).toLong();
    const QString serie = doc->Value("FolioPrefix").text(), folio = doc->Value("Folio").text();
    QDateTime fecha;
    if (!ParseDate(doc->Value("DateDocument").text(), &fecha)) fecha = QDateTime::currentDateTime();
    const Variant subTotal = doc->Value("SubTotal"), total = doc->Value("Total");
    const int32_t currency = engine_->getValue(doc->Value("CurrencyID")).toLong();
    dl.Dispose(doc);

    // The complement of the waybill related to the document, as the waybill's save stored it.
    const QString complemento =
        dl.ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE DocumentID=? AND DeletedOn is Null "
                         "ORDER BY TransportID DESC",
                         {Variant(documentId)})
            .text();
    if (complemento.trimmed().isEmpty())
        throw RuntimeError(RuntimeError::InvalidProcedureCall,
                           QString("El documento con ID %1 no tiene un complemento Carta Porte que timbrar").arg(documentId));

    const int32_t emisor = CFDIBusinessEntityID > 0 ? CFDIBusinessEntityID : engine_->OwnedBusinessEntityID();
    auto name = [&](int32_t entity) {
        return dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(entity)}).text();
    };
    auto rfc = [&](int32_t entity) {
        return dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", {Variant(entity)}).text();
    };
    const QString zip = dl.ExecuteScalar("SELECT d.ZipCode FROM orgAddress a INNER JOIN orgAddressDetail d ON "
                                         "d.AddressDetailID = a.AddressDetailID WHERE a.BusinessEntityID=? "
                                         "ORDER BY a.IsMainAddress, a.AddressID",
                                         {Variant(emisor)})
                            .text();
    QString uso = dl.Dlookup("ReceptorUsoCFDI", "docDocumentCFD", "DocumentID=?", {Variant(documentId)}).text();
    if (uso.isEmpty()) uso = "P01";
    // A transfer carries no amounts and the currency of no currency.
    const bool traslado = type == 44;
    QString moneda = "XXX";
    if (!traslado) {
        moneda = dl.Dlookup("IntlSymbol", "engRefCurrency", "CurrencyID=?", {Variant(currency)}).text();
        if (moneda.isEmpty()) moneda = "MXN";
    }

    QString x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    x += "<cfdi:Comprobante xmlns:cfdi=\"" + kNsCfdi + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"" +
         " xmlns:cartaporte20=\"" + kNsCartaPorte + "\"" + " xsi:schemaLocation=\"" + kNsCfdi +
         " http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd " + kNsCartaPorte +
         " http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte20.xsd\"";
    // Test mode: nothing is signed, so seal and certificate stay empty.
    x += " Version=\"3.3\"" + attr("Serie", serie) + attr("Folio", folio) +
         attr("Fecha", fecha.toString("yyyy-MM-ddTHH:mm:ss")) + " Sello=\"\" NoCertificado=\"00000000000000000000\"" +
         " Certificado=\"\"" + attr("SubTotal", traslado ? QString("0") : amount(subTotal)) + attr("Moneda", moneda) +
         attr("Total", traslado ? QString("0") : amount(total)) + attr("TipoDeComprobante", traslado ? "T" : "I") +
         attr("LugarExpedicion", zip) + ">";
    x += "<cfdi:Emisor" + attr("Rfc", rfc(emisor)) + attr("Nombre", name(emisor)) + "/>";
    x += "<cfdi:Receptor" + attr("Rfc", rfc(receptor)) + attr("Nombre", name(receptor)) + attr("UsoCFDI", uso) + "/>";
    x += "<cfdi:Conceptos>";
    RecordsetPtr lines = dl.GetRecordset(
        "SELECT i.Quantity, i.Description, i.UnitPrice, i.Total, i.ProductKey, i.Unit, p.ClaveProdServ, p.ClaveUnidad "
        "FROM docDocumentItem i LEFT JOIN orgProduct p ON p.ProductID = i.ProductID "
        "WHERE i.DocumentID=? AND i.DeletedOn is Null ORDER BY i.LineNumber, i.DocumentItemID",
        true, {Variant(documentId)});
    for (; !lines->Eof(); lines->MoveNext()) {
        x += "<cfdi:Concepto" + attr("ClaveProdServ", lines->Value("ClaveProdServ").text()) +
             attr("NoIdentificacion", lines->Value("ProductKey").text()) +
             attr("Cantidad", amount(lines->Value("Quantity"), 6)) + attr("ClaveUnidad", lines->Value("ClaveUnidad").text()) +
             attr("Unidad", lines->Value("Unit").text()) + attr("Descripcion", lines->Value("Description").text()) +
             attr("ValorUnitario", traslado ? QString("0") : amount(lines->Value("UnitPrice"))) +
             attr("Importe", traslado ? QString("0") : amount(lines->Value("Total"))) + "/>";
    }
    dl.Dispose(lines);
    x += "</cfdi:Conceptos><cfdi:Complemento>" + complemento + "</cfdi:Complemento></cfdi:Comprobante>";

    // Whatever the waybill stored, only a well-formed CFDI is written.
    XmlParseError error;
    if (!XmlDocument::CheckWellFormed(x, &error))
        throw RuntimeError(XmlDomErrorNumber,
                           QString("El CFDI del documento con ID %1 no es XML válido: %2").arg(documentId).arg(error.reason));
    return x;
}

namespace {
Registrar cfdi3("CFDI3.clsMain", [] { return std::make_shared<CfdiStamping>(); });
}  // namespace

}  // namespace corvane
