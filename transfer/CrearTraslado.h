#pragma once
// A transfer document (and its road waybill) from the one document selected in the host's list.
#include <QString>

namespace transport {

// allIDs: the comma-separated identifiers selected in the host's list.
void CrearTraslado(QString& allIDs);

}  // namespace transport
