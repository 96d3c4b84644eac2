/*
 * A ribbon-style command bar built from a list of RibbonControl records, each turned into a
 * QAction with buttons on the quick-access bar, the frame bar, grouped tab pages or the "Archivo"
 * menu. Adding, replacing or clearing controls rebuilds every widget, while enabling, showing or
 * updating them only refreshes the actions through refreshStates. assignKeys gives controls and
 * tabs distinct Alt letters and installs window shortcuts that go through ExecuteKeys; every run
 * of a command ends in executeEntry, which emits ControlExecute. actions_, buttons_ and shown_ are
 * indexed like controls_ and stay valid only until the next rebuild. fitWidth stacks each group's
 * buttons three to five high so the widest tab fits.
 */
#include "CommandBars.h"

#include <QAction>
#include <QActionEvent>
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

namespace {

// A caption's text as shown and the position in it of the letter its "&" marks (-1: none).
struct Marked {
    QString text;
    int key = -1;
};

// A doubled "&&" yields one literal '&', and the first single '&' marks the next character. For
// "A&&B &Nuevo" the text is "A&B Nuevo" and the key is 4. A trailing '&' is kept as text.
Marked unmark(const QString& caption) {
    Marked m;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && m.key < 0) m.key = int(m.text.size());
        }
        m.text += caption[i];
    }
    return m;
}

// This is the inverse of unmark: literal ampersands are doubled again, and a key of -1 adds no
// mark. mark("A&B Nuevo", 4) gives "A&&B &Nuevo".
QString mark(const QString& text, int key) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (i == key) out += '&';
        out += text[i];
        if (text[i] == '&') out += '&';
    }
    return out;
}

// The caption marked on a letter that taken does not hold yet, which it then holds: its own
// mark when free, else a word's first letter, else any letter (plain ones, which every
// keyboard types with Alt); unmarked when the caption has no mark or no letter is free.
QString withFreeKey(const QString& caption, QList<QKeySequence>& taken) {
    const Marked m = unmark(caption);
    // A caption without a mark neither takes a letter nor is changed.
    if (m.key < 0) return caption;
    // The order of the candidates is the caption's own mark, then ASCII letters that start a word,
    // then other ASCII letters. A repeated candidate is rejected again by the `taken` check.
    QList<int> candidates{m.key};
    for (bool wordStart : {true, false})
        for (int i = 0; i < m.text.size(); ++i)
            if (m.text[i].unicode() < 128 && m.text[i].isLetter() &&
                (i == 0 || !m.text[i - 1].isLetter()) == wordStart)
                candidates << i;
    for (int i : candidates) {
        // The mnemonic of a marked text is Alt plus its letter; it is empty when the marked
        // character yields no key.
        const QKeySequence key = QKeySequence::mnemonic(mark(m.text, i));
        if (key.isEmpty() || taken.contains(key)) continue;
        taken << key;
        return mark(m.text, i);
    }
    return mark(m.text, -1);
}

// A ribbon button shows its command's caption with the access key underlined; the key
// itself is the bars' (ExecuteKeys), so the button grabs none of its own, which would make
// the letter ambiguous.
class RibbonButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // QAbstractButton derives a mnemonic shortcut from an '&' in its text, so the shortcut is
    // cleared after the action sets that text.
    void showAction(QAction* action) {
        setDefaultAction(action);
        setShortcut(QKeySequence());
    }

protected:
    // A change of the action sets the button's text again and with it the mnemonic, so the
    // shortcut is cleared after the base handler each time.
    void actionEvent(QActionEvent* e) override {
        QToolButton::actionEvent(e);
        setShortcut(QKeySequence());
    }
};

}  // namespace

// The top row holds the menu button, the quick bar, the tabs, a stretch and the frame bar. The
// pages below switch with the tab bar.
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
    // Tab and page indexes agree because rebuild adds each page and its tab in the same order.
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

// FindControl and FindByParameter return pointers into controls_, which a change to the list can
// move, so they should not be kept across these calls.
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

