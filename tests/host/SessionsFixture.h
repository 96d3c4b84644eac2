#pragma once
// Several host sessions on one database file, for the tests of in-use marks and versions:
// the administrator's session (user 1) in the test itself and other sessions as children
// of the test binary (SessionChild.DISABLED_RunsItsSteps), each a host engine of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "BoxService.h"
#include "HostEngine.h"
#include "ModuleMain.h"
#include "ModuleWindow.h"
#include "TestDatabase.h"

namespace corvane::test {

inline constexpr const char* kDb = "CORVANE_SESSIONS_DB";
inline constexpr const char* kDir = "CORVANE_SESSIONS_DIR";
inline constexpr const char* kUser = "CORVANE_SESSIONS_USER";
inline constexpr const char* kModule = "CORVANE_SESSIONS_MODULE";
inline constexpr const char* kRecord = "CORVANE_SESSIONS_RECORD";
inline constexpr const char* kSteps = "CORVANE_SESSIONS_STEPS";

// A module's records and the text box of its general panel that names one.
struct ModuleCase {
    int moduleId;
    const char* table;
    const char* key;
    const char* column;
};
inline const ModuleCase kTransport{1, "docTransport", "TransportID", "TransportDescription"};
inline const ModuleCase kEstrava{2, "cEstrava", "UbicacionID", "UbicacionNombre"};

inline const ModuleCase& moduleCase(int moduleId) { return moduleId == kEstrava.moduleId ? kEstrava : kTransport; }

inline transport::ModuleWindow* openWindow(HostEngine& engine, int moduleId, int id) {
    auto m = engine.LoadModule(moduleId);
    if (!m) return nullptr;
    m->OpenForm(id);
    QCoreApplication::processEvents();
    const QList<HostEngine::OpenWindow> open = engine.OpenWindows();
    auto* w = open.isEmpty() ? nullptr : dynamic_cast<transport::ModuleWindow*>(open.last().window.data());
    if (w) engine.ShowPanel(w, "ucGeneral");  // where the record's name is edited
    return w;
}

inline QLineEdit* nameBox(QWidget* window, const ModuleCase& m) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (box->property("DataField").toString() == m.column) return box;
    return nullptr;
}

// Whole or not at all: the other process may read the file as soon as it exists, so it
// is written under another name and then renamed.
inline void touch(const QString& file, const QByteArray& content = {}) {
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(content);
        f.commit();
    }
}

// Waits for a file, letting this process's events (its heartbeat) run meanwhile.
inline bool waitForFile(const QString& file, int seconds = 90) {
    const qint64 until = QDateTime::currentMSecsSinceEpoch() + seconds * 1000;
    while (!QFile::exists(file)) {
        if (QDateTime::currentMSecsSinceEpoch() > until) return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

inline QString readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline const QString kReadOnlyBox = "El registro está en uso por Capturista. Se abrirá sólo para consulta.";
inline const QString kNewerVersion =
    "Otra sesión guardó o liberó este registro después de que esta ventana lo abrió. No se guardaron los cambios: "
    "cierre la ventana y vuelva a abrir el registro para ver lo guardado.";

// The parent's side: the administrator's session (user 1) and other sessions run as
// children of this test binary, each a host engine of its own on the same file.
class TwoSessions : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsEmpty(kDb)) GTEST_SKIP() << "a child of these tests";
        EnsureApplication();
        UsePluginsFromBuild();
        Boxes::Reset();
        path = dir.filePath("varios.sqlite");
        engine = std::make_unique<HostEngine>(path, 1, HostDatabase::LargeCatalogues::LeaveOut);
        sql("INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Capturistas')");
        sql("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Capturista', 2)");
    }
    void TearDown() override {
        for (auto& c : children) {
            if (c->state() != QProcess::NotRunning) c->kill();
            c->waitForFinished();
        }
        for (const HostEngine::OpenWindow& w : engine ? engine->OpenWindows() : QList<HostEngine::OpenWindow>())
            delete w.window.data();
        engine.reset();
    }

    void sql(const QString& s, const Params& p = {}) { FixtureSql(*engine->dataLayer(), s, p); }
    QString stored(const ModuleCase& m, int id) {
        return engine->dataLayer()->Dlookup(m.column, m.table, QString(m.key) + "=?", {Variant(int32_t(id))}).text();
    }
    // A stored record named by text, saved and closed by this session.
    int storeRecord(const ModuleCase& m, const QString& text) {
        QPointer<transport::ModuleWindow> w = openWindow(*engine, m.moduleId, 0);
        if (!w || !nameBox(w, m)) return 0;
        nameBox(w, m)->setText(text);
        if (!engine->Save(w)) return 0;
        const int id = w->ID;
        w->close();
        delete w.data();
        return id;
    }
    // Another session, of user 2 unless told, running the steps (separated by ";"):
    // open, edit:<text>, street:<text> and addressname:<text> (in the window's address
    // editor), save (save:yes answers yes to its question), beat (its heartbeat), wait:<file>,
    // limit:<bytes> (its file-size limit from then on, 0 for none). Step n done leaves the
    // file "<n>" in its folder, holding "ok|<box>" or "refused|<box>" after a save.
    QProcess* startSession(const QString& name, const ModuleCase& m, int id, const QString& steps, int user = 2) {
        QDir(dir.path()).mkpath(name);
        children.push_back(StartChildTest("SessionChild.DISABLED_RunsItsSteps",
                                          {{kDb, path},
                                           {kDir, dir.filePath(name)},
                                           {kUser, QString::number(user)},
                                           {kModule, QString::number(m.moduleId)},
                                           {kRecord, QString::number(id)},
                                           {kSteps, steps}}));
        return children.back().get();
    }
    QString file(const QString& session, const QString& name) { return dir.filePath(session + "/" + name); }
    // Waits for a session's step; its output tells why when it never comes.
    bool stepDone(QProcess* child, const QString& session, int step) {
        const bool done = waitForFile(file(session, QString::number(step)));
        if (!done) ADD_FAILURE() << "step " << step << " of " << session.toStdString() << ": "
                                 << child->readAll().toStdString();
        return done;
    }
    // The session that marks the record, 0 for none.
    int sessionOf(const ModuleCase& m, int id) {
        const Variant s = engine->dataLayer()->Dlookup("UserSessionID", m.table, QString(m.key) + "=?", {Variant(int32_t(id))});
        return s.isNull() ? 0 : s.toLong();
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<HostEngine> engine;
    std::vector<std::unique_ptr<QProcess>> children;
};

}  // namespace corvane::test
