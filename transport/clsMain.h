#pragma once
// Entry object of the Transport module: the host creates it as "Transport.clsMain",
// hands it the engine and the module's context, and drives the module through it.
#include <QPointer>

#include "ModuleEngine.h"
#include "ModuleMain.h"

namespace transport {

class frmMain;

class clsMain : public corvane::ModuleMain {
public:
    clsMain();

    // Members in the order of the host contract (Bookmark, frmNucleus and ModuleID are
    // the base's fields).
    void SetCorvaneLib(corvane::CorvaneLib* engine) override;
    QString PrimaryKey() const override;
    QString TableName() const override;
    QString QuerySummary() const override;
    void SetAllIDs(const QString& ids) override;
    void SetConnectionStr(const QString& text) override;
    void OpenForm(int ID, const corvane::Variant& DefaultTab = corvane::Variant(), bool Modal = false,
                  intptr_t frmhWnd = 0) override;
    int MustRefreshList() const override;
    void SetMustRefreshList(int value) override;
    int16_t NbrFormsOpened() const override;
    void ExecuteFunction(const QString& FunctionName) override;
    void OpenNewFormBasedOn(int ID) override;
    QString DLLVersion() const override;
    // Closes the current window; true only when this close went through.
    bool BCLClosed() override;
    void SetOpenFromExternalModule(bool value) override { openFromExternal_ = value; }
    corvane::Variant AllowDeleteRecords() override;
    intptr_t GetPanelPane() override;
    void LoadPaneData(int ID, const QString& sID) override;
    int GetPanelHeight() override;
    QString AffectDB(int16_t i) override;
    corvane::Variant GetFunction(const QString& FunctionName, int32_t DocumentID) override;
    void MigracionDatosv1() override;
    void MigracionDatosv2() override;

    // The window this instance last created or found.
    frmMain* CurrentWindow() const;
    // The plug-in's context, shared by every Transport clsMain and window.
    ModuleContext& Context() const { return context_; }

private:
    void prepare(frmMain* w, int ID) const;

    ModuleContext& context_;
    bool openFromExternal_ = false;
    QPointer<frmMain> current_;
};

// Transport's library-wide state (AllIDs, the constants, the closed flag, ...).
inline ModuleContext& Module() { return TransportContext(); }
// Sets the module constants and puts the list-refresh signal back to 0.
void InitModuleConstants();
// The module's title, which keys its translations and saved ribbon layout.
inline QString AppTitle() { return "Transport"; }
// Major, minor and revision joined by ".".
inline QString VersionText() { return "1.1.2"; }
// A window's handle as the host passes it back (frmhWnd, the side pane).
intptr_t WindowHandle(const QWidget* w);

}  // namespace transport
