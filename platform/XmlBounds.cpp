#include "XmlBounds.h"

#include <QLocale>
#include <libxml/xmlerror.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace corvane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool continuation(uchar c) { return (c & 0xC0) == 0x80; }

// Line and column (1-based, in characters) of a byte offset.
void positionOf(QByteArrayView text, qsizetype offset, int* line, int* column) {
    *line = 1;
    *column = 1;
    for (qsizetype i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++*line;
            *column = 1;
        } else if (!continuation(uchar(text[i]))) {
            ++*column;
        }
    }
}

// The offset of the first byte that is not UTF-8 (a stray continuation, a sequence cut short,
// an overlong form, a surrogate, a code point past U+10FFFF); -1 when there is none. `cut`
// tells a last character the end of the text cut in two (a file cut short).
qsizetype firstNotUtf8(QByteArrayView text, bool* cut) {
    *cut = false;
    const auto* b = reinterpret_cast<const uchar*>(text.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        uchar low = 0x80, high = 0xBF;  // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) more = 2, low = 0xA0;
        else if (c == 0xED) more = 2, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) more = 2;
        else if (c == 0xF0) more = 3, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) more = 3, high = 0x8F;
        else return i;
        if (i + more >= n) {  // cut short by the end, when what is there of it is right
            *cut = true;
            for (qsizetype k = i + 1; k < n; ++k)
                *cut = *cut && (k == i + 1 ? b[k] >= low && b[k] <= high : continuation(b[k]));
            return i;
        }
        if (b[i + 1] < low || b[i + 1] > high) return i;
        for (int k = 2; k <= more; ++k)
            if (!continuation(b[i + k])) return i;
        i += more + 1;
    }
    return -1;
}

// The characters of a run of UTF-8 bytes, counted only when its bytes could be too many.
qint64 characters(QByteArrayView run) {
    if (run.size() <= XmlMaxValueChars) return run.size();
    qint64 n = 0;
    for (char c : run) n += !continuation(uchar(c));
    return n;
}

QString name(QByteArrayView text, qsizetype from, qsizetype to) {
    return QString::fromUtf8(text.data() + from, qMin<qsizetype>(to - from, 200));
}

class Scan {
public:
    Scan(QByteArrayView text, XmlParseError* error, XmlBoundsScan* scan) : t_(text), error_(error), scan_(scan) {}

    bool Run();

private:
    struct Open {
        qsizetype from, to;  // its name in the text
    };
    bool refuse(int code, qsizetype at, qint64 found, QString element = {}, QString attribute = {}) {
        *error_ = {code, QString(), 0, 0, std::move(element), found, std::move(attribute)};
        positionOf(t_, at, &error_->line, &error_->linepos);
        return false;
    }
    // The text [from, to) between tags, or a CDATA section's.
    bool text(qsizetype from, qsizetype to) {
        const qint64 n = characters(t_.sliced(from, to - from));
        if (n <= XmlMaxValueChars) return true;
        return refuse(XmlTextTooLarge, from, n, open_.empty() ? QString() : name(t_, open_.back().from, open_.back().to));
    }
    qsizetype find(QByteArrayView what, qsizetype from) const {
        const qsizetype at = t_.sliced(from).indexOf(what);
        return at < 0 ? -1 : from + at;
    }
    bool startTag(qsizetype lt, qsizetype* next);
    void endsInside(QString element) {
        ends_ = true;
        if (element.isEmpty() && !open_.empty()) element = name(t_, open_.back().from, open_.back().to);
        if (scan_) scan_->openElement = element;
    }

    QByteArrayView t_;
    XmlParseError* error_;
    XmlBoundsScan* scan_;
    std::vector<Open> open_;
    bool ends_ = false;
};

// The start tag at `lt`: its attributes and namespace declarations counted apart, each value
// measured. `next` receives the offset after it, or the text's size when the text ends in it.
bool Scan::startTag(qsizetype lt, qsizetype* next) {
    const char* b = t_.data();
    const qsizetype n = t_.size();
    qsizetype q = lt + 1;
    while (q < n && !isBlank(b[q]) && b[q] != '/' && b[q] != '>') ++q;
    const Open tag{lt + 1, q};
    qint64 attributes = 0, declarations = 0;
    bool closed = false, empty = false;
    while (q < n) {
        while (q < n && isBlank(b[q])) ++q;
        if (q >= n) break;
        if (b[q] == '>') {
            ++q;
            closed = true;
            break;
        }
        if (b[q] == '/') {
            ++q;
            if (q < n && b[q] == '>') {
                ++q;
                closed = empty = true;
                break;
            }
            continue;  // not well-formed: the parser says so
        }
        const qsizetype nameFrom = q;
        while (q < n && !isBlank(b[q]) && b[q] != '=' && b[q] != '>' && b[q] != '/') ++q;
        const qsizetype nameTo = q;
        while (q < n && isBlank(b[q])) ++q;
        if (q >= n) break;
        if (b[q] != '=') {
            if (q == nameFrom) ++q;
            continue;
        }
        ++q;
        while (q < n && isBlank(b[q])) ++q;
        if (q >= n) break;
        if (b[q] != '"' && b[q] != '\'') continue;
        const char* close = static_cast<const char*>(std::memchr(b + q + 1, b[q], size_t(n - q - 1)));
        const qsizetype valueTo = close ? close - b : n;
        if (const qint64 length = characters(t_.sliced(q + 1, valueTo - q - 1)); length > XmlMaxValueChars)
            return refuse(XmlValueTooLarge, q + 1, length, name(t_, tag.from, tag.to), name(t_, nameFrom, nameTo));
        const QByteArrayView attribute = t_.sliced(nameFrom, nameTo - nameFrom);
        if (attribute == "xmlns" || attribute.startsWith("xmlns:")) ++declarations;
        else ++attributes;
        q = close ? valueTo + 1 : n;
    }
    // Counted whole, so the reason says how many there are.
    if (attributes > XmlMaxAttributes)
        return refuse(XmlTooManyAttributes, lt, attributes, name(t_, tag.from, tag.to));
    if (declarations > XmlMaxAttributes)
        return refuse(XmlTooManyNamespaces, lt, declarations, name(t_, tag.from, tag.to));
    *next = q;
    if (!closed) {
        endsInside(name(t_, tag.from, tag.to));
        return true;
    }
    if (!empty) {
        open_.push_back(tag);
        if (open_.size() > size_t(XmlMaxDepth)) return refuse(XmlTooDeep, lt, qint64(open_.size()), name(t_, tag.from, tag.to));
    }
    return true;
}

