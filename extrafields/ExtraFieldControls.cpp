#include "ExtraFieldControls.h"

#include <QCalendarWidget>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTextCursor>

#include "SectionTyping.h"
#include "Twips.h"

namespace transport::extrafields {

namespace {
// The picker's "no date": its lowest value, shown as a blank.
const QDateTime kNoDate(QDate(1900, 1, 1), QTime(0, 0));

// What a picker that may hold no date adds to typing by parts: a digit typed into the blank
// starts from today, in the first part; Delete or Backspace over the whole text (or the
// blank) leaves no date; the calendar opens at the picker's date, or at today's month.
class EmptyDate : public QObject {
public:
    EmptyDate(QDateTimeEdit* box, QCalendarWidget* calendar) : QObject(box), box_(box), calendar_(calendar) {
        box->installEventFilter(this);
        if (calendar) calendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool empty = box_->dateTime() <= kNoDate;
        if (watched == calendar_ && e->type() == QEvent::Show && empty) {
            const QDate today = QDate::currentDate();
            calendar_->setCurrentPage(today.year(), today.month());
            return false;
        }
        if (watched != box_ || e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        const QLineEdit* edit = box_->findChild<QLineEdit*>();
        const bool whole = edit && !edit->text().isEmpty() && edit->selectedText() == edit->text();
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && (empty || whole)) {
            box_->setDateTime(kNoDate);
            return true;
        }
        const QString text = key->text();
        if (empty && text.size() == 1 && text.front().isDigit() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            box_->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
            box_->setCurrentSectionIndex(0);
            box_->setSelectedSection(box_->sectionAt(0));
        }
        return false;  // the digit goes on to the part now selected
    }

private:
    QDateTimeEdit* box_;
    QCalendarWidget* calendar_;
};
}  // namespace

int KindOf(const QWidget* w) {
    if (qobject_cast<const QPlainTextEdit*>(w)) return kEdit;
    if (qobject_cast<const QComboBox*>(w)) return kCombo;
    if (qobject_cast<const QDateTimeEdit*>(w)) return kDate;
    if (qobject_cast<const QCheckBox*>(w)) return kCheck;
    return 0;
}

QPlainTextEdit* NewTextBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setTabChangesFocus(true);
    box->document()->setDocumentMargin(1);
    box->resize(Px(915), Px(kTextHeight));
    SetMultiLine(box, false);
    return box;
}

void SetMultiLine(QPlainTextEdit* box, bool on) {
    box->setProperty("MultiLine", on);
    box->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString TextOf(const QWidget* w) {
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return QString();
}

void SetText(QWidget* w, const QString& text) {
    if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
        if (t->toPlainText() != text) t->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) c->setEditText(text);
        else if (!SelectByText(c, text)) c->setCurrentIndex(-1);
    }
}

QComboBox* NewComboBox(QWidget* parent) {
    auto* c = new QComboBox(parent);
    MakeEditable(c);
    c->resize(Px(2805), Px(kComboHeight));
    return c;
}

void MakeEditable(QComboBox* c) {
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Typed text chooses an item only with the item's exact letters.
    if (c->completer()) c->completer()->setCaseSensitivity(Qt::CaseSensitive);
}

int ListIndex(const QComboBox* c) {
    const int i = c->currentIndex();
    if (i < 0) return -1;
    if (c->isEditable() && c->currentText() != c->itemText(i)) return -1;
    return i;
}

ListItem ItemAt(const QComboBox* c, int index) {
    const QVariant code = c->itemData(index);
    return {c->itemText(index), code.isValid() ? code.toString() : QString(), code.isValid()};
}

std::optional<ListItem> SelectedItem(const QComboBox* c) {
    const int i = ListIndex(c);
    if (i < 0) return std::nullopt;
    return ItemAt(c, i);
}

void AddItem(QComboBox* c, const ListItem& item) {
    c->addItem(item.text, item.hasCode ? QVariant(item.code) : QVariant());
}

bool SelectByText(QComboBox* c, const QString& text) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i) == text) {
            c->setCurrentIndex(i);
            return true;
        }
    return false;
}

QDateTimeEdit* NewDatePicker(QWidget* parent) {
    auto* d = new QDateTimeEdit(parent);
    // Month and day names in Spanish, whatever the computer's language.
    d->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    d->setCalendarPopup(true);
    d->setMinimumDateTime(kNoDate);
    d->setSpecialValueText(" ");
    d->setDisplayFormat("dd/MM/yyyy");
    d->setDateTime(kNoDate);
    d->resize(Px(1425), Px(kDateHeight));
    if (QCalendarWidget* calendar = d->calendarWidget()) calendar->setLocale(d->locale());
    // Typed part by part as the other date boxes are; the blank's own rules go first.
    corvane::TypeBySection(d, QString());
    new EmptyDate(d, d->calendarWidget());
    return d;
}

std::optional<QDateTime> DateOf(const QDateTimeEdit* d) {
    if (d->dateTime() <= kNoDate) return std::nullopt;
    return d->dateTime();
}

void SetDate(QDateTimeEdit* d, const std::optional<QDateTime>& value) {
    d->setDateTime(value && *value > kNoDate ? *value : kNoDate);
}

QCheckBox* NewCheckBox(QWidget* parent) {
    auto* c = new QCheckBox(parent);
    c->resize(Px(195) + 4, Px(kCheckHeight));
    return c;
}

}  // namespace transport::extrafields
