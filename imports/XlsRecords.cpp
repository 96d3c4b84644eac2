#include "XlsRecords.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "ExcelWorkbook.h"

namespace transport::excel {

namespace {

constexpr quint16 kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kFormat = 0x041E, kXf = 0x00E0,
                  kNumber = 0x0203, kRk = 0x027E, kMulRk = 0x00BD, kBoolErr = 0x0205, kFormula = 0x0006,
                  kString = 0x0207, kLabel = 0x0204, kRString = 0x00D6, kLabelSst = 0x00FD, kSst = 0x00FC,
                  kContinue = 0x003C, kCodePage = 0x0042, kDateMode = 0x0022, kFilePass = 0x002F,
                  kMergedCells = 0x00E5;
constexpr quint16 kGlobals = 0x0005, kWorksheet = 0x0010;

// Every read goes through these: past the end of what the record holds they give 0.
quint32 u16(const QByteArray& b, qint64 at) {
    return at >= 0 && at + 2 <= b.size() ? quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 : 0;
}
quint32 u32(const QByteArray& b, qint64 at) { return u16(b, at) | u16(b, at + 2) << 16; }
quint8 u8(const QByteArray& b, qint64 at) { return at >= 0 && at < b.size() ? quint8(b[at]) : 0; }
double f64(const QByteArray& b, qint64 at) {
    double d = 0;
    if (at >= 0 && at + 8 <= b.size()) std::memcpy(&d, b.constData() + at, 8);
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

// What the record holds from `at` on: none when `at` is past its end (a record shorter
// than its fields).
qint64 held(const QByteArray& b, qint64 at) { return at >= 0 && at < b.size() ? b.size() - at : 0; }
// `count` UTF-16 characters (little-endian) from `at`, as many as the bytes hold.
QString utf16(const QByteArray& b, qint64 at, qint64 count) {
    count = std::clamp<qint64>(count, 0, held(b, at) / 2);
    QString out(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) out[i] = QChar(char16_t(u16(b, at + 2 * i)));
    return out;
}
// `count` characters of one byte each (BIFF8's compressed text: the high byte is zero).
QString latin1(const QByteArray& b, qint64 at, qint64 count) {
    count = std::clamp<qint64>(count, 0, held(b, at));
    return count > 0 ? QString::fromLatin1(b.constData() + at, count) : QString();
}

// Windows-1252, the code page of Spanish Windows, where it differs from Latin-1.
QString cp1252(const QByteArray& bytes) {
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 c = quint8(bytes[i]);
        out[i] = c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c);
    }
    return out;
}

}  // namespace

XlsRecords::XlsRecords(QByteArray stream, Limits limits) : stream_(std::move(stream)), limits_(limits) {
    walk(0, [this](quint16 type, const QByteArray& body, qint64 at, int) {
        if (at == 0) {
            // The globals' BOF: BIFF8 (0x0600) or BIFF5 (0x0500).
            const quint32 version = u16(body, 0);
            ok_ = type == kBof && u16(body, 2) == kGlobals && (version == 0x0600 || version == 0x0500);
            biff8_ = version == 0x0600;
            return !ok_;
        }
        switch (type) {
            case kFilePass: encrypted_ = true; return true;  // what follows does not read
            case kCodePage: codePage_ = int(u16(body, 0)); break;
            case kDateMode: date1904_ = u16(body, 0) == 1; break;
            case kBoundSheet:
                sheets_.push_back({string(body, 6, 1), (u8(body, 4) & 3) == 0, u8(body, 5) == 0, u32(body, 0)});
                break;
            case kFormat: formats_.insert(int(u16(body, 0)), string(body, 2, biff8_ ? 2 : 1)); break;
            case kXf: xfFormats_.push_back(int(u16(body, 2))); break;
            case kSst:
                if (biff8_ && sharedCount_ == 0) readShared(quint32(at));
                break;
            default: break;
        }
        return !tooLarge_.isEmpty();
    });
}

template <class Visit>
void XlsRecords::walk(quint32 offset, Visit visit) const {
    qint64 at = offset;
    int depth = 0;  // a chart inside a sheet brings substreams of its own
    while (at + 4 <= stream_.size()) {
        const quint16 type = quint16(u16(stream_, at)), length = quint16(u16(stream_, at + 2));
        // The record's bytes where the stream holds them: no copy of each of its millions.
        const QByteArray body =
            QByteArray::fromRawData(stream_.constData() + at + 4, std::min<qint64>(length, stream_.size() - at - 4));
        const qint64 start = at;
        at += 4 + length;
        if (type == kBof) ++depth;
        if (visit(type, body, start, depth)) return;
        if (type == kEof && --depth <= 0) return;
    }
}

