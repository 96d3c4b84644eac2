#include "clsMercancias.h"

#include "BoxService.h"
#include "UnidadesPeso.h"

namespace transport {

clsMercancias::clsMercancias()
    : autotransporte_(std::make_shared<clsAutotransporte>()),
      maritimo_(std::make_shared<clsTransporteMaritimo>()),
      aereo_(std::make_shared<clsTransporteAereo>()),
      ferroviario_(std::make_shared<clsTransporteFerroviario>()) {}

namespace {

// The sum of one detail weight of every line, each taken into kilograms from its line's unit.
std::optional<double> detailKilos(const clsMercancias& goods, double clsDetalleMercancia::*peso) {
    double total = 0;
    for (const auto& line : goods) {
        const clsDetalleMercancia& d = line->Detalle();
        const std::optional<double> kilos = ConvertirPeso(d.*peso, d.UnidadPesoMerc, QString());
        if (!kilos) return std::nullopt;
        total += *kilos;
    }
    return total;
}

}  // namespace

std::optional<double> clsMercancias::PesoBrutoTotal(bool IncluyeTransporteMaritimo) const {
    if (IncluyeTransporteMaritimo) return detailKilos(*this, &clsDetalleMercancia::PesoBruto);
    double total = 0;
    for (const auto& line : *this) total += line->PesoEnKg;
    return total;
}

std::optional<double> clsMercancias::PesoNetoTotal(bool IncluyeTransporteMaritimo,
                                                   bool IncluyeTransporteFerroviario) const {
    if (IncluyeTransporteMaritimo) return detailKilos(*this, &clsDetalleMercancia::PesoNeto);
    double total = 0;
    // The cars' loads in kilograms, like every other weight here; EnUnidadPeso gives tonnes.
    if (IncluyeTransporteFerroviario)
        for (const auto& car : *Required(ferroviario_).Carros()) total += car->KilogramosNetosCarro();
    return total;
}

std::optional<double> clsMercancias::EnUnidadPeso(std::optional<double> kilos) const {
    if (!kilos) return std::nullopt;
    return ConvertirPeso(*kilos, QString(), UnidadPeso);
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
