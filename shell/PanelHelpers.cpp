#include "PanelHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "UnboundGrid.h"

namespace transport {

QColor OleColor(long bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

void SetBackColor(QWidget* control, long bgr) {
    if (!control) return;
    QPalette p = control->palette();
    p.setColor(QPalette::Base, OleColor(bgr));
    p.setColor(QPalette::Window, OleColor(bgr));
    control->setPalette(p);
    control->setProperty("BackColor", qlonglong(bgr));
}

long BackColor(const QWidget* control) {
    if (!control) return 0;
    const QVariant v = control->property("BackColor");
    if (v.isValid()) return long(v.toLongLong());
    const QColor c = control->palette().color(QPalette::Base);
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

QString FillPanelFields(ModuleContext& context, const corvane::Controls& controls, corvane::Recordset& rs) {
    return context.Engine()->FillDataForm(controls, rs);
}

QString GetPanelValues(ModuleContext& context, const corvane::Controls& controls) {
    return context.Engine()->GetValuesForm(controls);
}

void SavePanelFields(ModuleContext& context, const corvane::Controls& controls, corvane::Recordset& rs) {
    context.Engine()->SaveDataUC(controls, rs);  // a failure leaves the signal as it was
    context.mustRefreshList = 1;
}

void LockPanelFields(ModuleContext& context, const corvane::Controls& controls) {
    context.Engine()->LockAllFields(controls);
}

void UnlockPanelFields(ModuleContext& context, const corvane::Controls& controls) {
    context.Engine()->UnlockAllFields(controls);
    for (QWidget* w : controls) {
        if (!w) continue;
        const QString name = w->objectName();
        // Prefixes and the marker are compared letter for letter, case included.
        if (!name.startsWith("txt") && !name.startsWith("cbo")) continue;
        if (w->property("DataMember").toString() != "Mandatory") continue;
        SetBackColor(w, MandatoryColor);
    }
}

bool ValidChangedPanels(DocumentWindow* window) {
    if (!window) return true;
    // Each panel is asked about what its grids show, typed values included; a typed cell
    // that cannot be stored stops the save (its grid said why).
    if (!corvane::CommitGridEdits(window)) return false;
    // Every error here is passed over: a panel that cannot answer counts as unchanged,
    // one whose validation fails to run counts as valid.
    for (corvane::HostedPanel* panel : window->Panels()) {
        QString name;
        bool changed = false;
        try {
            name = panel->Name();
            changed = name.startsWith("uc") && panel->DataHasChanged();
        } catch (const std::exception&) {
            // On error, go on: the panel counts as unchanged; the save still asks it to save.
        }
        if (!changed) continue;
        try {
            window->Context().Engine()->ShowPanel(window, name);
        } catch (const std::exception&) {
            // On error, go on: the panel is checked where it is.
        }
        try {
            if (!panel->ValidData()) return false;
        } catch (const std::exception&) {
            // On error, go on: a check that cannot run does not stop the save, whose own
            // failures are reported.
        }
    }
    return true;
}

corvane::Controls DialogFieldsToLock(const QWidget* dialog, std::initializer_list<const QWidget*> kept) {
    corvane::Controls out;
    if (!dialog) return out;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
        bool keep = false;
        for (const QWidget* k : kept)
            if (k && (w == k || w->isAncestorOf(k))) keep = true;
        if (!keep) out << w;
    }
    return out;
}

bool AnyPanelChanged(DocumentWindow* window) {
    if (!window) return false;
    corvane::CommitGridEdits(window);
    for (corvane::HostedPanel* panel : window->Panels())
        if (panel->DataLoaded() && panel->DataHasChanged()) return true;
    return false;
}

void ShowSetTextFromStart(QLineEdit* box) {
    QObject::connect(box, &QLineEdit::textChanged, box, [box] {
        if (!box->isModified()) box->setCursorPosition(0);
    });
}

void SetDocStatusLabel(QLabel* label, DocumentWindow* window) {
    if (!label || !window) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    label->setText(window->DocCancelado ? "CANCELEDO" : window->DocSuprimido ? "SUPRIMIDO" : QString());
    label->setVisible(window->DocCancelado || window->DocSuprimido);
}

void NoCompaniesFound(const QWidget* from, const QString& text) {
    corvane::Boxes::MsgBox("No se encontraron empresas con el criterio de filtro '" + text + "'", corvane::vb::Information,
                           corvane::Boxes::TitleOver(from));
}

}  // namespace transport
