#include <algorithm>
#include <charconv>
#include <cmath>

#include <QRegularExpression>
#include <QStringList>
#include <optional>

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
        case 12: return QStringLiteral("# ?/?");
        case 13: return QStringLiteral(R"(# ??/??)");
        case 37: case 38: return QStringLiteral("#,##0 ;(#,##0)");
        case 39: case 40: return QStringLiteral("#,##0.00;(#,##0.00)");
        case 41: return QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)");
        case 42: return QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)");
        case 43: return QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
        case 44: return QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)");
        case 48: return QStringLiteral("##0.0E+0");
        default: return QString();  // General, and text (49)
    }
}

// The codes of the built-in date and time formats that every program writes alike; the
// others show the names of months or days, or the date in the form the computer's
// settings give (14, 22), and have none here.
QString builtInDateCode(int numFmtId) {
    switch (numFmtId) {
        case 15: return QStringLiteral("d-mmm-yy");
        case 16: return QStringLiteral("d-mmm");
        case 17: return QStringLiteral("mmm-yy");
        case 18: return QStringLiteral("h:mm AM/PM");
        case 19: return QStringLiteral("h:mm:ss AM/PM");
        case 20: return QStringLiteral("h:mm");
        case 21: return QStringLiteral("h:mm:ss");
        case 45: return QStringLiteral("mm:ss");
        case 46: return QStringLiteral("[h]:mm:ss");
        case 47: return QStringLiteral("mm:ss.0");
        default: return QString();
    }
}

}  // namespace

NumberLook NumberLook::Of(int numFmtId, const QString& formatCode) {
    NumberLook look;
    if (IsElapsedFormat(numFmtId, formatCode)) look.kind = Elapsed;
    else if (IsDateFormat(numFmtId, formatCode)) look.kind = Date;
    if (look.kind != Plain) {
        look.code = formatCode.isEmpty() ? builtInDateCode(numFmtId) : formatCode;
    } else {
        look.zeros = char(qMin(FormatZeros(formatCode), 30));
        look.code = formatCode.isEmpty() ? builtInCode(numFmtId) : formatCode;
    }
    return look;
}

