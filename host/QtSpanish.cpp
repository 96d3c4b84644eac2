/*
 * Installs two translators on the application. The first is a fixed table that puts the
 * command-line parser's help and error texts into Spanish. The second is Qt's own Spanish (Mexico)
 * catalogue, read from Qt's translations directory. The fixed table is installed first and stays
 * installed even when the catalogue cannot be loaded; only the catalogue is returned.
 */
#include "QtSpanish.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane {

namespace {

// The command line's help and its errors: Debian's Qt translations leave them in English.
class CommandLineSpanish : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Reports that it holds translations even though no file is loaded, since its texts come from
    // the table below.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override {
        // Any other context gets a null string, which leaves the text to the other installed
        // translators or to its English source.
        if (qstrcmp(context, "QCommandLineParser") != 0) return QString();
        static const QHash<QByteArray, QString> texts = {
            {"Usage: %1", QStringLiteral("Uso: %1")},
            {"[options]", QStringLiteral("[opciones]")},
            {"Options:", QStringLiteral("Opciones:")},
            {"Arguments:", QStringLiteral("Argumentos:")},
            {"Displays help on commandline options.", QStringLiteral("Muestra esta ayuda.")},
            {"Displays help including Qt specific options.",
             QString::fromUtf8("Muestra esta ayuda con las opciones propias de Qt.")},
            {"Displays version information.", QString::fromUtf8("Muestra la versión.")},
            {"Unknown option '%1'.", QStringLiteral("La opción «%1» no existe.")},
            {"Unknown options: %1.", QStringLiteral("Estas opciones no existen: %1.")},
            {"Missing value after '%1'.", QStringLiteral("Falta el valor después de «%1».")},
            {"Unexpected value after '%1'.", QStringLiteral("«%1» no lleva valor.")},
        };
        // A source text missing from the table also gets a null string and stays in English.
        return texts.value(QByteArray(source));
    }
};

}  // namespace

QTranslator* InstallQtSpanish(QCoreApplication& app) {
    QCoreApplication::installTranslator(new CommandLineSpanish(&app));
    // Parenting both translators to app ties their lifetime to the application's.
    auto* translator = new QTranslator(&app);
    // "qt_es" loads qtbase_es and the other modules' Spanish files together.
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Mexico), "qt", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load deletes the catalogue at once; the command-line translator is unaffected.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace corvane
