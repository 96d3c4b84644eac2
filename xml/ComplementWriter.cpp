#include "ComplementWriter.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "BoxService.h"
#include "AddressPlaces.h"
#include "ExactDecimals.h"
#include "InputRules.h"
#include "DataLayer.h"
#include "ModuleEngine.h"
#include "RegExp.h"

namespace transport {

using corvane::Variant;

namespace {

const QString kDateMask = QStringLiteral("YYYY-MM-DDTHH:NN:SS");

void appendRun(QString& out, QStringView run) { out.append(run); }
void appendRun(QByteArray& out, QStringView run) { corvane::AppendUtf8(out, run); }
void appendLatin(QString& out, QLatin1StringView text) { out += text; }
void appendLatin(QByteArray& out, QLatin1StringView text) { out.append(text.data(), text.size()); }

// Appends v with the five XML special characters replaced, in one scan; a value without
// any is appended as it is. Tabs and line breaks are written as character references, as
// a parser would otherwise read them back as blanks.
template <class Out>
bool appendEscaped(Out& out, QStringView v) {
    const QChar* begin = v.data();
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
        appendRun(out, QStringView(run, p - run));
        appendLatin(out, entity);
        run = p + 1;
    }
    appendRun(out, QStringView(run, end - run));
    return run == begin;  // nothing replaced: what was written is the value itself
}

// False when v holds a character XML does not allow (a control character other than tab
// and line ends, a lone surrogate, U+FFFE, U+FFFF).
bool xmlAllowed(QStringView v) {
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = v[i].unicode();
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r') return false;
        } else if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 >= n || !v[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (c >= 0xFFFE) {
            return false;
        }
    }
    return true;
}

QString invalidPatternMessage(const QString& pattern) {
    return QStringLiteral("Captura inválida. Se espera ") + PatternExpectation(pattern) + QLatin1Char('.');
}

QString countText(int n, const char* one, const char* many) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

// "de 3 a 50 caracteres", "5 caracteres".
QString lengthText(int least, int most) {
    if (least == most) return countText(least, "carácter", "caracteres");
    return QStringLiteral("de %1 a %2 caracteres").arg(least).arg(most);
}

// A pattern made of runs of digits, capital letters and spaces ("OR[0-9]{6}", the customs
// number's "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}"), part by part; empty for any other.
QString sequenceText(const QString& pattern) {
    static const QRegularExpression part(QStringLiteral(R"(\[0-9\]\{(\d+)\}|([A-Z]+)|( +))"));
    QStringList parts;
    qsizetype at = 0;
    for (auto it = part.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() != at) return QString();
        at = m.capturedEnd();
        if (m.hasCaptured(1) && !m.captured(1).isEmpty()) parts << countText(m.captured(1).toInt(), "dígito", "dígitos");
        else if (!m.captured(2).isEmpty()) parts << QStringLiteral("«%1»").arg(m.captured(2));
        else parts << (m.captured(3).size() == 2 ? QStringLiteral("dos espacios")
                                                  : countText(int(m.captured(3).size()), "espacio", "espacios"));
    }
    if (at != pattern.size() || parts.isEmpty()) return QString();
    const QString last = parts.takeLast();
    return parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

}  // namespace

QString NumberText(double value) { return corvane::DoubleToText(value); }

namespace {

// The digits of value through mask in text, as Format lays them out; -1 when the number
// needs the general routine.
int numberDigits(char (&text)[64], double value, const char* mask) {
    const char* dot = std::strchr(mask, '.');
    const int length = int(std::strlen(mask));
    const int decimals = dot ? length - int(dot - mask) - 1 : 0;
    const int intDigits = dot ? int(dot - mask) : length;
    const std::string digits = std::isfinite(value) && decimals < 20 ? corvane::RoundedDigits(value, decimals) : std::string();
    const int count = int(digits.size());
    if (count == 0 || std::max(count, intDigits + decimals) + 3 > int(sizeof text)) return -1;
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
    return n;
}

template <class Out>
void appendNumber(Out& out, double value, const char* mask) {
    // The same digits as Format (RoundedDigits), laid out without building intermediate
    // texts.
    char text[64];
    const int n = numberDigits(text, value, mask);
    if (n < 0) appendRun(out, corvane::Format(Variant(value), QLatin1String(mask)));  // the general routine
    else appendLatin(out, QLatin1StringView(text, n));
}

}  // namespace