CellValue NumberLook::Cell(double number, bool date1904) const {
    CellValue cell{Text(number, date1904), true, false};
    if (kind == Plain) {
        bool exact = true;
        cell.shown = ShownNumberText(number, code, &exact, &cell.unshown);
        cell.inexact = !exact;
    } else {
        cell.shown = ShownDateText(number, date1904, code, &cell.unshown);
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

// Digits grouped by thousands from the right, as "#,##0" shows them; a blank a "?" left
// where a digit would be takes the separator's place as a blank too.
QString grouped(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += digits.at(i - 1) == QLatin1Char(' ') ? QLatin1Char(' ') : QLatin1Char(',');
        out += digits.at(i);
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

// One piece of a section, in the order the section writes them.
struct Piece {
    enum Kind : char { Text, Digit, Point, Comma, Exponent, Slash, Denominator, Fill, General };
    Piece(Kind kind, QChar c = QChar(), const QString& text = QString(), bool plain = false)
        : kind(kind), c(c), text(text), plain(plain) {}
    Kind kind = Text;
    QChar c;             // Digit: '0', '#' or '?'; Exponent: '+' or '-'; Fill: the character repeated
    QString text;        // Text: what it shows; Denominator: a fixed denominator's digits
    bool plain = false;  // Text: written as itself, neither quoted, escaped nor a blank's width
};

struct Section {
    std::vector<Piece> pieces;
    int scale = 0;  // powers of ten: a percent +2, each comma after the last digit -3
    bool grouping = false;
    QString fault;  // why the section shows what no text here can say; empty when it can
};

bool isColour(const QString& inner) {
    static const QStringList names = {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow"};
    if (names.contains(inner, Qt::CaseInsensitive)) return true;
    if (!inner.startsWith(QLatin1String("color"), Qt::CaseInsensitive) || inner.size() == 5) return false;
    return std::all_of(inner.begin() + 5, inner.end(), [](QChar c) { return c.isDigit(); });
}

// Whether a bracket of any section chooses the section by a condition ("[<1000]").
bool hasCondition(const QString& code) {
    for (qsizetype at = code.indexOf(QLatin1Char('[')); at >= 0 && at + 1 < code.size();
         at = code.indexOf(QLatin1Char('['), at + 1)) {
        const QChar c = code.at(at + 1);
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) return true;
    }
    return false;
}

// Whether a section shows a text: it has an "@" outside quotes, escapes and brackets.
bool isTextSection(const QString& section) {
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (quoted) quoted = c != QLatin1Char('"');
        else if (bracket) bracket = c != QLatin1Char(']');
        else if (c == QLatin1Char('"')) quoted = true;
        else if (c == QLatin1Char('[')) bracket = true;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) ++i;
        else if (c == QLatin1Char('@')) return true;
    }
    return false;
}

// The sections that may show a number: a section with "@" shows a text, never a number
// ('@" kg"' shows 1234 as General does). One empty section when none is left.
QStringList numberSections(const QString& formatCode) {
    QStringList parts;
    for (const QString& part : sections(formatCode))
        if (!isTextSection(part)) parts << part;
    if (parts.isEmpty()) parts << QString();
    return parts;
}

// A section's condition ("[<=9999999]"), taken out of it: whether `value` meets it, or no
// value when the section has none. `known` false for a condition this does not read.
std::optional<bool> meetsCondition(QString* section, double value, bool* known) {
    static const QRegularExpression condition(QStringLiteral(R"(\[(<=|>=|<>|<|>|=)\s*(-?[0-9]+(?:\.[0-9]+)?)\])"));
    const QRegularExpressionMatch m = condition.match(*section);
    if (!m.hasMatch()) {
        *known = !hasCondition(*section);
        return std::nullopt;
    }
    section->remove(m.capturedStart(), m.capturedLength());
    *known = !hasCondition(*section);
    const QString op = m.captured(1);
    const double limit = m.captured(2).toDouble();
    if (op == QLatin1String("<")) return value < limit;
    if (op == QLatin1String("<=")) return value <= limit;
    if (op == QLatin1String(">")) return value > limit;
    if (op == QLatin1String(">=")) return value >= limit;
    if (op == QLatin1String("=")) return value == limit;
    return value != limit;
}

// The section the conditions choose for a number from zero up, without its condition: the
// first where its condition holds; else the second when it has none (the first's "else");
// else, after two conditions, the third. Null where the conditions stand anywhere else or
// choose none, and where they choose General (a format of one conditional section shows
// the others so): one program writes it as the number, another with an exponent (5E+00).
QString conditionalSection(const QStringList& parts, double value) {
    QStringList s = parts;
    bool known1 = true, known2 = true, known3 = true;
    const std::optional<bool> first = meetsCondition(&s[0], value, &known1);
    const std::optional<bool> second = s.size() > 1 ? meetsCondition(&s[1], value, &known2) : std::nullopt;
    if (s.size() > 2 && meetsCondition(&s[2], value, &known3)) return QString();
    if (!first || !known1 || !known2 || !known3 || s.size() > 3) return QString();
    const auto general = [](const QString& section) {
        return section.trimmed().isEmpty() || section.contains(QLatin1String("general"), Qt::CaseInsensitive);
    };
    QString chosen;
    if (*first) chosen = s[0];
    else if (!second) chosen = s.value(1);
    else chosen = *second ? s[1] : s.value(2);
    return general(chosen) ? QString() : chosen;
}

bool isPlaceholder(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?'); }

Section parsed(const QString& code) {
    Section s;
    std::vector<Piece>& p = s.pieces;
    bool digits = false, point = false, exponent = false, slash = false;
    const auto text = [&p](const QString& t, bool plain) { p.push_back({Piece::Text, QChar(), t, plain}); };
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            text(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1), false);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < code.size()) text(QString(code.at(++i)), false);
        } else if (c == QLatin1Char('_')) {
            ++i;
            text(QStringLiteral(" "), false);  // a blank as wide as the character after it
        } else if (c == QLatin1Char('*')) {
            if (i + 1 < code.size()) p.push_back({Piece::Fill, code.at(++i)});
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            // [$€-80A]: a currency's symbol; [$-80A] a locale, and colours, show nothing.
            if (inner.startsWith(QLatin1Char('$'))) text(inner.mid(1).section(QLatin1Char('-'), 0, 0), false);
            else if (!isColour(inner) && s.fault.isEmpty())
                s.fault = QStringLiteral("lleva el código [%1], que cambia cómo se escriben las cifras").arg(inner);
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            p.push_back({Piece::General});
            i += 6;
        } else if (c == QLatin1Char('@')) {
            p.push_back({Piece::General});
        } else if (isPlaceholder(c)) {
            p.push_back({Piece::Digit, c});
            digits = true;
        } else if (c == QLatin1Char('.') && !point && !exponent && !slash) {
            p.push_back({Piece::Point});
            point = true;
        } else if (c == QLatin1Char(',') && digits && !exponent && !slash) {
            p.push_back({Piece::Comma});
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && digits && !exponent && !slash &&
                   i + 1 < code.size() && (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
            p.push_back({Piece::Exponent, code.at(++i)});
            exponent = true;
        } else if (c == QLatin1Char('/') && digits && !point && !exponent && !slash) {
            p.push_back({Piece::Slash});
            slash = true;
            // "?/8", "# ??/16": a denominator of its own, written as its digits.
            if (i + 1 < code.size() && code.at(i + 1) >= QLatin1Char('1') && code.at(i + 1) <= QLatin1Char('9')) {
                qsizetype end = i + 1;
                while (end < code.size() && code.at(end) >= QLatin1Char('0') && code.at(end) <= QLatin1Char('9')) ++end;
                p.push_back({Piece::Denominator, QChar(), code.mid(i + 1, end - i - 1)});
                i = end - 1;
            }
        } else if (c == QLatin1Char('/') && digits && s.fault.isEmpty()) {
            // After a point or a second slash, programs read the fraction each its own way.
            s.fault = QStringLiteral("es una fracción de una forma que no se sabe escribir como la muestra la hoja");
        } else if (c == QLatin1Char('%')) {
            s.scale += 2;
            text(QStringLiteral("%"), true);
        } else {
            text(QString(c), true);
        }
    }
    // A comma between integer digits groups thousands; one after the number's last digit
    // divides it by a thousand; any other is a comma shown.
    for (size_t k = 0; k < p.size(); ++k) {
        if (p[k].kind != Piece::Comma) continue;
        bool digitBefore = false, integerBefore = true;
        for (size_t j = 0; j < k; ++j) {
            digitBefore = digitBefore || p[j].kind == Piece::Digit;
            if (p[j].kind == Piece::Point) integerBefore = false;
        }
        bool integerAfter = false, digitAfter = false;
        for (size_t j = k + 1; j < p.size() && p[j].kind != Piece::Exponent; ++j) {
            if (p[j].kind != Piece::Digit) continue;
            digitAfter = true;
            integerAfter = integerAfter || std::none_of(p.begin() + qsizetype(k), p.begin() + qsizetype(j),
                                                        [](const Piece& q) { return q.kind == Piece::Point; });
        }
        if (digitBefore && integerBefore && integerAfter) s.grouping = true;
        else if (digitBefore && !digitAfter) s.scale -= 3;
        else {
            p[k] = {Piece::Text, QChar(), QStringLiteral(","), true};
            continue;
        }
        p.erase(p.begin() + qsizetype(k--));
    }
    return s;
}

