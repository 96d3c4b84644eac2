// cartaporte20:TransporteFerroviario: service, rights of way, cars and their containers.
#include "ComplementWriter.h"
#include "ModuleEngine.h"

namespace transport {

namespace {

// Whether the host's list of rail service types says the service carries containers.
bool servicioConContenedores(const QString& tipoDeServicio) {
    // Reads Custom2 from the engrefcombo row of group CartaPorte_TipoDeServicio whose Custom1
    // equals the service type.
    const corvane::Variant v =
        Engine()->DlookupValue(QStringLiteral("Custom2"), QStringLiteral("engrefcombo"),
                               QStringLiteral("cbogroupName='CartaPorte_TipoDeServicio' AND Custom1=?"),
                               {corvane::Variant(tipoDeServicio)});
    // Only a numeric, non-empty value equal to 1 counts as carrying containers. A missing row, a
    // text value or 0 all give false, so for example Custom2 = 1 returns true.
    return v.isNumeric() && !v.isEmpty() && v.toDouble() == 1;
}

// Writes one Carro element and, when the service carries containers, its Contenedor children. The
// caller computes conContenedores once for all cars.
void writeCarro(ComplementWriter& w, const clsCarro& carro, bool conContenedores, const QString& tipoDeServicio) {
    const QString carros = QStringLiteral("TransporteFerroviario:Carros");
    const QString seccionContenedor = QStringLiteral("TransporteFerroviario:Carro:Contenedor");
    const QString& matricula = carro.MatriculaCarro;
    const clsCarroContenedores& contenedores = *carro.CarroContenedores();
    const bool tieneContenedores = contenedores.Count() > 0;
    const double toneladas = carro.ToneladasNetasCarro();

    if (carro.TipoCarro.isEmpty())
        w.Rule("Se tiene que asignar el tipo de carro.", carros, QStringLiteral("TipoCarro"), matricula);
    if (carro.MatriculaCarro.isEmpty())
        w.Rule("Se tiene que asignar el número de contenedor, carro de ferrocarril o número económico del vehículo en "
               "el que se trasladan los bienes y/o mercancías por vía férrea.",
               carros, QStringLiteral("MatriculaCarro"), matricula);
    if (carro.GuiaCarro.isEmpty())
        w.Rule("Se tiene que asignar el número de guía asignado al contenedor, carro de ferrocarril o vehículo, en el "
               "que se trasladan los bienes y/o mercancías por vía férrea.",
               carros, QStringLiteral("GuiaCarro"), matricula);
    // Net tonnage is required only when the car has containers and the service carries them. In
    // any other case a zero is accepted and written as 0.000.
    if (toneladas == 0 && tieneContenedores && conContenedores)
        w.Rule("Se tiene que asignar la cantidad de las toneladas netas depositadas en el contenedor, carro de "
               "ferrocarril o vehículo en el que se trasladan los bienes y/o mercancías por vía férrea.",
               carros, QStringLiteral("ToneladasNetasCarro"), matricula, QStringLiteral("0"));
    const QString seccionCarro = QStringLiteral("TransporteFerroviario:Carro");
    // MatriculaCarro must be 6 to 15 characters and GuiaCarro 1 to 15, neither containing a pipe.
    // Only GuiaCarro reports the car's registration as its element identifier.
    w.Pattern(carro.MatriculaCarro, "[^|]{6,15}", seccionCarro, QStringLiteral("MatriculaCarro"), QString());
    w.Pattern(carro.GuiaCarro, "[^|]{1,15}", seccionCarro, QStringLiteral("GuiaCarro"), matricula);

    w.Start(QLatin1StringView("cartaporte20:Carro"));
    w.Attr(QLatin1StringView("TipoCarro"), carro.TipoCarro);
    w.Attr(QLatin1StringView("MatriculaCarro"), carro.MatriculaCarro);
    w.Attr(QLatin1StringView("GuiaCarro"), carro.GuiaCarro);
    w.Num(QLatin1StringView("ToneladasNetasCarro"), toneladas, "0.000");
    // EndStart leaves Carro open so the containers below become its children. The Close at the end
    // of this method ends it.
    w.EndStart();

    // A mismatch between containers held and what the service allows is reported in both
    // directions, naming the service type. For example, containers on a non-container service are
    // reported here and then not written.
    if (tieneContenedores && !conContenedores)
        w.Rule(QStringLiteral("No se tienen que asignar contenedores en el tipo de servicio '") + tipoDeServicio +
                   QStringLiteral("'."),
               seccionContenedor, QStringLiteral("Contenedor"), matricula);
    if (!tieneContenedores && conContenedores)
        w.Rule(QStringLiteral("Se tiene que asignar contenedores en el tipo de servicio '") + tipoDeServicio +
                   QStringLiteral("'."),
               seccionContenedor, QStringLiteral("Contenedor"), matricula);

    // Containers are written only for a container service, so those held under any other service
    // stay out of the output.
    if (conContenedores) {
        for (const auto& c : contenedores) {
            if (c->TipoContenedor.isEmpty())
                w.Rule("Se tiene que asignar la clave con la que se identifica al tipo de contenedor o el vagón en el "
                       "que se realiza el traslado de los bienes y/o mercancías.",
                       seccionContenedor, QStringLiteral("TipoContenedor"), matricula);
            // Zero weights are reported with the value "0", yet the container is still written
            // with 0.000.
            if (c->PesoContenedorVacio == 0)
                w.Rule("Se tiene que asignar el peso (en kg) del contenedor vacío en el que se trasladan los bienes y/o "
                       "mercancías.",
                       seccionContenedor, QStringLiteral("PesoContenedorVacio"), matricula, QStringLiteral("0"));
            if (c->PesoNetoMercancia == 0)
                w.Rule("Se tiene que asignar el peso neto (en kg)de los bienes y/o mercancías que son trasladados en el "
                       "contenedor.",
                       seccionContenedor, QStringLiteral("PesoNetoMercancia"), matricula, QStringLiteral("0"));
            w.Start(QLatin1StringView("cartaporte20:Contenedor"));
            w.Attr(QLatin1StringView("TipoContenedor"), c->TipoContenedor);
            w.Num(QLatin1StringView("PesoContenedorVacio"), c->PesoContenedorVacio, "0.000");
            w.Num(QLatin1StringView("PesoNetoMercancia"), c->PesoNetoMercancia, "0.000");
            w.EndEmpty();
        }
    }
    // Closes the Carro opened above. This is needed whether or not any container was written.
    w.Close(QLatin1StringView("cartaporte20:Carro"));
}

}  // namespace

// Checks the rail section's required fields, opens TransporteFerroviario, then writes rights of
// way and cars as its children before closing it.
void WriteTransporteFerroviario(ComplementWriter& w) {
    const clsTransporteFerroviario& rail = Required(w.Doc.Mercancias()->TransporteFerroviario());
    const QString seccion = QStringLiteral("TransporteFerroviario");
    if (rail.TipoDeServicio.isEmpty())
        w.Rule("Se tiene que asignar el tipo de servicio utilizado para el traslado.", seccion,
               QStringLiteral("TipoDeServicio"), QString());
    if (rail.TipoDeTrafico.isEmpty())
        w.Rule("Se tiene que asignar el tipo de tráfico utilizado para el traslado.", seccion,
               QStringLiteral("TipoDeTrafico"), QString());
    // The host lookup runs once per document, and its result is shared by every car.
    const bool conContenedores = servicioConContenedores(rail.TipoDeServicio);
    const QString rutaMercancias = QStringLiteral("Mercancias:TransporteFerroviario");
    w.Pattern(rail.NombreAseg, "[^|]{3,50}", rutaMercancias, QStringLiteral("NombreAseg"), QString());
    w.Pattern(rail.NumPolizaSeguro, "[^|]{3,30}", rutaMercancias, QStringLiteral("NumPolizaSeguro"), QString());

    w.Start(QLatin1StringView("cartaporte20:TransporteFerroviario"));
    w.Attr(QLatin1StringView("TipoDeServicio"), rail.TipoDeServicio);
    w.Attr(QLatin1StringView("TipoDeTrafico"), rail.TipoDeTrafico);
    w.Attr(QLatin1StringView("NombreAseg"), rail.NombreAseg);
    w.Attr(QLatin1StringView("NumPolizaSeguro"), rail.NumPolizaSeguro);
    w.EndStart();

    for (const auto& d : *rail.DerechosDePaso()) {
        // The negated test also skips a negative or NaN kilometrage, not only zero.
        if (!(d->KilometrajePagado > 0)) continue;  // a right of way without kilometrage is not written
        if (d->TipoDerechoDePaso.isEmpty())
            w.Rule("Se tiene que asignar el tipo de derecho de paso.", QStringLiteral("TransporteFerroviario:DerechosDePaso"),
                   QStringLiteral("TipoDerechoDePaso"), QString());
        w.Start(QLatin1StringView("cartaporte20:DerechosDePaso"));
        w.Attr(QLatin1StringView("TipoDerechoDePaso"), d->TipoDerechoDePaso);
        w.Num(QLatin1StringView("KilometrajePagado"), d->KilometrajePagado, "0.00");
        w.EndEmpty();
    }

    const clsCarros& carros = *rail.Carros();
    // An empty car list is reported with the value "0". The section is still closed below, with no
    // Carro children.
    if (carros.Count() == 0)
        w.Rule("En transporte ferroviario, debe de haber al menos 1 carro", QStringLiteral("TransporteFerroviario:Carros"),
               QString(), QString(), QStringLiteral("0"));
    for (const auto& carro : carros) writeCarro(w, *carro, conContenedores, rail.TipoDeServicio);
    w.Close(QLatin1StringView("cartaporte20:TransporteFerroviario"));
}

}  // namespace transport
