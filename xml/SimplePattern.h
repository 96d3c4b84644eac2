#pragma once
// The SAT field patterns that need no regular-expression engine: "[^|]{m,n}" (from m to n
// characters, none of them a bar) and fixed sequences of characters and character ranges
// ("OR[0-9]{6}", "[0-9]{2}  [0-9]{2}  [0-9]{4}  [0-9]{7}"). Most values the complement
// checks meet one of them; matching them is counting and comparing.
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

namespace transport {

class SimplePattern {
public:
    // No more characters; a text that is no sequence of characters (a lone surrogate).
    static constexpr char32_t kEnd = 0xFFFFFFFF;
    static constexpr char32_t kInvalid = 0xFFFFFFFE;

    // The pattern, when it is one of the two kinds; nothing otherwise.
    static std::optional<SimplePattern> Parse(QStringView pattern);

    // Whether the whole text matches, its characters (code points) given one at a time by
    // next() up to kEnd. A text that holds kInvalid does not match.
    template <class Next>
    bool Matches(Next&& next) const {
        if (sequence_.empty()) {
            int count = 0;
            for (char32_t c = next(); c != kEnd; c = next()) {
                if (c == U'|' || c == kInvalid || ++count > max_) return false;
            }
            return count >= min_;
        }
        for (const Atom& atom : sequence_)
            for (int k = 0; k < atom.count; ++k)
                if (!atom.holds(next())) return false;
        return next() == kEnd;
    }

    // The characters of a UTF-16 text, for Matches.
    class Utf16 {
    public:
        explicit Utf16(QStringView text) : text_(text) {}
        char32_t operator()() {
            if (at_ >= text_.size()) return kEnd;
            const QChar c = text_[at_++];
            if (!c.isSurrogate()) return c.unicode();
            if (c.isHighSurrogate() && at_ < text_.size() && text_[at_].isLowSurrogate())
                return QChar::surrogateToUcs4(c, text_[at_++]);
            return kInvalid;
        }

    private:
        QStringView text_;
        qsizetype at_ = 0;
    };

private:
    struct Atom {
        std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive
        int count = 1;
        bool holds(char32_t c) const {
            for (const auto& [from, to] : ranges)
                if (c >= from && c <= to) return true;
            return false;
        }
    };
    int min_ = 0;
    int max_ = 0;
    std::vector<Atom> sequence_;  // empty: the length kind
};

}  // namespace transport
