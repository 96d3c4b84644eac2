#include "frmPanel.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "ModuleEngine.h"
#include "Twips.h"

namespace transport {

namespace {
QPointer<frmPanel> g_pane;
}

frmPanel* frmPanel::Instance() {
    if (!g_pane) g_pane = new frmPanel;
    return g_pane;
}

bool frmPanel::IsLoaded() { return !g_pane.isNull(); }

frmPanel::frmPanel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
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
        corvane::GuardedRun("cmdDoAction", [this] { Engine()->TriggerNucleusForm(this, frmNucleus); });
    });
    TransportForms().Add(this);
}

// The pane receives the record but has nothing of it to show yet.
void frmPanel::LoadData() {}

}  // namespace transport
