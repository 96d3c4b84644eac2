#pragma once
// The catalogue window: one location of the catalogue, a ribbon that the engine builds
// from the module's ribbon rows, and two panels (the summary and the location editor)
// of which the engine shows one at a time. It routes ribbon commands to the catalogue's
// dispatcher, keeps the ribbon's states current, and on closing saves on request and
// releases the record's in-use mark.
#include <QVariantList>
#include <exception>

#include "CommandBars.h"
#include "DocumentWindow.h"
#include "Variant.h"

namespace transport {
class ucSummary;
}

namespace estrava {

class ucGeneral;

class frmMain : public transport::DocumentWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Ribbon collections the engine fills when it builds the ribbon.
    QVariantList RibbonSystemControls;
    QVariantList RibbonQuickAccessControls;
    QVariantList engRibbonTabs;
    QVariantList engRibbonControls;

    transport::ucSummary* ucSummary = nullptr;  // Tag 0
    estrava::ucGeneral* ucGeneral = nullptr;    // Tag 1
    corvane::CommandBars* CommandBars = nullptr;

    void SetCaption() override;
    corvane::CommandBars* RibbonBar() { return CommandBars->RibbonBar(); }
    corvane::Variant ClearData();

    // HostedWindow / DocumentWindow
    QList<corvane::HostedPanel*> Panels() override;
    void ClearForNew() override { ClearData(); }
    void PanelShown(corvane::HostedPanel* panel) override;
    QString AppTitle() const override;
    QString QuerySummary() const override;
    // A location has no stamped or cancelled state: only the rights and the deletion mark.
    bool DocBloqueado() const override { return !AllowEdit || DocSuprimido; }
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
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load();
    bool closeRequest();
    void unload();
    void layoutPanels();
    void onControlExecute(const corvane::RibbonControl& control);
    void onControlUpdate(corvane::RibbonControl& control);
    void saveAndCloseKey();

    QWidget* client_ = nullptr;
    bool loaded_ = false;
    bool closeRunning_ = false;
    std::exception_ptr closeError_;
};

}  // namespace estrava
