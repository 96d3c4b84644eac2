#include "ShownText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QValidator>

namespace corvane {

namespace {

// A line edit draws each of these as a space (it has no glyph for them).
bool shownAsSpace(QChar c) {
    return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
           c == QChar::ObjectReplacementCharacter;
}

// The one way a line edit sees every change of its text, whoever makes it: it hands the
// text to its validator, which may change it. A box's own validator (a pattern, a year's)
// then judges the text as it is shown.
class OneLineValidator : public QValidator {
public:
    OneLineValidator(const QValidator* own, QObject* parent) : QValidator(parent), own_(own) {}
    State validate(QString& input, int& pos) const override {
        for (QChar& c : input)
            if (shownAsSpace(c)) c = QLatin1Char(' ');
        return own_ ? own_->validate(input, pos) : Acceptable;
    }
    void fixup(QString& input) const override {
        if (own_) own_->fixup(input);
    }

private:
    QPointer<const QValidator> own_;
};

class OneLineKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Every widget is polished before it is first shown.
        if (event->type() != QEvent::Polish) return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        // A spin box's or a date box's edit is its owner's to judge.
        if (!box || qobject_cast<QAbstractSpinBox*>(box->parentWidget())) return false;
        if (dynamic_cast<const OneLineValidator*>(box->validator())) return false;
        box->setValidator(new OneLineValidator(box->validator(), box));
        // A text set before the box was shown is held as the box shows it too. Quietly: the
        // clerk edited nothing, and the owner takes the box's text with its next write-back.
        if (OneLineText(box->text()) != box->text()) {
            const QSignalBlocker quiet(box);
            const bool modified = box->isModified();
            box->setText(OneLineText(box->text()));
            box->setModified(modified);
        }
        return false;
    }
};

}  // namespace

QString OneLineText(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (shownAsSpace(c)) c = QLatin1Char(' ');
    return out;
}

void InstallOneLineBoxes(QApplication& app) {
    static const QString name = QStringLiteral("corvaneOneLineBoxes");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* keeper = new OneLineKeeper(&app);
    keeper->setObjectName(name);
    app.installEventFilter(keeper);
}

QString AsCaption(const QString& stored) { return QString(stored).replace(QLatin1Char('&'), QLatin1String("&&")); }

void ShowStoredText(QLabel* label, const QString& stored) {
    if (!label) return;
    label->setTextFormat(Qt::PlainText);
    label->setText(label->buddy() ? AsCaption(stored) : stored);
}

}  // namespace corvane
