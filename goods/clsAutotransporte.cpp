#include "clsAutotransporte.h"

namespace transport {

using corvane::Variant;

clsAutotransporte::clsAutotransporte()
    : remolques_(std::make_shared<clsRemolques>()),
      seguros_(std::make_shared<clsSeguros>()),
      identificacion_(std::make_shared<clsIdentificacionVehicular>()) {}

namespace {

using A = clsAutotransporte;

// A column held by one of the road object's children.
template <class S, class M>
FieldDef<A> childField(const QString& name, FieldKind kind, std::shared_ptr<S> (A::*child)() const, M S::*member) {
    FieldDef<A> f;
    f.name = name;
    f.kind = kind;
    f.get = [child, member](const A& a) { return Variant(Required((a.*child)()).*member); };
    f.set = [child, member](A& a, const Variant& v) {
        if constexpr (std::is_same_v<M, QString>) Required((a.*child)()).*member = v.text();
        else Required((a.*child)()).*member = v.toDouble();
    };
    return f;
}

FieldDef<A> identificacion(const QString& name, QString clsIdentificacionVehicular::*m) {
    return childField(name, FieldKind::Text, &A::IdentificacionVehicular, m);
}
FieldDef<A> seguro(const QString& name, QString clsSeguros::*m) { return childField(name, FieldKind::Text, &A::Seguros, m); }

QString slotPrefix(int slot) { return "Remolque" + QString::number(slot); }

// A stored vehicle identifier above 0; a value that is no number names none here (the
// read below keeps it as stored).
bool hasVehicle(const Variant& v) {
    try {
        return Engine()->getValue(v).toLong() > 0;
    } catch (const corvane::RuntimeError& e) {
        if (!IsConversionError(e)) throw;
        return false;
    }
}

}  // namespace

const Fields<clsAutotransporte>& clsAutotransporte::FieldList() {
    static const Fields<A> f =
        FieldsOf<A>()
            .Long("VehicleID", &A::VehicleID)
            .Text("PermSCT", &A::PermSCT)
            .Text("NumPermisoSCT", &A::NumPermisoSCT)
            .Custom(identificacion("ConfigVehicular", &clsIdentificacionVehicular::ConfigVehicular))
            .Custom(identificacion("PlacaVM", &clsIdentificacionVehicular::PlacaVM))
            .Custom(identificacion("AnioModeloVM", &clsIdentificacionVehicular::AnioModeloVM))
            .Custom(seguro("AseguraRespCivil", &clsSeguros::AseguraRespCivil))
            .Custom(seguro("PolizaRespCivil", &clsSeguros::PolizaRespCivil))
            .Custom(seguro("AseguraMedAmbiente", &clsSeguros::AseguraMedAmbiente))
            .Custom(seguro("PolizaMedAmbiente", &clsSeguros::PolizaMedAmbiente))
            .Custom(seguro("AseguraCarga", &clsSeguros::AseguraCarga))
            .Custom(seguro("PolizaCarga", &clsSeguros::PolizaCarga))
            .Custom(childField("PrimaSeguro", FieldKind::Double, &A::Seguros, &clsSeguros::PrimaSeguro));
    return f;
}

// A slot holds the trailer keyed after it ("ID1", "ID2"); a trailer under another key
// takes a free slot in collection order. An empty slot is written empty, so a trailer
// taken out of the collection does not come back on the next load.
void clsAutotransporte::WriteExtra(ColumnValues& values) const {
    const clsRemolques& trailers = *Remolques();
    std::shared_ptr<clsRemolque> slot[2] = {trailers.Item("ID1"), trailers.Item("ID2")};
    for (const auto& t : trailers) {
        if (t == slot[0] || t == slot[1]) continue;
        if (!slot[0]) slot[0] = t;
        else if (!slot[1]) slot[1] = t;
    }
    for (int k = 1; k <= 2; ++k) {
        const std::shared_ptr<clsRemolque>& t = slot[k - 1];
        const QString p = slotPrefix(k);
        values.emplace_back(p + "SubTipoRem", ToColumn(FieldKind::Text, Variant(t ? t->SubTipoRem : QString())));
        values.emplace_back(p + "Placa", ToColumn(FieldKind::Text, Variant(t ? t->Placa : QString())));
        values.emplace_back(p + "VehicleID", Variant(t ? t->VehicleID : int32_t(0)));
    }
}

// A slot holds a trailer when it names a sub-type or a vehicle: a trailer stored without
// its sub-type (a migrated one, say) still reads back.
void clsAutotransporte::ReadExtra(corvane::Recordset& rs) {
    for (int k = 1; k <= 2; ++k) {
        const QString p = slotPrefix(k);
        const QString subTipo = rs.Value(p + "SubTipoRem").text();
        const Variant vehicle = rs.Value(p + "VehicleID");
        if (subTipo.isEmpty() && !hasVehicle(vehicle)) continue;
        const QString key = "ID" + QString::number(k);
        auto t = Remolques()->Item(key);
        if (!t) t = Remolques()->Add(key);
        t->SubTipoRem = subTipo;
        t->Placa = rs.Value(p + "Placa").text();
        try {
            t->VehicleID = Engine()->getValue(vehicle).toLong();
        } catch (const corvane::RuntimeError& e) {
            if (!IsConversionError(e)) throw;
            Unread.Keep(p + "VehicleID", vehicle, Variant(t->VehicleID), e.Description());
        }
    }
}

bool clsAutotransporte::Save(int32_t& TransportID) const {
    return corvane::GuardedRun("Autotranporte.Save", [&] { WriteModeRow(*this, TransportID); });
}

QString clsAutotransporte::configCustom2() const {
    const QString config = Required(identificacion_).ConfigVehicular;
    if (config.isEmpty()) return QString();
    return Data()
        .Dlookup("Custom2", "engRefCombo", "cboGroupName='CartaPorte20_ConfigAutotransporte' AND Custom1=?",
                 {Variant(config)})
        .text();
}

bool clsAutotransporte::RemolqueRequerido() const { return configCustom2() == "1"; }
bool clsAutotransporte::RemolqueOpcional() const { return configCustom2() == "0,1"; }
bool clsAutotransporte::RemolqueNoPermitido() const { return configCustom2() == "0"; }

}  // namespace transport
