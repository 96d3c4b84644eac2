#pragma once
// The Transport plug-in's own context, for the code that lives only in the Transport
// library (document, goods, figures, XML, panels, the window and dispatcher). Declared
// here, below every folder that calls it, and made in transport/. Shared code (the
// shell's helpers and panels, the address editor) never reaches it this way: it is
// handed the context of the plug-in that uses it.
#include "ModuleContext.h"

namespace transport {

// Created with the first Transport clsMain and shared by every one of them.
ModuleContext& TransportContext();
// The engine handed to Transport's clsMain; fails (error 91) when none was.
corvane::CorvaneLib* Engine();
void SetEngine(corvane::CorvaneLib* engine);
// The engine's data layer; fails as Engine() does.
corvane::DataLayer& Data();
// The Transport plug-in's loaded windows.
LoadedForms& TransportForms();

}  // namespace transport