// Padding for a placeholder that gets no digit: "0" a zero, "?" a blank, "#" nothing.
QString padding(QChar holder) {
    if (holder == QLatin1Char('0')) return QStringLiteral("0");
    return holder == QLatin1Char('?') ? QStringLiteral(" ") : QString();
}

// Integer digits into their placeholders, right to left; the first placeholder takes any
// digits left over, as a spreadsheet writes them.
std::vector<QString> filledRight(const QByteArray& digits, const std::vector<QChar>& holders) {
    std::vector<QString> out(holders.size());
    const qsizetype n = qsizetype(holders.size());
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype j = n - 1 - k, at = digits.size() - 1 - k;
        out[size_t(j)] = at >= 0 ? QString(QLatin1Char(digits.at(at))) : padding(holders[size_t(j)]);
    }
    if (n > 0 && digits.size() > n) out[0].prepend(QString::fromLatin1(digits.left(digits.size() - n)));
    return out;
}

// Decimals into their placeholders, left to right: a zero that no other digit follows is
// its placeholder's padding.
std::vector<QString> filledLeft(const QByteArray& digits, const std::vector<QChar>& holders) {
    std::vector<QString> out(holders.size());
    qsizetype last = digits.size() - 1;
    while (last >= 0 && digits.at(last) == '0') --last;
    for (size_t i = 0; i < holders.size(); ++i)
        out[i] = qsizetype(i) <= last ? QString(QLatin1Char(digits.at(qsizetype(i)))) : padding(holders[i]);
    return out;
}

bool shownZero(const QByteArray& digits) { return digits.count('0') == digits.size(); }

// Where a fill stands: it repeats its character as often as the column's width allows.
constexpr char16_t kFill = 0xFFFF;

// What a piece that takes no digit shows.
QString literal(const Piece& p) {
    if (p.kind == Piece::Fill) return p.c == QLatin1Char(' ') ? QString(QChar(kFill)) : QString(p.c);
    return p.kind == Piece::Point ? QStringLiteral(".") : p.text;
}

// A number under a section of placeholders, point, thousands and exponent.
QString numberShown(const Section& s, const Decimal& d, bool* sign, QString* fault) {
    std::vector<QChar> integer, decimals, power;
    bool point = false, exponent = false, afterPoint = false;
    char exponentSign = '+';
    for (const Piece& p : s.pieces) {
        if (p.kind == Piece::Point) point = afterPoint = true;
        else if (p.kind == Piece::Exponent) {
            exponent = true;
            exponentSign = char(p.c.toLatin1());
        } else if (p.kind == Piece::Digit)
            (exponent ? power : afterPoint ? decimals : integer).push_back(p.c);
    }
    QByteArray whole, fraction;
    int shownPower = 0;
    if (!exponent) {
        rounded(d, int(decimals.size()), &whole, &fraction);
    } else if (d.digits == "0") {
        fraction = QByteArray(qsizetype(decimals.size()), '0');
    } else {
        // An exponent that is a multiple of the integer placeholders (##0.0E+0 writes
        // 12.3E+3); rounding 9.99 to 10.0 moves it on.
        const int step = qMax(1, int(integer.size()));
        const auto floorTo = [step](int n) { return (n >= 0 ? n / step : -((-n + step - 1) / step)) * step; };
        Decimal m = d;
        shownPower = floorTo(d.intLen - 1);
        m.intLen = d.intLen - shownPower;
        rounded(m, int(decimals.size()), &whole, &fraction);
        if (whole.size() > m.intLen) {
            m.digits = whole + fraction;
            m.intLen = int(whole.size()) + shownPower;
            shownPower = floorTo(m.intLen - 1);
            m.intLen -= shownPower;
            rounded(m, int(decimals.size()), &whole, &fraction);
        }
    }
    // A number that shows as zero shows no minus.
    if (shownZero(whole) && shownZero(fraction)) *sign = false;
    const std::vector<QString> ints = filledRight(whole, integer), decs = filledLeft(fraction, decimals);
    // A "#" that shows nothing before a "0" or "?" shows a zero in one program, nothing in another.
    for (size_t i = 0; i < decimals.size(); ++i)
        if (decs[i].isEmpty() && std::any_of(decimals.begin() + qsizetype(i), decimals.end(),
                                             [](QChar c) { return c != QLatin1Char('#'); }))
            *fault = QStringLiteral("deja sin cifra un decimal «#» antes de otro que sí la muestra, y unos programas "
                                    "escriben ahí un cero y otros nada");
    const std::vector<QString> pows = filledRight(QByteArray::number(std::abs(shownPower)), power);
    // A thousands separator falls between the integer digits it parts; one that falls where a
    // text parts them is written before the text by one program, after it by another.
    qsizetype left = 0;
    for (const QString& t : ints) left += t.size();
    QChar separator;
    QString out;
    size_t i = 0, j = 0, k = 0;
    bool digitShown = false, decimalShown = false;
    for (const Piece& p : s.pieces) {
        switch (p.kind) {
            case Piece::Text:
            case Piece::Fill:
                if (!separator.isNull()) *fault = QStringLiteral("separa los miles en el lugar de un texto");
                out += literal(p);
                break;
            case Piece::Point: out += QLatin1Char('.'); break;
            case Piece::Exponent:
                out += QLatin1Char('E');
                if (shownPower < 0) out += QLatin1Char('-');
                else if (exponentSign == '+') out += QLatin1Char('+');
                break;
            case Piece::Digit:
                if (i < integer.size()) {
                    for (QChar c : ints[i++]) {
                        if (!separator.isNull()) out += separator;
                        out += c;
                        digitShown = digitShown || c.isDigit();
                        // A blank a "?" leaves takes the separator's place as a blank too.
                        separator = s.grouping && --left > 0 && left % 3 == 0
                                        ? (c == QLatin1Char(' ') ? QLatin1Char(' ') : QLatin1Char(','))
                                        : QChar();
                    }
                } else if (j < decimals.size()) {
                    const QString& t = decs[j++];
                    decimalShown = decimalShown || !t.isEmpty();
                    digitShown = digitShown || std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
                    out += t;
                } else {
                    out += pows[k++];
                }
                break;
            default: break;
        }
    }
    if (point && !decimalShown)
        *fault = QStringLiteral("muestra el punto decimal sin cifras detrás, que unos programas escriben y otros no");
    if ((!integer.empty() || !decimals.empty()) && !digitShown)
        *fault = QStringLiteral("no muestra ninguna cifra de este número");
    return out;
}

