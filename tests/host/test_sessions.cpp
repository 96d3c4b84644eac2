// Several host processes on one database file: a window that may only read its record
// never writes over the session that holds it, a save over a newer stored version is
// refused, and a mark whose session is gone (killed, or silent past its lease, or released
// by an administrator) is free while that session's window can no longer save.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSysInfo>
#include <QTableWidget>
#include <functional>

#include <signal.h>

#include "FileSizeLimit.h"
#include "HostWindow.h"
#include "ucDomicilio.h"
#include "SessionsFixture.h"

using namespace corvane;

namespace {

using namespace corvane::test;

// User 2 holds a waybill and saves an edit while this user has it open for reading:
// nothing this window does writes over that edit, and its save commands are off.
TEST_F(TwoSessions, AWindowOpenedForReadingNeverWritesOverTheHolder) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    QProcess* holder = startSession("capturista", kTransport, id, "open;wait:go;edit:Del capturista;save;wait:end");
    ASSERT_TRUE(stepDone(holder, "capturista", 1));
    struct Case {
        const char* what;
        std::function<void(transport::ModuleWindow*)> before;
        bool (HostEngine::*command)(QWidget*);
        QString box;  // empty: none
    };
    const Case cases[] = {
        {"Guardar & Cerrar with nothing typed", [](transport::ModuleWindow*) {}, &HostEngine::SaveAndClose, ""},
        {"Guardar after typing", [](transport::ModuleWindow* w) { nameBox(w, kTransport)->setText("Escrito al leer"); },
         &HostEngine::Save, "El registro está abierto sólo para consulta: no se puede guardar."},
        {"a window that ignores it was told the record is in use",
         [](transport::ModuleWindow* w) {
             w->AllowEdit = true;
             nameBox(w, kTransport)->setText("Escrito al leer");
         },
         &HostEngine::Save, "El registro está en uso por Capturista. No se guardaron los cambios."},
    };
    bool holderSaved = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boxes::Reset();
        QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
        ASSERT_TRUE(w);
        EXPECT_EQ(Boxes::Last().text, kReadOnlyBox);
        EXPECT_FALSE(w->AllowEdit);
        w->CommandBars->RequestUpdate();
        int saveCommands = 0;
        for (const RibbonControl& control : w->CommandBars->Controls())
            if (QStringList{"Save", "SaveAndClose", "SaveAndNew"}.contains(w->CommandOf(control.Parameter))) {
                ++saveCommands;
                EXPECT_FALSE(control.Enabled) << control.Caption.toStdString();
            }
        EXPECT_GE(saveCommands, 3);
        if (!holderSaved) {
            touch(file("capturista", "go"));
            ASSERT_TRUE(stepDone(holder, "capturista", 4));
            EXPECT_EQ(readFile(file("capturista", "4")), "ok|");
            holderSaved = true;
        }
        c.before(w);
        Boxes::Reset();
        (engine.get()->*c.command)(w);
        EXPECT_EQ(Boxes::Shown().isEmpty() ? QString() : Boxes::Last().text, c.box);
        EXPECT_EQ(stored(kTransport, id), "Del capturista");
        delete w.data();
    }
    touch(file("capturista", "end"));
    EXPECT_TRUE(holder->waitForFinished(60000));
    EXPECT_EQ(holder->exitCode(), 0) << holder->readAll().toStdString();
}

