#include "AddressRows.h"

#include <QSet>
#include <QStringList>
#include <tuple>
#include <utility>

#include "AddressVersions.h"
#include "BoxService.h"
#include "PartyNames.h"

namespace transport {

namespace {
// Mexico's states are coded by the address editor from their list, with the
// municipalities and localities inside them.
constexpr int32_t kMexicoCountryID = 412;
}  // namespace

using corvane::Variant;

const std::vector<AddressDetailColumn>& AddressDetailTextColumns() {
    static const std::vector<AddressDetailColumn> columns = {
        {"Street", &clsDomicilio::Calle},
        {"ExtNumber", &clsDomicilio::NumeroExterior},
        {"IntNumber", &clsDomicilio::NumeroInterior},
        {"City", &clsDomicilio::Colonia},
        {"CityCode", &clsDomicilio::ColoniaCode},
        {"Region", &clsDomicilio::Localidad},
        {"ProvinceCode", &clsDomicilio::LocalidadCode},
        {"Comments", &clsDomicilio::Referencia},
        {"Municipality", &clsDomicilio::Municipio},
        {"MunicipalityCode", &clsDomicilio::MunicipioCode},
        {"StateProvince", &clsDomicilio::Estado},
        {"StateProvinceCode", &clsDomicilio::EstadoCode},
        {"ZipCode", &clsDomicilio::CodigoPostal},
    };
    return columns;
}

QString CountryCodeOf(corvane::DataLayer& dl, int32_t CountryID) {
    return dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {Variant(CountryID)}).text();
}

QString StateCodeOf(corvane::DataLayer& dl, int32_t CountryID, const QString& state) {
    const QString typed = state.trimmed();
    if (typed.isEmpty()) return QString();
    return dl.Dlookup("StateCode", "engRefCountryAddress", "CountryID=? AND (State=? OR StateCode=?)",
                      {Variant(CountryID), Variant(typed), Variant(typed.toUpper())})
        .text();
}

namespace {
const QString kPackMark = QStringLiteral("domicilio");
}  // namespace

QString PackAddress(const clsDomicilio& a) {
    QStringList out{kPackMark, a.Nombre, QString::number(a.AddressDetailID), QString::number(a.CountryID), a.CountryCode};
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) out << a.*c.field;
    return out.join(QChar(0x1f));
}

clsDomicilio UnpackAddress(const QString& packed) {
    clsDomicilio a;
    const QStringList in = packed.split(QChar(0x1f));
    const auto& columns = AddressDetailTextColumns();
    if (in.size() != 5 + static_cast<qsizetype>(columns.size()) || in.first() != kPackMark) return a;
    a.Nombre = in[1];
    a.AddressDetailID = in[2].toInt();
    a.CountryID = in[3].toInt();
    a.CountryCode = in[4];
    for (size_t i = 0; i < columns.size(); ++i) a.*columns[i].field = in[5 + static_cast<qsizetype>(i)];
    return a;
}

QString StoredStateCode(corvane::DataLayer& dl, int32_t CountryID, const QString& storedCode, const QString& storedState) {
    if (!storedCode.isEmpty() || storedState.isEmpty() || CountryID <= 0 || CountryID == kMexicoCountryID)
        return storedCode;
    return StateCodeOf(dl, CountryID, storedState);
}

Variant TextOrNull(const QString& text) { return text.isEmpty() ? Variant::Null() : Variant(text); }

corvane::AddressPlaces PlacesOf(const clsDomicilio& a) {
    return {a.Estado, a.EstadoCode, a.Municipio, a.MunicipioCode, a.Localidad, a.LocalidadCode, a.Colonia, a.ColoniaCode,
            a.CodigoPostal};
}

void TakeCodes(clsDomicilio& a, const corvane::AddressPlaces& places) {
    a.EstadoCode = places.estadoCode;
    a.MunicipioCode = places.municipioCode;
    a.LocalidadCode = places.localidadCode;
    a.ColoniaCode = places.coloniaCode;
}

