/*
 * Counts the quoted values inside each start tag of raw XML bytes that arrive in pieces, with no
 * parser involved. It is a byte-by-byte state machine whose state, line count and last two bytes
 * carry over between Feed calls, so a tag, comment or value may be split across pieces. Runs of
 * text and quoted values are jumped over with memchr. Once one element passes the limit, the bound
 * stays exceeded.
 */
#include "XmlAttributeBound.h"

#include <algorithm>
#include <cstring>

namespace corvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool XmlAttributeBound::Feed(const char* data, qsizetype size) {
    // The exceeded state is permanent, so every later piece is refused without being scanned.
    if (exceeded_) return false;
    const char* const end = data + size;
    // Passes over [from, to): its lines counted, its last two bytes kept.
    const auto pass = [this](const char* from, const char* to) {
        line_ += std::count(from, to, '\n');
        // A run of one byte moves the old last byte into prev2_; for run "ab", prev2_ becomes 'a'
        // and prev1_ becomes 'b'.
        if (to - from >= 2) prev2_ = to[-2];
        else if (to > from) prev2_ = prev1_;
        if (to > from) prev1_ = to[-1];
    };
    for (const char* p = data; p < end; ++p) {
        // Text and quoted values are most of a file: skipped to the byte that ends them.
        if (state_ == State::Text || state_ == State::Quoted) {
            const char stop = state_ == State::Text ? '<' : quote_;
            const char* found = static_cast<const char*>(std::memchr(p, stop, size_t(end - p)));
            pass(p, found ? found : end);
            // The piece ends inside text or a value; the state waits for the next Feed.
            if (!found) break;
            p = found;
        }
        const char c = *p;
        // Newlines inside the runs skipped above are already counted by pass.
        if (c == '\n') ++line_;
        switch (state_) {
            case State::Text:
                state_ = State::AfterLt;
                tagLine_ = line_;
                break;
            case State::AfterLt:
                if (c == '!') {
                    state_ = State::AfterBang;
                } else if (c == '?') {
                    state_ = State::Skip;
                    until_ = Until::Instruction;
                } else if (c == '/') {
                    state_ = State::Skip;
                    until_ = Until::Gt;
                } else {
                    state_ = State::Name;
                    name_[0] = c;
                    nameSize_ = 1;
                    // The count restarts for each element, so the limit applies to a single tag
                    // and not to the whole file.
                    count_ = 0;
                }
                break;
            case State::AfterBang:
                state_ = State::Skip;
                // "<!-" starts a comment and "<![" starts CDATA; any other declaration ends at the
                // next '>'.
                until_ = c == '-' ? Until::Comment : c == '[' ? Until::Cdata : Until::Gt;
                break;
            case State::Name:
                if (isBlank(c) || c == '/' || c == '>') {
                    state_ = c == '>' ? State::Text : State::Tag;
                } else if (nameSize_ < kMaxName) {
                    name_[size_t(nameSize_++)] = c;
                }
                break;
            case State::Tag:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::Quoted;
                    // With the default limit of 1000, the 1001st quoted value in one tag fails the
                    // check.
                    if (++count_ > limit_) {
                        exceeded_ = true;
                        return false;
                    }
                } else if (c == '>') {
                    state_ = State::Text;
                }
                break;
            case State::Quoted:
                state_ = State::Tag;
                break;
            case State::Skip: {
                const bool ends = c == '>' && (until_ == Until::Gt ||
                                               (until_ == Until::Comment && prev1_ == '-' && prev2_ == '-') ||
                                               (until_ == Until::Instruction && prev1_ == '?') ||
                                               (until_ == Until::Cdata && prev1_ == ']' && prev2_ == ']'));
                if (ends) state_ = State::Text;
                break;
            }
        }
        // These are updated after the switch, so Skip compares '>' against the two bytes that came
        // before it.
        prev2_ = prev1_;
        prev1_ = c;
    }
    return true;
}

}  // namespace corvane
