#pragma once
// What a user does in the running host, done to the real windows offscreen: clicks on
// toolbar and ribbon buttons, list entries and grid lines, typing into boxes and leaving
// them, choosing from lists, and acting on each modal window once it shows. Windows are
// found by their names, as a user finds them by their titles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "BoxService.h"
#include "UnboundGrid.h"

namespace firstwaybill {

// A caption as shown, without its access-key marks ("Guardar && &Nuevo" -> "Guardar & Nuevo").
inline QString Shown(QString caption) {
    caption.replace("&&", QChar(1));
    caption.remove('&');
    return caption.replace(QChar(1), '&');
}

// Clicks the visible, enabled button of a window (ribbon, quick-access bar or toolbar)
// whose action shows that caption.
inline bool ClickButton(QWidget* window, const QString& caption) {
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        QAction* a = b->defaultAction();
        if (a && Shown(a->text()) == caption && b->isVisible() && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    }
    ADD_FAILURE() << "no button «" << caption.toStdString() << "» in «" << window->windowTitle().toStdString() << "»";
    return false;
}

// Clicks the push button of that name (Aceptar, Guardar ... of a dialog).
inline void Press(QWidget* window, const char* name) {
    auto* b = window->findChild<QAbstractButton*>(name);
    if (!b || !b->isVisible() || !b->isEnabled()) {
        ADD_FAILURE() << "no button " << name << " to press in " << window->objectName().toStdString();
        return;
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

template <class W = QWidget>
W* Child(QWidget* window, const char* name) {
    W* w = window ? window->findChild<W*>(name) : nullptr;
    if (!w) ADD_FAILURE() << "no " << name << " in " << (window ? window->objectName().toStdString() : "(no window)");
    return w;
}

// Types into a box as a user does: what it held is replaced. Spanish letters go in as
// one piece of text (QTest types ASCII only).
inline void Type(QWidget* box, const QString& text) {
    if (!box) return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box)) edit = combo->lineEdit();
    if (!edit) {
        ADD_FAILURE() << box->objectName().toStdString() << " takes no typing";
        return;
    }
    edit->selectAll();
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) QTest::keyClicks(edit, text);
    else edit->insert(text);
}

// Leaves a box with the Tab key (what its leave handlers see).
inline void Leave(QWidget* box) {
    if (!box) return;
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

inline void TypeAndLeave(QWidget* box, const QString& text) {
    Type(box, text);
    Leave(box);
}

// Chooses an entry of a list by the start of its text, as picked from the open list.
inline bool Choose(QComboBox* combo, const QString& start) {
    if (!combo) return false;
    combo->showPopup();
    const int i = combo->findText(start, Qt::MatchStartsWith);
    if (i < 0) {
        combo->hidePopup();
        QStringList entries;
        for (int k = 0; k < combo->count(); ++k) entries << combo->itemText(k);
        ADD_FAILURE() << combo->objectName().toStdString() << " lists no «" << start.toStdString() << "»: "
                      << entries.join(" | ").toStdString();
        return false;
    }
    QAbstractItemView* list = combo->view();
    const QModelIndex entry = list->model()->index(i, combo->modelColumn());
    list->scrollTo(entry, QAbstractItemView::PositionAtCenter);
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    if (combo->currentIndex() != i) ADD_FAILURE() << "the click on «" << start.toStdString() << "» chose nothing";
    return combo->currentIndex() == i;
}

// A double click as a mouse makes it: a click, then the second press that the system
// reports as a double click.
inline void DoubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Double-clicks a line of a grid (0: the line for a new record).
inline void DoubleClickLine(corvane::UnboundGrid* grid, int row) {
    if (!grid) return;
    QTableView* view = grid->View();
    const int modelRow = grid->AllowAddNew() ? row : row - 1;
    int column = 0;
    while (column < view->model()->columnCount() && view->isColumnHidden(column)) ++column;
    const QRect cell = view->visualRect(view->model()->index(modelRow, column));
    DoubleClick(view->viewport(), cell.center());
}

inline void ClickEntry(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) {
        ADD_FAILURE() << "no entry " << text.toStdString();
        return;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Acts on the modal window of that name once it shows, then makes sure it is gone (a
// window left open would hold the test up).
inline void WhenShown(const QString& name, std::function<void(QWidget*)> act, int tries = 300) {
    QTimer::singleShot(tries == 300 ? 0 : 10, [=] {
        QPointer<QWidget> w = QApplication::activeModalWidget();
        if (w && w->isVisible() && w->objectName() == name) {
            act(w);
            if (w && w->isVisible()) {
                ADD_FAILURE() << name.toStdString() << " stayed open";
                w->close();
            }
            return;
        }
        if (tries > 0) return WhenShown(name, act, tries - 1);
        ADD_FAILURE() << "no window " << name.toStdString() << " was shown"
                      << (w ? ", but " + w->objectName().toStdString() : std::string());
        if (w) w->close();
    });
}

// The texts of the boxes shown since the last call, which starts the next step afresh.
inline QStringList BoxesShown() {
    QStringList texts;
    for (const corvane::ShownBox& b : corvane::Boxes::Shown()) texts << b.text;
    corvane::Boxes::Reset();
    return texts;
}

inline void Flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace firstwaybill
