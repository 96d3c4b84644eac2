#include "ShownText.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>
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

// The name of a character a reader does not see, or empty text for one that prints.
QString unseen(QChar c) {
    switch (c.unicode()) {
        case 0x09: return QStringLiteral("un tabulador");
        case 0x0A: return QStringLiteral("un salto de línea");
        case 0x0D: return QStringLiteral("un retorno de carro");
        case 0xA0: return QStringLiteral("un espacio duro");
        case 0xAD: return QStringLiteral("un guion suave");
        case 0x200B: return QStringLiteral("un espacio de ancho cero");
        case 0x202F: return QStringLiteral("un espacio duro estrecho");
        case 0xFEFF: return QStringLiteral("una marca de orden de bytes (BOM)");
        default: break;
    }
    const QChar::Category k = c.category();
    if (k == QChar::Other_Control || k == QChar::Other_Format) return QStringLiteral("un carácter de control");
    if (k == QChar::Separator_Space && c != QLatin1Char(' ')) return QStringLiteral("un espacio especial");
    if (k == QChar::Separator_Line || k == QChar::Separator_Paragraph) return QStringLiteral("un salto de línea");
    if (c.isSurrogate() || k == QChar::Other_NotAssigned || k == QChar::Other_PrivateUse)
        return QStringLiteral("un carácter que no se imprime");
    return QString();
}

QString codePoint(QChar c) { return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper(); }

QString position(qsizetype i, qsizetype size) {
    if (i == 0) return QStringLiteral("al principio");
    if (i == size - 1) return QStringLiteral("al final");
    return QStringLiteral("en la posición %1").arg(i + 1);
}

}  // namespace

QString UnseenNote(const QString& value) {
    QStringList notes;
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = value.at(i);
        // A letter outside the basic plane (an emoji) prints: only a lone half is unseen.
        if (c.isHighSurrogate() && i + 1 < size && value.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (const QString name = unseen(c); !name.isEmpty()) {
            notes << QStringLiteral("%1 %2 %3").arg(name, codePoint(c), position(i, size));
        } else if (c == QLatin1Char(' ')) {
            // A plain blank shows, but not at an end, nor the second of two.
            if (i == 0 || i == size - 1) notes << QStringLiteral("un espacio %1").arg(position(i, size));
            else if (value.at(i - 1) == QLatin1Char(' ')) notes << QStringLiteral("dos espacios seguidos en la posición %1").arg(i);
        }
    }
    if (notes.isEmpty()) return QString();
    constexpr int kNamed = 5;
    const qsizetype more = notes.size() - kNamed;
    if (more > 0) {
        notes = notes.mid(0, kNamed);
        notes << QStringLiteral("%1 más").arg(more);
    }
    const QString last = notes.takeLast();
    return QStringLiteral(" (lleva ") + (notes.isEmpty() ? last : notes.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last) +
           QLatin1Char(')');
}

QString QuotedValue(const QString& value, int shown) {
    const qsizetype size = value.size();
    const QString quoted = size <= shown ? QStringLiteral("'%1'").arg(value)
                                         : QStringLiteral("'%1…' (%2 caracteres)")
                                               .arg(value.left(shown), QLocale(QLocale::Spanish, QLocale::Mexico).toString(size));
    return quoted + UnseenNote(value);
}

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
