/*
 * Declares the module's entry class, which the host reaches only through the ModuleMain interface.
 * It also declares the module-wide state, which Module() returns one instance of. The window
 * settings the host passes, such as the external-open flag, are stored on clsMain and copied into
 * each window it opens.
 */
#pragma once
// Entry object of the Transport module: the host creates it as "Transport.clsMain".
#include "ModuleMain.h"

namespace transport {

class clsMain : public corvane::ModuleMain {
public:
    clsMain();
    void SetCorvaneLib(corvane::CorvaneLib* engine) override;
    QString PrimaryKey() const override { return "TransportID"; }
    QString TableName() const override { return "docTransport"; }
    QString QuerySummary() const override { return "vwQELDocTransportList"; }
    void SetAllIDs(const QString& ids) override;
    void SetConnectionStr(const QString& text) override;
    // By default no tab is preselected, the call returns at once, and frmhWnd 0 means only the
    // record ID is used to find an open window.
    void OpenForm(int ID, const corvane::Variant& DefaultTab = corvane::Variant(), bool Modal = false,
                  intptr_t frmhWnd = 0) override;
    int MustRefreshList() const override;
    void SetMustRefreshList(int value) override;
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString& functionName) override;
    void OpenNewFormBasedOn(int ID) override;
    QString DLLVersion() const override { return "1.1.2"; }
    bool BCLClosed() override { return false; }
    // Only stored here. prepare copies it into every window opened afterwards, so windows that are
    // already open keep their earlier value.
    void SetOpenFromExternalModule(bool value) override { openFromExternal_ = value; }
    corvane::Variant AllowDeleteRecords() override { return corvane::Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return QString(); }

private:
    bool openFromExternal_ = false;
};

// Library-wide state shared by every clsMain and window of the module (the engine
// itself is kept by ModuleEngine).
struct ModuleState {
    // The IDs text handed over by the host, kept as given.
    QString allIDs;
    QString connectionStr;
    // A nonzero value tells the host its record list must be reread. InitModuleConstants resets it
    // to 0.
    int mustRefreshList = 0;
    // Reports whether the last requested close of a window went through.
    bool closed = false;
};
ModuleState& Module();

}  // namespace transport
