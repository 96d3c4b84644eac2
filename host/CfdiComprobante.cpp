#include "CfdiComprobante.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>

#include "CfdiAmounts.h"
#include "CorvaneLib.h"
#include "ExactDecimals.h"
#include "InputRules.h"
#include "SatCatalogs.h"
#include "SatFields.h"
#include "SatPatterns.h"
#include "XmlDom.h"

namespace corvane::CfdiComprobante {

namespace {

// The complement of the waybill related to a document, as the waybill's save stored it.
QString storedComplement(DataLayer& dl, int32_t documentId) {
    return dl
        .ExecuteScalar("SELECT XMLComplemento FROM docTransport WHERE DocumentID=? AND DeletedOn is Null "
                       "ORDER BY TransportID DESC",
                       {Variant(documentId)})
        .text();
}

const QString kNsCfdi = QStringLiteral("http://www.sat.gob.mx/cfd/3");
const QString kNsCartaPorte = QStringLiteral("http://www.sat.gob.mx/CartaPorte20");
constexpr int32_t kTransfer = 44;

[[noreturn]] void refuse(const QString& message) { throw RuntimeError(RuntimeError::InvalidProcedureCall, message); }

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

// Every digit stored, not the fifteen of a double's text.
double number(const Variant& v) { return StoredNumber(v); }

// A stored number with every decimal it holds as written, at least `least`: one beyond the
// `most` its SAT type takes is written as stored, never rounded into the CFDI, and the
// schema's check names it.
QString stated(double d, int most, int least) {
    return SatDecimalText(d, most >= 0 && WrittenDecimals(d) > most ? -1 : most, least);
}

// An amount with the decimals of its currency, from its decimal digits.
QString amount(double d, int decimals) { return SatDecimalText(d, decimals, decimals); }
// A total, worked out to the currency's decimals, with all of them.
QString amount(const Decimal& d, int decimals) { return d.Rounded(decimals).Text(decimals); }

// A concept's number as its SAT type states it: every decimal the value holds (a price of
// 1000.125 is not written 1000.13); an amount with at least two.
QString conceptNumber(double d, const char* field, int least) {
    return stated(d, SatDecimals(QLatin1String(field)), least);
}

// A concept's amount: six decimals at most, two at least.
QString conceptAmount(const Decimal& d) { return d.Rounded(6).Text(2); }

// One tax of a concept, as `element` ("Traslado" or "Retencion") states it.
QString taxXml(const char* element, const CfdiAmounts::Tax& t, const Decimal& base) {
    QString x = QStringLiteral("<cfdi:") + QLatin1String(element) + attr("Base", conceptAmount(base)) +
                attr("Impuesto", CfdiAmounts::kIva);
    if (t.exento) return x + attr("TipoFactor", "Exento") + "/>";
    return x + attr("TipoFactor", "Tasa") + attr("TasaOCuota", t.tasa.Rounded(6).Text(6)) +
           attr("Importe", conceptAmount(t.importe)) + "/>";
}

// One concept as the CFDI takes it, checked first: `where` names it in the message.
struct Concepto {
    QString claveProdServ, noIdentificacion, claveUnidad, unidad, descripcion;
    double cantidad = 0, valorUnitario = 0;
    CfdiAmounts::Line amounts;  // none in a transfer

