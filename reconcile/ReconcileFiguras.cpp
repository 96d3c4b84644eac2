// Transport figures: the operator is a host contact (an employee of the owning company,
// with its RFC and licence keys), every other figure a business entity; each found by
// RFC, then by name (never one of another RFC), or created; its address is the owner's at
// the same place or a new one of the owner; what was deleted is never found.
#include "AddressRows.h"
#include "ModuleEngine.h"
#include "ReconcileAddresses.h"
#include "ReconcileParties.h"
#include "ReconcileRows.h"
#include "Reconciliation.h"
#include "clsFiguraTransporte.h"

namespace transport::reconcile {

using corvane::Variant;

namespace {

constexpr int32_t kMexico = 412;

QString countryName(int32_t countryId) {
    return LookupText("CountryName", "engRefCountry", "CountryID=?", {countryId});
}

// The name of an unnamed address of a figure's owner, as the host's windows give the first.
QString defaultName(int32_t contact) {
    return contact > 0 ? QStringLiteral("Dirección Principal") : QStringLiteral("Dirección Fiscal");
}

// The address as its row stores it, read without writing anything. Its own country: the
// stored row's when it has one, else the one the address holds. The figure's country
// (citizenship, seat) is another thing: an operator of Mexico may live in Texas.
void setDomicilio(clsDomicilio& d, int32_t addressDetailId) {
    int32_t country = addressDetailId > 0
                          ? LookupId("CountryID", "orgAddressDetail", "AddressDetailID=?", {addressDetailId})
                          : 0;
    if (country == 0) country = d.CountryID;
    if (!SetDomicilio(d, country, addressDetailId)) throw AlreadyReported{};
}

// The owning company's live employee row of the contact, made when there is none. A figure
// may keep the number of a contact that is not stored (a migrated document naming one
// removed for good): no employee row is made of nobody.
void bindEmployee(int32_t contactId) {
    if (LookupId("ContactID", "orgContact", "ContactID=?", {contactId}) == 0) return;
    const int32_t owned = Engine()->OwnedBusinessEntityID();
    // Mostly there: only read, and an updatable recordset opened to add it.
    if (!Data().Dlookup("EmployeeID", "orgEmployee", "DeletedOn is Null AND BusinessEntityID=? AND ContactID=?",
                        {owned, contactId})
             .isNull())
        return;
    Rows rs("SELECT * FROM orgEmployee WHERE DeletedOn is Null AND BusinessEntityID=? AND ContactID=?",
            {owned, contactId});
    if (!rs->Eof()) return;
    rs->AddNew();
    rs->Fields("BusinessEntityID") = Variant(owned);
    rs->Fields("ContactID") = Variant(contactId);
    Stamp(*rs);
    rs->Update();
}

void identificationKey(int32_t contactId, int32_t type, const QString& name, const QString& value, bool main) {
    Rows rs("SELECT * FROM orgIdentificationKey WHERE ContactID=? AND IdentificationTypeID=?", {contactId, type});
    if (rs->Eof()) rs->AddNew();
    rs->Fields("ContactID") = Variant(contactId);
    rs->Fields("IdentificationValue") = Variant(value);
    rs->Fields("IdentificationTypeID") = Variant(type);
    rs->Fields("IdentificationName") = Variant(name);
    rs->Fields("IsMainIdentification") = Variant(main);
    Stamp(*rs);
    rs->Update();
}

void newContact(clsFiguraTransporte& f, clsDomicilio& d) {
    // A figure of no name stays unbound: the file names nobody to make a contact of.
    f.ContactID = InsertFigureContact(f, f.CountryID);
    if (f.ContactID == 0) return;
    // A figure the file gives no address has none: no empty address is made for it.
    if (SaysAPlace(d)) {
        if (d.Nombre.isEmpty()) d.Nombre = defaultName(f.ContactID);
        f.AddressDetailID = NewAddress(d, 0, f.ContactID);
    }
    {
        Rows rs("SELECT * FROM orgContactMainInfo WHERE ContactID=?", {f.ContactID});
        if (rs->Eof()) rs->AddNew();
        rs->Fields("ContactID") = Variant(f.ContactID);
        rs->Fields("OfficialNumber") = TextOrNull(f.RFCFigura);
        rs->Fields("AddressName") = TextOrNull(d.Nombre);
        rs->Fields("CountryName") = Variant(countryName(f.CountryID));
        rs->Fields("StateProvince") = TextOrNull(d.Estado);
        rs->Fields("City") = TextOrNull(d.Colonia);
        rs->Fields("Zipcode") = TextOrNull(d.CodigoPostal);  // text: "01000" keeps its zero
        rs->Fields("Municipality") = TextOrNull(d.Municipio);
        rs->Fields("Street") = TextOrNull(d.Calle);
        rs->Fields("ExtNumber") = TextOrNull(d.NumeroExterior);
        rs->Fields("IntNumber") = TextOrNull(d.NumeroInterior);
        rs->Fields("AddressComments") = TextOrNull(d.Referencia);
        rs->Update();
    }
    if (!f.RFCFigura.isEmpty()) identificationKey(f.ContactID, 1, "R.F.C.", f.RFCFigura, true);
    if (!f.NumLicencia.isEmpty()) identificationKey(f.ContactID, 5, "Licencia Manejo", f.NumLicencia, false);
    bindEmployee(f.ContactID);
}

void newBusinessEntity(clsFiguraTransporte& f, clsDomicilio& d) {
    f.BusinessEntityID = InsertFigureBusinessEntity(f, f.CountryID, true);
    if (f.BusinessEntityID == 0) return;
    if (SaysAPlace(d)) {
        if (d.Nombre.isEmpty()) d.Nombre = defaultName(0);
        f.AddressDetailID = NewAddress(d, f.BusinessEntityID, 0);
    }

    Rows rs("SELECT * FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=?", {f.BusinessEntityID});
    if (rs->Eof()) rs->AddNew();
    rs->Fields("BusinessEntityID") = Variant(f.BusinessEntityID);
    rs->Fields("OfficialNumber") = TextOrNull(f.RFCFigura);
    rs->Fields("AddressDeliveryDetailID") = f.AddressDetailID > 0 ? Variant(f.AddressDetailID) : Variant::Null();
    rs->Fields("AddressDeliveryName") = TextOrNull(d.Nombre);
    rs->Fields("AddressDeliveryCountryName") = Variant(countryName(f.CountryID));
    rs->Fields("AddressDeliveryStateProvince") = TextOrNull(d.Estado);
    rs->Fields("AddressDeliveryCity") = TextOrNull(d.Colonia);
    rs->Fields("AddressDeliveryZipCode") = Variant(d.CodigoPostal);  // as it is, even empty
    rs->Fields("AddressDeliveryMunicipality") = TextOrNull(d.Municipio);
    rs->Fields("AddressDeliveryStreet") = TextOrNull(d.Calle);
    rs->Fields("AddressDeliveryExtNumber") = TextOrNull(d.NumeroExterior);
    rs->Fields("AddressDeliveryIntNumber") = TextOrNull(d.NumeroInterior);
    rs->Fields("AddressDeliveryComments") = TextOrNull(d.Referencia);
    rs->Update();
}

// A found contact or entity: an address the caller set is kept; a file's figure without an
// address stays without one; else the owner's live address at the figure's place (of the
// figure's name when the file names one), else a new address of the owner, under the
// owner's default name when the file names none.
// Another place is another address: a stored one is never moved.
void bindOwnerAddress(clsFiguraTransporte& f, clsDomicilio& d, int32_t entity, int32_t contact) {
    if (f.AddressDetailID > 0) return;
    // No place: the figure stays without an address, as the file gives it.
    if (!SaysAPlace(d)) return;
    const bool named = !d.Nombre.isEmpty();
    if (!named) d.Nombre = defaultName(contact);
    // The owner's address at that place when it says what the file says, else one that does.
    const int32_t found = SamePlace(entity, contact, d, named);
    f.AddressDetailID = found == 0 ? NewAddress(d, entity, contact) : StatedAddress(entity, contact, found, d);
}

void personPath(clsFiguraTransporte& f, clsDomicilio& d, const Party& party) {
    // An identifier the caller set is kept: the lookup only fills a missing one.
    if (f.ContactID == 0) f.ContactID = FindContact(party, ByName::Yes);
    if (f.ContactID < 1) {
        newContact(f, d);
        return;
    }
    f.CountryID = LookupId("CountryCityzenshipID", "orgContact", "ContactID=?", {f.ContactID});
    if (f.CountryID == 0) f.CountryID = kMexico;
    bindOwnerAddress(f, d, 0, f.ContactID);
    bindEmployee(f.ContactID);
}

void companyPath(clsFiguraTransporte& f, clsDomicilio& d, const Party& party) {
    if (f.BusinessEntityID == 0) f.BusinessEntityID = FindBusinessEntity(party, ByName::Yes);
    if (f.BusinessEntityID < 1) {
        newBusinessEntity(f, d);
        return;
    }
    f.CountryID = LookupId("CountryID", "orgBusinessEntity", "BusinessEntityID=?", {f.BusinessEntityID});
    bindOwnerAddress(f, d, f.BusinessEntityID, 0);
}

}  // namespace

void ReconcileFigura(clsFiguraTransporte& f) {
    clsDomicilio& d = *f.Domicilio();
    // The figure's country is its tax residence when the file gives one: a new record is
    // made of it, and a found one of a generic RFC must not say another.
    Party party{f.RFCFigura, f.NombreFigura, 0, f.NumRegIdTribFigura};
    if (!f.ResidenciaFiscalFigura.trimmed().isEmpty())
        party.CountryID = LookupId("CountryID", "engRefCountry", "ISO3=?", {f.ResidenciaFiscalFigura.trimmed()});
    if (f.CountryID == 0) f.CountryID = party.CountryID;
    if (f.CountryID == 0) f.CountryID = kMexico;
    // The country the file's address names by its code, Mexico when it names none.
    if (d.CountryID == 0 && !d.CountryCode.isEmpty())
        d.CountryID = LookupId("CountryID", "engRefCountry", "ISO3=?", {d.CountryCode});
    if (d.CountryID == 0) d.CountryID = kMexico;
    // The file gives the place's SAT codes; its host address holds their names, as a
    // location's does.
    CompleteNames(d);
    if (f.TipoFiguraID == 1) personPath(f, d, party);
    else companyPath(f, d, party);

    if (f.CountryID == 0) f.CountryID = kMexico;
    if (f.AddressDetailID >= 1) setDomicilio(d, f.AddressDetailID);
    if (f.ResidenciaFiscalFigura.isEmpty())
        f.ResidenciaFiscalFigura = LookupText("ISO3", "engRefCountry", "CountryID=?", {f.CountryID});
}

}  // namespace transport::reconcile
