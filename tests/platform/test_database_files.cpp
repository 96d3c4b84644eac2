// Whether a connection may still write, as the data layer asks before each write: the
// log and index on disk are the ones it has open, and the process still holds its locks
// on the file and on the index. Closing any descriptor of a locked file in the process
// drops them (a file widget reading the folder's files does so).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

#include "BoxService.h"
#include "DataLayer.h"
#include "DatabaseFiles.h"
#include "Printing.h"
#include "TestDatabase.h"
#include "TextFileViewer.h"
#include "XmlDom.h"

using namespace corvane;

namespace {

// A descriptor of the file opened and closed in this process, as a dialog reading it does.
void openAndClose(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    f.close();
}

constexpr const char* kHeldFile = "CORVANE_HELD_FILE";

bool waitFor(const QString& file) {
    for (int i = 0; i < 3000 && !QFile::exists(file); ++i) QThread::msleep(20);
    return QFile::exists(file);
}

// Another process with the file open (and its locks), until it goes out of scope.
class OtherProcess {
public:
    explicit OtherProcess(const QString& path)
        : child_(test::StartChildTest("DatabaseFilesChild.DISABLED_HoldsTheFile", {{kHeldFile, path}})),
          path_(path) {}
    ~OtherProcess() {
        QFile(path_ + ".end").open(QIODevice::WriteOnly);
        child_->waitForFinished();
    }
    bool holding() { return waitFor(path_ + ".held"); }

private:
    std::unique_ptr<QProcess> child_;
    QString path_;
};

TEST(DatabaseFilesChild, DISABLED_HoldsTheFile) {
    const QString path = qEnvironmentVariable(kHeldFile);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of DatabaseFiles";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    QFile(path + ".held").open(QIODevice::WriteOnly);
    EXPECT_TRUE(waitFor(path + ".end"));
    sqlite3_close(db);
}

TEST(DatabaseFiles, TellsWhetherTheLogAndTheLocksAreStillTheConnections) {
    test::EnsureApplication();  // names this binary to the other process
    const struct {
        const char* what;
        std::function<void(const QString& path)> fault;
        bool sound;
        bool otherProcess = false;  // holding the file too: its locks are the ones the system names first
    } cases[] = {
        {"as opened", [](const QString&) {}, true},
        {"a descriptor of the index opened and closed", [](const QString& p) { openAndClose(p + "-shm"); }, false},
        {"a descriptor of the file opened and closed", [](const QString& p) { openAndClose(p); }, false},
        {"a descriptor of the log opened and closed (SQLite locks no log)",
         [](const QString& p) { openAndClose(p + "-wal"); }, true},
        {"as opened, another process on the file", [](const QString&) {}, true, true},
        {"the index's descriptor, another process on the file",
         [](const QString& p) { openAndClose(p + "-shm"); }, false, true},
        {"the file's descriptor, another process on the file", [](const QString& p) { openAndClose(p); }, false, true},
        {"the log deleted", [](const QString& p) { QFile::remove(p + "-wal"); }, false},
        {"the index deleted", [](const QString& p) { QFile::remove(p + "-shm"); }, false},
        {"the log deleted and made again",
         [](const QString& p) {
             QFile::remove(p + "-wal");
             QFile f(p + "-wal");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("f.sqlite");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        {
            std::optional<OtherProcess> other;
            if (c.otherProcess) ASSERT_TRUE(other.emplace(path).holding());
            const DatabaseFiles files(db, true);
            EXPECT_TRUE(files.Sound());
            c.fault(path);
            EXPECT_EQ(files.Sound(), c.sound);
        }
        // What this connection still holds may be gone from the disk.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
}

// A second connection of the process to a file whose index was deleted meanwhile shares
// the first one's index, the deleted one (SQLite keeps one per file and process): it may
// not write either.
TEST(DatabaseFiles, AConnectionSharingAnIndexGoneFromTheDiskIsNotSound) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.sqlite");
    sqlite3 *first = nullptr, *second = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &first), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(first, "PRAGMA journal_mode=WAL; CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    QFile::remove(path + "-shm");
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &second), SQLITE_OK);
    EXPECT_FALSE(DatabaseFiles(second, true).Sound());
    for (sqlite3* db : {second, first}) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
    }
}

// A rollback journal lives only inside a transaction: between two there is nothing of
// the connection's to lose, and nothing is checked.
TEST(DatabaseFiles, NothingIsCheckedWithoutAWriteAheadLog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    const DatabaseFiles files(db, false);
    openAndClose(path);
    EXPECT_TRUE(files.Sound());
    sqlite3_close(db);
}

