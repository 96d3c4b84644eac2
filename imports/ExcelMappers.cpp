#include "ExcelMappers.h"

#include <cmath>
#include <variant>
#include <vector>

#include "BoxService.h"
#include "ExcelValues.h"
#include "ExcelWorkbook.h"
#include "ModuleEngine.h"
#include "clsAutotransporte.h"
#include "clsCartaPorte.h"
#include "clsTransporteMaritimo.h"

namespace transport::excel {

namespace {

using corvane::Variant;

// One line of a mapper table: the field (origin and destination may name it apart),
// how its text converts, and the member it sets. message: for Conv::Code, the start of
// the message that stops the import when the text is no code.
template <class T>
struct Mapping {
    const char* field;
    Conv conv;
    std::variant<QString T::*, double T::*, int32_t T::*> member;
    const char* message = nullptr;
    const char* destinoField = nullptr;  // the destination's field name, when it differs
};

QString masked(const QString& text, const char* mask) { return corvane::Format(Variant(text), QLatin1String(mask)); }

QString converted(const ExcelRun& run, const QString& key, const QString& text, Conv conv, const char* message) {
    // A code written as a number gets its leading zeros, but is never rounded: "7600.6"
    // rounded and padded would be another postal code.
    double number = 0;
    if (conv != Conv::Text && corvane::ParseNumber(text, &number) && number != std::trunc(number))
        run.Fail(key, text, QStringLiteral("no es un código: es un número con decimales"));
    switch (conv) {
        case Conv::Code:
            if (!text.isEmpty() && !corvane::ParseNumber(text, nullptr)) {
                corvane::Boxes::MsgBox(QString::fromUtf8(message) + text +
                                           QStringLiteral("' tiene que ser un código en lugar de una descripción"),
                                       corvane::vb::Information, QStringLiteral("Validación"));
                throw ImportAborted{};
            }
            return text;
        case Conv::PostalCode: return text.isEmpty() ? text : masked(text, "00000");
        case Conv::ProductKey: return masked(text, "00000000");
        case Conv::FigureType: return masked(text, "00");
        default: return text;
    }
}

// How a mapper table's fields take a record: each row sets its own item (a goods line, a
// location), or the waybill has them once (its vehicle): then a row fills what is empty.
enum class Fill { Each, Once };

template <class T>
void Apply(ExcelRun& run, const QString& section, const QString& group, T& target, const std::vector<Mapping<T>>& table,
           bool destino = false, Fill fill = Fill::Each) {
    for (const Mapping<T>& m : table) {
        const QString field = QString::fromUtf8(destino && m.destinoField ? m.destinoField : m.field);
        if (fill == Fill::Once && !run.Fills(section, group, field)) continue;
        if (auto p = std::get_if<QString T::*>(&m.member))
            target.*(*p) = converted(run, FieldKey(section, group, field), run.Text(section, group, field), m.conv,
                                     m.message);
        else if (auto d = std::get_if<double T::*>(&m.member)) target.*(*d) = run.Number(section, group, field);
        else target.*(std::get<int32_t T::*>(m.member)) = run.Whole(section, group, field);
    }
}

// --- Locations
const std::vector<Mapping<clsUbicacion>>& ubicacionTable() {
    static const std::vector<Mapping<clsUbicacion>> t = {
        {"Nombre Ubicacion", Conv::Text, &clsUbicacion::UbicacionNombre},
        {"Nombre Remitente", Conv::Text, &clsUbicacion::NombreRemitenteDestinatario, nullptr, "Nombre Destinatario"},
        {"RFC Remitente", Conv::Text, &clsUbicacion::RFCRemitenteDestinatario, nullptr, "RFC Destinatario"},
        {"NavegacionTrafico", Conv::Text, &clsUbicacion::NavegacionTrafico},
    };
    return t;
}
const std::vector<Mapping<clsDomicilio>>& domicilioUbicacionTable() {
    static const std::vector<Mapping<clsDomicilio>> t = {
        {"Calle", Conv::Text, &clsDomicilio::Calle},
        {"NumeroExterior", Conv::Text, &clsDomicilio::NumeroExterior},
        {"NumeroInterior", Conv::Text, &clsDomicilio::NumeroInterior},
        {"Colonia", Conv::Code, &clsDomicilio::ColoniaCode, "La colonia '"},
        {"Localidad", Conv::Code, &clsDomicilio::LocalidadCode, "La localidad '"},
        {"Municipio", Conv::Code, &clsDomicilio::MunicipioCode, "El Municipio '"},
        {"Referencia", Conv::Text, &clsDomicilio::Referencia},
        {"Pais", Conv::Text, &clsDomicilio::CountryCode},
        {"Estado", Conv::Text, &clsDomicilio::EstadoCode},
        {"CP", Conv::PostalCode, &clsDomicilio::CodigoPostal},
    };
    return t;
}

// The date of a location with its hour ("HH:NN", seconds dropped); without an hour, the
// date cell's own time.
// A date or an hour that does not read fails the waybill, naming its cell. A number is a
// date serial only in a number cell (in the workbook's date system): digits written as
// text ("050324") are no date the sheet shows.
QDateTime fechaHora(const ExcelRun& run, const QString& group, const char* fechaField, const char* horaField) {
    const QString key = FieldKey(QStringLiteral("Ubicaciones"), group, fechaField);
    const QString fecha = run.Text(QStringLiteral("Ubicaciones"), group, fechaField);
    const QString hora = run.Text(QStringLiteral("Ubicaciones"), group, horaField);
    QDateTime read;
    double serial = 0;
    if (corvane::ParseNumber(fecha, &serial)) {
        if (!run.record.Cell(run.map.Column(key)).number)
            run.Fail(key, fecha, QStringLiteral("no es una fecha: son dígitos escritos como texto; escriba la fecha como dd/mm/aaaa"));
        if (!ReadDateText(NumberText(run.date1904 ? serial + kDays1904 : serial), &read))
            run.Fail(key, fecha, QStringLiteral("no es una fecha"));
    } else if (!ReadDateText(fecha, &read)) {
        run.Fail(key, fecha, QStringLiteral("no es una fecha"));
    }
    // Without an hour, the date cell's own time counts (midnight for a date alone).
    QTime time = read.time();
    if (!hora.isEmpty() && !ReadTimeText(hora, &time))
        run.Fail(FieldKey(QStringLiteral("Ubicaciones"), group, horaField), hora, QStringLiteral("no es una hora"));
    return QDateTime(read.date(), QTime(time.hour(), time.minute()));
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
        {"BienesTransp", Conv::ProductKey, &clsMercancia::BienesTransp},
        {"ClaveUnidad", Conv::Text, &clsMercancia::ClaveUnidad},
        {"MaterialPeligroso", Conv::Text, &clsMercancia::MaterialPeligroso},
        {"CveMaterialPeligroso", Conv::Text, &clsMercancia::CveMaterialPeligroso},
        {"Embalaje", Conv::Text, &clsMercancia::Embalaje},
        {"DescripEmbalaje", Conv::Text, &clsMercancia::DescripEmbalaje},
        {"Dimensiones", Conv::Text, &clsMercancia::Dimensiones},
        {"Moneda", Conv::Text, &clsMercancia::Moneda},
        {"FraccionArancelaria", Conv::Text, &clsMercancia::FraccionArancelaria},
        {"UUIDComercioExt", Conv::Text, &clsMercancia::UUIDComercioExt},
        {"ValorMercancia", Conv::Number, &clsMercancia::ValorMercancia},
    };
    return t;
}
const std::vector<Mapping<clsDetalleMercancia>>& detalleTable() {
    static const std::vector<Mapping<clsDetalleMercancia>> t = {
        {"UnidadPesoMerc", Conv::Text, &clsDetalleMercancia::UnidadPesoMerc},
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
        {"PermSCT", Conv::Text, &clsAutotransporte::PermSCT},
        {"NumPermisoSCT", Conv::Text, &clsAutotransporte::NumPermisoSCT},
    };
    return t;
}
const std::vector<Mapping<clsIdentificacionVehicular>>& identificacionTable() {
    static const std::vector<Mapping<clsIdentificacionVehicular>> t = {
        {"ConfigVehicular", Conv::Text, &clsIdentificacionVehicular::ConfigVehicular},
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
        {"SubTipoRem", Conv::Text, &clsRemolque::SubTipoRem},
        {"Placa", Conv::Text, &clsRemolque::Placa},
    };
    return t;
}

// --- Sea
const std::vector<Mapping<clsTransporteMaritimo>>& maritimoTable() {
    // "Nombre" only opens the step; the vessel's name is "NombreEmbarc".
    static const std::vector<Mapping<clsTransporteMaritimo>> t = {
        {"PermSCT", Conv::Text, &clsTransporteMaritimo::PermSCT},
        {"NumPermisoSCT", Conv::Text, &clsTransporteMaritimo::NumPermisoSCT},
        {"NombreAseg", Conv::Text, &clsTransporteMaritimo::NombreAseg},
        {"NumPolizaSeguro", Conv::Text, &clsTransporteMaritimo::NumPolizaSeguro},
        {"TipoEmbarcacion", Conv::Text, &clsTransporteMaritimo::TipoEmbarcacion},
        {"Matricula", Conv::Text, &clsTransporteMaritimo::Matricula},
        {"NumeroOMI", Conv::Text, &clsTransporteMaritimo::NumeroOMI},
        {"AnioEmbarcacion", Conv::Whole, &clsTransporteMaritimo::AnioEmbarcacion},
        {"NacionalidadEmbarc", Conv::Text, &clsTransporteMaritimo::NacionalidadEmbarc},
        {"NombreEmbarc", Conv::Text, &clsTransporteMaritimo::NombreEmbarc},
        {"UnidadesDeArqBruto", Conv::Number, &clsTransporteMaritimo::UnidadesDeArqBruto},
        {"TipoCarga", Conv::Text, &clsTransporteMaritimo::TipoCarga},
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
        {"TipoContenedor", Conv::Text, &clsContenedor::TipoContenedor},
        {"NumPrecinto", Conv::Text, &clsContenedor::NumPrecinto},
    };
    return t;
}

// --- Figures
const std::vector<Mapping<clsFiguraTransporte>>& figuraTable() {
    static const std::vector<Mapping<clsFiguraTransporte>> t = {
        {"TipoFigura", Conv::FigureType, &clsFiguraTransporte::TipoFigura},
        {"TipoFigura", Conv::Whole, &clsFiguraTransporte::TipoFiguraID},
        {"NombreFigura", Conv::Text, &clsFiguraTransporte::NombreFigura},
        {"NumLicencia", Conv::Text, &clsFiguraTransporte::NumLicencia},
        {"RFCFigura", Conv::Text, &clsFiguraTransporte::RFCFigura},
    };
    return t;
}
// A figure's address codes are taken as they stand (no numeric check).
const std::vector<Mapping<clsDomicilio>>& domicilioFiguraTable() {
    static const std::vector<Mapping<clsDomicilio>> t = {
        {"Nombre", Conv::Text, &clsDomicilio::Nombre},
        {"Calle", Conv::Text, &clsDomicilio::Calle},
        {"NumeroExterior", Conv::Text, &clsDomicilio::NumeroExterior},
        {"NumeroInterior", Conv::Text, &clsDomicilio::NumeroInterior},
        {"Colonia", Conv::Text, &clsDomicilio::ColoniaCode},
        {"Localidad", Conv::Text, &clsDomicilio::LocalidadCode},
        {"Referencia", Conv::Text, &clsDomicilio::Referencia},
        {"Municipio", Conv::Text, &clsDomicilio::MunicipioCode},
        {"Pais", Conv::Text, &clsDomicilio::CountryCode},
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

// A cell's reason ("La celda A4 contiene ...") continuing a sentence.
QString lowerFirst(QString reason) {
    if (!reason.isEmpty()) reason[0] = reason[0].toLower();
    return reason;
}

}  // namespace

QString ExcelRun::Text(const QString& section, const QString& group, const QString& field) const {
    const int column = map.Column(FieldKey(section, group, field));
    const QString error = record.Error(column);
    if (!error.isEmpty()) throw CellFailure{Where(column) + QStringLiteral(": ") + lowerFirst(error) + QLatin1Char('.')};
    return record.Column(column);
}

QString ExcelRun::Where(int column) const {
    return QStringLiteral("Hoja '%1', fila %2, columna %3 %4")
        .arg(sheet)
        .arg(record.Row())
        .arg(ColumnName(column), map.headers.value(column));
}

void ExcelRun::Fail(const QString& key, const QString& text, const QString& what) const {
    throw CellFailure{Where(map.Column(key)) + QStringLiteral(": el texto '%1' %2.").arg(text, what)};
}

double ExcelRun::Number(const QString& section, const QString& group, const QString& field) const {
    const QString text = Text(section, group, field);
    double d = 0;
    if (!text.isEmpty() && !ReadNumberText(text, &d))
        Fail(FieldKey(section, group, field), text,
             text.contains(QLatin1Char(',')) ? QStringLiteral("no es un número: la coma solo separa miles (1,250.5); "
                                                              "escriba los decimales con punto")
                                             : QStringLiteral("no es un número"));
    return d;
}

int32_t ExcelRun::Whole(const QString& section, const QString& group, const QString& field) const {
    const double d = Number(section, group, field);
    // Never rounded: 2.5 pieces are no count of pieces.
    if (d != std::trunc(d))
        Fail(FieldKey(section, group, field), Text(section, group, field), QStringLiteral("no es un número entero"));
    try {
        return Variant(d).toLong();
    } catch (const corvane::RuntimeError&) {
        Fail(FieldKey(section, group, field), Text(section, group, field),
             QStringLiteral("no cabe en un número entero"));
    }
}

bool ExcelRun::Fills(const QString& section, const QString& group, const QString& field) {
    const QString key = FieldKey(section, group, field);
    const QString text = Text(section, group, field);
    if (text.isEmpty()) return false;
    const auto it = given.constFind(key);
    if (it == given.constEnd()) {
        given.insert(key, {text, record.Row()});
        return true;
    }
    double a = 0, b = 0;
    if (it->first == text || (ReadNumberText(it->first, &a) && ReadNumberText(text, &b) && a == b)) return false;
    throw CellFailure{Where(map.Column(key)) +
                      QStringLiteral(": el texto '%1' contradice '%2', que la fila %3 dio al mismo documento. Deje la "
                                     "celda vacía o escriba el mismo valor.")
                          .arg(text, it->first)
                          .arg(it->second)};
}

QStringList CommaList(const QString& text) {
    QStringList items;
    QString rest = text;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            items << rest.trimmed();
            break;
        }
        items << rest.left(comma).trimmed();
        rest = rest.mid(comma + 1).trimmed();
    }
    return items;
}

