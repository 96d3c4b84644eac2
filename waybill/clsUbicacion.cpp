#include "clsUbicacion.h"

#include "AddressRows.h"
#include "AddressVersions.h"
#include "StampedAddresses.h"
#include "ModuleEngine.h"

namespace transport {

using corvane::Variant;

void CompleteParty(clsUbicacion& u) {
    if (u.BusinessEntityID <= 0) return;
    corvane::DataLayer& dl = Data();
    const corvane::Params id{Variant(u.BusinessEntityID)};
    u.RFCRemitenteDestinatario = dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", id).text();
    u.NombreRemitenteDestinatario = dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", id).text();
    u.NumRegIdTrib = dl.Dlookup("NumRegIdTrib", "orgBusinessEntity", "BusinessEntityID=?", id).text();
    const Variant country = Engine()->DlookupValue("CountryID", "orgBusinessEntity", "BusinessEntityID=?", id);
    u.ResidenciaFiscal = dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {country}).text();
}

std::shared_ptr<clsDomicilio> clsUbicacion::Domicilio() {
    if (!domicilio_) domicilio_ = std::make_shared<clsDomicilio>();
    return domicilio_;
}

const Fields<clsUbicacion>& clsUbicacion::FieldList() {
    // In the grid's column order; ID and TipoUbicacionID are not columns of the table.
    static const Fields<clsUbicacion> f = FieldsOf<clsUbicacion>()
                                              .Long("ID", &clsUbicacion::ID, NotStored)
                                              .Text("TipoUbicacion", &clsUbicacion::TipoUbicacion)
                                              .Long("UbicacionID", &clsUbicacion::UbicacionID)
                                              .Text("RFCRemitenteDestinatario", &clsUbicacion::RFCRemitenteDestinatario)
                                              .Text("NombreRemitenteDestinatario", &clsUbicacion::NombreRemitenteDestinatario)
                                              .Text("NumRegIdTrib", &clsUbicacion::NumRegIdTrib)
                                              .Text("ResidenciaFiscal", &clsUbicacion::ResidenciaFiscal)
                                              .Text("NumEstacion", &clsUbicacion::NumEstacion)
                                              .Text("NombreEstacion", &clsUbicacion::NombreEstacion)
                                              .Text("NavegacionTrafico", &clsUbicacion::NavegacionTrafico)
                                              .Date("FechaHoraSalidaLlegada", &clsUbicacion::FechaHoraSalidaLlegada)
                                              .Text("TipoEstacion", &clsUbicacion::TipoEstacion)
                                              .Dbl("DistanciaRecorrida", &clsUbicacion::DistanciaRecorrida)
                                              .Int("TipoUbicacionID", &clsUbicacion::TipoUbicacionID, NotStored)
                                              .Text("IDUbicacion", &clsUbicacion::IDUbicacion)
                                              .Long("AddressDetailID", &clsUbicacion::AddressDetailID)
                                              .Long("BusinessEntityID", &clsUbicacion::BusinessEntityID)
                                              .Long("TipoTransporteID", &clsUbicacion::TipoTransporteID)
                                              .Text("UbicacionNombre", &clsUbicacion::UbicacionNombre);
    return f;
}

void clsUbicacion::ReadExtra(corvane::Recordset& rs) {
    TipoUbicacionID = TipoUbicacion == QLatin1String("Origen") ? 0 : 1;
    // The address the location states: a stamped waybill's is what it stamped alone.
    if (AddressDetailID == 0 && UbicacionID > 0)
        AddressDetailID = corvane::StampedAddresses::LocationAddress(
            Data(), Engine()->getValue(rs.Value(ParentColumn())).toLong(), AddressDetailID, UbicacionID);
}

void clsUbicacion::LoadChildren() {
    if (AddressDetailID <= 0) return;
    auto d = Domicilio();
    // A stamped waybill's copy is listed by its owner as the row it was made of.
    // Bound, not written into the text: one statement for every location a start reads.
    if (BusinessEntityID > 0)
        d->Nombre = Data().Dlookup("AddressName", "orgAddress", "DeletedOn is Null AND BusinessEntityID=? AND AddressDetailID=?",
                                   {corvane::Variant(BusinessEntityID),
                                    corvane::Variant(corvane::StampedAddresses::LiveAddressOf(Data(), AddressDetailID))})
                        .text();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {corvane::Variant(AddressDetailID)});
    if (!rs->Eof()) {
        // A Null country reads as 0, so a half-filled host row never cuts the load short.
        ReadAddressDetail(*d, *rs);
        d->Pais = Data().Dlookup("CountryName", "engRefcountry", "CountryID=?", {corvane::Variant(d->CountryID)}).text();
    }
    dl.Dispose(rs);
}

bool clsUbicacion::FollowStoredAddress() {
    if (AddressDetailID <= 0 || !domicilio_) return false;
    if (corvane::StoredAddressVersion(Data(), AddressDetailID) == domicilio_->RowVersion) return false;
    LoadChildren();
    return true;
}

void clsUbicacion::BeforeSave() {
    if (BusinessEntityID == 0 && UbicacionID > 0)
        BusinessEntityID =
            Engine()->DlookupValue("BusinessEntityID", "cEstrava", "UbicacionID=" + QString::number(UbicacionID)).toLong();
    if (BusinessEntityID <= 0) return;
    // A new address the waybill's save stored before its locations (an edit of the location
    // dialog) is the location's by its stored identifier.
    if (AddressDetailID < 0 && domicilio_ && domicilio_->AddressDetailID > 0) AddressDetailID = domicilio_->AddressDetailID;
    if (AddressDetailID > 0) {
        // Only a name that differs from the stored one is written, whole: what another window
        // stored since this one read the address stays (FollowStoredAddress read it), and a
        // name the waybill read and did not change leaves the company's address as it is.
        if (domicilio_) WriteAddressName(*domicilio_, AddressDetailID, BusinessEntityID, 0);
        return;
    }
    if (!domicilio_ || domicilio_->AddressDetailID >= 0) return;
    // A new address: the detail row, then the entity's link to it (no contact).
    AddressDetailID = InsertMainAddressRows(*domicilio_, BusinessEntityID);
}

int32_t clsUbicaciones::countOrigen() const {
    int32_t n = 0;
    for (const auto& u : *this)
        if (u->TipoUbicacion == QLatin1String("Origen")) ++n;
    return n;
}

int32_t clsUbicaciones::countDestino() const {
    int32_t n = 0;
    for (const auto& u : *this)
        if (u->TipoUbicacion == QLatin1String("Destino")) ++n;
    return n;
}

int32_t clsUbicaciones::GetDestinoBusinessEntityID() const {
    int32_t id = 0;
    for (const auto& u : *this)
        if (u->TipoUbicacion == QLatin1String("Destino") && u->BusinessEntityID > 0) id = u->BusinessEntityID;
    return id;
}

void clsUbicaciones::CloneToNewItems() {
    transport::CloneToNewItems(*this, [](clsUbicacion& from, clsUbicacion& to) {
        for (const auto& f : clsUbicacion::FieldList())
            if (f.name != QLatin1String("ID")) f.set(to, f.get(from));
        to.SetDomicilio(from.HasDomicilio() ? from.Domicilio() : nullptr);
    });
}

}  // namespace transport
