#pragma once
// The rail-transport panel (Tag 6).
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucTransporteFerroviario : public Panel {
    Q_OBJECT
public:
    explicit ucTransporteFerroviario(QWidget* parent = nullptr);
};

}  // namespace transport