// The data layer, finding its locks gone before a write (the log still on disk), opens
// its connection again: the write is done, and the locks are held again.
TEST(DatabaseFiles, AWriteAfterTheLocksWereDroppedTakesThemAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.sqlite");
    DataLayer dl(path);
    dl.ExecuteNonQuery("CREATE TABLE t (x)");
    const auto locks = [&] { return test::PosixLocksOf(QCoreApplication::applicationPid(), {path, path + "-shm"}); };
    const int held = locks();
    ASSERT_EQ(held, 2);  // the file's shared lock and the index's
    for (const char* write : {"outside a transaction", "in a transaction"}) {
        SCOPED_TRACE(write);
        openAndClose(path + "-shm");
        openAndClose(path);
        ASSERT_EQ(locks(), 0);
        if (QByteArray(write) == "in a transaction") {
            TransactionScope tx(dl);
            dl.ExecuteNonQuery("INSERT INTO t VALUES (1)");
            tx.Commit();
        } else {
            dl.ExecuteNonQuery("INSERT INTO t VALUES (1)");
        }
        EXPECT_EQ(locks(), held);
    }
    EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM t").toLong(), 2);
}

}  // namespace

namespace {

// The locks this process holds on the file, as the system lists them.
int heldLocks(const QString& path) { return test::PosixLocksOf(QCoreApplication::applicationPid(), {path}); }

}  // namespace

// The open database's files are told by what they are (device and inode), asked of the
// path alone: the file, its journals and any other name of them (a hard link named as a
// PDF or an XML, a symbolic link) are the database; another file, or a name not made yet,
// is not. Every reader and writer of a file the clerk names asks so, and refuses: a PDF
// printed into a hard link of the database wrote over it, and reading it through another
// descriptor drops the locks SQLite holds. The locks are still held afterwards.
TEST(DatabaseFiles, TheOpenDatabasesFilesAreKnownByWhatTheyAreWhateverTheirName) {
    test::EnsureApplication();
    test::TestDatabase db;
    const QString path = db.path();
    ASSERT_TRUE(QFile::exists(path + "-wal"));
    QTemporaryDir dir;
    const auto hardLink = [&](const QString& target, const char* name) {
        const QString link = dir.filePath(name);
        EXPECT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        return link;
    };
    const auto other = dir.filePath("otro.xml");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<a/>");
    }
    const struct {
        const char* what;
        QString file;
        bool database;
    } cases[] = {
        {"the file", path, true},
        {"its log", path + "-wal", true},
        {"its index", path + "-shm", true},
        {"a hard link named as a PDF", hardLink(path, "enlace.pdf"), true},
        {"a hard link named as an XML", hardLink(path, "enlace.xml"), true},
        {"a hard link of its log", hardLink(path + "-wal", "bitacora.xml"), true},
        {"a symbolic link", QFile::link(path, dir.filePath("simbolico.xlsx")) ? dir.filePath("simbolico.xlsx") : QString(),
         true},
        {"another file", other, false},
        {"a name not made yet", dir.filePath("nuevo.pdf"), false},
    };
    const int held = heldLocks(path);
    ASSERT_GT(held, 0);
    const auto intact = [&] { return db.dl().ExecuteScalar("PRAGMA quick_check").text() == "ok"; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.isEmpty());
        EXPECT_EQ(DatabaseFiles::OfOpenDatabase(c.file), c.database);
        // The readers and writers of a named file.
        auto xml = XmlDocument::create();
        EXPECT_EQ(xml->load(c.file), !c.database && c.file == other);
        if (c.database) {
            EXPECT_EQ(xml->parseError().reason, DatabaseFiles::Refusal(c.file, false));
            EXPECT_THROW(xml->save(c.file), RuntimeError);
        }
        // The print adds ".pdf" to a name without it: a name that is one as written.
        if (c.database && c.file.endsWith(".pdf")) {
            const auto realPrinters = Printing::InstalledPrinters();
            const auto realChooser = Printing::PdfFileChooser();
            Printing::InstalledPrinters() = [] { return QStringList(); };
            // As chosen, and without the ".pdf" the print adds.
            for (const QString& chosen : {c.file, c.file.chopped(4)}) {
                Boxes::Reset();
                Boxes::ScriptAnswer(vb::Yes);  // no printer: "¿Desea guardar el documento como archivo PDF?"
                Printing::PdfFileChooser() = [&](const QString&) { return chosen; };
                EXPECT_FALSE(Printing::PrintText("Carta Porte 1", "Remitente", Printing::Dialog));
                ASSERT_EQ(Boxes::Shown().size(), 2);
                EXPECT_TRUE(Boxes::Last().text.startsWith(DatabaseFiles::Refusal(c.file, true)))
                    << Boxes::Last().text.toStdString();
            }
            Printing::InstalledPrinters() = realPrinters;
            Printing::PdfFileChooser() = realChooser;
        }
        if (c.database) {
            QWidget* viewer = ShowTextFile(c.file);
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->findChild<QPlainTextEdit*>("txtContenido")->toPlainText(), DatabaseFiles::Refusal(c.file, false));
            delete viewer;
        }
        EXPECT_TRUE(intact());
        EXPECT_EQ(heldLocks(path), held);
    }
    Boxes::Reset();
}
