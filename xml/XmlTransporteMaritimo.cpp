// cartaporte20:TransporteMaritimo: the vessel and its containers.
#include "ComplementWriter.h"

namespace transport {

namespace {

using M = clsTransporteMaritimo;

// Supplies "0" as the reported value for the UnidadesDeArqBruto rule, as the fourth member of that
// entry. This mirrors the "0" passed for zero numbers in Rule calls elsewhere.
QString cero(const M&) { return QStringLiteral("0"); }

// Checks one container and writes it as an empty Contenedor element. Problems are reported under
// "TransporteMaritimo:Contenedores", identified by the container's registration.
void writeContenedor(ComplementWriter& w, const clsContenedor& c) {
    const QString seccion = QStringLiteral("TransporteMaritimo:Contenedores");
    if (c.TipoContenedor.isEmpty())
        w.Rule("Se tiene que asignar el Tipo de contenedor", seccion, QStringLiteral("TipoContenedor"),
               c.MatriculaContenedor);
    if (c.MatriculaContenedor.isEmpty())
        w.Rule("Se tiene que asignar la matrícula del contenedor", seccion, QStringLiteral("MatriculaContenedor"),
               c.MatriculaContenedor);
    // The registration must be 11 to 15 characters and NumPrecinto 5 to 20, neither containing a
    // pipe. The registration check reports no element identifier.
    w.Pattern(c.MatriculaContenedor, "[^|]{11,15}", seccion, QStringLiteral("MatriculaContenedor"), QString());
    w.Pattern(c.NumPrecinto, "[^|]{5,20}", seccion, QStringLiteral("NumPrecinto"), c.MatriculaContenedor);
    w.Start(QLatin1StringView("cartaporte20:Contenedor"));
    w.Attr(QLatin1StringView("MatriculaContenedor"), c.MatriculaContenedor);
    w.Attr(QLatin1StringView("TipoContenedor"), c.TipoContenedor);
    w.Attr(QLatin1StringView("NumPrecinto"), c.NumPrecinto);
    w.EndEmpty();
}

}  // namespace

// Validates the vessel with rules and patterns, writes its attributes, then writes its containers
// as children before closing the element.
void WriteTransporteMaritimo(ComplementWriter& w) {
    const M& sea = Required(w.Doc.Mercancias()->TransporteMaritimo());
    const QString seccion = QStringLiteral("TransporteMaritimo");

    // Ten required fields are tested. All are empty-text checks except UnidadesDeArqBruto, which
    // is flagged when it is zero.
    w.Rules<M>(
        sea,
        {
            {[](const M& s) { return s.TipoEmbarcacion.isEmpty(); },
             "Transporte Marítimo: Se tiene que asignar un tipo de embarcación", "TipoEmbarcacion"},
            {[](const M& s) { return s.Matricula.isEmpty(); }, "Se tiene que asignar la matrícla de la embarcación",
             "Matricula"},
            {[](const M& s) { return s.NumeroOMI.isEmpty(); }, "Se tiene que asignar el número OMI de embarcación",
             "NumeroOMI"},
            {[](const M& s) { return s.NombreEmbarc.isEmpty(); }, "Se tiene que asignar el nombre de la embarcación",
             "NombreEmbarc"},
            {[](const M& s) { return s.NacionalidadEmbarc.isEmpty(); },
             "Se tiene que asignar la nacionalidad de la embarcación", "NacionalidadEmbarc"},
            {[](const M& s) { return s.UnidadesDeArqBruto == 0; },
             "Se tiene que asignar las unidades de arqueo bruto de la embarcación", "UnidadesDeArqBruto", cero},
            {[](const M& s) { return s.TipoCarga.isEmpty(); }, "Se tiene que asignar el tipo de carga de la embarcación",
             "TipoCarga"},
            {[](const M& s) { return s.NumCertITC.isEmpty(); },
             "Se tiene que asignar el número de certificado ITC de la embarcación", "NumCertITC"},
            {[](const M& s) { return s.NombreAgenteNaviero.isEmpty(); },
             "Se tiene que asignar el nombre del agente de la naviera", "NombreAgenteNaviero"},
            {[](const M& s) { return s.NumAutorizacionNaviero.isEmpty(); },
             "Se tiene que asignar el número de la autorización como agente naviero consignatario emitida por la SCT.",
             "NumAutorizacionNaviero"},
        },
        seccion, QString());

    // NumeroOMI must be "IMO" followed by exactly seven digits, for example IMO1234567. The year
    // must fall between 1900 and 2099 when it is given.
    w.Patterns<M>(sea,
                  {
                      {[](const M& s) { return s.NumPermisoSCT; }, "[^|]{1,30}", "NumPermisoSCT"},
                      {[](const M& s) { return s.NombreAseg; }, "[^|]{3,50}", "NombreAseg"},
                      {[](const M& s) { return s.NumPolizaSeguro; }, "[^|]{3,30}", "NumPolizaSeguro"},
                      {[](const M& s) { return s.Matricula; }, "[^|]{7,30}", "Matricula"},
                      {[](const M& s) { return s.NumeroOMI; }, "IMO[0-9]{7}", "NumeroOMI"},
                      // The year is optional: 0 is none given, neither tested nor written.
                      {[](const M& s) { return s.AnioEmbarcacion == 0 ? QString() : QString::number(s.AnioEmbarcacion); },
                       "(19[0-9]{2}|20[0-9]{2})", "AnioEmbarcacion"},
                      {[](const M& s) { return s.NombreEmbarc; }, "[^|]{1,50}", "NombreEmbarc"},
                      {[](const M& s) { return s.NumCertITC; }, "[^|]{3,20}", "NumCertITC"},
                      {[](const M& s) { return s.LineaNaviera; }, "[^|]{3,50}", "LineaNaviera"},
                      {[](const M& s) { return s.NombreAgenteNaviero; }, "[^|]{1,100}", "NombreAgenteNaviero"},
                      {[](const M& s) { return s.NumViaje; }, "[^|]{1,30}", "NumViaje"},
                      {[](const M& s) { return s.NumConocEmbarc; }, "[^|]{1,30}", "NumConocEmbarc"},
                  },
                  seccion, QString());

    w.Start(QLatin1StringView("cartaporte20:TransporteMaritimo"));
    w.Attr(QLatin1StringView("PermSCT"), sea.PermSCT);
    w.Attr(QLatin1StringView("NumPermisoSCT"), sea.NumPermisoSCT);
    w.Attr(QLatin1StringView("NombreAseg"), sea.NombreAseg);
    w.Attr(QLatin1StringView("NumPolizaSeguro"), sea.NumPolizaSeguro);
    w.Attr(QLatin1StringView("TipoEmbarcacion"), sea.TipoEmbarcacion);
    w.Attr(QLatin1StringView("Matricula"), sea.Matricula);
    w.Attr(QLatin1StringView("NumeroOMI"), sea.NumeroOMI);
    // Matches the pattern lambda above, so a year of 0 is omitted rather than written as "0".
    if (sea.AnioEmbarcacion != 0) w.Int(QLatin1StringView("AnioEmbarcacion"), sea.AnioEmbarcacion);
    w.Attr(QLatin1StringView("NombreEmbarc"), sea.NombreEmbarc);
    w.Attr(QLatin1StringView("NacionalidadEmbarc"), sea.NacionalidadEmbarc);
    // Gross tonnage is always written, even at zero, in which case the rule above has already
    // reported it.
    w.Num(QLatin1StringView("UnidadesDeArqBruto"), sea.UnidadesDeArqBruto, "0.000");
    w.Attr(QLatin1StringView("TipoCarga"), sea.TipoCarga);
    w.Attr(QLatin1StringView("NumCertITC"), sea.NumCertITC);
    // Length, beam and draught are optional. Each is written with two decimals only when positive,
    // so 0 or a negative value leaves the attribute out.
    if (sea.Eslora > 0) w.Num(QLatin1StringView("Eslora"), sea.Eslora, "0.00");
    if (sea.Manga > 0) w.Num(QLatin1StringView("Manga"), sea.Manga, "0.00");
    if (sea.Calado > 0) w.Num(QLatin1StringView("Calado"), sea.Calado, "0.00");
    w.Attr(QLatin1StringView("LineaNaviera"), sea.LineaNaviera);
    w.Attr(QLatin1StringView("NombreAgenteNaviero"), sea.NombreAgenteNaviero);
    w.Attr(QLatin1StringView("NumAutorizacionNaviero"), sea.NumAutorizacionNaviero);
    w.Attr(QLatin1StringView("NumViaje"), sea.NumViaje);
    w.Attr(QLatin1StringView("NumConocEmbarc"), sea.NumConocEmbarc);
    // EndStart keeps TransporteMaritimo open so the Contenedor elements below nest inside it.
    w.EndStart();

    const clsContenedores& contenedores = *sea.Contenedores();
    // A vessel without containers is reported with the value "0". The element is still closed with
    // no children.
    if (contenedores.Count() == 0)
        w.Rule("En caso de transporte marítimo, debe de haber por lo menos 1 contenedor",
               QStringLiteral("TransporteMaritimo:Contenedores"), QString(), QString(), QStringLiteral("0"));
    for (const auto& c : contenedores) writeContenedor(w, *c);
    w.Close(QLatin1StringView("cartaporte20:TransporteMaritimo"));
}

}  // namespace transport