using Wide = __int128;

QByteArray wideText(Wide n) {
    if (n == 0) return QByteArrayLiteral("0");
    QByteArray out;
    for (; n > 0; n /= 10) out.prepend(char('0' + int(n % 10)));
    return out;
}

// The fraction nearest num/den (0 <= num < den) whose denominator is at most `most`, the
// smaller denominator on a tie, by continued fractions: *p / *q.
void nearestFraction(Wide num, Wide den, Wide most, Wide* p, Wide* q) {
    Wide p0 = 0, q0 = 1, p1 = 1, q1 = 0, n = num, d = den;
    while (d != 0) {
        const Wide a = n / d, q2 = q0 + a * q1;
        if (q2 > most) break;
        const Wide p2 = p0 + a * p1;
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        const Wide r = n - a * d;
        n = d, d = r;
    }
    if (d == 0) {  // num/den itself
        *p = p1, *q = q1;
        return;
    }
    const Wide k = (most - q0) / q1, pk = p0 + k * p1, qk = q0 + k * q1;
    const auto distance = [num, den](Wide a, Wide b) {  // |a/b - num/den| * b * den
        const Wide t = a * den - num * b;
        return t < 0 ? -t : t;
    };
    // Compare distance(p1,q1)/q1 with distance(pk,qk)/qk.
    if (distance(p1, q1) * qk <= distance(pk, qk) * q1) *p = p1, *q = q1;
    else *p = pk, *q = qk;
}

// The fraction of `value` (0 <= value < 1) of a denominator up to `most` as the other
// family of spreadsheet programs finds it: down the Stern-Brocot tree from 0/1 and 1/1 to
// the last pair of bounds, then the bound whose numerator is nearest the value times its
// denominator (not the nearest fraction: 0.27 under "?/?" is 1/4 there, 2/7 here). False
// where the two bounds are as near as a double tells, so that which one it shows is a guess.
bool treeFraction(double value, qint64 most, qint64* p, qint64* q) {
    qint64 an = 0, ad = 1, bn = 1, bd = 1;
    for (qint64 d = ad + bd; d <= most; d = ad + bd) {
        const qint64 n = an + bn;
        const double delta = value * double(d) - double(n);
        if (delta > 1e-10 * double(d)) an = n, ad = d;
        else if (delta < -1e-10 * double(d)) bn = n, bd = d;
        else {
            *p = n, *q = d;
            return true;
        }
    }
    const double below = std::fabs(value * double(ad) - double(an)), above = std::fabs(value * double(bd) - double(bn));
    if (bd <= most && std::fabs(below - above) < 1e-12) return false;
    if (bd > most || below < above) *p = an, *q = ad;
    else *p = bn, *q = bd;
    return true;
}

