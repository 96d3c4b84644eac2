#include "DatabaseFiles.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#endif

#include "DataLayer.h"

namespace corvane {

namespace {

#ifdef Q_OS_LINUX
bool idOf(const char* name, DatabaseFiles::Id* id) {
    struct stat st;
    if (::stat(name, &st) != 0) return false;
    *id = {st.st_dev, st.st_ino};
    return true;
}

bool idOf(int fd, DatabaseFiles::Id* id) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    *id = {st.st_dev, st.st_ino};
    return true;
}

// A file of /proc, which the system writes anew on each read: read whole, empty on failure.
QByteArray readProc(const char* name) {
    QByteArray text;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    constexpr qsizetype kChunk = 64 * 1024;
    for (;;) {
        const qsizetype had = text.size();
        text.resize(had + kChunk);
        const ssize_t n = ::read(fd, text.data() + had, kChunk);
        text.resize(had + std::max<ssize_t>(n, 0));
        if (n <= 0) break;
    }
    ::close(fd);
    return text;
}

// Whether the system lists a lock this process holds on the file: "1: POSIX  ADVISORY
// READ <pid> <major>:<minor>:<inode> <start> <end>", the waiters marked "->".
bool listedLock(const DatabaseFiles::Id& file) {
    char needle[96];
    std::snprintf(needle, sizeof needle, " %d %02x:%02x:%llu ", int(::getpid()), gnu_dev_major(file.dev),
                  gnu_dev_minor(file.dev), file.ino);
    const QByteArray locks = DatabaseFiles::LocksOf(::getpid());
    for (qsizetype at = locks.indexOf(needle); at >= 0; at = locks.indexOf(needle, at + 1)) {
        const qsizetype start = locks.lastIndexOf('\n', at) + 1;
        const QByteArrayView line(locks.constData() + start, at - start);
        if (line.contains("POSIX") && !line.contains("->")) return true;
    }
    return false;
}
#endif

}  // namespace

QByteArray DatabaseFiles::LocksOf(qint64 pid) {
#ifdef Q_OS_LINUX
    // Not /proc/locks: the system hands that table out a page a read, and records taken or
    // dropped between two reads shift the rest, so a lock held all along can be skipped by
    // every read while other processes never let the table rest. Each descriptor's own list
    // (fdinfo) is made in one step under the file's lock list, whole in one read, and names
    // the locks the process took through that open file. Descriptors that share an open
    // file list its locks under each: a lock is its line after the ordinal, kept once (one
    // process's locks on a file never share a range).
    QSet<QByteArray> seen;
    QByteArray out;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fdinfo";
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const QByteArray info = readProc((folder + '/' + entry->d_name).constData());
        for (qsizetype at = info.indexOf("\nlock:\t"); at >= 0; at = info.indexOf("\nlock:\t", at + 1)) {
            const qsizetype from = at + 7;
            qsizetype to = info.indexOf('\n', from);
            if (to < 0) to = info.size();
            const QByteArray line = info.mid(from, to - from);
            const QByteArray lock = line.mid(line.indexOf(':') + 1);
            if (seen.contains(lock)) continue;
            seen.insert(lock);
            out.append(line).append('\n');
        }
    }
    ::closedir(dir);
    return out;
#else
    Q_UNUSED(pid);
    return QByteArray();
#endif
}

DatabaseFiles::DatabaseFiles(sqlite3* db, bool wal) {
#ifdef Q_OS_LINUX
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!wal || !file || !*file) return;
    // A read opens the log and maps its index, where the connection had not yet.
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    wal_ = sqlite3_filename_wal(file);
    shm_ = QByteArray(file) + "-shm";
    if (!idOf(file, &db_)) return;
    checked_ = true;
    // After a read, a connection in write-ahead mode has both on disk: one missing means
    // that what the connection holds of it is gone from the disk.
    if (!idOf(wal_.constData(), &walId_) || !idOf(shm_.constData(), &shmId_)) return;
    // The descriptors of the process on these files: the connection's own, and those of
    // any other connection of the process to the file, which share its locks.
    bool walOpen = false;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            Id id;
            if (entry->d_name[0] == '.' || fd == ::dirfd(dir) || !idOf(fd, &id)) continue;
            if (id == db_) dbFds_.push_back(fd);
            if (id == shmId_) shmFds_.push_back(fd);
            if (id == walId_) walOpen = true;
        }
        ::closedir(dir);
    }
    // Another connection of the process may still hold an index deleted from the disk,
    // which SQLite shares with this one: then no descriptor is of the index on disk.
    opened_ = walOpen && !shmFds_.empty();