void SettlePlaces(clsDomicilio& a) {
    // An address without a known country is stored as Mexico's (CrearDireccion).
    const bool mexico = a.CountryID == kMexicoCountryID || a.CountryID == 0;
    using corvane::AddressCatalogue::Place;
    const std::tuple<Place, QString clsDomicilio::*, QString clsDomicilio::*> places[] = {
        {Place::Colonia, &clsDomicilio::Colonia, &clsDomicilio::ColoniaCode},
        {Place::Localidad, &clsDomicilio::Localidad, &clsDomicilio::LocalidadCode},
        {Place::Municipio, &clsDomicilio::Municipio, &clsDomicilio::MunicipioCode},
    };
    for (const auto& [place, nameField, codeField] : places) {
        QString& name = a.*nameField;
        QString& code = a.*codeField;
        if (code.isEmpty() ||
            corvane::AddressCatalogue::FormOf(mexico, place, code) == corvane::AddressCatalogue::PlaceForm::Key)
            continue;
        if (!name.isEmpty() && name != code) continue;
        name = code;
        if (mexico) code.clear();
    }
}

bool TypedAddressColumn(const AddressDetailColumn& column) {
    const QLatin1StringView name(column.column);
    return !name.endsWith(QLatin1String("Code")) || name == QLatin1String("ZipCode");
}

QString AddressTexts(const clsDomicilio& a) {
    QStringList out{QString::number(a.AddressDetailID), a.Nombre, QString::number(a.CountryID), a.IsDeleted() ? "-" : ""};
    for (const AddressDetailColumn& c : AddressDetailTextColumns())
        if (TypedAddressColumn(c)) out << a.*c.field;
    return out.join(QChar(0x1f));
}

void ReadAddressDetail(ModuleContext& context, clsDomicilio& address, corvane::Recordset& rs) {
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) address.*c.field = rs.Value(c.column).text();
    // A row stored without a country reads as none rather than stopping the reader.
    address.CountryID = context.Engine()->getValue(rs.Value("CountryID")).toLong();
    address.CountryCode = rs.Value("CountryCode").text();
    // Rows stored before every writer kept the codes: the catalogues say what they are.
    corvane::DataLayer& dl = context.Data();
    if (address.CountryCode.isEmpty() && address.CountryID > 0) address.CountryCode = CountryCodeOf(dl, address.CountryID);
    address.EstadoCode = StoredStateCode(dl, address.CountryID, address.EstadoCode, address.Estado);
    address.RowVersion = rs.HasField("RowVersion") ? static_cast<qint64>(rs.Value("RowVersion").toDouble()) : 0;
}

void WriteAddressName(ModuleContext& context, clsDomicilio& address, int32_t AddressDetailID, int32_t BusinessEntityID,
                      int32_t ContactID) {
    if (address.Nombre.isEmpty() || AddressDetailID <= 0) return;
    corvane::DataLayer& dl = context.Data();
    // Bound, so that one statement serves every address a run of waybills names.
    QString criteria = QStringLiteral("DeletedOn is Null AND AddressDetailID=?");
    std::vector<Variant> params{Variant(AddressDetailID)};
    if (BusinessEntityID > 0) {
        criteria += QStringLiteral(" AND BusinessEntityID=?");
        params.push_back(Variant(BusinessEntityID));
    }
    if (ContactID > 0) {
        criteria += QStringLiteral(" AND ContactID=?");
        params.push_back(Variant(ContactID));
    }
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddress WHERE " + criteria, false, params);
    corvane::RecordsetHandBack handBack(dl, rs);  // also when the check below refuses
    if (rs->Eof() || rs->Value("AddressName").text() == address.Nombre) return;
    address.RowVersion = corvane::ClaimAddressForWrite(dl, AddressDetailID, address.RowVersion);
    rs->Fields("AddressName") = Variant(address.Nombre);
    rs->Update();
}

namespace {

// The owner's live links (the company's, else the contact's), as a condition and its value.
std::pair<QString, Variant> ownerCondition(int32_t BusinessEntityID, int32_t ContactID) {
    if (BusinessEntityID > 0) return {QStringLiteral("a.BusinessEntityID=?"), Variant(BusinessEntityID)};
    return {QStringLiteral("a.ContactID=?"), Variant(ContactID)};
}

const QString kLiveLinks = QStringLiteral(
    "FROM orgAddress a INNER JOIN orgAddressDetail d ON d.AddressDetailID=a.AddressDetailID WHERE a.DeletedOn is Null "
    "AND d.DeletedOn is Null AND ");

}  // namespace

bool SaysAPlace(const clsDomicilio& a) {
    for (const AddressDetailColumn& c : AddressDetailTextColumns())
        if (!(a.*c.field).trimmed().isEmpty()) return true;
    return false;
}