// A number under a fraction's section: "# ?/?" writes 1.5 as "1 1/2", "?/?" as "3/2",
// "# ?/8" as "1 4/8"; a whole number's fraction is as many blanks as it would take.
QString fractionShown(const Section& s, const Decimal& d, double value, bool* sign, QString* fault) {
    const std::vector<Piece>& p = s.pieces;
    const auto unknown = [fault] {
        *fault = QStringLiteral("es una fracción de una forma que no se sabe escribir como la muestra la hoja");
        return QString();
    };
    if (s.scale != 0) return unknown();
    const auto is = [&p](size_t i, Piece::Kind k) { return i < p.size() && p[i].kind == k; };
    size_t slash = 0;
    while (!is(slash, Piece::Slash)) ++slash;
    // The numerator's placeholders right before the slash; before them, the whole
    // number's, parted from them by a plain blank.
    size_t numerator = slash;
    while (numerator > 0 && is(numerator - 1, Piece::Digit)) --numerator;
    size_t integer = numerator, wholeEnd = numerator;
    if (numerator > 1 && p[numerator - 1].kind == Piece::Text && p[numerator - 1].plain &&
        p[numerator - 1].text == QLatin1String(" ") && is(numerator - 2, Piece::Digit)) {
        wholeEnd = numerator - 1;
        integer = wholeEnd;
        while (integer > 0 && is(integer - 1, Piece::Digit)) --integer;
    }
    const bool mixed = integer < wholeEnd;
    if (numerator == slash || (s.grouping && !mixed)) return unknown();
    for (size_t i = 0; i < integer; ++i)
        if (p[i].kind != Piece::Text && p[i].kind != Piece::Fill) return unknown();
    // The denominator: a fixed one, or placeholders of one kind.
    size_t after = slash + 1;
    QString fixed;
    std::vector<QChar> below;
    if (is(after, Piece::Denominator)) fixed = p[after++].text;
    else
        for (; is(after, Piece::Digit); ++after) below.push_back(p[after].c);
    const auto mixedKinds = [&below] {
        return std::any_of(below.begin(), below.end(), [&below](QChar c) { return c != below[0]; });
    };
    if (fixed.isEmpty() && (below.empty() || mixedKinds())) return unknown();
    for (size_t i = after; i < p.size(); ++i)
        if (p[i].kind != Piece::Text && p[i].kind != Piece::Fill) return unknown();
    const int width = fixed.isEmpty() ? int(below.size()) : int(fixed.size());
    if (width > 5) {
        *fault = QStringLiteral("pide un denominador de más de 5 cifras");
        return QString();
    }
    // The number at its fifteen significant digits: whole + num/den.
    Decimal x = d;
    if (x.intLen > int(x.digits.size())) x.digits.append(QByteArray(x.intLen - x.digits.size(), '0'));
    if (x.intLen < 0) {
        x.digits.prepend(QByteArray(-x.intLen, '0'));
        x.intLen = 0;
    }
    const qint64 whole = x.intLen > 0 ? x.digits.left(x.intLen).toLongLong() : 0;
    const QByteArray decimals = x.digits.mid(x.intLen);
    Wide num = 0, den = 1;
    Wide most = 1;
    for (int i = 0; i < width; ++i) most *= 10;
    --most;
    // A fraction below half the smallest step shows as none; that keeps num/den in range.
    const bool none = decimals.left(width + 1).count('0') == width + 1;
    if (!none)
        for (char c : decimals) num = num * 10 + (c - '0'), den *= 10;
    Wide top = 0, bottom = 1;
    if (!fixed.isEmpty()) {
        bottom = fixed.toLongLong();
        // Exactly halfway between two steps, one program rounds down and another up.
        const Wide twice = 2 * num * bottom;
        if (twice % den == 0 && (twice / den) % 2 == 1) {
            *fault = QStringLiteral("pide fracciones de denominador %1, y este número queda justo entre dos de "
                                    "ellas, que cada programa redondea hacia un lado")
                         .arg(fixed);
            return QString();
        }
        top = (twice + den) / (2 * den);
    } else {
        if (num != 0) nearestFraction(num, den, most, &top, &bottom);
        // One family of programs takes the nearest fraction, the other its own (treeFraction):
        // a value they show otherwise ("# ?/?" of 0.27: 2/7 and 1/4) has no one text.
        const double part = std::fabs(value) - std::floor(std::fabs(value));
        qint64 p = 0, q = 1;
        const bool known = treeFraction(part, qint64(most), &p, &q);
        const bool same = known && (top == 0 ? p == 0 : Wide(p) == top && Wide(q) == bottom);
        if (!same)
            return *fault = QStringLiteral("muestra para este número una fracción que no todos los programas eligen igual"),
                   QString();
    }
    Wide wholeShown = whole;
    if (!mixed) top += Wide(whole) * bottom, wholeShown = 0;
    else if (top == bottom) ++wholeShown, top = 0;  // 1.99 under "# ?/?" shows 2
    // A negative number shown as zero: one program writes "0", another "-0".
    if (*sign && wholeShown == 0 && top == 0) {
        *fault = QStringLiteral("muestra como cero un número negativo, que unos programas escriben con su signo y otros "
                                "sin él");
        return QString();
    }
    // A negative fraction with no whole number before it: one program writes "- 1/2" and
    // "-1/2" where another writes "-1/2" and "- 1/2".
    if (*sign && (!mixed || wholeShown == 0)) {
        *fault = QStringLiteral("escribe el signo de una fracción sin entero, que unos programas separan de ella con un "
                                "blanco y otros no");
        return QString();
    }

    std::vector<QChar> integers, numerators;
    for (size_t i = integer; i < wholeEnd; ++i) integers.push_back(p[i].c);
    for (size_t i = numerator; i < slash; ++i) numerators.push_back(p[i].c);
    QString out;
    for (size_t i = 0; i < integer; ++i) out += literal(p[i]);
    // A whole number shows its fraction as blanks, or, where the numerator has a "0", as
    // "0/1" ("0/8" for eighths).
    const bool zeros = std::find(numerators.begin(), numerators.end(), QLatin1Char('0')) != numerators.end();
    const bool blanks = mixed && top == 0 && !zeros;
    const bool zeroWhole = std::find(integers.begin(), integers.end(), QLatin1Char('0')) != integers.end();
    if (mixed && top == 0 &&
        (zeros ? wholeShown == 0 && !zeroWhole : fixed.isEmpty() && below[0] == QLatin1Char('0'))) {
        *fault = QStringLiteral("muestra la fracción de un número entero de un modo que cada programa escribe distinto");
        return QString();
    }
    if (mixed) {
        const QByteArray shown = wholeShown == 0 && top != 0 ? QByteArray() : wideText(wholeShown);
        QString digits;
        for (const QString& t : filledRight(shown, integers)) digits += t;
        out += s.grouping ? grouped(digits) : digits;
        out += blanks ? QString(1 + numerators.size() + 1 + width, QLatin1Char(' ')) : QStringLiteral(" ");
    }
    if (!blanks) {
        for (const QString& t : filledRight(wideText(top), numerators)) out += t;
        out += QLatin1Char('/');
        if (!fixed.isEmpty()) out += fixed;
        else {
            const QString shown = QString::fromLatin1(wideText(bottom));
            // A denominator of blanks is written from the slash on, one of zeros padded before it.
            if (below[0] == QLatin1Char('?')) out += shown.leftJustified(width, QLatin1Char(' '));
            else if (below[0] == QLatin1Char('0')) out += shown.rightJustified(width, QLatin1Char('0'));
            else out += shown;
        }
    }
    for (size_t i = after; i < p.size(); ++i) out += literal(p[i]);
    return out;
}