// This window loaded the record; its mark went (a crash cleared it) and another session
// opened the record and saved it. This window's save and delete are refused and write
// nothing; the record opened again saves.
TEST_F(TwoSessions, ASaveOverANewerStoredVersionIsRefused) {
    for (const ModuleCase& m : {kTransport, kEstrava}) {
        SCOPED_TRACE(m.table);
        const int id = storeRecord(m, "Primera versión");
        ASSERT_GT(id, 0);
        QPointer<transport::ModuleWindow> w = openWindow(*engine, m.moduleId, id);
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->AllowEdit);
        sql(QString("UPDATE ") + m.table + " SET UserID=Null, UserSessionID=Null");
        const QString session = QString("otra-") + m.table;
        QProcess* other = startSession(session, m, id, "open;edit:Guardado por otra sesión;save");
        ASSERT_TRUE(stepDone(other, session, 3));
        EXPECT_EQ(readFile(file(session, "3")), "ok|");
        ASSERT_TRUE(other->waitForFinished(60000));

        nameBox(w, m)->setText("Versión vieja");
        Boxes::Reset();
        EXPECT_FALSE(engine->Save(w));
        EXPECT_EQ(Boxes::Last().text, kNewerVersion);
        EXPECT_EQ(stored(m, id), "Guardado por otra sesión");
        // Nor does it delete what the other session saved.
        Boxes::ScriptAnswer(vb::Yes);
        engine->Delete(w);
        EXPECT_EQ(Boxes::Last().text,
                  "Otra sesión guardó o liberó este registro después de que esta ventana lo abrió. No se eliminó: "
                  "cierre la ventana y vuelva a abrir el registro para ver lo guardado.");
        EXPECT_TRUE(engine->dataLayer()->Dlookup("DeletedOn", m.table, QString(m.key) + "=?", {Variant(int32_t(id))}).isNull());
        delete w.data();

        w = openWindow(*engine, m.moduleId, id);
        ASSERT_TRUE(w);
        EXPECT_EQ(nameBox(w, m)->text(), "Guardado por otra sesión");
        nameBox(w, m)->setText("Tras volver a abrir");
        EXPECT_TRUE(engine->Save(w));
        EXPECT_EQ(stored(m, id), "Tras volver a abrir");
        delete w.data();
    }
}

// User 2's session holds a waybill and then goes: killed, or hung on another computer
// past its lease, or its mark released by an administrator. The mark is free for this
// user, and once this user has closed the record again, that session's window still cannot
// save over it. A session of another computer that keeps its heartbeat holds the record.
TEST_F(TwoSessions, AMarkOfAGoneSessionIsFreeAndItsWindowCannotSaveAfterwards) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    const qint64 past = QDateTime::currentSecsSinceEpoch() - HostEngine::kSessionLeaseSeconds - 5;
    auto elsewhere = [&](int session) {
        sql("UPDATE engSession SET HostName='otro-equipo', LastSeen=? WHERE SessionID=?",
            {Variant(double(past)), Variant(int32_t(session))});
    };
    enum class Gone { Killed, Hung, Released, Beating };
    struct Case {
        const char* what;
        Gone how;
        QString holderSave;  // what the holder's later save answers; empty: it does not try
    };
    const Case cases[] = {
        {"killed", Gone::Killed, ""},
        {"hung on another computer past its lease", Gone::Hung, "refused|" + kNewerVersion},
        {"released by an administrator", Gone::Released, "refused|" + kNewerVersion},
        {"on another computer, its heartbeat kept", Gone::Beating, "ok|"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QString("sesion%1").arg(++n);
        const bool beats = c.how == Gone::Beating, free = !beats;
        QProcess* holder = startSession(
            name, kTransport, id, QString("open;wait:gone;") + (beats ? "beat;" : "") + "wait:save;edit:Del capturista;save");
        ASSERT_TRUE(stepDone(holder, name, 1));
        const int session = sessionOf(kTransport, id);
        ASSERT_GT(session, 0);
        ASSERT_NE(session, engine->SessionID());
        switch (c.how) {
        case Gone::Killed:
            holder->kill();
            holder->waitForFinished();
            break;
        case Gone::Hung:
            ::kill(static_cast<pid_t>(holder->processId()), SIGSTOP);  // no heartbeat while hung
            elsewhere(session);
            break;
        case Gone::Released:
            EXPECT_TRUE(engine->ReleaseRecord(kTransport.table, kTransport.key, id, session));
            break;
        case Gone::Beating:
            elsewhere(session);
            touch(file(name, "gone"));
            ASSERT_TRUE(stepDone(holder, name, 3));
            break;
        }
        Boxes::Reset();
        QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->AllowEdit, free);
        EXPECT_EQ(Boxes::Shown().isEmpty() ? QString() : Boxes::Last().text, free ? QString() : kReadOnlyBox);
        if (free) {
            EXPECT_EQ(sessionOf(kTransport, id), engine->SessionID());
        }
        w->close();  // this user is done with it; the record is free again
        delete w.data();
        if (c.how == Gone::Hung) ::kill(static_cast<pid_t>(holder->processId()), SIGCONT);
        if (!c.holderSave.isEmpty()) {
            touch(file(name, "gone"));
            touch(file(name, "save"));
            const int saveStep = beats ? 6 : 5;
            ASSERT_TRUE(stepDone(holder, name, saveStep));
            EXPECT_EQ(readFile(file(name, QString::number(saveStep))), c.holderSave);
            EXPECT_EQ(stored(kTransport, id), free ? "Del administrador" : "Del capturista");
            EXPECT_TRUE(holder->waitForFinished(60000));
        }
        sql("UPDATE docTransport SET UserID=Null, UserSessionID=Null, TransportDescription='Del administrador'");
    }
}

