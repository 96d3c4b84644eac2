/*
 * Fills combo boxes from host queries and opens a product in the host's product module. Each
 * public filler hands its query, parameters and column names to fill, which runs inside GuardedRun
 * under the filler's name: it clears the box, walks the recordset adding each row's text with its
 * identifier as item data, moves the selection to the matching identifier, and disposes the
 * recordset. OpenProduct creates the product module's object by its registry name, binds it to the
 * engine, opens it modally and answers with a product identifier.
 */
#include "ComboFillers.h"

#include <QComboBox>

#include "BoxService.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"

namespace transport {

using corvane::Variant;

namespace {

// Appends every row's text with its identifier and selects the one asked for. A
// failure shows the filler's box; the items added so far stay.
void fill(ModuleContext& context, const QString& title, QComboBox* cbo, const QString& sql, const corvane::Params& params,
          const QString& textColumn, bool trim, const QString& idColumn, int32_t selectId, bool onlyWhenOpen = false) {
    corvane::GuardedRun(title, [&] {
        // A null combo throws error 91 inside the guarded run, so it surfaces as the filler's box
        // rather than escaping to the caller.
        if (!cbo) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        cbo->clear();
        corvane::DataLayer& dl = context.Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, params);
        // With onlyWhenOpen set, a recordset the query left closed adds no rows;
        // FillcboBusinessEntity is the only filler that sets it.
        if (!onlyWhenOpen || rs->State() != corvane::Recordset::adStateClosed) {
            while (!rs->Eof()) {
                QString text = rs->Value(textColumn).text();
                if (trim) text = text.trimmed();
                const int32_t id = rs->Value(idColumn).toLong();
                // QComboBox makes the first added item current by itself, so an unmatched
                // identifier would show the first row; the check after the run undoes that.
                cbo->addItem(text, id);
                // When several rows carry the identifier, the last of them ends selected, since
                // each match moves the selection.
                if (id == selectId) cbo->setCurrentIndex(cbo->count() - 1);
                rs->MoveNext();
            }
        }
        dl.Dispose(rs);
    });
    // An identifier that no row has leaves nothing selected.
    if (cbo && cbo->currentIndex() >= 0 && cbo->currentData().toInt() != selectId) cbo->setCurrentIndex(-1);
}

}  // namespace

void FillcboVehicle(ModuleContext& context, QComboBox* cbo, int16_t viaTransporteId, int16_t subViaTransporteId,
                    int32_t vehicleId) {
    // The two small way codes are widened to 32-bit values for the query parameters; deleted
    // vehicles are left out.
    fill(context, "FillcboVehicle", cbo,
         "SELECT * FROM orgVehicle WHERE DeletedOn is Null AND ViaTransporteID=? AND SubViaTransporteID=? "
         "ORDER BY VehicleName COLLATE cv_es",
         {Variant(int32_t(viaTransporteId)), Variant(int32_t(subViaTransporteId))}, "VehicleName", false, "VehicleID",
         vehicleId);
}

void FillcboChofer(ModuleContext& context, QComboBox* cbo, int32_t contactId) {
    // Drivers are contacts that have an undeleted employee row; their names are trimmed before
    // they are shown.
    fill(context, "FillcboChofer", cbo,
         "SELECT * FROM vwQELContactList WHERE ContactID in (SELECT ContactID FROM orgEmployee WHERE DeletedOn is "
         "Null) ORDER BY ContactName COLLATE cv_es",
         {}, "ContactName", true, "ContactID", contactId);
}

void FillcboBusinessEntity(ModuleContext& context, QComboBox* cbo, int32_t businessEntityId) {
    fill(context, "FillcboBusinessEntity", cbo, "SELECT * FROM orgBusinessEntity WHERE DeletedOn is null ORDER BY OfficialName COLLATE cv_es",
         {}, "OfficialName", true, "BusinessEntityID", businessEntityId, true);
}

int32_t OpenProduct(ModuleContext& context, int32_t& productId, int32_t moduleId) {
    // Any throw inside gives the default result 0.
    return corvane::Guarded("OpenProduct", int32_t(0), [&]() -> int32_t {
        corvane::CorvaneLib* engine = context.Engine();
        auto product = corvane::ObjectRegistry::CreateAs<corvane::ModuleMain>("Product.clsmain");
        // A null object from the registry becomes the cannot-create-object error.
        if (!product) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
        product->SetCorvaneLib(engine);
        // For example, moduleId -1 reads the undeleted module whose DLL is 'Product'.
        product->ModuleID = moduleId > 0 ? moduleId
                                         : engine->DlookupValue("ModuleID", "engmodule", "DLL='Product' AND DeletedOn is Null")
                                               .toLong();
        product->OpenForm(productId, Variant(int16_t(1)), true);
        // A nonzero productId after the form closes is the answer; with 0 the product the form
        // ended on is read from its ProductID property.
        if (productId != 0) return productId;
        return engine->getValue(product->Property("ProductID")).toLong();
    });
}

}  // namespace transport