#else
    Q_UNUSED(db);
    Q_UNUSED(wal);
#endif
}

bool DatabaseFiles::Sound() const {
#ifdef Q_OS_LINUX
    if (!checked_) return true;
    if (!opened_) return false;
    Id now;
    if (!idOf(wal_.constData(), &now) || now != walId_ || !idOf(shm_.constData(), &now) || now != shmId_) return false;
    return holdsLock(db_, dbFds_) && holdsLock(shmId_, shmFds_);
#else
    return true;
#endif
}

bool DatabaseFiles::holdsLock(const Id& file, const std::vector<int>& fds) const {
#ifdef Q_OS_LINUX
    // Asked through SQLite's own descriptor, the system names one lock that a lock of the
    // descriptor's own kind (an open file's lock, which even this process's locks stand in
    // the way of) would meet: none at all means this process holds none either; this
    // process's means it holds one. Only when another process's lock is named does the
    // descriptor's own list of locks say, and when none of those shows one, the system's
    // whole list (another connection of the process may have taken the lock).
    char name[40];
    for (int fd : fds) {
        Id id;
        if (!idOf(fd, &id) || id != file) continue;  // closed since, or now another file's
        struct flock probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) {
            if (probe.l_type == F_UNLCK) return false;
            if (probe.l_pid == ::getpid()) return true;
        }
        std::snprintf(name, sizeof name, "/proc/self/fdinfo/%d", fd);
        if (readProc(name).contains("\nlock:")) return true;
    }
    return listedLock(file);
#else
    Q_UNUSED(file);
    Q_UNUSED(fds);
    return true;
#endif
}

bool DatabaseFiles::OfOpenDatabase(const QString& path) {
    if (path.isEmpty()) return false;
    QStringList files;  // every file of every open database of the process
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || db.databaseName().isEmpty() || db.databaseName() == QLatin1String(":memory:")) continue;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) files << db.databaseName() + QLatin1String(suffix);
    }
    if (files.isEmpty()) return false;
#ifdef Q_OS_UNIX
    struct stat chosen;
    if (::stat(QFile::encodeName(path).constData(), &chosen) != 0) return false;  // no such file yet
    for (const QString& file : files) {
        struct stat st;
        if (::stat(QFile::encodeName(file).constData(), &st) == 0 && st.st_dev == chosen.st_dev &&
            st.st_ino == chosen.st_ino)
            return true;
    }
    return false;
#else
    // Without inodes to compare, by the name the system resolves.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    for (const QString& file : files)
        if (QFileInfo(file).canonicalFilePath().compare(canonical, Qt::CaseInsensitive) == 0) return true;
    return false;
#endif
}

QString DatabaseFiles::Refusal(const QString& path, bool write) {
    return QString::fromUtf8("«") + QFileInfo(path).fileName() +
           QString::fromUtf8("» es de la base de datos que el programa tiene abierta y no se puede ") +
           (write ? QStringLiteral("escribir") : QStringLiteral("abrir")) + QString::fromUtf8(" aquí.");
}

// The data layer's side: kept here so that what it does to its connection when the files
// are not sound reads in one place.

void DataLayer::keepFiles() {
    // Never inside a transaction (one begun by a statement of its own too): opening the
    // connection again would end it.
    if (!files_ || !sqlite3_get_autocommit(db_) || files_->Sound()) return;
    try {
        reopen();
    } catch (const RuntimeError& e) {
        throw RuntimeError(kDatabaseErrorNumber, kFilesLostMessage + " (" + e.Description() + ")");
    }
    if (files_ && !files_->Sound()) throw RuntimeError(kDatabaseErrorNumber, kFilesLostMessage);
}

void DataLayer::reopen() {
    // The log and index this connection holds may be gone from the disk: closing it must
    // neither write them into the file (over what other sessions saved since) nor delete,
    // by their names, the log and index the other sessions use now.
    releaseFiles(true);
    finalizeAll();  // the driver cannot close a connection with live statements
    tables_.clear();
    tablesSchema_ = -1;
    database().close();
    db_ = nullptr;
    open();
}

void DataLayer::releaseFiles(bool unsound) {
    if (db_ && files_ && (unsound || !files_->Sound())) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    files_.reset();
}

}  // namespace corvane
