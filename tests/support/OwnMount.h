#pragma once
// A folder of its own on a small file system that a test can make read-only: needs the
// superuser and a system that lets it mount; Mounted() tells.
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace corvane::test {

class OwnMount {
public:
    OwnMount() {
        path_ = dir_.filePath("medio");
        QDir().mkpath(path_);
        mounted_ = ::geteuid() == 0 &&
                   ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0, "size=64m") == 0;
    }
    ~OwnMount() {
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
    OwnMount(const OwnMount&) = delete;
    OwnMount& operator=(const OwnMount&) = delete;
    bool Mounted() const { return mounted_; }
    QString FilePath(const QString& name) const { return path_ + "/" + name; }
    bool MakeReadOnly() {
        return ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64m") == 0;
    }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
};

}  // namespace corvane::test
