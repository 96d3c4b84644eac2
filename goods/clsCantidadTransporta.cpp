#include "clsCantidadTransporta.h"

namespace transport {

namespace {
QString derived(const char* prefix, int32_t id, QString& stored) {
    if (id > 0) stored = prefix + corvane::Format(corvane::Variant(id), "000000");
    return stored;
}
}  // namespace

QString clsCantidadTransporta::IDOrigen() const { return derived("OR", OrigenUbicacionID, origen_); }
QString clsCantidadTransporta::IDDestino() const { return derived("DE", DestinoUbicacionID, destino_); }

const Fields<clsCantidadTransporta>& clsCantidadTransporta::FieldList() {
    using C = clsCantidadTransporta;
    using corvane::Variant;
    FieldDef<C> origen{"IDOrigen", FieldKind::Text, [](const C& c) { return Variant(c.IDOrigen()); },
                       [](C& c, const Variant& v) { c.SetIDOrigen(v.text()); }};
    FieldDef<C> destino{"IDDestino", FieldKind::Text, [](const C& c) { return Variant(c.IDDestino()); },
                        [](C& c, const Variant& v) { c.SetIDDestino(v.text()); }};
    static const Fields<C> f = FieldsOf<C>()
                                   .Long("ID", &C::ID, NotStored)
                                   .Dbl("Cantidad", &C::Cantidad)
                                   .Custom(origen)
                                   .Custom(destino)
                                   .Int("CvesTransporte", &C::CvesTransporte)
                                   .Long("OrigenUbicacionID", &C::OrigenUbicacionID)
                                   .Long("DestinoUbicacionID", &C::DestinoUbicacionID);
    return f;
}

}  // namespace transport
