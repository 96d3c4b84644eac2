#pragma once
// The panel protocol every panel of the document window follows: the host sets Frm
// and Section, shows the panel (LoadData), saves it (SaveData), asks whether it
// changed (DataHasChanged: the values text against the snapshot kept after the last
// load or save, never while the panel is not loaded) and whether its data may be
// saved (ValidData). Handlers that write into the document do nothing until the
// panel is loaded (DataLoaded), which LoadData sets as its very last step.
#include <QWidget>

#include "CorvaneLib.h"
#include "DocumentWindow.h"
#include "HostedWindow.h"
#include "QuietDestruction.h"

class QComboBox;

namespace transport {

class Panel : public QWidget, public corvane::HostedPanel, private corvane::QuietDestruction {
    Q_OBJECT
public:
    Panel(const QString& name, int tag, QWidget* parent = nullptr);

    DocumentWindow* Frm = nullptr;
    QString Section;

    QWidget* widget() override { return this; }
    bool DataLoaded() const override { return dataLoaded_; }
    // A panel with nothing of its own to store: it shows the status label, keeps its
    // values text as snapshot and is loaded.
    void LoadData() override;
    bool SaveData() override;
    // Empties the bound controls; a loaded panel reloads itself as a new document
    // (Frm->ID 0). The snapshot is empty afterwards, so a loaded panel reports a change
    // until its next save. A failure shows "ClearData".
    void ClearData() override;
    bool DataHasChanged() override { return dataLoaded_ && cadena() != snapshot_; }
    bool ValidData() override { return true; }

    // The panel's values text.
    virtual QString cadena();
    // What the panel shows now counts as unchanged (a new record just cleared).
    void KeepAsUnchanged() { takeSnapshot(); }
    // Makes the input controls editable (and paints the mandatory ones).
    virtual void UnlockFields();
    // The panel's own controls, nested ones included, in creation order.
    virtual corvane::Controls UserControls();

    // A combo whose "Tag" is a query ("SELECT id, text ...", optionally "|2" and the
    // column that stores the chosen id) gets its list from the query, the first column
    // as item data, in the query's order; the column becomes its bound field. A query
    // that fails leaves that combo's list empty and is reported (the record's value would
    // show as none); the others are still filled.
    void FillTaggedCombos(const corvane::Controls& controls);

    // The change baseline goes back when the host rolls a save back.
    QVariant MarkBeforeSave() override { return snapshot_; }
    void RestoreAfterFailedSave(const QVariant& mark) override { snapshot_ = mark.toString(); }

    // The plug-in the panel's window belongs to; fails (error 91) before Frm is set.
    ModuleContext& Context() const;

protected:
    void takeSnapshot() { snapshot_ = cadena(); }
    // A panel that repaints records itself as the one shown last.
    void paintEvent(QPaintEvent* e) override;

    bool dataLoaded_ = false;
    QString snapshot_;
};

}  // namespace transport
