#include "BoxService.h"
#include "HeldBoxesTaken.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "DataLayer.h"
#include "HostedWindow.h"

namespace corvane {

namespace {

struct State {
    bool interactive = false;
    QList<int> answers;
    QStringList inputs;
    QList<ShownBox> shown;
    int holding = 0;
    QList<ShownBox> held;
    std::function<void(const ShownBox&)> observer;
    QList<ShownBox> deferred;  // waiting for the write transaction to end
    QList<ShownBox> faults;    // answers asked for inside a write transaction
    bool flushQueued = false;
    Boxes::Presenter presenter;
    QStringList savedBefore;  // what SavedBefore scopes say, innermost last
};

State& state() {
    static State s;
    return s;
}

int defaultAnswer(int style) {
    const int buttons = style & 7;
    int index = 0;
    if (style & vb::DefaultButton2) index = 1;
    if (style & vb::DefaultButton3) index = 2;
    static const QList<int> sets[] = {{vb::OK}, {vb::OK, vb::Cancel}, {vb::Abort, vb::Retry, vb::Ignore},
                                      {vb::Yes, vb::No, vb::Cancel}, {vb::Yes, vb::No}, {vb::Retry, vb::Cancel}};
    const QList<int>& set = sets[buttons <= 5 ? buttons : 0];
    return set.value(index, set.first());
}

QMessageBox::Icon iconOf(int style) {
    const int icon = style & 0x70;
    return icon == vb::Critical      ? QMessageBox::Critical
           : icon == vb::Question    ? QMessageBox::Question
           : icon == vb::Exclamation ? QMessageBox::Warning
           : icon == vb::Information ? QMessageBox::Information
                                     : QMessageBox::NoIcon;
}

int showReal(const QString& text, int style, const QString& title) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);  // a stored name or a typed value is shown as written
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(iconOf(style));
    struct B { int answer; QString text; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    // Each button's letter is marked, so that Alt and the letter (or the letter alone) answers.
    switch (style & 7) {
        case vb::OKCancel: buttons = {{vb::OK, "&Aceptar", QMessageBox::AcceptRole}, {vb::Cancel, "&Cancelar", QMessageBox::RejectRole}}; break;
        case vb::AbortRetryIgnore: buttons = {{vb::Abort, "A&nular", QMessageBox::RejectRole}, {vb::Retry, "&Reintentar", QMessageBox::AcceptRole}, {vb::Ignore, "&Omitir", QMessageBox::AcceptRole}}; break;
        case vb::YesNoCancel: buttons = {{vb::Yes, "&Sí", QMessageBox::YesRole}, {vb::No, "&No", QMessageBox::NoRole}, {vb::Cancel, "&Cancelar", QMessageBox::RejectRole}}; break;
        case vb::YesNo: buttons = {{vb::Yes, "&Sí", QMessageBox::YesRole}, {vb::No, "&No", QMessageBox::NoRole}}; break;
        case vb::RetryCancel: buttons = {{vb::Retry, "&Reintentar", QMessageBox::AcceptRole}, {vb::Cancel, "&Cancelar", QMessageBox::RejectRole}}; break;
        default: buttons = {{vb::OK, "&Aceptar", QMessageBox::AcceptRole}};
    }
    QList<QAbstractButton*> made;
    for (const B& b : buttons) made << box.addButton(b.text, b.role);
    const int def = defaultAnswer(style);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i].answer == def) box.setDefaultButton(qobject_cast<QPushButton*>(made[i]));
    box.exec();
    for (int i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == made[i]) return buttons[i].answer;
    return (style & 7) == vb::OKOnly ? vb::OK : vb::Cancel;
}

// A box without a title of its own is titled with the name of the module whose window
// it shows over (the window in front, or the window a dialog in front belongs to).
// Between two windows (a search that found nothing closed no window, a popup list has
// just closed) no window may be active: the widget with the focus still tells whose
// window the box is about.
QString moduleOf(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget())
        if (auto* hosted = dynamic_cast<const HostedWindow*>(w); hosted && !hosted->ModuleName.isEmpty())
            return hosted->ModuleName;
    return QString();
}

QString titleOf(const QString& title) {
    if (!title.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return title;
    for (QWidget* front : {QApplication::activeModalWidget(), QApplication::activeWindow(), QApplication::focusWidget()})
        if (const QString module = moduleOf(front); !module.isEmpty()) return module;
    return QGuiApplication::applicationDisplayName();
}

int showRealButtons(const QString& text, const QStringList& captions, int style, const QString& title) {
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);  // a stored name or a typed value is shown as written
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(iconOf(style));
    // One role for all keeps them in the caller's order; the last is the one that closes.
    QList<QAbstractButton*> made;
    for (const QString& caption : captions) made << box.addButton(caption, QMessageBox::ActionRole);
    if (!made.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(made.last()));
        box.setEscapeButton(made.last());
    }
    box.exec();
    for (int i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return i + 1;
    return int(captions.size());
}

