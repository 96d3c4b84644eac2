#include "BoxService.h"
#include "ExactDecimals.h"
#include "ExcelImport.h"
#include "ExcelMappers.h"
#include "InputRules.h"
#include "ModuleEngine.h"
#include "PartyNames.h"
#include "ReconcileParties.h"
#include "ShownText.h"
#include "Reconciliation.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport::excel {

void MapDocumento(ExcelRun& run) {
    const QString modulo = run.Text("Documento", "General", "Modulo");
    // A later row of the waybill leaves the module to the row that gave it; without one,
    // the row's document data would be lost.
    if (modulo.isEmpty() && !run.given.contains(FieldKey("Documento", "General", "Modulo"))) {
        run.Unopened({QStringLiteral("Documento|")},
                     QStringLiteral("la fila no tiene 'Modulo' (Documento / General), ni lo dio una fila anterior del "
                                    "documento"),
                     {FieldKey("Documento", "General", "ID")});
        return;
    }
    auto document = run.current->Document();
    corvane::CorvaneLib* engine = Engine();
    // The document is the waybill's one: a later row of the waybill fills what is still
    // empty, never erases nor changes it.
    const bool newModule = run.Fills("Documento", "General", "Modulo");
    const bool newRfc = run.Fills("Documento", "General", "RFCReceptor", Conv::Rfc);
    const bool newName = run.Fills("Documento", "General", "RazonSocial");
    // The workbook's texts are bound, never spliced into the criteria.
    if (newModule)
        document->ModuleID =
            engine->DlookupValue("ModuleID", "engModule", corvane::NameKeySql("ModuleName") + "=?",
                                 {corvane::Variant(corvane::NameKey(modulo))})
                .toLong();
    if (document->ModuleID == 0) {
        corvane::Boxes::MsgBox(QStringLiteral("No se encontró el módulo con el nombre ") + corvane::QuotedValue(modulo),
                               corvane::vb::Information, kTitleValidation);
        throw ImportAborted{};
    }
    // The customer, as every party a file names is found: by the RFC (read in the case its
    // SAT pattern writes), by the name where the RFC is generic, by the name alone where no
    // record has another RFC; never a deleted one. None found, the reconciliation takes the
    // destination's.
    if (newRfc || newName) {
        const QString rfc = run.Value("Documento", "General", "RFCReceptor", Conv::Rfc);
        const QString razon = run.Text("Documento", "General", "RazonSocial");
        document->BusinessEntityID = reconcile::FindBusinessEntity({rfc, razon, 0, QString()}, reconcile::ByName::Yes);
    }
    if (run.Fills("Documento", "General", "Serie")) document->FolioPrefix = run.Text("Documento", "General", "Serie");
    if (run.Fills("Documento", "General", "Folio")) document->Folio = run.Text("Documento", "General", "Folio");
    if (run.Fills("Documento", "General", "Titulo")) document->Title = run.Text("Documento", "General", "Titulo");
    // What the clerk numbered is stored so, not replaced by the host's next folio.
    document->FolioGiven = !document->FolioPrefix.isEmpty() || !document->Folio.isEmpty();
    const QString servicio = run.Text("Documento", "Factura", "Servicio");
    if (servicio.isEmpty()) {
        run.Unopened({QStringLiteral("Documento|Factura|")}, QStringLiteral("la fila no tiene 'Servicio' (Documento / Factura)"));
        return;
    }
    // An invoice line makes the document an invoice: a module that makes none cannot hold it.
    if (QString why; reconcile::DocumentTypeOfModule(document->ModuleID, true, &why) == 0)
        run.Fail(FieldKey("Documento", "Factura", "Servicio"), servicio, QStringLiteral("es una línea de factura, y ") + why);
    auto line = document->DocumentItems->Add(QStringLiteral("IDNew"));
    line->Quantity = run.Number("Documento", "Factura", "Cantidad");
    line->Description = servicio;
    line->UnitPrice = run.Number("Documento", "Factura", "P. Unitario");
    // The amount is the exact product, or the line is refused: no other number is stored.
    const QString importe = QStringLiteral("Importe");
    if (!corvane::SatProductFault(line->Quantity, line->UnitPrice, importe, importe).isEmpty())
        run.Fail(FieldKey("Documento", "Factura", "P. Unitario"), run.Text("Documento", "Factura", "P. Unitario"),
                 QStringLiteral("por la cantidad %1 da un importe de %2, con más cifras de las que se pueden guardar "
                                "exactamente")
                     .arg(corvane::ExactNumberText(line->Quantity),
                          corvane::DecimalProductText(line->Quantity, line->UnitPrice, corvane::SatDecimals(importe))));
    line->Total = corvane::SatProduct(line->Quantity, line->UnitPrice, importe);
}

}  // namespace transport::excel
