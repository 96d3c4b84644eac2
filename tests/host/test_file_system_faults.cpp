// Faults of the file system and of the processes on one database file: a full disk, a
// file-size limit, a session whose process died, a file busy past its wait. Whatever
// fails, the clerk reads what happened in Spanish, nothing typed is lost and no window
// stays that could save without its mark.
#include <QApplication>
#include <QPointer>
#include <QSysInfo>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "SessionsFixture.h"

using namespace corvane;

namespace {

using namespace corvane::test;

// Small enough that any write of the database's journal goes past it, large enough for a
// session's step files.
constexpr rlim_t kTightLimit = 1024;

const QString kFullSave = "No se pudo guardar el registro: " + kDiskFullMessage;

QList<transport::ModuleWindow*> visibleWindows() {
    QList<transport::ModuleWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = dynamic_cast<transport::ModuleWindow*>(w); m && m->isVisible()) out << m;
    return out;
}

void flush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The waybill cannot be marked in use on a full disk: the clerk is told, and no empty
// window stays; once there is room it opens as ever.
TEST_F(TwoSessions, AWaybillOpenedOnAFullDiskSaysSoAndLeavesNoWindow) {
    const int id = storeRecord(kTransport, "Carga completa");
    ASSERT_GT(id, 0);
    auto module = engine->LoadModule(kTransport.moduleId);
    Boxes::Reset();
    {
        FileSizeLimit full(kTightLimit);
        module->OpenForm(id);
        flush();
    }
    flush();
    ASSERT_FALSE(Boxes::Shown().isEmpty());
    EXPECT_TRUE(Boxes::Last().text.startsWith("No se pudo abrir el registro: " + kDiskFullMessage)) << Boxes::Last().text.toStdString();
    EXPECT_TRUE(visibleWindows().isEmpty());
    EXPECT_TRUE(engine->OpenWindows().isEmpty());

    QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->AllowEdit);
    EXPECT_EQ(nameBox(w, kTransport)->text(), "Carga completa");
    EXPECT_EQ(sessionOf(kTransport, id), engine->SessionID());
    delete w.data();
}

// A save on a full disk says so in Spanish first, without SQLite's statement; the edit
// stays in the window and saves once there is room.
TEST_F(TwoSessions, ASaveOnAFullDiskSaysSoInSpanishAndKeepsTheEdit) {
    const int id = storeRecord(kTransport, "Carga completa");
    ASSERT_GT(id, 0);
    QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
    ASSERT_TRUE(w);
    nameBox(w, kTransport)->setText("Carga parcial");
    Boxes::Reset();
    {
        FileSizeLimit full(kTightLimit);
        EXPECT_FALSE(engine->Save(w));
    }
    ASSERT_FALSE(Boxes::Shown().isEmpty());
    EXPECT_TRUE(Boxes::Last().text.startsWith(kFullSave)) << Boxes::Last().text.toStdString();
    EXPECT_FALSE(Boxes::Last().text.contains("COMMIT"));
    EXPECT_EQ(stored(kTransport, id), "Carga completa");
    EXPECT_EQ(nameBox(w, kTransport)->text(), "Carga parcial");
    EXPECT_TRUE(engine->Save(w));
    EXPECT_EQ(stored(kTransport, id), "Carga parcial");
    delete w.data();
}

// A session under a file-size limit is not killed by the system's signal at its save: the
// save fails like one on a full disk, and the edit saves once the limit is gone.
TEST_F(TwoSessions, ASaveUnderAFileSizeLimitFailsLikeAFullDiskInsteadOfKillingTheSession) {
    const int id = storeRecord(kTransport, "Carga completa");
    ASSERT_GT(id, 0);
    QProcess* limited = startSession(
        "limitada", kTransport, id, QString("open;edit:Carga parcial;limit:%1;save;limit:0;save").arg(kTightLimit));
    ASSERT_TRUE(stepDone(limited, "limitada", 4));
    EXPECT_TRUE(readFile(file("limitada", "4")).startsWith("refused|" + kFullSave)) << readFile(file("limitada", "4")).toStdString();
    ASSERT_TRUE(stepDone(limited, "limitada", 6));
    EXPECT_EQ(readFile(file("limitada", "6")), "ok|");
    EXPECT_EQ(stored(kTransport, id), "Carga parcial");
    ASSERT_TRUE(limited->waitForFinished(60000));
    EXPECT_EQ(limited->exitStatus(), QProcess::NormalExit);
}