// The text of a number under "General": an integer whole, any other number at its
// fifteen significant digits without an exponent.
QString generalShown(Decimal d) {
    QByteArray whole, fraction;
    rounded(d, qMax(0, int(d.digits.size()) - d.intLen), &whole, &fraction);
    while (fraction.endsWith('0')) fraction.chop(1);
    QString number = QString::fromLatin1(whole.isEmpty() ? QByteArray("0") : whole);
    if (!fraction.isEmpty()) number += QLatin1Char('.') + QString::fromLatin1(fraction);
    return number;
}

}  // namespace

QString ShownNumberText(double value, const QString& formatCode, bool* exact, QString* fault) {
    *exact = true;
    fault->clear();
    if (!std::isfinite(value)) return NumberText(value);
    const auto refused = [&](const QString& why) {
        *fault = QStringLiteral("su formato '%1' %2").arg(formatCode, why);
        return QString();
    };
    QStringList parts = numberSections(formatCode);
    QString code = parts.value(0);
    bool sign = value < 0;
    if (hasCondition(formatCode)) {
        // A section chosen by a condition ("[<=9999999]###-####;(###) ###-####"): every
        // program picks the same one for a number from zero up; the sign of a negative one
        // some write and others leave out.
        if (value < 0)
            return refused(QStringLiteral("elige la sección que lo muestra por una condición, y un número negativo lo "
                                          "escribe cada programa con o sin su signo"));
        const QString chosen = conditionalSection(parts, value);
        if (chosen.isNull())
            return refused(QStringLiteral("elige la sección que lo muestra por condiciones que no todos los programas "
                                          "leen igual"));
        code = chosen;
    } else if (value < 0 && parts.size() > 1) {
        // The second section shows a negative without its sign.
        code = parts.at(1);
        sign = false;
    } else if (value == 0 && parts.size() > 2) {
        code = parts.at(2);
    }
    Section s = parsed(code.trimmed().isEmpty() && parts.size() == 1 ? QStringLiteral("General") : code);
    if (!s.fault.isEmpty()) return refused(s.fault);
    const auto has = [&s](Piece::Kind k) {
        return std::any_of(s.pieces.begin(), s.pieces.end(), [k](const Piece& p) { return p.kind == k; });
    };
    for (const Piece& p : s.pieces)
        if (p.kind == Piece::Fill && p.c != QLatin1Char(' '))
            return refused(QStringLiteral("rellena la celda con '%1' según el ancho de la columna").arg(p.c));
    Decimal d;
    if (!decimalOf(value, &d, !has(Piece::Exponent))) {
        *exact = false;
        return NumberText(value);
    }
    d.intLen += s.scale;
    QString why, number;
    if (has(Piece::Slash)) {
        number = fractionShown(s, d, value, &sign, &why);
    } else if (has(Piece::General)) {
        if (has(Piece::Digit)) return refused(QStringLiteral("mezcla 'General' con cifras"));
        // General's own text where the section writes it, its texts around it.
        for (const Piece& p : s.pieces) number += p.kind == Piece::General ? generalShown(d) : literal(p);
    } else if (has(Piece::Digit)) {
        number = numberShown(s, d, &sign, &why);
    } else {
        // A section of texts alone ("cero"): the number shows none of its digits.
        for (const Piece& p : s.pieces) number += literal(p);
    }
    if (!why.isEmpty()) return refused(why);
    // Blanks and space fills at the ends are no part of the text; a fill between its
    // characters is as wide as the column leaves it.
    QString shown = (sign ? QStringLiteral("-") : QString()) + number;
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(kFill); };
    qsizetype first = 0, last = shown.size();
    while (first < last && blank(shown.at(first))) ++first;
    while (last > first && blank(shown.at(last - 1))) --last;
    shown = shown.mid(first, last - first);
    if (shown.contains(QChar(kFill))) return refused(QStringLiteral("rellena con blancos según el ancho de la columna"));
    if (shown.isEmpty()) return refused(QStringLiteral("no muestra nada para este número"));
    return shown;
}

