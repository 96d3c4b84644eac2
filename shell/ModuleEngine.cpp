/*
 * Keeps Transport's engine in one file-level pointer; Data() throws error 91 when the engine or
 * its data layer is missing.
 */
#include "ModuleEngine.h"

namespace transport {

namespace {
corvane::CorvaneLib* g_engine = nullptr;
}

corvane::CorvaneLib* Engine() { return g_engine; }
void SetEngine(corvane::CorvaneLib* engine) { g_engine = engine; }
corvane::DataLayer& Data() {
    if (!g_engine || !g_engine->dataLayer()) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return *g_engine->dataLayer();
}

}  // namespace transport
