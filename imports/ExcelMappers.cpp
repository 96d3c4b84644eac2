#include "ExcelMappers.h"

#include <variant>
#include <vector>

#include "AddressPlaces.h"
#include "ExcelValues.h"
#include "ExcelWorkbook.h"
#include "InputRules.h"
#include "LiveProducts.h"
#include "ModuleEngine.h"
#include "ShownText.h"
#include "clsAutotransporte.h"
#include "clsCartaPorte.h"
#include "clsTransporteMaritimo.h"

namespace transport::excel {

namespace {

using corvane::Variant;

// One line of a mapper table: the field (origin and destination may name it apart),
// how its text converts, and the member it sets.
template <class T>
struct Mapping {
    const char* field;
    Conv conv;
    std::variant<QString T::*, double T::*, int32_t T::*> member;
    const char* message = nullptr;
    const char* destinoField = nullptr;  // the destination's field name, when it differs
};

// How a mapper table's fields take a record: each row sets its own item (a goods line, a
// location), or the waybill has them once (its vehicle): then a row fills what is empty.
enum class Fill { Each, Once };

template <class T>
void Apply(ExcelRun& run, const QString& section, const QString& group, T& target, const std::vector<Mapping<T>>& table,
           bool destino = false, Fill fill = Fill::Each) {
    // The table's fields are the same for every record: looked up once a run.
    std::vector<const FieldInfo*>& fields = run.TableFields(&table, section, group, destino);
    if (fields.empty())
        for (const Mapping<T>& m : table)
            fields.push_back(
                &run.Field(section, group, QString::fromUtf8(destino && m.destinoField ? m.destinoField : m.field)));
    for (size_t i = 0; i < table.size(); ++i) {
        const Mapping<T>& m = table[i];
        const FieldInfo& f = *fields[i];
        const bool text = std::holds_alternative<QString T::*>(m.member);
        // A text the row fills is the one Fills read (the conversion gives the same again).
        QString filled;
        if (fill == Fill::Once && !run.Fills(f, text ? m.conv : Conv::Text, &filled)) continue;
        if (auto p = std::get_if<QString T::*>(&m.member))
            target.*(*p) = fill == Fill::Once ? std::move(filled) : run.Value(f, m.conv, m.message);
        else if (auto d = std::get_if<double T::*>(&m.member)) target.*(*d) = run.Number(f);
        else target.*(std::get<int32_t T::*>(m.member)) = run.Whole(f);
    }
}

// --- Locations
const std::vector<Mapping<clsUbicacion>>& ubicacionTable() {
    static const std::vector<Mapping<clsUbicacion>> t = {
        {"Nombre Ubicacion", Conv::Text, &clsUbicacion::UbicacionNombre},
        {"Nombre Remitente", Conv::Text, &clsUbicacion::NombreRemitenteDestinatario, nullptr, "Nombre Destinatario"},
        {"RFC Remitente", Conv::Rfc, &clsUbicacion::RFCRemitenteDestinatario, nullptr, "RFC Destinatario"},
        {"NavegacionTrafico", Conv::Text, &clsUbicacion::NavegacionTrafico},
    };
    return t;
}
const std::vector<Mapping<clsDomicilio>>& domicilioUbicacionTable() {
    static const std::vector<Mapping<clsDomicilio>> t = {
        {"Calle", Conv::Text, &clsDomicilio::Calle},
        {"NumeroExterior", Conv::Text, &clsDomicilio::NumeroExterior},
        {"NumeroInterior", Conv::Text, &clsDomicilio::NumeroInterior},
        {"Colonia", Conv::Code, &clsDomicilio::ColoniaCode},
        {"Localidad", Conv::Code, &clsDomicilio::LocalidadCode},
        {"Municipio", Conv::Code, &clsDomicilio::MunicipioCode},
        {"Referencia", Conv::Text, &clsDomicilio::Referencia},
        {"Pais", Conv::Key, &clsDomicilio::CountryCode},
        {"Estado", Conv::Text, &clsDomicilio::EstadoCode},
        {"CP", Conv::PostalCode, &clsDomicilio::CodigoPostal},
    };
    return t;
}

// The date of a location with its hour, seconds as the cell states them; without an hour,
// the date cell's own time.
// A date or an hour that does not read fails the waybill, naming its cell. A number is a
// date serial only in a number cell (in the workbook's date system): digits written as
// text ("050324") are no date the sheet shows.
QDateTime fechaHora(const ExcelRun& run, const FieldInfo& fechaField, const FieldInfo& horaField) {
    const QString& fecha = run.DateValue(fechaField);
    const QString& hora = run.DateValue(horaField);
    QDateTime read;
    double serial = 0;
    if (corvane::ParseNumber(fecha, &serial)) {
        if (!run.record.CellAt(fechaField.column).number)
            run.Fail(fechaField, fecha, QStringLiteral("no es una fecha: son dígitos escritos como texto; escriba la fecha como dd/mm/aaaa"));
        if (!ReadDateText(NumberText(run.date1904 ? serial + kDays1904 : serial), &read))
            run.Fail(fechaField, fecha, QStringLiteral("no es una fecha"));
    } else if (!ReadDateText(fecha, &read)) {
        run.Fail(fechaField, fecha, QStringLiteral("no es una fecha"));
    }
    // Without an hour, the date cell's own time counts (midnight for a date alone).
    QTime time = read.time();
    if (!hora.isEmpty() && !ReadTimeText(hora, &time)) run.Fail(horaField, hora, QStringLiteral("no es una hora"));
    return corvane::CivilDateTime(read.date(), QTime(time.hour(), time.minute(), time.second()));
}

// --- Goods
const std::vector<Mapping<clsMercancia>>& mercanciaTable() {
    static const std::vector<Mapping<clsMercancia>> t = {
        {"Cantidad", Conv::Number, &clsMercancia::Cantidad},
        {"ID Producto", Conv::Whole, &clsMercancia::ProductID},
        {"SKU/Clave", Conv::Text, &clsMercancia::ProductKey},
        {"Descripcion", Conv::Text, &clsMercancia::Descripcion},
        {"PesoEnKg", Conv::Number, &clsMercancia::PesoEnKg},
        {"Unidad", Conv::Text, &clsMercancia::Unidad},
        {"BienesTransp", Conv::Key, &clsMercancia::BienesTransp},
        {"ClaveUnidad", Conv::Key, &clsMercancia::ClaveUnidad},
        {"MaterialPeligroso", Conv::SiNo, &clsMercancia::MaterialPeligroso},
        {"CveMaterialPeligroso", Conv::Key, &clsMercancia::CveMaterialPeligroso},
        {"Embalaje", Conv::Key, &clsMercancia::Embalaje},
        {"DescripEmbalaje", Conv::Text, &clsMercancia::DescripEmbalaje},
        {"Dimensiones", Conv::Text, &clsMercancia::Dimensiones},
        {"Moneda", Conv::Key, &clsMercancia::Moneda},
        {"FraccionArancelaria", Conv::Key, &clsMercancia::FraccionArancelaria},
        {"UUIDComercioExt", Conv::Text, &clsMercancia::UUIDComercioExt},
        {"ValorMercancia", Conv::Number, &clsMercancia::ValorMercancia},
    };
    return t;
}
const std::vector<Mapping<clsDetalleMercancia>>& detalleTable() {
    static const std::vector<Mapping<clsDetalleMercancia>> t = {
        {"UnidadPesoMerc", Conv::Key, &clsDetalleMercancia::UnidadPesoMerc},
        {"PesoBruto", Conv::Number, &clsDetalleMercancia::PesoBruto},
        {"PesoNeto", Conv::Number, &clsDetalleMercancia::PesoNeto},
        {"NumPiezas", Conv::Whole, &clsDetalleMercancia::NumPiezas},
    };
    return t;
}

// --- Road
const std::vector<Mapping<clsAutotransporte>>& autotransporteTable() {
    static const std::vector<Mapping<clsAutotransporte>> t = {
        {"Nombre", Conv::Text, &clsAutotransporte::NombreVehiculo},
        {"PermSCT", Conv::Key, &clsAutotransporte::PermSCT},
        {"NumPermisoSCT", Conv::Text, &clsAutotransporte::NumPermisoSCT},
    };
    return t;
}
const std::vector<Mapping<clsIdentificacionVehicular>>& identificacionTable() {
    static const std::vector<Mapping<clsIdentificacionVehicular>> t = {
        {"ConfigVehicular", Conv::Key, &clsIdentificacionVehicular::ConfigVehicular},
        {"PlacaVM", Conv::Text, &clsIdentificacionVehicular::PlacaVM},
        {"AnioModeloVM", Conv::Text, &clsIdentificacionVehicular::AnioModeloVM},
    };
    return t;
}
const std::vector<Mapping<clsSeguros>>& segurosTable() {
    static const std::vector<Mapping<clsSeguros>> t = {
        {"AseguraRespCivil", Conv::Text, &clsSeguros::AseguraRespCivil},
        {"PolizaRespCivil", Conv::Text, &clsSeguros::PolizaRespCivil},
        {"AseguraMedAmbiente", Conv::Text, &clsSeguros::AseguraMedAmbiente},
        {"PolizaMedAmbiente", Conv::Text, &clsSeguros::PolizaMedAmbiente},
        {"AseguraCarga", Conv::Text, &clsSeguros::AseguraCarga},
        {"PolizaCarga", Conv::Text, &clsSeguros::PolizaCarga},
        {"PrimaSeguro", Conv::Number, &clsSeguros::PrimaSeguro},
    };
    return t;
}
const std::vector<Mapping<clsRemolque>>& remolqueTable() {
    static const std::vector<Mapping<clsRemolque>> t = {
        {"Nombre", Conv::Text, &clsRemolque::Nombre},
        {"SubTipoRem", Conv::Key, &clsRemolque::SubTipoRem},
        {"Placa", Conv::Text, &clsRemolque::Placa},
    };
    return t;
}

// --- Sea
const std::vector<Mapping<clsTransporteMaritimo>>& maritimoTable() {
    // "Nombre" only opens the step; the vessel's name is "NombreEmbarc".
    static const std::vector<Mapping<clsTransporteMaritimo>> t = {
        {"PermSCT", Conv::Key, &clsTransporteMaritimo::PermSCT},
        {"NumPermisoSCT", Conv::Text, &clsTransporteMaritimo::NumPermisoSCT},
        {"NombreAseg", Conv::Text, &clsTransporteMaritimo::NombreAseg},
        {"NumPolizaSeguro", Conv::Text, &clsTransporteMaritimo::NumPolizaSeguro},
        {"TipoEmbarcacion", Conv::Key, &clsTransporteMaritimo::TipoEmbarcacion},
        {"Matricula", Conv::Text, &clsTransporteMaritimo::Matricula},
        {"NumeroOMI", Conv::Text, &clsTransporteMaritimo::NumeroOMI},
        {"AnioEmbarcacion", Conv::Whole, &clsTransporteMaritimo::AnioEmbarcacion},
        {"NacionalidadEmbarc", Conv::Key, &clsTransporteMaritimo::NacionalidadEmbarc},
        {"NombreEmbarc", Conv::Text, &clsTransporteMaritimo::NombreEmbarc},
        {"UnidadesDeArqBruto", Conv::Number, &clsTransporteMaritimo::UnidadesDeArqBruto},
        {"TipoCarga", Conv::Key, &clsTransporteMaritimo::TipoCarga},
        {"NumCertITC", Conv::Text, &clsTransporteMaritimo::NumCertITC},
        {"Eslora", Conv::Number, &clsTransporteMaritimo::Eslora},
        {"Manga", Conv::Number, &clsTransporteMaritimo::Manga},
        {"Calado", Conv::Number, &clsTransporteMaritimo::Calado},
        {"LineaNaviera", Conv::Text, &clsTransporteMaritimo::LineaNaviera},
        {"NombreAgenteNaviero", Conv::Text, &clsTransporteMaritimo::NombreAgenteNaviero},
        {"NumAutorizacionNaviero", Conv::Text, &clsTransporteMaritimo::NumAutorizacionNaviero},
        {"NumViaje", Conv::Text, &clsTransporteMaritimo::NumViaje},
        {"NumConocEmbarc", Conv::Text, &clsTransporteMaritimo::NumConocEmbarc},
    };
    return t;
}
const std::vector<Mapping<clsContenedor>>& contenedorTable() {
    static const std::vector<Mapping<clsContenedor>> t = {
        {"Nombre", Conv::Text, &clsContenedor::NombreContenedor},
        {"MatriculaContenedor", Conv::Text, &clsContenedor::MatriculaContenedor},
        {"TipoContenedor", Conv::Key, &clsContenedor::TipoContenedor},
        {"NumPrecinto", Conv::Text, &clsContenedor::NumPrecinto},
    };
    return t;
}

// --- Figures
const std::vector<Mapping<clsFiguraTransporte>>& figuraTable() {
    static const std::vector<Mapping<clsFiguraTransporte>> t = {
        {"TipoFigura", Conv::Key, &clsFiguraTransporte::TipoFigura},
        {"TipoFigura", Conv::Whole, &clsFiguraTransporte::TipoFiguraID},
        {"NombreFigura", Conv::Text, &clsFiguraTransporte::NombreFigura},
        {"NumLicencia", Conv::Text, &clsFiguraTransporte::NumLicencia},
        {"RFCFigura", Conv::Rfc, &clsFiguraTransporte::RFCFigura},
    };
    return t;
}
// A figure's address places are held to the SAT's lists as a location's are, but a Mexican
// place the list gives no key for is kept as its name (placeKeys).
const std::vector<Mapping<clsDomicilio>>& domicilioFiguraTable() {
    static const std::vector<Mapping<clsDomicilio>> t = {
        {"Nombre", Conv::Text, &clsDomicilio::Nombre},
        {"Calle", Conv::Text, &clsDomicilio::Calle},
        {"NumeroExterior", Conv::Text, &clsDomicilio::NumeroExterior},
        {"NumeroInterior", Conv::Text, &clsDomicilio::NumeroInterior},
        {"Colonia", Conv::Code, &clsDomicilio::ColoniaCode},
        {"Localidad", Conv::Code, &clsDomicilio::LocalidadCode},
        {"Referencia", Conv::Text, &clsDomicilio::Referencia},
        {"Municipio", Conv::Code, &clsDomicilio::MunicipioCode},
        {"Pais", Conv::Key, &clsDomicilio::CountryCode},
        {"Estado", Conv::Text, &clsDomicilio::EstadoCode},
        {"CP", Conv::PostalCode, &clsDomicilio::CodigoPostal},
    };
    return t;
}

const QString kUbicaciones = QStringLiteral("Ubicaciones");
const QString kMercancias = QStringLiteral("Mercancias");
const QString kAutotransporte = QStringLiteral("Autotransporte");
const QString kMaritimo = QStringLiteral("TransporteMaritimo");
const QString kFigura = QStringLiteral("FiguraTransporte");
const QString kGeneral = QStringLiteral("General");

}  // namespace

namespace {

// The place cells of an address (mapped as texts into its codes: "Estado", "Municipio",
// "Localidad", "Colonia") as the SAT's lists take them. The state of a country whose states
// the SAT lists (c_Estado: Mexico, the United States and Canada) is its key: a key in any
// letter case or a state's name ("Jalisco") gives the key (JAL); elsewhere a state is a name,
// taken as written.
// A Mexican municipality, locality or colonia is its key likewise, found in the list of its
// state (the colonia: of its postal code). A location's place is its key: where the catalogue
// holds that list, a text that is neither a key nor a name of it fails the waybill naming the
// cell; where it holds none, only a key (digits) is taken, as there is no list to find a
// name's key in. A figure's place the list gives no key for (`namesKept`) is the name it is,
// kept whole (a text of digits stays a code, as every address writer takes it), for the
// diagnostics to name where the SAT wants the code. Outside Mexico the three are names, taken
// as written: digits there get no zeros.
// What the SAT's list of a place says of a text (FindListed), asked once a run for each
// text and where it lies.
const corvane::AddressCatalogue::ListedPlace& listed(ExcelRun& run, corvane::AddressCatalogue::Place place,
                                                     const QString& text, int32_t countryId, const QString& estadoCode,
                                                     const QString& codigoPostal) {
    auto key = std::make_tuple(place, text, countryId, estadoCode, codigoPostal);
    auto found = run.listedPlaces.find(key);
    if (found == run.listedPlaces.end())
        found = run.listedPlaces
                    .emplace(std::move(key), corvane::AddressCatalogue::FindListed(Data(), place, text, countryId,
                                                                                   estadoCode, codigoPostal))
                    .first;
    return found->second;
}

void placeKeys(ExcelRun& run, clsDomicilio& d, const QString& section, const QString& group, bool namesKept) {
    using corvane::AddressCatalogue::Place;
    const QString country = d.CountryCode.isEmpty() ? QStringLiteral("MEX") : d.CountryCode;
    const bool mexico = country == QLatin1String("MEX");
    const QString estado = d.EstadoCode;
    d.EstadoCode.clear();
    if (!estado.isEmpty()) {
        if (mexico || country == QLatin1String("USA") || country == QLatin1String("CAN")) {
            auto countryId = run.countryIDs.constFind(country);
            if (countryId == run.countryIDs.cend())
                countryId = run.countryIDs.insert(country, Engine()
                                                               ->DlookupValue(QStringLiteral("CountryID"),
                                                                              QStringLiteral("engRefCountry"),
                                                                              QStringLiteral("ISO3=?"), {Variant(country)})
                                                               .toLong());
            const corvane::AddressCatalogue::ListedPlace& state =
                listed(run, Place::Estado, estado, *countryId, QString(), QString());
            if (!state.key.isEmpty()) d.EstadoCode = state.key;
            else if (state.held)
                run.Fail(run.Field(section, group, QStringLiteral("Estado")), estado,
                         QStringLiteral("no es la clave ni el nombre de un estado de la lista de estados del SAT de %1")
                             .arg(country));
            else d.EstadoCode = corvane::SatKey(estado);  // no list to hold it to: a key as the SAT writes it
        } else {
            d.EstadoCode = estado;  // a name, as written (the binding names the address's state by it)
        }
    }
    const struct {
        const char* field;
        Place place;
        QString clsDomicilio::*name;
        QString clsDomicilio::*code;
        const char* lista;
    } places[] = {
        {"Municipio", Place::Municipio, &clsDomicilio::Municipio, &clsDomicilio::MunicipioCode, "municipios"},
        {"Localidad", Place::Localidad, &clsDomicilio::Localidad, &clsDomicilio::LocalidadCode, "localidades"},
        {"Colonia", Place::Colonia, &clsDomicilio::Colonia, &clsDomicilio::ColoniaCode, "colonias"},
    };
    for (const auto& p : places) {
        QString text = d.*p.code;
        d.*p.code = QString();
        if (text.isEmpty()) continue;
        const FieldInfo& f = run.Field(section, group, QString::fromLatin1(p.field));
        // Key or name by the one rule of every address writer; a key a spreadsheet read as a
        // number gets its zeros back ("14" is Municipio "014").
        const bool key =
            corvane::AddressCatalogue::FormOf(mexico, p.place, text) == corvane::AddressCatalogue::PlaceForm::Key;
        if (key) text = WithZeros(f.keyType, text);
        if (mexico) {
            const corvane::AddressCatalogue::ListedPlace& found =
                listed(run, p.place, text, 412, d.EstadoCode, d.CodigoPostal);
            if (!found.key.isEmpty()) {
                d.*p.code = found.key;
                continue;
            }
            if (!namesKept) {
                const QString where =
                    p.place == Place::Colonia
                        ? (d.CodigoPostal.isEmpty() ? QStringLiteral("de su código postal (el domicilio no lo tiene)")
                                                    : QStringLiteral("del código postal %1").arg(d.CodigoPostal))
                        : (d.EstadoCode.isEmpty() ? QStringLiteral("de su estado (el domicilio no lo tiene)")
                                                  : QStringLiteral("del estado %1").arg(d.EstadoCode));
                if (found.several)
                    run.Fail(f, text, QStringLiteral("nombra varias claves de la lista de %1 del SAT %2: escriba la clave")
                                          .arg(QLatin1String(p.lista), where));
                if (found.held)
                    run.Fail(f, text, QStringLiteral("no es una clave ni un nombre de la lista de %1 del SAT %2")
                                          .arg(QLatin1String(p.lista), where));
                if (!key)
                    run.Fail(f, text,
                             QStringLiteral("tiene que ser un código en lugar de una descripción: el catálogo no tiene la "
                                            "lista de %1 del SAT %2 con que hallar su clave")
                                 .arg(QLatin1String(p.lista), where));
            }
        }
        (key ? d.*p.code : d.*p.name) = text;
    }
}

// The parts of transport of a comma list, as the SAT's list writes their keys.
void addParts(const ExcelRun& run, clsFiguraTransporte& f, const QString& partes) {
    const QString key = FieldKey(kFigura, QStringLiteral("PartesTransporte"), QStringLiteral("ParteTransporte"));
    for (const QString& item : CommaList(partes)) {
        f.PartesTransporte()->Add(QStringLiteral("IDNew"))->ParteTransporte = run.HoldToSat(key, corvane::SatKey(item));
    }
}

QString group(const QString& section, const QString& group) { return section + QLatin1Char('|') + group + QLatin1Char('|'); }

// No product of the host has the ID: deleted ones count as none.
bool noProduct(int32_t id) { return LiveProductID(QStringLiteral("ProductID=?"), {Variant(id)}) == 0; }

}  // namespace

std::shared_ptr<clsUbicacion> MapUbicacion(ExcelRun& run, bool destino) {
    // The keys of origin [0] and destination [1], made once for the process.
    static const QString kUbicacion[] = {QStringLiteral("Ubicacion Origen"), QStringLiteral("Ubicacion Destino")},
                         kDomicilio[] = {QStringLiteral("Domicilio Origen"), QStringLiteral("Domicilio Destino")},
                         kFecha[] = {FieldKey(kUbicaciones, kUbicacion[0], QStringLiteral("Fecha Salida")),
                                     FieldKey(kUbicaciones, kUbicacion[1], QStringLiteral("Fecha Llegada"))},
                         kHora[] = {FieldKey(kUbicaciones, kUbicacion[0], QStringLiteral("Hora Salida")),
                                    FieldKey(kUbicaciones, kUbicacion[1], QStringLiteral("Hora Llegada"))},
                         kNombre[] = {FieldKey(kUbicaciones, kUbicacion[0], QStringLiteral("Nombre Ubicacion")),
                                      FieldKey(kUbicaciones, kUbicacion[1], QStringLiteral("Nombre Ubicacion"))},
                         kRemitente[] = {FieldKey(kUbicaciones, kUbicacion[0], QStringLiteral("Nombre Remitente")),
                                         FieldKey(kUbicaciones, kUbicacion[1], QStringLiteral("Nombre Destinatario"))},
                         kDistancia = FieldKey(kUbicaciones, kDomicilio[1], QStringLiteral("Distancia Recorrida"));
    const QString& ubicacion = kUbicacion[destino];
    const QString& domicilio = kDomicilio[destino];
    const char* fechaField = destino ? "Fecha Llegada" : "Fecha Salida";
    const FieldInfo& fechaInfo = run.Field(kFecha[destino]);
    const QString fecha = run.DateValue(fechaInfo);
    if (fecha.isEmpty()) {
        run.Unopened({group(kUbicaciones, ubicacion), group(kUbicaciones, domicilio)},
                     QStringLiteral("la fila no tiene '%1' (Ubicaciones / %2), sin la cual no hay %3")
                         .arg(QLatin1String(fechaField), ubicacion,
                              destino ? QStringLiteral("destino") : QStringLiteral("origen")));
        return nullptr;
    }
    auto u = run.current->Ubicaciones()->Add(QStringLiteral("IDNew"));
    u->TipoUbicacion = destino ? QStringLiteral("Destino") : QStringLiteral("Origen");
    u->TipoUbicacionID = destino ? 1 : 0;
    u->FechaHoraSalidaLlegada = fechaHora(run, fechaInfo, run.Field(kHora[destino]));
    Apply(run, kUbicaciones, ubicacion, *u, ubicacionTable(), destino);
    if (u->NombreRemitenteDestinatario.isEmpty()) {
        // The location's name stands for its sender's or receiver's, and is held to that.
        u->NombreRemitenteDestinatario =
            run.HoldToSat(run.Field(kNombre[destino]), u->UbicacionNombre, &run.Field(kRemitente[destino]));
    }
    auto d = u->Domicilio();
    Apply(run, kUbicaciones, domicilio, *d, domicilioUbicacionTable());
    placeKeys(run, *d, kUbicaciones, domicilio, false);
    u->ResidenciaFiscal = d->CountryCode.isEmpty() ? QStringLiteral("MEX") : d->CountryCode;
    if (destino) u->DistanciaRecorrida = run.Number(run.Field(kDistancia));
    return u;
}

namespace {

// A record without a quantity above zero has no goods line: refused when it describes
// goods all the same, rather than losing them in silence.
void noGoodsLine(const ExcelRun& run) {
    const QString cantidad = FieldKey(kMercancias, QStringLiteral("Mercancia"), QStringLiteral("Cantidad"));
    const int filled = run.FirstFilled(
        {group(kMercancias, QStringLiteral("Mercancia")), group(kMercancias, QStringLiteral("Pedimentos"))}, {cantidad});
    if (!filled) return;
    const QString data = QStringLiteral("la fila tiene datos de la mercancía en la columna %1 %2")
                             .arg(ColumnName(filled), run.map.headers.value(filled));
    const int column = run.map.Column(cantidad);
    if (!column)
        throw CellFailure{run.Where(filled) + QStringLiteral(": %1, pero el libro no tiene la columna 'Cantidad' "
                                                             "(Mercancias / Mercancia).")
                                                  .arg(data)};
    const QString text = run.record.Column(column);
    throw CellFailure{run.Where(column) + QStringLiteral(": %1, y %2. Escriba una cantidad mayor que cero, o deje vacíos "
                                                         "los datos de la mercancía.")
                                              .arg(text.isEmpty() ? QStringLiteral("la cantidad está vacía")
                                                                  : QStringLiteral("la cantidad %1 no es mayor que cero")
                                                                        .arg(corvane::QuotedValue(text)),
                                                   data)};
}

}  // namespace

void MapMercancia(ExcelRun& run) {
    static const QString kUnidadPeso = FieldKey(kMercancias, QStringLiteral("*"), QStringLiteral("UnidadPeso")),
                         kCantidad = FieldKey(kMercancias, QStringLiteral("Mercancia"), QStringLiteral("Cantidad")),
                         kPedimentos = FieldKey(kMercancias, QStringLiteral("Pedimentos"), QStringLiteral("*"));
    auto goods = run.current->Mercancias();
    const QString unidad = run.Value(run.Field(kUnidadPeso), Conv::Key);
    if (!unidad.isEmpty()) goods->UnidadPeso = unidad;
    if (!(run.Number(run.Field(kCantidad)) > 0)) {
        noGoodsLine(run);
        return;
    }
    if (goods->Count() >= run.limits.goodsLines)
        throw corvane::RuntimeError(1004, QStringLiteral("el documento %1 pasa de %2 mercancías, más de las que lleva un "
                                                         "transporte. No se importó nada; revise el ID de las filas.")
                                              .arg(run.currentID)
                                              .arg(run.limits.goodsLines));
    auto m = goods->Add(QStringLiteral("IDNew"));
    Apply(run, kMercancias, "Mercancia", *m, mercanciaTable());
    // The line is the product's only when the host has it.
    if (m->ProductID != 0 && noProduct(m->ProductID))
        run.Fail(FieldKey(kMercancias, QStringLiteral("Mercancia"), QStringLiteral("ID Producto")),
                 run.Text(kMercancias, "Mercancia", "ID Producto"), QStringLiteral("no es el ID de ningún producto"));
    Apply(run, kMercancias, "Mercancia", *m->DetalleMercancia(), detalleTable());
    const FieldInfo& pedimentosField = run.Field(kPedimentos);
    const QString pedimentos = run.Text(pedimentosField);
    if (pedimentos.isEmpty()) return;
    for (const QString& item : CommaList(pedimentos)) {
        m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = run.HoldToSat(pedimentosField, item);
    }
}

void MapAutotransporte(ExcelRun& run) {
    static const QString kNombre = FieldKey(kAutotransporte, kGeneral, QStringLiteral("Nombre")),
                         kPermSCT = FieldKey(kAutotransporte, kGeneral, QStringLiteral("PermSCT")),
                         kRemolque[] = {QStringLiteral("Remolque 1"), QStringLiteral("Remolque 2")},
                         kTrailerKey[] = {QStringLiteral("ID1"), QStringLiteral("ID2")},
                         kTrailerName[] = {FieldKey(kAutotransporte, kRemolque[0], QStringLiteral("Nombre")),
                                           FieldKey(kAutotransporte, kRemolque[1], QStringLiteral("Nombre"))},
                         kTrailerType[] = {FieldKey(kAutotransporte, kRemolque[0], QStringLiteral("SubTipoRem")),
                                           FieldKey(kAutotransporte, kRemolque[1], QStringLiteral("SubTipoRem"))};
    // One truck per waybill: a later row of it fills what is still empty.
    if (!run.Filled(run.Field(kNombre)) && !run.Filled(run.Field(kPermSCT)) &&
        !run.current->Autotransporte) {
        run.Unopened({kAutotransporte + QLatin1Char('|')},
                     QStringLiteral("la fila no tiene 'Nombre' ni 'PermSCT' (Autotransporte / General), ni los dio una fila "
                                    "anterior del documento"));
        return;
    }
    run.current->Autotransporte = true;
    auto road = run.current->Mercancias()->Autotransporte();
    // A row that repeats only the truck's name erases nothing.
    Apply(run, kAutotransporte, kGeneral, *road, autotransporteTable(), false, Fill::Once);
    Apply(run, kAutotransporte, "IdentificacionVehicular", *road->IdentificacionVehicular(), identificacionTable(), false,
          Fill::Once);
    Apply(run, kAutotransporte, "Seguros", *road->Seguros(), segurosTable(), false, Fill::Once);
    for (int n = 1; n <= 2; ++n) {
        const QString& remolque = kRemolque[n - 1];
        // Each group fills its own slot: "Remolque 2" is always "ID2", whatever came first.
        const QString& key = kTrailerKey[n - 1];
        auto trailer = road->Remolques()->Item(key);
        if (!trailer && !run.Filled(run.Field(kTrailerName[n - 1])) && !run.Filled(run.Field(kTrailerType[n - 1]))) {
            run.Unopened({group(kAutotransporte, remolque)},
                         QStringLiteral("la fila no tiene 'Nombre' ni 'SubTipoRem' (Autotransporte / %1), ni los dio una "
                                        "fila anterior del documento")
                             .arg(remolque));
            continue;
        }
        if (!trailer) trailer = road->Remolques()->Add(key);
        Apply(run, kAutotransporte, remolque, *trailer, remolqueTable(), false, Fill::Once);
    }
}

void MapTransporteMaritimo(ExcelRun& run) {
    static const QString kNombre = FieldKey(kMaritimo, kGeneral, QStringLiteral("Nombre")),
                         kPermSCT = FieldKey(kMaritimo, kGeneral, QStringLiteral("PermSCT"));
    if (!run.Filled(run.Field(kNombre)) && !run.Filled(run.Field(kPermSCT)) &&
        !run.current->TransporteMaritimo) {
        run.Unopened({group(kMaritimo, kGeneral)},
                     QStringLiteral("la fila no tiene 'Nombre' ni 'PermSCT' (TransporteMaritimo / General), ni los dio "
                                    "una fila anterior del documento"));
        return;
    }
    run.current->TransporteMaritimo = true;
    Apply(run, kMaritimo, kGeneral, *run.current->Mercancias()->TransporteMaritimo(), maritimoTable(), false, Fill::Once);
}

void MapContenedor(ExcelRun& run) {
    const QString contenedores = group(kMaritimo, QStringLiteral("Contenedores"));
    static const QString kMatricula =
        FieldKey(kMaritimo, QStringLiteral("Contenedores"), QStringLiteral("MatriculaContenedor"));
    if (!run.Filled(run.Field(kMatricula))) {
        run.Unopened({contenedores}, QStringLiteral("la fila no tiene 'MatriculaContenedor' (TransporteMaritimo / "
                                                    "Contenedores)"));
        return;
    }
    // Only the current waybill's own vessel takes it: a container never joins another
    // waybill's vessel.
    if (!run.current->TransporteMaritimo) {
        run.Unopened({contenedores}, QStringLiteral("el documento no tiene transporte marítimo ('Nombre' o 'PermSCT' "
                                                    "de TransporteMaritimo / General, en esta fila o en una anterior "
                                                    "del documento)"));
        return;
    }
    auto c = run.current->Mercancias()->TransporteMaritimo()->Contenedores()->Add(QStringLiteral("IDNew"));
    Apply(run, kMaritimo, "Contenedores", *c, contenedorTable());
}

void MapFigura(ExcelRun& run) {
    static const QString kTipo = FieldKey(kFigura, QStringLiteral("TiposFigura"), QStringLiteral("TipoFigura")),
                         kPartes = FieldKey(kFigura, QStringLiteral("PartesTransporte"), QStringLiteral("ParteTransporte"));
    auto figuras = run.current->FigurasTransporte();
    if (!run.Filled(run.Field(kTipo))) {
        // A row of parts of transport alone goes with the figure of the rows above it.
        const QString partes = FieldKey(kFigura, QStringLiteral("PartesTransporte"), QStringLiteral("ParteTransporte"));
        const bool above = figuras->Count() > 0;
        if (above) addParts(run, *figuras->Item(figuras->Count()), run.Text(run.Field(kPartes)));
        run.Unopened({kFigura + QLatin1Char('|')},
                     above ? QStringLiteral("la fila no tiene 'TipoFigura' (FiguraTransporte / TiposFigura)")
                           : QStringLiteral("la fila no tiene 'TipoFigura' (FiguraTransporte / TiposFigura), ni hay una "
                                            "figura en una fila anterior del documento"),
                     above ? QStringList{partes} : QStringList{});
        return;
    }
    auto f = figuras->Add(QStringLiteral("IDNew"));
    Apply(run, kFigura, "TiposFigura", *f, figuraTable());
    Apply(run, kFigura, "Domicilio", *f->Domicilio(), domicilioFiguraTable());
    placeKeys(run, *f->Domicilio(), kFigura, QStringLiteral("Domicilio"), true);
    addParts(run, *f, run.Text(run.Field(kPartes)));
}

void MapRecord(ExcelRun& run) {
    ChooseWaybill(run);
    const QString key = run.current->Key;
    if (run.fallidos.contains(key)) return;
    std::shared_ptr<clsUbicacion> origen, destino;
    try {
        run.CheckMerged();
        MapDocumento(run);
        origen = MapUbicacion(run, false);
        destino = MapUbicacion(run, true);
        CheckCustomer(run);
        MapMercancia(run);
        MapAutotransporte(run);
        MapTransporteMaritimo(run);
        MapContenedor(run);
        MapFigura(run);
    } catch (const CellFailure& f) {
        run.clienteNuevo = {};
        run.fallidos.insert(key, f.message);
        return;
    }
    // The locations' way of transport counts the modes of every record read so far.
    const clsCartaPorte& doc = *run.current;
    const int32_t via = doc.Autotransporte ? 1 : doc.TransporteMaritimo ? 2 : doc.TransporteAereo ? 3 : 4;
    for (const auto& u : {origen, destino})
        if (u) u->TipoTransporteID = via;
}

}  // namespace transport::excel
