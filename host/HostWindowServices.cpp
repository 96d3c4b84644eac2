// The host engine's services to a module's document window: rights, the in-use
// mark, the ribbon, and saving, deleting and opening records.
#include <QApplication>
#include <algorithm>

#include "BoxService.h"
#include "CommandBars.h"
#include "HostEngine.h"
#include "HostedWindow.h"
#include "ModuleMain.h"
#include "RibbonBuilder.h"
#include "UnboundGrid.h"

namespace corvane {

namespace {

HostedWindow* hosted(QWidget* window) { return dynamic_cast<HostedWindow*>(window); }

}  // namespace

void HostEngine::SetModulePermissions(QWidget* window) {
    HostedWindow* w = hosted(window);
    if (!w) return;
    w->AllowAdd = w->AllowEdit = w->AllowDelete = true;
    if (groupId_ == 1) return;  // administrators may do everything
    RecordsetPtr rs = dl_->GetRecordset(
        "SELECT AllowAdd, AllowEdit, AllowDelete FROM engSecurityModule WHERE ModuleID=? AND GroupID=? AND "
        "BusinessEntityID=?",
        true, {Variant(int32_t(w->ModuleID)), Variant(int32_t(groupId_)), Variant(int32_t(ownedBusinessEntityId_))});
    // A group without a row for the module is not restricted.
    if (!rs->Eof()) {
        auto allowed = [&](const char* column) {
            const Variant v = rs->Value(column);
            return !v.isNull() && v.toBool();
        };
        w->AllowAdd = allowed("AllowAdd");
        w->AllowEdit = allowed("AllowEdit");
        w->AllowDelete = allowed("AllowDelete");
    }
    dl_->Dispose(rs);
}

void HostEngine::LoadRibbon(CommandBars* bars, int moduleId, QVariantList& systemControls,
                            QVariantList& quickAccessControls, QVariantList& tabs, QVariantList& controls) {
    // A module's window may open before the host ever loaded the module (the location
    // catalogue, opened from a waybill's location dialog): its set-up rows, which hold
    // its ribbon, go in first.
    if (!modules_.contains(moduleId)) LoadModule(moduleId);
    BuildRibbon(*dl_, bars, ProductID(), moduleId, systemControls, quickAccessControls, tabs, controls);
}

void HostEngine::RefreshRibbon(CommandBars* bars, const QString&, int, const QString&, QVariantList&) {
    if (bars) bars->RequestUpdate();
}

void HostEngine::TriggerNucleusForm(QWidget*, QWidget* nucleus) {
    if (nucleus) {
        nucleus->raise();
        nucleus->activateWindow();
    }
    recordsChanged();
}

bool HostEngine::SaveWindow(QWidget* window) {
    HostedWindow* w = hosted(window);
    if (!w) return false;
    // A value typed in a grid and not yet committed is stored with the rest; one that the
    // grid's owner refuses stops the save, as any value the record cannot hold (the grid
    // said why).
    if (!CommitGridEdits(window)) return false;
    // The panel that owns the record's row (Tag 1) has its key before the others need it.
    QList<HostedPanel*> panels = w->Panels();
    std::stable_sort(panels.begin(), panels.end(), [](HostedPanel* a, HostedPanel* b) {
        auto rank = [](HostedPanel* p) { return p->Tag() == 1 ? -1 : p->Tag(); };
        return rank(a) < rank(b);
    });
    // A window that may only read its record has nothing to store; what was typed in it
    // anyway is refused below, and nothing is written. A stamped document's boxes are
    // locked: unchanged, it is not written again and its version stays. Nor is a stored
    // record whose panels show it as read or last saved: nothing is written and its version
    // stays, so another session's later save is not refused for nothing. A copy not yet
    // saved is a new record, and its first save writes it.
    const bool unchanged =
        std::none_of(panels.begin(), panels.end(), [](HostedPanel* p) { return p->DataLoaded() && p->DataHasChanged(); });
    if (unchanged && (w->ReadOnlyRecord() || w->RecordLocked() || (w->ID > 0 && w->CopyOfID <= 0))) return true;
    const qsizetype boxesBefore = Boxes::Shown().size();
    // A value typed that the record cannot hold stops the save before anything is written.
    for (HostedPanel* p : panels)
        if (p->DataLoaded() && !p->TakeTypedValues()) {
            if (Boxes::Shown().size() == boxesBefore)
                Boxes::MsgBox("No se pudo guardar el registro.", vb::Exclamation, w->ModuleName);
            return false;
        }
    // A save that is rolled back must leave the window naming the record it named
    // before (a panel sets the new key before the rows are undone) and its panels
    // still counting their edits as unsaved.
    const SaveMark mark = w->MarkBeforeSave();
    std::optional<qint64> version;
    try {
        TransactionScope tx(*dl_);
        // Whether this window may still write its record is decided under the write lock.
        const QString refusal = saveRefusal(*w);
        if (!refusal.isEmpty()) {
            tx.Rollback();
            Boxes::MsgBox(refusal, vb::Exclamation, w->ModuleName);
            return false;
        }
        bool ok = true;
        for (HostedPanel* p : panels)
            if (p->DataLoaded() && !p->SaveData()) {
                ok = false;
                break;
            }
        // A new record is this session's from its first save on, as the record it opened is.
        if (ok) version = RecordWritten(*w);
        if (ok) tx.Commit();
        else tx.Rollback();
        if (!ok) {
            w->RestoreAfterFailedSave(mark);
            // A panel that refused without saying why still leaves the user told.
            if (Boxes::Shown().size() == boxesBefore)
                Boxes::MsgBox("No se pudo guardar el registro.", vb::Exclamation, w->ModuleName);
            return false;
        }
    } catch (const std::exception& e) {
        w->RestoreAfterFailedSave(mark);
        Boxes::MsgBox("No se pudo guardar el registro: " + ErrorDescription(e), vb::Critical, w->ModuleName);
        return false;
    }
    if (version) w->HoldVersion(*version);
    w->SetCaption();
    recordsChanged();
    return true;
}

bool HostEngine::Save(QWidget* window) { return SaveWindow(window); }

int HostEngine::exitform(QWidget* window) {
    // A window that may only read its record closes without offering to save.
    if (HostedWindow* w = hosted(window); w && w->ReadOnlyRecord()) return 2;
    return CorvaneLib::exitform(window);
}

bool HostEngine::SaveAndClose(QWidget* window) {
    if (!SaveWindow(window)) return false;
    // The close request that follows finds nothing changed and closes.
    if (window) window->close();
    return true;
}

bool HostEngine::SaveAndNew(QWidget* window) {
    if (!SaveWindow(window)) return false;
    if (HostedWindow* w = hosted(window)) {
        // The window goes on to a new record: the one it held is free for other sessions, as
        // when the window closes (the mark is no change of the record: its version stays).
        if (w->ID > 0 && !w->TableName.isEmpty()) ReleaseOwnMark(w->TableName, w->PrimaryKey, w->ID);
        w->ClearForNew();
    }
    return true;
}

void HostEngine::Delete(QWidget* window) {
    HostedWindow* w = hosted(window);
    if (!w || w->ID <= 0) return;
    // A record no answer would let go (held by another session, saved since the window read
    // it, stamped, the issuing company) is refused before the question; the delete checks
    // again under the write lock.
    if (const QString refusal = DeleteRefusal(w->TableName, w->PrimaryKey, w->ID, w); !refusal.isEmpty()) {
        Boxes::MsgBox(refusal, vb::Exclamation, w->ModuleName);
        return;
    }
    if (Boxes::MsgBox("¿Desea eliminar el registro?", vb::YesNo | vb::Question, "Eliminar") != vb::Yes) return;
    if (const QString refusal = DeleteRecord(w->TableName, w->PrimaryKey, w->ID, w); !refusal.isEmpty()) {
        Boxes::MsgBox(refusal, vb::Exclamation, w->ModuleName);
        return;
    }
    // Nothing of the deleted record is left to save: the window closes without asking.
    w->AllowEdit = w->AllowDelete = false;
    window->close();
    recordsChanged();
}

void HostEngine::NewInstanceOfThisModule(QWidget* window) {
    HostedWindow* w = hosted(window);
    const int moduleId = w ? w->ModuleID : activeModuleId_;
    if (auto m = LoadModule(moduleId, w ? w->frmNucleus : nullptr)) m->OpenForm(0);
}

}  // namespace corvane
