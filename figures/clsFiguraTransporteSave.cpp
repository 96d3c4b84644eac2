// Storage of a transport figure and the host rows it creates or renames.
#include <QDateTime>

#include "AddressRows.h"
#include "BoxService.h"
#include "ModuleEngine.h"
#include "NewBusinessEntity.h"
#include "clsFiguraTransporte.h"

namespace transport {

using corvane::Variant;

namespace {

// A failure whose box was already shown by the procedure that failed (the address's).
struct AlreadyReported {};

QString number(int32_t n) { return QString::number(n); }

QString now() { return corvane::DateToSql(corvane::CivilNow()); }

// The country's name; empty text (never Null) when the catalogue has none.
Variant countryName(int32_t countryId) {
    return Variant(Data().Dlookup("CountryName", "engRefCountry", "CountryID=" + number(countryId)).text());
}

// Stamps a new host row with its creation.
void stampCreation(corvane::Recordset& rs) {
    rs.Fields("CreatedOn") = Variant(now());
    rs.Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
}

}  // namespace

int32_t InsertFigureContact(const clsFiguraTransporte& figure, int32_t countryId) {
    if (!figure.NamesItsParty()) return 0;
    corvane::CorvaneLib& engine = *Engine();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgContact WHERE ContactID is Null", false);
    corvane::RecordsetHandBack handBack(dl, rs);
    rs->AddNew();
    for (const char* part : {"FirstName", "LastNameFather", "LastNameMother"})
        rs->Fields(part) = TextOrNull(engine.GetContactPartName(part, figure.NombreFigura));
    rs->Fields("GenderID") = Variant(int32_t(1));
    rs->Fields("CountryCityzenshipID") = Variant(countryId);
    rs->Fields("NationalityID") = Variant(countryId);
    rs->Fields("LanguageID") = Variant(int32_t(3));
    stampCreation(*rs);
    rs->Update();
    return rs->Value("ContactID").toLong();
}

int32_t InsertFigureBusinessEntity(const clsFiguraTransporte& figure, int32_t countryId, bool foreignTaxNumber) {
    return InsertBusinessEntity({figure.NombreFigura, countryId, figure.RFCFigura,
                                 foreignTaxNumber ? std::optional<QString>(figure.NumRegIdTribFigura) : std::nullopt});
}

bool clsFiguraTransporte::Save(int32_t& TransportID) {
    // What this save may change, put back when it fails: the database is rolled back, so
    // an identifier or link it handed out would name a row that does not exist, and the
    // address name and country it gave a new host record would be stored by a retry
    // instead of what the figure holds now.
    const clsFiguraTransporte figure = *this;
    const std::shared_ptr<clsDomicilio> address = Domicilio();
    const clsDomicilio addressBefore = *address;
    std::vector<std::pair<std::shared_ptr<clsParteTransporte>, int32_t>> partIds;
    for (const auto& p : *PartesTransporte()) partIds.emplace_back(p, p->ID);

    bool ok = false;
    try {
        ok = corvane::GuardedRun(SaveTitle(), [&] {
            corvane::TransactionScope tx(Data());
            saveHostLinks();
            ColumnValues values;
            CollectRow(*this, FieldList(), values);
            ID = UpsertStoredRow(Table(), KeyColumn(), ID, ParentColumn(), TransportID, values);
            if (!PartesTransporte()->Save(ID)) throw AlreadyReported{};
            PartesTransporteDeleted()->DeleteRemoved();
            tx.Commit();
        });
    } catch (const AlreadyReported&) {
        ok = false;
    }
    if (!ok) {
        *this = figure;
        *address = addressBefore;
        for (const auto& [part, partId] : partIds) part->ID = partId;
    }
    return ok;
}

void clsFiguraTransporte::saveHostLinks() {
    // A new address the waybill's save stored before its figures (an edit of the figure
    // dialog) is the figure's by its stored identifier.
    if (AddressDetailID < 0 && Domicilio()->AddressDetailID > 0) AddressDetailID = Domicilio()->AddressDetailID;
    if (BusinessEntityID > 0 || ContactID > 0) {
        if (AddressDetailID > 0) renameLinkedAddress();
        else insertLinkedAddress();
    } else if (TipoFiguraID == 1) {  // the number decides, not the code text
        createContact();
    } else {
        createBusinessEntity();
    }
}

void clsFiguraTransporte::renameLinkedAddress() {
    // An address whose name was never read (a figure an import bound to the host) has no
    // name to give: the host's row keeps its own, as a location's save leaves it.
    WriteAddressName(*Domicilio(), AddressDetailID, BusinessEntityID, ContactID);
}

void clsFiguraTransporte::insertLinkedAddress() {
    // A figure without an address stays without one: no empty address is added to its owner.
    if (!SaysAPlace(*Domicilio())) {
        AddressDetailID = 0;
        return;
    }
    AddressDetailID = InsertMainAddressRows(*Domicilio(), BusinessEntityID, ContactID);
}

void clsFiguraTransporte::keepUnbound() {
    // A figure of no name is bound to nobody, and still states the address it was given (typed
    // in the dialog, or a file's): a row of its own that no owner lists. A new address that
    // says nothing is none.
    if (AddressDetailID > 0) return;
    AddressDetailID = SaysAPlace(*Domicilio()) ? InsertAddressDetailRow(*Domicilio()) : 0;
}

void clsFiguraTransporte::createContact() {
    clsDomicilio& d = *Domicilio();
    corvane::DataLayer& dl = Data();
    // The country as the figure's address has it before the address is made (0 when none).
    ContactID = InsertFigureContact(*this, d.CountryID);
    if (ContactID == 0) return keepUnbound();

    if (SaysAPlace(d)) {
        if (d.Nombre.isEmpty()) d.Nombre = "Dirección Principal";
        AddressDetailID = CrearDireccion(d, 0, ContactID);
        if (AddressDetailID == 0) throw AlreadyReported{};
    } else if (AddressDetailID < 0) {
        AddressDetailID = 0;  // a new address that says nothing is none
    }

    corvane::RecordsetPtr rs =
        dl.GetRecordset("SELECT * FROM orgContactMainInfo WHERE ContactID=" + number(ContactID), false);
    if (rs->Eof()) rs->AddNew();
    rs->Fields("ContactID") = Variant(ContactID);
    rs->Fields("OfficialNumber") = TextOrNull(RFCFigura);
    rs->Fields("AddressName") = TextOrNull(d.Nombre);
    rs->Fields("CountryName") = countryName(d.CountryID);
    rs->Fields("StateProvince") = TextOrNull(d.Estado);
    rs->Fields("City") = TextOrNull(d.Colonia);
    rs->Fields("Zipcode") = TextOrNull(d.CodigoPostal);
    rs->Fields("Municipality") = TextOrNull(d.Municipio);
    rs->Fields("Street") = TextOrNull(d.Calle);
    rs->Fields("ExtNumber") = TextOrNull(d.NumeroExterior);
    rs->Fields("IntNumber") = TextOrNull(d.NumeroInterior);
    rs->Fields("AddressComments") = TextOrNull(d.Referencia);
    rs->Update();
    dl.Dispose(rs);
}

void clsFiguraTransporte::createBusinessEntity() {
    clsDomicilio& d = *Domicilio();
    corvane::DataLayer& dl = Data();
    BusinessEntityID = InsertFigureBusinessEntity(*this, d.CountryID, false);
    if (BusinessEntityID == 0) return keepUnbound();

    if (SaysAPlace(d)) {
        if (d.Nombre.isEmpty()) d.Nombre = "Dirección Fiscal";
        AddressDetailID = CrearDireccion(d, BusinessEntityID, 0);
        if (AddressDetailID == 0) throw AlreadyReported{};
    } else if (AddressDetailID < 0) {
        AddressDetailID = 0;  // a new address that says nothing is none
    }

    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT * FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=" + number(BusinessEntityID), false);
    if (rs->Eof()) rs->AddNew();
    rs->Fields("BusinessEntityID") = Variant(BusinessEntityID);
    rs->Fields("OfficialNumber") = TextOrNull(RFCFigura);
    rs->Fields("AddressDeliveryDetailID") = AddressDetailID > 0 ? Variant(AddressDetailID) : Variant::Null();
    rs->Fields("AddressDeliveryName") = TextOrNull(d.Nombre);
    rs->Fields("AddressDeliveryCountryName") = countryName(d.CountryID);
    rs->Fields("AddressDeliveryStateProvince") = TextOrNull(d.Estado);
    rs->Fields("AddressDeliveryCity") = TextOrNull(d.Colonia);
    rs->Fields("AddressDeliveryZipCode") = TextOrNull(d.CodigoPostal);
    rs->Fields("AddressDeliveryMunicipality") = TextOrNull(d.Municipio);
    rs->Fields("AddressDeliveryStreet") = TextOrNull(d.Calle);
    rs->Fields("AddressDeliveryExtNumber") = TextOrNull(d.NumeroExterior);
    rs->Fields("AddressDeliveryIntNumber") = TextOrNull(d.NumeroInterior);
    rs->Fields("AddressDeliveryComments") = TextOrNull(d.Referencia);
    rs->Update();
    dl.Dispose(rs);
}

}  // namespace transport
