#pragma once
// The window in which one transport document is edited, on the shared module window:
// nine panels of which the engine shows one at a time, the ribbon states of the
// document's commands, and the diagnostics list that goes with the window.
#include <functional>

#include "TransportWindow.h"

namespace transport {

class Panel;
class ucGeneral;

class frmMain : public TransportWindow {
    Q_OBJECT
public:
    // Makes a panel by name and Tag; nothing means the module's own panel.
    using PanelFactory = std::function<Panel*(const QString& name, int tag, QWidget* parent)>;
    explicit frmMain(const PanelFactory& factory = {}, QWidget* parent = nullptr);

    // The nine panels; the engine finds them by name and by Tag (the summary, Tag 0,
    // is the base's).
    transport::ucGeneral* ucGeneral = nullptr;                  // 1
    Panel* ucUbicaciones = nullptr;                             // 2
    Panel* ucAutotransporte = nullptr;                          // 3
    Panel* ucTransporteMaritimo = nullptr;                      // 4
    Panel* ucTransporteAereo = nullptr;                         // 5
    Panel* ucTransporteFerroviario = nullptr;                   // 6
    Panel* ucFigurasTransporte = nullptr;                       // 7
    Panel* ucExtraFields = nullptr;                             // 8

    corvane::Variant ClearData() override;
    QList<corvane::HostedPanel*> Panels() override;
    QString AppTitle() const override;
    transport::ucGeneral* GeneralPanel() const override { return ucGeneral; }
    Panel* ExtraFieldsPanel() const override { return ucExtraFields; }

protected:
    void RunCommand(const QString& name) override;
    QString CaptionField() const override { return "TransportDescription"; }
    void UpdateCommand(const QString& name, corvane::RibbonControl& control) override;
    // The general panel owns the document every other panel, dialog and command works
    // on: it reads it before the first panel shows, whichever that is.
    void BeforeFirstPanel() override;
    void AfterLoad() override;
    void FirstShown() override;
    void CloseAccepted() override;
    // Another window may have changed what the diagnostics read (the company's data, a
    // location of the catalogue): they are counted again.
    void Reactivated() override;

private:
    void fitRibbon();

    bool fitted_ = false;
    // The last count on coming back showed a box: the next return, which closing that box
    // causes, does not count again.
    bool recountShowedBox_ = false;
};

}  // namespace transport
