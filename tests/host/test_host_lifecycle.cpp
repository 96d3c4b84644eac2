// The host's life around the modules: opening its database, closing with module
// windows open, and two plug-ins loaded at once, each with its own state.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTreeWidget>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <QThread>
#include <sqlite3.h>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "HostDatabase.h"
#include "HostEngine.h"
#include "HostWindow.h"
#include "ModuleContext.h"
#include "ObjectRegistry.h"
#include "OwnMount.h"
#include "SqliteErrors.h"
#include "TestDatabase.h"
#include "frmCatalogo.h"

using namespace corvane;

namespace {

QString openFailure(const QString& path) {
    Boxes::Reset();
    auto engine = HostEngine::Open(path);
    if (engine) return QString();
    const ShownBox box = Boxes::Last();
    EXPECT_EQ(box.style & 0xF0, vb::Critical) << box.text.toStdString();
    EXPECT_EQ(box.title, "Corvane");
    return box.text;
}

// The database windows the host holds, as the module windows they are.
QList<transport::DocumentWindow*> documentWindows(HostEngine& engine) {
    QList<transport::DocumentWindow*> out;
    for (const HostEngine::OpenWindow& w : engine.OpenWindows())
        if (auto* d = dynamic_cast<transport::DocumentWindow*>(w.window.data())) out << d;
    return out;
}

}  // namespace

TEST(HostDatabaseErrors, AFileThatCannotBeTheDatabaseIsNamedInTheHostsOwnWords) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString notSqlite = dir.filePath("notas.sqlite");
    {
        QFile f(notSqlite);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("esto no es una base de datos, solo texto de sobra para la cabecera\n");
    }
    struct Case {
        QString path;
        const char* reason;
    };
    const Case cases[] = {
        {dir.filePath("no/existe/db.sqlite"), "la carpeta "},
        {notSqlite, "el archivo no es una base de datos SQLite"},
        {dir.path(), "es una carpeta, no un archivo"},
    };
    for (const Case& c : cases) {
        const QString text = openFailure(c.path);
        EXPECT_TRUE(text.startsWith("No se pudo abrir la base de datos «" + c.path + "»: " + c.reason))
            << text.toStdString();
    }
    // Nothing was written over the file that is not a database.
    QFile f(notSqlite);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("esto no es"));
    // A new file in an existing folder is fine.
    EXPECT_TRUE(openFailure(dir.filePath("nuevo.sqlite")).isEmpty());
}

// Asking whether a file can be the database opens it through SQLite alone: a process that
// holds the database keeps its locks (closing any other descriptor of the file drops them).
TEST(HostDatabaseErrors, AskingAboutTheOpenDatabaseKeepsItsLocks) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("abierta.sqlite");
    HostEngine engine(path, 1, HostDatabase::LargeCatalogues::LeaveOut);
    const auto locks = [&] { return test::PosixLocksOf(QCoreApplication::applicationPid(), {path}); };
    ASSERT_GT(locks(), 0);
    EXPECT_EQ(HostDatabase::OpenProblem(path), QString());
    // Still held (how many ranges SQLite's locks take may differ meanwhile).
    EXPECT_GT(locks(), 0);
}

