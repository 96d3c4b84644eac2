// A stamped file written whole before the stamp commits. Not QSaveFile: it keeps a small
// write in its buffer, and when the flush at its commit() fails (a full disk) commit()
// still answers true, leaving an empty file that the stamp would then commit as its CFDI.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "CorvaneLib.h"
#include "IssuedCfdi.h"
#include "IssuedCfdiPending.h"

namespace corvane::IssuedCfdi {

namespace {

struct Failure {
    WriteStep step;
    int error = 0;  // 0 at Compare: what was read back is not what was written
};

int injected(WriteStep step) { return WriteFault() ? WriteFault()(step) : 0; }

// The step's error: the system's (`error`, when it failed), or a test's stand-in for it.
bool failed(WriteStep step, bool systemFailed, int error, Failure* out) {
    const int fault = injected(step);
    if (!systemFailed && fault == 0) return false;
    *out = {step, fault != 0 ? fault : error};
    return true;
}

QString stepWords(WriteStep step) {
    switch (step) {
    case WriteStep::Open: return QStringLiteral("al crearlo");
    case WriteStep::Write: return QStringLiteral("al escribirlo");
    case WriteStep::Sync: return QStringLiteral("al asegurarlo en el disco");
    case WriteStep::Close: return QStringLiteral("al cerrarlo");
    case WriteStep::SyncFolder: return QStringLiteral("al asegurar la carpeta en el disco");
    case WriteStep::ReadBack: return QStringLiteral("al leerlo de vuelta");
    case WriteStep::Compare: return QStringLiteral("al compararlo con lo que se escribió");
    }
    return QString();
}

#ifdef Q_OS_UNIX
// Whole or not at all: each step's failure is returned, the file left for the caller to remove.
std::optional<Failure> writeWhole(const QString& path, const QByteArray& content) {
    Failure f{WriteStep::Open};
    const QByteArray name = QFile::encodeName(path);
    // New: a file of that name already there is another's, never written over.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (failed(WriteStep::Open, fd < 0, errno, &f)) {
        if (fd >= 0) ::close(fd);
        return f;
    }
    const auto closeAnd = [fd](Failure failure) {
        ::close(fd);
        return std::optional<Failure>(failure);
    };
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // No progress at all is a full disk too.
        if (failed(WriteStep::Write, n <= 0, n < 0 ? errno : ENOSPC, &f)) return closeAnd(f);
        done += n;
    }
    const int synced = ::fsync(fd);
    if (failed(WriteStep::Sync, synced != 0, errno, &f)) return closeAnd(f);
    const int closed = ::close(fd);
    if (failed(WriteStep::Close, closed != 0, errno, &f)) return f;
    // The file's name in its folder, on the disk too.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool dirSynced = dir >= 0 && ::fsync(dir) == 0;
    const int dirError = errno;
    if (dir >= 0) ::close(dir);
    if (failed(WriteStep::SyncFolder, !dirSynced, dirError, &f)) return f;
    return std::nullopt;
}
#else
std::optional<Failure> writeWhole(const QString& path, const QByteArray& content) {
    Failure f{WriteStep::Open};
    QFile file(path);
    if (failed(WriteStep::Open, !file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered), EIO, &f))
        return f;
    if (failed(WriteStep::Write, file.write(content) != content.size(), EIO, &f) ||
        failed(WriteStep::Sync, !file.flush(), EIO, &f))
        return f;
    file.close();
    if (failed(WriteStep::Close, file.error() != QFileDevice::NoError, EIO, &f)) return f;
    return std::nullopt;
}
#endif

// What is on the disk now is what was meant: read back whole, and its hash compared.
std::optional<Failure> readBack(const QString& path, const QByteArray& content) {
    Failure f{WriteStep::ReadBack};
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    // Never more than what was written, and one byte to tell a longer file.
    const QByteArray read = opened ? file.read(content.size() + 1) : QByteArray();
    const bool readFailed = !opened || file.error() != QFileDevice::NoError;
    if (readFailed || injected(WriteStep::ReadBack) != 0) {
        f.error = injected(WriteStep::ReadBack) != 0 ? injected(WriteStep::ReadBack) : EIO;
        return f;
    }
    if (ContentKey(read) != ContentKey(content) || injected(WriteStep::Compare) != 0) return Failure{WriteStep::Compare, 0};
    return std::nullopt;
}

}  // namespace

