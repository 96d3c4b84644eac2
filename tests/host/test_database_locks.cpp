// The database's locks belong to the process that holds the file: whatever else the
// process opens and closes of the database's files drops them, and another session then
// takes itself for the last one, removes the journal and loses what this one saves next.
// A process holding the database shows each file dialog and print dialog of the program
// over the database's own folder; from outside it, its locks are seen still held, and a
// second connection that comes and goes leaves its later save readable by a third. And
// when its locks are dropped all the same, its next save is seen by a third connection,
// or it is told that nothing was saved.
#include <unistd.h>

#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <iterator>
#include <optional>

#include "DatabaseFiles.h"
#include "FileDialogs.h"
#include "Printing.h"
#include "SessionsFixture.h"
#include "SqliteStatement.h"

using namespace corvane;

namespace {

using namespace corvane::test;

constexpr const char* kLocksDb = "CORVANE_LOCKS_DB";
constexpr const char* kLocksDialog = "CORVANE_LOCKS_DIALOG";
constexpr const char* kLocksSave = "CORVANE_LOCKS_SAVE";

void printersAre(const QStringList& names) {
    Printing::InstalledPrinters() = [names] { return names; };
}
void printWaybill(int mode) { Printing::PrintText("Carta Porte 1", "Remitente", mode); }

// The file dialogs the program shows, each over the given folder, and the print paths
// that end in one; `written` is the file the clerk names there, when the case writes one.
struct DialogCase {
    const char* what;
    std::function<void(HostEngine&, const QString& folder)> show;
    const char* written = nullptr;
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
    {"the preview's print button, with no printer installed",
     [](HostEngine&, const QString&) {
         printersAre({});
         printWaybill(Printing::Preview);
     },
     "Carta Porte 1.pdf"},
    {"the preview's print button, through the print dialog to a PDF",
     [](HostEngine&, const QString&) {
         printersAre({"Oficina"});
         printWaybill(Printing::Preview);
     },
     "Carta Porte 1.pdf"},
    {"Imprimir, through the print dialog to a PDF",
     [](HostEngine&, const QString&) {
         printersAre({"Oficina"});
         printWaybill(Printing::Dialog);
     },
     "Carta Porte 1.pdf"},
};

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

bool ownFileDialog(QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    return d && d->testOption(QFileDialog::DontUseNativeDialog);
}

// The clerk: goes through the print preview and the print dialog to a PDF file, takes
// each file dialog to the database's folder (its subfolder "sub" listed, the database's
// files read with it, if anything reads them), then names the file to write there or
// cancels. Every list of the file system shown elsewhere than in the program's own file
// dialog is noted, with what the clerk of the fault did there: the folder typed into its
// file-name box.
class DialogWatch {
public:
    DialogWatch(const QString& folder, const QString& written) : folder_(folder), written_(written) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    bool shown = false, ownDialog = false;
    QStringList foreign;  // the classes of the windows that listed the file system

