/*
 * Declares the columns of the rail row and of each right of way, and saves the rail row together
 * with its child collections. Rights of way and cars are each held in two shared collections, the
 * kept ones and the removed ones. The constructor creates them empty, and the accessors recreate
 * any that a setter left null. Save writes the parent row first, then the cars, then removes
 * dropped cars, then the rights of way, then removes dropped rights of way.
 */
#include "clsTransporteFerroviario.h"

#include "CodeList.h"

namespace transport {

const Fields<clsDerechoDePaso>& clsDerechoDePaso::FieldList() {
    using D = clsDerechoDePaso;
    // ID and TipoDerechoDePasoID are NotStored. The row's key lives in KeyColumn, and
    // TipoDerechoDePasoID is worked out again on load.
    static const Fields<D> f = FieldsOf<D>()
                                   .Long("ID", &D::ID, NotStored)
                                   .Text("TipoDerechoDePaso", &D::TipoDerechoDePaso)
                                   .Dbl("KilometrajePagado", &D::KilometrajePagado)
                                   .Long("TipoDerechoDePasoID", &D::TipoDerechoDePasoID, NotStored);
    return f;
}

void clsDerechoDePaso::ReadExtra(corvane::Recordset&) {
    // Runs after a row is read: the stored SAT key is looked up in the code list to recover the
    // entry's ItemData.
    TipoDerechoDePasoID = CodeItemData("CartaPorte_DerechosDePaso", TipoDerechoDePaso);
}

clsTransporteFerroviario::clsTransporteFerroviario()
    : derechos_(std::make_shared<clsDerechosDePaso>()),
      derechosDeleted_(std::make_shared<clsDerechosDePaso>()),
      carros_(std::make_shared<clsCarros>()),
      carrosDeleted_(std::make_shared<clsCarros>()) {}

const Fields<clsTransporteFerroviario>& clsTransporteFerroviario::FieldList() {
    using F = clsTransporteFerroviario;
    static const Fields<F> f = FieldsOf<F>()
                                   .Text("TipoDeServicio", &F::TipoDeServicio)
                                   .Text("TipoDeTrafico", &F::TipoDeTrafico)
                                   .Text("NombreAseg", &F::NombreAseg)
                                   .Text("NumPolizaSeguro", &F::NumPolizaSeguro);
    return f;
}

bool clsTransporteFerroviario::Save(int32_t& TransportID) const {
    const QString title = "TransporteFerroviario.Save";
    // Each step returns false at once, so a failed parent write leaves every child collection
    // untouched.
    if (!corvane::GuardedRun(title, [&] { WriteModeRow(*this, TransportID); })) return false;
    if (!Carros()->Save(TransportID)) return false;
    if (!corvane::GuardedRun(title, [&] { CarrosDeleted()->DeleteRemoved(); })) return false;
    if (!DerechosDePaso()->Save(TransportID)) return false;
    return corvane::GuardedRun(title, [&] { DerechosDePasoDeleted()->DeleteRemoved(); });
}

}  // namespace transport
