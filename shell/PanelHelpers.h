#pragma once
// Module-wide helpers every panel and editor of the document window uses: they hand
// a panel's controls to the engine's form binding, colour the mandatory inputs, ask
// the changed panels to validate before a save and show the cancelled/suppressed mark.
#include <QColor>

#include "CorvaneLib.h"
#include "Recordset.h"

class QLabel;
class QWidget;

namespace transport {

class DocumentWindow;

// Back colour of a mandatory input (BGR 13617917: a light pink).
constexpr long MandatoryColor = 13617917;
QColor OleColor(long bgr);
void SetBackColor(QWidget* control, long bgr);
long BackColor(const QWidget* control);

// The Transport plug-in's list-refresh signal that clsMain.MustRefreshList reads and writes.
int& MustRefreshListFlag();

// Fills the controls from the row and returns the values text of the filled controls.
QString FillPanelFields(const corvane::Controls& controls, corvane::Recordset& rs);
QString GetPanelValues(const corvane::Controls& controls);
// Writes the controls into the current row (the caller updates it) and raises the
// list-refresh signal; the second form raises the signal of another plug-in.
void SavePanelFields(const corvane::Controls& controls, corvane::Recordset& rs);
void SavePanelFields(const corvane::Controls& controls, corvane::Recordset& rs, int& mustRefreshList);
void LockPanelFields(const corvane::Controls& controls);
// Unlocks the controls, then paints every mandatory "txt"/"cbo" control.
void UnlockPanelFields(const corvane::Controls& controls);

// True when every panel whose data changed accepts it; stops at the first that does
// not and leaves it in view.
bool ValidChangedPanels(DocumentWindow* window);
// "CANCELEDO" / "SUPRIMIDO" from the window's status flags; hidden when neither.
void SetDocStatusLabel(QLabel* label, DocumentWindow* window);

}  // namespace transport
