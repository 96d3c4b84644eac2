#pragma once
// The VBScript regular-expression object, over QRegularExpression.
// Patterns use the JavaScript-like syntax of VBScript, which PCRE2 reads the same way for
// the constructs in use. Test and Execute search anywhere in the text: only "^" and "$" in
// the pattern anchor it. Compiled patterns are shared process-wide.
#include <QString>
#include <vector>

#include "Variant.h"

namespace corvane {

struct RegExpMatch {
    QString Value;
    int FirstIndex = 0;  // 0-based, in UTF-16 code units as VBScript counts them
    int Length = 0;
};

class PLATFORM_EXPORT RegExp : public Object {
public:
    static constexpr int SyntaxErrorNumber = 5017;

    QString Pattern() const { return pattern_; }
    void setPattern(const QString& pattern) { pattern_ = pattern; }
    bool Global() const { return global_; }  // False: Execute returns the first match only
    void setGlobal(bool v) { global_ = v; }
    bool IgnoreCase() const { return ignoreCase_; }
    void setIgnoreCase(bool v) { ignoreCase_ = v; }

    // Whether any part of the text matches. An invalid pattern raises error 5017.
    bool Test(const QString& text) const;
    // The matches, left to right, not overlapping; all of them when Global, else at most one.
    std::vector<RegExpMatch> Execute(const QString& text) const;

    // Number of compiled patterns held by the shared cache (diagnostics).
    static int CachedPatternCount();

private:
    QString pattern_;
    bool global_ = false;
    bool ignoreCase_ = false;
};

}  // namespace corvane
