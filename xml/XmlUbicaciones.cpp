// cartaporte20:Ubicaciones: one Ubicacion per origin or destination, with its address.
#include "ComplementWriter.h"
#include "ModuleEngine.h"

#include <QHash>
#include <QStringList>

namespace transport {

namespace {

// Whether the location lies abroad: its address's country, or its sender's or
// recipient's residence when the address names none.
bool abroad(clsUbicacion& u) {
    // The address's country decides when it is set, and only "MEX" counts as home. Otherwise the
    // fiscal residence decides, and an empty residence counts as home.
    const QString& country = u.Domicilio()->CountryCode;
    if (!country.isEmpty()) return country != QLatin1String("MEX");
    return !u.ResidenciaFiscal.isEmpty() && u.ResidenciaFiscal != QLatin1String("MEX");
}

// The SAT's station for places abroad of a way of transport (2 sea, 3 air, 4 rail), as the
// station list shows it ("PM120 - Extranjera"); empty when the list has none.
QString foreignStation(int32_t way) {
    // Only sea, air and rail have an "Extranjera" station. Road (1), or any other number, gives an
    // empty text, so the caller adds no hint to its message.
    if (way < 2 || way > 4) return QString();
    // The way is matched as two-digit text against Custom2: way 3 looks for "03".
    return Data()
        .Dlookup("ItemValue", "engRefCombo",
                 "cboGroupName='CartaPorte_Estaciones' AND DeletedOn is Null AND Custom2=? AND ItemValue LIKE ?",
                 {corvane::Variant(QStringLiteral("0%1").arg(way)), corvane::Variant(QStringLiteral("% - Extranjera"))})
        .text();
}

void writeUbicacion(ComplementWriter& w, clsUbicacion& u) {
    const clsCartaPorte& doc = w.Doc;
    const QString seccion = QStringLiteral("Ubicaciones:Ubicacion");
    const QString& nombre = u.UbicacionNombre;
    clsDomicilio& domicilio = *u.Domicilio();
    w.MexicoCityStateCode(domicilio);

    // Each pattern limits a value's length and forbids '|'. NumRegIdTrib takes 6 to 40 characters,
    // NombreEstacion 1 to 50 and Estado 1 to 30. Failures are reported under the location's name.
    w.Pattern(u.NumRegIdTrib, "[^|]{6,40}", seccion, QStringLiteral("NumRegIdTrib"), nombre);
    w.Pattern(u.NombreEstacion, "[^|]{1,50}", seccion, QStringLiteral("NombreEstacion"), nombre);
    w.Pattern(domicilio.Estado, "[^|]{1,30}", seccion, QStringLiteral("Domicilio.Estado"), nombre);

    // Only an exact "MEX" residence is national here. An empty residence is foreign, so it needs
    // the generic RFC and a NumRegIdTrib, unlike abroad(), which consults the address first.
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
    // The RFC is written whether or not a rule above fired, so the text keeps its shape while
    // Errores records the problem.
    w.Attr(QLatin1StringView("RFCRemitenteDestinatario"), u.RFCRemitenteDestinatario);
    if (!nacional) {
        w.Attr(QLatin1StringView("NumRegIdTrib"), u.NumRegIdTrib);
        w.Attr(QLatin1StringView("ResidenciaFiscal"), u.ResidenciaFiscal);
    }
    // Station attributes belong only to sea, air and rail. A road-only waybill writes none of
    // them.
    if (!doc.Autotransporte) {
        if (u.NumEstacion.isEmpty()) {
            QString descripcion = QString::fromUtf8(
                "En caso de transporte diferente a 'Autotransporte', se tiene que registrar un valor para los "
                "atributos 'NumEstacion' y 'NombreEstacion'");
            // A place abroad has no station of its own in the SAT's list: the list has one
            // "Extranjera" station per way of transport for it.
            const QString foreign = abroad(u) ? foreignStation(u.TipoTransporteID) : QString();
            // For example, a sea route to an address in "USA" with no station finds "PM120 -
            // Extranjera" and appends ". Para una ubicación en el extranjero elija la estación
            // «PM120 - Extranjera»" to the message.
            if (!foreign.isEmpty())
                descripcion += QString::fromUtf8(". Para una ubicación en el extranjero elija la estación «%1»").arg(foreign);
            w.Rule(descripcion, seccion, QStringLiteral("NumEstacion"), nombre, u.NumEstacion);
        }
        // TipoEstacion is demanded only when a station is given and the residence is "MEX". A
        // foreign or station-less location skips it.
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
    // NavegacionTrafico is written even when empty, after its rule has been recorded.
    if (doc.TransporteMaritimo) {
        if (u.NavegacionTrafico.isEmpty())
            w.Rule("En caso de transporte marítimo, se tiene que registrar un valor para el atributo 'NavegacionTrafico'",
                   seccion, QStringLiteral("NavegacionTrafico"), nombre, u.NavegacionTrafico);
        w.Attr(QLatin1StringView("NavegacionTrafico"), u.NavegacionTrafico);
    }
    // An empty departure or arrival is no date the SAT takes: the location is named, never
    // the zero date written for it.
    if (u.FechaHoraSalidaLlegada.isValid() && corvane::AsCivil(u.FechaHoraSalidaLlegada) != corvane::Variant::zeroDate())
        w.Date(QLatin1StringView("FechaHoraSalidaLlegada"), u.FechaHoraSalidaLlegada);
    else
        w.Rule(u.TipoUbicacion == QLatin1String("Destino") ? "Se tiene que registrar la fecha y hora de llegada a la ubicación"
                                                            : "Se tiene que registrar la fecha y hora de salida de la ubicación",
               seccion, QStringLiteral("FechaHoraSalidaLlegada"), nombre);
    // The distance belongs only to destinations of road or rail. A zero is reported and still
    // written as "0.00".
    if (u.TipoUbicacion == QLatin1String("Destino") && (doc.Autotransporte || doc.TransporteFerroviario)) {
        if (u.DistanciaRecorrida == 0)
            w.Rule("En caso de 'Autotransporte' o 'Transporte Ferroviario', se tiene que registrar un valor en la "
                   "'Distancia recorrida' siempre y cuando el tipo de ubicación sea 'Destino'",
                   seccion, QStringLiteral("DistanciaRecorrida"), nombre, NumberText(u.DistanciaRecorrida));
        w.Num(QLatin1StringView("DistanciaRecorrida"), u.DistanciaRecorrida, "0.00");
    }
    // Closes the start tag, so the Domicilio child can follow inside the element.
    w.EndStart();

    // A rail station of type "02" carries no address.
    if (!(u.TipoEstacion == QLatin1String("02") && doc.TransporteFerroviario)) w.Domicilio(domicilio, QStringLiteral("Ubicaciones:Ubicacion:Domicilio"), nombre, "de la ubicación");
    // Must match the Start above, so that every Ubicacion is closed before Ubicaciones is.
    w.Close(QLatin1StringView("cartaporte20:Ubicacion"));
}

}  // namespace

void WriteUbicaciones(ComplementWriter& w) {
    // The SAT refuses a complement that names one IDUbicacion twice: each repeated one is
    // named once, with the locations that share it.
    QStringList order;
    // The hash gathers each ID's location labels. The list keeps the order in which IDs first
    // appear, since QHash iteration order is arbitrary, so messages follow the document's order.
    QHash<QString, QStringList> named;
    for (const auto& u : *w.Doc.Ubicaciones()) {
        // Locations without an ID are left out, so several blank IDs never count as a repetition.
        if (u->IDUbicacion.isEmpty()) continue;
        if (!named.contains(u->IDUbicacion)) order << u->IDUbicacion;
        // An unnamed location is labelled by its type. For example, ID "OR000001" on "Bodega" and
        // on an unnamed Origen gives the labels «Bodega», «Origen» with a count of 2. The rule is
        // reported under "Bodega".
        named[u->IDUbicacion] << (u->UbicacionNombre.isEmpty() ? u->TipoUbicacion : u->UbicacionNombre);
    }
    for (const QString& id : order) {
        const QStringList& names = named[id];
        // An ID used once needs no message.
        if (names.size() < 2) continue;
        w.Rule(QString::fromUtf8("El IDUbicacion «%1» está en %2 ubicaciones (%3): cada ubicación de la carta porte "
                                 "debe tener el suyo. Quite las repetidas o elija otra ubicación del catálogo.")
                   .arg(id)
                   .arg(names.size())
                   .arg("«" + names.join(QString::fromUtf8("», «")) + "»"),
               QStringLiteral("Ubicaciones:Ubicacion"), QStringLiteral("IDUbicacion"), names.first(), id);
    }
    w.Open(QLatin1StringView("cartaporte20:Ubicaciones"));
    // Every location is written, repeated IDs included, so the text still reflects the whole list
    // while the rule above marks the repetition.
    for (const auto& u : *w.Doc.Ubicaciones()) writeUbicacion(w, *u);
    w.Close(QLatin1StringView("cartaporte20:Ubicaciones"));
}

}  // namespace transport
