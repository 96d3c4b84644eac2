/*
 * Loads and saves rail cars and the containers on each car, one row per car or container, each
 * under its parent's ID. A car's net load comes from its containers when it has any; otherwise it
 * comes from the tonnes typed for the car, held apart in toneladasTecleadas_. Loading reads the
 * car's row, then its containers. If any containers load, the stored tonnes are dropped. Saving
 * writes the containers under the car's ID, then deletes the containers removed from the car.
 */
#include "clsCarro.h"

#include "CodeList.h"
#include "ExactDecimals.h"
#include "InputRules.h"

namespace transport {

using corvane::Variant;

const Fields<clsCarroContenedor>& clsCarroContenedor::FieldList() {
    using C = clsCarroContenedor;
    static const Fields<C> f = FieldsOf<C>()
                                   .Long("ID", &C::ID, NotStored)
                                   .Text("TipoContenedor", &C::TipoContenedor)
                                   .Dbl("PesoContenedorVacio", &C::PesoContenedorVacio)
                                   .Dbl("PesoNetoMercancia", &C::PesoNetoMercancia)
                                   .Long("TipoContenedorID", &C::TipoContenedorID, NotStored);
    return f;
}

// TipoContenedorID is not stored, so each load finds it again from the stored key in the list
// "CartaPorte_Contenedor".
void clsCarroContenedor::ReadExtra(corvane::Recordset&) {
    TipoContenedorID = CodeItemData("CartaPorte_Contenedor", TipoContenedor);
}

clsCarro::clsCarro()
    : contenedores_(std::make_shared<clsCarroContenedores>()),
      contenedoresDeleted_(std::make_shared<clsCarroContenedores>()) {}

// With no containers the typed value comes back as it is, so 0 when nothing was typed.
double clsCarro::ToneladasNetasCarro() const {
    if (CarroContenedores()->Count() <= 0) return toneladasTecleadas_;
    // The containers' kilograms in tonnes, as the complement states them.
    return corvane::DecimalScaled(KilogramosNetosCarro(), 1, 1000,
                                  corvane::SatDecimals(QStringLiteral("ToneladasNetasCarro")));
}

double clsCarro::KilogramosNetosCarro() const {
    const clsCarroContenedores& c = *CarroContenedores();
    // Typed tonnes to kilograms, for example 20.5 t gives 20500 kg.
    if (c.Count() <= 0) return corvane::DecimalProduct(toneladasTecleadas_, 1000, -1);
    // With containers of 12000 kg and 8500 kg the sum is 20500 kg, which ToneladasNetasCarro
    // reports as 20.5 t.
    std::vector<double> kilos;
    for (const auto& item : c) kilos.push_back(item->PesoNetoMercancia);
    return corvane::DecimalSum(kilos);
}

void clsCarro::LoadChildren() {
    CarroContenedores()->Load(ID);
    if (CarroContenedores()->Count() > 0) toneladasTecleadas_ = 0;
}

const Fields<clsCarro>& clsCarro::FieldList() {
    using C = clsCarro;
    // Built once: every load and save of a car asks for the list.
    static const Fields<C> f = [] {
        // Save writes what the getter derives, which comes from the containers when there are any.
        // Load hands the stored value to the typed slot, and LoadChildren clears it again when
        // containers exist.
        FieldDef<C> toneladas{"ToneladasNetasCarro", FieldKind::Double,
                              [](const C& c) { return Variant(c.ToneladasNetasCarro()); },
                              [](C& c, const Variant& v) { c.SetToneladasNetasCarro(v.toDouble()); }};
        return Fields<C>(FieldsOf<C>()
                             .Long("ID", &C::ID, NotStored)
                             .Text("TipoCarro", &C::TipoCarro)
                             .Text("MatriculaCarro", &C::MatriculaCarro)
                             .Text("GuiaCarro", &C::GuiaCarro)
                             .Custom(toneladas)
                             .Long("TipoCarroID", &C::TipoCarroID, NotStored));
    }();
    return f;
}

void clsCarro::ReadExtra(corvane::Recordset&) { TipoCarroID = CodeItemData("CartaPorte_TipoCarro", TipoCarro); }

bool clsCarro::SaveChildren() {
    // If the containers fail to save, the removed containers stay undeleted and the car's save
    // reports false.
    if (!CarroContenedores()->Save(ID)) return false;
    // Errors while deleting removed containers are reported under the car's save title and make
    // this return false.
    return corvane::GuardedRun(SaveTitle(), [this] { CarroContenedoresDeleted()->DeleteRemoved(); });
}

}  // namespace transport
