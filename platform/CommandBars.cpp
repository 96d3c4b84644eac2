#include "CommandBars.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

CommandBars::CommandBars(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 0);
    systemButton_ = new QToolButton(this);
    systemButton_->setText("Archivo");
    systemButton_->setPopupMode(QToolButton::InstantPopup);
    systemMenu_ = new QMenu(systemButton_);
    systemButton_->setMenu(systemMenu_);
    top->addWidget(systemButton_);
    quickBar_ = new QHBoxLayout;
    top->addLayout(quickBar_);
    tabBar_ = new QTabBar(this);
    tabBar_->setDrawBase(false);
    top->addWidget(tabBar_);
    top->addStretch();
    frameBar_ = new QHBoxLayout;
    top->addLayout(frameBar_);
    layout->addLayout(top);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

void CommandBars::AddControl(const RibbonControl& control) {
    controls_.append(control);
    rebuild();
}

void CommandBars::SetControls(const QList<RibbonControl>& controls) {
    controls_ = controls;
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
    for (RibbonControl& c : controls_)
        if (c.Id == id) c.Enabled = enabled;
    refreshStates();
}

void CommandBars::SetVisible(int id, bool visible) {
    for (RibbonControl& c : controls_)
        if (c.Id == id) c.Visible = visible;
    refreshStates();
}

void CommandBars::Execute(int id) {
    for (int i = 0; i < controls_.size(); ++i)
        if (controls_[i].Id == id) {
            if (controls_[i].Enabled && controls_[i].Visible) executeEntry(i);
            return;
        }
}

bool CommandBars::ExecuteKeys(const QKeySequence& keys) {
    if (keys.isEmpty()) return false;
    for (RibbonPlace place : {RibbonPlace::QuickAccess, RibbonPlace::Ribbon, RibbonPlace::SystemMenu})
        for (int i = 0; i < controls_.size(); ++i) {
            const RibbonControl& c = controls_[i];
            if (c.Place != place || !c.Enabled || !c.Visible) continue;
            if (QKeySequence::mnemonic(c.Caption) != keys && c.Shortcut != keys) continue;
            executeEntry(i);
            return true;
        }
    return false;
}

void CommandBars::executeEntry(int index) {
    if (index < 0 || index >= controls_.size()) return;
    const RibbonControl control = controls_[index];  // the handler may rebuild the bars
    emit ControlExecute(control);
}

void CommandBars::RequestUpdate() {
    for (int i = 0; i < controls_.size(); ++i) emit ControlUpdate(controls_[i]);
    refreshStates();
}

void CommandBars::SetMinimized(bool on) {
    minimized_ = on;
    pages_->setVisible(!on);
}

QStringList CommandBars::TabCaptions() const {
    QStringList out;
    for (int i = 0; i < tabBar_->count(); ++i) out << tabBar_->tabText(i);
    return out;
}

void CommandBars::refreshStates() {
    bool shownChanged = false;
    for (int i = 0; i < controls_.size() && i < actions_.size(); ++i) {
        const RibbonControl& c = controls_[i];
        QAction* a = actions_[i];
        if (a->text() != c.Caption) a->setText(c.Caption);
        a->setEnabled(c.Enabled);
        a->setVisible(c.Visible);
        a->setCheckable(c.Checked || a->isCheckable());
        a->setChecked(c.Checked);
        // A button follows its action's text and enabled state, not its visibility.
        if (i < buttons_.size())
            for (QToolButton* b : buttons_[i]) {
                if (b->isVisibleTo(this) != c.Visible) shownChanged = true;
                b->setVisible(c.Visible);
            }
    }
    // A control shown or hidden moves the others of its group.
    if (shownChanged) fitWidth();
}

int CommandBars::FullWidth() {
    const int rows = rows_;
    layoutGroups(3);
    int widest = 0;
    for (QScrollArea* scroll : scrolls_)
        if (scroll->widget()) widest = std::max(widest, scroll->widget()->sizeHint().width() + 2 * scroll->frameWidth());
    layoutGroups(rows);
    return widest;
}

void CommandBars::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitWidth();
}

void CommandBars::fitWidth() {
    if (fitting_ || scrolls_.isEmpty()) return;
    fitting_ = true;
    constexpr int kMostRows = 5;
    int rows = 3;
    for (;; ++rows) {
        layoutGroups(rows);
        int widest = 0;
        for (QScrollArea* scroll : scrolls_)
            if (scroll->widget())
                widest = std::max(widest, scroll->widget()->sizeHint().width() + 2 * scroll->frameWidth());
        if (widest <= width() || rows == kMostRows) break;
    }
    fitting_ = false;
}

void CommandBars::layoutGroups(int rows) {
    rows_ = rows;
    for (const Group& g : groups_) {
        while (QLayoutItem* item = g.grid->takeAt(0)) delete item;
        int n = 0;
        for (const auto& [i, b] : g.buttons) {
            if (!controls_[i].Visible) continue;
            g.grid->addWidget(b, n % rows, n / rows, Qt::AlignLeft);
            ++n;
        }
    }
    for (QScrollArea* scroll : scrolls_)
        if (QWidget* page = scroll->widget())
            scroll->setFixedHeight(page->sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height() + 4);
}

