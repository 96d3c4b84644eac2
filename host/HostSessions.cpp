// The host's sessions and the in-use marks of records: a mark names the user and the
// session (one running host process) that holds the record. A session holds its marks on
// a lease that its heartbeat renews; the record's version stamp keeps a window that lost
// its mark (released, or expired) from saving over what was saved since.
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <cerrno>

#include "BoxService.h"
#include "Bookkeeping.h"
#include "HostEngine.h"
#include "HostedWindow.h"
#include "RowRules.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace corvane {

namespace {

// The tables whose rows windows mark in use.
const QStringList kMarkedTables{"docTransport",      "cEstrava",   "orgVehicle", "docDocument",
                                 "orgBusinessEntity", "orgContact", "orgProduct"};

bool processAlive(qint64 pid) {
#ifdef Q_OS_UNIX
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)) return false;
    // A process that ended and was not yet reaped by its parent still takes the signal:
    // its state in /proc (Z, or X while it goes) says it is dead.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;  // no /proc here: the signal's word stands
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');  // the name in parentheses may hold anything
    const char state = name >= 0 && name + 2 < line.size() ? line.at(name + 2) : 'R';
    return state != 'Z' && state != 'X';
#else
    return true;  // cannot tell: the session's marks stay
#endif
}

QString hostName() { return QSysInfo::machineHostName(); }
// Told apart from a clone of the same name by its machine identifier (/etc/machine-id and
// the like); empty where the system gives none.
QString machineId() { return QString::fromLatin1(QSysInfo::machineUniqueId()); }

// The window's table and key, when the table really has them and the in-use column.
bool knownRecordTable(DataLayer& dl, const HostedWindow& w) {
    const QStringList cols = dl.TableColumns(w.TableName);
    return cols.contains(w.PrimaryKey, Qt::CaseInsensitive) && cols.contains("UserID", Qt::CaseInsensitive);
}

bool versioned(DataLayer& dl, const QString& table) {
    return dl.TableColumns(table).contains("RowVersion", Qt::CaseInsensitive);
}

bool blank(const Variant& v) { return v.isNull() || v.isEmpty(); }

qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

const QString kReadOnlySave = QStringLiteral("El registro está abierto sólo para consulta: no se puede guardar.");
const QString kNewerVersion = QStringLiteral(
    "Otra sesión guardó o liberó este registro después de que esta ventana lo abrió. No se guardaron los cambios: "
    "cierre la ventana y vuelva a abrir el registro para ver lo guardado.");
const QString kDeletedSave = QStringLiteral(
    "Otra sesión eliminó este registro después de que esta ventana lo abrió. No se guardaron los cambios.");

bool deletedRow(Recordset& rs) { return rs.HasField("DeletedOn") && !blank(rs.Value("DeletedOn")); }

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
    RecordsetPtr rs = dl_->GetRecordset("SELECT SessionID, ProcessID FROM engSession WHERE HostName=? AND MachineID=?",
                                        true, {Variant(hostName()), Variant(machineId())});
    QList<int> gone;
    for (; !rs->Eof(); rs->MoveNext())
        if (!processAlive(static_cast<qint64>(rs->Value("ProcessID").toDouble()))) gone << rs->Value("SessionID").toLong();
    dl_->Dispose(rs);
    for (int s : gone) {
        releaseMarksOf(s);
        dl_->ExecuteNonQuery("DELETE FROM engSession WHERE SessionID=?", {Variant(int32_t(s))});
    }
    writeSessionRow();
    sessionId_ = dl_->LastInsertID();
    tx.Commit();
    // The heartbeat runs on the event loop; a process without one (a command-line run)
    // keeps its marks for one lease only.
    if (QCoreApplication::instance()) {
        heartbeat_.setTimerType(Qt::VeryCoarseTimer);
        heartbeat_.callOnTimeout([this] { RefreshSession(); });
        heartbeat_.start(kSessionHeartbeatSeconds * 1000);
    }
}

