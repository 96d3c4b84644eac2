// The record locks a process holds, as the program and the tests read them while another
// process takes and drops locks: read from the system's whole table, which it hands out a
// page a read, a lock held all along was skipped by some reads or listed twice (seen on a
// slow build, which reads the table more slowly than the other process changes it).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>

#include "DatabaseFiles.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

bool lockRange(int fd, short type, off_t start, off_t length) {
    struct flock l = {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    return ::fcntl(fd, F_SETLK, &l) == 0;
}

double seconds() {
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// In a child: for a few seconds (or until its parent is gone), takes 150 locks of one byte
// apart, each a record of its own (more than a page of the table), and drops them, a few
// hundred times a second.
[[noreturn]] void takeAndDropLocks(const QByteArray& file, pid_t parent) {
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) _exit(2);
    const double end = seconds() + 4;
    while (seconds() < end && ::getppid() == parent) {
        for (off_t i = 0; i < 150; ++i) lockRange(fd, F_RDLCK, 2 * i, 1);
        ::usleep(700);
        lockRange(fd, F_UNLCK, 0, 0);
        ::usleep(700);
    }
    _exit(0);
}

}  // namespace

TEST(LockTable, ALockHeldThroughoutIsListedOnceInEveryReadWhileAnotherProcessTakesAndDropsLocks) {
    QTemporaryDir dir;
    const QString held = dir.filePath("held");
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(lockRange(fd, F_WRLCK, 0, 1));
    const qint64 self = QCoreApplication::applicationPid();
    ASSERT_EQ(test::PosixLocksOf(self, {held}), 1);

    const pid_t parent = ::getpid();
    const QByteArray churn = QFile::encodeName(dir.filePath("churn"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) takeAndDropLocks(churn, parent);

    // The child's locks show before the reads count.
    QElapsedTimer started;
    started.start();
    while (test::PosixLocksOf(child) == 0 && started.elapsed() < 5000) ::usleep(100);
    // As many reads as 2.5 seconds allow, up to 2,000 (a busy machine allows fewer).
    int reads = 0, missing = 0, twice = 0;
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 2500 && reads < 2000) {
        const int seen = test::PosixLocksOf(self, {held});
        ++reads;
        if (seen == 0) ++missing;
        if (seen > 1) ++twice;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fd);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(missing, 0) << "of " << reads << " reads";
    EXPECT_EQ(twice, 0) << "of " << reads << " reads";
}
