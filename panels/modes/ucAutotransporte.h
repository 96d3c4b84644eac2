#pragma once
// The road-transport panel (Tag 3).
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucAutotransporte : public Panel {
    Q_OBJECT
public:
    explicit ucAutotransporte(QWidget* parent = nullptr);
};

}  // namespace transport