void HostEngine::writeSessionRow() {
    dl_->ExecuteNonQuery("INSERT INTO engSession (SessionID, UserID, ProcessID, HostName, MachineID, StartedOn, LastSeen) "
                         "VALUES (?, ?, ?, ?, ?, GetDate(), ?)",
                         {sessionId_ > 0 ? Variant(int32_t(sessionId_)) : Variant::Null(), Variant(int32_t(userId_)),
                          Variant(double(QCoreApplication::applicationPid())), Variant(hostName()),
                          Variant(machineId()), Variant(double(now()))});
}

void HostEngine::RefreshSession() {
    // Inside this process's own write transaction the refresh would wait on nothing, but
    // would be undone with it: the next beat comes soon enough.
    if (sessionId_ <= 0 || DataLayer::OpenWriteTransactions() > 0) return;
    try {
        // A row another start took for gone (and removed) is written again under the same
        // session: the marks this session still holds stay its own.
        TransactionScope tx(*dl_);
        // The session's own bookkeeping: what was kept while the data stayed as it was stays.
        if (BookkeepingWrite(*dl_, "UPDATE engSession SET LastSeen=? WHERE SessionID=?",
                             {Variant(double(now())), Variant(int32_t(sessionId_))}) == 0) {
            qWarning("HostEngine: la sesión %d ya no estaba registrada; se registra de nuevo", sessionId_);
            writeSessionRow();
        }
        tx.Commit();
    } catch (const std::exception& e) {
        // The file is busy: the next beat tries again, well within the lease.
        qWarning("HostEngine: la sesión no se renovó: %s", e.what());
    }
}

void HostEngine::closeSession() {
    heartbeat_.stop();
    if (sessionId_ <= 0) return;
    TransactionScope tx(*dl_);
    releaseMarksOf(sessionId_);
    dl_->ExecuteNonQuery("DELETE FROM engSession WHERE SessionID=?", {Variant(int32_t(sessionId_))});
    tx.Commit();
    sessionId_ = 0;
}

bool HostEngine::sessionAlive(int sessionId) {
    if (sessionId == sessionId_) return true;
    RecordsetPtr rs = dl_->GetRecordset("SELECT ProcessID, HostName, MachineID, LastSeen FROM engSession WHERE SessionID=?", true,
                                        {Variant(int32_t(sessionId))});
    bool alive = false;
    if (!rs->Eof()) {
        const Variant seen = rs->Value("LastSeen");
        const bool leased = !blank(seen) && now() - static_cast<qint64>(seen.toDouble()) <= kSessionLeaseSeconds;
        const bool thisComputer = rs->Value("HostName").text() == hostName() && rs->Value("MachineID").text() == machineId();
        alive = leased && (!thisComputer || processAlive(static_cast<qint64>(rs->Value("ProcessID").toDouble())));
    }
    dl_->Dispose(rs);
    return alive;
}

bool HostEngine::heldElsewhere(const Variant& holder, const Variant& session) {
    if (blank(holder)) return false;
    // A mark without a session (a table without sessions) is this user's or another's.
    if (blank(session)) return holder.toLong() != userId_;
    return session.toLong() != sessionId_ && sessionAlive(session.toLong());
}

QString HostEngine::holderText(const Variant& holder) {
    const QString name = dl_->Dlookup("UserName", "engUser", "UserID=?", {holder}).text();
    return holder.toLong() == userId_
               ? "abierto en otra sesión de " + (name.isEmpty() ? QStringLiteral("este usuario") : name)
               : "en uso por " + (name.isEmpty() ? QStringLiteral("otro usuario") : name);
}