    // "own" when the program's own file dialog showed the folder and nothing else listed it.
    QByteArray verdict() const {
        if (shown && ownDialog && foreign.isEmpty()) return "own";
        return QString("shown=%1 own=%2 foreign=%3").arg(shown).arg(ownDialog).arg(foreign.join(",")).toUtf8();
    }

private:
    void note(QWidget* w) {
        if (!foreign.contains(QLatin1String(w->metaObject()->className())))
            foreign << QLatin1String(w->metaObject()->className());
    }
    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (!ownFileDialog(w) && !w->findChildren<QFileSystemModel*>().isEmpty()) note(w);
            if (auto* d = qobject_cast<QFileDialog*>(w)) fileDialog(d);
            else if (w->objectName() == "printPreview") preview(w);
            else if (w->objectName() == "printDialog") printDialog(static_cast<QDialog*>(w));
            else if (auto* d = qobject_cast<QDialog*>(w)) foreignDialog(d);
        }
    }
    void fileDialog(QFileDialog* d) {
        if (!d->testOption(QFileDialog::DontUseNativeDialog)) note(d);
        if (d->directory().canonicalPath() != QDir(folder_).canonicalPath()) {
            d->setDirectory(folder_);
            return;
        }
        if (!listed(d, folder_, "sub")) return;
        shown = true;
        ownDialog = d->testOption(QFileDialog::DontUseNativeDialog);
        auto* name = d->findChild<QLineEdit*>("fileNameEdit");
        if (written_.isEmpty() || d->acceptMode() != QFileDialog::AcceptSave || !name) return d->reject();
        name->setText(QDir(folder_).filePath(written_));
        static_cast<QDialog*>(d)->accept();  // public there
    }
    void preview(QWidget* w) {
        if (!std::exchange(pressed_[w], true))
            if (auto* print = w->findChild<QAction*>("print"))
                QMetaObject::invokeMethod(print, &QAction::trigger, Qt::QueuedConnection);  // it waits for its dialogs
    }
    void printDialog(QDialog* d) {
        auto* printer = d->findChild<QComboBox*>("printer");
        if (printer) printer->setCurrentIndex(printer->count() - 1);  // "Archivo PDF"
        d->accept();
    }
    void foreignDialog(QDialog* d) {
        note(d);
        QElapsedTimer& since = seen_[d];
        if (!since.isValid()) {
            since.start();
            for (QAction* a : d->findChildren<QAction*>())
                if (a->text().compare("Print", Qt::CaseInsensitive) == 0) {
                    QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
                    break;
                }
            for (QLineEdit* box : d->findChildren<QLineEdit*>())
                if (box->completer()) {
                    box->setText(folder_ + "/");
                    box->completer()->setCompletionPrefix(box->text());
                    box->completer()->complete();
                }
            return;
        }
        // Time for its list to be read; then it goes, after any dialog it opened.
        if (since.elapsed() > 1500 && QApplication::activeModalWidget() == d) d->reject();
    }

    const QString folder_, written_;
    QHash<QWidget*, bool> pressed_;
    QHash<QWidget*, QElapsedTimer> seen_;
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
        const int before = HeldPosixLocksOf(pid);
        ASSERT_GT(before, 0);
        touch(dir.filePath("show"));
        ASSERT_TRUE(waitForFile(dir.filePath("shown"))) << child->readAll().toStdString();
        EXPECT_EQ(readFile(dir.filePath("shown")), "own");
        if (kDialogs[i].written) {
            EXPECT_TRUE(QFile::exists(dir.filePath(kDialogs[i].written)));
        }
        EXPECT_EQ(HeldPosixLocksOf(pid), before);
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
        const DialogCase& c = kDialogs[qEnvironmentVariableIntValue(kLocksDialog)];
        DialogWatch watch(folder, c.written ? QString::fromUtf8(c.written) : QString());
        Boxes::SetInteractive(true);
        Boxes::SetPresenter([](const ShownBox&) { return vb::Yes; });  // a PDF, where no printer is installed
        c.show(engine, folder);
        Boxes::SetPresenter({});
        Boxes::SetInteractive(false);
        touch(QDir(folder).filePath("shown"), watch.verdict());
    }
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("save"), 120));
    engine.dataLayer()->ExecuteNonQuery("INSERT INTO engGroup (GroupID, GroupName) VALUES (7, 'Tras el diálogo')");
    touch(QDir(folder).filePath("saved"));
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("end"), 120));
}

// Ways the process saves once its locks were dropped and another session's close
// deleted the journal it still had open. Whatever it holds then, its close, after
// another session saved, must not write it over what that session saved.
enum class Save { Nothing, Statement, Transaction, AroundTheDataLayer };
const struct SaveCase {
    const char* what;
    Save save;
    bool secondConnection;  // another connection of the process on the file (its locks are the process's)
    const char* outcome;    // "ok", "refused" (told that nothing was saved) or "none"
} kSaves[] = {
    {"a statement of its own", Save::Statement, false, "ok"},
    {"a transaction", Save::Transaction, false, "ok"},
    {"a transaction, with another connection of the process on the file", Save::Transaction, true, "refused"},
    {"nothing: the process ends", Save::Nothing, false, "none"},
    // A statement run on the connection's own handle (as the host's set-up runs its
    // catalogues) is not checked: it goes into the deleted journal, and is lost with it.
    {"a statement around the data layer", Save::AroundTheDataLayer, false, "none"},
};

