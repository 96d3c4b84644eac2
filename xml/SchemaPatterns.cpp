// The simple patterns of the SAT schema (see SimplePattern.h): found in the schema texts,
// taken out of what libxml2 compiles, and checked as libxml2 would check them.
#include <stdexcept>
#include <utility>

#include "SchemaModel.h"

namespace transport::schema {

namespace {

bool isBlank(char32_t c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

bool isAmpersandReference(const char* c, const char* end) {
    return end - c >= 5 && c[0] == '&' && c[1] == '#' && c[2] == '3' && c[3] == '8' && c[4] == ';';
}

}  // namespace

bool RestrictionScanner::follow(const QXmlStreamReader& r) {
    if (r.isStartElement()) {
        const QStringView name = r.name();
        if (name == QLatin1String("restriction")) {
            Open o;
            o.base = r.attributes().value(QLatin1String("base")).toString();
            bases_.insert(o.base.mid(o.base.indexOf(QLatin1Char(':')) + 1));
            open_.push_back(std::move(o));
        } else if (name == QLatin1String("pattern")) {
            const int number = patterns_++;
            if (!open_.empty())
                open_.back().patterns.emplace_back(number, r.attributes().value(QLatin1String("value")).toString());
        }
        return false;
    }
    if (!r.isEndElement() || r.name() != QLatin1String("restriction") || open_.empty()) return false;
    const Open o = std::move(open_.back());
    open_.pop_back();
    // Only a pattern that stands alone on a plain string: patterns of one type are ORed,
    // and those of derived types ANDed, which one pattern alone would not follow.
    if (o.base != QLatin1String("xs:string") || o.patterns.size() != 1) return false;
    std::optional<SimplePattern> simple = SimplePattern::Parse(o.patterns.front().second);
    if (!simple) return false;
    found_ = PatternCheck{std::move(*simple), o.patterns.front().second, {}};
    foundNumber_ = o.patterns.front().first;
    return true;
}

QByteArray RemovePatterns(const QByteArray& text, const QSet<int>& numbers, int expected) {
    static const QByteArray tag = "<xs:pattern";
    QByteArray out;
    out.reserve(text.size());
    qsizetype copied = 0;
    int n = 0;
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, at + 1), ++n) {
        if (!numbers.contains(n)) continue;
        const qsizetype close = text.indexOf('>', at);
        qsizetype end = close + 1;
        if (close > at && text.at(close - 1) != '/') end = text.indexOf('>', text.indexOf("</xs:pattern", close)) + 1;
        if (close < 0 || end <= at) throw std::runtime_error("El esquema del SAT no se pudo leer");
        out.append(text.constData() + copied, at - copied);
        copied = end;
    }
    // The text and the reader must agree on every pattern element, or a wrong one goes.
    if (n != expected) throw std::runtime_error("El esquema del SAT no se pudo leer");
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

namespace {

// The characters of a value as the validator's facets see them.
class FacetChars {
public:
    FacetChars(Whitespace ws, const char* begin, const char* end) : ws_(ws), at_(begin), end_(end) {}
    char32_t operator()() {
        if (holding_) {
            holding_ = false;
            return held_;
        }
        while (at_ < end_) {
            const char32_t c = read();
            if (!isBlank(c) || ws_ == Whitespace::Preserve) {
                started_ = true;
                return c;
            }
            if (ws_ == Whitespace::Replace) {
                altered_ = altered_ || c != U' ';
                return U' ';
            }
            if (!started_) {  // collapse: leading blanks go
                altered_ = true;
                continue;
            }
            // A run of blanks is one space before a character, nothing at the end.
            altered_ = altered_ || c != U' ';
            while (at_ < end_) {
                held_ = read();
                if (!isBlank(held_)) {
                    holding_ = true;
                    return U' ';
                }
                altered_ = true;
            }
            altered_ = true;
        }
        return SimplePattern::kEnd;
    }
    // Whether the white space rule changed what was read so far.
    bool altered() const { return altered_; }
    bool atEnd() const { return at_ >= end_ && !holding_; }

private:
    char32_t read() {
        if (isAmpersandReference(at_, end_)) {
            at_ += 5;
            return U'&';
        }
        const auto b = static_cast<unsigned char>(*at_++);
        if (b < 0x80) return b;
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        char32_t c = b & (0x3F >> extra);
        for (int k = 0; k < extra && at_ < end_; ++k) c = (c << 6) | (static_cast<unsigned char>(*at_++) & 0x3F);
        return c;
    }
    Whitespace ws_;
    const char* at_;
    const char* end_;
    char32_t held_ = 0;
    bool holding_ = false;
    bool altered_ = false;
    bool started_ = false;  // a character other than a blank was given
};

}  // namespace

bool PassesPattern(const PatternCheck& p, Whitespace ws, const char* begin, const char* end, bool* normal) {
    FacetChars chars(ws, begin, end);
    const bool passes = p.pattern.Matches(chars);
    // Read to its end and unchanged: the value is as the rule leaves it. Otherwise the
    // caller finds out (Normalise).
    *normal = passes && chars.atEnd() && !chars.altered();
    return passes;
}

}  // namespace transport::schema