void AppendNumber(QString& out, double value, const char* mask) { appendNumber(out, value, mask); }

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

namespace {

// The SAT's patterns that read as one fixed phrase, each as the schema writes it.
struct FixedPattern {
    const char* pattern;
    const char* words;
};
const FixedPattern kFixedPatterns[] = {
    {"(19[0-9]{2}|20[0-9]{2})", "un año de cuatro cifras, de 1900 a 2099"},
    {"(OR|DE)[0-9]{6}", "«OR» o «DE» y 6 dígitos"},
    {"[0-9|]{6,7}", "de 6 a 7 caracteres, solo dígitos o «|»"},
    {"([A-Z]|[0-9]|-|){5,10}", "de 5 a 10 caracteres, solo letras mayúsculas sin acentos, dígitos o guiones"},
    {"([0-9]{1,3}[/]){2}([0-9]{1,3})(cm|plg)",
     "las medidas largo/alto/ancho, de hasta 3 cifras cada una, seguidas de «cm» o «plg» (por ejemplo 30/40/30cm)"},
    {"[a-f0-9A-F]{8}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{12}",
     "un folio fiscal (UUID): 32 cifras hexadecimales (0 a 9, A a F) en grupos de 8, 4, 4, 4 y 12 separados por guiones"},
    {"[A-Z&Ñ]{3,4}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A]",
     "un RFC de 12 caracteres (persona moral) o 13 (persona física): 3 o 4 letras, una fecha AAMMDD que exista y 3 "
     "de homoclave"},
    {"[A-Z&Ñ]{4}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A]",
     "un RFC de persona física de 13 caracteres: 4 letras, una fecha AAMMDD que exista y 3 de homoclave"},
    {"[A-Z&Ñ]{3}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A]",
     "un RFC de persona moral de 12 caracteres: 3 letras, una fecha AAMMDD que exista y 3 de homoclave"},
    {"[A-Z][AEIOUX][A-Z]{2}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[MHX]([ABCMTZ]S|[BCJMOT]C|[CNPST]L|[GNQ]T|"
     "[GQS]R|C[MH]|[MY]N|[DH]G|NE|VZ|DF|SP)[BCDFGHJ-NP-TV-Z]{3}[0-9A-Z][0-9]",
     "una CURP de 18 caracteres: 4 letras, la fecha de nacimiento AAMMDD, el sexo (H, M o X), la entidad de "
     "nacimiento, 3 consonantes y 2 caracteres de verificación"},
    {"(20[1-9][0-9])-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9])",
     "una fecha y hora AAAA-MM-DDThh:mm:ss que exista, del año 2010 en adelante"},
    {"((19|20)[0-9][0-9])-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9])",
     "una fecha y hora AAAA-MM-DDThh:mm:ss que exista, de 1900 a 2099"},
    {"((19|20)[0-9][0-9])-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])", "una fecha AAAA-MM-DD que exista, de 1900 a 2099"},
};

}  // namespace

namespace {

QString expectationOf(const QString& pattern) {
    for (const FixedPattern& f : kFixedPatterns)
        if (pattern == QString::fromUtf8(f.pattern)) return QString::fromUtf8(f.words);
    static const QRegularExpression anyButBar(QStringLiteral(R"(\[\^\|\]\{(\d+),(\d+)\})"));
    static const QRegularExpression plate(QStringLiteral(R"(\[\^\(\?!\.\*\\s\)-\]\{(\d+),(\d+)\})"));
    static const QRegularExpression digits(QStringLiteral(R"(\[0-9\]\{(\d+),(\d+)\})"));
    for (const auto& [re, tail] : {std::pair{&anyButBar, QStringLiteral(", sin «|»")},
                                   std::pair{&plate, QStringLiteral(", sin espacios ni guiones")},
                                   std::pair{&digits, QStringLiteral(", solo dígitos")}}) {
        const QRegularExpressionMatch m = re->match(pattern);
        if (m.hasMatch() && m.capturedStart() == 0 && m.capturedEnd() == pattern.size())
            return lengthText(m.captured(1).toInt(), m.captured(2).toInt()) + tail;
    }
    // An amount: "[0-9]{1,18}(.[0-9]{1,6})?".
    static const QRegularExpression amount(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\[0-9\]\{1,(\d+)\}\(\.\[0-9\]\{1,(\d+)\}\)\?)")));
    if (const QRegularExpressionMatch m = amount.match(pattern); m.hasMatch())
        return QStringLiteral("un número sin signo ni separador de miles, de hasta %1 cifras enteras y %2 decimales "
                              "tras un punto")
            .arg(m.captured(1), m.captured(2));
    if (const QString sequence = sequenceText(pattern); !sequence.isEmpty()) return sequence;
    return QStringLiteral("un valor con la forma que pide el SAT para este dato");
}

}  // namespace

