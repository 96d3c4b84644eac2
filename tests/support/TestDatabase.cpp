#include "TestDatabase.h"

#include <QApplication>

#include "ObjectRegistry.h"

namespace corvane::test {

TestDatabase::TestDatabase(HostDatabase::LargeCatalogues large) {
    path_ = dir_.filePath("test.sqlite");
    Boxes::Reset();
    engine_ = std::make_unique<HostEngine>(path_, 1, large);
}

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

}  // namespace corvane::test

namespace corvane::test {
void UsePluginsFromBuild() { ObjectRegistry::AddPluginDir(QStringLiteral(CORVANE_PLUGIN_DIR)); }
}  // namespace corvane::test