void ChooseWaybill(ExcelRun& run) {
    // Without a readable ID the record belongs to no known waybill: the read ends here.
    const QString idText = run.record.Column(1);
    double id = 0;
    if (!run.record.Error(1).isEmpty())
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    run.Where(1) + QStringLiteral(": no se puede leer el ID del documento: ") +
                                        lowerFirst(run.record.Error(1)) + QLatin1Char('.'));
    if (!idText.isEmpty() && !ReadNumberText(idText, &id))
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    run.Where(1) + QStringLiteral(": el ID '%1' no es un número de documento.").arg(idText));
    // Rounding would merge 1.5 and 2 into one waybill.
    if (id != std::trunc(id))
        throw corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                    run.Where(1) + QStringLiteral(": el ID '%1' no es un número entero de documento.").arg(idText));
    auto open = [&run](const QString& key, int32_t docId) {
        if (!run.cartaPortes) run.cartaPortes = std::make_shared<clsCartaPortes>();
        auto doc = run.cartaPortes->Add(key);
        run.given.clear();
        doc->DocID = docId;
        doc->Fecha = QDateTime::currentDateTime();
        doc->TranspInternac = QStringLiteral("No");
        doc->PaisOrigenDestinoID = 412;
        doc->Document();
        run.current = doc;
    };
    if (id > 0) {
        const int32_t whole = Variant(id).toLong();
        if (whole != run.currentID || !run.current) {
            const QString key = QStringLiteral("ID") + QString::number(whole);
            // The rows of a waybill stand together: an ID that comes back after another
            // would be a second waybill of the same ID.
            if (run.cartaPortes && run.cartaPortes->Contains(key))
                throw corvane::RuntimeError(kErrDuplicateKey,
                                            run.Where(1) + QStringLiteral(": el ID %1 ya se usó en filas anteriores y "
                                                                          "vuelve después de otro documento; las filas "
                                                                          "de un documento deben ir seguidas.")
                                                               .arg(whole));
            run.currentID = whole;
            open(key, whole);
        }
    } else if ((!run.cartaPortes || run.cartaPortes->Count() == 0) && run.currentID == 0) {
        run.currentID = Variant(id).toLong();
        open(QStringLiteral("IDNew"), run.currentID);
    }
}

