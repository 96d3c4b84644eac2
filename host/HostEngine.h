#pragma once
// The stand-in host's engine: the engine interface over one SQLite database,
// with the user and company context of the signed-in user, the modules it loaded and
// the window services (rights, in-use marks, ribbons, panels, saving and closing).
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "CorvaneLib.h"
#include "HostDatabase.h"

namespace corvane {

class ModuleMain;
class HostedWindow;

class HostEngine : public CorvaneLib {
public:
    // A session that has not refreshed its row for this long is gone: its marks are free.
    static constexpr int kSessionLeaseSeconds = 120;
    // How often a running session refreshes its row (a small fraction of the lease).
    static constexpr int kSessionHeartbeatSeconds = 20;

    // The user number names no user of the database (or one taken off).
    struct UnknownUser : std::runtime_error {
        explicit UnknownUser(int userId) : std::runtime_error("unknown user " + std::to_string(userId)) {}
    };
    // Opens (creating when needed) the database file and brings its schema up to date; a
    // user the database does not know throws UnknownUser, before any session starts.
    explicit HostEngine(const QString& databasePath, int userId = 1,
                        HostDatabase::LargeCatalogues large = HostDatabase::LargeCatalogues::Load);
    ~HostEngine() override;
    // The engine over the file, or nothing after telling the user, in an error box, why
    // the file cannot be the host's database or the user is unknown.
    static std::unique_ptr<HostEngine> Open(const QString& databasePath, int userId = 1);

    corvane::DataLayer* dataLayer() override { return dl_.get(); }

    int UserID() const override { return userId_; }
    int SessionID() const override { return sessionId_; }
    int GroupID() const override { return groupId_; }
    int OwnedBusinessEntityID() const override { return ownedBusinessEntityId_; }
    int ProductID() const override { return 1; }
    int ActiveModuleID() const override { return activeModuleId_; }
    QString SoftwareVersion() const override { return "1.0.0"; }
    void SetActiveModuleID(int id) { activeModuleId_ = id; }

    // The entry object of a module, created by its identifier on first use; its set-up
    // rows are applied to the host's tables then. Nothing when the module is unknown.
    std::shared_ptr<ModuleMain> LoadModule(int moduleId, QWidget* nucleus = nullptr);
    // At a start that finds the database's stamped CFDIs due to be brought to their files by
    // this version's proof (IssuedCfdi::ProofDue), whichever version wrote it: each installed
    // module brings its own records of them (loaded now unless loaded already), then the host
    // proves the files (IssuedCfdi::BringToFiles). Before any list shows a record; what it could
    // not bring is told once to an administrator (IssuedCfdi::UnprovenToTell). Failures are
    // logged and leave the database due for the next start.
    void BringStampsToFiles();
    // Called after a window saved or deleted a record, or closed (the host's list).
    std::function<void()> RecordsChanged;

    void AddBCLToCollection(int moduleId, int id, const QString& libraryName, QWidget* window) override;
    void RemoveBCLFromCollection(QWidget* window) override;
    void ArrangeDBNewDLLVersion(int productId, const QString& fileName, const QString& dllVersion) override;
    void SetModulePermissions(QWidget* window) override;
    bool VerifyRecordUsage(QWidget* window) override;
    void LoadRibbon(CommandBars* bars, int moduleId, QVariantList& systemControls, QVariantList& quickAccessControls,
                    QVariantList& tabs, QVariantList& controls) override;
    void RefreshRibbon(CommandBars* bars, const QString& a, int moduleId, const QString& b, QVariantList& tabs) override;
    void TriggerNucleusForm(QWidget* window, QWidget* nucleus) override;

    bool Save(QWidget* window) override;
    int exitform(QWidget* window) override;
    bool SaveAndClose(QWidget* window) override;
    bool SaveAndNew(QWidget* window) override;
    void Delete(QWidget* window) override;
    void NewInstanceOfThisModule(QWidget* window) override;
    QString PrintDoc(QWidget* window, int mode) override;
    // The one save path of a window: every loaded panel, the record's own panel first,
    // in one transaction. When a panel refuses or the database fails, everything is
    // rolled back, the window and its panels are put back as they were, the user is
    // told why, and the answer is false.
    bool SaveWindow(QWidget* window);
    // Writes this session's heartbeat; the engine's timer calls it while the event loop runs.
    void RefreshSession();
    // An administrator frees the in-use mark that session `session` holds on a record of a
    // marked table; the record's version moves on, so the window that held the mark can no
    // longer save over it. False, after telling the user, when this user is no
    // administrator, the table has no marks or that session no longer holds the record.
    bool ReleaseRecord(const QString& table, const QString& key, int id, int session);
    // Who holds the record's mark ("en uso por …"), when it keeps this session from
    // editing the record, with the holding session in `session`; empty (and 0) when the
    // record is free.
    QString RecordHolder(const QString& table, const QString& key, int id, int* session = nullptr);
    // True when every mandatory extra field of the module's stored record has a value.

