#pragma once
// The access keys (Alt and a letter) of a window as a clerk meets them: what its ribbon's
// buttons, menu entries and tabs show marked, and the buttons, labelled boxes and tabs in
// view. Faults: a command whose caption marks a letter shown without one; a letter that
// reaches two things; a letter that runs another command than the one showing it.
#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>

#include "CommandBars.h"

namespace accesskeys {

inline QString Plain(const QString& caption) {
    return QString(caption).replace("&&", QChar(1)).remove('&').replace(QChar(1), '&');
}

inline QStringList Faults(QWidget* window) {
    QStringList faults;
    QMap<QString, QStringList> reached;  // key, the distinct things it reaches
    auto add = [&](const QString& caption) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty() && !reached[key.toString()].contains(Plain(caption)))
            reached[key.toString()] << Plain(caption);
    };
    const QList<corvane::CommandBars*> allBars = window->findChildren<corvane::CommandBars*>();
    for (corvane::CommandBars* bars : allBars) {
        QStringList shown;  // the captions as the buttons and menu entries show them
        for (QToolButton* b : bars->findChildren<QToolButton*>())
            if (b->defaultAction()) shown << b->text();
        QList<QMenu*> menus{bars->SystemMenu()};
        while (!menus.isEmpty())
            for (QAction* a : menus.takeFirst()->actions()) {
                shown << a->text();
                if (a->menu()) menus << a->menu();
            }
        shown.removeDuplicates();
        for (const corvane::RibbonControl& c : bars->Controls()) {
            if (QKeySequence::mnemonic(c.Caption).isEmpty()) continue;
            bool marked = false;
            for (const QString& s : shown)
                if (Plain(s) == Plain(c.Caption) && !QKeySequence::mnemonic(s).isEmpty()) marked = true;
            if (!marked) faults << "sin letra a la vista: " + Plain(c.Caption);
        }
        for (const QString& s : shown) add(s);
        for (const QString& tab : bars->TabCaptions()) add(tab);

        // Each letter shown runs the command that shows it (on a copy: nothing runs for real).
        corvane::CommandBars copy;
        QList<corvane::RibbonControl> controls = bars->Controls();
        for (corvane::RibbonControl& c : controls) c.Enabled = c.Visible = true;  // an off command is still its letter's
        copy.SetControls(controls);
        QString ran;
        QObject::connect(&copy, &corvane::CommandBars::ControlExecute,
                         [&](const corvane::RibbonControl& c) { ran = Plain(c.Caption); });
        for (const QString& s : shown) {
            const QKeySequence key = QKeySequence::mnemonic(s);
            if (key.isEmpty()) continue;
            ran.clear();
            copy.ExecuteKeys(key);
            if (ran != Plain(s)) faults << key.toString() + " muestra " + Plain(s) + " y ejecuta " + ran;
        }
    }
    auto inBars = [&](QWidget* w) {
        for (QWidget* b : allBars)
            if (b->isAncestorOf(w)) return true;
        return false;
    };
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && !inBars(b)) add(b->text());
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window) && l->buddy()) add(l->text());
    for (QTabBar* t : window->findChildren<QTabBar*>())
        if (t->isVisibleTo(window) && !inBars(t))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
    for (auto it = reached.cbegin(); it != reached.cend(); ++it)
        if (it->size() > 1) faults << it.key() + ": " + it->join(" | ");
    return faults;
}

}  // namespace accesskeys
