#include "XmlAttributeBound.h"

namespace corvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool XmlAttributeBound::Feed(const char* data, qsizetype size) {
    if (exceeded_) return false;
    constexpr qsizetype kMaxName = 100;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') ++line_;
        switch (state_) {
            case State::Text:
                if (c == '<') {
                    state_ = State::AfterLt;
                    tagLine_ = line_;
                }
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
                    name_ = QByteArray(1, c);
                    count_ = 0;
                }
                break;
            case State::AfterBang:
                state_ = State::Skip;
                until_ = c == '-' ? Until::Comment : c == '[' ? Until::Cdata : Until::Gt;
                break;
            case State::Name:
                if (isBlank(c) || c == '/' || c == '>') {
                    state_ = c == '>' ? State::Text : State::Tag;
                } else if (name_.size() < kMaxName) {
                    name_ += c;
                }
                break;
            case State::Tag:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::Quoted;
                    if (++count_ > limit_) {
                        exceeded_ = true;
                        return false;
                    }
                } else if (c == '>') {
                    state_ = State::Text;
                }
                break;
            case State::Quoted:
                if (c == quote_) state_ = State::Tag;
                break;
            case State::Skip: {
                const bool end = c == '>' && (until_ == Until::Gt ||
                                              (until_ == Until::Comment && prev1_ == '-' && prev2_ == '-') ||
                                              (until_ == Until::Instruction && prev1_ == '?') ||
                                              (until_ == Until::Cdata && prev1_ == ']' && prev2_ == ']'));
                if (end) state_ = State::Text;
                break;
            }
        }
        prev2_ = prev1_;
        prev1_ = c;
    }
    return true;
}

}  // namespace corvane