// Told for every value of a document that breaks its pattern: worded once per pattern.
QString PatternExpectation(const QString& pattern) {
    thread_local QHash<QString, QString> worded;
    auto it = worded.constFind(pattern);
    if (it == worded.constEnd()) it = worded.insert(pattern, expectationOf(pattern));
    return *it;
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
    attributes_.reserve(1024 + 12 * size_t(doc.Mercancias()->Count()));
}

ComplementWriter::~ComplementWriter() = default;

void ComplementWriter::Start(QLatin1StringView element) {
    out_ += '<';
    appendLatin(out_, element);
    element_ = element;
    open_.push_back(element);
    firstAttribute_ = attributes_.size();
}

void ComplementWriter::EndStart() {
    out_ += '>';
    record(element_, true);
}

void ComplementWriter::EndEmpty() {
    out_ += "/>";
    record(element_, true);
    record(element_, false);
    if (!open_.empty()) open_.pop_back();
}

void ComplementWriter::Open(QLatin1StringView element) {
    Start(element);
    EndStart();
}

void ComplementWriter::Close(QLatin1StringView element) {
    if (!open_.empty()) open_.pop_back();
    out_ += "</";
    appendLatin(out_, element);
    out_ += '>';
    record(element, false);
}

void ComplementWriter::attrStart(QLatin1StringView name) {
    out_ += ' ';
    appendLatin(out_, name);
    out_ += "=\"";
}

void ComplementWriter::attribute(QLatin1StringView name, const QString& text) {
    attrStart(name);
    const qsizetype at = out_.size();
    forSchema(name, text, appendEscaped(out_, text) ? at : -1);
    out_ += '"';
}

void ComplementWriter::Attr(QLatin1StringView name, const QString& value) {
    if (!value.isEmpty()) attribute(name, value);
}

void ComplementWriter::AttrMasked(QLatin1StringView name, const QString& value, const QString& mask) {
    if (!value.isEmpty()) attribute(name, corvane::Format(Variant(value), mask));
}

int ComplementWriter::decimalsKept(QLatin1StringView, double value, int least) const {
    // Every decimal the value holds as written, never rounded into the CFDI: one beyond what
    // its SAT type takes is written as stored, and the schema's check names it (the record,
    // the attribute, the value and the decimals the SAT admits). A computation's last digits
    // (0.1 * 3 is 0.30000000000000004) are no decimals of the value.
    return std::max(least, corvane::WrittenDecimals(value));
}

void ComplementWriter::Num(QLatin1StringView name, double value, const char* mask) {
    attrStart(name);
    const qsizetype at = out_.size();
    const char* dot = std::strchr(mask, '.');
    const int least = dot ? int(std::strlen(dot + 1)) : 0;
    const int kept = decimalsKept(name, value, least);
    if (kept == least) {
        appendNumber(out_, value, mask);
    } else {
        const std::string wider = std::string(mask, dot ? size_t(dot - mask) : std::strlen(mask)) + '.' +
                                  std::string(size_t(kept), '0');
        appendNumber(out_, value, wider.c_str());
    }
    forSchema(name, at);
    out_ += '"';
}

void ComplementWriter::Int(QLatin1StringView name, int32_t value) {
    attrStart(name);
    const qsizetype at = out_.size();
    out_ += QByteArray::number(value);
    forSchema(name, at);
    out_ += '"';
}

