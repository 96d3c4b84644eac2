/*
 * Turns extra-field settings and values into what the panel acts on: whether a field name can be
 * used, whether a show condition holds, what a fixed list or list query yields, where rows and
 * section headers sit, how a box is shaped and first filled, how each kind of input is stored and
 * read back, what blocks saving, and how a value is shown under a mask. The functions keep no
 * state between calls and take plain values, so they can be called in any order. ConditionMet runs
 * ParseCondition and then CompareCondition; ResolveListQuery finds the first bracketed name and
 * hands it to BindField; DisplayFormat rounds and groups numbers through formatNumberMask.
 */
#include "ExtraFieldRules.h"

#include <QRegularExpression>
#include <cmath>

#include "InputRules.h"
#include "clsModuleExtraFields.h"

namespace transport::extrafields {

using corvane::Variant;

bool IsSafeIdentifier(const QString& name) {
    // A letter or underscore followed by up to 127 more letters, digits or underscores, so 128
    // characters at most; an empty name fails.
    static const QRegularExpression re(R"(^[A-Za-z_][A-Za-z0-9_]{0,127}$)");
    return re.match(name).hasMatch();
}

// Returns an empty string when the name can be used, else a Spanish message ending in the shared
// suffix. A ']' is refused because names are matched as "[" + name + "]" in list queries, where it
// would close the bracket early. The key-column test ignores case.
QString FieldNameProblem(const QString& fieldName) {
    const QString fix = QStringLiteral("; el campo no se muestra ni se guarda. Corrija su nombre en la configuración "
                                       "de los campos extras.");
    if (fieldName.trimmed().isEmpty()) return QStringLiteral("Un campo extra no tiene nombre") + fix;
    if (fieldName.contains(QLatin1Char(']')))
        return "El nombre del campo extra '" + fieldName + "' no puede llevar el carácter ']'" + fix;
    if (fieldName.compare(kKeyColumn, Qt::CaseInsensitive) == 0)
        return "El campo extra '" + fieldName + "' lleva el nombre de la columna clave de la tabla de campos extras" +
               fix;
    return QString();
}

// ---------------------------------------------------------------- show conditions

Condition ParseCondition(const QString& text) {
    // A bare "*" means "any value": ConditionMet then only asks that the controlling value be
    // non-empty.
    if (text == "*") return {"=", "*", true};
    // Two-letter operators are tried before "<" and ">", so "<=5" reads as "<=" with operand "5",
    // not "<" with operand "=5".
    for (const char* op : {"<=", "<>", ">=", "<", ">"}) {
        const QString o = QString::fromLatin1(op);
        if (text.startsWith(o)) return {o, text.mid(o.size()).trimmed(), false};
    }
    // A leading "=" is part of the operand.
    return {"=", text.trimmed(), false};
}

namespace {
// What the engine's getValue makes of a text: empty is 0.
QString engineValue(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }
}  // namespace

// "=" compares as text ignoring case, even for numbers: "5" and "5.0" are not equal. The other
// operators read an empty side as "0", compare as numbers when both sides read as numbers and
// otherwise compare the texts case-sensitively. Example: "" < "1" is 0 < 1, true; "10" > "9" is
// true as numbers. An unknown operator gives false.
bool CompareCondition(const QString& value, const QString& operand, const QString& op) {
    if (op == "=") return value.toUpper() == operand.toUpper();
    static const QStringList ordering{"<>", ">", ">=", "<", "<="};
    if (!ordering.contains(op)) return false;
    const QString a = engineValue(value), b = engineValue(operand);
    double x = 0, y = 0;
    int cmp;
    if (ReadNumber(a, &x) && ReadNumber(b, &y)) cmp = x < y ? -1 : (x > y ? 1 : 0);
    else cmp = a.compare(b);
    if (op == "<>") return cmp != 0;
    if (op == ">") return cmp > 0;
    if (op == ">=") return cmp >= 0;
    if (op == "<") return cmp < 0;
    return cmp <= 0;
}

bool ConditionMet(const QString& valueFieldCondition, const QString& controllingValue) {
    const Condition c = ParseCondition(valueFieldCondition);
    if (c.any) return !controllingValue.isEmpty();
    return CompareCondition(controllingValue, c.operand, c.op);
}

// ---------------------------------------------------------------- lists

FixedList ParseSimpleList(const QString& simpleList) {
    // Splits on ';' and trims each piece. "1=Sí;0=No" gives the items Sí with code 1 and No with
    // code 0; the split is at the first '=', so the text may hold further '='. A trailing ';' adds
    // no item, but ";;" adds an empty one. An empty list gives one empty, codeless item with
    // listOnly false.
    FixedList out;
    QString rest = simpleList;
    while (true) {
        QString piece;
        const int semi = rest.indexOf(';');
        if (semi < 0) {
            piece = rest;
            rest.clear();
        } else {
            piece = rest.left(semi);
            rest = rest.mid(semi + 1);
        }
        piece = piece.trimmed();
        const int eq = piece.indexOf('=');
        if (eq >= 0) {
            out.listOnly = true;
            out.items << ListItem{piece.mid(eq + 1), piece.left(eq), true};
        } else {
            if (!piece.isEmpty()) out.listOnly = true;
            out.items << ListItem{piece, QString(), false};
        }
        if (rest.isEmpty()) break;
    }
    return out;
}

// A plain, case-sensitive substring test.
bool QueryNamesField(const QString& sql, const QString& field) { return sql.contains("[" + field + "]"); }

// Replaces every "[field]" with "?" and pushes the value once per occurrence, in order. Example:
// "WHERE a='[Id]' OR b=[Id]" becomes "WHERE a=? OR b=?" with two parameters; the surrounding
// quotes are dropped so the bound value is not quoted twice.
ListQuery BindField(const QString& sql, const QString& field, const Variant& value) {
    ListQuery q;
    q.run = true;
    const QString mark = "[" + field + "]";
    int from = 0;
    while (true) {
        int at = sql.indexOf(mark, from);
        if (at < 0) break;
        int end = at + mark.size();
        // '[field]' was written for a text value: the quotes go with the placeholder.
        if (at > 0 && sql[at - 1] == '\'' && end < sql.size() && sql[end] == '\'') {
            --at;
            ++end;
        }
        q.sql += sql.mid(from, at - from) + "?";
        q.params.push_back(value);
        from = end;
    }
    q.sql += sql.mid(from);
    return q;
}

ListQuery ResolveListQuery(const QString& sql, const std::function<QString(const QString&)>& storedValue,
                           const QString& primaryKey, int32_t id) {
    // Without '[' the query runs as written with no parameters. Only the first bracketed name is
    // resolved; a ']' found before the '[' gives an empty ListQuery.
    const int a = sql.indexOf('[');
    if (a < 0) return {true, sql, {}};
    const int b = sql.indexOf(']');
    if (b <= a) return {};
    const QString p = sql.mid(a + 1, b - a - 1);
    // A non-empty stored value of that field is bound as text; otherwise the name may be the
    // primary key, bound as the integer id; any other case gives an empty ListQuery.
    const QString v = storedValue ? storedValue(p) : QString();
    if (!v.isEmpty()) return BindField(sql, p, Variant(v));
    if (p.compare(primaryKey, Qt::CaseInsensitive) == 0) return BindField(sql, p, Variant(id));
    return {};
}

// ---------------------------------------------------------------- layout

Layout ArrangeRows(const QList<LayoutRow>& rows) {
    // Lays rows top to bottom in fixed units. Each change of section adds a header entry, placed
    // only if one of its rows is shown: 30 units of gap unless at the top, then 405 for the
    // header. Example: a section whose first row is 315 high puts its header at 0 and the row at
    // 405, and the next row starts at 765. Hidden or input-less rows keep their default entry.
    Layout out;
    out.rows.resize(rows.size());
    int t = 0;
    QString current;
    bool headerShown = false;
    for (int i = 0; i < rows.size(); ++i) {
        const LayoutRow& r = rows[i];
        if (r.section != current) {
            out.headers << HeaderPlace{};
            current = r.section;
            headerShown = false;
        }
        if (!r.hasInput || !r.visible) continue;
        if (!out.headers.isEmpty() && !headerShown) {
            if (t != 0) t += 30;
            out.headers.last() = {true, t};
            t += 405;
            headerShown = true;
        }
        // Leading rows outside any section start 120 units down instead of at 0.
        if (t == 0 && current.isEmpty()) t = 120;
        out.rows[i] = {true, t, t - 45};
        t += r.inputHeight + 45;
    }
    out.height = t;
    return out;
}

// ---------------------------------------------------------------- build rules

namespace {
// Null, empty or unreadable sizes count as 0, which the callers treat as "no size set".
double numberOr0(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return 0;
    double d = 0;
    return ReadNumber(v.text(), &d) ? d : 0;
}
}  // namespace

// Only data type 1 gets a shape; any other type gets the default. A size of 0 or over 200 gives
// three lines with wrapping, 101 to 200 gives two, and 1 to 100 gives one line.
TextBoxShape TextShape(int dataTypeId, const Variant& dataSize) {
    if (dataTypeId != 1) return {};
    const double n = numberOr0(dataSize);
    if (n == 0 || n > 200) return {3 * kTextHeight, true};
    if (n > 100) return {2 * kTextHeight, true};
    return {kTextHeight, false};
}

// Empty means nothing stored (nullopt). Anything else is ticked unless it reads as the number
// zero, so "-1", "1" and unreadable text all tick.
std::optional<bool> CheckFromStored(const QString& stored) {
    if (stored.isEmpty()) return std::nullopt;
    double d = 0;
    return !(ReadNumber(stored, &d) && d == 0);
}

// Only a default that reads as exactly 1 ticks the box; "-1" does not, though StoredCheck stores a
// tick as -1.
bool CheckFromDefault(const QString& defaultValue) {
    double d = 0;
    return ReadNumber(defaultValue, &d) && d == 1;
}

std::optional<QDateTime> PickerFromStored(const QString& stored) {
    QDateTime d;
    if (stored.isEmpty() || !corvane::ParseDate(stored, &d)) return std::nullopt;
    return d;
}

std::optional<QDateTime> PickerFromDefault(const QString& defaultValue, const QDateTime& now) {
    // "HOY" in any letter case means the time the caller passes in; any other default must parse
    // as a date.
    if (defaultValue.compare("HOY", Qt::CaseInsensitive) == 0) return now;
    QDateTime d;
    if (corvane::ParseDate(defaultValue, &d)) return d;
    return std::nullopt;
}

// ---------------------------------------------------------------- stored forms

Variant StoredText(const QString& text) { return text.isEmpty() ? Variant::Null() : Variant(text); }
// A tick is stored as the 16-bit -1 and no tick as 0; ReadBack and CheckFromStored take any
// nonzero value as ticked.
Variant StoredCheck(bool ticked) { return Variant(int16_t(ticked ? -1 : 0)); }
Variant StoredDate(const std::optional<QDateTime>& value) {
    return value ? Variant(corvane::DateToSql(*value)) : Variant::Null();
}

// When a simple list is set and ListHasCodes is false for it, the typed text is stored as it is,
// empty included. Otherwise only a chosen item is stored, and with nothing chosen the value is
// Null even if text was typed.
Variant StoredCombo(const QString& simpleList, const std::optional<ListItem>& selected, const QString& text) {
    if (!simpleList.isEmpty() && !ListHasCodes(simpleList)) return Variant(text);
    if (!selected) return Variant::Null();
    // An item without a code (a one-column query) is stored by its text, which is
    // what the build compares the stored value with.
    return Variant(selected->hasCode ? selected->code : selected->text);
}

// Null or empty gives an empty string; dates use the SQL text form, doubles ExactNumberText, and
// booleans "-1" or "0", the same numbers StoredCheck writes.
QString ValueText(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    switch (v.type()) {
        case corvane::VarType::Date: return corvane::DateToSql(v.toDate());
        case corvane::VarType::Double: return corvane::ExactNumberText(v.toDouble());
        case corvane::VarType::Boolean: return v.toBool() ? "-1" : "0";
        default: return v.text();
    }
}

// A yes/no column always reads back as the 16-bit 0 or -1: Null or empty is 0, a Boolean by its
// value, and text is 0 only when it reads as the number zero, so unreadable text counts as ticked.
Variant ReadBack(const Variant& stored, bool yesNoColumn) {
    if (!yesNoColumn) return Variant(ValueText(stored));
    if (stored.isNull() || stored.isEmpty()) return Variant(int16_t(0));
    double d = 0;
    const bool zero = stored.type() == corvane::VarType::Boolean ? !stored.toBool()
                                                                 : ReadNumber(stored.text(), &d) && d == 0;
    return Variant(int16_t(zero ? 0 : -1));
}

// ---------------------------------------------------------------- checks before saving

bool ReadNumber(const QString& text, double* out) {
    // As every number box reads it, and a stored value's own form ("1E+20") too: for the
    // values stored and compared, not for what is typed (ValidationMessage).
    return corvane::ReadTypedNumber(text, out) || corvane::ParseNumber(text.trimmed(), out);
}

namespace {
// Counts code points, so a character outside the Basic Multilingual Plane counts as one, not as
// its two UTF-16 units.
int characters(const QString& s) { return static_cast<int>(s.toUcs4().size()); }
}  // namespace

// Returns the first problem found, or an empty string. For edit boxes the order is: mandatory,
// maximum length, minimum length, then the numeric checks.
QString ValidationMessage(const corvane::ExtraFieldDefinition& d, const InputState& input) {
    const QString head = "El campo '" + d.Label;
    switch (d.ControlTypeID) {
        case kEdit: {
            const QString& t = input.text;
            if (d.FieldMandatory && t.isEmpty()) return head + "' es obligatorio.";
            if (d.DataTypeID == 1) {
                const double n = numberOr0(d.DataSize);
                // A size of 0 (unset) sets no maximum length.
                if (n > 0 && characters(t) > n)
                    return head + "' no puede tener más de " + d.DataSize.text() + " caracteres.";
            }
            // An empty optional field skips the minimum length.
            if (d.minLength > 0 && !t.isEmpty() && characters(t) < d.minLength)
                return head + "' no puede tener menos de " + QString::number(d.minLength) + " caracteres.";
            if (d.DataTypeID == 2 && !t.isEmpty()) {
                // A typed number follows the rule of every number box: "1e3" is no number.
                double v = 0;
                if (!corvane::ReadTypedNumber(t, &v)) return head + "' tiene que ser numérico.";
                // Stored as the number it reads as: one a stored number cannot keep would be
                // stored rounded while the box still shows what was typed.
                if (const QString fault = corvane::StoredExactlyFault(t, d.Label); !fault.isEmpty()) return fault;
                // Size 1 limits the number to the 16-bit range and size 2 to the 32-bit range;
                // other sizes set no range.
                const double size = numberOr0(d.DataSize);
                if (size == 1 && v > 32767) return head + "' no puede tener un valor superior a 32,767.";
                if (size == 1 && v < -32768) return head + "' no puede tener un valor inferior a -32,768.";
                if (size == 2 && v > 2147483647.0) return head + "' no puede tener un valor superior a 2,147,483,647";
                if (size == 2 && v < -2147483648.0)
                    return head + "' no puede tener un valor inferior a -2,147,483,648";
            }
            return QString();
        }
        case kCombo:
            // Only the text counts, so typed text that matches no item still satisfies
            // "mandatory".
            return d.FieldMandatory && input.text.isEmpty() ? head + "' es obligatorio." : QString();
        case kDate:
            return d.FieldMandatory && !input.hasDate ? head + "' es obligatorio." : QString();
        default:
            return QString();
    }
}

// ---------------------------------------------------------------- display masks

namespace {

// Puts a comma before every third digit counted from the right: "1234567" gives "1,234,567"; "123"
// stays as it is.
QString groupThousands(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The fraction part's length is the most decimals shown, its count of '0' the fewest, and the
// integer part's count of '0' the fewest integer digits. Example: 2.345 under "0.00" scales to
// 234.4999…, the nudge lifts it above 234.5, and it rounds to 235, shown as "2.35".
QString formatNumberMask(double value, const QString& intPart, const QString& fracPart) {
    const int maxDec = fracPart.size();
    const int minDec = static_cast<int>(fracPart.count('0'));
    const int minInt = static_cast<int>(intPart.count('0'));
    const bool grouping = intPart.contains(',');
    // Half away from zero, with a nudge for binary representation error.
    const double scale = std::pow(10.0, maxDec);
    const double scaled = std::floor(std::fabs(value) * scale * (1 + 1e-12) + 0.5);
    QString digits = QString::number(scaled, 'f', 0);
    // Pads so there is always an integer digit: a scaled value of 5 with two decimals becomes
    // "005", giving "0" and "05".
    if (digits.size() <= maxDec) digits = digits.rightJustified(maxDec + 1, '0');
    QString ip = digits.left(digits.size() - maxDec);
    QString fp = digits.right(maxDec);
    while (fp.size() > minDec && fp.endsWith('0')) fp.chop(1);
    ip.remove(QRegularExpression("^0+"));
    // Removes leading zeros and then pads up to the fewest integer digits, so 0 under "#,##0"
    // shows "0" while 0.5 under "#.#" shows ".5".
    ip = ip.rightJustified(minInt, '0');
    if (grouping) ip = groupThousands(ip);
    QString out = ip;
    if (!fp.isEmpty()) out += "." + fp;
    // The minus sign is shown only when the rounded value is not zero, so -0.001 under "0.00"
    // shows "0.00".
    return (value < 0 && scaled != 0 ? "-" : "") + out;
}

}  // namespace

// Empty text or an empty mask returns the text as it is. "Currency" with "1234.5" matches the
// prefix "$", the integer part "#,##0" and the fraction "00", giving "$1,234.50".
QString DisplayFormat(const QString& text, const QString& maskIn) {
    if (text.isEmpty() || maskIn.isEmpty()) return text;
    QString mask = maskIn;
    if (mask.compare("Standard", Qt::CaseInsensitive) == 0) mask = "#,##0.00";
    else if (mask.compare("Fixed", Qt::CaseInsensitive) == 0) mask = "0.00";
    else if (mask.compare("Currency", Qt::CaseInsensitive) == 0) mask = "$#,##0.00";
    static const QRegularExpression numberMask(R"(^([^#0.,]*)([#0,]*[#0])?(?:\.([#0]+))?([^#0.,]*)$)");
    const auto m = numberMask.match(mask);
    // A mask counts as numeric only with an integer or fraction placeholder part; a prefix or
    // suffix already in the text is stripped before reading it.
    if (m.hasMatch() && (!m.captured(2).isEmpty() || !m.captured(3).isEmpty())) {
        double v = 0;
        QString plain = text;
        if (!m.captured(1).isEmpty() && plain.startsWith(m.captured(1))) plain = plain.mid(m.captured(1).size());
        if (!m.captured(4).isEmpty() && plain.endsWith(m.captured(4))) plain.chop(m.captured(4).size());
        // Only a number by the typed rule: "1e3" stays as typed, to be refused on saving.
        if (!corvane::ReadTypedNumber(plain, &v)) return text;
        return m.captured(1) + formatNumberMask(v, m.captured(2), m.captured(3)) + m.captured(4);
    }
    QDateTime d;
    // Masks that are not numeric are tried as date formats, and only on text that parses as a
    // date; any other text is returned unchanged.
    if (corvane::ParseDate(text, &d)) return corvane::Format(Variant(d), mask);
    return text;
}

}  // namespace transport::extrafields