    // Records (HostRecords.cpp): what a window, the host's list or a record window of the host
    // does to a stored record, checked against its mark and version under the write lock.
    // Marks the record deleted in one transaction, moving its version on and clearing its
    // mark; empty when it did, else why not, naming the record as `name` ("El registro 7").
    // With a window, a record saved, released or deleted since the window read it stays.
    QString DeleteRecord(const QString& table, const QString& key, int id, const HostedWindow* window = nullptr,
                         const QString& name = QStringLiteral("El registro"));
    // Why DeleteRecord would not delete the record now (held by another session, deleted,
    // saved since the window read it, stamped, the issuing company, open in a window of this
    // session other than `window`), or empty. Told before the delete's question, which no
    // answer would change; DeleteRecord asks it again.
    QString DeleteRefusal(const QString& table, const QString& key, int id, const HostedWindow* window = nullptr,
                          const QString& name = QStringLiteral("El registro"));
    // Inside a record window's save transaction: why the window may not write its record,
    // empty when it may.
    QString WriteRefusal(HostedWindow& window) { return saveRefusal(window); }
    // Inside the save's transaction, once the window's record (window.ID) is written: the
    // version it has now (none for a record without versions), and a new record takes this
    // session's mark.
    std::optional<qint64> RecordWritten(HostedWindow& window);
    // Frees the record's mark when this session holds it (its window closed or became a copy).
    void ReleaseOwnMark(const QString& table, const QString& key, int id);

    // Windows the modules registered as open.
    struct OpenWindow { int moduleId; int id; QString library; QPointer<QWidget> window; };
    QList<OpenWindow> OpenWindows() const { return windows_; }

private:
    void recordsChanged() { if (RecordsChanged) RecordsChanged(); }
    // Sessions (HostSessions.cpp): this engine's row of engSession, the marks it holds.
    void openSession();
    void closeSession();
    // Inserts this session's row (under sessionId_ once it has one), stamped now.
    void writeSessionRow();
    bool sessionAlive(int sessionId);
    // A mark (user, session) that keeps this session from writing the record.
    bool heldElsewhere(const Variant& holder, const Variant& session);
    // How the mark's holder is named to the user: "en uso por …", "abierto en otra sesión de …".
    QString holderText(const Variant& holder);
    // Inside a save's transaction: why the window may not write its record, empty when it may.
    QString saveRefusal(HostedWindow& w);
    // Whether the window's record is a stamped document or a stamped document's waybill.
    bool stampedRecord(const HostedWindow& w);
    // Inside the save's transaction, after the panels wrote: the version the record has now
    // (a new record's first one, 0, included); none for a record without versions.
    std::optional<qint64> nextVersion(HostedWindow& w);
    QStringList markedTables();
    void releaseMarksOf(int sessionId);
    // A window of this session, other than `except`, that has the record open; none when no
    // window has it.
    HostedWindow* windowWithRecord(const QString& table, int id, const HostedWindow* except);

    std::unique_ptr<corvane::DataLayer> dl_;
    int userId_;
    int sessionId_ = 0;
    int groupId_ = 0;
    int ownedBusinessEntityId_ = 0;
    int activeModuleId_ = 0;
    QList<OpenWindow> windows_;
    // Every window that took a record through VerifyRecordUsage (a module's, a record window
    // of the host), until it lets it go (RemoveBCLFromCollection); the record it has is read
    // from the window, as a new record's window gets its ID at its first save.
    QList<QPointer<QWidget>> recordWindows_;
    QMap<int, std::shared_ptr<ModuleMain>> modules_;
    QTimer heartbeat_;
};

// The document a record of the table is or belongs to (a document, a waybill's related
// one); 0 for any other record.
int32_t DocumentOfRecord(DataLayer& dl, const QString& table, int id);

}  // namespace corvane