TEST(DatabaseLocks, ASaveAfterTheLocksWereDroppedIsSeenOrRefused) {
    if (!qEnvironmentVariableIsEmpty(kLocksDb)) GTEST_SKIP() << "a child of this test";
    EnsureApplication();
    for (int i = 0; i < int(std::size(kSaves)); ++i) {
        const SaveCase& c = kSaves[i];
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("dbs.sqlite");
        auto child = StartChildTest("DatabaseLocksChild.DISABLED_SavesAfterItsLocksWereDropped",
                                    {{kLocksDb, path}, {kLocksSave, QString::number(i)}});
        ASSERT_TRUE(waitForFile(dir.filePath("open"))) << child->readAll().toStdString();
        const qint64 pid = child->processId();
        ASSERT_GT(PosixLocksOf(pid), 0);
        touch(dir.filePath("drop"));
        ASSERT_TRUE(waitForFile(dir.filePath("dropped"))) << child->readAll().toStdString();
        EXPECT_EQ(PosixLocksOf(pid), 0);
        // The second connection takes itself for the last one: its close deletes the journal.
        { DataLayer second(path); }
        EXPECT_FALSE(QFile::exists(path + "-wal"));
        touch(dir.filePath("save"));
        ASSERT_TRUE(waitForFile(dir.filePath("saved"))) << child->readAll().toStdString();
        const QString outcome = readFile(dir.filePath("saved"));
        EXPECT_EQ(outcome, c.outcome == QLatin1String("refused") ? "refused|" + kFilesLostMessage : c.outcome);
        {
            DataLayer third(path);
            EXPECT_EQ(third.Dlookup("Name", "t", "ID=7").text(), outcome == "ok" ? "Tras el diálogo" : "");
            // Another session saves; the process's close, later, must not write over it.
            third.ExecuteNonQuery("INSERT INTO t (ID, Name) VALUES (9, 'Otra sesión')");
        }
        touch(dir.filePath("end"));
        EXPECT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
        DataLayer after(path);
        EXPECT_EQ(after.Dlookup("Name", "t", "ID=9").text(), "Otra sesión");
        EXPECT_EQ(after.Dlookup("Name", "t", "ID=7").text(), outcome == "ok" ? "Tras el diálogo" : "");
        EXPECT_EQ(after.ExecuteScalar("PRAGMA integrity_check").text(), "ok");
    }
}

TEST(DatabaseLocksChild, DISABLED_SavesAfterItsLocksWereDropped) {
    const QString path = qEnvironmentVariable(kLocksDb);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of DatabaseLocks";
    const SaveCase& c = kSaves[qEnvironmentVariableIntValue(kLocksSave)];
    const QString folder = QFileInfo(path).absolutePath();
    DataLayer dl(path);
    dl.ExecuteNonQuery("CREATE TABLE t (ID INTEGER PRIMARY KEY, Name TEXT)");
    std::optional<DataLayer> other;
    if (c.secondConnection) other.emplace(path);
    touch(QDir(folder).filePath("open"));
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("drop"), 120));
    // As a widget that reads the files of the folder it lists drops them.
    for (const QString& file : {path + "-shm", path}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    }
    touch(QDir(folder).filePath("dropped"));
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("save"), 120));
    QByteArray outcome = c.save == Save::Statement || c.save == Save::Transaction ? "ok" : "none";
    try {
        std::optional<TransactionScope> tx;
        if (c.save == Save::Transaction) tx.emplace(dl);
        const QString insert = "INSERT INTO t (ID, Name) VALUES (7, 'Tras el diálogo')";
        if (c.save == Save::AroundTheDataLayer) SqliteStatement(dl.database(), insert).Run({});
        else if (c.save != Save::Nothing) dl.ExecuteNonQuery(insert);
        if (tx) tx->Commit();
    } catch (const RuntimeError& e) {
        outcome = "refused|" + e.Description().toUtf8();
    }
    touch(QDir(folder).filePath("saved"), outcome);
    ASSERT_TRUE(waitForFile(QDir(folder).filePath("end"), 120));
}

}  // namespace

namespace {

using namespace corvane::test;

// A clerk who picks the database itself (or one of its journals, or another name of one:
// a hard link) in a dialog for a file to read is told so and chooses again: reading it
// would drop the locks as well.
TEST(DatabaseLocks, AFileOfTheOpenDatabaseIsNotTakenFromAFileDialog) {
    EnsureApplication();
    TestDatabase db;
    const QString folder = QFileInfo(db.path()).absolutePath();
    const QString link = QDir(folder).filePath("Facturas.xml");
    ASSERT_EQ(::link(QFile::encodeName(db.path()).constData(), QFile::encodeName(link).constData()), 0);
    for (const QString& picked : {db.path(), db.path() + "-wal", db.path() + "-shm", link}) {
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
