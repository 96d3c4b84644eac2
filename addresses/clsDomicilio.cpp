#include "clsDomicilio.h"

#include <QStringList>

#include "AddressPlaces.h"
#include "AddressRows.h"
#include "AddressVersions.h"
#include "BoxService.h"
#include "EntityFields.h"
#include "ModuleContext.h"

namespace transport {

namespace {

using corvane::Variant;

// The grid columns, in Value order.
const Fields<clsDomicilio>& ValueFields() {
    static const Fields<clsDomicilio> f = FieldsOf<clsDomicilio>()
                                              .Long("AddressDetailID", &clsDomicilio::AddressDetailID)
                                              .Text("Calle", &clsDomicilio::Calle)
                                              .Text("NumeroExterior", &clsDomicilio::NumeroExterior)
                                              .Text("NumeroInterior", &clsDomicilio::NumeroInterior)
                                              .Text("Colonia", &clsDomicilio::Colonia)
                                              .Text("Localidad", &clsDomicilio::Localidad)
                                              .Text("Referencia", &clsDomicilio::Referencia)
                                              .Text("Municipio", &clsDomicilio::Municipio)
                                              .Text("Estado", &clsDomicilio::Estado)
                                              .Long("CountryID", &clsDomicilio::CountryID)
                                              .Text("Pais", &clsDomicilio::Pais)
                                              .Text("CodigoPostal", &clsDomicilio::CodigoPostal);
    return f;
}

// The deletion columns are written only when set, so a save never clears a deletion.
void WriteDeletion(const clsDomicilio& a, corvane::Recordset& rs) {
    if (a.IsDeleted()) rs.Fields("DeletedOn") = Variant(corvane::DateToSql(a.DeletedOn));
    if (a.DeletedBy != 0) rs.Fields("DeletedBy") = Variant(a.DeletedBy);
}

// The owner's own link to the detail row (its first). Another owner's link to a shared row is
// that owner's: a save names and deletes the address only in the owner's own.
corvane::RecordsetPtr ownerLink(corvane::DataLayer& dl, int32_t AddressDetailID, int32_t BusinessEntityID,
                                int32_t ContactID, bool readOnly) {
    return dl.GetRecordset("SELECT * FROM orgAddress WHERE AddressDetailID=? AND IFNULL(BusinessEntityID, 0)=? AND "
                           "IFNULL(ContactID, 0)=? ORDER BY AddressID",
                           readOnly, {Variant(AddressDetailID), Variant(BusinessEntityID), Variant(ContactID)});
}

// Whether a stored text column already holds what the address has (empty text is Null).
bool sameText(const Variant& stored, const QString& value) { return stored.text() == value; }

// Whether the stored rows already hold what a save of the address would write: its fields,
// its country, the owner's own link under its name, and no deletion. An address the editor only
// showed is then not written, so that another window's later edit of the shared row stays.
bool storedAlike(corvane::DataLayer& dl, const clsDomicilio& a, int32_t BusinessEntityID, int32_t ContactID) {
    if (a.IsDeleted() || a.DeletedBy != 0) return false;
    const Variant id(a.AddressDetailID);
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {id});
    corvane::RecordsetHandBack handBack(dl, rs);
    if (rs->Eof()) return false;
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) {
        QString stored = rs->Value(c.column).text();
        // A foreign row stored without its state's code reads with it: that is no edit.
        if (c.field == &clsDomicilio::EstadoCode)
            stored = StoredStateCode(dl, a.CountryID, stored, rs->Value("StateProvince").text());
        if (stored != a.*c.field) return false;
    }
    const Variant country = rs->Value("CountryID");
    if ((country.isNull() ? 0 : country.toLong()) != a.CountryID) return false;
    // A row stored without its country's code holds the country its CountryID names: only
    // a code of another country is a change.
    const QString storedCode = rs->Value("CountryCode").text();
    if (a.CountryID > 0 && !storedCode.isEmpty() && storedCode != CountryCodeOf(dl, a.CountryID)) return false;
    dl.Dispose(rs);
    rs = ownerLink(dl, a.AddressDetailID, BusinessEntityID, ContactID, true);
    return !rs->Eof() && rs->Value("AddressName").text() == a.Nombre;
}

}  // namespace

Variant clsDomicilio::Value(const Variant& colIndex) const { return GetValue(*this, ValueFields(), colIndex); }

void clsDomicilio::SetValue(const Variant& colIndex, const Variant& value) {
    LetValue(*this, ValueFields(), colIndex, value);
}

bool clsDomicilio::Save(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID) {
    return corvane::GuardedRun("Domicilio.Save", [&] { Write(context, BusinessEntityID, ContactID); });
}

bool clsDomicilio::DiffersFromStored(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID) {
    return AddressDetailID <= 0 || !storedAlike(context.Data(), *this, BusinessEntityID, ContactID);
}