    QString xml(const QString& where) const {
        static const QRegularExpression clave(QRegularExpression::anchoredPattern("[0-9]{8}"));
        if (!clave.match(claveProdServ).hasMatch())
            refuse(QString::fromUtf8("%1 no tiene una clave de producto o servicio del SAT (ClaveProdServ, 8 dígitos); "
                                     "captúrela en el producto.")
                       .arg(where));
        if (claveUnidad.trimmed().isEmpty())
            refuse(QString::fromUtf8("%1 no tiene clave de unidad del SAT (ClaveUnidad); captúrela en el producto.").arg(where));
        if (descripcion.trimmed().isEmpty()) refuse(QString::fromUtf8("%1 no tiene descripción.").arg(where));
        if (cantidad < 0.000001) refuse(QString::fromUtf8("%1 no tiene una cantidad mayor que 0.").arg(where));
        const CfdiAmounts::Line& a = amounts;
        QString x = "<cfdi:Concepto" + attr("ClaveProdServ", claveProdServ) + attr("NoIdentificacion", noIdentificacion) +
                    attr("Cantidad", conceptNumber(cantidad, "ConceptoCantidad", 0)) + attr("ClaveUnidad", claveUnidad) +
                    attr("Unidad", unidad) + attr("Descripcion", descripcion.trimmed()) +
                    attr("ValorUnitario", conceptNumber(valorUnitario, "ValorUnitario", 2)) +
                    attr("Importe", conceptAmount(a.importe)) +
                    (a.descuento.Sign() > 0 ? attr("Descuento", conceptAmount(a.descuento)) : QString());
        if (!a.traslado && !a.retencion) return x + "/>";
        x += "><cfdi:Impuestos>";
        if (a.traslado) x += "<cfdi:Traslados>" + taxXml("Traslado", *a.traslado, a.base) + "</cfdi:Traslados>";
        if (a.retencion) x += "<cfdi:Retenciones>" + taxXml("Retencion", *a.retencion, a.base) + "</cfdi:Retenciones>";
        return x + "</cfdi:Impuestos></cfdi:Concepto>";
    }
};

// The comprobante's taxes: each tax's total (transferred by rate), withheld first as the
// schema orders them; nothing when no concept states a tax with an amount.
QString impuestosXml(const CfdiAmounts::Totals& t, int places) {
    if (t.traslados.isEmpty() && t.retenciones.isEmpty()) return QString();
    QString x = "<cfdi:Impuestos";
    if (!t.retenciones.isEmpty()) x += attr("TotalImpuestosRetenidos", amount(t.retenidos, places));
    if (!t.traslados.isEmpty()) x += attr("TotalImpuestosTrasladados", amount(t.trasladados, places));
    x += ">";
    if (!t.retenciones.isEmpty()) {
        x += "<cfdi:Retenciones>";
        for (const CfdiAmounts::TaxTotal& r : t.retenciones)
            x += "<cfdi:Retencion" + attr("Impuesto", r.impuesto) + attr("Importe", amount(r.importe, places)) + "/>";
        x += "</cfdi:Retenciones>";
    }
    if (!t.traslados.isEmpty()) {
        x += "<cfdi:Traslados>";
        for (const CfdiAmounts::TaxTotal& r : t.traslados)
            x += "<cfdi:Traslado" + attr("Impuesto", r.impuesto) + attr("TipoFactor", "Tasa") +
                 attr("TasaOCuota", r.tasa.Rounded(6).Text(6)) + attr("Importe", amount(r.importe, places)) + "/>";
        x += "</cfdi:Traslados>";
    }
    return x + "</cfdi:Impuestos>";
}

// The document's lines, each with its product's SAT keys and, but in a transfer, its amounts.
QList<Concepto> lineas(DataLayer& dl, int32_t documentId, bool traslado) {
    QHash<int32_t, CfdiAmounts::Line> amounts;
    if (!traslado)
        for (const CfdiAmounts::Carried& c : CfdiAmounts::Read(dl, documentId)) amounts.insert(c.itemId, CfdiAmounts::Work(c));
    QList<Concepto> out;
    RecordsetPtr rs = dl.GetRecordset(
        CfdiAmounts::LinesQuery(QStringLiteral("i.DocumentItemID, i.Quantity, i.Description, i.UnitPrice, i.ProductKey, "
                                               "i.Unit, p.ProductName, p.ClaveProdServ, p.ClaveUnidad"),
                                QStringLiteral("LEFT JOIN orgProduct p ON p.ProductID = i.ProductID")),
        true, {Variant(documentId)});
    for (; !rs->Eof(); rs->MoveNext()) {
        Concepto c;
        c.claveProdServ = rs->Value("ClaveProdServ").text().trimmed();
        c.noIdentificacion = rs->Value("ProductKey").text();
        c.claveUnidad = rs->Value("ClaveUnidad").text().trimmed();
        c.unidad = rs->Value("Unit").text();
        c.descripcion = rs->Value("Description").text();
        if (c.descripcion.trimmed().isEmpty()) c.descripcion = rs->Value("ProductName").text();
        c.cantidad = number(rs->Value("Quantity"));
        // A transfer carries no amounts.
        c.valorUnitario = traslado ? 0 : number(rs->Value("UnitPrice"));
        c.amounts = amounts.value(int32_t(number(rs->Value("DocumentItemID"))));
        out << c;
    }
    dl.Dispose(rs);
    return out;
}

// The goods of the waybill's complement, as the concepts of a transfer without lines:
// what the transfer moves, at no value.
QList<Concepto> mercancias(const QString& complemento) {
    auto dom = XmlDocument::create();
    if (!dom->loadXML("<c xmlns:cartaporte20=\"" + kNsCartaPorte + "\">" + complemento + "</c>")) return {};
    QList<Concepto> out;
    for (const XmlNodePtr& m : dom->selectNodes("c/cartaporte20:CartaPorte/cartaporte20:Mercancias/cartaporte20:Mercancia")) {
        Concepto c;
        c.claveProdServ = m->getAttribute("BienesTransp").text();
        c.claveUnidad = m->getAttribute("ClaveUnidad").text();
        c.unidad = m->getAttribute("Unidad").text();
        c.descripcion = m->getAttribute("Descripcion").text();
        c.cantidad = number(m->getAttribute("Cantidad"));
        out << c;
    }
    return out;
}

// What the CFDI states of the document's concepts and amounts: its currency, its concepts (the
// lines, or a transfer's goods) and their totals, as the stamp writes them.
struct Stated {
    QString moneda = QStringLiteral("XXX"), tipoCambio;
    int places = 0;
    QString conceptos;  // the Concepto elements
    QString origen;     // how a fault names a concept
    CfdiAmounts::Totals totals;