void CommandBars::rebuild() {
    const int currentTab = tabBar_->currentIndex();
    qDeleteAll(actions_);
    actions_.clear();
    qDeleteAll(shortcuts_);
    shortcuts_.clear();
    buttons_.clear();
    groups_.clear();
    scrolls_.clear();
    systemMenu_->clear();
    for (QLayout* bar : {static_cast<QLayout*>(quickBar_), static_cast<QLayout*>(frameBar_)})
        while (QLayoutItem* item = bar->takeAt(0)) {
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
    while (tabBar_->count() > 0) tabBar_->removeTab(0);
    while (pages_->count() > 0) {
        QWidget* w = pages_->widget(0);
        pages_->removeWidget(w);
        w->deleteLater();
    }

    for (int i = 0; i < controls_.size(); ++i) {
        auto* a = new QAction(controls_[i].Caption, this);
        QString tip = controls_[i].Description.isEmpty() ? QString(controls_[i].Caption).remove('&')
                                                         : controls_[i].Description;
        if (!controls_[i].Shortcut.isEmpty())
            tip += " (" + controls_[i].Shortcut.toString(QKeySequence::NativeText) + ")";
        a->setToolTip(tip);
        // The control's icon file names an icon embedded at build time (":/ribbon/Save.png").
        const QString icon = ":/ribbon/" + QFileInfo(controls_[i].IconFile).completeBaseName() + ".png";
        if (!controls_[i].IconFile.isEmpty() && QFile::exists(icon)) a->setIcon(QIcon(icon));
        connect(a, &QAction::triggered, this, [this, i] { executeEntry(i); });
        actions_.append(a);
        buttons_.append(QList<QToolButton*>());
    }

    // The keys of the window: one shortcut for each access key or shortcut any control has,
    // so that the focused box does not take them as typing.
    QList<QKeySequence> keys;
    for (const RibbonControl& c : controls_)
        for (const QKeySequence& k : {QKeySequence::mnemonic(c.Caption), c.Shortcut})
            if (!k.isEmpty() && !keys.contains(k)) keys << k;
    for (const QKeySequence& k : keys) {
        auto* shortcut = new QShortcut(k, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, k] { ExecuteKeys(k); });
        shortcuts_ << shortcut;
    }

    auto makeButton = [this](int i, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setDefaultAction(actions_[i]);
        b->setToolButtonStyle(actions_[i]->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        buttons_[i].append(b);
        return b;
    };

    // Application menu: top entries and the entries under them, in the order given.
    QHash<int, QMenu*> submenus;
    for (int i = 0; i < controls_.size(); ++i) {
        const RibbonControl& c = controls_[i];
        if (c.Place != RibbonPlace::SystemMenu || c.ParentId != 0) continue;
        bool hasChildren = false;
        for (const RibbonControl& k : controls_)
            if (k.Place == RibbonPlace::SystemMenu && k.ParentId == c.Id) hasChildren = true;
        if (c.BeginGroup && !systemMenu_->isEmpty()) systemMenu_->addSeparator();
        if (hasChildren) {
            QMenu* sub = systemMenu_->addMenu(c.Caption);
            submenus.insert(c.Id, sub);
        } else {
            systemMenu_->addAction(actions_[i]);
        }
    }
    for (int i = 0; i < controls_.size(); ++i) {
        const RibbonControl& c = controls_[i];
        if (c.Place == RibbonPlace::SystemMenu && c.ParentId != 0)
            if (QMenu* sub = submenus.value(c.ParentId)) sub->addAction(actions_[i]);
    }

    for (int i = 0; i < controls_.size(); ++i) {
        if (controls_[i].Place == RibbonPlace::QuickAccess) quickBar_->addWidget(makeButton(i, this));
        if (controls_[i].Place == RibbonPlace::Frame) frameBar_->addWidget(makeButton(i, this));
    }

    QStringList tabNames;
    for (const RibbonControl& c : controls_)
        if (c.Place == RibbonPlace::Ribbon && !tabNames.contains(c.Tab)) tabNames.append(c.Tab);
    // Each group stacks its buttons three high, column after column (more while the bars
    // are narrow); a tab still wider than the window scrolls sideways.
    for (const QString& tab : tabNames) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        QStringList groups;
        for (const RibbonControl& c : controls_)
            if (c.Place == RibbonPlace::Ribbon && c.Tab == tab && !groups.contains(c.Group)) groups.append(c.Group);
        for (const QString& g : groups) {
            auto* box = new QGroupBox(QString(g).replace("&&", "&"), page);
            Group group;
            group.grid = new QGridLayout(box);
            group.grid->setContentsMargins(4, 2, 4, 2);
            group.grid->setSpacing(1);
            for (int i = 0; i < controls_.size(); ++i) {
                const RibbonControl& c = controls_[i];
                if (c.Place != RibbonPlace::Ribbon || c.Tab != tab || c.Group != g) continue;
                group.buttons << qMakePair(i, makeButton(i, box));
            }
            groups_ << group;
            row->addWidget(box);
        }
        row->addStretch();
        scroll->setWidget(page);
        scrolls_ << scroll;
        pages_->addWidget(scroll);
        tabBar_->addTab(tab);
    }
    if (currentTab >= 0 && currentTab < tabBar_->count()) tabBar_->setCurrentIndex(currentTab);
    systemButton_->setVisible(!systemMenu_->isEmpty());
    layoutGroups(rows_);
    refreshStates();
    fitWidth();
}

}  // namespace corvane