std::function<int(WriteStep)>& WriteFault() {
    static std::function<int(WriteStep)> fault;
    return fault;
}

QString SystemCause(int error) {
    switch (error) {
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("se acabó el espacio en disco que se le permite al usuario");
#endif
    case EFBIG: return QStringLiteral("el archivo pasa del tamaño que el sistema permite");
    case EROFS: return QStringLiteral("la carpeta está en un disco de solo lectura");
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso para escribir en la carpeta");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("la carpeta no existe");
    case EEXIST: return QStringLiteral("ya hay un archivo con ese nombre");
    case EIO: return QStringLiteral("el disco dio un error de lectura o escritura");
    case ENAMETOOLONG: return QStringLiteral("el nombre del archivo es demasiado largo");
    case EMFILE:
    case ENFILE: return QStringLiteral("hay demasiados archivos abiertos");
    case EINTR: return QStringLiteral("el sistema interrumpió la escritura");
    default: return QStringLiteral("el sistema dio el error número %1").arg(error);
    }
}

void MakeStampFolder(const QDir& folder) {
    const QString path = QDir::cleanPath(folder.absolutePath());
    QString failed = path;  // the folder that could not be made
    int error = FileFault() ? FileFault()(FileCall::MakeFolder, path) : 0;
    if (error == 0 && QFileInfo(path).isDir()) return;
#ifdef Q_OS_UNIX
    // Each missing folder from the top, so that the one that cannot be made says why.
    if (error == 0) {
        QString made;
        for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            made += QLatin1Char('/') + part;
            if (QFileInfo(made).isDir()) continue;
            if (::mkdir(QFile::encodeName(made).constData(), 0777) != 0 && !(errno == EEXIST && QFileInfo(made).isDir())) {
                error = errno;
                failed = made;
                break;
            }
        }
    }
#else
    if (error == 0 && !QDir().mkpath(path)) error = EACCES;
#endif
    if (error == 0) return;
    throw RuntimeError(75, QString::fromUtf8("No se timbró: no se pudo crear la carpeta «%1» (%2). No se guardó nada del "
                                             "timbrado; resuélvalo y vuelva a timbrar.")
                               .arg(QDir::toNativeSeparators(failed), SystemCause(error)));
}

QString WritePending(DataLayer& dl, const PendingStamp& stamp, const QDir& folder, const QString& fileName,
                     const QByteArray& content) {
    // A key forgotten by a settling (one taken for a stamp that died) no longer proves this
    // database's file: nothing is written under it.
    if (dl.ExecuteScalar("SELECT COUNT(*) FROM engStampFile WHERE StampKey=?", {Variant(stamp.key)}).toLong() == 0)
        throw RuntimeError(75, QString::fromUtf8("No se timbró: el timbrado tardó tanto en empezar que su marca en la base "
                                                 "de datos ya se había retirado. No se escribió nada; vuelva a timbrar."));
    const QString pending = PendingName(dl, stamp, fileName);
    const QString path = folder.filePath(pending);
    std::optional<Failure> failure = writeWhole(path, content);
    if (!failure) failure = readBack(path, content);
    if (!failure) return pending;
    // What is there is not the stamp's file: nothing says otherwise once it is gone. A file
    // of that name that was there before is another's, and stays.
    if (!(failure->step == WriteStep::Open && failure->error == EEXIST)) QFile::remove(path);
    const QString cause = failure->step == WriteStep::Compare
                              ? QStringLiteral("lo que se leyó del disco no es lo que se escribió")
                              : SystemCause(failure->error);
    throw RuntimeError(75, QString::fromUtf8("No se timbró: el CFDI «%1» no se pudo guardar completo en la carpeta «%2» "
                                             "(%3: %4). No se guardó nada del timbrado; resuélvalo y vuelva a timbrar.")
                               .arg(fileName, QDir::toNativeSeparators(folder.absolutePath()), stepWords(failure->step),
                                    cause));
}

}  // namespace corvane::IssuedCfdi