    // The header's amount attributes, as ` SubTotal="…" … Total="…"`.
    QString attributes() const {
        return attr("SubTotal", amount(totals.subTotal, places)) +
               (totals.anyDescuento ? attr("Descuento", amount(totals.descuento, places)) : QString()) +
               attr("Moneda", moneda) + attr("TipoCambio", tipoCambio) + attr("Total", amount(totals.total, places));
    }
    // The Conceptos element and the comprobante's Impuestos.
    QString body() const { return "<cfdi:Conceptos>" + conceptos + "</cfdi:Conceptos>" + impuestosXml(totals, places); }
};

Stated statedAmounts(DataLayer& dl, int32_t documentId, bool traslado, int32_t currency, double rate,
                     const QString& complemento) {
    Stated s;
    if (!traslado) {
        s.moneda = dl.Dlookup("IntlSymbol", "engRefCurrency", "CurrencyID=?", {Variant(currency)}).text();
        if (s.moneda.isEmpty()) s.moneda = "MXN";
        if (s.moneda != "MXN" && s.moneda != "XXX" && rate > 0) s.tipoCambio = amount(rate, 6);
    }
    // The SAT takes the totals with the decimals of their currency, no more.
    s.places = SatCatalogs::CurrencyDecimals(s.moneda);
    QList<Concepto> conceptos = lineas(dl, documentId, traslado);
    s.origen = QString::fromUtf8("La línea %1 del documento con ID %2");
    if (conceptos.isEmpty() && traslado) {
        conceptos = mercancias(complemento);
        s.origen = QString::fromUtf8("La mercancía %1 de la carta porte del documento con ID %2");
    }
    if (conceptos.isEmpty())
        refuse(QString::fromUtf8("El documento con ID %1 no tiene conceptos (líneas ni mercancías) que timbrar.").arg(documentId));
    for (int i = 0; i < conceptos.size(); ++i) s.conceptos += conceptos[i].xml(s.origen.arg(i + 1).arg(documentId));
    // What the lines carry, added up once: the CFDI states it, and its total is the list's.
    QList<CfdiAmounts::Line> worked;
    for (const Concepto& c : conceptos) worked << c.amounts;
    s.totals = CfdiAmounts::Sum(worked, s.places);
    return s;
}

// Each fault the schema finds, named by where it is, which attribute and the value, and
// where the clerk mends it; `origen` names a concept ("La línea %1 del documento con ID %2").
void refuseFaults(const std::vector<CfdiFault>& faults, const QString& origen, int32_t documentId) {
    if (faults.empty()) return;
    QStringList lines;
    for (const CfdiFault& f : faults) {
        QString where, mend;
        if (f.concepto > 0) {
            where = origen.arg(f.concepto).arg(documentId);
            mend = QString::fromUtf8("corríjalo en el producto o en la línea del documento");
        } else if (f.element == "Emisor") {
            where = QString::fromUtf8("El emisor");
            mend = QString::fromUtf8("corríjalo en «Empresa»");
        } else if (f.element == "Receptor") {
            where = QString::fromUtf8("El receptor");
            mend = QString::fromUtf8("corríjalo en «Empresas»");
        } else {
            where = QString::fromUtf8("El comprobante (%1)").arg(f.element.isEmpty() ? "Comprobante" : f.element);
            mend = QString::fromUtf8("corríjalo en el documento");
        }
        QString line = "- " + where;
        if (!f.attribute.isEmpty()) line += QString::fromUtf8(", «%1»").arg(f.attribute);
        if (!f.value.isEmpty()) line += QString::fromUtf8(" = «%1»").arg(f.value);
        lines << line + ": " + f.description + "; " + mend + ".";
    }
    // A CFDI the schema takes whose amounts do not add up is told as such.
    const bool sums = std::all_of(faults.begin(), faults.end(), [](const CfdiFault& f) { return f.suma; });
    refuse((sums ? QString::fromUtf8("El CFDI del documento con ID %1 no cuadra con las cuentas del SAT y no se timbró:\n\n%2")
                 : QString::fromUtf8("El CFDI del documento con ID %1 no cumple el esquema del SAT y no se timbró:\n\n%2"))
               .arg(documentId)
               .arg(lines.join('\n')));
}

// Why a document deleted (or never stored) is not stamped, in the clerk's terms: the waybill
// that names it and what to do with it.
QString missingDocument(DataLayer& dl, int32_t documentId) {
    const bool deleted = !dl.ExecuteScalar("SELECT DeletedOn FROM docDocument WHERE DocumentID=?", {Variant(documentId)})
                              .isNull();
    const Variant waybill = dl.ExecuteScalar("SELECT TransportID FROM docTransport WHERE DocumentID=? AND DeletedOn is "
                                             "Null ORDER BY TransportID DESC",
                                             {Variant(documentId)});
    const QString whose = waybill.isNull() ? QString()
                                           : QString::fromUtf8(" de la carta porte %1").arg(waybill.toLong());
    return QString::fromUtf8("El documento %1%2 %3: no se timbró nada. Elija otro documento para la carta porte "
                             "(«Buscar documento»), o quite el que tiene (tecla Supr en la casilla «Documento») y "
                             "vuelva a timbrar para crear uno nuevo.")
        .arg(documentId)
        .arg(whose, deleted ? QString::fromUtf8("fue eliminado") : QString::fromUtf8("ya no existe"));
}

}  // namespace

namespace {

struct Payment {
    QString metodo, forma;
};

// How an invoice is paid, which the SAT asks of every one: as the document's CFDI row states
// it, else as its customer's row with the company does (the defaults the documents take), else
// deferred, to be defined ("PPD", "99"), as the module's own invoices state it. A deferred
// payment is of form "99" only: another one stated is refused, not changed.
Payment payment(CorvaneLib& engine, int32_t documentId, int32_t customer) {
    DataLayer& dl = *engine.dataLayer();
    Payment p;
    for (const auto& [sql, key] :
         {std::pair{QStringLiteral("SELECT MetodoPago, FormaPago FROM docDocumentCFD WHERE DocumentID=? "
                                   "ORDER BY DocumentCFDID DESC"),
                    Params{Variant(documentId)}},
          std::pair{QStringLiteral("SELECT MetodoPago, FormaPago FROM orgCustomer WHERE BusinessEntityID=? AND "
                                   "OwnedBusinessEntityID=? AND DeletedOn is Null ORDER BY CustomerID DESC"),
                    Params{Variant(customer), Variant(int32_t(engine.OwnedBusinessEntityID()))}}}) {
        RecordsetPtr rs = dl.GetRecordset(sql, true, key);
        if (!rs->Eof()) p = {rs->Value("MetodoPago").text().trimmed(), rs->Value("FormaPago").text().trimmed()};
        dl.Dispose(rs);
        if (!p.metodo.isEmpty()) break;
    }
    if (p.metodo.isEmpty()) p = {QStringLiteral("PPD"), QString()};
    if (p.metodo == QLatin1String("PPD") && p.forma.isEmpty()) p.forma = QStringLiteral("99");
    if (p.metodo == QLatin1String("PPD") && p.forma != QLatin1String("99"))
        refuse(QString::fromUtf8("El documento con ID %1 se paga en parcialidades o diferido (MetodoPago «PPD»), que el "
                                 "SAT pide con la forma de pago «99» (por definir), y dice la forma «%2»; corríjala "
                                 "antes de timbrar.")
                   .arg(documentId)
                   .arg(p.forma));
    return p;
}

}  // namespace

QString Build(CorvaneLib& engine, int32_t documentId, const CompanyData::Company& emisor, CfdiResumen* resumen) {
    DataLayer& dl = *engine.dataLayer();
    RecordsetPtr doc = dl.GetRecordset("SELECT * FROM docDocument WHERE DocumentID=? AND DeletedOn is Null", true,
                                       {Variant(documentId)});
    if (doc->Eof()) {
        dl.Dispose(doc);
        refuse(missingDocument(dl, documentId));
    }
    const int32_t type = engine.getValue(doc->Value("DocumentTypeID")).toLong();
    const int32_t customer = engine.getValue(doc->Value("BusinessEntityID")).toLong();
    CfdiResumen r;
    r.Serie = doc->Value("FolioPrefix").text();
    r.Folio = doc->Value("Folio").text();
    if (!ParseDate(doc->Value("DateDocument").text(), &r.Fecha)) r.Fecha = corvane::CivilNow();
    const double rate = number(doc->Value("Rate"));
    const int32_t currency = engine.getValue(doc->Value("CurrencyID")).toLong();
    dl.Dispose(doc);

    const QString complemento = storedComplement(dl, documentId);
    if (complemento.trimmed().isEmpty())
        refuse(QString("El documento con ID %1 no tiene un complemento Carta Porte que timbrar").arg(documentId));

    const bool traslado = type == kTransfer;
    const QString rfcEmisor = SatPatterns::NormalizeRfc(emisor.Rfc);
    QString uso = "P01";
    Payment pago;  // none in a transfer, which the SAT takes without
    if (traslado) {
        // The SAT asks a transfer to name the issuer as its receiver.
        r.TipoDeComprobante = "T";
        r.RfcReceptor = rfcEmisor;
        r.NombreReceptor = emisor.Nombre.trimmed();
        r.Total = Variant(0.0);
    } else {
        r.TipoDeComprobante = "I";
        r.NombreReceptor = dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(customer)}).text();
        r.RfcReceptor = SatPatterns::NormalizeRfc(
            dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", {Variant(customer)}).text());
        // A customer deleted since the document was saved: the CFDI would name a party the
        // company no longer keeps.
        if (dl.ExecuteScalar("SELECT COUNT(*) FROM orgBusinessEntity WHERE BusinessEntityID=? AND DeletedOn is not Null",
                             {Variant(customer)})
                .toLong() > 0)
            refuse(QString::fromUtf8("El cliente «%1» del documento con ID %2 se eliminó en «Empresas»; elija un cliente "
                                     "vigente en el documento antes de timbrarlo.")
                       .arg(r.NombreReceptor.simplified())
                       .arg(documentId));
        if (r.RfcReceptor.isEmpty())
            refuse(QString::fromUtf8("El cliente «%1» del documento con ID %2 no tiene RFC; captúrelo en «Empresas».")
                       .arg(r.NombreReceptor)
                       .arg(documentId));
        if (!SatPatterns::RfcProblem(r.RfcReceptor).isEmpty())
            refuse(QString::fromUtf8("El RFC «%1» del cliente «%2» del documento con ID %3 no es válido; corríjalo en "
                                     "«Empresas».")
                       .arg(r.RfcReceptor, r.NombreReceptor)
                       .arg(documentId));
        const QString stored = dl.Dlookup("ReceptorUsoCFDI", "docDocumentCFD", "DocumentID=?", {Variant(documentId)}).text();
        if (!stored.isEmpty()) uso = stored;
        pago = payment(engine, documentId, customer);
    }