// A session of this computer whose process has ended holds nothing, even while its
// parent has not yet reaped it; one whose process runs keeps its mark.
TEST_F(TwoSessions, AMarkOfASessionWhoseProcessEndedIsFreeBeforeItIsReaped) {
    const int id = storeRecord(kTransport, "Carga completa");
    ASSERT_GT(id, 0);
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    // Ended once it shows in /proc as such; not reaped until the end of this test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(QString("/proc/%1/stat").arg(ended)).contains(") Z "); }, 30000));
    struct Case {
        const char* what;
        qint64 pid;
        bool free;
    };
    const Case cases[] = {
        {"ended, not reaped", ended, true},
        {"running", qint64(getppid()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("INSERT INTO engSession (SessionID, UserID, ProcessID, HostName, MachineID, StartedOn, LastSeen) "
            "VALUES (77, 2, ?, ?, ?, GetDate(), ?)",
            {Variant(double(c.pid)), Variant(QSysInfo::machineHostName()),
             Variant(QString::fromLatin1(QSysInfo::machineUniqueId())), Variant(double(QDateTime::currentSecsSinceEpoch()))});
        sql("UPDATE docTransport SET UserID=2, UserSessionID=77 WHERE TransportID=?", {Variant(int32_t(id))});
        Boxes::Reset();
        QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->AllowEdit, c.free);
        EXPECT_EQ(Boxes::Shown().isEmpty() ? QString() : Boxes::Last().text, c.free ? QString() : kReadOnlyBox);
        EXPECT_EQ(sessionOf(kTransport, id), c.free ? engine->SessionID() : 77);
        delete w.data();
        sql("DELETE FROM engSession WHERE SessionID=77");
        sql("UPDATE docTransport SET UserID=Null, UserSessionID=Null");
    }
    waitpid(ended, nullptr, 0);
}

// Another process keeps the file busy past the wait while a waybill opens: without its
// mark the window only reads, and says so; its save writes nothing.
TEST_F(TwoSessions, AWindowWhoseMarkCouldNotBeTakenOpensForReadingAndSaysSo) {
    const int id = storeRecord(kTransport, "Carga completa");
    ASSERT_GT(id, 0);
    engine->LoadModule(kTransport.moduleId);
    QPointer<transport::ModuleWindow> w;
    {
        DataLayer other(path);
        TransactionScope busy(other);
        FixtureSql(other, "UPDATE docTransport SET TransportDescription='Del otro proceso' WHERE TransportID=?",
                   {Variant(int32_t(id))});
        Boxes::Reset();
        w = openWindow(*engine, kTransport.moduleId, id);
        busy.Commit();
    }
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->AllowEdit);
    EXPECT_FALSE(w->AllowDelete);
    EXPECT_EQ(Boxes::Last().text,
              "La base de datos está ocupada por otro proceso y no se pudo marcar el registro como en uso. "
              "Se abrirá sólo para consulta: ciérrelo y vuelva a abrirlo en unos momentos para modificarlo.");
    EXPECT_EQ(sessionOf(kTransport, id), 0);
    nameBox(w, kTransport)->setText("Escrito sin marca");
    Boxes::Reset();
    EXPECT_FALSE(engine->Save(w));
    EXPECT_EQ(stored(kTransport, id), "Del otro proceso");
    delete w.data();
}

}  // namespace
