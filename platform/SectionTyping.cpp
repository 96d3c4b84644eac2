#include "SectionTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "BoxService.h"
#include "Variant.h"

namespace corvane {

namespace {

const char* const kNoDate = "corvaneMayHoldNoDate";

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
        // A click elsewhere in the box ends a date held half typed: it is checked whole now.
        if (watched == edit_ && e->type() == QEvent::MouseButtonPress && holding_) settle();
        if (watched == edit_ && e->type() == QEvent::MouseButtonRelease) {
            // The press placed the cursor in a part: the release selects that part whole
            // (a drag that selected text itself keeps it).
            deliver(watched, e);
            if (!edit_->hasSelectedText()) box_->setSelectedSection(box_->currentSection());
            forget();
            return true;
        }
        if (watched == edit_ && e->type() == QEvent::MouseButtonPress) swallow_ = false;
        if (watched != box_) return false;
        if (e->type() == QEvent::FocusIn) {
            running_ = false;
            swallow_ = false;
        }
        if (e->type() == QEvent::FocusOut) {
            // A date left half typed is whole now: taken, or refused with the earlier value back.
            if (holding_) settle();
            forget();
            // A part left half typed may make no date ("31" typed over February's day).
            refuseUnlessValid();
            running_ = false;
            swallow_ = false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (holding_) return holdKey(key);
        if (emptied(key)) return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            forget();
            swallow_ = false;
            refuseUnlessValid();
            running_ = false;
            return false;
        }
        const QString text = key->text();
        const bool plain = text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const QChar c = plain ? text.front() : QChar();
        const bool digit = plain && c.isDigit();
        const bool separator = plain && !digit && !c.isLetter() && box_->displayFormat().contains(c);
        if (!digit && !separator) {
            forget();
            swallow_ = false;
            return false;
        }
        if (swallow_) return true;
        // A digit into the blank starts from today, in the first part; the value before the
        // typing is still the blank, which a refusal puts back.
        if (digit && !running_ && HoldsNoDate(box_)) {
            running_ = true;
            earlier_ = box_->dateTime();
            typed_.clear();
            box_->setDateTime(CivilDateTime(CivilNow().date(), box_->minimumTime()));
            box_->setCurrentSectionIndex(0);
            box_->setSelectedSection(box_->sectionAt(0));
            forget();
        }
        // "25/12": the box moved on after "25" already; the "/" says the same.
        if (separator && moved_) {
            forget();
            typed_ += c;
            return true;
        }
        // A separator after the box's last part, typed whole: what follows is more than the box
        // holds ("1030:45" into HH:mm), never typed over its last part.
        if (separator && running_ && atEnd()) {
            typed_ += c;
            beyond_ = true;
            return true;
        }
        if (digit && beyond_) {
            typed_ += c;
            refuse(typed_, isDatePart(box_->currentSection()));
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
            if (!running_) {
                running_ = true;
                earlier_ = box_->dateTime();
                typed_.clear();
            }
            typed_ += c;
            digits_ = before == typing_ ? digits_ + c : QString(c);
            // A part typed whole that makes no date or time is refused before the box would
            // move it to the nearest one; unless a part still to be typed can make it one
            // ("31" over November's day, before "12" over its month): then the date is held
            // as typed and checked once it is whole.
            if (complete(before, digits_) && !acceptable(before, digits_.toInt())) {
                const int value = digits_.toInt();
                if (mayBecomeDate(before, value)) {
                    hold(before, value);
                    return true;
                }
                refuse(candidate(before, value), isDatePart(before));
                box_->setSelectedSection(before);
                return true;
            }
        }
        if (separator && running_) typed_ += c;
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
        beyond_ = false;
    }
    // The cursor stands after the box's last part, nothing selected.
    bool atEnd() const {
        return edit_ && !edit_->hasSelectedText() && edit_->cursorPosition() == edit_->text().size() &&
               box_->currentSectionIndex() == box_->sectionCount() - 1;
    }

