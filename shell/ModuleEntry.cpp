/*
 * Forwards the host's settings and queries to the module's context, fills in and finds module
 * windows, and drives the side pane. A new window gets the host's fields through Prepare before it
 * is shown, so its first load sees the right ID and module. FindOpen scans the context's loaded
 * windows. BCLClosed closes the current window through the module's Exit command and reads the
 * context's closed flag, which the window's close sets.
 */
#include "ModuleEntry.h"

#include <cmath>

#include "CorvaneLib.h"
#include "Twips.h"
#include "frmPanel.h"

namespace transport {

using corvane::Variant;

// The widget's address is the handle, so a handle the host passes back can be matched against each
// window.
intptr_t WindowHandle(const QWidget* w) { return reinterpret_cast<intptr_t>(w); }

void ModuleEntry::SetCorvaneLib(corvane::CorvaneLib* engine) {
    context_.SetEngine(engine);
    // Fetched from the engine only when empty, so a string set earlier through SetConnectionStr is
    // kept.
    if (context_.connectionStr.isEmpty() && engine)
        context_.connectionStr = engine->GetModuleConnectionString(ModuleID);
}

QString ModuleEntry::PrimaryKey() const { return context_.constants.primaryKey; }
QString ModuleEntry::TableName() const { return context_.constants.tableName; }
QString ModuleEntry::QuerySummary() const { return context_.constants.querySummary; }
void ModuleEntry::SetAllIDs(const QString& ids) { context_.allIDs = ids; }
void ModuleEntry::SetConnectionStr(const QString& text) { context_.connectionStr = text; }
int ModuleEntry::MustRefreshList() const { return context_.mustRefreshList; }
void ModuleEntry::SetMustRefreshList(int value) { context_.mustRefreshList = value; }
int16_t ModuleEntry::NbrFormsOpened() const { return static_cast<int16_t>(context_.forms.Count()); }

void ModuleEntry::Prepare(ModuleWindow* w, int ID) const {
    w->frmNucleus = frmNucleus;
    w->OpenFromExternalModule = openFromExternal_;
    w->ID = ID;
    w->ModuleID = ModuleID;
    w->Bookmark = Bookmark;
}

void ModuleEntry::ShowCopy(ModuleWindow* w, int ID) {
    // Remembered before showing, so BCLClosed acts on this window.
    current_ = w;
    // A positive CopyOfID makes SetCaption show the new-record caption instead of the record's
    // name.
    w->CopyOfID = ID;
    Prepare(w, ID);
    // Showing runs the first load, which may open the default tab; the call below then puts the
    // copy on its general panel.
    w->show();
    w->SetCaption();
    context_.Engine()->ShowPanel(w, "ucGeneral");
}

ModuleWindow* ModuleEntry::FindOpen(int ID, intptr_t frmhWnd) const {
    for (QWidget* form : context_.forms.All()) {
        auto* w = qobject_cast<ModuleWindow*>(form);
        if (!w) continue;
        // An ID below 1 is a new record and matches no other window, so two new windows with ID 0
        // stay apart.
        const bool sameRecord = w->ID == ID && ID >= 1 && w->ModuleID == ModuleID;
        // Handle 0 means none was passed, and only the record test applies.
        const bool sameWindow = frmhWnd != 0 && WindowHandle(w) == frmhWnd;
        if (sameRecord || sameWindow) return w;
    }
    return nullptr;
}

bool ModuleEntry::BCLClosed() {
    if (!current_) ThrowObjectNotSet();
    // The flag tells about this close only: a cancelled one reports False.
    context_.closed = false;
    RunCommand(current_, "Exit");
    return context_.closed;
}

intptr_t ModuleEntry::GetPanelPane() {
    corvane::CorvaneLib* engine = context_.Engine();
    const Variant v = engine->getValue(engine->getModuleParameter(ModuleID, "ShowPanel"));
    // The parameter may come back as a number or as text; 1 or "1" turns the pane on, and any
    // other value gives handle 0.
    if (v.isNumeric() ? v.toDouble() == 1 : v.text() == "1") return WindowHandle(frmPanel::Instance(context_));
    return 0;
}

void ModuleEntry::LoadPaneData(int ID, const QString& sID) {
    frmPanel* pane = frmPanel::Instance(context_);
    pane->frmNucleus = frmNucleus;
    pane->ModuleID = ModuleID;
    pane->ID = ID;
    pane->sID = sID;
    // Param is reset on every call before LoadData.
    pane->Param = Variant();
    pane->LoadData();
}

int ModuleEntry::GetPanelHeight() { return static_cast<int>(std::lround(Twips(frmPanel::Instance(context_)->height()))); }

}  // namespace transport
