#include "ucTransporteFerroviario.h"

#include <QLabel>

namespace transport {

ucTransporteFerroviario::ucTransporteFerroviario(QWidget* parent) : Panel("ucTransporteFerroviario", 6, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
