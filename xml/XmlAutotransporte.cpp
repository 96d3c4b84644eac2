// cartaporte20:Autotransporte: permit, vehicle, insurance and trailers.
#include "ComplementWriter.h"

namespace transport {

namespace {

using A = clsAutotransporte;

// Used only for the plate's pattern check; the rules below report under the shorter section name
// instead. The key's first two characters are dropped, so a key of two characters or fewer leaves
// the path ending in a bare "Remolque".
QString rutaRemolque(const clsRemolque& r) {
    // The trailer's slot number follows the element's path ("ID2" reports ...Remolque2).
    return QStringLiteral("Mercancias:Autotransporte:Remolques:Remolque") + r.Key.mid(2);
}

// Reports a missing trailer type or plate, checks the plate's form, then writes one empty
// cartaporte20:Remolque element. Nothing in this function skips the element when a rule fires, so
// a trailer with gaps is still written as typed.
void writeRemolque(ComplementWriter& w, const clsRemolque& r) {
    const QString seccion = QStringLiteral("Autotransporte:Remolque");
    // The plate is the label passed with each rule. When the plate itself is missing, the label is
    // empty too, and only the field name tells the clerk which trailer is meant.
    if (r.SubTipoRem.isEmpty())
        w.Rule("Se tiene que asignar un tipo de remolque para cada remolque asignado al vehículo", seccion,
               QStringLiteral("SubTipoRem"), r.Placa);
    if (r.Placa.isEmpty())
        w.Rule("Se tiene que asignar el número de placa para cada remolque asignado al vehículo", seccion,
               QStringLiteral("Placa"), r.Placa);
    // This pattern has a caret and parentheses inside its class, so it is neither form
    // SimplePattern::Parse accepts. The vehicle's plate below uses the same pattern.
    w.Pattern(r.Placa, "[^(?!.*\\s)-]{5,7}", rutaRemolque(r), QStringLiteral("Placa"), QString());
    w.Start(QLatin1StringView("cartaporte20:Remolque"));
    w.Attr(QLatin1StringView("SubTipoRem"), r.SubTipoRem);
    w.Attr(QLatin1StringView("Placa"), r.Placa);
    w.EndEmpty();
}

}  // namespace

// All checks are made before the first element is started. Autotransporte is left open and closed
// at the end, with IdentificacionVehicular, Seguros and Remolques as its children in that order.
void WriteAutotransporte(ComplementWriter& w) {
    const auto goods = w.Doc.Mercancias();
    const A& road = Required(goods->Autotransporte());
    const clsIdentificacionVehicular& vehiculo = Required(road.IdentificacionVehicular());
    const clsSeguros& seguros = Required(road.Seguros());
    const clsRemolques& remolques = *road.Remolques();
    const QString seccion = QStringLiteral("Autotransporte");
    // A single hazardous goods line anywhere in the waybill makes the environmental insurance both
    // required and written.
    const bool peligroso = goods->CountMaterialPeligroso() > 0;

    // Each table entry gives a predicate on the object, the message used when the predicate is
    // true, and the attribute it concerns.
    w.Rules<A>(road,
               {
                   {[](const A& a) { return a.PermSCT.isEmpty(); },
                    "Se tiene que asignar un tipo de permiso proporcionado por la SCT o la autoridad análoga", "PermSCT"},
                   {[](const A& a) { return a.NumPermisoSCT.isEmpty(); },
                    "Se tiene que asignar el número de permiso otorgado por la SCT o la autoridad análoga",
                    "NumPermisoSCT"},
               },
               seccion, QString());
    w.Rules<clsIdentificacionVehicular>(
        vehiculo,
        {
            {[](const clsIdentificacionVehicular& v) { return v.ConfigVehicular.isEmpty(); },
             "Se tiene que asignar una configuración vehicular", "ConfigVehicular"},
            {[](const clsIdentificacionVehicular& v) { return v.PlacaVM.isEmpty(); },
             "Se tiene que asignar el número de placa del vehículo", "PlacaVM"},
            {[](const clsIdentificacionVehicular& v) { return v.AnioModeloVM.isEmpty(); },
             "Se tiene que asignar el año del vehículo", "AnioModeloVM"},
        },
        seccion, QString());
    w.Rules<clsSeguros>(
        seguros,
        {
            {[](const clsSeguros& s) { return s.AseguraRespCivil.isEmpty(); },
             "Se tiene que asignar el nombre de la aseguradora para la responsabilidad civil del vehículo",
             "AseguraRespCivil"},
            {[](const clsSeguros& s) { return s.PolizaRespCivil.isEmpty(); },
             "Se tiene que asignar el número de la póliza del seguro de responsabilidad civil", "PolizaRespCivil"},
        },
        seccion, QString());
    if (peligroso) {
        if (seguros.AseguraMedAmbiente.isEmpty())
            w.Rule("Se tiene que asignar una aseguradora de medio ambiente cuando hay material peligroso.", seccion,
                   QStringLiteral("AseguraMedAmbiente"), QString());
        if (seguros.PolizaMedAmbiente.isEmpty())
            w.Rule("Se tiene que asignar el número de póliza del seguro de medio ambiente cuando hay material es "
                   "peligroso.",
                   seccion, QStringLiteral("PolizaMedAmbiente"), QString());
    }
    // Both flags come from the vehicle configuration. They decide two things: whether an empty
    // trailer list is an error here, and whether the trailers are written at all further down.
    const bool requerido = road.RemolqueRequerido();
    const bool opcional = road.RemolqueOpcional();
    if (requerido && remolques.Count() == 0)
        w.Rule("Se tiene que asignar por lo menos un remolque porque configuración vehicular seleccionada lo requiere.",
               QStringLiteral("Autotransporte:Remolques"), QString(), QString());
    // A trailer the configuration does not take is left out of the complement; whether it
    // was typed, imported or migrated, the clerk is told rather than losing it in silence.
    if (remolques.Count() > 0 && road.RemolqueNoPermitido())
        for (const auto& r : remolques)
            w.Rule(QStringLiteral("La configuración vehicular %1 no lleva remolque: el remolque %2 no se escribe en el "
                                  "complemento. Quítelo o elija una configuración vehicular que lleve remolque.")
                       .arg(vehiculo.ConfigVehicular, r->Key.mid(2)),
                   QStringLiteral("Autotransporte:Remolque"), QStringLiteral("ConfigVehicular"), r->Placa,
                   vehiculo.ConfigVehicular);

    // Reported under the longer path Mercancias:Autotransporte, unlike the other checks of this
    // section. The pattern is the length kind: 1 to 50 characters, none of them a bar.
    w.Pattern(road.NumPermisoSCT, "[^|]{1,50}", QStringLiteral("Mercancias:Autotransporte"),
              QStringLiteral("NumPermisoSCT"), QString());
    w.Pattern(vehiculo.PlacaVM, "[^(?!.*\\s)-]{5,7}", seccion, QStringLiteral("PlacaVM"), QString());
    // Accepts four-digit years from 1900 to 2099. For example, "2021" matches the second branch,
    // while "1899" matches neither.
    w.Pattern(vehiculo.AnioModeloVM, "(19[0-9]{2}|20[0-9]{2})", seccion, QStringLiteral("AnioModeloVM"), QString());
    // The form of all six insurance fields is checked, including the environmental ones when no
    // line is hazardous, although those two are written only when one is.
    w.Patterns<clsSeguros>(seguros,
                           {
                               {[](const clsSeguros& s) { return s.AseguraRespCivil; }, "[^|]{3,50}", "AseguraRespCivil"},
                               {[](const clsSeguros& s) { return s.PolizaRespCivil; }, "[^|]{3,30}", "PolizaRespCivil"},
                               {[](const clsSeguros& s) { return s.AseguraMedAmbiente; }, "[^|]{3,50}",
                                "AseguraMedAmbiente"},
                               {[](const clsSeguros& s) { return s.PolizaMedAmbiente; }, "[^|]{3,30}",
                                "PolizaMedAmbiente"},
                               {[](const clsSeguros& s) { return s.AseguraCarga; }, "[^|]{3,50}", "AseguraCarga"},
                               {[](const clsSeguros& s) { return s.PolizaCarga; }, "[^|]{3,30}", "PolizaCarga"},
                           },
                           seccion, QString());

    // Left open with EndStart so the children below can follow; the matching Close is the last
    // call.
    w.Start(QLatin1StringView("cartaporte20:Autotransporte"));
    w.Attr(QLatin1StringView("PermSCT"), road.PermSCT);
    w.Attr(QLatin1StringView("NumPermisoSCT"), road.NumPermisoSCT);
    w.EndStart();

    w.Start(QLatin1StringView("cartaporte20:IdentificacionVehicular"));
    w.Attr(QLatin1StringView("ConfigVehicular"), vehiculo.ConfigVehicular);
    w.Attr(QLatin1StringView("PlacaVM"), vehiculo.PlacaVM);
    w.Attr(QLatin1StringView("AnioModeloVM"), vehiculo.AnioModeloVM);
    w.EndEmpty();

    w.Start(QLatin1StringView("cartaporte20:Seguros"));
    w.Attr(QLatin1StringView("AseguraRespCivil"), seguros.AseguraRespCivil);
    w.Attr(QLatin1StringView("PolizaRespCivil"), seguros.PolizaRespCivil);
    if (peligroso) {
        w.Attr(QLatin1StringView("AseguraMedAmbiente"), seguros.AseguraMedAmbiente);
        w.Attr(QLatin1StringView("PolizaMedAmbiente"), seguros.PolizaMedAmbiente);
    }
    w.Attr(QLatin1StringView("AseguraCarga"), seguros.AseguraCarga);
    w.Attr(QLatin1StringView("PolizaCarga"), seguros.PolizaCarga);
    w.Num(QLatin1StringView("PrimaSeguro"), seguros.PrimaSeguro, "0.00");
    w.EndEmpty();

    // The trailer list is written only when the configuration requires or allows trailers. For a
    // configuration that takes none, the list is dropped, and the rule above names each trailer
    // lost.
    if (remolques.Count() > 0 && (requerido || opcional)) {
        w.Open(QLatin1StringView("cartaporte20:Remolques"));
        for (const auto& r : remolques) writeRemolque(w, *r);
        w.Close(QLatin1StringView("cartaporte20:Remolques"));
    }
    w.Close(QLatin1StringView("cartaporte20:Autotransporte"));
}

}  // namespace transport