bool onScreen() {
    const State& s = state();
    return s.interactive && (s.presenter || qobject_cast<QApplication*>(QCoreApplication::instance()));
}

int present(const ShownBox& box) {
    const State& s = state();
    if (s.presenter) return s.presenter(box);
    return box.buttons.isEmpty() ? showReal(box.text, box.style, box.title)
                                 : showRealButtons(box.text, box.buttons, box.style, box.title);
}

bool writing() { return DataLayer::OpenWriteTransactions() > 0; }

// The text as a box says it under the innermost SavedBefore.
QString said(const QString& text) {
    const QStringList& scopes = state().savedBefore;
    return scopes.isEmpty() ? text : InPlaceOfNothingSaved(text, scopes.last());
}

// A box lists at most kListed records of a list, then how many more: a box of hundreds of
// lines puts its buttons off the screen. A list is a paragraph's lines (paragraphs are
// parted by a blank line) after its heading, the first line when it ends in ':'. A longer
// list keeps its first kListed lines and says "… y N más." for the rest; a list already
// cut so is kept as it is.
constexpr qsizetype kListed = 20;

QString fitted(const QString& text) {
    static const QString kParted = QStringLiteral("\n\n");
    QStringList paragraphs = text.split(kParted);
    bool cut = false;
    for (QString& paragraph : paragraphs) {
        QStringList lines = paragraph.split(QLatin1Char('\n'));
        const qsizetype heading = lines.first().endsWith(QLatin1Char(':')) ? 1 : 0;
        const qsizetype items = lines.size() - heading;
        if (items <= kListed + 1) continue;
        lines = lines.mid(0, heading + kListed);
        lines << QStringLiteral("… y %1 más.").arg(items - kListed);
        paragraph = lines.join(QLatin1Char('\n'));
        cut = true;
    }
    return cut ? paragraphs.join(kParted) : text;
}

// What a message box shows of the text it was given.
QString told(const QString& text) { return fitted(said(text)); }

// The event loop shows what waited, once no write transaction is open any more.
void queueFlush() {
    State& s = state();
    if (s.flushQueued || !QCoreApplication::instance()) return;
    s.flushQueued = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        state().flushQueued = false;
        Boxes::ShowDeferred();
        if (!state().deferred.isEmpty()) queueFlush();
    });
}

void noteFault(const ShownBox& box) {
    state().faults.append(box);
    qWarning("A box that needs an answer was asked inside a write transaction: %s | %s", qPrintable(box.title),
             qPrintable(box.text));
}

}  // namespace

int Boxes::MsgBoxButtons(const QString& givenText, const QStringList& buttons, int icon, const QString& givenTitle) {
    State& s = state();
    const QString text = told(givenText);
    const QString title = titleOf(givenTitle);
    ShownBox shown{false, text, title, icon & 0x70, QString(), QStringList(), false};
    shown.buttons = buttons;
    shown.duringWrite = writing();
    if (shown.duringWrite) noteFault(shown);  // its answer is needed: it cannot wait
    else ShowDeferred();
    int answer;
    if (!s.answers.isEmpty()) answer = s.answers.takeFirst();
    else if (onScreen()) answer = present(shown);
    else answer = int(buttons.size());
    shown.answer = QString::number(answer);
    s.shown.append(shown);
    if (s.observer) s.observer(s.shown.last());
    return answer;
}

QString Boxes::TitleOver(const QWidget* from) {
    const QString module = moduleOf(from);
    return module.isEmpty() ? titleOf(QString()) : module;
}

int Boxes::MsgBox(const QString& givenText, int style, const QString& givenTitle) {
    State& s = state();
    const QString text = told(givenText);
    const QString title = titleOf(givenTitle);
    if (s.holding > 0 && (style & 7) == vb::OKOnly) {
        s.held.append({false, text, title, style, QString::number(vb::OK), QStringList(), false});
        return vb::OK;
    }
    ShownBox box{false, text, title, style, QString(), QStringList(), false};
    box.duringWrite = writing();
    if (!box.duringWrite) ShowDeferred();
    int answer;
    if (!s.answers.isEmpty()) {
        answer = s.answers.takeFirst();
    } else if (onScreen() && box.duringWrite && (style & 7) == vb::OKOnly) {
        answer = vb::OK;
        s.deferred.append(box);
        queueFlush();
    } else if (onScreen()) {
        answer = present(box);
    } else {
        answer = defaultAnswer(style);
    }
    if (box.duringWrite && (style & 7) != vb::OKOnly) noteFault(box);
    box.answer = QString::number(answer);
    s.shown.append(box);
    if (s.observer) s.observer(s.shown.last());
    return answer;
}

