#include "clsCantidadTransporta.h"

#include <cstdio>

namespace transport {

namespace {
QString derived(const char* prefix, int32_t id, QString& stored) {
    // The identifier in six digits at least, as the mask "000000" writes a positive number.
    // Written anew only when it changed: every save of a quantity asks for both.
    if (id > 0) {
        char text[24];
        const int n = std::snprintf(text, sizeof text, "%s%06d", prefix, int(id));
        const QLatin1StringView made(text, n);
        if (stored != made) stored = made;
    }
    return stored;
}
}  // namespace

QString clsCantidadTransporta::IDOrigen() const { return derived("OR", OrigenUbicacionID, origen_); }
QString clsCantidadTransporta::IDDestino() const { return derived("DE", DestinoUbicacionID, destino_); }

const Fields<clsCantidadTransporta>& clsCantidadTransporta::FieldList() {
    using C = clsCantidadTransporta;
    using corvane::Variant;
    // Built once: every load and save of a quantity asks for the list.
    static const Fields<C> f = [] {
        FieldDef<C> origen{"IDOrigen", FieldKind::Text, [](const C& c) { return Variant(c.IDOrigen()); },
                           [](C& c, const Variant& v) { c.SetIDOrigen(v.text()); }};
        FieldDef<C> destino{"IDDestino", FieldKind::Text, [](const C& c) { return Variant(c.IDDestino()); },
                            [](C& c, const Variant& v) { c.SetIDDestino(v.text()); }};
        return Fields<C>(FieldsOf<C>()
                             .Long("ID", &C::ID, NotStored)
                             .Dbl("Cantidad", &C::Cantidad)
                             .Custom(origen)
                             .Custom(destino)
                             .Int("CvesTransporte", &C::CvesTransporte)
                             .Long("OrigenUbicacionID", &C::OrigenUbicacionID)
                             .Long("DestinoUbicacionID", &C::DestinoUbicacionID));
    }();
    return f;
}

}  // namespace transport
