#pragma once
// The panel protocol every panel of the document window follows: the host sets Frm
// and Section, shows the panel (LoadData), saves it (SaveData), asks whether it
// changed (DataHasChanged against the values text kept after the last load, save or
// clear) and whether its data may be saved (ValidData).
#include <QWidget>

#include "CorvaneLib.h"
#include "DocumentWindow.h"
#include "HostedWindow.h"

namespace transport {

class Panel : public QWidget, public corvane::HostedPanel {
    Q_OBJECT
public:
    Panel(const QString& name, int tag, QWidget* parent = nullptr);

    DocumentWindow* Frm = nullptr;
    QString Section;

    QWidget* widget() override { return this; }
    bool DataLoaded() const override { return dataLoaded_; }
    // A panel with nothing of its own to store: it shows the status label, keeps its
    // values text as baseline and is loaded.
    void LoadData() override;
    bool SaveData() override;
    // Empties the bound controls and takes the emptied values as baseline.
    void ClearData() override;
    bool DataHasChanged() override { return dataLoaded_ && cadena() != snapshot_; }
    bool ValidData() override { return true; }

    // The panel's values text.
    virtual QString cadena();
    // Makes the input controls editable (and paints the mandatory ones).
    virtual void UnlockFields();
    // The panel's own controls, nested ones included, in creation order.
    virtual corvane::Controls UserControls();

    // The change baseline goes back when the host rolls a save back.
    QVariant MarkBeforeSave() override { return snapshot_; }
    void RestoreAfterFailedSave(const QVariant& mark) override { snapshot_ = mark.toString(); }

    // The plug-in the panel's window belongs to; fails (error 91) before Frm is set.
    ModuleContext& Context() const;

protected:
    // A panel that repaints records itself as the one shown last.
    void paintEvent(QPaintEvent* e) override;

    bool dataLoaded_ = false;
    QString snapshot_;
};

}  // namespace transport
