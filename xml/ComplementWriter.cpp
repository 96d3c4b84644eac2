#include "ComplementWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "BoxService.h"
#include "DataLayer.h"
#include "ModuleEngine.h"
#include "RegExp.h"

namespace transport {

using corvane::Variant;

namespace {

const QString kDateMask = QStringLiteral("YYYY-MM-DDTHH:NN:SS");

// Appends v with the five XML special characters replaced, in one scan; a value without
// any is appended as it is. Tabs and line breaks are written as character references, as
// a parser would otherwise read them back as blanks.
void appendEscaped(QString& out, const QString& v) {
    const QChar* begin = v.constData();
    const QChar* end = begin + v.size();
    const QChar* run = begin;
    for (const QChar* p = begin; p != end; ++p) {
        QLatin1StringView entity;
        switch (p->unicode()) {
            case u'&': entity = QLatin1StringView("&amp;"); break;
            case u'"': entity = QLatin1StringView("&quot;"); break;
            case u'<': entity = QLatin1StringView("&lt;"); break;
            case u'>': entity = QLatin1StringView("&gt;"); break;
            case u'\'': entity = QLatin1StringView("&apos;"); break;
            case u'\t': entity = QLatin1StringView("&#9;"); break;
            case u'\n': entity = QLatin1StringView("&#10;"); break;
            case u'\r': entity = QLatin1StringView("&#13;"); break;
            default: continue;
        }
        out.append(run, p - run);
        out += entity;
        run = p + 1;
    }
    out.append(run, end - run);
}

QString invalidPatternMessage(const QString& pattern) {
    return QStringLiteral("Captura inválida. Se espera el patrón: '") + pattern + QLatin1Char('\'');
}

}  // namespace

QString NumberText(double value) { return corvane::DoubleToText(value); }

void AppendNumber(QString& out, double value, const char* mask) {
    // The same digits as Format (RoundedDigits), laid out without building intermediate
    // texts.
    const char* dot = std::strchr(mask, '.');
    const int length = int(std::strlen(mask));
    const int decimals = dot ? length - int(dot - mask) - 1 : 0;
    const int intDigits = dot ? int(dot - mask) : length;
    char text[64];
    const std::string digits = std::isfinite(value) && decimals < 20 ? corvane::RoundedDigits(value, decimals) : std::string();
    const int count = int(digits.size());
    if (count == 0 || std::max(count, intDigits + decimals) + 3 > int(sizeof text)) {  // the general routine
        out += corvane::Format(Variant(value), QLatin1String(mask));
        return;
    }
    int n = 0;
    if (value < 0 && digits != "0") text[n++] = '-';
    const int wholeDigits = std::max(count - decimals, 1);
    for (int pad = std::max(intDigits, wholeDigits) - wholeDigits; pad > 0; --pad) text[n++] = '0';
    // The digits before the point; "0" when the number is below one.
    for (int i = 0; i < wholeDigits; ++i) {
        const int k = count - decimals - wholeDigits + i;  // negative while the number has no whole digits
        text[n++] = k >= 0 ? digits[size_t(k)] : '0';
    }
    if (decimals > 0) {
        text[n++] = '.';
        for (int i = decimals; i > 0; --i) text[n++] = count - i >= 0 ? digits[size_t(count - i)] : '0';
    }
    out += QLatin1StringView(text, n);
}

QString XMLAttribute(const QString& name, const QString& value, const QString& mask, int16_t required) {
    if (value.isEmpty() && required == 0) return QString();
    const QString text = mask.isEmpty() ? value : corvane::Format(Variant(value), mask);
    QString out;
    out.reserve(name.size() + text.size() + 4);
    out += QLatin1Char(' ');
    out += name;
    out += QLatin1String("=\"");
    appendEscaped(out, text);
    out += QLatin1Char('"');
    return out;
}

bool ValidPattern(const QString& text, const QString& pattern) {
    try {
        corvane::RegExp re;
        // The SAT schema matches a pattern against the whole value; so does this check.
        re.setPattern(QRegularExpression::anchoredPattern(pattern));
        return re.Test(text);
    } catch (const std::exception& e) {
        corvane::ReportError(QStringLiteral("ValidPattern"), e);
        return false;
    }
}

QString PatternMessage(const QString& value, const QString& pattern) {
    if (value.isEmpty() || ValidPattern(value, pattern)) return QString();
    return invalidPatternMessage(pattern);
}

// ---- ComplementWriter

ComplementWriter::ComplementWriter(clsCartaPorte& doc) : Doc(doc) {
    // Roughly what a goods line with its lists takes, so that large waybills grow the
    // buffer only a few times.
    out_.reserve(4096 + 1200 * doc.Mercancias()->Count());
}

void ComplementWriter::Start(QLatin1StringView element) {
    out_ += QLatin1Char('<');
    out_ += element;
}

void ComplementWriter::EndStart() { out_ += QLatin1Char('>'); }

void ComplementWriter::EndEmpty() { out_ += QLatin1String("/>"); }

void ComplementWriter::Open(QLatin1StringView element) {
    Start(element);
    EndStart();
}

void ComplementWriter::Close(QLatin1StringView element) {
    out_ += QLatin1String("</");
    out_ += element;
    out_ += QLatin1Char('>');
}

void ComplementWriter::attrStart(QLatin1StringView name) {
    out_ += QLatin1Char(' ');
    out_ += name;
    out_ += QLatin1String("=\"");
}

void ComplementWriter::Attr(QLatin1StringView name, const QString& value) {
    if (value.isEmpty()) return;
    attrStart(name);
    appendEscaped(out_, value);
    out_ += QLatin1Char('"');
}

void ComplementWriter::Num(QLatin1StringView name, double value, const char* mask) {
    attrStart(name);
    AppendNumber(out_, value, mask);
    out_ += QLatin1Char('"');
}

void ComplementWriter::Int(QLatin1StringView name, int32_t value) {
    attrStart(name);
    out_ += QString::number(value);
    out_ += QLatin1Char('"');
}

void ComplementWriter::Date(QLatin1StringView name, const QDateTime& value) {
    attrStart(name);
    out_ += corvane::Format(Variant(value), kDateMask);
    out_ += QLatin1Char('"');
}

void ComplementWriter::Rule(const char* descripcion, const QString& seccion, const QString& atributo,
                            const QString& elemento, const QString& valor) {
    Doc.AddError(1, QString::fromUtf8(descripcion), seccion, atributo, elemento, valor);
}

void ComplementWriter::Rule(const QString& descripcion, const QString& seccion, const QString& atributo,
                            const QString& elemento, const QString& valor) {
    Doc.AddError(1, descripcion, seccion, atributo, elemento, valor);
}

void ComplementWriter::Pattern(const QString& value, const char* pattern, const QString& seccion,
                               const QString& atributo, const QString& elemento) {
    if (!Matches(value, pattern)) addPattern(value, pattern, seccion, atributo, elemento);
}

namespace {

// Whether value (not empty) has between min and max characters, none of them a bar: a
// whole match of "[^|]{min,max}". Characters are code points, as the regular expression
// counts them; a text with a broken surrogate pair answers nothing (-1).
int lengthWithoutBars(const QString& value, int min, int max) {
    int count = 0;
    const int n = int(value.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        if (c == u'|') return 0;
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !value.at(i + 1).isLowSurrogate()) return -1;
            ++i;
        } else if (c.isLowSurrogate()) {
            return -1;
        }
        ++count;
    }
    return count >= min && count <= max ? 1 : 0;
}

}  // namespace

