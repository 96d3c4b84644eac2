#include <cmath>

#include "ExcelWorkbook.h"
#include "Variant.h"

namespace transport::excel {

ExcelWorkbook::~ExcelWorkbook() = default;

QString ColumnName(int column) {
    QString name;
    for (; column > 0; column = (column - 1) / 26) name.prepend(QChar('A' + (column - 1) % 26));
    return name;
}

QString NumberText(double value) {
    if (value == 0) return QStringLiteral("0");  // also -0
    return corvane::DoubleToText(value);
}

QString DateText(const QDateTime& value, bool hasDate, bool hasTime) {
    if (hasDate && hasTime) return value.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (hasDate) return value.toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString(QStringLiteral("HH:mm:ss"));
}

QString SerialText(double serial) {
    // A spreadsheet shows a negative date or one past year 9999 as no date at all.
    if (serial < 0 || serial >= 2958466) return NumberText(serial);
    const QDateTime d = corvane::SerialToDate(serial);
    const bool hasDate = std::trunc(serial) != 0;
    const bool hasTime = d.time() != QTime(0, 0);
    return DateText(d, hasDate, hasTime || !hasDate);
}

bool IsDateFormat(int numFmtId, const QString& formatCode) {
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
        (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (formatCode.isEmpty()) return false;
    // Only the first section (positive numbers) decides.
    bool quoted = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') { quoted = true; continue; }
        if (c == '\\' || c == '_' || c == '*') { ++i; continue; }
        if (c == ';') break;
        if (c == '[') {
            const qsizetype end = formatCode.indexOf(']', i);
            if (end < 0) break;
            const QString inner = formatCode.mid(i + 1, end - i - 1).toLower();
            if (inner == "h" || inner == "hh" || inner == "m" || inner == "mm" || inner == "s" || inner == "ss")
                return true;
            i = end;
            continue;
        }
        const QChar l = c.toLower();
        if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
        // "General" carries letters of its own.
        if (l == 'g' && formatCode.mid(i, 7).compare("General", Qt::CaseInsensitive) == 0) i += 6;
        if (l == 'e') ++i;  // the exponent sign of 0.00E+00
    }
    return false;
}

}  // namespace transport::excel
