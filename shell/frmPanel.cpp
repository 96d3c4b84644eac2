/*
 * Makes the module's side pane at most once per context: Instance creates it on the first call and
 * stores it in the context's pane, later calls return that one, and IsLoaded tells whether one is
 * held. Its button has the engine trigger the nucleus form for frmNucleus.
 */
#include "frmPanel.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "Twips.h"

namespace transport {

frmPanel* frmPanel::Instance(ModuleContext& context) {
    if (!context.pane) context.pane = new frmPanel(context);
    return context.pane;
}

bool frmPanel::IsLoaded(const ModuleContext& context) { return !context.pane.isNull(); }

frmPanel::frmPanel(ModuleContext& context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), context_(context) {
    setObjectName("frmPanel");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));
    resize(Px(12240), Px(3630));
    text1_ = new QLineEdit("Text1", this);
    text1_->setObjectName("Text1");
    text1_->setGeometry(Px(1440), Px(720), Px(1095), Px(345));
    cmdDoAction_ = new QPushButton("Command1", this);
    cmdDoAction_->setObjectName("cmdDoAction");
    cmdDoAction_->setGeometry(Px(3660), Px(1440), Px(1635), Px(765));
    connect(cmdDoAction_, &QPushButton::clicked, this, [this] {
        // GuardedRun takes any failure of the trigger under the button's name, so the failure does
        // not leave the slot.
        corvane::GuardedRun("cmdDoAction", [this] { context_.Engine()->TriggerNucleusForm(this, frmNucleus); });
    });
    context_.forms.Add(this);
}

// The pane receives the record but has nothing of it to show yet.
void frmPanel::LoadData() {}

}  // namespace transport
