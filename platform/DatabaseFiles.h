#pragma once
// What the process holds of its database's files, asked before it writes. SQLite's locks
// are the process's POSIX record locks, and closing any descriptor of a locked file in
// the process drops them, whoever opened it. Another session then takes this one for
// gone: the last of them to close writes the journal into the file and deletes it, and
// what this session saves next goes into a journal no one will read. So, before each
// write transaction and each write outside one, the data layer asks whether the journal
// files on disk are still the ones its connection opened and whether the process still
// holds its locks on the file and on its shared-memory index; if not, it opens its
// connection again (DataLayer::keepFiles), or refuses the write.
//
// On Linux this reads the files' identities (stat) and asks the system for a lock in the
// way (F_OFD_GETLK); only when another process's lock answers are the descriptor's own
// lock list (/proc/self/fdinfo) and, when that shows none, the system's (/proc/locks) read.
// Elsewhere, and for a journal other than SQLite's write-ahead log, nothing is checked.
#include <QString>
#include <vector>

#include "platform_export.h"

struct sqlite3;

namespace corvane {

// What a write refused for want of its files says.
inline const QString kFilesLostMessage = QStringLiteral(
    "Otro programa de este equipo abrió o quitó los archivos de la base de datos, y esta sesión no pudo "
    "volver a abrirla con seguridad. No se guardó nada; guarde de nuevo. Si el aviso se repite, cierre el "
    "programa y vuelva a abrirlo.");

class PLATFORM_EXPORT DatabaseFiles {
public:
    // The files of the connection, which has opened its database; it reads once so that
    // SQLite has opened the log and its index. Nothing is remembered unless `wal`.
    DatabaseFiles(sqlite3* db, bool wal);

    // Whether the connection may write: the log and its index on disk are the ones the
    // process has open, and the process holds its locks on the file and on the index.
    bool Sound() const;

    struct Id {
        unsigned long long dev = 0, ino = 0;
        bool operator==(const Id&) const = default;
    };

    // Whether the file at `path` is one of a database this process has open, or one of its
    // journals (-journal, -wal, -shm), by what the file is (its device and inode), whatever
    // its name: a hard link or a symbolic link to the database is the database. Asked of
    // the system by path, never by opening the file, which would drop the locks. Every
    // reader and writer of a file the clerk names asks it first: only SQLite writes or
    // reads the database's files.
    static bool OfOpenDatabase(const QString& path);
    // What a reader or writer says of such a file.
    static QString Refusal(const QString& path, bool write);

    // The record locks process `pid` holds, a line each as the system's table writes them
    // ("1: POSIX  ADVISORY  WRITE <pid> <major>:<minor>:<inode> <start> <end>"), every one
    // held all along listed once while other processes take and drop locks. Empty where the
    // system does not say.
    static QByteArray LocksOf(qint64 pid);

private:
    bool holdsLock(const Id& file, const std::vector<int>& fds) const;

    bool checked_ = false;  // write-ahead log on a file this system can check
    bool opened_ = false;   // the process had the log and index on disk open when remembered
    QByteArray wal_, shm_;  // their names
    Id db_, walId_, shmId_;
    std::vector<int> dbFds_, shmFds_;  // the process's descriptors of the file and of the index
};

}  // namespace corvane
