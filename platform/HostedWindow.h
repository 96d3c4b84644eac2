#pragma once
// What the host needs of a module's document window and its panels to run the
// window commands (save, delete, close), to switch panels and to keep the rights
// and the in-use mark. The fields are the window's own public fields, which the
// engine reads and writes by name.
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "platform_export.h"

class QWidget;

namespace corvane {

class DataLayer;

class PLATFORM_EXPORT HostedPanel {
public:
    virtual ~HostedPanel();
    virtual QWidget* widget() = 0;
    // The panel's name ("ucGeneral") and its number on the window (the Tag).
    virtual QString Name();
    virtual int Tag();
    virtual bool DataLoaded() const = 0;
    virtual void LoadData() = 0;
    // Writes the panel's data; false when the save failed (the whole save is then undone).
    virtual bool SaveData() = 0;
    virtual void ClearData() = 0;
    virtual bool DataHasChanged() = 0;
    virtual bool ValidData() = 0;
    // Run before a save writes anything: hands what the user typed in the panel's boxes to
    // the record. False (the panel has told the user why) when a typed value cannot be
    // stored; the save then stops and the window keeps its changes.
    virtual bool TakeTypedValues() { return true; }
    // What the panel's SaveData changes in the panel itself (its change baseline), taken
    // before a save and put back when the save is rolled back.
    virtual QVariant MarkBeforeSave() { return QVariant(); }
    virtual void RestoreAfterFailedSave(const QVariant& /*mark*/) {}
};

// A window and its panels as they were before a save.
struct SaveMark {
    int32_t ID = 0;
    int32_t CopyOfID = 0;
    QString caption;
    QList<QVariant> panels;  // in the order of Panels()
};

class PLATFORM_EXPORT HostedWindow {
public:
    virtual ~HostedWindow();

    // The window that opened the module; none once it has closed.
    QPointer<QWidget> frmNucleus;
    int32_t ID = 0;
    int32_t CopyOfID = 0;
    int32_t ModuleID = 0;
    QString TableName;
    QString PrimaryKey;
    QString QueryPrint;
    QString ModuleName;
    bool AllowAdd = false;
    bool AllowEdit = false;
    bool AllowDelete = false;
    // The version of record VersionOfID as this window read it (the host's in-use check
    // stamps it, each save moves it on); a save over a newer stored version is refused.
    int32_t VersionOfID = 0;
    qint64 LoadedVersion = 0;
    // The version the window holds of its stored record; none for a new record (or one
    // whose version it never read).
    std::optional<qint64> HeldVersion() const {
        return ID > 0 && VersionOfID == ID ? std::optional<qint64>(LoadedVersion) : std::nullopt;
    }
    // Every write of the record by this window, the first save of a new record included
    // (whose version is 0), leaves the window holding the version it wrote: a later save
    // over what another session saved since is then refused.
    void HoldVersion(qint64 version) {
        VersionOfID = ID;
        LoadedVersion = version;
    }
    // A command's own write of the window's stored record outside the window's save (a
    // stamp writes the waybill again): in one transaction that claims the record at the
    // version the window holds, so a write over another session's save is refused (a
    // RuleError, thrown), and the window holds the version written once committed.
    // `write` returns false after saying why; nothing is then written and the window keeps
    // its version.
    bool WriteAsWindow(DataLayer& dl, const std::function<bool()>& write);

    // A stored record this window may only read (in use elsewhere, or no right to edit):
    // it has nothing to save.
    bool ReadOnlyRecord() const { return ID > 0 && !AllowEdit; }
    // A stored record whose own state forbids changing it (a stamped document): a save
    // with nothing changed writes nothing and leaves its version.
    virtual bool RecordLocked() const { return false; }

    virtual QWidget* widget() = 0;
    // The panels in the window's control order.
    virtual QList<HostedPanel*> Panels() = 0;
    // Clears the window for a new record (the window's ClearData).
    virtual void ClearForNew() = 0;
    virtual void SetCaption() {}
    // The engine has just brought this panel into view.
    virtual void PanelShown(HostedPanel*) {}
    // Before a save the host takes the window's record identifier, copy mark, caption
    // and each panel's mark; when the save is rolled back it puts them back, so the
    // window names the record it named before and asks again about unsaved changes.
    virtual SaveMark MarkBeforeSave();
    virtual void RestoreAfterFailedSave(const SaveMark& mark);
};

}  // namespace corvane