void AddOwnerLink(corvane::DataLayer& dl, int32_t detailId, int32_t BusinessEntityID, std::optional<int32_t> ContactID,
                  int32_t AddressTypeID, const Variant& name) {
    // The owner's first address is its main one; a later one is another address of it.
    bool hasMain = false;
    if (BusinessEntityID > 0 || ContactID.value_or(0) > 0) {
        const auto [owner, id] = ownerCondition(BusinessEntityID, ContactID.value_or(0));
        hasMain = !dl.ExecuteScalar("SELECT 1 " + kLiveLinks + owner + " AND IFNULL(a.IsMainAddress, 0)<>0 LIMIT 1", {id})
                       .isNull();
    }
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddress WHERE AddressID is Null", false);
    corvane::RecordsetHandBack handBack(dl, rs);  // also when a step below fails
    rs->AddNew();
    // A contact's own address has no entity: Null there, as the contact window writes it.
    const bool contactsOwn = BusinessEntityID == 0 && ContactID.value_or(0) > 0;
    rs->Fields("BusinessEntityID") = contactsOwn ? Variant::Null() : Variant(BusinessEntityID);
    if (ContactID) rs->Fields("ContactID") = Variant(*ContactID);
    rs->Fields("AddressDetailID") = Variant(detailId);
    rs->Fields("AddressTypeID") = Variant(AddressTypeID);
    rs->Fields("IsMainAddress") = Variant(!hasMain);
    rs->Fields("AddressName") = name;
    rs->Update();
}

QString AddressNameApart(corvane::DataLayer& dl, int32_t BusinessEntityID, int32_t ContactID, const QString& name) {
    if (name.isEmpty() || (BusinessEntityID <= 0 && ContactID <= 0)) return name;
    const auto [owner, id] = ownerCondition(BusinessEntityID, ContactID);
    // Only the owner's names of this name and those made apart of it, through the key's
    // index: reading every name of the owner for each new address grew with their square.
    corvane::KeyNames(dl, corvane::kAddressNames, QString(owner).remove(QStringLiteral("a.")), {id});
    const auto [low, high] = corvane::KeysOfNameOrApart(corvane::NameKey(name));
    QSet<QString> taken;
    corvane::RecordsetPtr rs = dl.ReadRecordset(
        "SELECT a.AddressName " + kLiveLinks + owner + " AND a.AddressNameKey>=? AND a.AddressNameKey<?",
        {id, Variant(low), Variant(high)});
    corvane::RecordsetHandBack handBack(dl, rs);
    for (; !rs->Eof(); rs->MoveNext()) taken.insert(corvane::NameKey(rs->Fields(0).Value().text()));
    QString apart = name;
    for (int n = 2; taken.contains(corvane::NameKey(apart)); ++n) apart = QStringLiteral("%1 (%2)").arg(name).arg(n);
    return apart;
}

bool NameOrApart(const QString& name, const QString& base) {
    const QString key = corvane::NameKey(name), baseKey = corvane::NameKey(base);
    if (key == baseKey) return true;
    if (!key.startsWith(baseKey + QStringLiteral(" (")) || !key.endsWith(QLatin1Char(')'))) return false;
    bool number = false;
    key.mid(baseKey.size() + 2, key.size() - baseKey.size() - 3).toInt(&number);
    return number;
}

int32_t InsertAddressDetailRow(ModuleContext& context, const clsDomicilio& given) {
    corvane::DataLayer& dl = context.Data();
    clsDomicilio address = given;
    SettlePlaces(address);
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID is Null", false);
    corvane::RecordsetHandBack handBack(dl, rs);  // also when a step below fails
    rs->AddNew();
    // The postal code is one of the text columns: "01000" stays text, an empty one is Null.
    for (const AddressDetailColumn& c : AddressDetailTextColumns()) rs->Fields(c.column) = TextOrNull(address.*c.field);
    rs->Fields("CountryID") = Variant(address.CountryID);
    rs->Fields("CountryCode") =
        TextOrNull(address.CountryCode.isEmpty() ? CountryCodeOf(dl, address.CountryID) : address.CountryCode);
    rs->Update();
    return rs->Value("AddressDetailID").toLong();
}

int32_t InsertMainAddressRows(ModuleContext& context, const clsDomicilio& address, int32_t BusinessEntityID,
                              std::optional<int32_t> ContactID) {
    const int32_t id = InsertAddressDetailRow(context, address);
    AddOwnerLink(context.Data(), id, BusinessEntityID, ContactID, 1, TextOrNull(address.Nombre));
    return id;
}

