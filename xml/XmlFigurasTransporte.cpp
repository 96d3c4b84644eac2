// cartaporte20:FiguraTransporte: operators, owners, lessors and notified parties, with
// the parts of transport of owners and lessors and each figure's address.
#include "ComplementWriter.h"

namespace transport {

namespace {

using F = clsFiguraTransporte;

// Whether the clerk gave the figure an address at all: a figure may go without one, but
// one begun is written whole or named by the diagnostics, never left out in silence.
bool hasAddress(const clsDomicilio& d) {
    // Fields holding only whitespace count as untyped.
    for (const QString* typed : {&d.Calle, &d.NumeroExterior, &d.NumeroInterior, &d.Colonia, &d.Localidad,
                                 &d.Municipio, &d.Estado, &d.EstadoCode, &d.Referencia, &d.CodigoPostal})
        if (!typed->trimmed().isEmpty()) return true;
    return false;
}

// Checks one figure, then writes its TiposFigura element, leaves it open for the parts of
// transport and the address, and closes it.
void writeFigura(ComplementWriter& w, F& f) {
    const QString seccion = QStringLiteral("FiguraTransporte");
    clsDomicilio& domicilio = *f.Domicilio();
    // Called on the figure's own address before the Estado check and before hasAddress, so both
    // see whatever it sets.
    w.MexicoCityStateCode(domicilio);

    if (f.TipoFigura.isEmpty())
        w.Rule("Se tiene que asignar el tipo de la figura de transporte", seccion, QStringLiteral("TipoFigura"),
               f.NombreFigura);
    // Any residence other than "MEX", an empty one included, is treated as foreign. A foreign
    // figure then needs the generic foreign RFC and a tax registration number.
    if (f.ResidenciaFiscalFigura != QLatin1String("MEX")) {
        if (f.RFCFigura != QLatin1String("XEXX010101000"))
            w.Rule("El RFC de la figura de transporte debe de ser 'XEXX010101000'", seccion, QStringLiteral("RFCFigura"),
                   f.NombreFigura);
        if (f.NumRegIdTribFigura.isEmpty())
            w.Rule("Se tiene que capturar un número de registro NumRegIdTrib cuando la residencia fiscal de la figura de "
                   "transporte es extranjera",
                   seccion, QStringLiteral("NumRegIdTribFigura"), f.NombreFigura);
    } else if (f.RFCFigura.isEmpty()) {
        w.Rule("Se tiene que registrar el RFC de la figura de transporte", seccion, QStringLiteral("RFCFigura"),
               f.NombreFigura);
    }

    // The licence length rule applies to every figure type, with the figure's name as label.
    w.Pattern(f.NumLicencia, "[^|]{6,16}", seccion, QStringLiteral("NumLicencia"), f.NombreFigura);
    w.Pattern(f.NombreFigura, "[^|]{1,254}", seccion, QStringLiteral("NombreFigura"), QString());
    w.Pattern(f.NumRegIdTribFigura, "[^|]{6,40}", seccion, QStringLiteral("NumRegIdTribFigura"), f.NombreFigura);
    w.Pattern(domicilio.Estado, "[^|]{1,30}", QStringLiteral("FiguraTransporte:Domicilio"), QStringLiteral("Estado"),
              f.NombreFigura);

    w.Start(QLatin1StringView("cartaporte20:TiposFigura"));
    w.Attr(QLatin1StringView("TipoFigura"), f.TipoFigura);
    w.Attr(QLatin1StringView("RFCFigura"), f.RFCFigura);
    w.Attr(QLatin1StringView("NumLicencia"), f.NumLicencia);
    w.Attr(QLatin1StringView("NombreFigura"), f.NombreFigura);
    w.Attr(QLatin1StringView("NumRegIdTribFigura"), f.NumRegIdTribFigura);
    // The residence is written only alongside a registration number. A foreign residence without a
    // number is left out, which the rule above reports.
    if (!f.NumRegIdTribFigura.isEmpty()) w.Attr(QLatin1StringView("ResidenciaFiscalFigura"), f.ResidenciaFiscalFigura);
    w.EndStart();

    // Only owners and lessors name the parts of transport they own or lease.
    if (f.TipoFigura == QLatin1String("02") || f.TipoFigura == QLatin1String("03")) {
        for (const auto& p : *f.PartesTransporte()) {
            w.Start(QLatin1StringView("cartaporte20:PartesTransporte"));
            w.Attr(QLatin1StringView("ParteTransporte"), p->ParteTransporte);
            w.EndEmpty();
        }
    }
    // A figure with no typed address field gets no Domicilio element at all.
    if (hasAddress(domicilio))
        w.Domicilio(domicilio, QStringLiteral("FiguraTransporte:Domicilio"), f.NombreFigura, "de la figura de transporte");
    w.Close(QLatin1StringView("cartaporte20:TiposFigura"));
}

}  // namespace

void WriteFigurasTransporte(ComplementWriter& w) {
    const clsCartaPorte& doc = w.Doc;
    const auto figuras = w.Doc.FigurasTransporte();
    // Checked before the empty-list return, so a road waybill without figures still gets this
    // rule. The value "0" is the operator count found.
    if (doc.Autotransporte && figuras->CountOperador() == 0)
        w.Rule("En caso de Autotransporte, debe de haber al menos una figura de transporte de tipo '01 - Operador'",
               QStringLiteral("FigurasTransporte"), QString(), QString(), QStringLiteral("0"));
    // With no figures, no FiguraTransporte element is written.
    if (figuras->Count() == 0) return;
    w.Open(QLatin1StringView("cartaporte20:FiguraTransporte"));
    for (const auto& f : *figuras) writeFigura(w, *f);
    w.Close(QLatin1StringView("cartaporte20:FiguraTransporte"));
}

}  // namespace transport
