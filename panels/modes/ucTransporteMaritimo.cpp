#include "ucTransporteMaritimo.h"

#include <QLabel>

namespace transport {

ucTransporteMaritimo::ucTransporteMaritimo(QWidget* parent) : Panel("ucTransporteMaritimo", 4, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
