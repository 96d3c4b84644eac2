// The stand-in host: opens the embedded database and shows the installed modules.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "BoxService.h"
#include "HostDatabase.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "ObjectRegistry.h"
#include "ProcessPolicy.h"
#include "QtSpanish.h"
#include "ShownText.h"
#include "TabOrder.h"

int main(int argc, char** argv) {
    corvane::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("corvane");
    QApplication::setOrganizationName("corvane");
    corvane::InstallQtSpanish(app);
    corvane::InstallTabOrderByPosition(app);
    corvane::InstallOneLineBoxes(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dbOption({"d", "database"}, "Archivo SQLite de la base de datos.", "archivo");
    // Without --user the value is "1".
    QCommandLineOption userOption({"u", "user"}, "Usuario (UserID).", "número", "1");
    parser.addOption(dbOption);
    parser.addOption(userOption);
    parser.process(app);

    corvane::Boxes::SetInteractive(true);
    // Modules are looked for next to the executable.
    corvane::ObjectRegistry::AddPluginDir(QCoreApplication::applicationDirPath());
    const QString path = parser.isSet(dbOption) ? parser.value(dbOption) : corvane::HostDatabase::DefaultPath();
    bool numeric = false;
    const int user = parser.value(userOption).toInt(&numeric);
    // A non-numeric user such as "--user abc" gives numeric false and ends with code 1, before the
    // database is opened.
    if (!numeric) {
        corvane::Boxes::MsgBox("El usuario «" + parser.value(userOption) +
                                   "» no es un número. Inicie el programa con --user y el número de un usuario "
                                   "registrado.",
                               corvane::vb::Critical, "Corvane");
        return 1;
    }
    // A null engine means the open failed; Open has already told the user why.
    std::unique_ptr<corvane::HostEngine> engine = corvane::HostEngine::Open(path, user);
    if (!engine) return 1;  // the user was told why
    try {
        corvane::HostWindow window(*engine);
        window.setWindowTitle("Corvane - " + QDir::toNativeSeparators(path));
        // The host ends with its main window, which first closes the module windows.
        QApplication::setQuitOnLastWindowClosed(false);
        // Queued, so quit runs only after the Closed handler returns and the module windows have
        // closed.
        QObject::connect(&window, &corvane::HostWindow::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        corvane::ReportError("Corvane", e);
        return 1;
    }
}
