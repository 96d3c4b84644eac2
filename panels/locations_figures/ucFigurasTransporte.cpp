#include "ucFigurasTransporte.h"

#include <QLabel>

namespace transport {

ucFigurasTransporte::ucFigurasTransporte(QWidget* parent) : Panel("ucFigurasTransporte", 7, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
