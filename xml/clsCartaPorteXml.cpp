// The waybill's Carta Porte 2.0 complement: one pass writes the text, checks it against
// the SAT rules and field patterns, filling Errores, and hands each element to the SAT
// schema's check as it goes, so that only well-formed XML leaves the pass and whatever
// the schema rejects is listed too. It is stored without the namespace declarations.
#include "BoxService.h"
#include "ComplementWriter.h"
#include "ModuleEngine.h"
#include "XmlDom.h"

namespace transport {

using corvane::Variant;

namespace {

const QString kNsCfdi = QStringLiteral("http://www.sat.gob.mx/cfd/3");
const QString kNsXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kNsCartaPorte = QStringLiteral("http://www.sat.gob.mx/CartaPorte20");
const QString kSchemaLocation = kNsCfdi + QStringLiteral(" http://www.sat.gob.mx/sitio_internet/cfd/3/cfdv33.xsd ") +
                                kNsCartaPorte +
                                QStringLiteral(" http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte20.xsd");

// The four declarations of the root, each as the serialiser spells it.
QStringList declarations() {
    return {QStringLiteral("xmlns:cfdi=\"") + kNsCfdi + QLatin1Char('"'),
            QStringLiteral("xmlns:xsi=\"") + kNsXsi + QLatin1Char('"'),
            QStringLiteral("xsi:schemaLocation=\"") + kSchemaLocation + QLatin1Char('"'),
            QStringLiteral("xmlns:cartaporte20=\"") + kNsCartaPorte + QLatin1Char('"')};
}

const QString kFailure = QStringLiteral("Error al generar el XML del complemento de Carta Porte 2.0");

void writeRoot(ComplementWriter& w) {
    clsCartaPorte& doc = w.Doc;
    w.Start(QLatin1StringView("cartaporte20:CartaPorte"));
    w.Attr(QLatin1StringView("xmlns:cfdi"), kNsCfdi);
    w.Attr(QLatin1StringView("xmlns:xsi"), kNsXsi);
    w.Attr(QLatin1StringView("xsi:schemaLocation"), kSchemaLocation);
    w.Attr(QLatin1StringView("xmlns:cartaporte20"), kNsCartaPorte);
    w.Attr(QLatin1StringView("Version"), QStringLiteral("2.0"));
    w.Attr(QLatin1StringView("TranspInternac"), doc.TranspInternac);
    if (doc.Autotransporte || doc.TransporteFerroviario) {
        // The document's total is text already formatted, with the decimals of its distances.
        w.Attr(QLatin1StringView("TotalDistRec"), doc.TotalDistRec());
    }
    if (doc.TranspInternac == QStringLiteral("Sí")) {
        w.Attr(QLatin1StringView("PaisOrigenDestino"), doc.PaisOrigenDestino);
        w.Attr(QLatin1StringView("EntradaSalidaMerc"), doc.EntradaSalidaMerc);
        w.Attr(QLatin1StringView("ViaEntradaSalida"), doc.ViaEntradaSalida);
    }
    w.EndStart();
}

void headerRules(ComplementWriter& w) {
    clsCartaPorte& doc = w.Doc;
    const QString ubicacion = QStringLiteral("Ubicaciones:Ubicacion");
    if (!doc.Autotransporte && !doc.TransporteMaritimo && !doc.TransporteAereo && !doc.TransporteFerroviario)
        w.Rule("Debe de haber por lo menos una vía de transporte.", QStringLiteral("Encabezado"),
               QStringLiteral("Vía transporte"), QString());
    const auto ubicaciones = doc.Ubicaciones();
    const int32_t origenes = ubicaciones->countOrigen();
    const int32_t destinos = ubicaciones->countDestino();
    if (doc.TransporteFerroviario) {
        if (origenes == 0)
            w.Rule("En caso de transporte ferroviario, debe de haber al menos una ubicación de tipo 'Origen'. Vaya al "
                   "apartado 'Ubicaciones' para darlo de alta.",
                   ubicacion, QStringLiteral("Origen"), QString());
        if (destinos < 5)
            w.Rule("En caso de transporte ferroviario, debe de haber al menos 5 ubicaciones de tipo 'Destino'. Vaya al "
                   "apartado 'Ubicaciones' para darlo de alta.",
                   ubicacion, QStringLiteral("Destino"), QString());
    } else {
        if (origenes == 0)
            w.Rule("Debe de haber por lo menos una ubicación de tipo 'Origen'", ubicacion, QStringLiteral("Origen"),
                   QString());
        if (destinos == 0)
            w.Rule("Debe de haber por lo menos una ubicación de tipo 'Destino'", ubicacion, QStringLiteral("Destino"),
                   QString());
    }
}

}  // namespace

QString clsCartaPorte::GetXML(bool IncluirEncabezados) { return QString::fromUtf8(GetXMLUtf8(IncluirEncabezados)); }

QString clsCartaPorte::XMLOfRows(int32_t TransportID, bool IncluirEncabezados) {
    if (TransportID <= 0) return QString();
    clsCartaPorte rows;
    rows.TransportID = TransportID;
    rows.Load(TransportID);
    return rows.GetXML(IncluirEncabezados);
}

namespace {

// A stored complement with the declarations the CFDI makes for it (those its start tag
// lacks) after its element's name, as the writer's text carries them.
QByteArray withDeclarations(const QByteArray& stored) {
    const corvane::XmlNodePtr root = corvane::XmlDocument::StartTagElement(stored, stored.indexOf('<'));
    if (!root) return stored;
    QByteArray added;
    for (const QString& declaration : declarations()) {
        const QString name = declaration.section(QLatin1Char('='), 0, 0);
        if (root->getAttribute(name).isNull()) added += ' ' + declaration.toUtf8();
    }
    const qsizetype at = stored.indexOf('<') + 1 + root->nodeName().toUtf8().size();
    return QByteArray(stored).insert(at, added);
}

}  // namespace

QByteArray clsCartaPorte::GetXMLUtf8(bool IncluirEncabezados) {
    errores_ = std::make_shared<clsErrores>();
    if (!ComplementoTimbrado.isEmpty())
        return IncluirEncabezados ? withDeclarations(ComplementoTimbrado) : ComplementoTimbrado;
    return writeText(IncluirEncabezados, true);
}

QByteArray clsCartaPorte::RowsText() {
    errores_ = std::make_shared<clsErrores>();
    return writeText(false, false);
}

QByteArray clsCartaPorte::writeText(bool IncluirEncabezados, bool checked) {
    // A complement that cannot be written is listed too, so that the error count of such
    // a waybill is never 0 and stamping refuses it.
    auto reportFailure = [this](const QString& detail) {
        try {
            AddError(1, kFailure, QStringLiteral("Encabezado"), QString(), QString(), detail);
        } catch (...) {
            // On error, go on: adding to the list in memory fails only when memory runs out,
            // and the failure itself has been shown in its box already.
        }
    };
    try {
        ComplementWriter w(*this);
        if (!checked) w.Unchecked();
        writeRoot(w);
        headerRules(w);
        w.Anexo20 = Engine()->GetDefaultvalue(QStringLiteral("CFDIAnexo20")).toString();
        WriteUbicaciones(w);
        WriteMercancias(w);
        WriteFigurasTransporte(w);
        RegistrosEliminados(w);
        w.Close(QLatin1StringView("cartaporte20:CartaPorte"));

        // Every value is escaped as it is written, so the text reads back with the model's
        // values and is returned as written (compact, as the serialiser would give it).
        // The SAT schema has checked each element as it was written; what a parser would
        // refuse (characters XML does not allow) ends the pass.
        // A text only compared ends quietly where a parser would refuse it.
        if (!checked && !w.Allowed()) return QByteArray();
        QString parseError;
        if (checked && !CheckAgainstSchema(*this, w.SchemaCheck(), &parseError)) {
            corvane::Boxes::MsgBox(kFailure, corvane::vb::Information, QStringLiteral("Error de XML"));
            reportFailure(parseError);
            return QByteArray();
        }
        QByteArray result = std::move(w.Text());
        if (!IncluirEncabezados)
            for (const QString& declaration : declarations()) result.replace(declaration.toUtf8(), QByteArray());
        return result;
    } catch (const std::exception& e) {
        corvane::ReportError(QStringLiteral("GetXML"), e);
        reportFailure(corvane::ErrorDescription(e));
    } catch (...) {
        const std::runtime_error unknown("Error desconocido");
        corvane::ReportError(QStringLiteral("GetXML"), unknown);
        reportFailure(corvane::ErrorDescription(unknown));
    }
    return QByteArray();
}

QString clsCartaPorte::ReplaceXMLChars(QString& sValue) {
    sValue.replace("&", "&amp;");
    sValue.replace("\"", "&quot;");
    sValue.replace("<", "&lt;");
    sValue.replace(">", "&gt;");
    sValue.replace("'", "&apos;");
    return sValue;
}

void clsCartaPorte::AddError(int16_t TipoID, const QString& Descripcion, const QString& Seccion,
                             const QString& Atributo, const QString& Elemento, const QString& Valor) {
    auto e = Errores()->Add(QStringLiteral("IDNew"));
    e->Descripcion = Descripcion;
    e->TipoID = TipoID;
    e->Seccion = Seccion;
    e->Atributo = Atributo;
    e->Elemento = Elemento;
    e->Valor = Valor;
}

}  // namespace transport
