#pragma once
// The engine object handed to the module's clsMain, kept for the whole library.
#include "CorvaneLib.h"

namespace transport {

corvane::CorvaneLib* Engine();
void SetEngine(corvane::CorvaneLib* engine);
// The engine's data layer; fails when no engine was handed over yet.
corvane::DataLayer& Data();

}  // namespace transport
