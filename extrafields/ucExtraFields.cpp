#include "ucExtraFields.h"

#include <QLabel>

namespace transport {

ucExtraFields::ucExtraFields(QWidget* parent) : Panel("ucExtraFields", 8, parent) {
    auto* status = new QLabel(this);
    status->setObjectName("lblDocStatus");
    status->hide();
}

}  // namespace transport
