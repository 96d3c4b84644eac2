#pragma once
// Puts the process under a locale whose decimal separator is a comma (as LANG=es_ES.UTF-8
// does through the setlocale call of the Qt application), and back when it goes.
// An installed Spanish or German locale is used; without one, es_ES.UTF-8 is generated
// into a temporary folder from the system's locale sources and found through LOCPATH.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace corvane::test {

class CommaLocale {
public:
    CommaLocale() {
        if (const char* current = std::setlocale(LC_ALL, nullptr)) previous_ = current;
        for (const char* name : {"es_ES.UTF-8", "de_DE.UTF-8", "es_ES.utf8", "de_DE.utf8", "es_MX.UTF-8@comma"})
            if (use(name)) return;
        if (generated_.isValid() &&
            QProcess::execute("localedef", {"-i", "es_ES", "-f", "UTF-8", generated_.filePath("es_ES.UTF-8")}) == 0) {
            qputenv("LOCPATH", QFile::encodeName(generated_.path()));
            ownPath_ = true;
            use("es_ES.UTF-8");
        }
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, previous_.c_str());
        if (ownPath_) qunsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // The locale in use; empty when none could be set (scripts/setup.sh generates them).
    const std::string& name() const { return name_; }

private:
    bool use(const char* name) {
        if (!std::setlocale(LC_ALL, name)) return false;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        if (std::string(probe) != "1,5") return false;
        name_ = name;
        return true;
    }
    std::string previous_ = "C";
    std::string name_;
    bool ownPath_ = false;
    QTemporaryDir generated_;
};

}  // namespace corvane::test