void clsDomicilio::Write(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID) {
    const int32_t before = AddressDetailID;
    const qint64 versionBefore = RowVersion;
    try {
        corvane::DataLayer& dl = context.Data();
        corvane::TransactionScope tx(dl);
        corvane::RecordsetPtr rs;
        corvane::RecordsetHandBack handBack(dl, rs);  // also when a step below fails
        const bool stored = AddressDetailID > 0;
        if (stored) {
            if (storedAlike(dl, *this, BusinessEntityID, ContactID)) return;  // nothing to write
            RowVersion = corvane::ClaimAddressForWrite(dl, AddressDetailID, RowVersion);
            rs = dl.GetRecordset(
                "SELECT * FROM [orgAddressDetail] WHERE [AddressDetailID] = " + QString::number(AddressDetailID), false);
            // A place named anew is coded anew: a stored code never stays under another place.
            if (!rs->Eof()) TakeCodes(*this, corvane::AddressCatalogue::CodedPlaces(
                                                 dl, corvane::AddressCatalogue::ReadPlaces(*rs), PlacesOf(*this)));
        } else {
            rs = dl.GetRecordset("SELECT * FROM [orgAddressDetail] WHERE [AddressDetailID] is Null", false);
            rs->AddNew();
            RowVersion = 0;
        }
        // A stored row takes only the columns that differ: what the clerk changed (and the
        // codes of a place named anew), not the rest written over again.
        const auto put = [&](const char* column, const Variant& value) {
            if (stored && !rs->Eof()) {
                const Variant before = rs->Value(column);
                if (value.isNull() ? before.isNull() : !before.isNull() && sameText(before, value.text())) return;
            }
            rs->Fields(column) = value;
        };
        for (const AddressDetailColumn& c : AddressDetailTextColumns())
            if (QLatin1String(c.column) != QLatin1String("ZipCode")) put(c.column, TextOrNull(this->*c.field));
        // The country as its CountryID and its SAT code, whichever window wrote it (an
        // address without a country leaves a code stored by another writer as it is).
        put("CountryID", Variant(CountryID));
        if (CountryID > 0 || Build == AddressBuild::Estrava) put("CountryCode", TextOrNull(CountryCodeOf(dl, CountryID)));
        put("ZipCode", TextOrNull(CodigoPostal));
        WriteDeletion(*this, *rs);
        rs->Update();
        AddressDetailID = rs->Value("AddressDetailID").toLong();
        dl.Dispose(rs);

        // A stored address keeps its links (their owner, type and main mark are the owners'
        // windows' to set): the owner's own takes only a new name, or the deletion. A new one,
        // or one the owner has no link to, gets the owner's link, main only when the owner has
        // no other (an empty name stays empty text).
        if (stored) rs = ownerLink(dl, AddressDetailID, BusinessEntityID, ContactID, false);
        if (!stored || rs->Eof()) {
            if (rs) dl.Dispose(rs);
            AddOwnerLink(dl, AddressDetailID, BusinessEntityID, ContactID, 1, Variant(Nombre));
            if (IsDeleted() || DeletedBy != 0) {
                rs = ownerLink(dl, AddressDetailID, BusinessEntityID, ContactID, false);
                if (!rs->Eof()) {
                    WriteDeletion(*this, *rs);
                    rs->Update();
                }
                dl.Dispose(rs);
            }
        } else {
            if (rs->Value("AddressName").text() != Nombre) rs->Fields("AddressName") = Variant(Nombre);
            WriteDeletion(*this, *rs);
            rs->Update();
            dl.Dispose(rs);
        }
        tx.Commit();
    } catch (...) {  // the rows were rolled back
        AddressDetailID = before;
        RowVersion = versionBefore;
        throw;
    }
}

bool clsDomicilio::SearchAddressDetailID(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID) {
    try {
        QString sql =
            "SELECT orgAddressDetail.AddressDetailID"
            " FROM orgAddressDetail INNER JOIN orgAddress ON orgAddressDetail.AddressDetailID = orgAddress.AddressDetailID"
            " WHERE orgAddress.DeletedOn Is Null AND orgAddressDetail.DeletedOn Is Null ";
        corvane::Params params;
        if (ContactID > 0) sql += " AND orgAddress.ContactID=" + QString::number(ContactID);
        if (BusinessEntityID > 0) sql += " AND orgAddress.BusinessEntityID=" + QString::number(BusinessEntityID);
        // The values come from imported CFDI and workbooks: bound, never spliced in.
        const std::pair<const char*, const QString*> compared[] = {
            {"Street", &Calle},         {"ExtNumber", &NumeroExterior}, {"IntNumber", &NumeroInterior},
            {"StateProvince", &Estado}, {"StateProvinceCode", &EstadoCode}, {"City", &Colonia},
            {"CityCode", &ColoniaCode}, {"ZipCode", &CodigoPostal},     {"Municipality", &Municipio},
            {"MunicipalityCode", &MunicipioCode}, {"Region", &Localidad}, {"ProvinceCode", &LocalidadCode},
        };
        for (const auto& [column, value] : compared) {
            if (value->isEmpty()) continue;
            sql += " AND orgAddressDetail." + QLatin1String(column) + "=?";
            params.emplace_back(*value);
        }
        if (CountryID != 0) {
            sql += " AND orgAddressDetail.CountryID=?";
            params.emplace_back(CountryID);
        }
        const Variant found = context.Data().ExecuteScalar(sql, params);
        const int32_t id = found.toLong();  // no match (Null) fails here and changes nothing
        // The row found is the row read: a later save writes it at the version it has now.
        RowVersion = corvane::StoredAddressVersion(context.Data(), id);
        AddressDetailID = id;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace transport