namespace {

// One piece of a date or time section.
struct DatePiece {
    enum Kind : char { Text, Year, Month, Day, Hour, Minute, Second, Hours, Minutes, Seconds, Fraction };
    Kind kind = Text;
    int width = 0;  // digits at least (a year: 2 or 4; a fraction of a second: its digits)
    QString text;
};

// The pieces of a date or time section, or why it shows no one text.
std::vector<DatePiece> datePieces(const QString& code, QString* why) {
    std::vector<DatePiece> out;
    const auto text = [&out](const QString& t) { out.push_back({DatePiece::Text, 0, t}); };
    const auto refuse = [why](const QString& w) {
        if (why->isEmpty()) *why = w;
    };
    const auto lastTimed = [&out]() -> const DatePiece* {
        for (auto it = out.rbegin(); it != out.rend(); ++it)
            if (it->kind != DatePiece::Text) return &*it;
        return nullptr;
    };
    for (qsizetype i = 0; i < code.size() && why->isEmpty(); ++i) {
        const QChar c = code.at(i), l = c.toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            text(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < code.size()) text(QString(code.at(++i)));
        } else if (c == QLatin1Char('_')) {
            ++i;
            text(QStringLiteral(" "));
        } else if (c == QLatin1Char('*')) {
            refuse(QStringLiteral("rellena la celda según el ancho de la columna"));
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            const QString lower = inner.toLower();
            i = end < 0 ? code.size() : end;
            const bool same = !lower.isEmpty() && std::all_of(lower.begin(), lower.end(), [&lower](QChar x) { return x == lower.at(0); });
            if (same && (lower.at(0) == 'h' || lower.at(0) == 'm' || lower.at(0) == 's')) {
                const auto kind = lower.at(0) == 'h' ? DatePiece::Hours : lower.at(0) == 'm' ? DatePiece::Minutes : DatePiece::Seconds;
                out.push_back({kind, int(lower.size()), QString()});
            } else if (lower.startsWith(QLatin1Char('$'))) {
                // [$-80A] names a language, which only names of months and days would show;
                // [$-F800] and [$-F400] are the computer's own long date and time.
                if (lower.contains(QLatin1String("f800")) || lower.contains(QLatin1String("f400")))
                    refuse(QStringLiteral("muestra la fecha o la hora en la forma larga del equipo, que cambia de un "
                                          "equipo a otro"));
                else if (!lower.startsWith(QLatin1String("$-")))
                    text(inner.mid(1).section(QLatin1Char('-'), 0, 0));
            } else if (!isColour(inner)) {
                refuse(QStringLiteral("lleva el código [%1], que no todos los programas leen igual").arg(inner));
            }
        } else if (l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's') {
            qsizetype n = 1;
            while (i + n < code.size() && code.at(i + n).toLower() == l) ++n;
            const QString run = code.mid(i, n);
            i += n - 1;
            if (l == 'y') {
                // "y" and "yyy" are a year to one program and letters to another.
                if (n != 2 && n != 4) refuse(QStringLiteral("lleva el código '%1', que no todos los programas leen igual").arg(run));
                out.push_back({DatePiece::Year, int(n), QString()});
            } else if ((l == 'm' || l == 'd') && n > 2) {
                refuse(QStringLiteral("escribe el nombre del mes o del día, que cada programa escribe en su idioma"));
            } else if (n > 2) {
                refuse(QStringLiteral("lleva el código '%1', que no todos los programas leen igual").arg(run));
            } else {
                const auto kind = l == 'm' ? DatePiece::Month : l == 'd' ? DatePiece::Day : l == 'h' ? DatePiece::Hour : DatePiece::Second;
                out.push_back({kind, int(n), QString()});
            }
        } else if (c == QLatin1Char('.') && i + 1 < code.size() && code.at(i + 1) == QLatin1Char('0') && lastTimed() &&
                   (lastTimed()->kind == DatePiece::Second || lastTimed()->kind == DatePiece::Seconds)) {
            qsizetype n = 0;
            while (i + 1 + n < code.size() && code.at(i + 1 + n) == QLatin1Char('0')) ++n;
            if (n > 3) refuse(QStringLiteral("muestra más de tres cifras de los segundos"));
            out.push_back({DatePiece::Fraction, int(n), QString()});
            i += n;
        } else if (c.isLetter()) {
            refuse(code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                           code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("escribe la hora con a. m. y p. m., que cada programa escribe en su idioma")
                       : QStringLiteral("lleva el código '%1', que no todos los programas leen igual").arg(c));
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            refuse(QStringLiteral("mezcla cifras de número con una fecha o una hora"));
        } else {
            text(QString(c));
        }
    }
    // "m" is minutes right after hours or right before seconds, else the month.
    for (size_t k = 0; k < out.size(); ++k) {
        if (out[k].kind != DatePiece::Month) continue;
        const DatePiece *before = nullptr, *after = nullptr;
        for (size_t j = k; j-- > 0;)
            if (out[j].kind != DatePiece::Text) {
                before = &out[j];
                break;
            }
        for (size_t j = k + 1; j < out.size(); ++j)
            if (out[j].kind != DatePiece::Text) {
                after = &out[j];
                break;
            }
        if ((before && (before->kind == DatePiece::Hour || before->kind == DatePiece::Hours)) ||
            (after && (after->kind == DatePiece::Second || after->kind == DatePiece::Seconds)))
            out[k].kind = DatePiece::Minute;
    }
    return out;
}

}  // namespace

