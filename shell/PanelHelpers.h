#pragma once
// Helpers every panel and editor of a document window uses: they hand a panel's
// controls to the engine's form binding, colour the mandatory inputs, ask the changed
// panels to validate before a save and show the cancelled/suppressed mark. Each takes
// the context of the plug-in that calls it.
#include <QColor>

#include "CorvaneLib.h"
#include "ModuleContext.h"
#include "Recordset.h"

class QLabel;
class QLineEdit;
class QWidget;

namespace transport {

class DocumentWindow;

// Back colour of a mandatory input (BGR 13617917: a light pink).
constexpr long MandatoryColor = 13617917;
QColor OleColor(long bgr);
void SetBackColor(QWidget* control, long bgr);
long BackColor(const QWidget* control);

// Fills the controls from the row and returns the values text of the filled controls.
QString FillPanelFields(ModuleContext& context, const corvane::Controls& controls, corvane::Recordset& rs);
QString GetPanelValues(ModuleContext& context, const corvane::Controls& controls);
// Writes the controls into the current row (the caller updates it) and raises the
// plug-in's list-refresh signal.
void SavePanelFields(ModuleContext& context, const corvane::Controls& controls, corvane::Recordset& rs);
void LockPanelFields(ModuleContext& context, const corvane::Controls& controls);
// Unlocks the controls, then paints every mandatory "txt"/"cbo" control.
void UnlockPanelFields(ModuleContext& context, const corvane::Controls& controls);

// True when every panel whose data changed accepts it; stops at the first that does
// not and leaves it in view.
bool ValidChangedPanels(DocumentWindow* window);
// True when a loaded panel holds something not saved yet (what its grids show included).
bool AnyPanelChanged(DocumentWindow* window);
// The named controls of a dialog to lock for a record that cannot change: every one but
// the buttons that close the dialog and what holds them (a locked frame disables all it
// holds, its "Aceptar" and "Cancelar" too).
corvane::Controls DialogFieldsToLock(const QWidget* dialog, std::initializer_list<const QWidget*> kept);
// A text set into the box by the code (a station's code and name) shows from its start,
// not from its end with the code cut off; what the user types stays as typed.
void ShowSetTextFromStart(QLineEdit* box);
// "CANCELEDO" / "SUPRIMIDO" from the window's status flags; hidden when neither.
void SetDocStatusLabel(QLabel* label, DocumentWindow* window);

// The same helpers for the code that lives only in the Transport library, on
// Transport's own context (defined there).
int& MustRefreshListFlag();
QString FillPanelFields(const corvane::Controls& controls, corvane::Recordset& rs);
QString GetPanelValues(const corvane::Controls& controls);
void SavePanelFields(const corvane::Controls& controls, corvane::Recordset& rs);
void LockPanelFields(const corvane::Controls& controls);
void UnlockPanelFields(const corvane::Controls& controls);

// A search of the host's companies that found nothing for the typed text, said over the
// window the search was made from (with that window's module as its title).
void NoCompaniesFound(const QWidget* from, const QString& text);

}  // namespace transport