QString XlsRecords::bytes8(const QByteArray& bytes) const {
    // Latin-1 and ASCII are within Windows-1252; 32769 is Excel's own name for it.
    if (codePage_ == 1252 || codePage_ == 32769 || codePage_ == 367 || codePage_ == 1200 || codePage_ == 0)
        return cp1252(bytes);
    const QByteArray number = QByteArray::number(codePage_);
    const QByteArray names[] = {QByteArray("windows-") + number, QByteArray("cp") + number,
                                codePage_ == 10000 ? QByteArray("macintosh") : QByteArray()};
    for (const QByteArray& name : names) {
        if (name.isEmpty()) continue;
        QStringDecoder decoder(name.constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return cp1252(bytes);
}

QString XlsRecords::string(const QByteArray& body, int at, int lengthBytes) const {
    const qint64 count = lengthBytes == 1 ? u8(body, at) : u16(body, at);
    qint64 from = at + lengthBytes;
    if (!biff8_) return bytes8(body.mid(from, count));
    const quint8 flags = u8(body, from++);
    if (flags & 0x08) from += 2;  // rich text: the count of its runs
    if (flags & 0x04) from += 4;  // phonetic data: its size
    return flags & 0x01 ? utf16(body, from, count) : latin1(body, from, count);
}

qint32 XlsRecords::addText(QString text) {
    texts_.push_back(std::move(text));
    return qint32(texts_.size() - 1);
}

// The shared texts: the SST record and the CONTINUE records after it, read as one. A text
// whose characters go on in the next record starts that record with its flags again (the
// width of its characters there); its formatting runs and phonetic data go on without.
void XlsRecords::readShared(quint32 at) {
    std::vector<QByteArray> parts;
    for (qint64 p = at; p + 4 <= stream_.size();) {
        const quint16 type = quint16(u16(stream_, p)), length = quint16(u16(stream_, p + 2));
        if (!parts.empty() && type != kContinue) break;
        parts.push_back(stream_.mid(p + 4, length));
        p += 4 + length;
    }
    size_t part = 0;
    qint64 pos = 8;  // past the counts of uses and of texts
    const auto left = [&] { return part < parts.size() ? parts[part].size() - pos : 0; };
    // The next bytes, across records; false at the end of the last one.
    const auto take = [&](qint64 n, QByteArray* out) {
        out->clear();
        while (n > 0) {
            while (part < parts.size() && pos >= parts[part].size()) ++part, pos = 0;
            if (part >= parts.size()) return false;
            const qint64 k = std::min(n, left());
            out->append(parts[part].constData() + pos, k);
            pos += k;
            n -= k;
        }
        return true;
    };
    const quint32 declared = u32(parts.front(), 4);
    // The table's own count says first whether it is larger than any workbook of waybills.
    const auto refuse = [this](const QString& what) {
        tooLarge_ = QStringLiteral("tiene %1; un libro .xls se importa hasta %2 textos distintos y %3 caracteres "
                                   "entre todos ellos.")
                        .arg(what)
                        .arg(limits_.sharedTexts)
                        .arg(limits_.sharedChars);
        texts_.clear();
        texts_.shrink_to_fit();
    };
    if (declared > limits_.sharedTexts) {
        refuse(QStringLiteral("%1 textos distintos").arg(declared));
        return;
    }
    texts_.reserve(declared);
    qint64 chars = 0;
    QByteArray head;
    // Each text takes at least three bytes: the loop ends with the records, whatever the
    // count says.
    for (quint32 i = 0; i < declared; ++i) {
        if (!take(3, &head)) break;
        qint64 remaining = u16(head, 0);
        const quint8 flags = u8(head, 2);
        qint64 extra = 0;
        if ((flags & 0x08) && take(2, &head)) extra += 4 * qint64(u16(head, 0));
        if ((flags & 0x04) && take(4, &head)) extra += u32(head, 0);
        bool wide = flags & 0x01;
        QString text;
        while (remaining > 0) {
            if (left() <= 0) {
                if (++part >= parts.size() || parts[part].isEmpty()) break;
                pos = 0;
                wide = u8(parts[part], pos++) & 0x01;
                continue;
            }
            const qint64 n = std::min(remaining, left() / (wide ? 2 : 1));
            if (n == 0) break;  // half a character: the text ends here
            text += wide ? utf16(parts[part], pos, n) : latin1(parts[part], pos, n);
            pos += n * (wide ? 2 : 1);
            remaining -= n;
        }
        // The characters read, whatever the texts state: one text adds at most 65,535.
        chars += text.size();
        if (chars > limits_.sharedChars) {
            refuse(QStringLiteral("textos de más de %1 caracteres").arg(limits_.sharedChars));
            return;
        }
        texts_.push_back(text);
        if (remaining > 0) break;
        while (extra > 0 && part < parts.size()) {
            const qint64 k = std::min(extra, left());
            pos += k;
            extra -= k;
            if (left() <= 0 && extra > 0) ++part, pos = 0;
        }
    }
    sharedCount_ = qint32(texts_.size());
}

namespace {

// The cells a record of the sheet gives.
qsizetype cellsIn(quint16 type, const QByteArray& body) {
    switch (type) {
        case kNumber:
        case kRk:
        case kBoolErr:
        case kLabel:
        case kRString:
        case kLabelSst:
        case kFormula: return 1;
        case kMulRk: return std::max<qsizetype>(0, (body.size() - 6) / 6);
        default: return 0;
    }
}

QString cellName(quint32 row, quint32 column) { return ColumnName(int(column) + 1) + QString::number(row + 1); }

}  // namespace

XlsRecords::Stored XlsRecords::stored(quint32 key, const Cell& cell) {
    Stored s{key, cell.xf, cell.kind, cell.code, {}};
    if (cell.kind == Cell::Text) s.text = cell.text;
    else s.value = cell.value;
    return s;
}

bool XlsRecords::formulaText(qint64 at, QString* out) const {
    const qint64 length = u16(stream_, at + 2);
    QByteArray body = stream_.mid(at + 4, length);
    qint64 remaining = u16(body, 0), pos = 2;
    bool wide = biff8_ && (u8(body, pos++) & 0x01);
    QByteArray narrow;  // BIFF5's bytes, decoded in its code page at the end
    QString text;
    for (qint64 next = at + 4 + length;;) {
        const qint64 n = std::min(remaining, held(body, pos) / (wide ? 2 : 1));
        if (!biff8_) narrow += body.mid(pos, n);
        else text += wide ? utf16(body, pos, n) : latin1(body, pos, n);
        remaining -= n;
        // The rest goes on in the CONTINUE records that follow, each (in BIFF8) with the
        // width of its characters first.
        if (remaining == 0 || u16(stream_, next) != kContinue || next + 4 > stream_.size()) break;
        const qint64 size = u16(stream_, next + 2);
        body = stream_.mid(next + 4, size);
        next += 4 + size;
        pos = 0;
        if (biff8_) wide = u8(body, pos++) & 0x01;
    }
    *out = biff8_ ? text : bytes8(narrow);
    return remaining == 0;
}

XlsRecords::Read XlsRecords::ReadSheet(quint32 offset, qsizetype maxCells) {
    cells_.clear();
    merged_.clear();
    damage_.clear();
    texts_.resize(size_t(sharedCount_));
    const QByteArray bof = stream_.mid(qint64(offset) + 4, 4);
    if (u16(stream_, offset) != kBof || u16(bof, 2) != kWorksheet) return Read::NoSheet;
    // Where the other sheets begin: a sheet that runs into one has lost its EOF.
    QSet<qint64> starts;
    QString name;
    for (const Sheet& s : sheets_) {
        if (s.offset != offset) starts.insert(s.offset);
        else name = s.name;
    }
    // The sheet's own records: those of a substream inside it (a chart with the cached
    // values of its series, as numbers and texts with the point as row) are not its cells.
    // The sheet's cells are counted before any is kept.
    bool ended = false, intoNext = false;
    qsizetype count = 0;
    walk(offset, [&](quint16 type, const QByteArray& body, qint64 at, int depth) {
        if (type == kBof && at != offset && starts.contains(at)) {
            intoNext = true;
            return true;
        }
        if (depth > 1) return false;
        if (type == kEof) ended = true;
        count += cellsIn(type, body);
        return false;
    });
    if (!ended) {
        damage_ = (intoNext ? QStringLiteral("la hoja '%1' llega hasta el comienzo de otra sin su registro de fin (EOF).")
                            : QStringLiteral("la hoja '%1' termina sin su registro de fin (EOF)."))
                      .arg(name);
        return Read::Damaged;
    }
    if (count > maxCells) return Read::TooManyCells;
    cells_.reserve(size_t(count));
    qint64 pendingText = -1;  // the formula cell whose text the next STRING record holds
    quint32 pendingRow = 0, pendingColumn = 0;
    auto add = [&](quint32 row, quint32 column, const Cell& cell) {
        if (qsizetype(cells_.size()) < count) cells_.push_back(stored(key(row, quint16(column)), cell));
    };
    walk(offset, [&](quint16 type, const QByteArray& body, qint64 at, int depth) {
        if (depth > 1) return false;
        const quint32 row = u16(body, 0), column = u16(body, 2);
        const quint16 xf = quint16(u16(body, 4));
        switch (type) {
            case kNumber: add(row, column, {Cell::Number, xf, f64(body, 6), 0}); break;
            case kRk: add(row, column, {Cell::Number, xf, rk(u32(body, 6)), 0}); break;
            case kMulRk:
                for (qint64 at = 4, c = column; at + 6 <= body.size() - 2; at += 6, ++c)
                    add(row, quint32(c), {Cell::Number, quint16(u16(body, at)), rk(u32(body, at + 2)), 0});
                break;
            case kBoolErr:
                if (body.size() >= 8)
                    add(row, column,
                        body[7] ? Cell{Cell::Error, xf, 0, u8(body, 6)} : Cell{Cell::Bool, xf, double(body[6] != 0), 0});
                break;
            case kLabel:
            case kRString:
                if (body.size() >= 8) add(row, column, {Cell::Text, xf, 0, 0, addText(string(body, 6, 2))});
                break;
            case kLabelSst:
                if (body.size() < 10) break;
                if (const quint32 index = u32(body, 6); index < quint32(sharedCount_)) {
                    add(row, column, {Cell::Text, xf, 0, 0, qint32(index)});
                } else {
                    damage_ = QStringLiteral("la celda %1 usa el texto compartido %2, que el libro no tiene.")
                                  .arg(cellName(row, column))
                                  .arg(index);
                    return true;
                }
                break;
            case kFormula: {
                if (body.size() < 14) break;
                if (u16(body, 12) != 0xFFFF) {
                    add(row, column, {Cell::Number, xf, f64(body, 6), 0});
                    break;
                }
                const quint8 kind = u8(body, 6), value = u8(body, 8);
                if (kind == 0) {
                    pendingText = qint64(cells_.size());
                    pendingRow = row;
                    pendingColumn = column;
                    add(row, column, {Cell::Text, xf, 0, 0});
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
                if (pendingText >= 0 && pendingText < qint64(cells_.size())) {
                    QString text;
                    if (!formulaText(at, &text)) {
                        damage_ = QStringLiteral("en la hoja '%1', el texto que la fórmula de la celda %2 guarda termina "
                                                 "antes de los %3 caracteres que dice tener.")
                                      .arg(name, cellName(pendingRow, pendingColumn))
                                      .arg(u16(body, 0));
                        return true;
                    }
                    cells_[size_t(pendingText)].text = addText(std::move(text));
                }
                pendingText = -1;
                break;
            case kMergedCells:
                for (qint64 at = 2, i = 0; i < qint64(u16(body, 0)) && at + 8 <= body.size(); ++i, at += 8)
                    merged_.push_back({int(u16(body, at)) + 1, int(u16(body, at + 4)) + 1, int(u16(body, at + 2)) + 1,
                                       int(u16(body, at + 6)) + 1});
                break;
            default: break;
        }
        return false;
    });
    // Of two records for one cell the later counts, as the sheet shows it. A sheet's
    // records come in order: sorted again only when they do not, and made unique in place.
    const auto byKey = [](const Stored& a, const Stored& b) { return a.key < b.key; };
    if (!std::is_sorted(cells_.begin(), cells_.end(), byKey)) std::stable_sort(cells_.begin(), cells_.end(), byKey);
    size_t kept = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (kept > 0 && cells_[kept - 1].key == cells_[i].key) cells_[kept - 1] = cells_[i];
        else cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    if (!damage_.isEmpty()) return Read::Damaged;
    return Read::Done;
}

bool XlsRecords::Find(quint32 row, quint16 column, Cell* out) const {
    const quint32 k = key(row, column);
    const auto it = std::lower_bound(cells_.begin(), cells_.end(), k, [](const Stored& s, quint32 v) { return s.key < v; });
    if (it == cells_.end() || it->key != k) return false;
    *out = cellOf(*it);
    return true;
}

XlsRecords::Cell XlsRecords::cellOf(const Stored& s) {
    Cell c;
    c.kind = s.kind;
    c.xf = s.xf;
    c.code = s.code;
    if (s.kind == Cell::Text) c.text = s.text;
    else c.value = s.value;
    return c;
}

QString XlsRecords::TextOf(const Cell& cell) const {
    return cell.text >= 0 && size_t(cell.text) < texts_.size() ? texts_[size_t(cell.text)] : QString();
}

qint64 XlsRecords::NextFilledRow(quint32 row, int columns) const {
    for (auto it = std::lower_bound(cells_.begin(), cells_.end(), key(row, 0),
                                    [](const Stored& s, quint32 v) { return s.key < v; });
         it != cells_.end(); ++it) {
        if (int(it->key & 0xFFFF) >= columns) continue;
        const Cell c = cellOf(*it);
        if (c.kind == Cell::Empty || (c.kind == Cell::Text && TextOf(c).trimmed().isEmpty())) continue;
        return it->key >> 16;
    }
    return -1;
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
