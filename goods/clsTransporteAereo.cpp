/*
 * Maps the air-transport row's columns to the members of clsTransporteAereo and saves that row.
 * FieldList pairs each column name with its member. The row helpers use that list to write the row
 * under a TransportID and to read it back.
 */
#include "clsTransporteAereo.h"

namespace transport {

const Fields<clsTransporteAereo>& clsTransporteAereo::FieldList() {
    using A = clsTransporteAereo;
    // The static is built on the first call only and shared by every later call. VehicleID and
    // EmbarcadorBusinessEntityID are read and written as Long; every other column is Text.
    static const Fields<A> f = FieldsOf<A>()
                                   .Long("VehicleID", &A::VehicleID)
                                   .Text("PermSCT", &A::PermSCT)
                                   .Text("NumPermisoSCT", &A::NumPermisoSCT)
                                   .Text("MatriculaAeronave", &A::MatriculaAeronave)
                                   .Text("NombreAseg", &A::NombreAseg)
                                   .Text("NumPolizaSeguro", &A::NumPolizaSeguro)
                                   .Text("NumeroGuia", &A::NumeroGuia)
                                   .Text("LugarContrato", &A::LugarContrato)
                                   .Text("CodigoTransportista", &A::CodigoTransportista)
                                   .Text("RFCEmbarcador", &A::RFCEmbarcador)
                                   .Text("NumRegIdTribEmbarc", &A::NumRegIdTribEmbarc)
                                   .Text("ResidenciaFiscalEmbarc", &A::ResidenciaFiscalEmbarc)
                                   .Text("NombreEmbarcador", &A::NombreEmbarcador)
                                   .Long("EmbarcadorBusinessEntityID", &A::EmbarcadorBusinessEntityID);
    return f;
}

bool clsTransporteAereo::Save(int32_t& TransportID) const {
    // A failure inside WriteModeRow is caught under this title, so Save returns false instead of
    // throwing. TransportID goes to WriteModeRow by reference.
    return corvane::GuardedRun("TransporteAereo.Save", [&] { WriteModeRow(*this, TransportID); });
}

}  // namespace transport
