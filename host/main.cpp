// The stand-in host: opens the embedded database and shows the installed modules.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "BoxService.h"
#include "HostDatabase.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "ObjectRegistry.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("corvane");
    QApplication::setOrganizationName("corvane");

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dbOption({"d", "database"}, "Archivo SQLite de la base de datos.", "file");
    QCommandLineOption userOption({"u", "user"}, "Usuario (UserID).", "id", "1");
    parser.addOption(dbOption);
    parser.addOption(userOption);
    parser.process(app);

    corvane::Boxes::SetInteractive(true);
    corvane::ObjectRegistry::AddPluginDir(QCoreApplication::applicationDirPath());
    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : corvane::HostDatabase::DefaultPath();
    try {
        corvane::HostEngine engine(path, parser.value(userOption).toInt());
        corvane::HostWindow window(engine);
        window.setWindowTitle("Corvane - " + QDir::toNativeSeparators(path));
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        corvane::ReportError("Corvane", e);
        return 1;
    }
}
