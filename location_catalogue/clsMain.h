#pragma once
// Entry object of the location catalogue module: the host creates it as
// "Estrava.clsMain", and the waybill's location editor creates it to add or edit one
// catalogue location in a modal window and read the saved location's UbicacionID back.
#include <QPointer>

#include "EstravaModule.h"
#include "ModuleMain.h"

namespace estrava {

class frmMain;

class clsMain : public corvane::ModuleMain {
public:
    clsMain();

    // Bookmark, frmNucleus and ModuleID are the base's fields.
    // The ID of the last window OpenForm created, taken when its Show returned.
    int32_t UbicacionID = 0;
    // The proposed name of a new location, put into a new window's name box.
    QString UbicacionNombre;

    void SetCorvaneLib(corvane::CorvaneLib* engine) override;
    QString PrimaryKey() const override;
    QString TableName() const override;
    QString QuerySummary() const override;
    void SetAllIDs(const QString& ids) override;
    void SetConnectionStr(const QString& text) override;
    // No error trap: a failure on the way goes back to the caller.
    void OpenForm(int ID, const corvane::Variant& DefaultTab = corvane::Variant(), bool Modal = false,
                  intptr_t frmhWnd = 0) override;
    int MustRefreshList() const override;
    void SetMustRefreshList(int value) override;
    int16_t NbrFormsOpened() const override;
    void ExecuteFunction(const QString& FunctionName) override;
    void OpenNewFormBasedOn(int ID) override;
    QString DLLVersion() const override { return VersionText(); }
    // Closes the window last opened or found; true only when this close went through.
    bool BCLClosed() override;
    void SetOpenFromExternalModule(bool value) override { openFromExternal_ = value; }
    corvane::Variant AllowDeleteRecords() override;
    intptr_t GetPanelPane() override;
    void LoadPaneData(int ID, const QString& sID) override;
    int GetPanelHeight() override;
    QString AffectDB(int16_t i) override;

    // "UbicacionID" and "UbicacionNombre", read by name after a modal OpenForm.
    corvane::Variant Property(const QString& name) const override;
    // "UbicacionNombre", the proposed name, written by name before OpenForm.
    void SetProperty(const QString& name, const corvane::Variant& value) override;

    // The window this instance last created or found.
    frmMain* CurrentWindow() const { return current_; }
    transport::ModuleContext& Context() const { return context_; }

private:
    void prepare(frmMain* w, int ID) const;

    transport::ModuleContext& context_;
    bool openFromExternal_ = false;
    QPointer<frmMain> current_;
};

}  // namespace estrava
