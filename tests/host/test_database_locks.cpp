// The database's locks belong to the process that holds the file: whatever else the
// process opens and closes of the database's files drops them, and another session then
// takes itself for the last one, removes the journal and loses what this one saves next.
// A process holding the database shows each file dialog of the program over the
// database's own folder; from outside it, its locks are seen still held, and a second
// connection that comes and goes leaves its later save readable by a third.
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>
#include <functional>
#include <iterator>

#include "FileDialogs.h"
#include "Printing.h"
#include "SessionsFixture.h"

using namespace corvane;

namespace {

using namespace corvane::test;

constexpr const char* kLocksDb = "CORVANE_LOCKS_DB";
constexpr const char* kLocksDialog = "CORVANE_LOCKS_DIALOG";

// The file dialogs the program shows, each over the given folder.
struct DialogCase {
    const char* what;
    std::function<void(HostEngine&, const QString& folder)> show;
};
const DialogCase kDialogs[] = {
    {"a module's file to import",
     [](HostEngine& e, const QString& folder) {
         e.CmdlgShowOpen("Importar Excel (varios documentos)", folder, "Libro de Excel (*.xlsx)|*.xlsx");
     }},
    {"the folder of issued CFDI",
     [](HostEngine&, const QString& folder) { FileDialogs::Folder(nullptr, "Carpeta de XML emitidos", folder); }},
    {"a stamped CFDI to read",
     [](HostEngine&, const QString& folder) { FileDialogs::OpenFile(nullptr, "CFDI emitidos", folder, {"CFDI (*.xml)"}); }},
    {"the PDF a page is printed to",
     [](HostEngine&, const QString& folder) { Printing::PdfFileChooser()(QDir(folder).filePath("Carta Porte 1.pdf")); }},
};

// This process's POSIX locks as the system lists them.
int locksOf(qint64 pid) {
    int n = 0;
    const QStringList lines = readFile("/proc/locks").split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 4 && f[1] == "POSIX" && f[4].toLongLong() == pid) ++n;
    }
    return n;
}

// Whether the dialog's list of the folder holds the file or subfolder `name` yet: it
// lists in the background.
bool listed(QFileDialog* d, const QString& folder, const QString& name) {
    auto* model = d->findChild<QFileSystemModel*>();
    if (!model) return false;
    const QModelIndex parent = model->index(folder);
    for (int r = 0; r < model->rowCount(parent); ++r)
        if (model->fileName(model->index(r, 0, parent)) == name) return true;
    return false;
}

// Cancels the dialog that shows once its folder is listed (the subfolder "sub" is in its
// list, the database's files were read with it); tells whether it was the program's own.
class DialogWatch {
public:
    explicit DialogWatch(const QString& folder) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, folder] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && listed(d, folder, "sub")) {
                    shown = true;
                    ownDialog = d->testOption(QFileDialog::DontUseNativeDialog);
                    d->reject();
                }
        });
        timer_.start();
    }
    bool shown = false, ownDialog = false;

private:
    QTimer timer_;
};

TEST(DatabaseLocks, HeldThroughEveryFileDialogOverTheDatabasesFolder) {
    if (!qEnvironmentVariableIsEmpty(kLocksDb)) GTEST_SKIP() << "a child of this test";
    EnsureApplication();
    for (int i = 0; i < int(std::size(kDialogs)); ++i) {
        SCOPED_TRACE(kDialogs[i].what);
        // Nothing of this process holds the file: the second connection is the only other one.
        QTemporaryDir dir;
        const QString path = dir.filePath("dbm.sqlite");
        auto child = StartChildTest("DatabaseLocksChild.DISABLED_ShowsADialogOverItsFolder",
                                    {{kLocksDb, path}, {kLocksDialog, QString::number(i)}});
        ASSERT_TRUE(waitForFile(dir.filePath("open"))) << child->readAll().toStdString();
        const qint64 pid = child->processId();
        const int before = locksOf(pid);
        ASSERT_GT(before, 0);
        touch(dir.filePath("show"));
        ASSERT_TRUE(waitForFile(dir.filePath("shown"))) << child->readAll().toStdString();
        EXPECT_EQ(readFile(dir.filePath("shown")), "own");
        EXPECT_EQ(locksOf(pid), before);
        {
            DataLayer second(path);
            EXPECT_EQ(second.ExecuteScalar("SELECT COUNT(*) FROM engGroup WHERE GroupID=7").toLong(), 0);
        }
        touch(dir.filePath("save"));
        ASSERT_TRUE(waitForFile(dir.filePath("saved"))) << child->readAll().toStdString();
        {
            DataLayer third(path);
            EXPECT_EQ(third.Dlookup("GroupName", "engGroup", "GroupID=7").text(), "Tras el diálogo");
        }
        touch(dir.filePath("end"));
        EXPECT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
}

TEST(DatabaseLocksChild, DISABLED_ShowsADialogOverItsFolder) {
    const QString path = qEnvironmentVariable(kLocksDb);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of DatabaseLocks";
    EnsureApplication();
    const QString folder = QFileInfo(path).absolutePath();
    QDir(folder).mkpath("sub");
    HostEngine engine(path, 1, HostDatabase::LargeCatalogues::LeaveOut);
    touch(QDir(folder).filePath("open"));
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("show"), 120));
    {
        DialogWatch watch(folder);
        Boxes::SetInteractive(true);
        kDialogs[qEnvironmentVariableIntValue(kLocksDialog)].show(engine, folder);
        Boxes::SetInteractive(false);
        ASSERT_TRUE(watch.shown);
        touch(QDir(folder).filePath("shown"), watch.ownDialog ? "own" : "native");
    }
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("save"), 120));
    engine.dataLayer()->ExecuteNonQuery("INSERT INTO engGroup (GroupID, GroupName) VALUES (7, 'Tras el diálogo')");
    touch(QDir(folder).filePath("saved"));
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("end"), 120));
}

}  // namespace

namespace {

using namespace corvane::test;

// A clerk who picks the database itself (or one of its journals) in a dialog for a file
// to read is told so and chooses again: reading it would drop the locks as well.
TEST(DatabaseLocks, AFileOfTheOpenDatabaseIsNotTakenFromAFileDialog) {
    EnsureApplication();
    TestDatabase db;
    const QString folder = QFileInfo(db.path()).absolutePath();
    for (const QString& suffix : {QString(), QString("-wal"), QString("-shm")}) {
        const QString picked = db.path() + suffix;
        SCOPED_TRACE(picked.toStdString());
        ASSERT_TRUE(QFile::exists(picked));
        int shown = 0;  // the dialog lists every file here, so that the pick is the file itself
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w);
                    d && d->isVisible() && listed(d, folder, QFileInfo(picked).fileName())) {
                    if (++shown == 1) {
                        // Typed as a clerk may type it: the whole path in the name box.
                        if (auto* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText(picked);
                        static_cast<QDialog*>(d)->accept();  // public there
                    } else {
                        d->reject();
                    }
                }
        });
        watch.start();
        Boxes::Reset();
        EXPECT_EQ(FileDialogs::OpenFile(nullptr, "Importar archivo", folder, {}), QString());
        EXPECT_EQ(shown, 2);
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().text, "«" + QFileInfo(picked).fileName() +
                                          "» es de la base de datos que el programa tiene abierta y no se puede abrir "
                                          "aquí. Elija otro archivo.");
    }
}

}  // namespace
