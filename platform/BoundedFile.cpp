#include "BoundedFile.h"

#include <QFile>
#include <QFileInfo>

#include "DatabaseFiles.h"
#include "XmlBounds.h"

namespace corvane {

QString TooLargeWords(qint64 size, qint64 limit) { return FileSizeWords(size, limit); }

FileRead ReadBoundedFile(const QString& path, qint64 limit) {
    FileRead out;
    const auto missing = [&] {
        out.gone = !QFileInfo::exists(path);
        out.problem = QStringLiteral("no se encontró el archivo");
        return out;
    };
    // Never a descriptor of the open database: closing it would drop SQLite's locks.
    if (DatabaseFiles::OfOpenDatabase(path)) {
        out.database = true;
        out.problem = DatabaseFiles::Refusal(path, false);
        return out;
    }
    if (!QFileInfo(path).isFile()) return missing();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return missing();
    // Its size first, of the file opened; and never more read than the bound, should it grow meanwhile.
    const auto tooLarge = [&] {
        out.tooLarge = true;
        out.problem = TooLargeWords(out.size, limit);
        return out;
    };
    out.size = f.size();
    if (f.size() > limit) return tooLarge();
    QByteArray content;
    content.reserve(f.size());
    for (QByteArray part; !(part = f.read(qMin<qint64>(1 << 20, limit + 1 - content.size()))).isEmpty();) {
        content += part;
        // Grown past the bound since it was opened: how large it is now is not known.
        if (content.size() > limit) {
            out.size = 0;
            return tooLarge();
        }
    }
    if (f.error() != QFileDevice::NoError) {
        // The system's own words are English: the clerk is told what failed.
        out.problem = QStringLiteral("no se pudo leer el archivo");
        return out;
    }
    out.content = std::move(content);
    return out;
}

}  // namespace corvane