// A new record's window stays open after its first save and holds the version that save
// wrote. Once its session lost the record (an administrator freed it, or the session hung
// past its lease) and another session saved it, that window's next save is refused and
// writes nothing over the other session's work.
TEST_F(TwoSessions, ANewRecordsWindowHoldsTheVersionItsFirstSaveWrote) {
    enum class Gone { Released, Hung };
    int n = 0;
    for (const ModuleCase& m : {kTransport, kEstrava})
        for (const Gone how : {Gone::Released, Gone::Hung}) {
            const QString name = QString("nuevo%1").arg(++n);
            SCOPED_TRACE(std::string(m.table) + (how == Gone::Released ? " released" : " hung"));
            const QString first = "Envío de A " + QString::number(n);
            QProcess* a = startSession(name, m, 0, "open;edit:" + first + ";save;wait:go;edit:Segundo cambio de A;save");
            ASSERT_TRUE(stepDone(a, name, 3));
            EXPECT_EQ(readFile(file(name, "3")), "ok|");
            const int id =
                engine->dataLayer()->Dlookup(m.key, m.table, QString(m.column) + "=?", {Variant(first)}).toLong();
            ASSERT_GT(id, 0);
            const int session = sessionOf(m, id);
            ASSERT_GT(session, 0);
            ASSERT_NE(session, engine->SessionID());
            if (how == Gone::Released) {
                EXPECT_TRUE(engine->ReleaseRecord(m.table, m.key, id, session));
            } else {
                ::kill(static_cast<pid_t>(a->processId()), SIGSTOP);  // no heartbeat while hung
                sql("UPDATE engSession SET HostName='otro-equipo', LastSeen=? WHERE SessionID=?",
                    {Variant(double(QDateTime::currentSecsSinceEpoch() - HostEngine::kSessionLeaseSeconds - 5)),
                     Variant(int32_t(session))});
            }
            Boxes::Reset();
            QPointer<transport::ModuleWindow> w = openWindow(*engine, m.moduleId, id);
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->AllowEdit) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
            nameBox(w, m)->setText("Cambio de B");
            EXPECT_TRUE(engine->Save(w));
            w->close();
            delete w.data();
            if (how == Gone::Hung) ::kill(static_cast<pid_t>(a->processId()), SIGCONT);
            touch(file(name, "go"));
            ASSERT_TRUE(stepDone(a, name, 6));
            EXPECT_EQ(readFile(file(name, "6")), "refused|" + kNewerVersion);
            EXPECT_EQ(stored(m, id), "Cambio de B");
            EXPECT_TRUE(a->waitForFinished(60000));
        }
}

