#pragma once
// The road waybill of a new transfer document, built in memory: header, the driver as
// operator, origin and destination (with their location-catalogue rows, written here),
// one goods line per document line, and the chosen vehicle and trailers.
#include <QDateTime>
#include <memory>

#include "clsCartaPorte.h"
#include "clsDocument.h"

namespace transport {

// One side of the shipment: the business entity, its address detail and, for a transfer
// between two depots, the depot's name.
struct TrasladoLado {
    int32_t BusinessEntityID = 0;
    int32_t AddressDetailID = 0;
    QString DepotName;
};

struct TrasladoCartaPorteDatos {
    int32_t DocumentID = 0;  // the saved transfer document
    const clsDocument* Document = nullptr;
    TrasladoLado Origen;
    TrasladoLado Destino;
    QDateTime FechaHoraSalida;
    QDateTime FechaHoraLlegada;
    int32_t ContactID = 0;
    int32_t VehicleID = 0;
    int32_t RemolqueVehicleID1 = 0;
    int32_t RemolqueVehicleID2 = 0;
    double DistanciaRecorrida = 0;
};

// Adds the waybill to docs under "IDNew" and returns it, unsaved. Writes only the
// catalogue rows (cEstrava) and entity address links (orgAddress) the two locations
// need. Errors reach the caller.
std::shared_ptr<clsCartaPorte> CrearCartaPorteTraslado(clsCartaPortes& docs, const TrasladoCartaPorteDatos& in);

// "30/20/12.5cm": length, height and width with the unit, "." as decimal separator
// whatever the locale; empty unless all three are above 0.
QString DimensionesText(double longitud, double altura, double anchura, const QString& unidad);

}  // namespace transport