    const Stated stated = statedAmounts(dl, documentId, traslado, currency, rate, complemento);
    if (!traslado) r.Total = Variant(stated.totals.total.Number());

    QString x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    x += "<cfdi:Comprobante xmlns:cfdi=\"" + kNsCfdi + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"" +
         " xmlns:cartaporte20=\"" + kNsCartaPorte + "\"" + " xsi:schemaLocation=\"" + kNsCfdi +
         " http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd " + kNsCartaPorte +
         " http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte20.xsd\"";
    // Test mode: nothing is signed, so seal and certificate stay empty.
    x += " Version=\"3.3\"" + attr("Serie", r.Serie) + attr("Folio", r.Folio) +
         attr("Fecha", r.Fecha.toString("yyyy-MM-ddTHH:mm:ss")) + " Sello=\"\" NoCertificado=\"00000000000000000000\"" +
         " Certificado=\"\"" + stated.attributes() + attr("FormaPago", pago.forma) +
         attr("MetodoPago", pago.metodo) +
         attr("TipoDeComprobante", r.TipoDeComprobante) + attr("LugarExpedicion", emisor.CodigoPostal.trimmed()) + ">";
    x += "<cfdi:Emisor" + attr("Rfc", rfcEmisor) + attr("Nombre", emisor.Nombre.trimmed()) +
         attr("RegimenFiscal", emisor.RegimenFiscal.trimmed()) + "/>";
    x += "<cfdi:Receptor" + attr("Rfc", r.RfcReceptor) + attr("Nombre", r.NombreReceptor.trimmed()) + attr("UsoCFDI", uso) +
         "/>";
    x += stated.body();
    x += "<cfdi:Complemento>" + complemento + "</cfdi:Complemento></cfdi:Comprobante>";

