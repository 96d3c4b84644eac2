#pragma once
// The sea-transport panel (Tag 4).
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucTransporteMaritimo : public Panel {
    Q_OBJECT
public:
    explicit ucTransporteMaritimo(QWidget* parent = nullptr);
};

}  // namespace transport
