#include "ucAutotransporte.h"

#include <QLabel>

namespace transport {

ucAutotransporte::ucAutotransporte(QWidget* parent) : Panel("ucAutotransporte", 3, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
