#pragma once
// The machine's time zone while it lives: Qt reads local time through the C library.
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testsupport {

class TimeZone {
public:
    explicit TimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ")) {
        if (zone) set(zone);
    }
    ~TimeZone() {
        if (had_) set(before_);
        else {
            qunsetenv("TZ");
            tzset();
        }
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    static void set(const QByteArray& zone) {
        qputenv("TZ", zone);
        tzset();
    }
    bool had_;
    QByteArray before_;
};

}  // namespace testsupport
