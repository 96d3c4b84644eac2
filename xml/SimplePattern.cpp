#include "SimplePattern.h"

#include <QRegularExpression>

namespace transport {

namespace {

// Characters with a meaning of their own in the SAT's patterns (XML Schema regular
// expressions) or in the engine the writer's checks otherwise use.
bool special(char32_t c) {
    switch (c) {
        case U'\\': case U'.': case U'?': case U'*': case U'+': case U'{': case U'}': case U'(': case U')':
        case U'|': case U'[': case U']': case U'^': case U'$':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<SimplePattern> SimplePattern::Parse(QStringView pattern) {
    SimplePattern out;
    static const QRegularExpression length(QStringLiteral("^\\[\\^\\|\\]\\{(\\d+),(\\d+)\\}$"));
    const QRegularExpressionMatch m = length.match(pattern.toString());
    if (m.hasMatch()) {
        out.min_ = m.captured(1).toInt();
        out.max_ = m.captured(2).toInt();
        return out;
    }
    Utf16 chars(pattern);
    char32_t c = chars();
    auto plain = [](char32_t x) { return x != kEnd && x != kInvalid && !special(x) && x != U'-'; };
    while (c != kEnd) {
        Atom atom;
        if (c == U'[') {
            // Single characters and ranges, nothing else: no negation, escapes or subtraction.
            for (c = chars(); c != U']';) {
                if (!plain(c)) return std::nullopt;
                const char32_t from = c;
                char32_t to = from;
                c = chars();
                if (c == U'-') {
                    to = chars();
                    if (!plain(to) || to < from) return std::nullopt;
                    c = chars();
                }
                atom.ranges.emplace_back(from, to);
            }
            if (atom.ranges.empty()) return std::nullopt;
            c = chars();
        } else if (plain(c) || c == U'-') {  // a hyphen outside a class is itself
            atom.ranges.emplace_back(c, c);
            c = chars();
        } else {
            return std::nullopt;
        }
        if (c == U'{') {
            int count = 0;
            bool digits = false;
            for (c = chars(); c >= U'0' && c <= U'9'; c = chars()) {
                count = count * 10 + int(c - U'0');
                digits = true;
                if (count > 10000) return std::nullopt;
            }
            if (c != U'}' || !digits) return std::nullopt;  // "{m,n}" and the like are for the engine
            atom.count = count;
            c = chars();
        }
        out.sequence_.push_back(std::move(atom));
    }
    if (out.sequence_.empty()) return std::nullopt;
    return out;
}

}  // namespace transport
