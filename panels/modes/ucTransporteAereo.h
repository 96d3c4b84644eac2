#pragma once
// The air-transport panel (Tag 5).
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucTransporteAereo : public Panel {
    Q_OBJECT
public:
    explicit ucTransporteAereo(QWidget* parent = nullptr);
};

}  // namespace transport
