#include "clsMercancias.h"

#include "BoxService.h"
#include "InputRules.h"
#include "UnidadesPeso.h"

namespace transport {

clsMercancias::clsMercancias()
    : autotransporte_(std::make_shared<clsAutotransporte>()),
      maritimo_(std::make_shared<clsTransporteMaritimo>()),
      aereo_(std::make_shared<clsTransporteAereo>()),
      ferroviario_(std::make_shared<clsTransporteFerroviario>()) {}

namespace {

// A weight of the unit `de` in the unit of the totals: as it is when it is in that unit
// already or either unit has no known factor, converted otherwise.
double enUnidad(double peso, const QString& de, const QString& unidad) {
    if (de == unidad) return peso;
    return ConvertirPeso(peso, de, unidad).value_or(peso);
}

// A total of weights as the complement states it: summed in decimal, to the decimals
// its attribute takes (what is stored with the waybill is what its CFDI says).
double total(const std::vector<double>& weights, const char* field) {
    return corvane::DecimalSum(weights, corvane::SatDecimals(QLatin1String(field)));
}

// The sum of one detail weight of every line, each taken from its line's unit.
double detailTotal(const clsMercancias& goods, double clsDetalleMercancia::*peso, const char* field) {
    std::vector<double> weights;
    for (const auto& line : goods) {
        const clsDetalleMercancia& d = line->Detalle();
        weights.push_back(enUnidad(d.*peso, d.UnidadPesoMerc, goods.UnidadPeso));
    }
    return total(weights, field);
}

const QString kKilogramo = QStringLiteral("KGM");

}  // namespace

double clsMercancias::PesoBrutoTotal(bool IncluyeTransporteMaritimo) const {
    if (IncluyeTransporteMaritimo) return detailTotal(*this, &clsDetalleMercancia::PesoBruto, "PesoBrutoTotal");
    std::vector<double> weights;
    for (const auto& line : *this) weights.push_back(enUnidad(line->PesoEnKg, kKilogramo, UnidadPeso));
    return total(weights, "PesoBrutoTotal");
}

double clsMercancias::PesoNetoTotal(bool IncluyeTransporteMaritimo, bool IncluyeTransporteFerroviario) const {
    if (IncluyeTransporteMaritimo) return detailTotal(*this, &clsDetalleMercancia::PesoNeto, "PesoNetoTotal");
    std::vector<double> weights;
    // The cars' loads converted from kilograms; in a unit of no known factor their tonnes.
    const bool masa = KilogramosPorUnidad(UnidadPeso).has_value();
    if (IncluyeTransporteFerroviario)
        for (const auto& car : *Required(ferroviario_).Carros())
            weights.push_back(masa ? enUnidad(car->KilogramosNetosCarro(), kKilogramo, UnidadPeso) : car->ToneladasNetasCarro());
    return total(weights, "PesoNetoTotal");
}

int32_t clsMercancias::CountMaterialPeligroso() const {
    int32_t n = 0;
    for (const auto& line : *this)
        if (line->MaterialPeligroso == QStringLiteral("Sí")) ++n;
    return n;
}

bool clsMercancias::Load(int32_t& TransportID) {
    // A failure among the lines stops here; the lists after it are not read.
    if (!StoredCollection<clsMercancia>::Load(TransportID)) return false;
    // A mode object set to nothing is the "object not set" error under this load's box.
    const clsTransporteMaritimo* sea = nullptr;
    const clsTransporteFerroviario* rail = nullptr;
    if (!corvane::GuardedRun(clsMercancia::LoadTitle(), [&] {
            sea = &Required(maritimo_);
            rail = &Required(ferroviario_);
        }))
        return false;
    bool ok = sea->Contenedores()->Load(TransportID);
    ok = rail->Carros()->Load(TransportID) && ok;
    ok = rail->DerechosDePaso()->Load(TransportID) && ok;
    return ok;
}

void clsMercancias::CloneToNewItems() {
    transport::CloneToNewItems(*this, [](const clsMercancia& from, clsMercancia& to) {
        to.CopyValuesFrom(from);
        to.SetDetalleMercancia(from.DetalleMercancia());
        to.SetCantidadesTransporta(from.CantidadesTransporta());
        to.SetGuiasIdentificacion(from.GuiasIdentificacion());
        to.SetPedimentos(from.Pedimentos());
    });
}

}  // namespace transport
