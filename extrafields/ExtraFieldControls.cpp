#include "ExtraFieldControls.h"

#include <QCalendarWidget>
#include <QCompleter>
#include <QLocale>
#include <QMimeData>
#include <QTextCursor>

#include "SectionTyping.h"
#include "ShownText.h"
#include "StoredBoxes.h"
#include "Twips.h"

namespace transport::extrafields {

namespace {
// The picker's "no date": its lowest value, shown as a blank.
const QDateTime kNoDate = corvane::CivilDateTime(QDate(1900, 1, 1));

// A picker's calendar opens at the picker's date, or at today's month when it holds none.
class CalendarAtToday : public QObject {
public:
    CalendarAtToday(QDateTimeEdit* box, QCalendarWidget* calendar) : QObject(box), box_(box), calendar_(calendar) {
        calendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == calendar_ && e->type() == QEvent::Show && corvane::HoldsNoDate(box_)) {
            const QDate today = corvane::CivilNow().date();
            calendar_->setCurrentPage(today.year(), today.month());
        }
        return false;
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

namespace {
// A one-line box takes a pasted or dropped text as it shows it: its line breaks as spaces
// (Enter itself types nothing in it).
class TextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (property("MultiLine").toBool() || !source || !source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        textCursor().insertText(corvane::OneLineText(source->text()));
        ensureCursorVisible();
    }
};
}  // namespace

QPlainTextEdit* NewTextBox(QWidget* parent) {
    auto* box = new TextBox(parent);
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
        const QString shown = t->property("MultiLine").toBool() ? text : corvane::OneLineText(text);
        if (t->toPlainText() != shown) t->setPlainText(shown);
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
    auto* d = corvane::NewDateBox<QDateTimeEdit>(parent);
    // Month and day names in Spanish, whatever the computer's language.
    d->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    d->setCalendarPopup(true);
    d->setDisplayFormat("dd/MM/yyyy");
    // Typed part by part as the other date boxes are, and blank when it holds no date.
    corvane::TypeBySection(d, QString());
    corvane::AllowNoDate(d, kNoDate);
    d->setDateTime(kNoDate);
    d->resize(Px(1425), Px(kDateHeight));
    if (QCalendarWidget* calendar = d->calendarWidget()) {
        calendar->setLocale(d->locale());
        new CalendarAtToday(d, calendar);
    }
    return d;
}

std::optional<QDateTime> DateOf(const QDateTimeEdit* d) {
    // The stored date as stored while the picker shows it; else what it shows.
    const QDateTime when = corvane::BoxDateTime(d);
    if (!when.isValid() || when <= kNoDate) return std::nullopt;
    return when;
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