bool ComplementWriter::Matches(const QString& value, const char* pattern) {
    if (value.isEmpty()) return true;  // an empty value passes every pattern
    auto it = patterns_.find(pattern);
    if (it == patterns_.end()) {
        static const QRegularExpression lengthRange(QStringLiteral("^\\[\\^\\|\\]\\{(\\d+),(\\d+)\\}$"));
        CompiledPattern compiled;
        const QString text = QString::fromUtf8(pattern);
        const QRegularExpressionMatch range = lengthRange.match(text);
        if (range.hasMatch()) {
            compiled.min = range.captured(1).toInt();
            compiled.max = range.captured(2).toInt();
        }
        compiled.re = QRegularExpression(QRegularExpression::anchoredPattern(text));
        compiled.re.optimize();
        it = patterns_.insert(pattern, compiled);
    }
    if (it->min >= 0) {
        const int fast = lengthWithoutBars(value, it->min, it->max);
        if (fast >= 0) return fast == 1;
    }
    if (!it->re.isValid()) return ValidPattern(value, QString::fromUtf8(pattern));  // reports the pattern's fault
    auto known = it->answers.constFind(value);
    if (known != it->answers.constEnd()) return *known;
    const bool match = it->re.match(value).hasMatch();
    constexpr qsizetype kMaxAnswers = 512;  // customs numbers are all different: keep the memo small
    if (it->answers.size() < kMaxAnswers) it->answers.insert(value, match);
    return match;
}

