#pragma once
// Symbols stay visible by default on this toolchain; the marker documents the library's surface.
#define PLATFORM_EXPORT __attribute__((visibility("default")))