// A command placed twice has several controls with one Id; only the first is returned.
RibbonControl* CommandBars::FindControl(int id) {
    for (RibbonControl& c : controls_)
        if (c.Id == id) return &c;
    return nullptr;
}

// The comparison ignores case, and the first control with that parameter wins.
RibbonControl* CommandBars::FindByParameter(const QString& parameter) {
    for (RibbonControl& c : controls_)
        if (c.Parameter.compare(parameter, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Every control with the Id changes, so a command placed twice stays alike. Only states are
// refreshed; no widget is rebuilt.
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

// Only the first control with the Id is considered; a disabled or hidden one does nothing.
void CommandBars::Execute(int id) {
    for (int i = 0; i < controls_.size(); ++i)
        if (controls_[i].Id == id) {
            if (controls_[i].Enabled && controls_[i].Visible) executeEntry(i);
            return;
        }
}

// Quick-access controls win over ribbon ones, and ribbon ones over menu entries, when a key could
// match several; Frame controls are never run by key. A control matches by its shown mark's Alt
// letter or by its own Shortcut.
bool CommandBars::ExecuteKeys(const QKeySequence& keys) {
    if (keys.isEmpty()) return false;
    for (RibbonPlace place : {RibbonPlace::QuickAccess, RibbonPlace::Ribbon, RibbonPlace::SystemMenu})
        for (int i = 0; i < controls_.size(); ++i) {
            const RibbonControl& c = controls_[i];
            if (c.Place != place || !c.Enabled || !c.Visible) continue;
            if (QKeySequence::mnemonic(shown_.value(i)) != keys && c.Shortcut != keys) continue;
            executeEntry(i);
            return true;
        }
    return false;
}

void CommandBars::executeEntry(int index) {
    // A stale index from a queued call after a rebuild is ignored instead of reading past the
    // list.
    if (index < 0 || index >= controls_.size()) return;
    const RibbonControl control = controls_[index];  // the handler may rebuild the bars
    emit ControlExecute(control);
}

// Handlers may change Enabled, Visible, Checked or Caption in answer to ControlUpdate;
// refreshStates then brings the actions and keys up to date.
void CommandBars::RequestUpdate() {
    for (int i = 0; i < controls_.size(); ++i) emit ControlUpdate(controls_[i]);
    refreshStates();
}

// Only the pages hide; the top row with the tabs stays.
void CommandBars::SetMinimized(bool on) {
    minimized_ = on;
    pages_->setVisible(!on);
}

// The caption as shown with its assigned mark; empty for an unknown Id or before keys are
// assigned.
QString CommandBars::ShownCaption(int id) const {
    for (int i = 0; i < controls_.size() && i < shown_.size(); ++i)
        if (controls_[i].Id == id) return shown_[i];
    return QString();
}

// Tabs come in the order in which their first ribbon control appears.
QStringList CommandBars::tabNames() const {
    QStringList names;
    for (const RibbonControl& c : controls_)
        if (c.Place == RibbonPlace::Ribbon && !names.contains(c.Tab)) names.append(c.Tab);
    return names;
}

void CommandBars::assignKeys() {
    captionsKeyed_.clear();
    for (const RibbonControl& c : controls_) captionsKeyed_ << c.Caption;
    // shown_ starts as the plain captions so that its indexes match controls_ even for a place the
    // loop below skips.
    shown_ = captionsKeyed_;
    QList<QKeySequence> taken;
    QHash<int, QString> byId;  // a command placed twice shows one letter
    // Letters go first to the quick bar, then to the ribbon, the menu and the frame, so an earlier
    // place keeps its own mark when two captions want the same letter.
    for (RibbonPlace place : {RibbonPlace::QuickAccess, RibbonPlace::Ribbon, RibbonPlace::SystemMenu, RibbonPlace::Frame})
        for (int i = 0; i < controls_.size(); ++i) {
            const RibbonControl& c = controls_[i];
            if (c.Place != place) continue;
            if (!byId.contains(c.Id)) byId.insert(c.Id, withFreeKey(c.Caption, taken));
            shown_[i] = byId.value(c.Id);
        }
    // A tab's letter (its bar switches to it) is one no command holds.
    const QStringList tabs = tabNames();
    for (int t = 0; t < tabBar_->count() && t < tabs.size(); ++t) tabBar_->setTabText(t, withFreeKey(tabs[t], taken));

    // Every shortcut is recreated each time. Keys are deduplicated because two QShortcuts with one
    // key in a window are ambiguous and neither fires.
    qDeleteAll(shortcuts_);
    shortcuts_.clear();
    QList<QKeySequence> keys;
    for (int i = 0; i < controls_.size(); ++i)
        for (const QKeySequence& k : {QKeySequence::mnemonic(shown_[i]), controls_[i].Shortcut})
            if (!k.isEmpty() && !keys.contains(k)) keys << k;
    for (const QKeySequence& k : keys) {
        auto* shortcut = new QShortcut(k, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The shortcut asks ExecuteKeys at the moment of the press, so the current holder of the
        // key runs, respecting its enabled and visible state.
        connect(shortcut, &QShortcut::activated, this, [this, k] { ExecuteKeys(k); });
        shortcuts_ << shortcut;
    }
}

QStringList CommandBars::TabCaptions() const {
    QStringList out;
    for (int i = 0; i < tabBar_->count(); ++i) out << tabBar_->tabText(i);
    return out;
}

void CommandBars::refreshStates() {
    bool shownChanged = false;  // a control shown, hidden or captioned anew
    QStringList captions;
    for (const RibbonControl& c : controls_) captions << c.Caption;
    // Captions changed since the last assignment, for instance by a ControlUpdate handler, get
    // their letters assigned anew.
    if (captions != captionsKeyed_) assignKeys();
    for (int i = 0; i < controls_.size() && i < actions_.size(); ++i) {
        const RibbonControl& c = controls_[i];
        QAction* a = actions_[i];
        if (a->text() != shown_[i]) {
            a->setText(shown_[i]);
            a->setIconText(shown_[i]);  // the button shows the mark too
            shownChanged = true;
        }
        a->setEnabled(c.Enabled);
        a->setVisible(c.Visible);
        // Once an action has been checked it stays checkable, so unchecking it later still shows
        // it unchecked.
        a->setCheckable(c.Checked || a->isCheckable());
        a->setChecked(c.Checked);
        // A button follows its action's text and enabled state, not its visibility.
        if (i < buttons_.size())
            for (QToolButton* b : buttons_[i]) {
                // isVisibleTo reads the state requested within the bars, which stays right while
                // the window itself is hidden.
                if (b->isVisibleTo(this) != c.Visible) shownChanged = true;
                b->setVisible(c.Visible);
            }
    }
    // A control shown, hidden or captioned anew moves the others of its group.
    if (shownChanged) fitWidth();
}

// Measures the groups at three rows, then restores the row count in use, so the visible layout is
// unchanged.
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
    // The guard stops a resize caused by laying the groups out from starting another fit inside
    // this one.
    if (fitting_ || scrolls_.isEmpty()) return;
    fitting_ = true;
    constexpr int kMostRows = 5;
    int rows = 3;
    // With the widest tab at 900 px in a 800 px window, four rows are tried next; the loop stops
    // at five rows even if the tab is still too wide.
    for (;; ++rows) {
        layoutGroups(rows);
        int widest = 0;
        for (QScrollArea* scroll : scrolls_)
            if (scroll->widget())
                widest = std::max(widest, scroll->widget()->sizeHint().width() + 2 * scroll->frameWidth());
        if (widest <= width() || rows == kMostRows) break;
    }
    // A tab that fits shows no scroll bar, whatever a narrower moment before left of one.
    for (QScrollArea* scroll : scrolls_) {
        const bool fits =
            !scroll->widget() || scroll->widget()->sizeHint().width() + 2 * scroll->frameWidth() <= width();
        scroll->setHorizontalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    }
    fitting_ = false;
}

// Buttons fill each column top to bottom. With three rows and seven visible buttons the columns
// are 0,0,0,1,1,1,2, and hidden buttons leave no gap.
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
    // The open tab is restored by index once the tabs are recreated.
    const int currentTab = tabBar_->currentIndex();
    qDeleteAll(actions_);
    actions_.clear();
    buttons_.clear();
    groups_.clear();
    scrolls_.clear();
    systemMenu_->clear();
    for (QLayout* bar : {static_cast<QLayout*>(quickBar_), static_cast<QLayout*>(frameBar_)})
        while (QLayoutItem* item = bar->takeAt(0)) {
            // Buttons are deleted later, because the one whose click is being handled may be among
            // them.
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
        // Each control gets one action at its own index, which every button and menu entry of that
        // control shares.
        auto* a = new QAction(controls_[i].Caption, this);
        a->setIconText(controls_[i].Caption);  // the button shows the mark too
        QString tip = controls_[i].Description.isEmpty() ? QString(controls_[i].Caption).remove('&')
                                                         : controls_[i].Description;
        if (!controls_[i].Shortcut.isEmpty())
            tip += " (" + controls_[i].Shortcut.toString(QKeySequence::NativeText) + ")";
        a->setToolTip(tip);
        // The control's icon file names an icon embedded at build time (":/ribbon/Save.png").
        const QString icon = ":/ribbon/" + QFileInfo(controls_[i].IconFile).completeBaseName() + ".png";
        if (!controls_[i].IconFile.isEmpty() && QFile::exists(icon)) a->setIcon(QIcon(icon));
        // The lambda keeps the index, which holds until the next rebuild deletes the action and
        // its connection.
        connect(a, &QAction::triggered, this, [this, i] { executeEntry(i); });
        actions_.append(a);
        buttons_.append(QList<QToolButton*>());
    }

    auto makeButton = [this](int i, QWidget* parent) {
        auto* b = new RibbonButton(parent);
        b->showAction(actions_[i]);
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
        // Only top entries (ParentId 0) go in here. One with children becomes a submenu under its
        // caption, and its own action is not shown.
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
    // A child is shown only under a top menu entry; a child whose parent is not one is not shown.
    for (int i = 0; i < controls_.size(); ++i) {
        const RibbonControl& c = controls_[i];
        if (c.Place == RibbonPlace::SystemMenu && c.ParentId != 0)
            if (QMenu* sub = submenus.value(c.ParentId)) sub->addAction(actions_[i]);
    }

    for (int i = 0; i < controls_.size(); ++i) {
        if (controls_[i].Place == RibbonPlace::QuickAccess) quickBar_->addWidget(makeButton(i, this));
        if (controls_[i].Place == RibbonPlace::Frame) frameBar_->addWidget(makeButton(i, this));
    }

    // Each group stacks its buttons three high, column after column (more while the bars
    // are narrow); a tab still wider than the window scrolls sideways.
    for (const QString& tab : tabNames()) {
        auto* scroll = new QScrollArea;
        // A click on a command leaves the focus in the box being edited, as the quick-access
        // bar does: the command runs that box's leave itself before it saves, and a leave that
        // shows a box does not swallow the click.
        scroll->setFocusPolicy(Qt::NoFocus);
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
            // The group's title shows a doubled ampersand as a single one.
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
    // A tab index that no longer exists leaves the tab bar's own choice.
    if (currentTab >= 0 && currentTab < tabBar_->count()) tabBar_->setCurrentIndex(currentTab);
    systemButton_->setVisible(!systemMenu_->isEmpty());
    // Keys are assigned after the tabs exist, since assignKeys also marks the tab captions.
    // refreshStates then puts the marked captions on the actions without assigning again, and
    // fitWidth picks the rows.
    assignKeys();
    layoutGroups(rows_);
    refreshStates();
    fitWidth();
}

}  // namespace corvane
