#pragma once
// The location catalogue plug-in's own state and constants. Everything of this
// library reaches the plug-in's engine, windows and flags through EstravaContext();
// the shared shell code is handed that context and never sees Transport's.
#include "ModuleContext.h"

namespace estrava {

// Created with the first Estrava clsMain and shared by every one of them.
transport::ModuleContext& EstravaContext();
// Sets the module constants and puts the list-refresh signal back to 0.
void InitModuleConstants();
// The module's title, which keys its translations and saved ribbon layout.
inline QString AppTitle() { return "Estrava"; }
// Major, minor and revision joined by ".".
inline QString VersionText() { return "1.0.3"; }
// The library's file name without extension, as the engine records versions.
inline QString LibraryName() { return "Estrava"; }

}  // namespace estrava
