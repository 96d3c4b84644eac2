/*
 * Counts a waybill's operator figures and replaces each figure by an unsaved copy that keeps the
 * original's host links, data, address and parts.
 */
#include "clsFigurasTransporte.h"

namespace transport {

int16_t clsFigurasTransporte::CountOperador() const {
    int16_t n = 0;
    for (const auto& f : *this)
        if (f->TipoFigura == QLatin1String("01")) ++n;
    return n;
}

void clsFigurasTransporte::CloneToNewItems() {
    // Every stored field except ID is copied over, so each copy keeps the identifier it was given
    // as a new item.
    transport::CloneToNewItems(*this, [](clsFiguraTransporte& from, clsFiguraTransporte& to) {
        to.AddressDetailID = from.AddressDetailID;
        to.BusinessEntityID = from.BusinessEntityID;
        to.ContactID = from.ContactID;
        to.CountryID = from.CountryID;
        to.NombreFigura = from.NombreFigura;
        to.NumLicencia = from.NumLicencia;
        to.NumRegIdTribFigura = from.NumRegIdTribFigura;
        to.ResidenciaFiscalFigura = from.ResidenciaFiscalFigura;
        to.RFCFigura = from.RFCFigura;
        to.TipoFigura = from.TipoFigura;
        to.TipoFiguraID = from.TipoFiguraID;
        // Shared, not copied: the source figure is removed right after.
        to.SetDomicilio(from.Domicilio());
        to.SetPartesTransporte(from.PartesTransporte());
    });
}

}  // namespace transport