// The host's "Liberar registro" frees the selected record for an administrator after asking;
// for any other user it is off, and the engine refuses it too.
TEST_F(TwoSessions, OnlyAnAdministratorReleasesAMark) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    struct Case {
        HostEngine* engine;
        int heldBy;  // the session holding the record
        bool released;
    };
    const Case cases[] = {{&capturista, engine->SessionID(), false}, {engine.get(), capturista.SessionID(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine->UserID());
        sql("UPDATE docTransport SET UserID=?, UserSessionID=? WHERE TransportID=?",
            {Variant(int32_t(c.heldBy == capturista.SessionID() ? 2 : 1)), Variant(int32_t(c.heldBy)),
             Variant(int32_t(id))});
        HostWindow host(*c.engine);
        auto* release = host.findChild<QAction*>("releaseRecord");
        ASSERT_TRUE(release);
        EXPECT_EQ(release->isEnabled(), c.released);
        host.RecordList()->selectRow(0);
        ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{id});
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        if (c.released) release->trigger();
        else EXPECT_FALSE(c.engine->ReleaseRecord(kTransport.table, kTransport.key, id, c.heldBy));
        EXPECT_EQ(Boxes::Last().text, c.released ? "El registro " + QString::number(id) +
                                                       " está en uso por Capturista. Si lo libera, esa ventana ya no "
                                                       "podrá guardarlo. ¿Desea liberarlo?"
                                                 : "Sólo un administrador puede liberar un registro en uso.");
        EXPECT_EQ(sessionOf(kTransport, id), c.released ? 0 : c.heldBy);
    }
}

// A record another session holds is deleted neither from the host's list nor from a
// window that opened it for reading, and both say so before asking; once free, it is.
TEST_F(TwoSessions, ARecordInUseElsewhereIsNotDeleted) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    auto capturista = std::make_unique<HostEngine>(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    auto hold = [&] {
        sql("UPDATE docTransport SET UserID=2, UserSessionID=? WHERE TransportID=?",
            {Variant(int32_t(capturista->SessionID())), Variant(int32_t(id))});
    };
    auto deleted = [&] {
        return !engine->dataLayer()
                    ->Dlookup("DeletedOn", "docTransport", "TransportID=?", {Variant(int32_t(id))})
                    .isNull();
    };
    const QString inUse = "está en uso por Capturista: no se eliminó.";
    hold();

    // From the host's list.
    {
        HostWindow host(*engine);
        host.RecordList()->selectRow(0);
        ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{id});
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        host.findChild<QAction*>("deleteRecords")->trigger();
        // Said before any question: no answer would let the record go.
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().text, "El registro " + QString::number(id) + " " + inUse);
        EXPECT_FALSE(deleted());
    }
    // From the window that opened it for reading: its command is off, and the engine refuses.
    {
        QPointer<transport::ModuleWindow> w = openWindow(*engine, kTransport.moduleId, id);
        ASSERT_TRUE(w);
        w->CommandBars->RequestUpdate();
        bool found = false;
        for (const RibbonControl& control : w->CommandBars->Controls())
            if (w->CommandOf(control.Parameter) == "Delete") {
                found = true;
                EXPECT_FALSE(control.Enabled);
            }
        EXPECT_TRUE(found);
        Boxes::Reset();
        Boxes::ScriptAnswer(vb::Yes);
        engine->Delete(w);
        ASSERT_EQ(Boxes::Shown().size(), 1);
        EXPECT_EQ(Boxes::Last().text, "El registro " + inUse);
        EXPECT_FALSE(deleted());
        delete w.data();
    }
    // The holder gone, the list deletes it.
    capturista.reset();
    sql("UPDATE docTransport SET UserID=Null, UserSessionID=Null WHERE TransportID=?", {Variant(int32_t(id))});
    HostWindow host(*engine);
    host.RecordList()->selectRow(0);
    Boxes::Reset();
    Boxes::ScriptAnswer(vb::Yes);
    host.findChild<QAction*>("deleteRecords")->trigger();
    EXPECT_TRUE(deleted());
}

