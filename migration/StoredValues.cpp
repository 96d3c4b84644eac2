#include "StoredValues.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "InputRules.h"
#include "SatFields.h"

namespace transport::migration {

using corvane::Variant;

namespace {

[[noreturn]] void refuse(const QString& text, const QString& field, const QString& why) {
    throw StoredValueRefused(field, QString::fromUtf8("el valor «%1» de %2 %3").arg(text, field, why));
}

QString thousands(qint64 n) { return QLocale(QLocale::Spanish, QLocale::Mexico).toString(n); }

// A month by its Spanish name or abbreviation ("mar", "mar.", "marzo", "sept"); 0 for none.
int spanishMonth(const QString& word) {
    static const char* const names[] = {"enero", "febrero", "marzo",     "abril",   "mayo",      "junio",
                                        "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    for (int m = 0; m < 12; ++m) {
        const QString name = QString::fromLatin1(names[m]);
        if (word == name || word == name.left(3)) return m + 1;
    }
    if (word == QLatin1String("sept") || word == QLatin1String("setiembre")) return 9;
    return 0;
}

// The time after a date: a blank, a comma or the "T" of the ISO form, then hours and
// minutes, seconds and their fraction if written, and "a. m."/"p. m." in any of the ways
// it is written ("p.m.", "pm", "p. m").
const QString kTime = QStringLiteral(R"((?:(?:\s*,\s*|\s*t\s*|\s+)(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)"
                                     R"((?:\s*([ap])\.?\s*m\.?)?)?$)");

struct DateForm {
    QRegularExpression re;
    int year, month, day, time;  // capture numbers; the month's may be its name
};

const std::vector<DateForm>& dateForms() {
    const auto form = [](const char* date, int y, int m, int d, int time) {
        return DateForm{QRegularExpression(QLatin1Char('^') + QString::fromLatin1(date) + kTime), y, m, d, time};
    };
    static const std::vector<DateForm> forms = {
        form(R"((\d{4})[-/](\d{1,2})[-/](\d{1,2}))", 1, 2, 3, 4),
        form(R"((\d{1,2})([-/.])(\d{1,2})\2(\d{4}))", 4, 3, 1, 5),
        form(R"((\d{1,2})(?:\s*[-/]\s*|\s+de\s+|\s+)([a-z]+)\.?(?:\s*[-/]\s*|\s+de\s+|\s+)(\d{4}))", 3, 2, 1, 4),
    };
    return forms;
}

// The number a stored value states, as text: a number of the database as it shows at 15
// significant digits.
QString numberText(const Variant& raw) {
    if (raw.isNull() || raw.isEmpty()) return QString();
    switch (raw.type()) {
        case corvane::VarType::Integer:
        case corvane::VarType::Long:
        case corvane::VarType::Double:
        case corvane::VarType::Boolean: {
            const double d = raw.toDouble();
            const QString shown = corvane::DoubleToText(d);
            return shown.contains(QLatin1Char('E')) ? corvane::ExactNumberText(d) : shown;
        }
        default: return raw.text();
    }
}

// The decimals a number text needs: zeros that end its fraction state nothing ("12.3000": 1).
int statedDecimals(const QString& text) {
    QString t = text.trimmed();
    if (!t.contains(QLatin1Char('.'))) return 0;
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    return corvane::TypedDecimals(t);
}

}  // namespace

bool StoredDateTime(const QString& text, QDate* date, QTime* time) {
    QString t = text;
    // Windows and ICU put no-break blanks inside "p. m." and between the time and it.
    t.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    t = t.simplified().toLower();
    for (const DateForm& f : dateForms()) {
        const QRegularExpressionMatch m = f.re.match(t);
        if (!m.hasMatch()) continue;
        bool number = false;
        int month = m.captured(f.month).toInt(&number);
        if (!number) month = spanishMonth(m.captured(f.month));
        const QDate d(m.captured(f.year).toInt(), month, m.captured(f.day).toInt());
        if (!d.isValid()) return false;
        QTime tm(0, 0);
        const int at = f.time;
        if (m.hasCaptured(at)) {
            int hour = m.captured(at).toInt();
            const QString meridiem = m.captured(at + 4);
            if (!meridiem.isEmpty()) {
                // 12:30 a. m. is half past midnight, 12:30 p. m. half past noon.
                if (hour < 1 || hour > 12) return false;
                hour = hour % 12 + (meridiem == QLatin1String("p") ? 12 : 0);
            }
            const QString ms = m.captured(at + 3).leftJustified(3, QLatin1Char('0'));
            tm = QTime(hour, m.captured(at + 1).toInt(), m.captured(at + 2).toInt(), ms.toInt());
            if (!tm.isValid()) return false;
        }
        if (date) *date = d;
        if (time) *time = tm;
        return true;
    }
    return false;
}

QDateTime ReadDate(const Variant& raw, const QString& field) {
    if (raw.type() == corvane::VarType::Date) return raw.toDate();
    QDate d;
    QTime t;
    if (!StoredDateTime(raw.text(), &d, &t))
        refuse(raw.text(), field,
               QString::fromUtf8("no es una fecha: se lee día/mes/año («01/03/2022 08:30:00 p. m.»), el mes en letra "
                                 "(«01-mar-2022», «1 de marzo de 2022») o año-mes-día («2022-03-01T20:30:00»)"));
    // To the second, as stored; a fraction of one is no part of the stored form.
    return corvane::CivilDateTime(d, QTime(t.hour(), t.minute(), t.second()));
}

double ReadNumber(const Variant& raw, const QString& field, const QString& satField) {
    const QString text = numberText(raw);
    if (text.trimmed().isEmpty()) return 0;  // nothing stored reads as 0, as it always did
    double d = 0;
    if (!corvane::ReadTypedNumber(text, &d))
        refuse(text, field,
               QString::fromUtf8("no es un número: se lee con punto decimal y, si acaso, comas entre los miles "
                                 "(«1,200.50»)"));
    if (!corvane::StoredExactly(text, d))
        refuse(text, field, QStringLiteral("tiene más cifras de las que se pueden guardar exactamente"));
    const int most = satField.isEmpty() ? -1 : corvane::SatDecimals(satField);
    if (const int decimals = statedDecimals(text); most >= 0 && decimals > most)
        refuse(text, field,
               QStringLiteral("tiene %1 decimales y el SAT admite %2 en %3: no se redondea").arg(decimals).arg(most).arg(
                   satField));
    return d;
}

int32_t ReadWhole(const Variant& raw, const QString& field) {
    const double d = ReadNumber(raw, field, QString());
    if (d != std::trunc(d)) refuse(numberText(raw), field, QStringLiteral("no es un número entero"));
    if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
        refuse(numberText(raw), field, QStringLiteral("no cabe en un número entero"));
    return static_cast<int32_t>(d);
}

QString ReadCode(const Variant& raw, const QString& field, const QString& mask) {
    const QString text = raw.text();
    double d = 0;
    if (corvane::ParseNumber(text.trimmed(), &d) && d != std::trunc(d))
        refuse(text, field, QStringLiteral("no es un código: es un número con decimales"));
    return corvane::Format(Variant(text), mask);
}

int MostCharacters(const QString& satField) {
    if (satField.isEmpty()) return kLongestStoredText;
    const int most = corvane::SatRuleOf(satField).maxLength;
    return most > 0 && most < kLongestStoredText ? most : kLongestStoredText;
}

void RefuseLength(const QString& start, qint64 length, const QString& field, const QString& satField) {
    // Only its start is named: the clerk finds the value by it, and a long one stays unread.
    constexpr int kShown = 40;
    const QString shown = corvane::CharacterCount(start) > kShown ? start.left(kShown) + QString::fromUtf8("…") : start;
    const int typed = satField.isEmpty() ? -1 : corvane::SatRuleOf(satField).maxLength;
    const QString bound = typed > 0 && typed <= kLongestStoredText
                              ? QString::fromUtf8("el SAT admite %1 en %2").arg(thousands(typed), satField)
                              : QString::fromUtf8("ningún valor de una carta porte pasa de %1").arg(thousands(kLongestStoredText));
    const QString count = length < 0 ? QString::fromUtf8("más de ") + thousands(kLongestStoredText) : thousands(length);
    refuse(shown, field, QString::fromUtf8("tiene %1 caracteres y %2: no se recorta").arg(count, bound));
}

QString ReadText(const Variant& raw, const QString& field, const QString& satField) {
    const QString text = raw.text();
    const int length = corvane::CharacterCount(text);
    if (length > MostCharacters(satField)) RefuseLength(text, length, field, satField);
    return text;
}

}  // namespace transport::migration
