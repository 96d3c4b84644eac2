/*
 * Declares the columns of the vessel row and of each container on board, and saves the vessel with
 * its containers. Containers are kept in two shared collections: the current ones and those
 * removed from the vessel. Both start empty in the constructor and are recreated by their
 * accessors if a setter passed null, so callers always get a collection. Save writes the vessel
 * row first, then saves the current containers under the same TransportID, and only then deletes
 * the rows of the removed ones.
 */
#include "clsTransporteMaritimo.h"

#include "CodeList.h"

namespace transport {

const Fields<clsContenedor>& clsContenedor::FieldList() {
    using C = clsContenedor;
    // NombreContenedor has no entry, so it is neither written nor read. ID and TipoContenedorID
    // are NotStored; ReadExtra fills the latter.
    static const Fields<C> f = FieldsOf<C>()
                                   .Long("ID", &C::ID, NotStored)
                                   .Text("MatriculaContenedor", &C::MatriculaContenedor)
                                   .Text("TipoContenedor", &C::TipoContenedor)
                                   .Text("NumPrecinto", &C::NumPrecinto)
                                   .Long("VehicleID", &C::VehicleID)
                                   .Long("TipoContenedorID", &C::TipoContenedorID, NotStored);
    return f;
}

void clsContenedor::ReadExtra(corvane::Recordset&) {
    // Looks the stored SAT key up in the container code list after load to recover the entry's
    // ItemData. That ID is never written back.
    TipoContenedorID = CodeItemData("CartaPorte_ContenedorMaritimo", TipoContenedor);
}

// Starting both collections empty means Save can call Contenedores() and ContenedoresDeleted()
// before any load.
clsTransporteMaritimo::clsTransporteMaritimo()
    : contenedores_(std::make_shared<clsContenedores>()), contenedoresDeleted_(std::make_shared<clsContenedores>()) {}

const Fields<clsTransporteMaritimo>& clsTransporteMaritimo::FieldList() {
    using M = clsTransporteMaritimo;
    // AnioEmbarcacion and the two integer ids are Long. UnidadesDeArqBruto, Eslora, Manga and
    // Calado are Dbl. All the rest are Text.
    static const Fields<M> f = FieldsOf<M>()
                                   .Long("VehicleID", &M::VehicleID)
                                   .Text("PermSCT", &M::PermSCT)
                                   .Text("NumPermisoSCT", &M::NumPermisoSCT)
                                   .Text("NombreAseg", &M::NombreAseg)
                                   .Text("NumPolizaSeguro", &M::NumPolizaSeguro)
                                   .Text("TipoEmbarcacion", &M::TipoEmbarcacion)
                                   .Text("Matricula", &M::Matricula)
                                   .Text("NumeroOMI", &M::NumeroOMI)
                                   .Long("AnioEmbarcacion", &M::AnioEmbarcacion)
                                   .Text("NombreEmbarc", &M::NombreEmbarc)
                                   .Text("NacionalidadEmbarc", &M::NacionalidadEmbarc)
                                   .Dbl("UnidadesDeArqBruto", &M::UnidadesDeArqBruto)
                                   .Text("TipoCarga", &M::TipoCarga)
                                   .Text("NumCertITC", &M::NumCertITC)
                                   .Dbl("Eslora", &M::Eslora)
                                   .Dbl("Manga", &M::Manga)
                                   .Dbl("Calado", &M::Calado)
                                   .Text("LineaNaviera", &M::LineaNaviera)
                                   .Text("NombreAgenteNaviero", &M::NombreAgenteNaviero)
                                   .Text("NumAutorizacionNaviero", &M::NumAutorizacionNaviero)
                                   .Text("NumViaje", &M::NumViaje)
                                   .Text("NumConocEmbarc", &M::NumConocEmbarc)
                                   .Long("LineaNavieraBusinessEntityID", &M::LineaNavieraBusinessEntityID);
    return f;
}

bool clsTransporteMaritimo::Save(int32_t& TransportID) const {
    const QString title = "TransporteMaritimo.Save";
    // The vessel row goes first, so the containers are saved only after the parent row has been
    // written under TransportID.
    if (!corvane::GuardedRun(title, [&] { WriteModeRow(*this, TransportID); })) return false;
    if (!Contenedores()->Save(TransportID)) return false;
    // Removed containers are deleted last, after the kept ones have been saved. A failure at this
    // point still returns false.
    return corvane::GuardedRun(title, [&] { ContenedoresDeleted()->DeleteRemoved(); });
}

}  // namespace transport