void ComplementWriter::Date(QLatin1StringView name, const QDateTime& value) {
    attrStart(name);
    const qsizetype at = out_.size();
    // The wall clock as Format lays it out through kDateMask, written digit by digit; a date
    // outside the years of four digits, or none, takes the general routine.
    const QDateTime civil = corvane::AsCivil(value);
    const QDate day = civil.date();
    const QTime time = civil.time();
    if (day.isValid() && time.isValid() && day.year() >= 1 && day.year() <= 9999) {
        char text[19];
        const auto put = [&text](int from, int digits, int n) {
            for (int i = from + digits - 1; i >= from; --i, n /= 10) text[i] = char('0' + n % 10);
        };
        put(0, 4, day.year());
        text[4] = '-';
        put(5, 2, day.month());
        text[7] = '-';
        put(8, 2, day.day());
        text[10] = 'T';
        put(11, 2, time.hour());
        text[13] = ':';
        put(14, 2, time.minute());
        text[16] = ':';
        put(17, 2, time.second());
        appendLatin(out_, QLatin1StringView(text, sizeof text));
    } else {
        appendRun(out_, corvane::Format(Variant(value), kDateMask));
    }
    forSchema(name, at);
    out_ += '"';
}

// ---- The schema's check, fed with the elements as they were written

void ComplementWriter::forSchema(QLatin1StringView name, QStringView value, qsizetype written) {
    if (!recording_) return;
    // A value a parser would refuse makes the text one to parse: the check then reports
    // what the parser says.
    if (!xmlAllowed(value)) {
        recording_ = false;
        return;
    }
    if (unchecked_) return;
    if (written >= 0) {  // the text holds it as it is
        forSchema(name, written);
        return;
    }
    const size_t offset = values_.size();
    values_.resize(offset + size_t(corvane::Utf8Size(value)));
    corvane::EncodeUtf8(value, values_.data() + offset);
    attributes_.push_back({name, offset, values_.size() - offset, false});
}

void ComplementWriter::forSchema(QLatin1StringView name, qsizetype written) {
    if (recording_ && !unchecked_) attributes_.push_back({name, size_t(written), size_t(out_.size() - written), true});
}

void ComplementWriter::record(QLatin1StringView element, bool start) {
    if (recording_ && !unchecked_) elements_.push_back({element, start ? firstAttribute_ : 0, start ? attributes_.size() : 0, start});
}

SchemaCheckResult ComplementWriter::SchemaCheck() {
    // The elements go to the check together, after the text: the writer's code and the
    // validator's each run their whole stretch at a time, which keeps the processor's
    // caches on one of them.
    if (recording_ && !elements_.empty()) {
        const std::unique_ptr<SatSchema::Session> schema = SatSchema::Instance().Begin(SchemaNamer(Doc));
        std::vector<SchemaAttribute> list;
        for (const RecordedElement& e : elements_) {
            if (!e.start) {
                schema->End(e.name);
                continue;
            }
            list.clear();
            for (size_t i = e.first; i < e.last; ++i)
                list.push_back({attributes_[i].name,
                                (attributes_[i].inText ? out_.constData() : values_.data()) + attributes_[i].offset,
                                qsizetype(attributes_[i].size)});
            schema->Start(e.name, list.data(), int(list.size()));
        }
        SchemaCheckResult result = schema->Finish();
        if (schema->Sound()) return result;
    }
    return SatSchema::Instance().Check(out_, SchemaNamer(Doc));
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

// Whether a text holds a surrogate without its pair: the regular expression then decides.
bool brokenSurrogate(const QString& value) {
    SimplePattern::Utf16 chars(value);
    for (char32_t c = chars(); c != SimplePattern::kEnd; c = chars())
        if (c == SimplePattern::kInvalid) return true;
    return false;
}

}  // namespace

// Most SAT patterns are simple ("[^|]{m,n}", "OR[0-9]{6}"), checked without the regular
// expression, which is compiled when a value first needs it. Entries live as long as the
// process: the patterns are the program's own literals, a set of a few dozen.
struct ComplementWriter::SharedPattern {
    std::optional<SimplePattern> simple;
    QRegularExpression re;
    bool compiled = false;
};

namespace {
std::mutex g_patternsMutex;
}  // namespace