bool HostEngine::VerifyRecordUsage(QWidget* window) {
    auto* w = dynamic_cast<HostedWindow*>(window);
    // Known from now on as a window of this session, whatever record it comes to have: a
    // delete of that record waits until it closes.
    if (w && !recordWindows_.contains(window)) recordWindows_ << window;
    if (!w || w->ID <= 0 || !knownRecordTable(*dl_, *w)) return true;
    const QString table = "[" + w->TableName + "]", key = "[" + w->PrimaryKey + "]";
    const bool sessions = markedTables().contains(w->TableName, Qt::CaseInsensitive);
    const bool stamped = sessions && versioned(*dl_, w->TableName);
    const Variant id(int32_t(w->ID));
    // A stamped document says what its CFDI says: every session only reads it, and none
    // holds it from the others.
    if (w->TableName.compare("docDocument", Qt::CaseInsensitive) == 0 && DocumentStamped(*dl_, w->ID)) {
        w->AllowEdit = false;
        w->AllowDelete = false;
        return false;
    }
    Variant holder;
    bool busy = false, deleted = false;
    try {
        // Read and mark under the write lock: two sessions opening the record at once do
        // not both take it. The box comes after the transaction.
        TransactionScope tx(*dl_);
        RecordsetPtr rs = dl_->GetRecordset("SELECT * FROM " + table + " WHERE " + key + "=?", true, {id});
        Variant session;
        qint64 version = 0;
        if (!rs->Eof()) {
            holder = rs->Value("UserID");
            if (sessions) session = rs->Value("UserSessionID");
            if (stamped) version = static_cast<qint64>(rs->Value("RowVersion").toDouble());
            deleted = deletedRow(*rs);
        }
        dl_->Dispose(rs);
        // A deleted record (opened from a list read before the delete) is only shown.
        busy = !deleted && heldElsewhere(holder, session);
        if (!busy && !deleted) {
            // Taking over the mark of a session that is gone moves the version on: that
            // session's window, should it ever save, cannot write over this one's work.
            const bool takeOver = stamped && !blank(session) && session.toLong() != sessionId_;
            if (takeOver) ++version;
            if (sessions)
                dl_->ExecuteNonQuery("UPDATE " + table + " SET UserID=?, UserSessionID=?" +
                                         (takeOver ? ", RowVersion=RowVersion+1" : "") + " WHERE " + key + "=?",
                                     {Variant(int32_t(userId_)), Variant(int32_t(sessionId_)), id});
            else
                dl_->ExecuteNonQuery("UPDATE " + table + " SET UserID=? WHERE " + key + "=?",
                                     {Variant(int32_t(userId_)), id});
        }
        if (stamped) w->HoldVersion(version);
        tx.Commit();
    } catch (const BusyError&) {
        // Another process kept the file past the wait: without its mark and its version
        // the window could save over another session's work, so it only reads.
        Boxes::MsgBox("La base de datos está ocupada por otro proceso y no se pudo marcar el registro como en uso. "
                      "Se abrirá sólo para consulta: ciérrelo y vuelva a abrirlo en unos momentos para modificarlo.",
                      vb::Information, w->ModuleName);
        w->AllowEdit = false;
        w->AllowDelete = false;
        return false;
    }
    if (!busy && !deleted) return true;
    Boxes::MsgBox(deleted ? QStringLiteral("El registro fue eliminado. Se abrirá sólo para consulta.")
                          : "El registro está " + holderText(holder) + ". Se abrirá sólo para consulta.",
                  vb::Information, w->ModuleName);
    w->AllowEdit = false;
    w->AllowDelete = false;
    return false;
}

QString HostEngine::saveRefusal(HostedWindow& w) {
    if (w.ReadOnlyRecord()) return kReadOnlySave;
    if (w.ID <= 0 || !knownRecordTable(*dl_, w) || !markedTables().contains(w.TableName, Qt::CaseInsensitive) ||
        !versioned(*dl_, w.TableName))
        return QString();
    RecordsetPtr rs = dl_->GetRecordset("SELECT * FROM [" + w.TableName + "] WHERE [" + w.PrimaryKey + "]=?", true,
                                        {Variant(int32_t(w.ID))});
    QString refusal;
    if (!rs->Eof()) {
        const Variant holder = rs->Value("UserID");
        if (deletedRow(*rs))
            refusal = kDeletedSave;
        else if (heldElsewhere(holder, rs->Value("UserSessionID")))
            refusal = "El registro está " + holderText(holder) + ". No se guardaron los cambios.";
        else if (w.VersionOfID == w.ID && static_cast<qint64>(rs->Value("RowVersion").toDouble()) != w.LoadedVersion)
            refusal = kNewerVersion;
    }
    dl_->Dispose(rs);
    // The window may write: its record is claimed for the transaction, its version moved on
    // once, and every statement of the save may write it and its parts. A stamped record is
    // not written (what its window may still store lies elsewhere): its version stays.
    if (refusal.isEmpty() && !stampedRecord(w))
        ClaimRow(*dl_, w.TableName, w.ID, w.HeldVersion());
    return refusal;
}

