#include "CommandBars.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>

namespace corvane {

CommandBars::CommandBars(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
}

void CommandBars::AddControl(const RibbonControl& control) {
    controls_.append(control);
    rebuild();
}

void CommandBars::Clear() {
    controls_.clear();
    rebuild();
}

RibbonControl* CommandBars::FindControl(int id) {
    for (RibbonControl& c : controls_)
        if (c.Id == id) return &c;
    return nullptr;
}

RibbonControl* CommandBars::FindByParameter(const QString& parameter) {
    for (RibbonControl& c : controls_)
        if (c.Parameter.compare(parameter, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

void CommandBars::SetEnabled(int id, bool enabled) {
    if (RibbonControl* c = FindControl(id)) { c->Enabled = enabled; rebuild(); }
}

void CommandBars::SetVisible(int id, bool visible) {
    if (RibbonControl* c = FindControl(id)) { c->Visible = visible; rebuild(); }
}

void CommandBars::Execute(int id) {
    if (RibbonControl* c = FindControl(id))
        if (c->Enabled) emit ControlExecute(*c);
}

void CommandBars::RequestUpdate() {
    for (RibbonControl& c : controls_) emit ControlUpdate(c);
    rebuild();
}

void CommandBars::rebuild() {
    const int current = tabs_->currentIndex();
    while (tabs_->count() > 0) {
        QWidget* w = tabs_->widget(0);
        tabs_->removeTab(0);
        w->deleteLater();
    }
    QList<QString> tabNames;
    for (const RibbonControl& c : controls_)
        if (!tabNames.contains(c.Tab)) tabNames.append(c.Tab);
    for (const QString& tab : tabNames) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        QList<QString> groups;
        for (const RibbonControl& c : controls_)
            if (c.Tab == tab && !groups.contains(c.Group)) groups.append(c.Group);
        for (const QString& g : groups) {
            auto* box = new QGroupBox(g, page);
            auto* buttons = new QHBoxLayout(box);
            for (const RibbonControl& c : controls_) {
                if (c.Tab != tab || c.Group != g || !c.Visible) continue;
                auto* b = new QToolButton(box);
                b->setText(QString(c.Caption).remove('&'));
                b->setEnabled(c.Enabled);
                b->setCheckable(c.Checked);
                b->setChecked(c.Checked);
                const int id = c.Id;
                connect(b, &QToolButton::clicked, this, [this, id] { Execute(id); });
                buttons->addWidget(b);
            }
            row->addWidget(box);
        }
        row->addStretch();
        tabs_->addTab(page, QString(tab).remove('&'));
    }
    if (current >= 0 && current < tabs_->count()) tabs_->setCurrentIndex(current);
}

}  // namespace corvane
