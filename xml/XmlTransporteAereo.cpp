// cartaporte20:TransporteAereo: permit, air waybill, carrier and shipper.
#include "ComplementWriter.h"

namespace transport {

namespace {
using T = clsTransporteAereo;
}  // namespace

// Rules, pattern checks and attribute writing all read the same air section, which Required takes
// from the document's Mercancias. Problems are only reported through the writer's Rule calls, and
// the element is then written from the same fields in a fixed order.
void WriteTransporteAereo(ComplementWriter& w) {
    const T& air = Required(w.Doc.Mercancias()->TransporteAereo());
    const QString seccion = QStringLiteral("TransporteAereo");

    // Each entry pairs a test with its message and attribute. A test returning true reports that
    // attribute under section "TransporteAereo", with no element identifier. Here all four tests
    // flag an empty required text.
    w.Rules<T>(air,
               {
                   {[](const T& a) { return a.PermSCT.isEmpty(); },
                    "Se tiene que asignar el tipo de permiso otorgado por la SCT o la autoridad análoga.", "PermSCT"},
                   {[](const T& a) { return a.NumPermisoSCT.isEmpty(); },
                    "Se tiene que asignar el número de permiso otorgado por la SCT o la autoridad análoga.",
                    "NumPermisoSCT"},
                   {[](const T& a) { return a.NumeroGuia.isEmpty(); },
                    "Se tiene que asignar el número de guía aérea con el que se trasladan los bienes y/o mercancías.",
                    "NumeroGuia"},
                   {[](const T& a) { return a.CodigoTransportista.isEmpty(); },
                    "Se tiene que asignar el valor del código que tiene asignado el transportista el cual debe contener "
                    "alguna de las claves contenidas en el catálogo correspondiente.",
                    "CodigoTransportista"},
               },
               seccion, QString());

    // The shipper is domestic only for the exact residence "MEX".
    const bool nacional = air.ResidenciaFiscalEmbarc == QLatin1String("MEX");
    // For a domestic shipper only an empty RFC is reported. Its format is not checked in this
    // method.
    if (nacional) {
        if (air.RFCEmbarcador.isEmpty())
            w.Rule("Se tiene que registrar el RFC del embarcador", seccion, QStringLiteral("RFCEmbarcador"), QString());
    } else {
        // Any residence other than exactly "MEX" takes this branch, including an empty one or
        // "mex" in lower case. For example, "USA" must carry RFC XEXX010101000. The RFC actually
        // held is passed as the reported value.
        if (air.RFCEmbarcador != QLatin1String("XEXX010101000"))
            w.Rule("El RFC del embarcador debe de ser 'XEXX010101000'", seccion, QStringLiteral("RFCEmbarcador"),
                   air.RFCEmbarcador);
        // A foreign shipper needs a tax registration number. Its length is tested separately by
        // the pattern NumRegIdTribEmbarc below.
        if (air.NumRegIdTribEmbarc.isEmpty())
            w.Rule("Se tiene que capturar un número de registro NumRegIdTrib cuando la residencia fiscal del embarcador "
                   "es extranjera",
                   seccion, QStringLiteral("NumRegIdTribEmbarc"), QString());
    }

    // Each value is tested against its expression under "Mercancias:TransporteAereo", a different
    // section from the rules above. "[^|]" admits any character but the pipe. For example,
    // NumeroGuia must be 12 to 15 such characters.
    w.Patterns<T>(air,
                  {
                      {[](const T& a) { return a.NumPermisoSCT; }, "[^|]{1,50}", "NumPermisoSCT"},
                      {[](const T& a) { return a.MatriculaAeronave; }, "([A-Z]|[0-9]|-|){5,10}", "MatriculaAeronave"},
                      {[](const T& a) { return a.NombreAseg; }, "[^|]{3,50}", "NombreAseg"},
                      {[](const T& a) { return a.NumPolizaSeguro; }, "[^|]{3,30}", "NumPolizaSeguro"},
                      {[](const T& a) { return a.NumeroGuia; }, "[^|]{12,15}", "NumeroGuia"},
                      {[](const T& a) { return a.NumRegIdTribEmbarc; }, "[^|]{6,40}", "NumRegIdTribEmbarc"},
                      {[](const T& a) { return a.NombreEmbarcador; }, "[^|]{1,254}", "NombreEmbarcador"},
                  },
                  QStringLiteral("Mercancias:TransporteAereo"), QString());

    w.Start(QLatin1StringView("cartaporte20:TransporteAereo"));
    w.Attr(QLatin1StringView("PermSCT"), air.PermSCT);
    w.Attr(QLatin1StringView("NumPermisoSCT"), air.NumPermisoSCT);
    w.Attr(QLatin1StringView("MatriculaAeronave"), air.MatriculaAeronave);
    w.Attr(QLatin1StringView("NombreAseg"), air.NombreAseg);
    w.Attr(QLatin1StringView("NumPolizaSeguro"), air.NumPolizaSeguro);
    w.Attr(QLatin1StringView("NumeroGuia"), air.NumeroGuia);
    w.Attr(QLatin1StringView("LugarContrato"), air.LugarContrato);
    w.Attr(QLatin1StringView("CodigoTransportista"), air.CodigoTransportista);
    w.Attr(QLatin1StringView("RFCEmbarcador"), air.RFCEmbarcador);
    w.Attr(QLatin1StringView("NumRegIdTribEmbarc"), air.NumRegIdTribEmbarc);
    // ResidenciaFiscalEmbarc is written only when the shipper is foreign, matching the branch
    // above. With "MEX" the attribute is left out.
    if (!nacional) w.Attr(QLatin1StringView("ResidenciaFiscalEmbarc"), air.ResidenciaFiscalEmbarc);
    w.Attr(QLatin1StringView("NombreEmbarcador"), air.NombreEmbarcador);
    w.EndEmpty();
}

}  // namespace transport
