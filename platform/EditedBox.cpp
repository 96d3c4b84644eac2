#include "EditedBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>

namespace corvane {

namespace {

// Set by RefuseLeaving while a leave runs.
bool refused = false;

// The text a box showed when it took the focus, or when a save last took it: typed over
// since, it is edited. (A list's completion sets the text it completes, which clears the
// text box's own modified mark, so that mark alone misses a name typed into a list.)
constexpr char kTextAtFocus[] = "corvaneTextAtFocus";

// The text box that holds what is typed into box (its own, a list's or a spin box's).
QLineEdit* typingOf(QWidget* box) {
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit;
    if (auto* list = qobject_cast<QComboBox*>(box)) return list->isEditable() ? list->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox*>(box)) return box->findChild<QLineEdit*>();
    return nullptr;
}

// The box the clerk types into: a list's or a spin box's text box is theirs.
QWidget* boxOf(QWidget* focus) {
    if (!focus) return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(focus); edit && focus->parentWidget()) {
        QWidget* parent = focus->parentWidget();
        if (auto* list = qobject_cast<QComboBox*>(parent); list && list->lineEdit() == edit) return list;
        if (qobject_cast<QAbstractSpinBox*>(parent)) return parent;
    }
    return focus;
}

// While a save runs a box's leave, the box keeps the focus: a box the leave shows takes the
// window's activation, and that focus going and coming back is no leave of the box (its
// handler would run again, inside the first, and say the same twice).
class QuietFocus : public QObject {
public:
    explicit QuietFocus(QEvent* own) : own_(own) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        return (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn) && e != own_;
    }

private:
    QEvent* own_;
};

// Notes the text of every box that takes the focus, for the whole program.
class FocusNotes : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn && watched->isWidgetType())
            if (QWidget* box = boxOf(static_cast<QWidget*>(watched)))
                if (QLineEdit* typing = typingOf(box)) box->setProperty(kTextAtFocus, typing->text());
        return false;
    }
};

void installFocusNotes() {
    // The application owns it, and deletes it when it ends.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        auto* notes = new FocusNotes;
        notes->setParent(app);
        app->installEventFilter(notes);
    }
}
Q_COREAPP_STARTUP_FUNCTION(installFocusNotes)

class LeaveFirst : public QObject {
public:
    explicit LeaveFirst(QAbstractButton* button) : QObject(button), button_(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != button_) return false;
        bool runs = false;
        if (e->type() == QEvent::MouseButtonRelease)
            runs = static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && button_->isDown() &&
                   button_->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
        else if (e->type() == QEvent::Shortcut)
            runs = true;
        if (!runs || TakeEditedBox(button_->window())) return false;
        // Refused: the click goes nowhere, and the box keeps the focus the leave left it.
        button_->setDown(false);
        return true;
    }

private:
    QAbstractButton* button_;
};

}  // namespace

QWidget* EditedBox(QWidget* root) {
    if (!root) return nullptr;
    QWidget* window = root->window();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) focus = window->focusWidget();
    QWidget* box = boxOf(focus);
    if (!box || (box != root && !root->isAncestorOf(box))) return nullptr;
    for (QWidget* up = box->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<QAbstractItemView*>(up)) return nullptr;
    QLineEdit* typing = typingOf(box);
    if (!typing || !box->isEnabled() || typing->isReadOnly()) return nullptr;
    const QVariant atFocus = box->property(kTextAtFocus);
    const bool typed = typing->isModified() || (atFocus.isValid() && atFocus.toString() != typing->text());
    return typed ? box : nullptr;
}

bool TakeEditedBox(QWidget* root) {
    QPointer<QWidget> box = EditedBox(root);
    if (!box) return true;
    // The widget that holds the focus: the box, or a list's own text box.
    QPointer<QWidget> focused = QApplication::focusWidget();
    if (focused != box && focused != typingOf(box)) focused = nullptr;
    const bool outer = refused;
    refused = false;
    {
        QFocusEvent leaving(QEvent::FocusOut, Qt::OtherFocusReason);
        QuietFocus quiet(&leaving);
        QPointer<QLineEdit> typing = typingOf(box);
        box->installEventFilter(&quiet);
        if (typing && typing != box) typing->installEventFilter(&quiet);
        QCoreApplication::sendEvent(box, &leaving);
        if (box) box->removeEventFilter(&quiet);
        if (typing) typing->removeEventFilter(&quiet);
    }
    const bool refusal = refused;
    refused = outer;
    if (!box) return !refusal;
    const QVariant atFocus = box->property(kTextAtFocus);
    // Still the box being edited: it shows the focus again, as it never left.
    if (focused && QApplication::focusWidget() == focused) {
        QFocusEvent back(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(box, &back);
    }
    if (!box) return !refusal;
    QLineEdit* typing = typingOf(box);
    if (!refusal && typing) {
        // Taken: what it shows now is no typing of the clerk's.
        typing->setModified(false);
        box->setProperty(kTextAtFocus, typing->text());
    } else {
        // Refused: a text it still shows is still the clerk's, for the next save to ask again.
        box->setProperty(kTextAtFocus, atFocus);
    }
    return !refusal;
}

void RefuseLeaving(QWidget*) { refused = true; }

void TakesEditedBoxFirst(QAbstractButton* button) {
    if (!button) return;
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(new LeaveFirst(button));
}

}  // namespace corvane
