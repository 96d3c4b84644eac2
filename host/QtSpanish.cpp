#include "QtSpanish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane {

QTranslator* InstallQtSpanish(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // "qt_es" loads qtbase_es and the other modules' Spanish files together.
    if (!translator->load(QLocale(QLocale::Spanish, QLocale::Mexico), "qt", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace corvane