    // Delete or Backspace over the whole text, or over the blank, of a box that may hold no
    // date leaves none.
    bool emptied(const QKeyEvent* key) {
        if (!box_->property(kNoDate).toBool()) return false;
        if (key->key() != Qt::Key_Delete && key->key() != Qt::Key_Backspace) return false;
        const bool whole = edit_ && !edit_->text().isEmpty() && edit_->selectedText() == edit_->text();
        if (!whole && !HoldsNoDate(box_)) return false;
        forget();
        running_ = false;
        box_->setDateTime(box_->minimumDateTime());
        return true;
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
        // While a date is held, its parts are the ones typed, not the box's own.
        if (holding_ && isDatePart(s)) return held_[slot(s)];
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

    // --- A date held as typed while a part still to come can make it one

    // Where a date part stands in the text (fixed widths: dd, MM, yyyy); -1 when the format
    // has no such part.
    int positionOf(QDateTimeEdit::Section s) const {
        const QString f = box_->displayFormat();
        switch (s) {
            case QDateTimeEdit::DaySection: return f.contains(QLatin1String("ddd")) ? -1 : f.indexOf(QLatin1String("dd"));
            case QDateTimeEdit::MonthSection: return f.contains(QLatin1String("MMM")) ? -1 : f.indexOf(QLatin1String("MM"));
            case QDateTimeEdit::YearSection: return f.indexOf(QLatin1String("yyyy"));
            default: return -1;
        }
    }
    bool fixedWidths() const {
        return positionOf(QDateTimeEdit::DaySection) >= 0 && positionOf(QDateTimeEdit::MonthSection) >= 0 &&
               positionOf(QDateTimeEdit::YearSection) >= 0;
    }
    // The date part typed after `s`, in the order the box shows them; NoSection after the last.
    QDateTimeEdit::Section nextDatePart(QDateTimeEdit::Section s) const {
        QDateTimeEdit::Section next = QDateTimeEdit::NoSection;
        for (auto p : {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection})
            if (positionOf(p) > positionOf(s) && (next == QDateTimeEdit::NoSection || positionOf(p) < positionOf(next)))
                next = p;
        return next;
    }
    static int slot(QDateTimeEdit::Section s) {
        return s == QDateTimeEdit::DaySection ? 0 : s == QDateTimeEdit::MonthSection ? 1 : 2;
    }
    // Whether some value of the parts after `s` makes a date with `value` in `s` and the parts
    // before it as shown: "31" over November's day can still become 31/12, "31" over
    // February's month cannot.
    bool mayBecomeDate(QDateTimeEdit::Section s, int value) const {
        if (!isDatePart(s) || !fixedWidths() || value < 1 || value > maxOf(s)) return false;
        if (nextDatePart(s) == QDateTimeEdit::NoSection) return false;
        const auto later = [&](QDateTimeEdit::Section p) { return positionOf(p) > positionOf(s); };
        if (later(QDateTimeEdit::DaySection)) return true;  // day 1 makes any month a date
        const int day = partValue(QDateTimeEdit::DaySection, s, value);
        QList<int> months, years;
        if (later(QDateTimeEdit::MonthSection))
            for (int m = 1; m <= 12; ++m) months << m;
        else
            months << partValue(QDateTimeEdit::MonthSection, s, value);
        years << partValue(QDateTimeEdit::YearSection, s, value);
        if (later(QDateTimeEdit::YearSection)) years << 2000;  // a leap year
        for (int m : months)
            for (int y : years)
                if (QDate(y, m, day).isValid()) return true;
        return false;
    }
    // Holds the date with `value` in `s`, shows it as typed and goes on to the next part.
    void hold(QDateTimeEdit::Section s, int value) {
        for (auto p : {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection})
            held_[slot(p)] = partValue(p, s, value);
        holding_ = true;
        // The box's own check of its text would move a held "31/11" to "30/11" as it is shown.
        boxValidator_ = edit_->validator();
        edit_->setValidator(nullptr);
        holdPart_ = nextDatePart(s);
        digits_.clear();
        typing_ = QDateTimeEdit::NoSection;
        moved_ = true;
        showHeld();
    }
    // The held parts in the box's text, the part being typed selected. The box itself still
    // holds its earlier value: nothing is taken from the text until the date is whole.
    void showHeld() {
        // From the format, not from the text shown: a part being typed may show fewer digits.
        QString text = CivilDateTime(QDate(2000, 1, 1), box_->time()).toString(box_->displayFormat());
        for (auto p : {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection}) {
            const int width = widthOf(p);
            if (positionOf(p) + width <= text.size())
                text.replace(positionOf(p), width, QString::number(held_[slot(p)]).rightJustified(width, '0'));
        }
        const QSignalBlocker quiet(edit_);
        edit_->setText(text);
        edit_->setSelection(positionOf(holdPart_), widthOf(holdPart_));
    }
    // The box checks its text again; its value is set by the caller.
    void release() {
        holding_ = false;
        if (boxValidator_) edit_->setValidator(boxValidator_);
        boxValidator_ = nullptr;
    }
    QDate heldDate() const { return QDate(held_[2], held_[1], held_[0]); }
    bool heldAcceptable() const {
        const QDate d = heldDate();
        return d.isValid() && d >= box_->minimumDate() && d <= box_->maximumDate();
    }
    // The held date is whole (the last part typed, the box left, Enter, another key): taken
    // when it exists, else refused with the earlier value back.
    void settle() {
        if (!holding_) return;
        const QString shown = edit_->text();
        release();
        if (heldAcceptable()) {
            box_->setDateTime(CivilDateTime(heldDate(), box_->time()));
            running_ = false;
            return;
        }
        refuse(shown, true);
    }
    // A key while a date is held.
    bool holdKey(QKeyEvent* key) {
        const QString text = key->text();
        const bool plain = text.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const QChar c = plain ? text.front() : QChar();
        if (plain && c.isDigit()) {
            digits_ += c;
            held_[slot(holdPart_)] = digits_.toInt();
            moved_ = false;
            if (complete(holdPart_, digits_)) return partTyped();
            showHeld();
            return true;
        }
        if (plain && !c.isLetter() && box_->displayFormat().contains(c)) {
            // "31/12": the part moved on already; the separator says the same. After "31/1" it
            // ends the month.
            if (moved_) {
                moved_ = false;
                return true;
            }
            if (!digits_.isEmpty()) return partTyped();
        }
        settle();
        forget();
        return false;
    }
    // The held part's digits are all typed: the date is taken once it exists, refused once no
    // part still to come can make it one, else held on to the next part.
    bool partTyped() {
        const QDateTimeEdit::Section typed = holdPart_;
        const QDateTimeEdit::Section next = nextDatePart(typed);
        const int value = held_[slot(typed)];
        digits_.clear();
        if (heldAcceptable()) {
            // A date again: the box takes it, and the typing goes on in the box itself.
            release();
            box_->setDateTime(CivilDateTime(heldDate(), box_->time()));
            moved_ = next != QDateTimeEdit::NoSection;
            if (moved_) box_->setSelectedSection(next);
            return true;
        }
        showHeld();
        if (next == QDateTimeEdit::NoSection || !mayBecomeDate(typed, value)) {
            settle();
            return true;
        }
        holdPart_ = next;
        moved_ = true;
        showHeld();
        return true;
    }

    // The text shown must read as a date and time of the box's format.
    void refuseUnlessValid() {
        const QString text = edit_ ? edit_->text() : QString();
        // A box that may hold no date shows its blank ("" or " "): it is empty, not wrong.
        const bool blank = text.trimmed().isEmpty() ||
                           (!box_->specialValueText().isEmpty() && text == box_->specialValueText());
        if (blank || CivilFromString(text, box_->displayFormat()).isValid() ||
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

    // Says what is refused and puts back the value the box had before this typing.
    void refuse(const QString& text, bool date) {
        forget();
        release();
        const QDateTime back = running_ ? earlier_ : box_->dateTime();
        running_ = false;
        const QString message = date ? QString::fromUtf8("La fecha «%1» de «%2» no existe. Escriba una fecha válida.")
                                     : QString::fromUtf8("La hora «%1» de «%2» no existe. Escriba una hora de 00:00 a "
                                                         "23:59.");
        box_->setDateTime(back);
        // The rest of what was typed with it goes with it, not into the value put back.
        swallow_ = true;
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
    // Digits are being typed into the box; earlier_ is its value before the first of them.
    bool running_ = false;
    QDateTime earlier_;
    // What was typed since then, as typed (digits and separators), for the refusal; and whether
    // a separator was typed after the last part, so that a digit now is more than the box holds.
    QString typed_;
    bool beyond_ = false;
    // Typing refused: the digits and separators that follow it at once are dropped, until the
    // box is entered or clicked again or another key is pressed.
    bool swallow_ = false;
    // A date held as typed (day, month, year) and the part its next digits go into.
    bool holding_ = false;
    int held_[3] = {0, 0, 0};
    QDateTimeEdit::Section holdPart_ = QDateTimeEdit::NoSection;
    // The box's own validator, set aside while a date is held.
    const QValidator* boxValidator_ = nullptr;
};

}  // namespace

void HoldCivilTime(QDateTimeEdit* box) {
    box->setTimeSpec(Qt::UTC);
    // The default range was set in local time; its lowest date, converted, is hours off.
    box->setMinimumDateTime(CivilDateTime(QDate(1752, 9, 14)));
}

void TypeBySection(QDateTimeEdit* box, const QString& caption) {
    if (!box) return;
    new SectionTyping(box, box->findChild<QLineEdit*>(), caption);
}

void AllowNoDate(QDateTimeEdit* box, const QDateTime& none) {
    if (!box) return;
    box->setMinimumDateTime(none);
    box->setSpecialValueText(QStringLiteral(" "));
    box->setProperty(kNoDate, true);
}

bool HoldsNoDate(const QDateTimeEdit* box) {
    return box && box->property(kNoDate).toBool() && box->dateTime() <= box->minimumDateTime();
}

}  // namespace corvane
