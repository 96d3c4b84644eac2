#pragma once
// The locations panel (Tag 2): the waybill's origins and destinations.
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucUbicaciones : public Panel {
    Q_OBJECT
public:
    explicit ucUbicaciones(QWidget* parent = nullptr);
};

}  // namespace transport
