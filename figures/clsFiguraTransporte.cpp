#include "clsFiguraTransporte.h"

#include "AddressRows.h"
#include "StampedAddresses.h"
#include "ModuleEngine.h"

namespace transport {

using corvane::Variant;

clsFiguraTransporte::clsFiguraTransporte()
    : partes_(std::make_shared<clsPartesTransporte>()),
      partesDeleted_(std::make_shared<clsPartesTransporte>()),
      domicilio_(std::make_shared<clsDomicilio>()) {}

std::shared_ptr<clsPartesTransporte> clsFiguraTransporte::PartesTransporte() {
    if (!partes_) partes_ = std::make_shared<clsPartesTransporte>();
    return partes_;
}

std::shared_ptr<clsPartesTransporte> clsFiguraTransporte::PartesTransporteDeleted() {
    if (!partesDeleted_) partesDeleted_ = std::make_shared<clsPartesTransporte>();
    return partesDeleted_;
}

std::shared_ptr<clsDomicilio> clsFiguraTransporte::Domicilio() {
    if (!domicilio_) domicilio_ = std::make_shared<clsDomicilio>();
    return domicilio_;
}

const Fields<clsFiguraTransporte>& clsFiguraTransporte::FieldList() {
    using F = clsFiguraTransporte;
    // In the grid's column order. Columns 6 and 7 reach the foreign-figure fields under
    // shorter names; the row stores them under their own names (the last entry and 9).
    static const Fields<F> f = FieldsOf<F>()
                                   .Long("ID", &F::ID, NotStored)
                                   .Text("TipoFigura", &F::TipoFigura)
                                   .Long("TipoFiguraID", &F::TipoFiguraID, NotStored)
                                   .Text("RFCFigura", &F::RFCFigura)
                                   .Text("NombreFigura", &F::NombreFigura)
                                   .Text("NumRegIdTrib", &F::NumRegIdTribFigura, NotStored)
                                   .Text("ResidenciaFiscal", &F::ResidenciaFiscalFigura, NotStored)
                                   .Text("NumLicencia", &F::NumLicencia)
                                   .Text("ResidenciaFiscalFigura", &F::ResidenciaFiscalFigura)
                                   .Long("BusinessEntityID", &F::BusinessEntityID)
                                   .Long("AddressDetailID", &F::AddressDetailID)
                                   .Long("CountryID", &F::CountryID, NotStored)
                                   .Long("ContactID", &F::ContactID)
                                   .Text("NumRegIdTribFigura", &F::NumRegIdTribFigura, NotInValue);
    return f;
}

void clsFiguraTransporte::ReadExtra(corvane::Recordset&) {
    // The type's number is its code read as a number; a code that is not one gives no
    // type rather than stopping the load of the figures after it.
    const Variant code = Engine()->getValue(Variant(TipoFigura));
    TipoFiguraID = code.isNumeric() ? code.toLong() : 0;
}

void clsFiguraTransporte::LoadDomicilio() {
    corvane::DataLayer& dl = Data();
    if (AddressDetailID > 0) {
        auto d = Domicilio();
        // A stamped waybill's copy is listed by its owner as the row it was made of.
        const QString detail =
            " AND AddressDetailID=" + QString::number(corvane::StampedAddresses::LiveAddressOf(dl, AddressDetailID));
        if (BusinessEntityID > 0)
            d->Nombre = dl.Dlookup("AddressName", "orgAddress",
                                   "DeletedOn is Null AND BusinessEntityID=" + QString::number(BusinessEntityID) + detail)
                            .text();
        // Looked up second, so the contact's name for the address wins when both are set.
        if (ContactID > 0)
            d->Nombre = dl.Dlookup("AddressName", "orgAddress",
                                   "DeletedOn is Null AND ContactID=" + QString::number(ContactID) + detail)
                            .text();
        corvane::RecordsetPtr rs =
            dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(AddressDetailID)});
        if (!rs->Eof()) {
            // A host row without a country reads as none: the figures after it still load.
            ReadAddressDetail(*d, *rs);
            d->Pais = dl.Dlookup("CountryName", "engRefcountry", "CountryID=?", {Variant(d->CountryID)}).text();
        }
        dl.Dispose(rs);
    }
}

void clsFiguraTransporte::LoadChildren() {
    LoadDomicilio();
    // The parts report their own failures; the next figure still loads.
    int32_t id = ID;
    PartesTransporte()->Load(id);
}

}  // namespace transport