namespace {

// Whether `check` holds when run as an ordinary user (the superuser may write any file):
// as this process, or by a child that becomes one.
bool asOrdinaryUser(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString writeFailure(const QString& path) {
    try {
        DataLayer dl(path);
        dl.ExecuteNonQuery("CREATE TABLE tEscrita (x INTEGER)");
    } catch (const RuntimeError& e) {
        return e.Description();
    }
    return QString();
}

}  // namespace

// A database that cannot be written is refused at the start naming what is read-only (the
// file; its folder, where its working files are made; the disk it is on), never "no se
// puede leer el archivo"; a write through a connection opened anyway says the same in
// Spanish, never SQLite's "attempt to write a readonly database" and its statement.
TEST(HostDatabaseErrors, ADatabaseThatCannotBeWrittenIsRefusedNamingWhatIsReadOnly) {
    test::EnsureApplication();
    struct Case {
        const char* what;
        QFile::Permissions file, folder;
        const char* reason;  // %1: the folder
    };
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                   QFile::ReadOther | QFile::WriteOther;
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions open = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const Case cases[] = {
        {"a read-only file", readOnly, all | open, "el archivo es de sólo lectura"},
        {"a writable file in a read-only folder", all, readOnly | open,
         "su carpeta «%1» es de sólo lectura, y en ella se crean los archivos de trabajo de la base de datos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.filePath("carpeta");
        const QString path = folder + "/lectura.sqlite";
        QDir().mkpath(folder);
        { HostEngine first(path, 1, HostDatabase::LargeCatalogues::LeaveOut); }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | open);
        ASSERT_TRUE(QFile::setPermissions(path, c.file));
        ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
        const QString reason = QString::fromUtf8(c.reason).arg(folder);
        EXPECT_TRUE(asOrdinaryUser([&] { return HostDatabase::OpenProblem(path) == reason; }));
        EXPECT_TRUE(asOrdinaryUser([&] { return writeFailure(path) == ReadOnlyMessage(reason); }));
        QFile::setPermissions(folder, all | open);
    }
    test::OwnMount medium;
    if (!medium.Mounted()) GTEST_SKIP() << "this system lets the test mount no file system of its own";
    const QString path = medium.FilePath("lectura.sqlite");
    { HostEngine first(path, 1, HostDatabase::LargeCatalogues::LeaveOut); }
    ASSERT_TRUE(medium.MakeReadOnly());
    EXPECT_EQ(openFailure(path),
              "No se pudo abrir la base de datos «" + path + "»: el disco o la unidad donde está es de sólo lectura");
}

// Another process holding the write lock at the start: the box says the program did not
// start, not that nothing was saved (nothing was being saved).
TEST(HostDatabaseErrors, AWriteLockHeldAtTheStartIsToldForTheStart) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("ocupada.sqlite");
    { HostEngine first(path, 1, HostDatabase::LargeCatalogues::LeaveOut); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QString text = openFailure(path);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(text, "No se pudo abrir la base de datos «" + path +
                        "»: Otro proceso está escribiendo en la base de datos y no terminó a tiempo. El programa no "
                        "se inició; intente de nuevo en unos momentos.");
}

// A user number the database does not know (or whose user was taken off) starts no
// session: the host says so and does not start.
TEST(HostDatabaseErrors, AnUnknownUserIsRefusedAtStart) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("usuarios.sqlite");
    {
        HostEngine first(path, 1, HostDatabase::LargeCatalogues::LeaveOut);
        first.dataLayer()->ExecuteNonQuery(
            "INSERT INTO engUser (UserID, UserName, GroupID, DeletedOn) VALUES (3, 'De baja', 1, '2024-01-01')");
    }
    for (int user : {7, 3, 0}) {
        SCOPED_TRACE(user);
        Boxes::Reset();
        EXPECT_FALSE(HostEngine::Open(path, user));
        EXPECT_EQ(Boxes::Last().text, "No hay un usuario número " + QString::number(user) +
                                          " en la base de datos «" + path +
                                          "». Inicie el programa con --user y el número de un usuario registrado.");
        EXPECT_EQ(Boxes::Last().title, "Corvane");
        DataLayer dl(path);
        EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM engSession").toLong(), 0);
    }
    Boxes::Reset();
    EXPECT_TRUE(HostEngine::Open(path, 1));
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}

// A Qt whose SQLite driver runs a copy of SQLite of its own would have the program's SQLite
// drive that copy's connections and free its blocks: the start is refused, saying why, before
// a database file is opened or made; nor is a connection opened before handed to the program.
TEST(HostDatabaseErrors, ADriverWithItsOwnSqliteIsRefusedAtStart) {
    test::EnsureApplication();
    QTemporaryDir dir;
    const QString kept = dir.filePath("guardada.sqlite"), fresh = dir.filePath("nueva.sqlite");
    { HostEngine first(kept, 1, HostDatabase::LargeCatalogues::LeaveOut); }
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes(kept);
    ASSERT_FALSE(before.isEmpty());
    DataLayer open(dir.filePath("abierta.sqlite"));
    static int asked;
    asked = 0;
    struct Foreign {
        Foreign() {
            DataLayer::SetDriverSqliteProbe([] {
                ++asked;
                return DataLayer::DriverSqlite{false, "3.39.4"};
            });
        }
        ~Foreign() { DataLayer::SetDriverSqliteProbe(nullptr); }
    } foreign;
    const QString said = "El programa no puede iniciarse: el controlador de SQLite del Qt instalado lleva su propia "
                         "copia de SQLite (versión 3.39.4), aparte de la biblioteca SQLite que usa el programa "
                         "(versión " + QString::fromLatin1(sqlite3_libversion()) +
                         "), y usarlas juntas dañaría la memoria sin aviso. Instale el programa con un Qt cuyo "
                         "controlador de SQLite use la biblioteca SQLite del sistema.";
    for (const QString& path : {fresh, kept}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(openFailure(path), said);
        EXPECT_EQ(Boxes::Shown().size(), 1);
    }
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_EQ(bytes(kept), before);
    try {
        DataLayer::Handle(open.database());
        ADD_FAILURE() << "the handle was handed out";
    } catch (const ForeignSqliteError& e) {
        EXPECT_EQ(e.Description(), said);
    }
    EXPECT_EQ(asked, 1);  // once a process
}