bool Scan::Run() {
    const char* b = t_.data();
    const qsizetype n = t_.size();
    for (qsizetype p = 0; p < n;) {
        const char* lt = static_cast<const char*>(std::memchr(b + p, '<', size_t(n - p)));
        const qsizetype at = lt ? lt - b : n;
        if (!text(p, at)) return false;
        if (!lt) break;
        const QByteArrayView rest = t_.sliced(at);
        if (rest.startsWith("<!--")) {
            const qsizetype end = find("-->", at + 4);
            const qsizetype to = end < 0 ? n : end;
            if (const qint64 length = characters(t_.sliced(at + 4, to - at - 4)); length > XmlMaxValueChars)
                return refuse(XmlCommentTooLarge, at, length);
            if (end < 0) endsInside({});
            p = end < 0 ? n : end + 3;
        } else if (rest.startsWith("<![CDATA[")) {
            const qsizetype end = find("]]>", at + 9);
            if (!text(at + 9, end < 0 ? n : end)) return false;
            if (end < 0) endsInside({});
            p = end < 0 ? n : end + 3;
        } else if (rest.startsWith("<?")) {
            const qsizetype end = find("?>", at + 2);
            if (end < 0) endsInside({});
            p = end < 0 ? n : end + 2;
        } else if (rest.startsWith("<!") || rest.startsWith("</")) {
            const char* gt = static_cast<const char*>(std::memchr(b + at, '>', size_t(n - at)));
            if (!gt) endsInside({});
            if (rest.startsWith("</") && !open_.empty() && gt) open_.pop_back();
            p = gt ? gt - b + 1 : n;
        } else if (!startTag(at, &p)) {
            return false;
        }
    }
    if (!open_.empty() && !ends_) endsInside({});
    if (scan_) scan_->endsInside = ends_;
    return true;
}

QString megabytes(qint64 bytes) {
    // Rounded up to a tenth, so a file a byte over the bound never reads as the bound.
    const double tenths = std::ceil(double(bytes) * 10 / double(1 << 20));
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(tenths / 10, 'f', std::fmod(tenths, 10) == 0 ? 0 : 1);
}

}  // namespace

bool CheckXmlBounds(QByteArrayView utf8, XmlParseError* error, XmlBoundsScan* scan) {
    if (scan) *scan = {};
    QByteArrayView text = utf8;
    if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
    if (text.trimmed().isEmpty()) {
        *error = {XML_ERR_DOCUMENT_EMPTY, QString(), 0, 0};
        return false;
    }
    // Text that does not start with a tag is no XML at all (an image, an archive): said so,
    // whatever its bytes.
    if (!text.trimmed().startsWith("<")) {
        *error = {XmlNotXml, QString(), 0, 0};
        return false;
    }
    bool cut = false;
    if (const qsizetype bad = firstNotUtf8(utf8, &cut); bad >= 0) {
        // Its last character cut in two inside an element: a file cut short, told as such
        // (or by the bound what comes before the cut is beyond).
        if (cut) {
            XmlBoundsScan before;
            XmlParseError refused;
            if (!Scan(utf8.first(bad), &refused, &before).Run()) {
                *error = std::move(refused);
                return false;
            }
            if (before.endsInside) {
                *error = {XmlIncomplete, QString(), 0, 0, before.openElement};
                XmlEndPosition(utf8, &error->line, &error->linepos);
                return false;
            }
        }
        *error = {XmlNotUtf8, QString(), 0, 0, QString(), qint64(uchar(utf8[bad]))};
        positionOf(utf8, bad, &error->line, &error->linepos);
        return false;
    }
    return Scan(utf8, error, scan).Run();
}

void XmlEndPosition(QByteArrayView utf8, int* line, int* column) {
    qsizetype last = utf8.size() - 1;
    while (last > 0 && continuation(uchar(utf8[last]))) --last;
    positionOf(utf8, qMax<qsizetype>(last, 0), line, column);
}

QString FileSizeWords(qint64 size, qint64 limit) {
    return QStringLiteral("el archivo mide %1 MB y un CFDI mide a lo más %2 MB")
        .arg(size > limit ? megabytes(size) : QStringLiteral("más de ") + megabytes(limit), megabytes(limit));
}

}  // namespace corvane
