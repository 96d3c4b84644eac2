// The host's sessions and the in-use marks of records: a mark names the user and the
// session (one running host process) that holds the record.
#include <QCoreApplication>
#include <QSysInfo>
#include <cerrno>

#include "BoxService.h"
#include "HostEngine.h"
#include "HostedWindow.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace corvane {

namespace {

// The tables whose rows windows mark in use.
const QStringList kMarkedTables{"docTransport", "cEstrava", "orgVehicle", "docDocument"};

bool processAlive(qint64 pid) {
#ifdef Q_OS_UNIX
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    return true;  // cannot tell: the session's marks stay
#endif
}

QString hostName() { return QSysInfo::machineHostName(); }

// The window's table and key, when the table really has them and the in-use column.
bool knownRecordTable(DataLayer& dl, const HostedWindow& w) {
    const QStringList cols = dl.TableColumns(w.TableName);
    return cols.contains(w.PrimaryKey, Qt::CaseInsensitive) && cols.contains("UserID", Qt::CaseInsensitive);
}

}  // namespace

QStringList HostEngine::markedTables() {
    QStringList out;
    for (const QString& t : kMarkedTables)
        if (dl_->TableColumns(t).contains("UserSessionID", Qt::CaseInsensitive)) out << t;
    return out;
}

void HostEngine::releaseMarksOf(int sessionId) {
    for (const QString& t : markedTables())
        dl_->ExecuteNonQuery("UPDATE [" + t + "] SET UserID=Null, UserSessionID=Null WHERE UserSessionID=?",
                             {Variant(int32_t(sessionId))});
}

void HostEngine::openSession() {
    TransactionScope tx(*dl_);
    // Sessions of this computer whose process is gone (a crash) left their marks behind.
    RecordsetPtr rs = dl_->GetRecordset("SELECT SessionID, ProcessID FROM engSession WHERE HostName=?", true,
                                        {Variant(hostName())});
    QList<int> gone;
    for (; !rs->Eof(); rs->MoveNext())
        if (!processAlive(static_cast<qint64>(rs->Value("ProcessID").toDouble()))) gone << rs->Value("SessionID").toLong();
    dl_->Dispose(rs);
    for (int s : gone) {
        releaseMarksOf(s);
        dl_->ExecuteNonQuery("DELETE FROM engSession WHERE SessionID=?", {Variant(int32_t(s))});
    }
    dl_->ExecuteNonQuery("INSERT INTO engSession (UserID, ProcessID, HostName, StartedOn) VALUES (?, ?, ?, GetDate())",
                         {Variant(int32_t(userId_)), Variant(double(QCoreApplication::applicationPid())),
                          Variant(hostName())});
    sessionId_ = dl_->LastInsertID();
    tx.Commit();
}

void HostEngine::closeSession() {
    if (sessionId_ <= 0) return;
    TransactionScope tx(*dl_);
    releaseMarksOf(sessionId_);
    dl_->ExecuteNonQuery("DELETE FROM engSession WHERE SessionID=?", {Variant(int32_t(sessionId_))});
    tx.Commit();
    sessionId_ = 0;
}

bool HostEngine::sessionAlive(int sessionId) {
    if (sessionId == sessionId_) return true;
    RecordsetPtr rs = dl_->GetRecordset("SELECT ProcessID, HostName FROM engSession WHERE SessionID=?", true,
                                        {Variant(int32_t(sessionId))});
    bool alive = false;
    if (!rs->Eof())
        alive = rs->Value("HostName").text() != hostName() ||
                processAlive(static_cast<qint64>(rs->Value("ProcessID").toDouble()));
    dl_->Dispose(rs);
    return alive;
}

bool HostEngine::VerifyRecordUsage(QWidget* window) {
    auto* w = dynamic_cast<HostedWindow*>(window);
    if (!w || w->ID <= 0 || !knownRecordTable(*dl_, *w)) return true;
    const QString table = "[" + w->TableName + "]", key = "[" + w->PrimaryKey + "]";
    const bool sessions = markedTables().contains(w->TableName, Qt::CaseInsensitive);
    const Variant id(int32_t(w->ID));
    Variant holder;
    bool otherSession = false;
    {
        // Read and mark under the write lock: two sessions opening the record at once do
        // not both take it. The box comes after the transaction.
        TransactionScope tx(*dl_);
        RecordsetPtr rs = dl_->GetRecordset("SELECT * FROM " + table + " WHERE " + key + "=?", true, {id});
        if (!rs->Eof()) {
            holder = rs->Value("UserID");
            const Variant session = sessions ? rs->Value("UserSessionID") : Variant::Null();
            otherSession = !session.isNull() && session.toLong() != sessionId_ && sessionAlive(session.toLong());
        }
        dl_->Dispose(rs);
        const bool free = holder.isNull() || holder.isEmpty() || (holder.toLong() == userId_ && !otherSession);
        if (free) {
            if (sessions)
                dl_->ExecuteNonQuery("UPDATE " + table + " SET UserID=?, UserSessionID=? WHERE " + key + "=?",
                                     {Variant(int32_t(userId_)), Variant(int32_t(sessionId_)), id});
            else
                dl_->ExecuteNonQuery("UPDATE " + table + " SET UserID=? WHERE " + key + "=?",
                                     {Variant(int32_t(userId_)), id});
            tx.Commit();
            return true;
        }
        tx.Commit();
    }
    const QString name = dl_->Dlookup("UserName", "engUser", "UserID=?", {holder}).text();
    const QString message = holder.toLong() == userId_
                                ? "El registro está abierto en otra sesión de " +
                                      (name.isEmpty() ? QStringLiteral("este usuario") : name) +
                                      ". Se abrirá sólo para consulta."
                                : "El registro está en uso por " + (name.isEmpty() ? QStringLiteral("otro usuario") : name) +
                                      ". Se abrirá sólo para consulta.";
    Boxes::MsgBox(message, vb::Information, w->ModuleName);
    w->AllowEdit = false;
    w->AllowDelete = false;
    return false;
}

}  // namespace corvane
