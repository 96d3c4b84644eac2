#pragma once
// The window a module edits one record in: a ribbon that the engine builds from the
// module's ribbon rows, and the module's panels, of which the engine shows one at a
// time. Written once for every module: it routes ribbon commands to the module's
// dispatcher, keeps the ribbon's states current (load, panel switch, command, save,
// activation), saves and closes on Ctrl+Enter, closes on Esc, and on closing saves on
// request, releases the record's in-use mark and keeps the ribbon's layout. A module
// makes its panels and fills in the hooks below.
#include <QVariantList>
#include <exception>

#include "CommandBars.h"
#include "DocumentWindow.h"
#include "Variant.h"

namespace transport {

class ucSummary;

class ModuleWindow : public DocumentWindow {
    Q_OBJECT
public:
    ~ModuleWindow() override;

    // Ribbon collections the engine fills when it builds the ribbon.
    QVariantList RibbonSystemControls;
    QVariantList RibbonQuickAccessControls;
    QVariantList engRibbonTabs;
    QVariantList engRibbonControls;

    corvane::CommandBars* CommandBars = nullptr;
    // The list view of the module's records (Tag 0); the module makes it.
    transport::ucSummary* ucSummary = nullptr;

    corvane::CommandBars* RibbonBar() { return CommandBars->RibbonBar(); }
    // The caption: the record's name after the module's prefix, or the new record's.
    void SetCaption() override;
    // Clears the window for a new record.
    virtual corvane::Variant ClearData() = 0;

    // HostedWindow / DocumentWindow
    void ClearForNew() override { ClearData(); }
    void PanelShown(corvane::HostedPanel* panel) override;
    QString QuerySummary() const override;
    void RefreshRibbon() override;

    bool Loaded() const { return loaded_; }
    // The command name of a ribbon control's parameter text; empty when none.
    QString CommandOf(const QString& parameter) const;
    // Runs the close request and, when it goes on, closes; a failure of the request
    // goes to the caller. True when the window closed.
    bool CloseWindow();

signals:
    // The window has gone through its close and is about to go; its ID is final.
    void Closing();

protected:
    explicit ModuleWindow(ModuleContext& context, QWidget* parent = nullptr);

    // Where the module puts its panels.
    QWidget* Client() const { return client_; }

    // ---- the module's hooks
    // Runs one of the module's commands by name.
    virtual void RunCommand(const QString& name) = 0;
    // The column of the module's table that names a record in the caption.
    virtual QString CaptionField() const = 0;
    // The states of the module's own ribbon commands (name in capitals); the summary
    // and general buttons and the mail command are handled here.
    virtual void UpdateCommand(const QString& name, corvane::RibbonControl& control);
    // During the first load, before the first panel shows.
    virtual void BeforeFirstPanel() {}
    // At the end of the first load, before the ribbon is asked for its states.
    virtual void AfterLoad() {}
    // Once the first load is over: the window's first size and place.
    virtual void FirstShown() {}
    // The close goes on: the record's mark is released; the window still is the engine's.
    virtual void CloseAccepted() {}
    // The user came back to the loaded window from another window, which may have changed
    // what the window shows of the database.
    virtual void Reactivated() {}

    // Shows the ribbon button pressed while the panel with this Tag is visible.
    void PressedByTag(corvane::RibbonControl& control, int tag);
    // Runs one step of a ribbon update; a failure leaves the control as it was.
    template <class F>
    static void UpdateStep(F&& fn) {
        try {
            fn();
        } catch (const std::exception&) {
            // On error, go on: the control keeps the state it showed; nothing is stored here.
        }
    }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load();
    // The close request; false when the close is cancelled.
    bool closeRequest();
    void unload();
    // Undoes what a failed load registered and closes the window.
    void abandonLoad();
    void layoutPanels();
    void onControlExecute(const corvane::RibbonControl& control);
    void onControlUpdate(corvane::RibbonControl& control);
    // Ctrl+Enter: validate the changed panels and have the engine save and close.
    void saveAndCloseKey();

    QWidget* client_ = nullptr;
    bool loaded_ = false;
    bool closeRunning_ = false;
    std::exception_ptr closeError_;
};

}  // namespace transport
