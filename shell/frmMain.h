#pragma once
// The window in which one transport document is edited: a ribbon that the engine
// builds from the module's ribbon rows, and nine panels of which the engine shows one
// at a time. It routes ribbon commands to the dispatcher, keeps the ribbon's states
// current, and on closing saves on request and releases the record's in-use mark.
#include <QVariantList>
#include <exception>
#include <functional>

#include "CommandBars.h"
#include "DocumentWindow.h"
#include "Variant.h"


namespace transport {

class Panel;
class ucGeneral;
class ucSummary;

class frmMain : public DocumentWindow {
    Q_OBJECT
public:
    // Makes a panel by name and Tag; nothing means the module's own panel.
    using PanelFactory = std::function<Panel*(const QString& name, int tag, QWidget* parent)>;
    explicit frmMain(const PanelFactory& factory = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Ribbon collections the engine fills when it builds the ribbon.
    QVariantList RibbonSystemControls;
    QVariantList RibbonQuickAccessControls;
    QVariantList engRibbonTabs;
    QVariantList engRibbonControls;

    // The nine panels; the engine finds them by name and by Tag.
    transport::ucSummary* ucSummary = nullptr;                  // 0
    transport::ucGeneral* ucGeneral = nullptr;                  // 1
    Panel* ucUbicaciones = nullptr;                             // 2
    Panel* ucAutotransporte = nullptr;                          // 3
    Panel* ucTransporteMaritimo = nullptr;                      // 4
    Panel* ucTransporteAereo = nullptr;                         // 5
    Panel* ucTransporteFerroviario = nullptr;                   // 6
    Panel* ucFigurasTransporte = nullptr;                       // 7
    Panel* ucExtraFields = nullptr;                             // 8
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

    // Asks the ribbon for its states now (load, panel switch, command, save, activation).
    void RefreshRibbon() override;

    bool Loaded() const { return loaded_; }
    // The command name of a ribbon control's parameter text; empty when none.
    QString CommandOf(const QString& parameter) const;
    // Runs the close request and, when it goes on, closes; a failure of the request
    // goes to the caller. True when the window closed.
    bool CloseWindow();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void load();
    // The close request; false when the close is cancelled.
    bool closeRequest();
    void unload();
    void layoutPanels();
    void fitRibbon();
    void onControlExecute(const corvane::RibbonControl& control);
    void onControlUpdate(corvane::RibbonControl& control);
    // Ctrl+Enter: validate the changed panels and have the engine save and close.
    void saveAndCloseKey();

    QWidget* client_ = nullptr;
    bool loaded_ = false;
    bool fitted_ = false;
    bool closeRunning_ = false;
    std::exception_ptr closeError_;
};

}  // namespace transport