bool HostEngine::stampedRecord(const HostedWindow& w) {
    return DocumentStamped(*dl_, DocumentOfRecord(*dl_, w.TableName, w.ID));
}

int32_t DocumentOfRecord(DataLayer& dl, const QString& table, int id) {
    if (table.compare("docDocument", Qt::CaseInsensitive) == 0) return id;
    if (table.compare("docTransport", Qt::CaseInsensitive) == 0)
        return dl.Dlookup("DocumentID", "docTransport", "TransportID=?", {Variant(int32_t(id))}).text().toInt();
    return 0;
}

std::optional<qint64> HostEngine::nextVersion(HostedWindow& w) {
    if (w.ID <= 0 || !knownRecordTable(*dl_, w) || !versioned(*dl_, w.TableName) ||
        RowRules::VersionedKey(w.TableName).isEmpty())
        return std::nullopt;
    // Claimed before the panels wrote, or added by them: the version it has now.
    if (stampedRecord(w)) return StoredVersion(*dl_, w.TableName, w.ID);
    return ClaimRow(*dl_, w.TableName, w.ID);
}

QString HostEngine::RecordHolder(const QString& table, const QString& key, int id, int* session) {
    if (session) *session = 0;
    if (!markedTables().contains(table, Qt::CaseInsensitive) ||
        !dl_->TableColumns(table).contains(key, Qt::CaseInsensitive))
        return QString();
    RecordsetPtr rs = dl_->GetRecordset("SELECT UserID, UserSessionID FROM [" + table + "] WHERE [" + key + "]=?", true,
                                        {Variant(int32_t(id))});
    QString held;
    if (!rs->Eof()) {
        const Variant holder = rs->Value("UserID");
        if (heldElsewhere(holder, rs->Value("UserSessionID"))) {
            held = holderText(holder);
            if (session) *session = rs->Value("UserSessionID").toLong();
        }
    }
    dl_->Dispose(rs);
    return held;
}

bool HostEngine::ReleaseRecord(const QString& table, const QString& key, int id, int session) {
    if (groupId_ != 1) {
        Boxes::MsgBox("Sólo un administrador puede liberar un registro en uso.", vb::Exclamation, "Liberar registro");
        return false;
    }
    if (!markedTables().contains(table, Qt::CaseInsensitive) || !versioned(*dl_, table) ||
        !dl_->TableColumns(table).contains(key, Qt::CaseInsensitive)) {
        Boxes::MsgBox("Los registros de este módulo no se marcan en uso.", vb::Exclamation, "Liberar registro");
        return false;
    }
    // The mark checked and cleared in one statement of one transaction: a mark another
    // session took since the question was asked stays.
    bool released = false;
    {
        TransactionScope tx(*dl_);
        released = dl_->ExecuteNonQuery("UPDATE [" + table +
                                            "] SET UserID=Null, UserSessionID=Null, RowVersion=RowVersion+1 WHERE [" +
                                            key + "]=? AND UserSessionID=?",
                                        {Variant(int32_t(id)), Variant(int32_t(session))}) > 0;
        tx.Commit();
    }
    if (!released)
        Boxes::MsgBox("El registro " + QString::number(id) +
                          " ya no está en uso por la sesión por la que se preguntó: no se liberó.",
                      vb::Information, "Liberar registro");
    return released;
}

}  // namespace corvane
