#include "StoredBoxes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>

#include "SectionTyping.h"

namespace corvane {

namespace {

const QString kHoldName = QStringLiteral("corvaneStoredValue");

// What a box shows, as one text: two readings are the same while the clerk has changed nothing.
QString shownState(const QWidget* box) {
    if (auto* d = qobject_cast<const QDateTimeEdit*>(box)) return d->dateTime().toString(Qt::ISODateWithMs);
    if (auto* e = qobject_cast<const QLineEdit*>(box)) return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(box)) return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(box)) return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(box))
        return QString::number(c->currentIndex()) + QChar(0x1F) + c->currentText();
    if (auto* b = qobject_cast<const QAbstractButton*>(box))
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// The stored value a box holds, and what the box showed when it was put there: a child of
// the box, so that it lives and dies with it.
class Hold : public QObject {
public:
    Hold(QWidget* box, Variant stored) : QObject(box), stored(std::move(stored)), shown(shownState(box)) {
        setObjectName(kHoldName);
    }
    Variant stored;
    QString shown;
};

Hold* holdOf(const QWidget* box) {
    return box ? box->findChild<Hold*>(kHoldName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

void HoldStored(QWidget* box, const Variant& stored) {
    if (!box) return;
    if (Hold* h = holdOf(box)) {
        h->stored = stored;
        h->shown = shownState(box);
        return;
    }
    new Hold(box, stored);
}

void ForgetStored(QWidget* box) { delete holdOf(box); }

bool ShowsStored(const QWidget* box) {
    const Hold* h = holdOf(box);
    return h && h->shown == shownState(box);
}

Variant HeldStored(const QWidget* box) {
    const Hold* h = holdOf(box);
    return h ? h->stored : Variant();
}

Variant StoredUnlessChanged(const QWidget* box, const Variant& typed) {
    return ShowsStored(box) ? HeldStored(box) : typed;
}

void Reformat(QWidget* box, const std::function<void()>& reformat) {
    const bool unchanged = ShowsStored(box);
    reformat();
    if (unchanged) HoldStored(box, HeldStored(box));
}

void ShowDateTime(QDateTimeEdit* box, const QDateTime& stored) {
    if (!box) return;
    {
        const QSignalBlocker quiet(box);
        if (stored.isValid()) box->setDateTime(AsCivil(stored));
        else if (box->specialValueText().size() > 0) box->setDateTime(box->minimumDateTime());
    }
    HoldStored(box, stored.isValid() ? Variant(stored) : Variant::Null());
}

QDateTime BoxDateTime(const QDateTimeEdit* box) {
    if (!box) return QDateTime();
    if (ShowsStored(box)) {
        const Variant stored = HeldStored(box);
        if (stored.isNull() || stored.isEmpty()) return QDateTime();
        return stored.toDate();
    }
    if (HoldsNoDate(box)) return QDateTime();
    // What the box shows, and nothing it does not: the seconds it keeps of an earlier value
    // are no part of what the clerk typed.
    const QDateTimeEdit::Sections shown = box->displayedSections();
    const QDateTime held = box->dateTime();
    QTime t = held.time();
    if (!(shown & QDateTimeEdit::TimeSections_Mask)) t = QTime(0, 0);
    else if (!(shown & QDateTimeEdit::SecondSection))
        t = QTime(t.hour(), shown & QDateTimeEdit::MinuteSection ? t.minute() : 0);
    else if (!(shown & QDateTimeEdit::MSecSection)) t = QTime(t.hour(), t.minute(), t.second());
    return CivilDateTime(held.date(), t);
}

}  // namespace corvane
