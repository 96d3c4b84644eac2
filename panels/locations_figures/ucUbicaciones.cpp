#include "ucUbicaciones.h"

#include <QLabel>

namespace transport {

ucUbicaciones::ucUbicaciones(QWidget* parent) : Panel("ucUbicaciones", 2, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
