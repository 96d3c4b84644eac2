#include "RegExp.h"

#include <QHash>
#include <QRegularExpression>

#include <mutex>

namespace corvane {

namespace {

struct PatternKey {
    QString pattern;
    bool ignoreCase;
    bool operator==(const PatternKey& o) const { return ignoreCase == o.ignoreCase && pattern == o.pattern; }
};

size_t qHash(const PatternKey& k, size_t seed = 0) { return qHashMulti(seed, k.pattern, k.ignoreCase); }

// The checks run the same few patterns over and over; compiling once is most of the saving.
// Patterns are not user-defined, so the bound only guards against an unexpected flood.
constexpr qsizetype MaxCached = 1000;

std::mutex cacheMutex;
QHash<PatternKey, QRegularExpression>& cache() {
    static QHash<PatternKey, QRegularExpression> c;
    return c;
}

QRegularExpression compiled(const QString& pattern, bool ignoreCase) {
    const PatternKey key{pattern, ignoreCase};
    {
        std::lock_guard lock(cacheMutex);
        auto it = cache().constFind(key);
        if (it != cache().constEnd()) return *it;
    }
    QRegularExpression re(pattern, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                              : QRegularExpression::NoPatternOption);
    // Copies share the compiled form, so compile now rather than on first use by a copy.
    if (!re.isValid()) throw RuntimeError(RegExp::SyntaxErrorNumber, QStringLiteral("Syntax error in regular expression"));
    re.optimize();
    std::lock_guard lock(cacheMutex);
    if (cache().size() >= MaxCached) cache().clear();
    cache().insert(key, re);
    return re;
}

}  // namespace

bool RegExp::Test(const QString& text) const { return compiled(pattern_, ignoreCase_).match(text).hasMatch(); }

std::vector<RegExpMatch> RegExp::Execute(const QString& text) const {
    const QRegularExpression re = compiled(pattern_, ignoreCase_);
    std::vector<RegExpMatch> out;
    auto add = [&](const QRegularExpressionMatch& m) {
        out.push_back({m.captured(0), static_cast<int>(m.capturedStart(0)), static_cast<int>(m.capturedLength(0))});
    };
    if (!global_) {
        const QRegularExpressionMatch m = re.match(text);
        if (m.hasMatch()) add(m);
        return out;
    }
    for (auto it = re.globalMatch(text); it.hasNext();) add(it.next());
    return out;
}

int RegExp::CachedPatternCount() {
    std::lock_guard lock(cacheMutex);
    return static_cast<int>(cache().size());
}

}  // namespace corvane