void ComplementWriter::addPattern(const QString& value, const char* pattern, const QString& seccion,
                                  const QString& atributo, const QString& elemento) {
    Doc.AddError(2, invalidPatternMessage(QString::fromUtf8(pattern)), seccion, atributo, elemento, value);
}

namespace {

// The catalogue key of a goods line's product key, read as the line reads it: a text that
// is no whole number within the catalogue's range has none.
bool catalogueKey(const clsMercancia& line, int32_t* key) {
    double k = 0;
    if (!corvane::ParseNumber(Engine()->getValue(Variant(line.BienesTransp)).text(), &k) || k != std::trunc(k) ||
        std::fabs(k) > 2147483647.0)
        return false;
    *key = static_cast<int32_t>(k);
    return true;
}

}  // namespace

void ComplementWriter::loadHazardous() {
    hazardousLoaded_ = true;
    QSet<int32_t> keys;
    for (const auto& m : *Doc.Mercancias()) {
        if (keyOf_.contains(m->BienesTransp)) continue;
        int32_t k = 0;
        const bool inRange = catalogueKey(*m, &k);
        keyOf_.insert(m->BienesTransp, inRange ? std::optional<int32_t>(k) : std::nullopt);
        if (inRange) keys.insert(k);
    }
    if (keys.isEmpty()) return;
    // The keys that may be hazardous among all the lines' keys, in one statement. The keys
    // are whole numbers this pass made and are written as numbers: no text from outside
    // reaches the statement (and a list of bound values costs more than the lookup).
    QString sql = QStringLiteral("SELECT Clave, MaterialPeligroso FROM engRefClaveProdServ WHERE Clave IN (");
    sql.reserve(sql.size() + keys.size() * 11 + 1);
    bool first = true;
    for (int32_t k : keys) {
        if (!first) sql += QLatin1Char(',');
        sql += QString::number(k);
        first = false;
    }
    sql += QLatin1Char(')');
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        const int32_t k = static_cast<int32_t>(rs->Value(QStringLiteral("Clave")).toDouble());
        if (!hazardous_.contains(k))  // the first row of a key, as a single lookup reads it
            hazardous_.insert(k, rs->Value(QStringLiteral("MaterialPeligroso")).text().contains(QLatin1Char('1')));
    }
    dl.Dispose(rs);
}

bool ComplementWriter::Hazardous(const clsMercancia& line) {
    if (!hazardousLoaded_) loadHazardous();
    auto known = keyOf_.constFind(line.BienesTransp);
    std::optional<int32_t> key;
    if (known != keyOf_.constEnd()) {
        key = *known;
    } else {  // a line the pass did not see when it read the flags
        int32_t k = 0;
        if (catalogueKey(line, &k)) key = k;
    }
    return key && hazardous_.value(*key, false);
}

namespace {
QString locationId(QHash<int32_t, QString>& known, const char* prefix, int32_t id) {
    auto it = known.constFind(id);
    if (it == known.constEnd()) {
        QString text = QLatin1String(prefix);
        AppendNumber(text, id, "000000");
        it = known.insert(id, text);
    }
    return *it;
}
}  // namespace

QString ComplementWriter::IDOrigen(clsCantidadTransporta& c) {
    if (c.OrigenUbicacionID <= 0) return c.IDOrigen();
    const QString id = locationId(origenes_, "OR", c.OrigenUbicacionID);
    c.SetIDOrigen(id);
    return id;
}

QString ComplementWriter::IDDestino(clsCantidadTransporta& c) {
    if (c.DestinoUbicacionID <= 0) return c.IDDestino();
    const QString id = locationId(destinos_, "DE", c.DestinoUbicacionID);
    c.SetIDDestino(id);
    return id;
}

void ComplementWriter::MexicoCityStateCode(clsDomicilio& address) const {
    // Annex 20 version 3.3 knows Mexico City as "DIF", later versions as "CMX".
    constexpr int32_t kMexico = 412;
    if (address.CountryID != kMexico) return;
    if (Anexo20 == QLatin1String("3.3") && address.EstadoCode == QLatin1String("CMX")) address.EstadoCode = "DIF";
    if (Anexo20 != QLatin1String("3.3") && address.EstadoCode == QLatin1String("DIF")) address.EstadoCode = "CMX";
}

}  // namespace transport