std::shared_ptr<clsUbicacion> MapUbicacion(ExcelRun& run, bool destino) {
    const QString ubicacion = destino ? QStringLiteral("Ubicacion Destino") : QStringLiteral("Ubicacion Origen");
    const QString domicilio = destino ? QStringLiteral("Domicilio Destino") : QStringLiteral("Domicilio Origen");
    const QString fecha = run.Text(kUbicaciones, ubicacion, destino ? "Fecha Llegada" : "Fecha Salida");
    if (fecha.isEmpty()) return nullptr;
    auto u = run.current->Ubicaciones()->Add(QStringLiteral("IDNew"));
    u->TipoUbicacion = destino ? QStringLiteral("Destino") : QStringLiteral("Origen");
    u->TipoUbicacionID = destino ? 1 : 0;
    u->FechaHoraSalidaLlegada = fechaHora(run, ubicacion, destino ? "Fecha Llegada" : "Fecha Salida",
                                          destino ? "Hora Llegada" : "Hora Salida");
    Apply(run, kUbicaciones, ubicacion, *u, ubicacionTable(), destino);
    if (u->NombreRemitenteDestinatario.isEmpty()) u->NombreRemitenteDestinatario = u->UbicacionNombre;
    auto d = u->Domicilio();
    Apply(run, kUbicaciones, domicilio, *d, domicilioUbicacionTable());
    u->ResidenciaFiscal = d->CountryCode.isEmpty() ? QStringLiteral("MEX") : d->CountryCode;
    if (destino) u->DistanciaRecorrida = run.Number(kUbicaciones, domicilio, "Distancia Recorrida");
    return u;
}

