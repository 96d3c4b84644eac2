#pragma once
// The transport-figures panel (Tag 7): operators, owners, lessors and notified parties.
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucFigurasTransporte : public Panel {
    Q_OBJECT
public:
    explicit ucFigurasTransporte(QWidget* parent = nullptr);
};

}  // namespace transport
