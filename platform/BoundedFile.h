#pragma once
// A file the program reads for what it is (a CFDI, an XML text to show): read once, whole,
// its size asked before anything of it is read, and never more of it read than the largest
// such file measures (XmlMaxFileBytes), should it grow meanwhile. A larger file is none of
// them, and reading it whole would cost its size in memory and time. Every reader then
// works from `content` alone: it never opens the file again, so what it shows, imports or
// proves is what it read.
#include <QByteArray>
#include <QString>

#include "XmlDom.h"
#include "platform_export.h"

namespace corvane {

struct FileRead {
    QByteArray content;     // the whole file; empty when `problem` says why it was not read
    QString problem;        // in the clerk's words; empty when it was read
    bool gone = false;      // not there (any more) when it was to be opened
    bool tooLarge = false;  // larger than `limit`: nothing of it was read
    bool database = false;  // a file of the open database, which only SQLite reads
    qint64 size = 0;        // its size as it was opened (more than `limit` when too large; 0 when unknown)
};

PLATFORM_EXPORT FileRead ReadBoundedFile(const QString& path, qint64 limit = XmlMaxFileBytes);

// "el archivo mide 70 MB y un CFDI mide a lo más 64 MB" (XmlBounds.h's FileSizeWords).
PLATFORM_EXPORT QString TooLargeWords(qint64 size, qint64 limit = XmlMaxFileBytes);

}  // namespace corvane