// "Liberar registro" asks about the session that holds the record. If, while the question
// is on screen, that session lets the record go and another one opens it, the answer frees
// nothing: the new holder keeps its mark and its version.
TEST_F(TwoSessions, ReleaseFreesOnlyTheMarkOfTheSessionItNamed) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    auto first = std::make_unique<HostEngine>(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    HostEngine second(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    auto holdBy = [&](const HostEngine& session) {
        sql("UPDATE docTransport SET UserID=2, UserSessionID=? WHERE TransportID=?",
            {Variant(int32_t(session.SessionID())), Variant(int32_t(id))});
    };
    auto version = [&] {
        return engine->dataLayer()->ExecuteScalar("SELECT RowVersion FROM docTransport WHERE TransportID=?",
                                                  {Variant(int32_t(id))}).toLong();
    };
    holdBy(*first);
    const int before = version();
    HostWindow host(*engine);
    host.RecordList()->selectRow(0);
    ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{id});
    const QString question = "El registro " + QString::number(id) +
                             " está en uso por Capturista. Si lo libera, esa ventana ya no podrá guardarlo. ¿Desea "
                             "liberarlo?";
    Boxes::Reset();
    Boxes::SetObserver([&](const ShownBox& box) {
        if (box.text != question) return;
        first.reset();  // the session named closes its window and ends
        holdBy(second);
    });
    Boxes::ScriptAnswer(vb::Yes);
    host.findChild<QAction*>("releaseRecord")->trigger();
    Boxes::SetObserver(nullptr);
    ASSERT_GE(Boxes::Shown().size(), 2);
    EXPECT_EQ(Boxes::Shown()[0].text, question);
    EXPECT_EQ(Boxes::Last().text, "El registro " + QString::number(id) +
                                      " ya no está en uso por la sesión por la que se preguntó: no se liberó.");
    EXPECT_EQ(sessionOf(kTransport, id), second.SessionID());
    EXPECT_EQ(version(), before);
}

// Two computers cloned from one image have the same host name. A host starting on one of
// them does not take the other's sessions for its own crashed ones: their rows and marks
// stay while their heartbeat runs. A session of this very computer whose process is gone
// is still cleared at once.
TEST_F(TwoSessions, ASessionOfAnotherComputerWithTheSameNameIsNotCleared) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    const QString thisMachine = QString::fromLatin1(QSysInfo::machineUniqueId());
    struct Case {
        const char* what;
        QString machine;
        bool kept;
    };
    const Case cases[] = {{"a clone of this computer", "0123456789abcdef0123456789abcdef", true},
                          {"this computer, its process gone", thisMachine, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("INSERT INTO engSession (UserID, ProcessID, HostName, MachineID, LastSeen) VALUES (2, 2147480000, ?, ?, ?)",
            {Variant(QSysInfo::machineHostName()), Variant(c.machine), Variant(double(QDateTime::currentSecsSinceEpoch()))});
        const int clone = engine->dataLayer()->LastInsertID();
        sql("UPDATE docTransport SET UserID=2, UserSessionID=? WHERE TransportID=?",
            {Variant(int32_t(clone)), Variant(int32_t(id))});
        HostEngine starting(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
        EXPECT_EQ(engine->dataLayer()->ExecuteScalar("SELECT COUNT(*) FROM engSession WHERE SessionID=?",
                                                     {Variant(int32_t(clone))}).toLong(),
                  c.kept ? 1 : 0);
        EXPECT_EQ(sessionOf(kTransport, id), c.kept ? clone : 0);
        EXPECT_EQ(engine->RecordHolder(kTransport.table, kTransport.key, id), c.kept ? "en uso por Capturista" : "");
        sql("DELETE FROM engSession WHERE SessionID=?", {Variant(int32_t(clone))});
    }
}

// A running session whose row was removed (by a start that took it for gone) writes it
// again at its next heartbeat: the records it holds stay held for the others.
TEST_F(TwoSessions, TheHeartbeatBringsBackItsRemovedSession) {
    const int id = storeRecord(kTransport, "Del administrador");
    ASSERT_GT(id, 0);
    HostEngine capturista(path, 2, HostDatabase::LargeCatalogues::LeaveOut);
    sql("UPDATE docTransport SET UserID=1, UserSessionID=? WHERE TransportID=?",
        {Variant(int32_t(engine->SessionID())), Variant(int32_t(id))});
    sql("DELETE FROM engSession WHERE SessionID=?", {Variant(int32_t(engine->SessionID()))});
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    engine->RefreshSession();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    RecordsetPtr rs = engine->dataLayer()->GetRecordset("SELECT * FROM engSession WHERE SessionID=?", true,
                                                        {Variant(int32_t(engine->SessionID()))});
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value("UserID").toLong(), 1);
    EXPECT_EQ(rs->Value("ProcessID").toLong(), QCoreApplication::applicationPid());
    EXPECT_EQ(rs->Value("HostName").text(), QSysInfo::machineHostName());
    EXPECT_EQ(rs->Value("MachineID").text(), QString::fromLatin1(QSysInfo::machineUniqueId()));
    // Written by this heartbeat, not left from before it.
    const qint64 seen = qint64(rs->Value("LastSeen").toDouble());
    EXPECT_GE(seen, before);
    EXPECT_LE(seen, after);
    engine->dataLayer()->Dispose(rs);
    EXPECT_EQ(capturista.RecordHolder(kTransport.table, kTransport.key, id), "en uso por Administrador");
}

