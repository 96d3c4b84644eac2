#pragma once
// Entry object of the location catalogue module: the host creates it as "Estrava.clsMain".
#include "ModuleContext.h"
#include "ModuleMain.h"

namespace estrava {

class clsMain : public corvane::ModuleMain {
public:
    clsMain();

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
    void ExecuteFunction(const QString&) override;
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1.0.0"; }
    bool BCLClosed() override { return false; }
    void SetOpenFromExternalModule(bool) override {}
    corvane::Variant AllowDeleteRecords() override { return corvane::Variant(true); }
    intptr_t GetPanelPane() override;
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return QString(); }

    // The catalogue module's own context, shared by every Estrava clsMain and never
    // by the waybill module.
    transport::ModuleContext& Context() const { return context_; }

    QString UbicacionNombre;
    int UbicacionID = 0;

private:
    transport::ModuleContext& context_;
};

}  // namespace estrava
