#pragma once
// The extra-fields panel "Campos Extras" (Tag 8).
// This version follows the panel protocol and shows no controls of its own yet.
#include "Panel.h"

namespace transport {

class ucExtraFields : public Panel {
    Q_OBJECT
public:
    explicit ucExtraFields(QWidget* parent = nullptr);
};

}  // namespace transport
