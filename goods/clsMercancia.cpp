#include "clsMercancia.h"

#include <cmath>

#include "InputRules.h"
#include "StoredMarks.h"
#include "ProductMatching.h"

namespace transport {

using corvane::Variant;

clsMercancia::clsMercancia()
    : detalle_(std::make_shared<clsDetalleMercancia>()),
      pedimentos_(std::make_shared<clsPedimentos>()),
      pedimentosDeleted_(std::make_shared<clsPedimentos>()),
      guias_(std::make_shared<clsGuiasIdentificacion>()),
      guiasDeleted_(std::make_shared<clsGuiasIdentificacion>()),
      cantidades_(std::make_shared<clsCantidadesTransporta>()),
      cantidadesDeleted_(std::make_shared<clsCantidadesTransporta>()) {}

clsDetalleMercancia& clsMercancia::Detalle() const {
    if (!detalle_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return *detalle_;
}

namespace {

// A column of the weight detail, which is stored flat in the goods row.
template <class M>
FieldDef<clsMercancia> detailField(const QString& name, FieldKind kind, M clsDetalleMercancia::*member) {
    FieldDef<clsMercancia> f;
    f.name = name;
    f.kind = kind;
    f.get = [member](const clsMercancia& m) { return Variant(m.Detalle().*member); };
    f.set = [member](clsMercancia& m, const Variant& v) {
        if constexpr (std::is_same_v<M, QString>) m.Detalle().*member = v.text();
        else if constexpr (std::is_same_v<M, int32_t>) m.Detalle().*member = v.toLong();
        else m.Detalle().*member = v.toDouble();
    };
    f.inValue = false;
    return f;
}

// The line's hazardous mark in the one form every reader compares ("Sí", "No"), however it
// was stored, imported or typed ("si", the 1 "Productos" once stored); a text no reading
// takes stays as it is, for the check before stamping to name.
FieldDef<clsMercancia> hazardMarkField() {
    FieldDef<clsMercancia> f =
        MakeField("MaterialPeligroso", FieldKind::Text, &clsMercancia::MaterialPeligroso, EmptyTextInValue);
    f.set = [](clsMercancia& m, const Variant& v) { m.MaterialPeligroso = corvane::LineSiNo(v); };
    // Stored and handed on in that form too, whoever set the member.
    f.get = [](const clsMercancia& m) { return Variant(corvane::LineSiNo(Variant(m.MaterialPeligroso))); };
    return f;
}

}  // namespace

// In the grid's column order; the detail columns follow, stored but not in Value.
// Columns 12 to 22 give an empty text as it is, the others as Null.
const Fields<clsMercancia>& clsMercancia::FieldList() {
    using M = clsMercancia;
    static const Fields<M> f = FieldsOf<M>()
                                   .Long("ID", &M::ID, NotStored)
                                   .Text("BienesTransp", &M::BienesTransp)
                                   .Text("Descripcion", &M::Descripcion)
                                   .Dbl("Cantidad", &M::Cantidad)
                                   .Text("ClaveUnidad", &M::ClaveUnidad)
                                   .Text("Unidad", &M::Unidad)
                                   .Text("Dimensiones", &M::Dimensiones)
                                   .Text("DimensionUnidad", &M::DimensionUnidad)
                                   .Dbl("DimensionLongitud", &M::DimensionLongitud)
                                   .Dbl("DimensionAltura", &M::DimensionAltura)
                                   .Dbl("DimensionAnchura", &M::DimensionAnchura)
                                   .Custom(hazardMarkField())
                                   .Text("CveMaterialPeligroso", &M::CveMaterialPeligroso, EmptyTextInValue)
                                   .Text("Embalaje", &M::Embalaje, EmptyTextInValue)
                                   .Text("DescripEmbalaje", &M::DescripEmbalaje, EmptyTextInValue)
                                   .Dbl("PesoEnKg", &M::PesoEnKg)
                                   .Dbl("ValorMercancia", &M::ValorMercancia)
                                   .Text("Moneda", &M::Moneda, EmptyTextInValue)
                                   .Text("FraccionArancelaria", &M::FraccionArancelaria, EmptyTextInValue)
                                   .Text("UUIDComercioExt", &M::UUIDComercioExt, EmptyTextInValue)
                                   .Text("Productkey", &M::ProductKey, EmptyTextInValue)
                                   .Text("ClaveSTCC", &M::ClaveSTCC, EmptyTextInValue)
                                   .Long("ProductID", &M::ProductID)
                                   .Custom(detailField("UnidadPesoMerc", FieldKind::Text, &clsDetalleMercancia::UnidadPesoMerc))
                                   .Custom(detailField("PesoBruto", FieldKind::Double, &clsDetalleMercancia::PesoBruto))
                                   .Custom(detailField("PesoNeto", FieldKind::Double, &clsDetalleMercancia::PesoNeto))
                                   .Custom(detailField("PesoTara", FieldKind::Double, &clsDetalleMercancia::PesoTara))
                                   .Custom(detailField("NumPiezas", FieldKind::Long, &clsDetalleMercancia::NumPiezas));
    return f;
}

std::vector<std::pair<QString, QString>> clsMercancia::ChildTables() {
    return {{clsPedimento::Table(), "TransportMercanciaID"},
            {clsGuiaIdentificacion::Table(), "TransportMercanciaID"},
            {clsCantidadTransporta::Table(), "TransportMercanciaID"}};
}

corvane::Variant TypedCell(const clsMercancia& line, const QString& key, const QString& caption,
                           const corvane::Variant& typed) {
    // Neither the product key nor the measures' unit is an attribute of the complement's
    // goods: the key goes into the CFDI as a concept's NoIdentificacion, the unit is the end
    // of Dimensiones, which takes it without blanks.
    if (key.compare(QLatin1String("ProductKey"), Qt::CaseInsensitive) == 0)
        return corvane::SatTypedValue(typed, corvane::VarType::String, caption, QStringLiteral("NoIdentificacion"));
    if (key.compare(QLatin1String("DimensionUnidad"), Qt::CaseInsensitive) == 0 && typed.type() == corvane::VarType::String)
        return corvane::Variant(typed.text().simplified());
    return corvane::SatTypedValue(typed, line.Value(corvane::Variant(key)).type(), caption, key);
}

void clsMercancia::BeforeSave() {
    MatchProduct(*this);
    // Given to the product now: a later save of the same weight says nothing new (a failed
    // save puts the line back as it was, this too).
    PesoDado = MarcaDada = false;
}

void clsMercancia::LoadChildrenOf(std::vector<std::shared_ptr<clsMercancia>>& lines) {
    // Each list of all the lines in one reading: a waybill of a thousand lines would
    // otherwise ask three thousand times.
    std::vector<int32_t> ids;
    QHash<int32_t, clsMercancia*> byId;
    ids.reserve(lines.size());
    for (const auto& line : lines) {
        ids.push_back(line->ID);
        byId.insert(line->ID, line.get());
    }
    clsPedimentos::LoadUnder(ids, [&](int32_t id) {
        clsMercancia* line = byId.value(id);
        return line ? line->Pedimentos().get() : nullptr;
    });
    clsGuiasIdentificacion::LoadUnder(ids, [&](int32_t id) {
        clsMercancia* line = byId.value(id);
        return line ? line->GuiasIdentificacion().get() : nullptr;
    });
    clsCantidadesTransporta::LoadUnder(ids, [&](int32_t id) {
        clsMercancia* line = byId.value(id);
        return line ? line->CantidadesTransporta().get() : nullptr;
    });
}

bool clsMercancia::SaveChildren() {
    if (!Pedimentos()->Save(ID)) return false;
    if (!corvane::GuardedRun(SaveTitle(), [this] { PedimentosDeleted()->DeleteRemoved(); })) return false;
    if (!GuiasIdentificacion()->Save(ID)) return false;
    if (!corvane::GuardedRun(SaveTitle(), [this] { GuiasIdentificacionDeleted()->DeleteRemoved(); })) return false;
    if (!CantidadesTransporta()->Save(ID)) return false;
    return corvane::GuardedRun(SaveTitle(), [this] { CantidadesTransportaDeleted()->DeleteRemoved(); });
}

PeligroClave PeligroDeBandera(const QString& bandera) {
    const QString b = bandera.trimmed();
    if (b.isEmpty()) return PeligroClave::SinDato;
    if (!b.contains(QLatin1Char('1'))) return PeligroClave::Nunca;
    return b.contains(QLatin1Char('0')) ? PeligroClave::Puede : PeligroClave::Siempre;
}

bool clsMercancia::DefinirMaterialPeligroso() const {
    // No key is no product: the host reads empty text as 0, which must not find a
    // catalogue row keyed 0. The catalogue's key is a number: a key that is not one
    // cannot be in it.
    if (BienesTransp.trimmed().isEmpty()) return false;
    double key = 0;
    if (!corvane::ParseNumber(Engine()->getValue(Variant(BienesTransp)).text(), &key) || key != std::trunc(key) ||
        std::fabs(key) > 2147483647.0)
        return false;
    const Variant flag = Data().Dlookup("MaterialPeligroso", "engRefClaveProdServ", "Clave=?",
                                        {Variant(static_cast<int32_t>(key))});
    return flag.text().contains('1');
}

void clsMercancia::CopyValuesFrom(const clsMercancia& o) {
    BienesTransp = o.BienesTransp;
    Cantidad = o.Cantidad;
    ClaveSTCC = o.ClaveSTCC;
    ClaveUnidad = o.ClaveUnidad;
    CveMaterialPeligroso = o.CveMaterialPeligroso;
    Descripcion = o.Descripcion;
    DescripEmbalaje = o.DescripEmbalaje;
    DimensionAltura = o.DimensionAltura;
    DimensionAnchura = o.DimensionAnchura;
    Dimensiones = o.Dimensiones;
    DimensionLongitud = o.DimensionLongitud;
    DimensionUnidad = o.DimensionUnidad;
    Embalaje = o.Embalaje;
    FraccionArancelaria = o.FraccionArancelaria;
    MaterialPeligroso = o.MaterialPeligroso;
    Moneda = o.Moneda;
    PesoEnKg = o.PesoEnKg;
    PesoDado = o.PesoDado;
    MarcaDada = o.MarcaDada;
    ProductID = o.ProductID;
    ProductKey = o.ProductKey;
    Unidad = o.Unidad;
    UUIDComercioExt = o.UUIDComercioExt;
    ValorMercancia = o.ValorMercancia;
}

}  // namespace transport
