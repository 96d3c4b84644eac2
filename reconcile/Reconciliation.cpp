// The driver, its failure path, and the two steps that touch only the waybill's own
// values: the document type and the goods' dimensions and tare.
#include "Reconciliation.h"

#include <QRegularExpression>
#include <functional>
#include <vector>

#include "BoxService.h"
#include "ModuleEngine.h"
#include "RunProgress.h"
#include "ShownText.h"
#include "ReconcileRows.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport {

using corvane::Variant;

bool clsCartaPorte::ReconstituirDatosFaltante() { return reconcile::ReconstituirDatosFaltante(*this); }

namespace reconcile {

namespace {

// The values a reconciliation may change in the waybill, put back when it fails: the
// database is rolled back, so an identifier it wrote would name a row that is not there.
class WaybillSnapshot {
public:
    explicit WaybillSnapshot(clsCartaPorte& doc) {
        keep(doc.Document());
        for (const auto& u : *doc.Ubicaciones()) {
            keep(u);
            if (u->HasDomicilio()) keep(u->Domicilio());
        }
        const auto mercancias = doc.Mercancias();
        for (const auto& m : *mercancias) {
            keep(m);
            keep(m->DetalleMercancia());
            for (const auto& c : *m->CantidadesTransporta()) keep(c);
        }
        if (const auto a = mercancias->Autotransporte()) {
            keep(a);
            keep(a->IdentificacionVehicular());
            keep(a->Seguros());
            for (const auto& r : *a->Remolques()) keep(r);
        }
        if (const auto m = mercancias->TransporteMaritimo()) {
            keep(m);
            for (const auto& c : *m->Contenedores()) keep(c);
        }
        for (const auto& f : *doc.FigurasTransporte()) {
            keep(f);
            keep(f->Domicilio());
        }
    }
    void Restore() {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
    }

private:
    template <class T>
    void keep(const std::shared_ptr<T>& p) {
        if (p) undo_.push_back([p, value = *p]() { *p = value; });
    }
    std::vector<std::function<void()>> undo_;
};

void runSteps(clsCartaPorte& doc) {
    ReconcileDocument(doc);
    for (const auto& u : *doc.Ubicaciones()) ReconcileUbicacion(doc, *u);
    const auto mercancias = doc.Mercancias();
    for (const auto& m : *mercancias) {
        ReconcileMercancia(*m);
        RunProgress::Tick();  // a long run's dialog stays alive through a document of many lines
    }
    // Without a mode object there is nothing named to bind.
    if (const auto a = mercancias->Autotransporte()) {
        ReconcileVehiculo(*a);
        ReconcileRemolques(*a);
    }
    if (const auto m = mercancias->TransporteMaritimo()) {
        ReconcileEmbarcacion(*m);
        ReconcileContenedores(*m);
    }
    for (const auto& f : *doc.FigurasTransporte()) ReconcileFigura(*f);
}

// Plain digits with an optional decimal point, blanks around allowed; never the locale's comma.
bool parseDimension(const QString& text, double* out) {
    static const QRegularExpression number(R"(^\s*(\d+(\.\d*)?|\.\d+)\s*$)");
    if (!number.match(text).hasMatch()) return false;
    *out = text.trimmed().toDouble();
    return true;
}

}  // namespace

void ReportFailure(const std::exception& e) { corvane::ReportError(kFailureTitle, e); }

bool ReconstituirDatosFaltante(clsCartaPorte& doc) {
    WaybillSnapshot before(doc);
    try {
        corvane::TransactionScope tx(Data());
        runSteps(doc);
        tx.Commit();
        return true;
    } catch (const AlreadyReported&) {
        before.Restore();
    } catch (const std::exception& e) {
        before.Restore();
        ReportFailure(e);
    }
    return false;
}

int32_t DocumentTypeOfModule(int32_t moduleId, bool invoiceLines, QString* why) {
    QList<int32_t> types;
    {
        corvane::RecordsetPtr rs = Data().ReadRecordset(
            "SELECT DocumentTypeID FROM vwQELDocumentMainParameters WHERE ModuleID=? ORDER BY DocumentTypeID",
            {Variant(moduleId)});
        corvane::RecordsetHandBack handBack(Data(), rs);
        for (; !rs->Eof(); rs->MoveNext())
            if (const int32_t t = Engine()->getValue(rs->Value("DocumentTypeID")).toLong(); t != 0 && !types.contains(t))
                types << t;
    }
    const int32_t wanted = invoiceLines ? kInvoiceType : kTransferType;
    if (types.contains(wanted)) return wanted;
    // A module of one other kind of document (a purchase, say) makes that kind; never the
    // opposite of what the document carries.
    const int32_t opposite = invoiceLines ? kTransferType : kInvoiceType;
    if (types.size() == 1 && types.first() != opposite) return types.first();
    if (why) {
        const QString name = LookupText("ModuleName", "engModule", "ModuleID=?", {Variant(moduleId)});
        const QString modulo = name.isEmpty() ? QString::number(moduleId) : corvane::QuotedValue(name);
        *why = types.isEmpty() ? QStringLiteral("el módulo %1 no hace documentos (no tiene un tipo de documento)").arg(modulo)
               : invoiceLines
                   ? QStringLiteral("el módulo %1 no hace facturas").arg(modulo)
                   : QStringLiteral("el documento no lleva una línea de factura (Documento / Factura) y el módulo %1 "
                                    "no hace traslados: no se sabe qué tipo de documento hacer")
                         .arg(modulo);
    }
    return 0;
}

void ReconcileDocument(clsCartaPorte& doc) {
    clsDocument& d = *doc.Document();
    d.DocRecipientID = 1;
    // A stored document (an issued CFDI's) keeps the type it has.
    if (d.DocumentID != 0 && d.DocumentTypeID != 0) return;
    if (d.ModuleID == 0) {
        d.ModuleID = LookupId("ModuleID", "vwQELDocumentMainParameters", "DocumentTypeID=44");
        d.DocumentTypeID = kTransferType;
        return;
    }
    // What the document carries says its type: its invoice lines make an invoice.
    const bool invoiceLines = d.DocumentItems && d.DocumentItems->Count() > 0;
    QString why;
    d.DocumentTypeID = DocumentTypeOfModule(d.ModuleID, invoiceLines, &why);
    if (d.DocumentTypeID == 0) {
        if (invoiceLines) why.prepend(QStringLiteral("el documento lleva una línea de factura, y "));
        why[0] = why[0].toUpper();
        throw corvane::RuntimeError(corvane::RuntimeError::InvalidProcedureCall, why + QLatin1Char('.'));
    }
}

void ReconcileMercancia(clsMercancia& m) {
    if (!m.Dimensiones.isEmpty()) {
        const QString lower = m.Dimensiones.toLower();
        if (lower.contains("cm")) m.DimensionUnidad = "cm";
        else if (lower.contains("plg")) m.DimensionUnidad = "plg";
        QString work = m.Dimensiones;
        // The unit goes whatever its case ("Cm", "PLG"), so the numbers are left alone.
        if (!m.DimensionUnidad.isEmpty()) work.remove(m.DimensionUnidad, Qt::CaseInsensitive);
        const qsizetype first = work.indexOf('/');
        const qsizetype second = first < 0 ? -1 : work.indexOf('/', first + 1);
        if (!work.isEmpty() && !m.DimensionUnidad.isEmpty() && second > first) {
            double length = 0, height = 0, width = 0;
            const bool ok = parseDimension(work.left(first), &length) &&
                            parseDimension(work.mid(first + 1, second - first - 1), &height) &&
                            parseDimension(work.mid(second + 1), &width);
            // A text that does not read as three numbers leaves the dimensions empty.
            m.DimensionLongitud = ok ? length : 0;
            m.DimensionAltura = ok ? height : 0;
            m.DimensionAnchura = ok ? width : 0;
        }
    }
    if (const auto detalle = m.DetalleMercancia()) detalle->TakeTaraFromWeights();
}

}  // namespace reconcile
}  // namespace transport
