#include "clsDomicilio.h"

#include <QStringList>

#include "AddressRows.h"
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

}  // namespace

Variant clsDomicilio::Value(const Variant& colIndex) const { return GetValue(*this, ValueFields(), colIndex); }

void clsDomicilio::SetValue(const Variant& colIndex, const Variant& value) {
    LetValue(*this, ValueFields(), colIndex, value);
}

bool clsDomicilio::Save(ModuleContext& context, int32_t BusinessEntityID, int32_t ContactID) {
    const int32_t before = AddressDetailID;
    const bool ok = corvane::GuardedRun("Domicilio.Save", [&] {
        corvane::DataLayer& dl = context.Data();
        corvane::TransactionScope tx(dl);
        corvane::RecordsetPtr rs;
        if (AddressDetailID > 0) {
            rs = dl.GetRecordset(
                "SELECT * FROM [orgAddressDetail] WHERE [AddressDetailID] = " + QString::number(AddressDetailID), false);
        } else {
            rs = dl.GetRecordset("SELECT * FROM [orgAddressDetail] WHERE [AddressDetailID] is Null", false);
            rs->AddNew();
        }
        for (const AddressDetailColumn& c : AddressDetailTextColumns())
            if (QLatin1String(c.column) != QLatin1String("ZipCode")) rs->Fields(c.column) = TextOrNull(this->*c.field);
        rs->Fields("CountryID") = Variant(CountryID);
        if (Build == AddressBuild::Estrava)
            rs->Fields("CountryCode") =
                dl.Dlookup("ISO3", "engRefCountry", "CountryID=" + QString::number(CountryID));
        rs->Fields("ZipCode") = TextOrNull(CodigoPostal);
        WriteDeletion(*this, *rs);
        rs->Update();
        AddressDetailID = rs->Value("AddressDetailID").toLong();
        dl.Dispose(rs);

        rs = dl.GetRecordset("SELECT * FROM [orgAddress] WHERE [AddressDetailID]=" + QString::number(AddressDetailID),
                             false);
        if (rs->Eof()) rs->AddNew();
        rs->Fields("BusinessEntityID") = Variant(BusinessEntityID);
        rs->Fields("ContactID") = Variant(ContactID);
        rs->Fields("AddressDetailID") = Variant(AddressDetailID);
        rs->Fields("AddressTypeID") = Variant(int32_t(1));
        rs->Fields("AddressName") = Variant(Nombre);  // an empty name stays empty text
        rs->Fields("IsMainAddress") = Variant(true);
        WriteDeletion(*this, *rs);
        rs->Update();
        dl.Dispose(rs);
        tx.Commit();
    });
    if (!ok) AddressDetailID = before;  // the rows were rolled back
    return ok;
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
        AddressDetailID = found.toLong();  // no match (Null) fails here and changes nothing
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace transport
