#pragma once
// Stand-in for the ribbon command bars: an application menu, a quick-access bar,
// tabs holding groups of controls, and the bar's own frame buttons. Each control
// carries its identifier and the parameter text the engine wrote when it built the
// ribbon; executing a control and asking for its state go to the owner by signal.
// Anywhere in the window, Alt and the letter a caption marks ("&Guardar") runs the
// control, and so does a control's shortcut (Ctrl+S); the focused box never gets the
// letter.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include "platform_export.h"

class QAction;
class QGridLayout;
class QScrollArea;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace corvane {

enum class RibbonPlace {
    Ribbon,       // a button in a group of a tab
    SystemMenu,   // an entry of the application menu (ParentId: the entry it sits under)
    QuickAccess,  // a button of the quick-access bar
    Frame,        // the bar's own buttons (minimise, expand, close)
};

struct RibbonControl {
    int Id = 0;
    QString Caption;    // "&" marks the access key, "&&" shows an ampersand
    QKeySequence Shortcut;  // keys that run it besides its access key; none when empty
    QString Parameter;  // the parameter text the engine gave the control
    QString Tab;
    QString Group;
    RibbonPlace Place = RibbonPlace::Ribbon;
    int ParentId = 0;
    bool BeginGroup = false;
    QString Description;
    QString IconFile;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
};

class PLATFORM_EXPORT CommandBars : public QWidget {
    Q_OBJECT
public:
    explicit CommandBars(QWidget* parent = nullptr);

    // Adds a control; the tab and group are made on first use, in the order of adding.
    void AddControl(const RibbonControl& control);
    void SetControls(const QList<RibbonControl>& controls);
    void Clear();
    QList<RibbonControl> Controls() const { return controls_; }
    RibbonControl* FindControl(int id);
    RibbonControl* FindByParameter(const QString& parameter);
    void SetEnabled(int id, bool enabled);
    void SetVisible(int id, bool visible);
    // Runs a control as if clicked (tests, keyboard shortcuts); a disabled or hidden one does nothing.
    void Execute(int id);
    // Runs the control that these keys reach: its access key (Alt and the letter its caption
    // marks) or its shortcut. When several do, the first enabled and shown one counts, the
    // quick-access bar first, then the tabs, the application menu last. False when none does.
    bool ExecuteKeys(const QKeySequence& keys);
    // Asks the owner for every control's state and shows the answers.
    void RequestUpdate();
    // The caption as the window shows it, its access key marked. A letter belongs to one
    // command of the window: a caption whose mark an earlier command (in the order of
    // ExecuteKeys) or tab already holds is marked on its first free letter, a word's first
    // letter before the others, and unmarked when none is free. Empty for an unknown id.
    QString ShownCaption(int id) const;

    // The ribbon bar (the bars' active menu bar) and its minimised state.
    CommandBars* RibbonBar() { return this; }
    bool Minimized() const { return minimized_; }
    void SetMinimized(bool on);
    QStringList TabCaptions() const;
    QMenu* SystemMenu() const { return systemMenu_; }
    // The width the widest tab needs with its groups three buttons high.
    int FullWidth();
    // How many buttons high the groups stand now: three, or more while the bars are
    // narrower than their tabs, so that every group stays in view.
    int Rows() const { return rows_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

signals:
    void ControlExecute(const corvane::RibbonControl& control);
    void ControlUpdate(corvane::RibbonControl& control);

private:
    void rebuild();
    void refreshStates();
    // Gives out the access keys (ShownCaption) and makes one window shortcut for each key
    // and each control's shortcut, so that the focused box does not take them as typing.
    void assignKeys();
    // The tabs' captions, in the order of their first control.
    QStringList tabNames() const;
    void executeEntry(int index);
    // Puts the shown buttons of every group into its grid, rows high, hidden ones taking
    // no place; then fits each tab's height.
    void layoutGroups(int rows);
    // The fewest rows (three to five) with which every tab fits the bars' width.
    void fitWidth();

    struct Group {
        QGridLayout* grid = nullptr;
        QList<QPair<int, QToolButton*>> buttons;  // (index into controls_, its button)
    };
    QList<Group> groups_;
    QList<QScrollArea*> scrolls_;
    int rows_ = 3;
    bool fitting_ = false;

    QList<RibbonControl> controls_;
    QList<QAction*> actions_;               // one per control, same index
    QStringList shown_;                     // each control's caption as shown, same index
    QStringList captionsKeyed_;             // the captions the keys were given out for
    QList<QObject*> shortcuts_;             // one per distinct access key or shortcut
    QList<QList<QToolButton*>> buttons_;    // the buttons showing each control
    bool minimized_ = false;
    QToolButton* systemButton_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    QHBoxLayout* quickBar_ = nullptr;
    QHBoxLayout* frameBar_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
};

}  // namespace corvane
