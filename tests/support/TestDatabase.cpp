/*
 * Provides the shared helpers for tests: a fresh database per test in a temporary directory,
 * runners for set-up statements, one offscreen QApplication per process, clean-up of leftover
 * windows, child test processes, and counts of the POSIX locks a process holds. A gtest listener
 * is installed during static initialization, so it is in place before any test runs. At each
 * test's end it turns boxes recorded inside a write transaction into failures. FixtureSql and
 * WithoutRules each open and commit a transaction of their own. HeldPosixLocksOf repeats
 * PosixLocksOf over time so that locks held only for a moment are not counted.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <QThread>
#include <algorithm>
#include <sys/stat.h>

#include "DatabaseFiles.h"
#include "ObjectRegistry.h"
#include "RowRules.h"
#include "ShownText.h"

namespace corvane::test {

namespace {

// A box that needs an answer, asked while a write transaction was open, fails the test
// that asked it: a person reading it would keep every other process off the database.
class WriteTransactionBoxes : public ::testing::EmptyTestEventListener {
    // Runs after every test. Each recorded box becomes one non-fatal failure, so the test is not
    // cut short and every such box is listed.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const ShownBox& b : Boxes::TakeWriteTransactionFaults())
            ADD_FAILURE() << "A box that needs an answer was asked inside a write transaction: "
                          << b.title.toStdString() << " | " << b.text.toStdString();
    }
};

// Before the result printer in the list, so the printer (called in reverse order at a
// test's end) sees these failures.
const bool listening = [] {
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new WriteTransactionBoxes);
    // Release hands the printer back to the caller, and Append gives it to the list again, now
    // behind this listener. When no default printer is installed, only this listener is added.
    if (printer) listeners.Append(printer);
    return true;
}();

}  // namespace

// dir_ is declared before path_ and engine_. The temporary directory therefore exists before the
// engine opens its file, and it is removed only after the engine has been destroyed.
TestDatabase::TestDatabase(HostDatabase::LargeCatalogues large) {
    path_ = dir_.filePath("test.sqlite");
    // Clears the boxes recorded by earlier tests before the engine starts, so each test sees only
    // its own.
    Boxes::Reset();
    engine_ = std::make_unique<HostEngine>(path_, 1, large);
}

// changed is captured by reference because the statement runs inside the callback. Commit is
// reached only when the statement returns normally.
int WithoutRules(DataLayer& dl, const QString& statement, const Params& params) {
    TransactionScope tx(dl);
    int changed = 0;
    RowRules::WithoutRules(dl, [&] { changed = dl.ExecuteNonQuery(statement, params); });
    tx.Commit();
    return changed;
}

int FixtureSql(DataLayer& dl, const QString& statement, const Params& params) {
    TransactionScope tx(dl);
    // Before the statement runs, every row of each versioned table that exists is claimed under
    // every token in engRowClaimToken, through a cross join. With no token rows the join yields
    // nothing. OR IGNORE skips any claim that a constraint refuses.
    for (const QString& table : RowRules::VersionedTables())
        if (dl.TableExists(table))
            dl.ExecuteNonQuery("INSERT OR IGNORE INTO engRowClaim (Token, TableName, RowID) SELECT k.Token, '" + table +
                               "', " + RowRules::VersionedKey(table) + " FROM " + table + ", engRowClaimToken k");
    // Runs in the same transaction as the claims, so the statement sees them.
    const int changed = dl.ExecuteNonQuery(statement, params);
    tx.Commit();
    return changed;
}

void EnsureApplication() {
    // Any existing application object is kept, including one created elsewhere.
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication must be able to use them for as long as it
    // lives. The application object itself is never deleted.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    // One-line boxes behave as in the running host.
    InstallOneLineBoxes(*app);
}

// The windows are collected as QPointer before any deletion. Deleting one window can delete
// another one in the list, and that pointer then becomes null, so deleting it does nothing.
void DeleteOpenWindows(const QList<const QWidget*>& kept) {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget() && !kept.contains(w)) open << w;
    for (const QPointer<QWidget>& w : open) delete w.data();
    // Runs pending deleteLater requests now, so they do not carry over into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace corvane::test

namespace corvane::test {
void UsePluginsFromBuild() { ObjectRegistry::AddPluginDir(QStringLiteral(CORVANE_PLUGIN_DIR)); }
// Runs this same executable again, filtered to a single test. The disabled-tests flag is needed
// because such child tests are disabled and would otherwise be skipped. The given variables
// override the inherited ones.
std::unique_ptr<QProcess> StartChildTest(const QString& test, const QMap<QString, QString>& environment) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"});
    // EXPECT rather than ASSERT, so the process object is returned even when it failed to start.
    EXPECT_TRUE(child->waitForStarted()) << test.toStdString();
    return child;
}

int PosixLocksOf(qint64 pid, const QStringList& files) {
    // A lock names its file by device and inode: "1: POSIX  ADVISORY  READ 4711 fe:00:1234 128 128".
    QList<QByteArray> inodes;
    for (const QString& name : files) {
        struct stat st;
        // A file that cannot be stat'ed adds no inode. If files are named but none exist, the
        // result is 0.
        if (::stat(QFile::encodeName(name).constData(), &st) == 0)
            inodes << QByteArray::number(qulonglong(st.st_ino));
    }
    int n = 0;
    for (const QByteArray& line : DatabaseFiles::LocksOf(pid).split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // In the example, f[4] is 4711, the pid. f[5] is fe:00:1234, and its third part, 1234, is
        // matched against the inodes. The size check skips blank lines, such as the empty one
        // after the final newline.
        if (f.size() > 5 && f[1] == "POSIX" && f[4].toLongLong() == pid &&
            (files.isEmpty() || inodes.contains(f[5].split(':').value(2))))
            ++n;
    }
    return n;
}

int HeldPosixLocksOf(qint64 pid, const QStringList& files) {
    // Eleven readings about 50 ms apart. The smallest count leaves out a lock that was present
    // during only some of the readings.
    int fewest = PosixLocksOf(pid, files);
    for (int i = 0; i < 10; ++i) {
        QThread::msleep(50);
        fewest = std::min(fewest, PosixLocksOf(pid, files));
    }
    return fewest;
}

}  // namespace corvane::test
