/*
 * Helpers that every module's dispatcher shares for a document window's panels. LoadedPanels keeps
 * only the hosted panels that are Panel objects and have read their data, and the other helpers
 * here work on that list alone, so a panel never opened is not cleared, relabelled or saved. The
 * labels flag lives in the context and changes only after every listed panel has been tried.
 */
#include "CommandTable.h"

#include "BoxService.h"
#include "DocumentWindow.h"
#include "Panel.h"
#include "PanelHelpers.h"

namespace transport {

void UnknownCommand(const QString& commandName, const QString& appTitle) {
    corvane::Boxes::MsgBox("EXECUTE " + commandName, corvane::vb::OKOnly, appTitle);
}

QList<Panel*> LoadedPanels(DocumentWindow* window) {
    QList<Panel*> out;
    // dynamic_cast drops hosted panels of any other class.
    for (corvane::HostedPanel* p : NeedWindow(window)->Panels())
        if (auto* panel = dynamic_cast<Panel*>(p); panel && panel->DataLoaded()) out << panel;
    return out;
}

void SaveThroughEngine(DocumentWindow* window, bool (corvane::CorvaneLib::*command)(QWidget*)) {
    // A null window fails with error 91 before any validation; a failed validation skips the
    // engine's command.
    if (ValidChangedPanels(NeedWindow(window))) (window->Context().Engine()->*command)(window);
}

void ToggleLabels(ModuleContext& context, DocumentWindow* window, const QString& appTitle) {
    for (Panel* p : LoadedPanels(window)) {
        try {
            if (context.labelsShown) context.Engine()->MultilingualHideLabelControls(p);
            else context.Engine()->MultilingualLoadLabelControls(appTitle, p);
        } catch (const std::exception&) {
            // On error, go on: this panel's captions stay as they are; the others still switch.
        }
    }
    // The flag flips even when some panels failed, so it follows the intended state, not each
    // panel's.
    context.labelsShown = !context.labelsShown;
}

void SaveLabels(ModuleContext& context, DocumentWindow* window, const QString& appTitle) {
    if (!context.labelsShown) return;
    for (Panel* p : LoadedPanels(window)) {
        try {
            context.Engine()->MultilingualSaveLabelControls(appTitle, p);
        } catch (const std::exception& e) {
            // The translations of this panel were not stored: say so, and go on with the others.
            corvane::ReportError("MultilingualSaveLabels", e);
        }
    }
    // Cleared even when some panel's save failed.
    context.labelsShown = false;
}

void ClearPanels(DocumentWindow* window) {
    // NeedWindow rejects a null window before the lines below use it.
    NeedWindow(window)->ID = 0;
    window->CopyOfID = 0;
    window->DocTimbrado = window->DocSuprimido = window->DocCancelado = false;
    for (Panel* p : LoadedPanels(window)) p->ClearData();
    KeepAsUnchanged(window);
    window->SetCaption();
    window->Context().Engine()->ShowPanel(window, "ucGeneral");
}

void KeepAsUnchanged(DocumentWindow* window) {
    for (Panel* p : LoadedPanels(window)) p->KeepAsUnchanged();
}

}  // namespace transport