int32_t CrearDireccion(ModuleContext& context, clsDomicilio& address, int32_t BusinessEntityID, int32_t ContactID) {
    return corvane::Guarded("CrearDireccion", int32_t(0), [&]() -> int32_t {
        corvane::DataLayer& dl = context.Data();
        corvane::TransactionScope tx(dl);
        corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID is Null", false);
        corvane::RecordsetHandBack handBack(dl, rs);  // also when a step below fails
        rs->AddNew();
        if (address.CountryID == 0) address.CountryID = 412;
        // The code follows the country; "MEX" only when the catalogue has none for it.
        if (address.CountryCode.isEmpty())
            address.CountryCode =
                dl.Dlookup("ISO3", "engRefCountry", "CountryID=" + QString::number(address.CountryID)).text();
        if (address.CountryCode.isEmpty()) address.CountryCode = "MEX";
        SettlePlaces(address);
        rs->Fields("CountryID") = Variant(address.CountryID);
        rs->Fields("CountryCode") = Variant(address.CountryCode);
        rs->Fields("Street") = TextOrNull(address.Calle);
        rs->Fields("ExtNumber") = TextOrNull(address.NumeroExterior);
        rs->Fields("IntNumber") = TextOrNull(address.NumeroInterior);
        rs->Fields("StateProvince") = TextOrNull(address.Estado);
        rs->Fields("StateProvinceCode") = TextOrNull(address.EstadoCode);
        rs->Fields("City") = TextOrNull(address.Colonia);
        rs->Fields("CityCode") = TextOrNull(address.ColoniaCode);
        rs->Fields("ZipCode") = TextOrNull(address.CodigoPostal);
        rs->Fields("Municipality") = TextOrNull(address.Municipio);
        rs->Fields("MunicipalityCode") = TextOrNull(address.MunicipioCode);
        rs->Fields("Region") = TextOrNull(address.Localidad);
        rs->Fields("ProvinceCode") = TextOrNull(address.LocalidadCode);
        rs->Fields("Comments") = TextOrNull(address.Referencia);
        rs->Update();
        const int32_t id = rs->Value("AddressDetailID").toLong();
        dl.Dispose(rs);

        // A name the owner gives another address already is made apart ("Bodega Juarez (2)").
        address.Nombre = AddressNameApart(dl, BusinessEntityID, ContactID, address.Nombre);
        AddOwnerLink(dl, id, BusinessEntityID, ContactID, 2, TextOrNull(address.Nombre));
        tx.Commit();
        return id;
    });
}

bool SetDomicilio(ModuleContext& context, clsDomicilio& address, int32_t CountryID, int32_t AddressDetailID) {
    return corvane::GuardedRun("SetDomicilio", [&] {
        corvane::DataLayer& dl = context.Data();
        const QString country = "CountryID=" + QString::number(CountryID);
        address.CountryID = CountryID;
        address.Pais = dl.Dlookup("CountryName", "engRefCountry", country).text();
        address.CountryCode = dl.Dlookup("ISO3", "engRefCountry", country).text();
        if (AddressDetailID < 1) return;

        // Bound: one prepared statement serves every address read, not one prepared for each.
        corvane::RecordsetPtr rs =
            dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(AddressDetailID)});
        corvane::RecordsetHandBack handBack(dl, rs);  // also when a step below fails
        if (rs->Eof()) return;
        // The row as stored, and nothing written: a reader ("Crear traslado", an import) that
        // moved the shared row's version would refuse the save of every window open on it. A
        // code is completed only where a clerk edits the address (AddressPlaces.h): a place
        // named without its code keeps none, and the check before stamping names it.
        address.AddressDetailID = AddressDetailID;
        address.RowVersion = rs->HasField("RowVersion") ? static_cast<qint64>(rs->Value("RowVersion").toDouble()) : 0;
        for (const AddressDetailColumn& c : AddressDetailTextColumns()) address.*c.field = rs->Value(c.column).text();
        // A foreign row stored without its state's code reads with it, as every reader reads it.
        const int32_t stored = context.Engine()->getValue(rs->Value("CountryID")).toLong();
        address.EstadoCode = StoredStateCode(dl, stored, address.EstadoCode, address.Estado);
    });
}

}  // namespace transport
