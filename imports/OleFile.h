#pragma once
// An OLE compound file (the container of ".xls" workbooks and of Office files encrypted
// with a password) read without trusting it: its streams listed from the directory and
// read sector by sector, every chain bounded by the file's own size. Enough to look into
// a workbook before a library allocates what the file merely declares.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

namespace transport::excel {

class OleFile {
public:
    // Opens and checks the header; Ok() false for a file that is no compound file or whose
    // tables do not read.
    explicit OleFile(const QString& path);
    bool Ok() const { return ok_; }
    // Whether a stream of that name is in the directory (names compared without case).
    bool Has(const QString& name) const { return find(name) != nullptr; }

    // One stream, read on demand.
    class Stream {
    public:
        qint64 Size() const { return size_; }
        // Up to `length` bytes from `offset`; fewer at the stream's end or where a sector
        // does not read.
        QByteArray Read(qint64 offset, qint64 length) const;

    private:
        friend class OleFile;
        const OleFile* file_ = nullptr;
        std::vector<quint32> sectors_;
        qint64 size_ = 0, sectorSize_ = 0;
        bool mini_ = false;
    };
    // The stream of that name; false when there is none or its chain does not read.
    bool Open(const QString& name, Stream* out) const;

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        qint64 size = 0;
    };
    const Entry* find(const QString& name) const;
    QByteArray sector(quint32 n) const;
    // The chain from `start` in `table`; empty when it loops or leaves the table.
    std::vector<quint32> chain(const std::vector<quint32>& table, quint32 start) const;
    QByteArray miniSector(quint32 n) const;

    mutable QFile file_;
    bool ok_ = false;
    qint64 sectorSize_ = 512, miniSize_ = 64, miniCutoff_ = 4096;
    std::vector<quint32> fat_, miniFat_, miniStream_;  // miniStream_: the root's sectors
    std::vector<Entry> entries_;
};

}  // namespace transport::excel
