// cartaporte20:Ubicaciones: one Ubicacion per origin or destination, with its address.
#include "ComplementWriter.h"

namespace transport {

namespace {

constexpr int32_t kMexico = 412;

// A Mexican address has no code at a level when the code is "0".
bool hasCode(const QString& code) { return !code.isEmpty() && code != QLatin1String("0"); }

void writeDomicilio(ComplementWriter& w, const clsDomicilio& d, const QString& nombre) {
    const QString seccion = QStringLiteral("Ubicaciones:Ubicacion:Domicilio");
    const bool mexico = d.CountryID == kMexico;
    if (d.CountryCode.isEmpty())
        w.Rule("Falta llenar el 'País' del domicilio de la ubicación", seccion, QStringLiteral("Pais"), nombre,
               d.CountryCode);
    if ((mexico && d.EstadoCode.isEmpty()) || (!mexico && d.Estado.isEmpty()))
        w.Rule("Falta llenar el 'Estado' del domicilio de la ubicación", seccion, QStringLiteral("Estado"), nombre,
               d.EstadoCode);
    if (d.CodigoPostal.isEmpty())
        w.Rule("Falta llenar el 'CodigoPostal' del domicilio de la ubicación", seccion, QStringLiteral("CodigoPostal"),
               nombre, d.CodigoPostal);

    w.Start(QLatin1StringView("cartaporte20:Domicilio"));
    w.Attr(QLatin1StringView("Calle"), d.Calle);
    w.Attr(QLatin1StringView("NumeroExterior"), d.NumeroExterior);
    w.Attr(QLatin1StringView("NumeroInterior"), d.NumeroInterior);
    if (mexico) {
        if (hasCode(d.ColoniaCode)) w.Attr(QLatin1StringView("Colonia"), d.ColoniaCode);
        if (hasCode(d.LocalidadCode)) w.Attr(QLatin1StringView("Localidad"), d.LocalidadCode);
        if (hasCode(d.MunicipioCode)) w.Attr(QLatin1StringView("Municipio"), d.MunicipioCode);
        if (hasCode(d.EstadoCode)) w.Attr(QLatin1StringView("Estado"), d.EstadoCode);
    } else {
        w.Attr(QLatin1StringView("Colonia"), d.Colonia);
        w.Attr(QLatin1StringView("Localidad"), d.Localidad);
        w.Attr(QLatin1StringView("Municipio"), d.Municipio);
        // Abroad the state code is preferred when there is one.
        w.Attr(QLatin1StringView("Estado"), hasCode(d.EstadoCode) ? d.EstadoCode : d.Estado);
    }
    w.Attr(QLatin1StringView("Referencia"), d.Referencia);
    w.Attr(QLatin1StringView("Pais"), d.CountryCode);
    w.Attr(QLatin1StringView("CodigoPostal"), d.CodigoPostal);
    w.EndEmpty();
}

void writeUbicacion(ComplementWriter& w, clsUbicacion& u) {
    const clsCartaPorte& doc = w.Doc;
    const QString seccion = QStringLiteral("Ubicaciones:Ubicacion");
    const QString& nombre = u.UbicacionNombre;
    clsDomicilio& domicilio = *u.Domicilio();
    w.MexicoCityStateCode(domicilio);

    w.Pattern(u.NumRegIdTrib, "[^|]{6,40}", seccion, QStringLiteral("NumRegIdTrib"), nombre);
    w.Pattern(u.NombreEstacion, "[^|]{1,50}", seccion, QStringLiteral("NombreEstacion"), nombre);
    w.Pattern(domicilio.Estado, "[^|]{1,30}", seccion, QStringLiteral("Domicilio.Estado"), nombre);

    const bool nacional = u.ResidenciaFiscal == QLatin1String("MEX");
    const bool estacionNacional = !u.NumEstacion.isEmpty() && nacional;
    w.Start(QLatin1StringView("cartaporte20:Ubicacion"));
    w.Attr(QLatin1StringView("TipoUbicacion"), u.TipoUbicacion);
    w.Attr(QLatin1StringView("IDUbicacion"), u.IDUbicacion);
    w.Attr(QLatin1StringView("NombreRemitenteDestinatario"), u.NombreRemitenteDestinatario);
    if (nacional) {
        if (u.RFCRemitenteDestinatario.isEmpty())
            w.Rule("Se tiene que registrar el RFC del Remitente/Destinatario", seccion,
                   QStringLiteral("RFCRemitenteDestinatario"), nombre);
    } else {
        if (u.RFCRemitenteDestinatario != QLatin1String("XEXX010101000"))
            w.Rule("El RFC del Remitente/Destinatario debe de ser 'XEXX010101000'", seccion,
                   QStringLiteral("RFCRemitenteDestinatario"), nombre, u.RFCRemitenteDestinatario);
        if (u.NumRegIdTrib.isEmpty())
            w.Rule("Se tiene que capturar un número de registro NumRegIdTrib cuando la residencia fiscal de la ubicación "
                   "es extranjera",
                   seccion, QStringLiteral("NumRegIdTrib"), nombre, u.NumRegIdTrib);
    }
    w.Attr(QLatin1StringView("RFCRemitenteDestinatario"), u.RFCRemitenteDestinatario);
    if (!nacional) {
        w.Attr(QLatin1StringView("NumRegIdTrib"), u.NumRegIdTrib);
        w.Attr(QLatin1StringView("ResidenciaFiscal"), u.ResidenciaFiscal);
    }
    if (!doc.Autotransporte) {
        if (u.NumEstacion.isEmpty())
            w.Rule("En caso de transporte diferente a 'Autotransporte', se tiene que registrar un valor para los "
                   "atributos 'NumEstacion' y 'NombreEstacion'",
                   seccion, QStringLiteral("NumEstacion"), nombre, u.NumEstacion);
        if (estacionNacional && u.TipoEstacion.isEmpty())
            w.Rule("En caso de transporte diferente a 'Autotransporte', si el número de estación corresponde a una "
                   "estación nacional, se tiene que registrar un valor para el atributo 'TipoEstacion'",
                   seccion, QStringLiteral("TipoEstacion"), nombre, u.TipoEstacion);
        w.Attr(QLatin1StringView("NumEstacion"), u.NumEstacion);
        w.Attr(QLatin1StringView("NombreEstacion"), u.NombreEstacion);
        if (estacionNacional) {
            if (u.TipoEstacion.isEmpty())
                w.Rule("En caso de transporte diferente a 'Autotransporte' y cuando el número de estación corresponde "
                       "a una estación nacional, se tiene que registrar un valor en el 'Tipo Estación'",
                       seccion, QStringLiteral("TipoEstacion"), nombre, u.TipoEstacion);
            w.Attr(QLatin1StringView("TipoEstacion"), u.TipoEstacion);
        }
    }
    if (doc.TransporteMaritimo) {
        if (u.NavegacionTrafico.isEmpty())
            w.Rule("En caso de transporte marítimo, se tiene que registrar un valor para el atributo 'NavegacionTrafico'",
                   seccion, QStringLiteral("NavegacionTrafico"), nombre, u.NavegacionTrafico);
        w.Attr(QLatin1StringView("NavegacionTrafico"), u.NavegacionTrafico);
    }
    w.Date(QLatin1StringView("FechaHoraSalidaLlegada"), u.FechaHoraSalidaLlegada);
    if (u.TipoUbicacion == QLatin1String("Destino") && (doc.Autotransporte || doc.TransporteFerroviario)) {
        if (u.DistanciaRecorrida == 0)
            w.Rule("En caso de 'Autotransporte' o 'Transporte Ferroviario', se tiene que registrar un valor en la "
                   "'Distancia recorrida' siempre y cuando el tipo de ubicación sea 'Destino'",
                   seccion, QStringLiteral("DistanciaRecorrida"), nombre, NumberText(u.DistanciaRecorrida));
        w.Num(QLatin1StringView("DistanciaRecorrida"), u.DistanciaRecorrida, "0.00");
    }
    w.EndStart();

    // A rail station of type "02" carries no address.
    if (!(u.TipoEstacion == QLatin1String("02") && doc.TransporteFerroviario)) writeDomicilio(w, domicilio, nombre);
    w.Close(QLatin1StringView("cartaporte20:Ubicacion"));
}

}  // namespace

void WriteUbicaciones(ComplementWriter& w) {
    w.Open(QLatin1StringView("cartaporte20:Ubicaciones"));
    for (const auto& u : *w.Doc.Ubicaciones()) writeUbicacion(w, *u);
    w.Close(QLatin1StringView("cartaporte20:Ubicaciones"));
}

}  // namespace transport
