#include <algorithm>
#include <charconv>
#include <cmath>

#include <QStringList>

#include "ExcelWorkbook.h"
#include "Variant.h"

namespace transport::excel {

ExcelWorkbook::~ExcelWorkbook() = default;

CellValue ExcelWorkbook::Cell(int row, int column) const {
    const MergedRange* range = merged_.Find(row, column);
    if (!range || (range->firstRow == row && range->firstColumn == column)) return OwnCell(row, column);
    const quint64 key = quint64(range->firstRow) << 16 | quint64(range->firstColumn);
    auto it = firstCells_.find(key);
    if (it == firstCells_.end()) {
        Shown shown;
        try {
            shown.value = OwnCell(range->firstRow, range->firstColumn);
        } catch (const corvane::RuntimeError& e) {
            shown.error = e.Number();
            shown.description = e.Description();
        }
        it = firstCells_.insert(key, shown);
    }
    if (it->error) throw corvane::RuntimeError(it->error, it->description);
    return it->value;
}

const MergedRange* ExcelWorkbook::Merged(int row, int column) const { return merged_.Find(row, column); }

namespace {

// "Plantilla", or a copy of it as Excel ("Plantilla (2)") or LibreOffice ("Plantilla_2")
// names one, case aside as a spreadsheet finds a sheet.
bool mayBeTemplate(const QString& name) {
    if (!name.startsWith(kTemplateSheet, Qt::CaseInsensitive)) return false;
    QStringView rest = QStringView(name).mid(kTemplateSheet.size());
    if (rest.isEmpty()) return true;
    if (rest.startsWith(u" (") && rest.endsWith(u')')) rest = rest.mid(2, rest.size() - 3);
    else if (rest.startsWith(u'_')) rest = rest.mid(1);
    else return false;
    return !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int ChooseSheet(const std::vector<SheetEntry>& sheets) {
    std::vector<int> named;
    int firstShown = -1;
    bool namedShown = false;
    for (int i = 0; i < int(sheets.size()); ++i) {
        const SheetEntry& s = sheets[size_t(i)];
        if (firstShown < 0 && s.visible) firstShown = i;
        if (!mayBeTemplate(s.name)) continue;
        named.push_back(i);
        namedShown = namedShown || s.visible;
    }
    if (firstShown < 0) throw corvane::RuntimeError(1004, QStringLiteral("El libro no tiene hojas visibles"));
    std::vector<int> could = named;
    if (!namedShown) could.insert(std::upper_bound(could.begin(), could.end(), firstShown), firstShown);
    if (could.size() == 1) return could.front();
    // Which of them holds the records the clerk means is a guess: none is read.
    QStringList names;
    for (int i : could) {
        const SheetEntry& s = sheets[size_t(i)];
        QString name = QLatin1Char('\'') + s.name + QLatin1Char('\'');
        if (!s.visible) name += QStringLiteral(" (oculta)");
        else if (i == firstShown && !mayBeTemplate(s.name)) name += QStringLiteral(" (la primera hoja visible)");
        names << name;
    }
    const qsizetype shown = std::min<qsizetype>(names.size(), 4);
    QString list = names.mid(0, shown - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + names.at(shown - 1);
    if (names.size() > shown) list += QStringLiteral(" (y %1 más)").arg(names.size() - shown);
    throw corvane::RuntimeError(
        1004, QStringLiteral("El libro tiene %1 hojas que pueden ser la plantilla de importación: %2. No se sabe cuál "
                             "leer. Deje una sola hoja llamada '%3' (cambie el nombre de las otras o bórrelas) e "
                             "importe el libro de nuevo.")
                  .arg(names.size())
                  .arg(list, kTemplateSheet));
}

QString ColumnName(int column) {
    QString name;
    for (; column > 0; column = (column - 1) / 26) name.prepend(QChar('A' + (column - 1) % 26));
    return name;
}

QString NumberText(double value) {
    if (value == 0) return QStringLiteral("0");  // also -0
    if (!std::isfinite(value)) return corvane::DoubleToText(value);
    // What a spreadsheet shows: the double at fifteen significant digits, trailing zeros
    // dropped. The seventeen digits it saves (0.57999999999999996, 3.3000000000000003)
    // are the bits of 0.58 and 3.3, which is what its user typed or sees.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    QString text = QString::fromLatin1(buf, qsizetype(r.ptr - buf));
    const qsizetype at = text.indexOf(QLatin1Char('e'));
    if (at < 0) return text;
    // 1.5e+20 -> 1.5E+20, 1e-05 -> 1E-05, as a spreadsheet writes them.
    QString exponent = text.mid(at + 2);
    while (exponent.size() > 2 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
    return text.left(at) + QLatin1Char('E') + text.at(at + 1) + exponent;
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

namespace {

// Walks the first section of a format code (the one for positive numbers), skipping
// quoted text, escaped and padding characters: `visit(c, bracket)` gets each character
// left, with the text of a [...] group in `bracket` (c then '['); true stops the walk.
template <class Visit>
void walkFormat(const QString& formatCode, Visit visit) {
    bool quoted = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode[i];
        if (quoted) {
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"') { quoted = true; continue; }
        if (c == '\\' || c == '_' || c == '*') { ++i; continue; }
        if (c == ';') return;
        if (c == '[') {
            const qsizetype end = formatCode.indexOf(']', i);
            if (end < 0) return;
            if (visit(c, formatCode.mid(i + 1, end - i - 1).toLower())) return;
            i = end;
            continue;
        }
        // "General" carries letters of its own.
        if (c.toLower() == 'g' && formatCode.mid(i, 7).compare("General", Qt::CaseInsensitive) == 0) {
            i += 6;
            continue;
        }
        if (visit(c, QString())) return;
        if (c.toLower() == 'e') ++i;  // the exponent sign of 0.00E+00
    }
}

bool isElapsedBracket(const QString& inner) {
    return inner == "h" || inner == "hh" || inner == "m" || inner == "mm" || inner == "s" || inner == "ss";
}

}  // namespace

bool IsDateFormat(int numFmtId, const QString& formatCode) {
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
        (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    bool date = false;
    walkFormat(formatCode, [&date](QChar c, const QString& bracket) {
        const QChar l = c.toLower();
        date = c == '[' ? isElapsedBracket(bracket) : l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's';
        return date;
    });
    return date;
}

bool IsElapsedFormat(int numFmtId, const QString& formatCode) {
    // The built-in elapsed formats have no code of their own in the file.
    if (numFmtId >= 45 && numFmtId <= 47) return true;
    bool elapsed = false;
    walkFormat(formatCode, [&elapsed](QChar c, const QString& bracket) {
        elapsed = c == '[' && isElapsedBracket(bracket);
        return elapsed;
    });
    return elapsed;
}

int FormatZeros(const QString& formatCode) {
    int zeros = 0;
    walkFormat(formatCode, [&zeros](QChar c, const QString&) {
        if (c == '0') ++zeros;
        return c == '.' || c.toLower() == 'e' || c == '/';
    });
    return zeros;
}

NumberLook NumberLook::Of(int numFmtId, const QHash<int, QString>& defined) {
    // Gnumeric numbers its own formats from 50, where Excel keeps built-in dates of its
    // Asian editions: the code the file gives an id is what the id shows.
    if (const auto it = defined.constFind(numFmtId); it != defined.constEnd()) return Of(kNoBuiltIn, *it);
    return Of(numFmtId, QString());
}

namespace {

// The codes of the built-in number formats that are no date, as a spreadsheet shows them
// (the currency ones, 5 to 8, in the file's own locale, are written with "$").
QString builtInCode(int numFmtId) {
    switch (numFmtId) {
        case 1: return QStringLiteral("0");
        case 2: return QStringLiteral("0.00");
        case 3: return QStringLiteral("#,##0");
        case 4: return QStringLiteral("#,##0.00");
        case 5: case 6: return QStringLiteral("\"$\"#,##0;-\"$\"#,##0");
        case 7: case 8: return QStringLiteral("\"$\"#,##0.00;-\"$\"#,##0.00");
        case 9: return QStringLiteral("0%");
        case 10: return QStringLiteral("0.00%");
        case 11: return QStringLiteral("0.00E+00");
        case 37: case 38: return QStringLiteral("#,##0 ;(#,##0)");
        case 39: case 40: return QStringLiteral("#,##0.00;(#,##0.00)");
        case 48: return QStringLiteral("##0.0E+0");
        default: return QString();  // General, text (49), and fractions, written as General
    }
}

}  // namespace

NumberLook NumberLook::Of(int numFmtId, const QString& formatCode) {
    NumberLook look;
    if (IsElapsedFormat(numFmtId, formatCode)) look.kind = Elapsed;
    else if (IsDateFormat(numFmtId, formatCode)) look.kind = Date;
    else {
        look.zeros = char(qMin(FormatZeros(formatCode), 30));
        look.code = formatCode.isEmpty() ? builtInCode(numFmtId) : formatCode;
    }
    return look;
}

CellValue NumberLook::Cell(double number, bool date1904) const {
    CellValue cell{Text(number, date1904), true, false};
    if (kind == Plain) {
        bool exact = true;
        cell.shown = ShownNumberText(number, code, &exact);
        cell.inexact = !exact;
    }
    return cell;
}

namespace {

// A number's decimal digits: value = 0.digits x 10^intLen, so that `intLen` digits stand
// before the point (zeros added where the digits run out).
struct Decimal {
    bool negative = false;
    QByteArray digits;
    int intLen = 1;
};

// The digits a spreadsheet shows of a double: an integer whole up to 2^53, any other number
// at 15 significant digits; false for one whose integer digits the double does not keep.
bool decimalOf(double value, Decimal* out, bool wholeDigits) {
    out->negative = std::signbit(value) && value != 0;
    const double a = std::fabs(value);
    char buf[400];
    if (a == std::trunc(a) && a < 9007199254740992.0) {
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 0);
        out->digits = QByteArray(buf, r.ptr - buf);
        out->intLen = int(out->digits.size());
        return true;
    }
    if (wholeDigits && a >= 1e15) return false;
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    const std::string_view text(buf, size_t(r.ptr - buf));
    const size_t e = text.find('e');
    QByteArray digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    out->digits = digits;
    out->intLen = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    return true;
}

// The digits before the point ("" for none) and `decimals` after it, rounded half away
// from zero as a spreadsheet rounds what it shows.
void rounded(Decimal d, int decimals, QByteArray* whole, QByteArray* fraction) {
    if (d.intLen < 1) {
        d.digits.prepend(QByteArray(1 - d.intLen, '0'));
        d.intLen = 1;
    }
    const int keep = d.intLen + decimals;
    if (d.digits.size() < keep) d.digits.append(QByteArray(keep - d.digits.size(), '0'));
    const bool up = d.digits.size() > keep && d.digits.at(keep) >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && d.digits.at(i) == '9'; --i) d.digits[i] = '0';
        if (i >= 0) d.digits[i] = char(d.digits.at(i) + 1);
        else {
            d.digits.prepend('1');
            ++d.intLen;
        }
    }
    *whole = d.digits.left(d.intLen);
    *fraction = d.digits.mid(d.intLen);
    while (whole->startsWith('0')) whole->remove(0, 1);
}

QString grouped(const QByteArray& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += QLatin1Char(digits.at(i));
    }
    return out;
}

// The sections of a format code, split at ";" outside quotes and brackets.
QStringList sections(const QString& code) {
    QStringList out;
    QString current;
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (!quoted && !bracket && c == QLatin1Char('\\') && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        }
        if (c == QLatin1Char('"') && !bracket) quoted = !quoted;
        else if (c == QLatin1Char('[') && !quoted) bracket = true;
        else if (c == QLatin1Char(']') && !quoted) bracket = false;
        else if (c == QLatin1Char(';') && !quoted && !bracket) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

// One section's layout: literal texts between the number's parts, and its placeholders.
struct Layout {
    bool general = false;
    QString before, after;  // literal texts before the number, and after it
    int zeros = 0;          // integer placeholders that show a digit always ("0", "?")
    int minDecimals = 0, maxDecimals = 0;
    bool point = false, grouping = false, exponent = false, exponentPlus = false;
    int exponentDigits = 0, scale = 0;  // scale: powers of ten (percent +2, a trailing comma -3)
};

Layout layoutOf(const QString& section) {
    Layout l;
    bool digitsSeen = false, afterPoint = false, inExponent = false;
    int lastComma = -1, lastPlaceholder = -1, position = 0;
    const auto literal = [&](const QString& t) { (digitsSeen ? l.after : l.before) += t; };
    for (qsizetype i = 0; i < section.size(); ++i, ++position) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < section.size()) literal(QString(section.at(++i)));
        } else if (c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;  // a blank as wide as a character, a fill: no character of the value
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = section.indexOf(QLatin1Char(']'), i);
            const QString inner = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            // [$€-80A]: a currency's symbol; colours and conditions show nothing.
            if (inner.startsWith(QLatin1Char('$'))) literal(inner.mid(1).section(QLatin1Char('-'), 0, 0));
            i = end < 0 ? section.size() : end;
        } else if (section.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            l.general = true;
            digitsSeen = true;
            i += 6;
        } else if (c == QLatin1Char('@')) {
            l.general = true;
            digitsSeen = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            digitsSeen = true;
            lastPlaceholder = position;
            if (inExponent) ++l.exponentDigits;
            else if (afterPoint) {
                ++l.maxDecimals;
                if (c != QLatin1Char('#')) l.minDecimals = l.maxDecimals;
            } else if (c != QLatin1Char('#')) ++l.zeros;
        } else if (c == QLatin1Char('.') && !afterPoint && !inExponent) {
            afterPoint = l.point = digitsSeen = true;
        } else if (c == QLatin1Char(',') && digitsSeen && !afterPoint && !inExponent) {
            lastComma = position;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && digitsSeen && i + 1 < section.size() &&
                   (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            l.exponent = inExponent = true;
            l.exponentPlus = section.at(++i) == QLatin1Char('+');
        } else if (c == QLatin1Char('%')) {
            l.scale += 2;
            literal(QStringLiteral("%"));
        } else {
            literal(QString(c));
        }
        // A comma between integer placeholders groups thousands; one after the last scales.
        if (lastComma >= 0 && lastPlaceholder > lastComma) {
            l.grouping = true;
            lastComma = -1;
        }
    }
    if (lastComma >= 0 && lastComma > lastPlaceholder) l.scale -= 3;
    return l;
}

}  // namespace

QString ShownNumberText(double value, const QString& formatCode, bool* exact) {
    *exact = true;
    if (!std::isfinite(value)) return NumberText(value);
    // The section for the number's sign: the second one shows a negative without its sign.
    const QStringList parts = sections(formatCode);
    QString section = parts.value(0);
    bool sign = value < 0;
    if (value < 0 && parts.size() > 1) {
        section = parts.at(1);
        sign = false;
    } else if (value == 0 && parts.size() > 2) {
        section = parts.at(2);
    }
    const Layout l = layoutOf(section.trimmed().isEmpty() && parts.size() == 1 ? QStringLiteral("General") : section);
    Decimal d;
    if (!decimalOf(value, &d, !l.exponent)) {
        *exact = false;
        return NumberText(value);
    }
    QString number;
    if (l.exponent) {
        // One integer digit, the rest after the point, the power of ten after "E".
        const int power = d.digits == "0" ? 0 : d.intLen - 1;
        Decimal m = d;
        m.intLen = 1;
        QByteArray whole, fraction;
        rounded(m, l.maxDecimals, &whole, &fraction);
        int shownPower = power;
        if (whole.size() > 1) {  // 9.99 rounded to 10.0
            ++shownPower;
            fraction = (whole.mid(1) + fraction).left(l.maxDecimals);
            whole.truncate(1);
        }
        while (fraction.size() > l.minDecimals && fraction.endsWith('0')) fraction.chop(1);
        number = QString::fromLatin1(whole.isEmpty() ? QByteArray("0") : whole);
        if (!fraction.isEmpty() || (l.point && l.maxDecimals > 0 && l.minDecimals > 0))
            number += QLatin1Char('.') + QString::fromLatin1(fraction);
        const QString digits = QString::number(std::abs(shownPower)).rightJustified(qMax(l.exponentDigits, 1), QLatin1Char('0'));
        number += QStringLiteral("E") + (shownPower < 0 ? QStringLiteral("-") : l.exponentPlus ? QStringLiteral("+") : QString()) +
                  digits;
    } else if (l.general && l.zeros == 0 && !l.point) {
        d.intLen += l.scale;
        QByteArray whole, fraction;
        rounded(d, qMax(0, int(d.digits.size()) - d.intLen), &whole, &fraction);
        while (fraction.endsWith('0')) fraction.chop(1);
        number = QString::fromLatin1(whole.isEmpty() ? QByteArray("0") : whole);
        if (!fraction.isEmpty()) number += QLatin1Char('.') + QString::fromLatin1(fraction);
    } else {
        d.intLen += l.scale;
        QByteArray whole, fraction;
        rounded(d, l.maxDecimals, &whole, &fraction);
        while (fraction.size() > l.minDecimals && fraction.endsWith('0')) fraction.chop(1);
        if (whole.size() < l.zeros) whole.prepend(QByteArray(l.zeros - whole.size(), '0'));
        number = l.grouping ? grouped(whole) : QString::fromLatin1(whole);
        if (l.point) number += QLatin1Char('.') + QString::fromLatin1(fraction);
        // A number that rounds to zero shows no minus.
        if (whole.count('0') == whole.size() && fraction.count('0') == fraction.size()) sign = false;
    }
    return ((sign ? QStringLiteral("-") : QString()) + l.before + number + l.after).trimmed();
}

namespace {
// Serials from 1899-12-30 to 9999-12-31, the dates a spreadsheet shows.
constexpr double kLastSerial = 2958466;
}  // namespace

QString NumberLook::Fault(double number, bool date1904) const {
    if (!std::isfinite(number)) return QStringLiteral("no contiene un número válido (%1)").arg(std::isnan(number) ? "NaN" : "infinito");
    const double serial = kind == Date && date1904 ? number + kDays1904 : number;
    if (kind == Date && (serial < 0 || serial >= kLastSerial))
        return QStringLiteral("tiene formato de fecha u hora, pero su número %1 no es ninguna fecha (Excel muestra ####)")
            .arg(NumberText(number));
    if (kind == Elapsed && std::fabs(number) >= kLastSerial)
        return QStringLiteral("tiene formato de tiempo transcurrido, pero su número %1 pasa de cualquier tiempo que "
                              "Excel muestre")
            .arg(NumberText(number));
    return QString();
}

corvane::RuntimeError NumberFault(int row, int column, const QString& fault) {
    return corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                 QStringLiteral("La celda %1%2 %3").arg(ColumnName(column)).arg(row).arg(fault));
}

QString NumberLook::Text(double number, bool date1904) const {
    if (kind == Elapsed) return ElapsedText(number);
    if (kind == Date) return SerialText(date1904 ? number + kDays1904 : number);
    return PaddedNumberText(number, zeros);
}

QString DecodeEscapes(const QString& text) {
    if (!text.contains(QLatin1String("_x"))) return text;
    const auto hex = [](QChar c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' && hex(text[i + 2]) &&
            hex(text[i + 3]) && hex(text[i + 4]) && hex(text[i + 5])) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 7;
            continue;
        }
        out += text[i++];
    }
    return out;
}

corvane::RuntimeError ErrorCell(int row, int column, const QString& error) {
    return corvane::RuntimeError(corvane::RuntimeError::TypeMismatch,
                                 QStringLiteral("La celda %1%2 contiene el error %3").arg(ColumnName(column)).arg(row).arg(error));
}

QString ElapsedText(double serial) {
    const qint64 seconds = qint64(std::llround(std::fabs(serial) * 86400));
    return QStringLiteral("%1%2:%3:%4")
        .arg(serial < 0 ? "-" : "")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PaddedNumberText(double value, int zeros) {
    QString text = NumberText(value);
    if (text.contains(QLatin1Char('E'))) return text;
    const qsizetype sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0) point = text.size();
    if (point - sign < zeros) text.insert(sign, QString(zeros - (point - sign), QLatin1Char('0')));
    return text;
}

}  // namespace transport::excel
