#include "SectionTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

#include "BoxService.h"

namespace corvane {

namespace {

// A box, left to itself, inserts a digit at the cursor, so a click into a full part
// takes nothing; and after it moves on by itself it does not select the next part.
class SectionTyping : public QObject {
public:
    SectionTyping(QDateTimeEdit* box, QLineEdit* edit, const QString& caption)
        : QObject(box), box_(box), edit_(edit), caption_(caption) {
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
        if (e->type() == QEvent::FocusOut) {
            forget();
            // A part left half typed may make no date ("31" typed over February's day).
            refuseUnlessValid();
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            forget();
            refuseUnlessValid();
            return false;
        }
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
        // A selection over more than one part (Ctrl+A, a drag) is typed over from its first
        // part, as a part clicked into is: the box alone would read "0800" as hour 80.
        if (digit && edit_->hasSelectedText() &&
            edit_->selectedText() != box_->sectionText(box_->currentSection())) {
            edit_->setCursorPosition(edit_->selectionStart());
            box_->setSelectedSection(box_->currentSection());
            forget();
        }
        const QDateTimeEdit::Section before = box_->currentSection();
        // The first digit into a part replaces it whole; the next ones go on with it.
        if (digit && before != typing_ && !edit_->hasSelectedText()) box_->setSelectedSection(before);
        if (digit) {
            digits_ = before == typing_ ? digits_ + c : QString(c);
            // A part typed whole that makes no date or time is refused before the box would
            // move it to the nearest one.
            if (complete(before, digits_) && !acceptable(before, digits_.toInt())) {
                refuse(candidate(before, digits_.toInt()), isDatePart(before));
                box_->setSelectedSection(before);
                return true;
            }
        }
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
        digits_.clear();
    }

    static bool isDatePart(QDateTimeEdit::Section s) {
        return s == QDateTimeEdit::DaySection || s == QDateTimeEdit::MonthSection || s == QDateTimeEdit::YearSection;
    }
    static int widthOf(QDateTimeEdit::Section s) { return s == QDateTimeEdit::YearSection ? 4 : 2; }
    static int maxOf(QDateTimeEdit::Section s) {
        switch (s) {
            case QDateTimeEdit::DaySection: return 31;
            case QDateTimeEdit::MonthSection: return 12;
            case QDateTimeEdit::HourSection: return 23;
            case QDateTimeEdit::YearSection: return 9999;
            default: return 59;
        }
    }
    // The digits fill the part: as many as it shows, or no further digit could follow.
    static bool complete(QDateTimeEdit::Section s, const QString& digits) {
        return digits.size() >= widthOf(s) || (s != QDateTimeEdit::YearSection && digits.toInt() * 10 > maxOf(s));
    }
    // The part's value shown now, or `value` for the part being typed.
    int partValue(QDateTimeEdit::Section s, QDateTimeEdit::Section typed, int value) const {
        if (s == typed) return value;
        if (!(box_->displayedSections() & s)) {
            const QDateTime now = box_->dateTime();
            switch (s) {
                case QDateTimeEdit::DaySection: return now.date().day();
                case QDateTimeEdit::MonthSection: return now.date().month();
                case QDateTimeEdit::YearSection: return now.date().year();
                default: return 0;
            }
        }
        return box_->sectionText(s).toInt();
    }
    bool acceptable(QDateTimeEdit::Section s, int value) const {
        const int least = s == QDateTimeEdit::DaySection || s == QDateTimeEdit::MonthSection ? 1 : 0;
        if (value < least || value > maxOf(s)) return false;
        if (!isDatePart(s)) return true;
        const QDate date(partValue(QDateTimeEdit::YearSection, s, value), partValue(QDateTimeEdit::MonthSection, s, value),
                         partValue(QDateTimeEdit::DaySection, s, value));
        return date.isValid() && date >= box_->minimumDate() && date <= box_->maximumDate();
    }
    // The date or time the box would hold with `value` in part `s`, as it shows ("31/02/2026").
    QString candidate(QDateTimeEdit::Section s, int value) const {
        auto two = [&](QDateTimeEdit::Section p) {
            return QString::number(partValue(p, s, value)).rightJustified(widthOf(p), '0');
        };
        if (isDatePart(s))
            return two(QDateTimeEdit::DaySection) + "/" + two(QDateTimeEdit::MonthSection) + "/" +
                   two(QDateTimeEdit::YearSection);
        return two(QDateTimeEdit::HourSection) + ":" + two(QDateTimeEdit::MinuteSection);
    }

    // The text shown must read as a date and time of the box's format.
    void refuseUnlessValid() {
        const QString text = edit_ ? edit_->text() : QString();
        if (text.isEmpty() || QDateTime::fromString(text, box_->displayFormat()).isValid() ||
            (!(box_->displayedSections() & QDateTimeEdit::DateSections_Mask) &&
             QTime::fromString(text, box_->displayFormat()).isValid()))
            return;
        const bool dateWrong = (box_->displayedSections() & QDateTimeEdit::DateSections_Mask) &&
                               !QDate(partValue(QDateTimeEdit::YearSection, QDateTimeEdit::NoSection, 0),
                                      partValue(QDateTimeEdit::MonthSection, QDateTimeEdit::NoSection, 0),
                                      partValue(QDateTimeEdit::DaySection, QDateTimeEdit::NoSection, 0))
                                    .isValid();
        refuse(text, dateWrong);
    }

    // Says what is refused and shows the value the box keeps.
    void refuse(const QString& text, bool date) {
        forget();
        const QString message = date ? QString::fromUtf8("La fecha «%1» de «%2» no existe. Escriba una fecha válida.")
                                     : QString::fromUtf8("La hora «%1» de «%2» no existe. Escriba una hora de 00:00 a "
                                                         "23:59.");
        box_->setDateTime(box_->dateTime());
        Boxes::MsgBox(message.arg(text, caption_.isEmpty() ? box_->accessibleName() : caption_), vb::Information, QString::fromUtf8("Validación"));
    }

    QDateTimeEdit* box_;
    QLineEdit* edit_;
    QString caption_;
    // The digits typed into the part being typed.
    QString digits_;
    // The box has just moved on to the next part by itself.
    bool moved_ = false;
    // The part the digits typed last went into.
    QDateTimeEdit::Section typing_ = QDateTimeEdit::NoSection;
};

}  // namespace

void TypeBySection(QDateTimeEdit* box, const QString& caption) {
    if (!box) return;
    new SectionTyping(box, box->findChild<QLineEdit*>(), caption);
}

}  // namespace corvane