QString ShownDateText(double number, bool date1904, const QString& formatCode, QString* fault) {
    fault->clear();
    if (formatCode.isEmpty()) {
        *fault = QStringLiteral("tiene el formato de fecha corta del equipo, que cada equipo muestra a su modo");
        return QString();
    }
    const auto refused = [&](const QString& why) {
        *fault = QStringLiteral("su formato '%1' %2").arg(formatCode, why);
        return QString();
    };
    const QStringList parts = numberSections(formatCode);
    if (number < 0 || (number == 0 && parts.size() > 2))
        return refused(QStringLiteral("muestra un tiempo negativo o cero, que cada programa escribe a su modo"));
    if (hasCondition(formatCode)) return refused(QStringLiteral("elige la sección que lo muestra por una condición"));
    QString why;
    const std::vector<DatePiece> pieces = datePieces(parts.at(0), &why);
    if (!why.isEmpty()) return refused(why);
    const auto has = [&pieces](std::initializer_list<DatePiece::Kind> kinds) {
        return std::any_of(pieces.begin(), pieces.end(), [kinds](const DatePiece& p) {
            return std::find(kinds.begin(), kinds.end(), p.kind) != kinds.end();
        });
    };
    const bool dated = has({DatePiece::Year, DatePiece::Month, DatePiece::Day});
    const bool elapsed = has({DatePiece::Hours, DatePiece::Minutes, DatePiece::Seconds});
    if (dated && elapsed) return refused(QStringLiteral("mezcla una fecha con un tiempo transcurrido"));
    // One program shows no elapsed time of 2^32 seconds (some 136 years) or more.
    if (elapsed && number * 86400 >= 4294967296.0)
        return refused(QStringLiteral("muestra un tiempo transcurrido que no todos los programas pueden mostrar"));
    int decimals = 0;
    for (const DatePiece& p : pieces)
        if (p.kind == DatePiece::Fraction) decimals = p.width;
    const double serial = dated && date1904 ? number + kDays1904 : number;
    // Before March 1900 one program counts a 29 February 1900 that the other does not.
    if (dated && serial < 61)
        return refused(QStringLiteral("muestra una fecha anterior al 1 de marzo de 1900, que cada programa cuenta "
                                      "distinto"));
    qint64 step = 1;
    for (int k = 0; k < decimals; ++k) step *= 10;
    // The time in units of what it shows last (a second, or its tenths...): a program
    // rounds it there, another cuts it; where either gives another text, no one text is
    // known. A time typed whole is whole, its double's last bits aside.
    const double units = serial * 86400.0 * double(step), nearest = std::round(units);
    const bool whole = std::fabs(units - nearest) < 4e-6 * double(step);
    const qint64 cut = whole ? qint64(nearest) : qint64(std::floor(units)), rounded = qint64(nearest);
    const auto render = [&](qint64 n) {
        const qint64 seconds = n / step, days = seconds / 86400, ofDay = seconds % 86400;
        const QDate date = QDate(1899, 12, 30).addDays(days);
        QString out;
        const auto put = [&out](qint64 v, int width) { out += QString::number(v).rightJustified(width, QLatin1Char('0')); };
        for (const DatePiece& p : pieces) {
            switch (p.kind) {
                case DatePiece::Text: out += p.text; break;
                case DatePiece::Year: put(p.width == 2 ? date.year() % 100 : date.year(), p.width); break;
                case DatePiece::Month: put(date.month(), p.width); break;
                case DatePiece::Day: put(date.day(), p.width); break;
                case DatePiece::Hour: put(ofDay / 3600, p.width); break;
                case DatePiece::Minute: put(seconds / 60 % 60, p.width); break;
                case DatePiece::Second: put(seconds % 60, p.width); break;
                case DatePiece::Hours: put(seconds / 3600, p.width); break;
                case DatePiece::Minutes: put(seconds / 60, p.width); break;
                case DatePiece::Seconds: put(seconds, p.width); break;
                case DatePiece::Fraction:
                    out += QLatin1Char('.');
                    put(n % step, p.width);
                    break;
            }
        }
        return out.trimmed();
    };
    const QString shown = render(cut);
    if (render(rounded) != shown)
        return refused(decimals ? QStringLiteral("muestra los segundos con %1 decimales, y este tiempo tiene más, que unos "
                                                 "programas redondean y otros cortan")
                                      .arg(decimals)
                                : QStringLiteral("no muestra la fracción de segundo de este tiempo, que unos programas "
                                                 "redondean y otros cortan"));
    if (shown.isEmpty()) return refused(QStringLiteral("no muestra nada para este número"));
    return shown;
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