namespace {

// A record without a quantity above zero has no goods line: refused when it describes
// goods all the same, rather than losing them in silence.
void noGoodsLine(const ExcelRun& run) {
    const QString goods = kMercancias + QStringLiteral("|Mercancia|");
    const QString cantidad = goods + QStringLiteral("Cantidad");
    int filled = 0;
    for (auto it = run.map.columns.begin(); it != run.map.columns.end(); ++it) {
        const bool goodsField = (it.key().startsWith(goods) && it.key() != cantidad) ||
                                it.key() == FieldKey(kMercancias, QStringLiteral("Pedimentos"), QStringLiteral("*"));
        const int c = it.value();
        if (goodsField && (!run.record.Column(c).isEmpty() || !run.record.Error(c).isEmpty()) && (!filled || c < filled))
            filled = c;
    }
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
                                                                  : QStringLiteral("la cantidad '%1' no es mayor que cero")
                                                                        .arg(text),
                                                   data)};
}

}  // namespace

void MapMercancia(ExcelRun& run) {
    auto goods = run.current->Mercancias();
    const QString unidad = run.Text(kMercancias, "*", "UnidadPeso");
    if (!unidad.isEmpty()) goods->UnidadPeso = unidad;
    if (!(run.Number(kMercancias, "Mercancia", "Cantidad") > 0)) {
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
    Apply(run, kMercancias, "Mercancia", *m->DetalleMercancia(), detalleTable());
    const QString pedimentos = run.Text(kMercancias, "Pedimentos", "*");
    if (pedimentos.isEmpty()) return;
    for (const QString& item : CommaList(pedimentos)) m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = item;
}

void MapAutotransporte(ExcelRun& run) {
    if (run.Text(kAutotransporte, kGeneral, "Nombre").isEmpty() &&
        run.Text(kAutotransporte, kGeneral, "PermSCT").isEmpty())
        return;
    run.current->Autotransporte = true;
    auto road = run.current->Mercancias()->Autotransporte();
    // One truck per waybill: a row that repeats only its name erases nothing.
    Apply(run, kAutotransporte, kGeneral, *road, autotransporteTable(), false, Fill::Once);
    Apply(run, kAutotransporte, "IdentificacionVehicular", *road->IdentificacionVehicular(), identificacionTable(), false,
          Fill::Once);
    Apply(run, kAutotransporte, "Seguros", *road->Seguros(), segurosTable(), false, Fill::Once);
    for (int n = 1; n <= 2; ++n) {
        const QString group = QStringLiteral("Remolque %1").arg(n);
        if (run.Text(kAutotransporte, group, "Nombre").isEmpty() && run.Text(kAutotransporte, group, "SubTipoRem").isEmpty())
            continue;
        // Each group fills its own slot: "Remolque 2" is always "ID2", whatever came first.
        const QString key = QStringLiteral("ID%1").arg(n);
        auto trailer = road->Remolques()->Item(key);
        if (!trailer) trailer = road->Remolques()->Add(key);
        Apply(run, kAutotransporte, group, *trailer, remolqueTable(), false, Fill::Once);
    }
}

void MapTransporteMaritimo(ExcelRun& run) {
    if (run.Text(kMaritimo, kGeneral, "Nombre").isEmpty() && run.Text(kMaritimo, kGeneral, "PermSCT").isEmpty()) return;
    run.current->TransporteMaritimo = true;
    Apply(run, kMaritimo, kGeneral, *run.current->Mercancias()->TransporteMaritimo(), maritimoTable(), false, Fill::Once);
}

void MapContenedor(ExcelRun& run) {
    if (run.Text(kMaritimo, "Contenedores", "MatriculaContenedor").isEmpty()) return;
    // Only the current waybill's own vessel takes it: a container never joins another
    // waybill's vessel.
    if (!run.current->TransporteMaritimo) return;
    auto c = run.current->Mercancias()->TransporteMaritimo()->Contenedores()->Add(QStringLiteral("IDNew"));
    Apply(run, kMaritimo, "Contenedores", *c, contenedorTable());
}

void MapFigura(ExcelRun& run) {
    if (run.Text(kFigura, "TiposFigura", "TipoFigura").isEmpty()) return;
    auto f = run.current->FigurasTransporte()->Add(QStringLiteral("IDNew"));
    Apply(run, kFigura, "TiposFigura", *f, figuraTable());
    Apply(run, kFigura, "Domicilio", *f->Domicilio(), domicilioFiguraTable());
    const QString partes = run.Text(kFigura, "PartesTransporte", "ParteTransporte");
    if (partes.isEmpty()) return;
    for (const QString& item : CommaList(partes))
        f->PartesTransporte()->Add(QStringLiteral("IDNew"))->ParteTransporte = item;
}

void MapRecord(ExcelRun& run) {
    ChooseWaybill(run);
    const QString key = run.current->Key;
    if (run.fallidos.contains(key)) return;
    std::shared_ptr<clsUbicacion> origen, destino;
    try {
        MapDocumento(run);
        origen = MapUbicacion(run, false);
        destino = MapUbicacion(run, true);
        MapMercancia(run);
        MapAutotransporte(run);
        MapTransporteMaritimo(run);
        MapContenedor(run);
        MapFigura(run);
    } catch (const CellFailure& f) {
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
