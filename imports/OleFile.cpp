/*
 * Reads named streams out of an OLE compound file, the container of legacy Excel workbooks. The
 * constructor checks the signature and sector sizes, collects the FAT's sector numbers from the
 * header and the DIFAT chain, and loads the FAT. It then walks the directory chain into entries
 * and loads the mini FAT and the root entry's mini stream chain. Any failure returns early with
 * ok_ false, after which Open finds nothing. Open copies a stream's sector chain into a Stream,
 * and Read maps byte offsets onto those sectors through the Stream's pointer back to this OleFile,
 * which must outlive it.
 */
#include "OleFile.h"
#include "DatabaseFiles.h"

namespace transport::excel {

namespace {

constexpr quint32 kLast = 0xFFFFFFFA;  // from here on: free, end of chain, FAT or DIFAT sector

// Little-endian reads from raw bytes, independent of the host's byte order.
quint32 u16(const char* p) { return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8; }
quint32 u32(const char* p) { return u16(p) | u16(p + 2) << 16; }

}  // namespace

OleFile::OleFile(const QString& path) : file_(path) {
    if (corvane::DatabaseFiles::OfOpenDatabase(path) || !file_.open(QIODevice::ReadOnly)) return;
    const QByteArray header = file_.read(512);
    if (header.size() < 512 || !header.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) return;
    const char* h = header.constData();
    const quint32 shift = u16(h + 0x1E), miniShift = u16(h + 0x20);
    // Only 512- or 4096-byte sectors with 64-byte mini sectors are accepted.
    if ((shift != 9 && shift != 12) || miniShift != 6) return;
    sectorSize_ = qint64(1) << shift;
    miniSize_ = qint64(1) << miniShift;
    miniCutoff_ = u32(h + 0x38);
    // The count of whole sectors in the file bounds the DIFAT walk and the number of FAT sectors.
    const qint64 sectors = file_.size() / sectorSize_;
    const quint32 perSector = quint32(sectorSize_ / 4);
    // The FAT's sectors: 109 in the header, then the DIFAT chain's.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        if (const quint32 s = u32(h + 0x4C + 4 * i); s < kLast) fatSectors.push_back(s);
    quint32 difat = u32(h + 0x44);
    // The guard ends a DIFAT chain that loops.
    for (qint64 guard = 0; difat < kLast && guard < sectors; ++guard) {
        const QByteArray d = sector(difat);
        if (d.size() < sectorSize_) return;
        // The last four bytes of a DIFAT sector hold the next DIFAT sector, not a FAT sector.
        for (quint32 i = 0; i + 1 < perSector; ++i)
            if (const quint32 s = u32(d.constData() + 4 * i); s < kLast) fatSectors.push_back(s);
        difat = u32(d.constData() + 4 * (perSector - 1));
    }
    if (qint64(fatSectors.size()) > sectors) return;
    for (quint32 s : fatSectors) {
        const QByteArray f = sector(s);
        if (f.size() < sectorSize_) return;
        for (quint32 i = 0; i < perSector; ++i) fat_.push_back(u32(f.constData() + 4 * i));
    }
    const std::vector<quint32> directory = chain(fat_, u32(h + 0x30));
    for (quint32 s : directory) {
        const QByteArray d = sector(s);
        for (qint64 e = 0; e + 128 <= d.size(); e += 128) {
            const char* entry = d.constData() + e;
            const int bytes = int(u16(entry + 64));
            Entry en;
            // The length field counts bytes including the terminating null, so 10 bytes give 4
            // characters.
            if (bytes >= 2 && bytes <= 64)
                en.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry), bytes / 2 - 1);
            en.type = quint8(entry[66]);
            en.start = u32(entry + 116);
            en.size = u32(entry + 120);
            entries_.push_back(en);
        }
    }
    // Entry 0 must be the root (type 5); its start is the first sector of the mini stream.
    if (entries_.empty() || entries_[0].type != 5) return;
    for (quint32 s : chain(fat_, u32(h + 0x3C))) {
        const QByteArray m = sector(s);
        for (qint64 i = 0; i + 4 <= m.size(); i += 4) miniFat_.push_back(u32(m.constData() + i));
    }
    miniStream_ = chain(fat_, entries_[0].start);
    ok_ = true;
}

const OleFile::Entry* OleFile::find(const QString& name) const {
    for (const Entry& e : entries_)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

QByteArray OleFile::sector(quint32 n) const {
    // Sector n sits at (n + 1) sectors because the header fills the first slot; with 512-byte
    // sectors, sector 0 is at offset 512.
    if (!file_.seek(qint64(n + 1) * sectorSize_)) return QByteArray();
    return file_.read(sectorSize_);
}

QByteArray OleFile::miniSector(quint32 n) const {
    const qint64 at = qint64(n) * miniSize_;
    // Mini sector 10 starts at byte 640 of the mini stream; with 512-byte sectors that is big
    // sector index 1, offset 128.
    const qint64 big = at / sectorSize_;
    if (big >= qint64(miniStream_.size())) return QByteArray();
    return sector(miniStream_[size_t(big)]).mid(at % sectorSize_, miniSize_);
}

std::vector<quint32> OleFile::chain(const std::vector<quint32>& table, quint32 start) const {
    std::vector<quint32> out;
    // Any value from kLast up ends the chain; an empty result also means the chain was broken.
    for (quint32 s = start; s < kLast; s = table[s]) {
        // A chain longer than its table loops.
        if (s >= table.size() || out.size() >= table.size()) return {};
        out.push_back(s);
    }
    return out;
}

bool OleFile::Open(const QString& name, Stream* out) const {
    const Entry* e = ok_ ? find(name) : nullptr;
    if (!e) return false;
    out->file_ = this;
    // Streams smaller than the cutoff live in mini sectors, chained through the mini FAT.
    out->mini_ = e->size < miniCutoff_;
    out->sectorSize_ = out->mini_ ? miniSize_ : sectorSize_;
    out->sectors_ = chain(out->mini_ ? miniFat_ : fat_, e->start);
    // Clipping the size to what the chain covers keeps Read from indexing past sectors_.
    out->size_ = qMin<qint64>(e->size, qint64(out->sectors_.size()) * out->sectorSize_);
    // A zero-size stream has no sectors and still opens.
    return !out->sectors_.empty() || e->size == 0;
}

QByteArray OleFile::Stream::Read(qint64 offset, qint64 length) const {
    QByteArray out;
    if (offset < 0) return out;
    // An offset past the end makes length negative, so the result is empty.
    length = qMin(length, size_ - offset);
    if (length > 0) out.reserve(length);  // grown piece by piece it would peak at twice the stream
    while (length > 0) {
        const qint64 index = offset / sectorSize_, within = offset % sectorSize_;
        const quint32 s = sectors_[size_t(index)];
        const QByteArray data = mini_ ? file_->miniSector(s) : file_->sector(s);
        const QByteArray part = data.mid(within, qMin(length, sectorSize_ - within));
        // A short or failed sector read stops here, so the result can be shorter than asked.
        if (part.isEmpty()) break;
        out += part;
        offset += part.size();
        length -= part.size();
    }
    return out;
}

}  // namespace transport::excel