bool ComplementWriter::Matches(const QString& value, const char* pattern) {
    if (value.isEmpty()) return true;  // an empty value passes every pattern
    auto it = patterns_.find(pattern);
    if (it == patterns_.end()) {
        static std::unordered_map<std::string, std::unique_ptr<SharedPattern>> shared;
        std::lock_guard lock(g_patternsMutex);
        std::unique_ptr<SharedPattern>& entry = shared[pattern];
        if (!entry) {
            entry = std::make_unique<SharedPattern>();
            entry->simple = SimplePattern::Parse(QString::fromUtf8(pattern));
        }
        it = patterns_.insert(pattern, CompiledPattern{entry.get(), {}});
    }
    SharedPattern& p = *it->shared;
    if (p.simple) {
        SimplePattern::Utf16 chars(value);
        const bool match = p.simple->Matches(chars);
        if (match || !brokenSurrogate(value)) return match;
    }
    {
        std::lock_guard lock(g_patternsMutex);
        if (!p.compiled) {
            p.re = QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
            p.re.optimize();
            p.compiled = true;
        }
    }
    if (!p.re.isValid()) return ValidPattern(value, QString::fromUtf8(pattern));  // reports the pattern's fault
    auto known = it->answers.constFind(value);
    if (known != it->answers.constEnd()) return *known;
    const bool match = p.re.match(value).hasMatch();
    constexpr qsizetype kMaxAnswers = 512;  // identifiers repeat, customs numbers do not: keep the memo small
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
    // The usual key, up to nine digits, reads as it is (the general reading below gives the same).
    const QString& text = line.BienesTransp;
    if (!text.isEmpty() && text.size() <= 9) {
        int32_t k = 0;
        bool digits = true;
        for (QChar c : text) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            k = k * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            *key = k;
            return true;
        }
    }
    double k = 0;
    if (!corvane::ParseNumber(Engine()->getValue(Variant(text)).text(), &k) || k != std::trunc(k) ||
        std::fabs(k) > 2147483647.0)
        return false;
    *key = static_cast<int32_t>(k);
    return true;
}

// The flags read by earlier passes, kept while the database stays as it was: the panels
// write the complement after every edit, and the catalogue seldom changes meanwhile.
struct KnownFlags {
    std::mutex lock;
    std::optional<corvane::DataLayer::DataStamp> stamp;
    QHash<int32_t, PeligroClave> byKey;  // every key asked for; SinDato for one the catalogue lacks
};

KnownFlags& knownFlags() {
    static KnownFlags known;
    return known;
}

// Adds to flags those of keys, read in one statement whose text never changes (so it is
// prepared once): the keys go bound, as one JSON list, each looked up in the catalogue's
// index in turn (as the right side of IN they would be built into a temporary table first).
void readFlags(corvane::DataLayer& dl, const std::vector<int32_t>& keys, QHash<int32_t, PeligroClave>& flags) {
    QString list;
    list.reserve(qsizetype(keys.size()) * 11 + 2);
    list += QLatin1Char('[');
    for (int32_t k : keys) {
        if (list.size() > 1) list += QLatin1Char(',');
        list += QString::number(k);
    }
    list += QLatin1Char(']');
    corvane::RecordsetPtr rs = dl.GetRecordset(
        QStringLiteral("SELECT c.Clave, c.MaterialPeligroso FROM json_each(?) AS j "
                       "CROSS JOIN engRefClaveProdServ AS c ON c.Clave = j.value"),
        true, {Variant(list)});
    const int clave = rs->FieldIndex(QStringLiteral("Clave"));
    const int flag = rs->FieldIndex(QStringLiteral("MaterialPeligroso"));
    QSet<int32_t> read;
    for (; !rs->Eof(); rs->MoveNext()) {
        const int32_t k = static_cast<int32_t>(rs->Fields(clave).Value().toDouble());
        if (!read.contains(k)) {  // the first row of a key, as a single lookup reads it
            read.insert(k);
            flags.insert(k, PeligroDeBandera(rs->Fields(flag).Value().text()));
        }
    }
    dl.Dispose(rs);
    for (int32_t k : keys)
        if (!read.contains(k)) flags.insert(k, PeligroClave::SinDato);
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
    corvane::DataLayer& dl = Data();
    const std::optional<corvane::DataLayer::DataStamp> stamp = dl.Stamp();
    KnownFlags& known = knownFlags();
    const std::lock_guard<std::mutex> guard(known.lock);
    QHash<int32_t, PeligroClave> flags;
    if (stamp && stamp == known.stamp) flags = known.byKey;
    std::vector<int32_t> unknown;
    for (int32_t k : keys)
        if (!flags.contains(k)) unknown.push_back(k);
    if (!unknown.empty()) readFlags(dl, unknown, flags);
    constexpr qsizetype kMaxKnown = 200000;  // more than the SAT's catalogue holds
    if (stamp && flags.size() <= kMaxKnown) {
        known.stamp = stamp;
        known.byKey = flags;
    } else {
        known.stamp.reset();
        known.byKey.clear();
    }
    hazardous_ = std::move(flags);
}

