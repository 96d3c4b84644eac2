#include "BoxService.h"
#include "ExcelImport.h"
#include "ExcelMappers.h"
#include "ModuleEngine.h"
#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport::excel {

void MapDocumento(ExcelRun& run) {
    const QString modulo = run.Text("Documento", "General", "Modulo");
    if (modulo.isEmpty()) return;
    auto document = run.current->Document();
    corvane::CorvaneLib* engine = Engine();
    // The workbook's texts are bound, never spliced into the criteria.
    document->ModuleID = engine->DlookupValue("ModuleID", "engModule", "ModuleName=?", {corvane::Variant(modulo)}).toLong();
    if (document->ModuleID == 0) {
        corvane::Boxes::MsgBox(QStringLiteral("No se encontró el módulo con el nombre '") + modulo + QStringLiteral("'"),
                               corvane::vb::Information, kTitleValidation);
        throw ImportAborted{};
    }
    const QString rfc = run.Text("Documento", "General", "RFCReceptor");
    if (!rfc.isEmpty())
        document->BusinessEntityID = engine->DlookupValue("BusinessEntityID", "orgBusinessEntityMainInfo",
                                                          "OfficialNumber=?", {corvane::Variant(rfc)})
                                         .toLong();
    const QString razon = run.Text("Documento", "General", "RazonSocial");
    if (document->BusinessEntityID == 0 && !razon.isEmpty())
        document->BusinessEntityID =
            engine->DlookupValue("BusinessEntityID", "orgBusinessEntity", "OfficialName=?", {corvane::Variant(razon)})
                .toLong();
    document->FolioPrefix = run.Text("Documento", "General", "Serie");
    document->Folio = run.Text("Documento", "General", "Folio");
    document->Title = run.Text("Documento", "General", "Titulo");
    const QString servicio = run.Text("Documento", "Factura", "Servicio");
    if (servicio.isEmpty()) return;
    auto line = document->DocumentItems->Add(QStringLiteral("IDNew"));
    line->Quantity = run.Number("Documento", "Factura", "Cantidad");
    line->Description = servicio;
    line->UnitPrice = run.Number("Documento", "Factura", "P. Unitario");
    line->Total = line->Quantity * line->UnitPrice;
}

}  // namespace transport::excel
