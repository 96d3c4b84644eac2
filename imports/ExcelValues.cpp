/*
 * Turns cell texts into numbers, dates and times for the workbook import. Every reader trims the
 * text first. ReadNumberText tries the plain number parse, then comma-grouped thousands.
 * ReadDateText takes a day serial, or a day-first or year-first date with an optional clock time.
 * ReadTimeText tries a clock time, then a fraction of a day, then the time part of a date.
 */
#include "ExcelValues.h"

#include <QRegularExpression>

#include "Variant.h"

namespace transport::excel {

namespace {

constexpr double kLastSerial = 2958465;  // 31/12/9999

QRegularExpression anchored(const QString& pattern) {
    // The non-capturing group keeps the anchors around every alternative, so a match must cover
    // the whole text.
    return QRegularExpression(QStringLiteral("^(?:%1)$").arg(pattern), QRegularExpression::CaseInsensitiveOption);
}

// Its one capture, "a" or "p", comes after the hour, minute and second groups, so it is always
// group 4.
const QString kMeridiem = QStringLiteral(R"(\s*(?:(a|p)\.?\s?m\.?))");

int yearOf(const QString& digits) {
    const int y = digits.toInt();
    if (digits.size() != 2) return y;
    // Two-digit years pivot at 30: "29" is 2029 and "30" is 1930.
    return y < 30 ? 2000 + y : 1900 + y;
}

// "8:30", "8:30:15", "8:30 PM", "8 p. m.": false for anything else.
bool clockTime(const QString& t, QTime* out) {
    static const QRegularExpression withMinutes =
        anchored(QStringLiteral(R"((\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)") + kMeridiem + "?");
    // The empty groups 2 and 3 keep the meridiem at group 4 and read as minute and second 0. The
    // meridiem is required here, so a bare "8" is not a time.
    static const QRegularExpression hourOnly = anchored(QStringLiteral(R"((\d{1,2})()())") + kMeridiem);
    QRegularExpressionMatch m = withMinutes.match(t);
    if (!m.hasMatch()) m = hourOnly.match(t);
    if (!m.hasMatch()) return false;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt(), second = m.captured(3).toInt();
    const QString half = m.captured(4).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12) return false;
        // "12 am" becomes 0, "12 pm" stays 12, and "8 pm" becomes 20.
        hour = hour % 12 + (half == QLatin1String("p") ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid()) return false;
    *out = time;
    return true;
}

}  // namespace

bool ReadNumberText(const QString& text, double* out) {
    const QString t = text.trimmed();
    if (corvane::ParseNumber(t, out)) return true;
    // A comma only stands between thousands: "0,500" and "-0,250" are decimals written
    // with a comma, not 500 and -250.
    static const QRegularExpression grouped = anchored(QStringLiteral(R"([+-]?[1-9]\d{0,2}(?:,\d{3})+(?:\.\d+)?)"));
    // "1,234.5" matches and is read as 1234.5. "0,500" fails on the leading [1-9].
    if (!grouped.match(t).hasMatch()) return false;
    return corvane::ParseNumber(QString(t).remove(QLatin1Char(',')), out);
}

bool ReadDateText(const QString& text, QDateTime* out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    double serial = 0;
    if (corvane::ParseNumber(t, &serial)) {
        if (serial < 1 || serial > kLastSerial + 0.99999) return false;
        *out = corvane::SerialToDate(serial);
        return true;
    }
    QDate day;
    QString rest;
    static const QRegularExpression dayFirst =
        anchored(QStringLiteral(R"((\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})(?:[ T]+(.+))?)"));
    static const QRegularExpression yearFirst = anchored(QStringLiteral(R"((\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(.+))?)"));
    QRegularExpressionMatch m = dayFirst.match(t);
    if (m.hasMatch()) {
        // The \2 backreference makes both separators the same. Group 3 is the month and group 1
        // the day, so an impossible date like 31/02 is caught by the validity check below.
        day = QDate(yearOf(m.captured(4)), m.captured(3).toInt(), m.captured(1).toInt());
        rest = m.captured(5);
    } else if ((m = yearFirst.match(t)).hasMatch()) {
        day = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        rest = m.captured(4);
    }
    if (!day.isValid()) return false;
    QTime time(0, 0);
    // Text after the date must be a clock time, or the whole text is rejected.
    if (!rest.isEmpty() && !clockTime(rest.trimmed(), &time)) return false;
    *out = corvane::CivilDateTime(day, time);
    return true;
}

bool ReadTimeText(const QString& text, QTime* out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    if (clockTime(t, out)) return true;
    // A number is the fraction of a day ("0.75" is 18:00); "8" would be a date, not 8:00.
    double serial = 0;
    if (corvane::ParseNumber(t, &serial)) {
        if (serial < 0 || serial >= 1) return false;
        *out = corvane::SerialToDate(serial).time();
        return true;
    }
    QDateTime d;
    if (!ReadDateText(t, &d)) return false;
    *out = d.time();
    return true;
}

}  // namespace transport::excel
