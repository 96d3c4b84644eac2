#pragma once
// The part of a module's entry object that every module has alike: the engine and
// the host's settings go into the module's context, the side pane, and the close of
// the current window through the module's "Exit" command. A module adds how it opens
// its window and what else the host asks of it.
#include <QPointer>

#include "ModuleContext.h"
#include "ModuleMain.h"
#include "ModuleWindow.h"

namespace transport {

// A window's handle as the host passes it back (frmhWnd, the side pane).
intptr_t WindowHandle(const QWidget* w);

class ModuleEntry : public corvane::ModuleMain {
public:
    explicit ModuleEntry(ModuleContext& context) : context_(context) {}

    void SetCorvaneLib(corvane::CorvaneLib* engine) override;
    QString PrimaryKey() const override;
    QString TableName() const override;
    QString QuerySummary() const override;
    void SetAllIDs(const QString& ids) override;
    void SetConnectionStr(const QString& text) override;
    int MustRefreshList() const override;
    void SetMustRefreshList(int value) override;
    int16_t NbrFormsOpened() const override;
    // A command of the host's list, without a window.
    void ExecuteFunction(const QString& FunctionName) override { RunCommand(nullptr, FunctionName); }
    // Closes the current window; true only when this close went through.
    bool BCLClosed() override;
    void SetOpenFromExternalModule(bool value) override { openFromExternal_ = value; }
    intptr_t GetPanelPane() override;
    void LoadPaneData(int ID, const QString& sID) override;
    int GetPanelHeight() override;

    // The plug-in's context, shared by every entry object and window of the module.
    ModuleContext& Context() const { return context_; }

protected:
    // Runs one of the module's commands by name; without a window for a list command.
    virtual void RunCommand(ModuleWindow* window, const QString& name) = 0;
    // Hands a new window the host's fields.
    void Prepare(ModuleWindow* w, int ID) const;
    // Shows a new window on an unsaved copy of the record ID, on its general panel.
    void ShowCopy(ModuleWindow* w, int ID);
    // The module's loaded window that shows this record of this module, or that has
    // this handle; none when there is no such window.
    ModuleWindow* FindOpen(int ID, intptr_t frmhWnd) const;

    // The window this instance last created or found.
    QPointer<ModuleWindow> current_;

private:
    ModuleContext& context_;
    bool openFromExternal_ = false;
};

}  // namespace transport
