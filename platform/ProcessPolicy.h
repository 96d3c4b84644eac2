#pragma once
// What a process of the program sets once, first thing in its main(), before it opens any
// database: SQLite's and the C library's allocation policy. Each holds for the whole
// process, so no library sets it as it loads.
#include "platform_export.h"

namespace corvane {

PLATFORM_EXPORT void PrepareProcess();

}  // namespace corvane