TEST(HostModuleParameters, OneValueColumn) {
    test::TestDatabase db;
    EXPECT_FALSE(db.dl().TableColumns("engModuleParameter").contains("ParameterValue", Qt::CaseInsensitive));
    db.dl().ExecuteNonQuery("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (1, 'ShowPanel', '1')");
    EXPECT_EQ(db.engine().getModuleParameter(1, "ShowPanel").text(), "1");
    EXPECT_TRUE(db.engine().getModuleParameter(1, "Falta").isNull());
}

class HostClose : public ::testing::Test {
protected:
    HostClose() : engine(dir.filePath("cierre.sqlite"), 1, corvane::HostDatabase::LargeCatalogues::LeaveOut) {
        test::EnsureApplication();
        test::UsePluginsFromBuild();
        Boxes::Reset();
    }
    ~HostClose() override { test::DeleteOpenWindows(); }
    // A new waybill window with one of its general panel's boxes edited.
    transport::DocumentWindow* openEdited(HostWindow& host) {
        host.Module(1)->OpenForm(0);
        QCoreApplication::processEvents();
        transport::DocumentWindow* w = documentWindows(engine).value(0);
        if (!w) return nullptr;
        // A bound box of the panel, typed into after the panel loaded.
        auto* box = new QLineEdit(w->findChild<QWidget*>("ucGeneral"));
        box->setObjectName("txtPrueba");
        box->setProperty("DataField", "TransportDescription");
        box->setText("Editado en la prueba");
        return w;
    }
    QTemporaryDir dir;
    HostEngine engine;
};

TEST_F(HostClose, ClosingTheHostClosesModuleWindowsAndACancelKeepsBothOpen) {
    struct Case {
        bool edited;
        int answer;  // to "¿Desea guardar los cambios?"
        bool hostCloses;
    };
    const Case cases[] = {{false, 0, true}, {true, vb::Cancel, false}, {true, vb::No, true}};
    for (const Case& c : cases) {
        Boxes::Reset();
        HostWindow host(engine);
        host.show();
        transport::DocumentWindow* w = nullptr;
        if (c.edited) w = openEdited(host);
        else {
            host.Module(1)->OpenForm(0);
            QCoreApplication::processEvents();
            w = documentWindows(engine).value(0);
        }
        ASSERT_TRUE(w);
        QPointer<QWidget> window(w);
        if (c.edited) Boxes::ScriptAnswer(c.answer);
        bool closedSignal = false;
        QObject::connect(&host, &HostWindow::Closed, [&] { closedSignal = true; });
        EXPECT_EQ(host.close(), c.hostCloses) << c.answer;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(closedSignal, c.hostCloses);
        EXPECT_EQ(window.isNull() || !window->isVisible(), c.hostCloses);
        if (c.edited) {
            EXPECT_EQ(Boxes::Last().text, "¿Desea guardar los cambios?");
        }
        if (window) delete window.data();
    }
}