    // Whatever the waybill stored, only a well-formed CFDI is written.
    XmlParseError error;
    if (!XmlDocument::CheckWellFormed(x, &error))
        throw RuntimeError(XmlDomErrorNumber,
                           QString("El CFDI del documento con ID %1 no es XML válido: %2").arg(documentId).arg(XmlFailureWords(error)));
    // The whole Comprobante goes through the SAT's schema and its sums before anything is written.
    refuseFaults(CheckCfdi(x.toUtf8(), stated.places), stated.origen, documentId);
    if (resumen) *resumen = r;
    return x;
}

QString StatedAmounts(DataLayer& dl, int32_t documentId) {
    RecordsetPtr doc = dl.GetRecordset("SELECT DocumentTypeID, CurrencyID, Rate FROM docDocument WHERE DocumentID=?", true,
                                       {Variant(documentId)});
    if (doc->Eof()) {
        dl.Dispose(doc);
        refuse(missingDocument(dl, documentId));
    }
    const bool traslado = CorvaneLib::ZeroForNull(doc->Value("DocumentTypeID")).toLong() == kTransfer;
    const int32_t currency = CorvaneLib::ZeroForNull(doc->Value("CurrencyID")).toLong();
    const double rate = number(doc->Value("Rate"));
    dl.Dispose(doc);
    const QString complemento = storedComplement(dl, documentId);
    const Stated stated = statedAmounts(dl, documentId, traslado, currency, rate, complemento);
    return "<cfdi:Comprobante xmlns:cfdi=\"" + kNsCfdi + "\"" + stated.attributes() + ">" + stated.body() +
           "</cfdi:Comprobante>";
}

}  // namespace corvane::CfdiComprobante
