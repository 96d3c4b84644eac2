#include "ucTransporteAereo.h"

#include <QLabel>

namespace transport {

ucTransporteAereo::ucTransporteAereo(QWidget* parent) : Panel("ucTransporteAereo", 5, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
