#include "SectionTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace corvane {

namespace {

// A box, left to itself, inserts a digit at the cursor, so a click into a full part
// takes nothing; and after it moves on by itself it does not select the next part.
class SectionTyping : public QObject {
public:
    SectionTyping(QDateTimeEdit* box, QLineEdit* edit) : QObject(box), box_(box), edit_(edit) {
        box->installEventFilter(this);
        if (edit) edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == edit_ && e->type() == QEvent::MouseButtonRelease) {
            // The press placed the cursor in a part: the release selects that part whole
            // (a drag that selected text itself keeps it).
            deliver(watched, e);
            if (!edit_->hasSelectedText()) box_->setSelectedSection(box_->currentSection());
            forget();
            return true;
        }
        if (watched != box_) return false;
        if (e->type() == QEvent::FocusOut) forget();
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        const QString text = key->text();
        const bool plain = text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const QChar c = plain ? text.front() : QChar();
        const bool digit = plain && c.isDigit();
        const bool separator = plain && !digit && !c.isLetter() && box_->displayFormat().contains(c);
        if (!digit && !separator) {
            forget();
            return false;
        }
        // "25/12": the box moved on after "25" already; the "/" says the same.
        if (separator && moved_) {
            forget();
            return true;
        }
        const QDateTimeEdit::Section before = box_->currentSection();
        // The first digit into a part replaces it whole; the next ones go on with it.
        if (digit && before != typing_ && !edit_->hasSelectedText()) box_->setSelectedSection(before);
        deliver(watched, e);
        const QDateTimeEdit::Section after = box_->currentSection();
        moved_ = digit && after != before;
        typing_ = digit && after == before ? after : QDateTimeEdit::NoSection;
        if (after != before) box_->setSelectedSection(after);
        return true;
    }

private:
    // The event goes to its receiver now, so what it did can be looked at; the receiver's
    // acceptance still decides whether it goes on to the parent (Enter to the dialog).
    static void deliver(QObject* receiver, QEvent* e) { receiver->event(e); }

    void forget() {
        moved_ = false;
        typing_ = QDateTimeEdit::NoSection;
    }

    QDateTimeEdit* box_;
    QLineEdit* edit_;
    // The box has just moved on to the next part by itself.
    bool moved_ = false;
    // The part the digits typed last went into.
    QDateTimeEdit::Section typing_ = QDateTimeEdit::NoSection;
};

}  // namespace

void TypeBySection(QDateTimeEdit* box) {
    if (!box) return;
    new SectionTyping(box, box->findChild<QLineEdit*>());
}

}  // namespace corvane
