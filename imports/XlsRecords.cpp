#include "XlsRecords.h"

#include <algorithm>
#include <cstring>

namespace transport::excel {

namespace {

constexpr quint16 kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kFormat = 0x041E, kXf = 0x00E0,
                  kDimensions = 0x0200, kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kBoolErr = 0x0205,
                  kFormula = 0x0006, kString = 0x0207;

quint32 u16(const QByteArray& b, int at) {
    return at + 2 <= b.size() ? quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 : 0;
}
quint32 u32(const QByteArray& b, int at) { return u16(b, at) | u16(b, at + 2) << 16; }
quint8 u8(const QByteArray& b, int at) { return at >= 0 && at < b.size() ? quint8(b[at]) : 0; }
double f64(const QByteArray& b, int at) {
    double d = 0;
    if (at + 8 <= b.size()) std::memcpy(&d, b.constData() + at, 8);
    return d;
}
// A number stored in 30 bits: an integer or the high bits of a double, maybe times 100.
double rk(quint32 v) {
    double d = 0;
    if (v & 2) {
        d = double(qint32(v) >> 2);
    } else {
        const quint64 bits = quint64(v & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, 8);
    }
    return v & 1 ? d / 100 : d;
}

}  // namespace

XlsRecords::XlsRecords(QByteArray stream) : stream_(std::move(stream)) {
    walk(0, [this](quint16 type, const QByteArray& body) {
        if (type == kBof) biff8_ = u16(body, 0) >= 0x0600;
        else if (type == kBoundSheet && body.size() >= 7)
            sheets_.push_back({string(body, 6, 1), (quint8(body[4]) & 3) == 0, u32(body, 0)});
        else if (type == kFormat && body.size() >= 3)
            formats_.insert(int(u16(body, 0)), string(body, 2, biff8_ ? 2 : 1));
        else if (type == kXf && body.size() >= 4)
            xfFormats_.push_back(int(u16(body, 2)));
        return false;
    });
}

template <class Visit>
void XlsRecords::walk(quint32 offset, Visit visit) const {
    qint64 at = offset;
    int depth = 0;  // a chart inside a sheet brings substreams of its own
    while (at + 4 <= stream_.size()) {
        const quint16 type = quint16(u16(stream_, int(at))), length = quint16(u16(stream_, int(at + 2)));
        const QByteArray body = stream_.mid(at + 4, length);
        at += 4 + length;
        if (type == kBof) ++depth;
        if (visit(type, body)) return;
        if (type == kEof && --depth <= 0) return;
    }
}

QString XlsRecords::string(const QByteArray& body, int at, int lengthBytes) const {
    const int count = int(lengthBytes == 1 ? u8(body, at) : u16(body, at));
    at += lengthBytes;
    if (!biff8_) return QString::fromLatin1(body.mid(at, count));
    const quint8 flags = u8(body, at++);
    if (flags & 0x08) at += 2;  // rich text: the count of its runs
    if (flags & 0x04) at += 4;  // phonetic data: its size
    if (flags & 0x01) {
        const QByteArray wide = body.mid(at, 2 * count);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(wide.constData()), wide.size() / 2);
    }
    return QString::fromLatin1(body.mid(at, count));
}

void XlsRecords::DeclaredSize(quint32 offset, quint32* rows, quint32* columns) const {
    *rows = *columns = 0;
    walk(offset, [&](quint16 type, const QByteArray& body) {
        if (type != kDimensions) return false;
        // Rows 32-bit in BIFF8, 16-bit before.
        const bool wide = body.size() >= 14;
        if (body.size() >= 10) *rows = wide ? u32(body, 4) : u16(body, 2), *columns = u16(body, wide ? 10 : 6);
        return true;
    });
}

bool XlsRecords::ReadSheet(quint32 offset, qsizetype maxCells) {
    cells_.clear();
    formulaTexts_.clear();
    bool within = true;
    qint64 pendingText = -1;  // the formula whose text the next STRING record holds
    auto add = [&](quint32 row, quint32 column, const Cell& cell) {
        if (qsizetype(cells_.size()) >= maxCells) within = false;
        else cells_.push_back({key(row, quint16(column)), cell});
    };
    walk(offset, [&](quint16 type, const QByteArray& body) {
        const quint32 row = u16(body, 0), column = u16(body, 2);
        const quint16 xf = quint16(u16(body, 4));
        switch (type) {
            case kNumber: add(row, column, {Cell::Number, xf, f64(body, 6), 0}); break;
            case kRk: add(row, column, {Cell::Number, xf, rk(u32(body, 6)), 0}); break;
            case kMulRk:
                for (int at = 4, c = int(column); at + 6 <= body.size() - 2; at += 6, ++c)
                    add(row, quint32(c), {Cell::Number, quint16(u16(body, at)), rk(u32(body, at + 2)), 0});
                break;
            case kBoolErr:
                if (body.size() >= 8)
                    add(row, column,
                        body[7] ? Cell{Cell::Error, xf, 0, quint8(body[6])} : Cell{Cell::Bool, xf, double(body[6] != 0), 0});
                break;
            case kFormula: {
                if (body.size() < 14) break;
                if (u16(body, 12) != 0xFFFF) {
                    add(row, column, {Cell::Number, xf, f64(body, 6), 0});
                    break;
                }
                const quint8 kind = quint8(body[6]), value = quint8(body[8]);
                if (kind == 0) {
                    add(row, column, {Cell::Text, xf, 0, 0});
                    pendingText = qint64(key(row, quint16(column)));
                } else if (kind == 1) {
                    add(row, column, {Cell::Bool, xf, double(value != 0), 0});
                } else if (kind == 2) {
                    add(row, column, {Cell::Error, xf, 0, value});
                } else {
                    add(row, column, {Cell::Empty, xf, 0, 0});
                }
                break;
            }
            case kString:
                if (pendingText >= 0) formulaTexts_.insert(quint32(pendingText), string(body, 0, 2));
                pendingText = -1;
                break;
            default: break;
        }
        return !within;
    });
    // Of two records for one cell the later counts, as the sheet shows it.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Stored& a, const Stored& b) { return a.key < b.key; });
    std::vector<Stored> unique;
    unique.reserve(cells_.size());
    for (const Stored& s : cells_) {
        if (!unique.empty() && unique.back().key == s.key) unique.back() = s;
        else unique.push_back(s);
    }
    cells_ = std::move(unique);
    return within;
}

bool XlsRecords::Find(quint32 row, quint16 column, Cell* out) const {
    const quint32 k = key(row, column);
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), k, [](const Stored& s, quint32 v) { return s.key < v; });
    if (it == cells_.end() || it->key != k) return false;
    *out = it->cell;
    return true;
}

QString XlsRecords::ErrorText(quint8 code) {
    switch (code) {
        case 0x00: return QStringLiteral("#NULL!");
        case 0x07: return QStringLiteral("#DIV/0!");
        case 0x0F: return QStringLiteral("#VALUE!");
        case 0x17: return QStringLiteral("#REF!");
        case 0x1D: return QStringLiteral("#NAME?");
        case 0x24: return QStringLiteral("#NUM!");
        case 0x2A: return QStringLiteral("#N/A");
        default: return QStringLiteral("#%1").arg(code);
    }
}

}  // namespace transport::excel
