#pragma once
// Qt's own texts (the buttons and captions of its standard dialogs: OK, Cancel, Yes,
// No ...) in Spanish, from the translations Debian ships (qt6-translations-l10n).

class QCoreApplication;
class QTranslator;

namespace corvane {

// Installs Qt's Spanish translations into the application and returns them; nothing
// when none was found (the dialogs then keep Qt's English texts).
QTranslator* InstallQtSpanish(QCoreApplication& app);

}  // namespace corvane
