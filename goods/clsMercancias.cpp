#include "clsMercancias.h"

#include "BoxService.h"

namespace transport {

clsMercancias::clsMercancias()
    : autotransporte_(std::make_shared<clsAutotransporte>()),
      maritimo_(std::make_shared<clsTransporteMaritimo>()),
      aereo_(std::make_shared<clsTransporteAereo>()),
      ferroviario_(std::make_shared<clsTransporteFerroviario>()) {}

double clsMercancias::PesoBrutoTotal(bool IncluyeTransporteMaritimo) const {
    double total = 0;
    for (const auto& line : *this) total += IncluyeTransporteMaritimo ? line->Detalle().PesoBruto : line->PesoEnKg;
    return total;
}

double clsMercancias::PesoNetoTotal(bool IncluyeTransporteMaritimo, bool IncluyeTransporteFerroviario) const {
    double total = 0;
    if (IncluyeTransporteMaritimo) {
        for (const auto& line : *this) total += line->Detalle().PesoNeto;
    } else if (IncluyeTransporteFerroviario) {
        // In kilograms like the gross total: the cars' tonnes would be a thousand times
        // too small beside UnidadPeso.
        for (const auto& car : *Required(ferroviario_).Carros()) total += car->KilogramosNetosCarro();
    }
    return total;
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