// Disabled in the suite's own list: it runs only as a session started by the tests above.
TEST(SessionChild, DISABLED_RunsItsSteps) {
    const QString path = qEnvironmentVariable(kDb);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as a session of the TwoSessions tests";
    test::EnsureApplication();
    test::UsePluginsFromBuild();
    const QString folder = qEnvironmentVariable(kDir);
    const ModuleCase& m = moduleCase(qEnvironmentVariableIntValue(kModule));
    HostEngine engine(path, qEnvironmentVariableIntValue(kUser), HostDatabase::LargeCatalogues::LeaveOut);
    QPointer<transport::ModuleWindow> w;
    std::unique_ptr<FileSizeLimit> limit;
    int n = 0;
    for (const QString& step : qEnvironmentVariable(kSteps).split(';')) {
        const QString verb = step.section(':', 0, 0), arg = step.section(':', 1);
        QByteArray result;
        if (verb == "open") {
            w = openWindow(engine, m.moduleId, qEnvironmentVariableIntValue(kRecord));
            ASSERT_TRUE(w);
        } else if (verb == "edit") {
            ASSERT_TRUE(w && nameBox(w, m));
            nameBox(w, m)->setText(arg);
        } else if (verb == "save") {
            Boxes::Reset();
            if (arg == "yes") Boxes::ScriptAnswer(vb::Yes);  // "save:yes": yes to the question the save asks
            const bool ok = engine.Save(w);
            result = (QString(ok ? "ok|" : "refused|") + (Boxes::Shown().isEmpty() ? QString() : Boxes::Last().text))
                         .toUtf8();
        } else if (verb == "street" || verb == "addressname") {
            // The address editor of the window (a location of the catalogue).
            auto* editor = w ? w->findChild<transport::ucDomicilio*>() : nullptr;
            ASSERT_TRUE(editor);
            if (verb == "street") {
                editor->txtCalle->setText(arg);
            } else {
                Boxes::ScriptInput(arg);
                editor->cmdAddressEditName->click();
            }
        } else if (verb == "limit") {
            // The file-size limit from here on (0: none), as a system that sets one.
            limit.reset();
            limit = std::make_unique<FileSizeLimit>(arg.toULongLong());
        } else if (verb == "beat") {
            engine.RefreshSession();
        } else if (verb == "wait") {
            ASSERT_TRUE(waitForFile(QDir(folder).filePath(arg), 120));
        }
        touch(QDir(folder).filePath(QString::number(++n)), result);
    }
    delete w.data();
}

}  // namespace