TEST(PluginState, TwoModulesLoadedAtOnceKeepTheirOwnState) {
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    test::TestDatabase transportDb, estravaDb;
    auto transportMain = ObjectRegistry::CreateAs<ModuleMain>("Transport.clsMain");
    auto estravaMain = ObjectRegistry::CreateAs<ModuleMain>("Estrava.clsMain");
    ASSERT_TRUE(transportMain && estravaMain);
    transportMain->ModuleID = 1;
    estravaMain->ModuleID = 2;
    transportMain->SetCorvaneLib(&transportDb.engine());
    estravaMain->SetCorvaneLib(&estravaDb.engine());
    transport::ModuleContext& t = transport::ContextOfModule("Transport");
    transport::ModuleContext& e = transport::ContextOfModule("Estrava");
    ASSERT_NE(&t, &e);
    EXPECT_EQ(t.Engine(), &transportDb.engine());
    EXPECT_EQ(e.Engine(), &estravaDb.engine());

    // Refresh flags.
    transportMain->SetMustRefreshList(1);
    estravaMain->SetMustRefreshList(0);
    EXPECT_EQ(transportMain->MustRefreshList(), 1);
    EXPECT_EQ(estravaMain->MustRefreshList(), 0);

    // Open windows: a picker of one plug-in counts only towards that plug-in.
    const int16_t before = transportMain->NbrFormsOpened();
    {
        transport::frmCatalogo picker(e);
        EXPECT_EQ(estravaMain->NbrFormsOpened(), 1);
        EXPECT_EQ(transportMain->NbrFormsOpened(), before);
        EXPECT_EQ(transport::frmCatalogo::Current(e), &picker);
        EXPECT_EQ(transport::frmCatalogo::Current(t), nullptr);
    }
    EXPECT_EQ(estravaMain->NbrFormsOpened(), 0);

    // Picker results.
    estravaDb.dl().ExecuteNonQuery(
        "INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('Estaciones', 'PM001', 'Patio', 1)");
    t.catalogo = {"TPAF01", "Autotransporte federal", false};
    {
        transport::frmCatalogo picker(e);
        picker.cboGroupName = "Estaciones";
        picker.ShowDataOnLoad = true;
        picker.show();
        ASSERT_GE(picker.lv()->topLevelItemCount(), 1);
        picker.lv()->setCurrentItem(picker.lv()->topLevelItem(0));
        picker.Confirm();
    }
    EXPECT_EQ(e.catalogo.Codigo, "PM001");
    EXPECT_EQ(t.catalogo.Codigo, "TPAF01");
    EXPECT_EQ(t.catalogo.Nombre, "Autotransporte federal");
    transportMain->SetCorvaneLib(nullptr);
    estravaMain->SetCorvaneLib(nullptr);
}

namespace {
const char* kFirstStartFile = "CORVANE_FIRST_START_DB";
const char* kFirstStartGo = "CORVANE_FIRST_START_GO";
}  // namespace

// Several hosts started at once on one new database file: each brings the file up to date
// or finds another did, and none fails because another made a table first.
TEST(HostFirstStart, ProcessesOpeningOneNewFileAtOnceAllSucceed) {
    if (!qEnvironmentVariableIsEmpty(kFirstStartFile)) GTEST_SKIP() << "a child of this test";
    test::EnsureApplication();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        const QString path = dir.filePath("nueva.sqlite"), go = dir.filePath("ya");
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < 4; ++i) {
            children.push_back(test::StartChildTest("HostFirstStart.DISABLED_AChildOpensTheFile",
                                                    {{kFirstStartFile, path}, {kFirstStartGo, go}}));
        }
        QThread::msleep(700);  // every child at the start line
        QFile(go).open(QIODevice::WriteOnly);
        for (auto& child : children) {
            ASSERT_TRUE(child->waitForFinished(120000));
            const QString out = QString::fromUtf8(child->readAll());
            EXPECT_EQ(child->exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        }
        // Every schema file applied once.
        DataLayer dl(path);
        EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM engSchemaVersion").toLong(), HostDatabase::SchemaFiles().size());
        EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(DISTINCT Version) FROM engSchemaVersion").toLong(),
                  HostDatabase::SchemaFiles().size());
    }
}

// A first start writes the whole schema and its catalogues through the write-ahead journal:
// the start folds it into the database file, and the first save after it does not (a save's
// commit that found the journal full would copy thousands of pages of the set-up).
TEST(HostFirstStart, TheNewSchemaIsInTheDatabaseFileOnceStarted) {
    test::TestDatabase t;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(t.path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A write of another program: it starts the journal again when all of it is in the file.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    int pages = 0, inJournal = -1;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "PRAGMA page_count", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) pages = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(other, "PRAGMA wal_checkpoint(PASSIVE)", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) inJournal = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(other);
    ASSERT_GT(pages, 100);
    EXPECT_GE(inJournal, 1);
    EXPECT_LT(inJournal, 20) << "of " << pages << " pages";
}

// Disabled in the suite's own list: it runs only as one of the children above.
TEST(HostFirstStart, DISABLED_AChildOpensTheFile) {
    const QString path = qEnvironmentVariable(kFirstStartFile);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a child of ProcessesOpeningOneNewFileAtOnceAllSucceed";
    const QString go = qEnvironmentVariable(kFirstStartGo);
    while (!QFile::exists(go)) QThread::usleep(200);
    HostEngine engine(path);
    EXPECT_GT(engine.SessionID(), 0);
}
