#pragma once
// A bound on the attributes of one element, counted on the raw bytes before any XML parser
// sees them. libxml2 and Qt's stream reader compare each attribute of an element with those
// before it, so one element with hundreds of thousands of attributes (namespace declarations
// among them) takes minutes to parse, although the file is small; no CFDI nor workbook part
// has more than a few dozen on an element.
//
// The count is of quoted values inside start tags; comments, processing instructions,
// CDATA sections and declarations are passed over. Fed a piece at a time, so a reader that
// streams its input can use it as it goes.
#include <QByteArray>
#include <array>
#include <QString>

#include "platform_export.h"

namespace corvane {

inline constexpr int XmlMaxAttributes = 1000;

class PLATFORM_EXPORT XmlAttributeBound {
public:
    explicit XmlAttributeBound(int limit = XmlMaxAttributes) : limit_(limit) {}

    // The next piece of the text; false once an element has gone past the bound (and for
    // every piece after that).
    bool Feed(const char* data, qsizetype size);
    bool Exceeded() const { return exceeded_; }
    int Limit() const { return limit_; }
    // The element past the bound: its name as written (at most 100 bytes of it) and the
    // line its start tag begins on (1-based).
    QByteArray Element() const { return QByteArray(name_.data(), nameSize_); }
    qint64 Line() const { return tagLine_; }

private:
    enum class State { Text, AfterLt, AfterBang, Name, Tag, Quoted, Skip };
    enum class Until { Gt, Comment, Instruction, Cdata };

    int limit_;
    State state_ = State::Text;
    Until until_ = Until::Gt;
    char quote_ = 0;
    char prev1_ = 0, prev2_ = 0;  // the two bytes before, for the ends of what is passed over
    int count_ = 0;
    qint64 line_ = 1, tagLine_ = 0;
    static constexpr int kMaxName = 100;
    std::array<char, kMaxName> name_{};
    int nameSize_ = 0;
    bool exceeded_ = false;
};

}  // namespace corvane