PeligroClave ComplementWriter::Hazardous(const clsMercancia& line) {
    if (!hazardousLoaded_) loadHazardous();
    auto known = keyOf_.constFind(line.BienesTransp);
    std::optional<int32_t> key;
    if (known != keyOf_.constEnd()) {
        key = *known;
    } else {  // a line the pass did not see when it read the flags
        int32_t k = 0;
        if (catalogueKey(line, &k)) key = k;
    }
    return key ? hazardous_.value(*key, PeligroClave::SinDato) : PeligroClave::SinDato;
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

void ComplementWriter::Domicilio(const clsDomicilio& d, const QString& seccion, const QString& nombre,
                                  const char* duenio) {
    constexpr int32_t kMexico = 412;
    // A Mexican address has no code at a level when the code is "0".
    const auto hasCode = [](const QString& code) { return !code.isEmpty() && code != QLatin1String("0"); };
    const bool mexico = d.CountryID == kMexico;
    const QString owner = QString::fromUtf8(duenio);
    if (d.CountryCode.isEmpty())
        Rule("Falta llenar el 'País' del domicilio " + owner, seccion, QStringLiteral("Pais"), nombre, d.CountryCode);
    if ((mexico && d.EstadoCode.isEmpty()) || (!mexico && d.Estado.isEmpty()))
        Rule("Falta llenar el 'Estado' del domicilio " + owner, seccion, QStringLiteral("Estado"), nombre, d.EstadoCode);
    if (d.CodigoPostal.isEmpty())
        Rule("Falta llenar el 'CodigoPostal' del domicilio " + owner, seccion, QStringLiteral("CodigoPostal"), nombre,
             d.CodigoPostal);
    // A Mexican postal code is a key of the SAT's list (c_CodigoPostal, the type of the CFDI's
    // place of issue): a number a spreadsheet showed as «76,000» or «7.60E+04» is none.
    else if (mexico && !corvane::SatTextFault(d.CodigoPostal, QStringLiteral("CodigoPostal"),
                                              QStringLiteral("LugarExpedicion"))
                           .isEmpty())
        Rule(QStringLiteral("El 'CodigoPostal' «%1» del domicilio %2 no está en la lista de códigos postales del SAT de "
                            "MEX (cinco dígitos)")
                 .arg(d.CodigoPostal.trimmed(), owner),
             seccion, QStringLiteral("CodigoPostal"), nombre, d.CodigoPostal);

    if (mexico) unlistedPlaces(d, seccion, nombre, owner, hasCode);
    unlistedState(d, seccion, nombre, owner, hasCode);

    Start(QLatin1StringView("cartaporte20:Domicilio"));
    Attr(QLatin1StringView("Calle"), d.Calle);
    Attr(QLatin1StringView("NumeroExterior"), d.NumeroExterior);
    Attr(QLatin1StringView("NumeroInterior"), d.NumeroInterior);
    {
        // Each place as the address keeps it (AddressCatalogue::Stated): by its SAT key, or
        // abroad by its name. A Mexican place its source wrote as a name (a file's colonia
        // "Centro Histórico") is stated by the one key the SAT's list gives that name (the
        // alcaldía tells which of Mexico City's localities), else whole as that name, never
        // cut nor left out unsaid (unlistedPlaces names it where the list is at hand). "0":
        // the address has none there.
        using corvane::AddressCatalogue::Place;
        using corvane::AddressCatalogue::PlaceForm;
        const auto place = [&](const char* attribute, Place p, const QString& code, const QString& name) {
            const corvane::AddressCatalogue::StatedPlace stated = corvane::AddressCatalogue::Stated(mexico, p, code, name);
            if (stated.text.isEmpty()) return;
            const QString key = mexico && stated.form == PlaceForm::Name ? keyOfName(d, p) : QString();
            Attr(QLatin1StringView(attribute), key.isEmpty() ? stated.text : key);
        };
        place("Colonia", Place::Colonia, d.ColoniaCode, d.Colonia);
        place("Localidad", Place::Localidad, d.LocalidadCode, d.Localidad);
        place("Municipio", Place::Municipio, d.MunicipioCode, d.Municipio);
        place("Estado", Place::Estado, d.EstadoCode, d.Estado);
    }
    Attr(QLatin1StringView("Referencia"), d.Referencia);
    Attr(QLatin1StringView("Pais"), d.CountryCode);
    Attr(QLatin1StringView("CodigoPostal"), d.CodigoPostal);
    EndEmpty();
}

void ComplementWriter::unlistedPlaces(const clsDomicilio& d, const QString& seccion, const QString& nombre,
                                      const QString& owner, bool (*hasCode)(const QString&)) {
    using corvane::AddressCatalogue::Place;
    // The schema takes any text for these three: only the SAT's lists tell a key that is
    // none (a municipality "14" where the list has "014").
    const struct {
        Place place;
        const QString& code;
        const QString& name;
        const char* atributo;
        const char* lista;
    } places[] = {
        {Place::Municipio, d.MunicipioCode, d.Municipio, "Municipio", "municipios"},
        {Place::Localidad, d.LocalidadCode, d.Localidad, "Localidad", "localidades"},
        {Place::Colonia, d.ColoniaCode, d.Colonia, "Colonia", "colonias"},
    };
    for (const auto& p : places) {
        // A name the SAT's list gives several codes (Mexico City's sixteen localities all named
        // "Ciudad de México") was left without one: the clerk must choose which it is, or the
        // complement would leave the place out.
        if (!hasCode(p.code) && !p.name.trimmed().isEmpty()) {
            const corvane::AddressPlaces names{d.Estado, d.EstadoCode, d.Municipio, d.MunicipioCode, d.Localidad,
                                               d.LocalidadCode, d.Colonia, d.ColoniaCode, d.CodigoPostal};
            const QString asked = QStringLiteral("varias|") + QString::number(int(p.place)) + QLatin1Char('|') +
                                  QStringList{names.estado, names.municipio, names.localidad, names.colonia,
                                              names.codigoPostal}
                                      .join(QLatin1Char('|'));
            auto several = listed_.constFind(asked);
            if (several == listed_.constEnd())
                several = listed_.insert(asked, corvane::AddressCatalogue::FitsSeveralCodes(
                                                    Data(), p.place, names, corvane::AddressCatalogue::HasPostalCodes(Data())));
            if (several->value_or(false)) {
                Rule(QStringLiteral("El '%1' «%2» del domicilio %3 corresponde a varias claves de la lista de %4 del SAT: "
                                    "elija en el domicilio cuál es")
                         .arg(QLatin1String(p.atributo), p.name.trimmed(), owner, QLatin1String(p.lista)),
                     seccion, QLatin1String(p.atributo), nombre, p.name.trimmed());
                continue;
            }
            // "0": the address says it has none there, and the complement leaves it out.
            if (!p.code.isEmpty() || !keyOfName(d, p.place).isEmpty()) continue;
            // Written as a name: the SAT takes a Mexican place by its key, where the catalogue
            // holds the list that gives it.
            const QString where = p.place == Place::Colonia ? d.CodigoPostal : d.EstadoCode;
            const QString held = QStringLiteral("lista|") + QString::number(int(p.place)) + QLatin1Char('|') + where;
            auto list = listed_.constFind(held);
            if (list == listed_.constEnd())
                list = listed_.insert(held, corvane::AddressCatalogue::FindListed(Data(), p.place, QString(), 412,
                                                                                  d.EstadoCode, d.CodigoPostal)
                                                .held);
            if (list->value_or(false))
                Rule(QStringLiteral("El '%1' «%2» del domicilio %3 está escrito como nombre: un domicilio de México lleva la "
                                    "clave de la lista de %4 del SAT %5; elíjalo en el domicilio")
                         .arg(QLatin1String(p.atributo), p.name.trimmed(), owner, QLatin1String(p.lista),
                              p.place == Place::Colonia ? QStringLiteral("del código postal %1").arg(d.CodigoPostal)
                                                        : QStringLiteral("del estado %1").arg(d.EstadoCode)),
                     seccion, QLatin1String(p.atributo), nombre, p.name.trimmed());
            continue;
        }
        if (!hasCode(p.code)) continue;
        const QString asked = QString::number(int(p.place)) + QLatin1Char('|') + p.code + QLatin1Char('|') +
                              (p.place == Place::Colonia ? d.CodigoPostal : d.EstadoCode);
        auto known = listed_.constFind(asked);
        if (known == listed_.constEnd())
            known = listed_.insert(asked, corvane::AddressCatalogue::CodeListed(Data(), p.place, p.code, d.EstadoCode,
                                                                                 d.CodigoPostal));
        if (!known->has_value() || **known) continue;
        const QString where = p.place == Place::Colonia ? QStringLiteral("del código postal %1").arg(d.CodigoPostal)
                                                        : QStringLiteral("del estado %1").arg(d.EstadoCode);
        Rule(QStringLiteral("El '%1' «%2» del domicilio %3 no está en la lista de %4 del SAT %5")
                 .arg(QLatin1String(p.atributo), p.code, owner, QLatin1String(p.lista), where),
             seccion, QLatin1String(p.atributo), nombre, p.code);
    }
}

QString ComplementWriter::keyOfName(const clsDomicilio& d, corvane::AddressCatalogue::Place place) {
    // Only within its state: a name is no place's of another state.
    if (d.Estado.trimmed().isEmpty()) return QString();
    const corvane::AddressPlaces names{d.Estado, d.EstadoCode, d.Municipio, d.MunicipioCode, d.Localidad,
                                       d.LocalidadCode, d.Colonia, d.ColoniaCode, d.CodigoPostal};
    const QString asked = QString::number(int(place)) + QLatin1Char('|') +
                          QStringList{names.estado, names.municipio, names.localidad, names.colonia, names.codigoPostal}
                              .join(QLatin1Char('|'));
    auto known = keysOfNames_.constFind(asked);
    if (known == keysOfNames_.constEnd()) {
        if (!postal_) postal_ = corvane::AddressCatalogue::HasPostalCodes(Data());
        known = keysOfNames_.insert(asked, corvane::AddressCatalogue::Code(Data(), place, names, *postal_));
    }
    return *known;
}

void ComplementWriter::unlistedState(const clsDomicilio& d, const QString& seccion, const QString& nombre,
                                     const QString& owner, bool (*hasCode)(const QString&)) {
    constexpr int32_t kMexico = 412;
    // The state as it is written: a Mexican one by its key, another by its key where it has one.
    const QString written = d.CountryID == kMexico ? d.EstadoCode : hasCode(d.EstadoCode) ? d.EstadoCode : d.Estado;
    if (!hasCode(written) || d.CountryID <= 0) return;
    const QString asked = QStringLiteral("estado|") + QString::number(d.CountryID) + QLatin1Char('|') + written.trimmed();
    auto known = listed_.constFind(asked);
    if (known == listed_.constEnd())
        known = listed_.insert(asked, corvane::AddressCatalogue::StateListed(Data(), d.CountryID, written));
    // Where the catalogue holds the country's states (Mexico, the United States, Canada).
    if (!known->has_value() || **known) return;
    Rule(QStringLiteral("El 'Estado' «%1» del domicilio %2 no está en la lista de estados del SAT de %3")
             .arg(written.trimmed(), owner, d.CountryCode),
         seccion, QStringLiteral("Estado"), nombre, written);
}

void ComplementWriter::MexicoCityStateCode(clsDomicilio& address) const {
    // Annex 20 version 3.3 knows Mexico City as "DIF", later versions as "CMX".
    constexpr int32_t kMexico = 412;
    if (address.CountryID != kMexico) return;
    if (Anexo20 == QLatin1String("3.3") && address.EstadoCode == QLatin1String("CMX")) address.EstadoCode = "DIF";
    if (Anexo20 != QLatin1String("3.3") && address.EstadoCode == QLatin1String("DIF")) address.EstadoCode = "CMX";
}

}  // namespace transport
