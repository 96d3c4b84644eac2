/*
 * Gives a document-window panel its standard behaviour: the values text from the engine's form
 * binding (cadena) acts as the change baseline. LoadData takes that text as the snapshot, SaveData
 * retakes it, and ClearData empties it. Every engine call goes through Context(), so Frm must be
 * set before any of them. UserControls decides which widgets the engine sees. FillTaggedCombos
 * fills query-tagged combos from the module's data layer.
 */
#include "Panel.h"

#include <QComboBox>
#include <QLabel>

#include "BoxService.h"
#include "PanelHelpers.h"

namespace transport {

// The name becomes the objectName, which the host and ValidChangedPanels match panels by. The tag
// is kept as a dynamic "Tag" property.
Panel::Panel(const QString& name, int tag, QWidget* parent) : QWidget(parent), QuietDestruction(this) {
    setObjectName(name);
    setProperty("Tag", tag);
}

ModuleContext& Panel::Context() const {
    if (!Frm) ThrowObjectNotSet();
    return Frm->Context();
}

void Panel::paintEvent(QPaintEvent* e) {
    if (Frm) Frm->LastTabDisplayed = objectName();
    QWidget::paintEvent(e);
}

corvane::Controls Panel::UserControls() {
    corvane::Controls out;
    // Widgets made by Qt inside a control (viewports, inner edits) carry no name of ours.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) out << w;
    return out;
}

QString Panel::cadena() { return GetPanelValues(Context(), UserControls()); }

void Panel::UnlockFields() { UnlockPanelFields(Context(), UserControls()); }

// The status label is set before the snapshot is taken. dataLoaded_ turns true only after both, so
// handlers that wait for DataLoaded stay idle during the load.
void Panel::LoadData() {
    if (auto* label = findChild<QLabel*>("lblDocStatus")) SetDocStatusLabel(label, Frm);
    snapshot_ = cadena();
    dataLoaded_ = true;
}

// Nothing is written here. Saving only moves the change baseline to what the controls show now.
bool Panel::SaveData() {
    snapshot_ = cadena();
    return true;
}

void Panel::ClearData() {
    corvane::GuardedRun("ClearData", [&] {
        Context().Engine()->ClearData(UserControls());
        // dataLoaded_ is reset before LoadData so that handlers stay idle while the panel reloads.
        // LoadData then sets it back to true.
        if (dataLoaded_) {
            dataLoaded_ = false;
            if (Frm) Frm->ID = 0;
            LoadData();
        }
    });
    // This runs after the guarded block, so the snapshot is emptied even when the clear or the
    // reload failed.
    snapshot_.clear();
}

void Panel::FillTaggedCombos(const corvane::Controls& controls) {
    for (QWidget* w : controls) {
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo) continue;
        const QString tag = combo->property("Tag").toString();
        if (!tag.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) continue;
        // With the tag "SELECT id, name FROM t|2 CarrierID", bar points at "|2". The query is the
        // text before it, and DataField becomes "CarrierID", the text after the two marker
        // characters, trimmed.
        const int bar = tag.indexOf("|2");
        const QString query = bar >= 0 ? tag.left(bar) : tag;
        if (bar >= 0) combo->setProperty("DataField", tag.mid(bar + 2).trimmed());
        // Clearing and refilling raise no change signals, which would otherwise reach the panel's
        // handlers. Blocking lasts until the end of this loop iteration.
        const QSignalBlocker quiet(combo);
        combo->clear();
        try {
            // The queries are the panels' own constants.
            corvane::DataLayer& dl = Context().Data();
            corvane::RecordsetPtr rs = dl.GetRecordset(query);
            while (!rs->Eof()) {
                combo->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toQVariant());
                rs->MoveNext();
            }
            dl.Dispose(rs);
        } catch (const std::exception& e) {
            // A list that could not be filled is said: the record's value would show as none.
            corvane::ReportError("LoadData", e);
        }
        // After filling, or after a failed query, no item is selected, so the list shows no value
        // until the record's value is bound.
        combo->setCurrentIndex(-1);
    }
}

}  // namespace transport
