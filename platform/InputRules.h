#pragma once
// Input rules that the host's windows and the modules' panels share.
#include "platform_export.h"

class QLineEdit;

namespace corvane {

// The box takes a model year of four digits, 1900 to 2099, as the SAT writes it: a
// letter or a fifth digit is refused as it is typed.
PLATFORM_EXPORT void SetYearInput(QLineEdit* box);

}  // namespace corvane
