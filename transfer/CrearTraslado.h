#pragma once
// A transfer document (type 44, the source's lines at price 0) and, when asked, its road
// waybill, from the one commercial document selected in the host's list.
#include <QString>

#include "TrasladoCartaPorte.h"

namespace transport {

// The two sides of the shipment of a source document, the business entity the transfer
// names when the transfer module does not name the own company, and the transfer's depot.
struct TrasladoLados {
    TrasladoLado Origen;
    TrasladoLado Destino;
    int32_t Contraparte = 0;
    int32_t DepotID = 0;
};

// The sides by the source's document type and recipient; then an address still 0 is the
// entity's delivery address, else its fiscal one. A depot-to-depot document whose depot
// has no address is refused with its message (false).
bool LadosDelTraslado(int32_t SourceID, bool sourceExists, TrasladoLados& lados);

// allIDs: the identifiers selected in the host's list, separated by commas. A source line of
// a product deleted in "Productos" makes no transfer (told with the line and the product); a
// transfer made and then not stamped is told with its identifier, why and where it is.
void CrearTraslado(QString& allIDs);

}  // namespace transport