void Boxes::ShowDeferred() {
    State& s = state();
    while (!s.deferred.isEmpty() && !writing()) present(s.deferred.takeFirst());
}

QList<ShownBox> Boxes::TakeWriteTransactionFaults() {
    QList<ShownBox> out;
    out.swap(state().faults);
    return out;
}

void Boxes::SetPresenter(Presenter presenter) { state().presenter = std::move(presenter); }

QString Boxes::InputBox(const QString& prompt, const QString& givenTitle, const QString& defaultText) {
    State& s = state();
    const QString title = titleOf(givenTitle);
    ShownBox shown{true, prompt, title, 0, QString(), QStringList(), false};
    shown.duringWrite = writing();
    if (shown.duringWrite) noteFault(shown);
    else ShowDeferred();
    QString answer = defaultText;
    if (!s.inputs.isEmpty()) {
        answer = s.inputs.takeFirst();
    } else if (onScreen() && !state().presenter) {
        QInputDialog dialog;
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        // Wide enough for its title: the window manager cuts a short title bar's text. The
        // dialog takes the size its input asks for, so the input is widened.
        if (auto* input = dialog.findChild<QLineEdit*>())
            input->setMinimumWidth(dialog.fontMetrics().horizontalAdvance(title) + 140);
        const bool ok = dialog.exec() == QDialog::Accepted;
        answer = ok ? dialog.textValue() : QString();  // Cancel gives empty text
    }
    shown.answer = answer;
    s.shown.append(shown);
    return answer;
}

void Boxes::SetObserver(std::function<void(const ShownBox&)> observer) { state().observer = std::move(observer); }
void Boxes::SetInteractive(bool on) { state().interactive = on; }
bool Boxes::Interactive() { return state().interactive; }
void Boxes::ScriptAnswer(int answer) { state().answers.append(answer); }
void Boxes::ScriptInput(const QString& text) { state().inputs.append(text); }
QList<ShownBox> Boxes::Shown() { return state().shown; }
ShownBox Boxes::Last() { return state().shown.isEmpty() ? ShownBox{} : state().shown.last(); }
void Boxes::Reset() {
    State& s = state();
    s.answers.clear();
    s.inputs.clear();
    s.shown.clear();
    s.deferred.clear();
}

SavedBefore::SavedBefore(const QString& instead) { state().savedBefore.append(instead); }
SavedBefore::~SavedBefore() { state().savedBefore.removeLast(); }

HeldBoxes::HeldBoxes() : start_(state().held.size()) { ++state().holding; }

HeldBoxes::~HeldBoxes() {
    State& s = state();
    if (--s.holding > 0) return;
    const QList<ShownBox> held = s.held;
    s.held.clear();
    for (const ShownBox& b : held) Boxes::MsgBox(b.text, b.style, b.title);
}

QList<ShownBox> HeldBoxes::Held() const { return state().held.mid(start_); }

QList<ShownBox> TakeHeld(const HeldBoxes& since) {
    State& s = state();
    const QList<ShownBox> taken = since.Held();
    s.held.resize(s.held.size() - taken.size());
    return taken;
}

QString InPlaceOfNothingSaved(const QString& text, const QString& said) {
    static const QRegularExpression claim(QStringLiteral("\\b([Nn])o se (guardó nada|guardaron los cambios)"));
    QString out;
    qsizetype from = 0;
    for (auto it = claim.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString instead = said;
        if (!instead.isEmpty()) instead[0] = m.captured(1) == QLatin1String("N") ? instead[0].toUpper() : instead[0].toLower();
        out += text.mid(from, m.capturedStart() - from) + instead;
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

QString ListedInLine(const QStringList& items, const QString& separator, int named) {
    const QString shown = items.mid(0, named).join(separator);
    return items.size() > named ? shown + QStringLiteral(" y %1 más").arg(items.size() - named) : shown;
}

QString ErrorDescription(const std::exception& e) { return QString::fromUtf8(e.what()); }

void ReportError(const QString& title, const std::exception& e) {
    Boxes::MsgBox(ErrorDescription(e), vb::Information, title);
}

}  // namespace corvane
