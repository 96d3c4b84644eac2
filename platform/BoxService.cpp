#include "BoxService.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace corvane {

namespace {

struct State {
    bool interactive = false;
    QList<int> answers;
    QStringList inputs;
    QList<ShownBox> shown;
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
    box.setText(text);
    box.setWindowTitle(title);
    box.setIcon(iconOf(style));
    struct B { int answer; QString text; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    switch (style & 7) {
        case vb::OKCancel: buttons = {{vb::OK, "Aceptar", QMessageBox::AcceptRole}, {vb::Cancel, "Cancelar", QMessageBox::RejectRole}}; break;
        case vb::AbortRetryIgnore: buttons = {{vb::Abort, "Anular", QMessageBox::RejectRole}, {vb::Retry, "Reintentar", QMessageBox::AcceptRole}, {vb::Ignore, "Omitir", QMessageBox::AcceptRole}}; break;
        case vb::YesNoCancel: buttons = {{vb::Yes, "Sí", QMessageBox::YesRole}, {vb::No, "No", QMessageBox::NoRole}, {vb::Cancel, "Cancelar", QMessageBox::RejectRole}}; break;
        case vb::YesNo: buttons = {{vb::Yes, "Sí", QMessageBox::YesRole}, {vb::No, "No", QMessageBox::NoRole}}; break;
        case vb::RetryCancel: buttons = {{vb::Retry, "Reintentar", QMessageBox::AcceptRole}, {vb::Cancel, "Cancelar", QMessageBox::RejectRole}}; break;
        default: buttons = {{vb::OK, "Aceptar", QMessageBox::AcceptRole}};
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

int showRealButtons(const QString& text, const QStringList& captions, int style, const QString& title) {
    QMessageBox box;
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

}  // namespace

int Boxes::MsgBoxButtons(const QString& text, const QStringList& buttons, int icon, const QString& title) {
    State& s = state();
    int answer;
    if (!s.answers.isEmpty()) answer = s.answers.takeFirst();
    else if (s.interactive && qobject_cast<QApplication*>(QCoreApplication::instance()))
        answer = showRealButtons(text, buttons, icon, title);
    else answer = int(buttons.size());
    ShownBox shown{false, text, title, icon & 0x70, QString::number(answer)};
    shown.buttons = buttons;
    s.shown.append(shown);
    return answer;
}

int Boxes::MsgBox(const QString& text, int style, const QString& title) {
    State& s = state();
    int answer;
    if (!s.answers.isEmpty()) answer = s.answers.takeFirst();
    else if (s.interactive && qobject_cast<QApplication*>(QCoreApplication::instance())) answer = showReal(text, style, title);
    else answer = defaultAnswer(style);
    s.shown.append({false, text, title, style, QString::number(answer)});
    return answer;
}

QString Boxes::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    State& s = state();
    QString answer = defaultText;
    if (!s.inputs.isEmpty()) {
        answer = s.inputs.takeFirst();
    } else if (s.interactive && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        bool ok = false;
        answer = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, defaultText, &ok);
        if (!ok) answer.clear();  // Cancel gives empty text
    }
    s.shown.append({true, prompt, title, 0, answer});
    return answer;
}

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
}

QString ErrorDescription(const std::exception& e) { return QString::fromUtf8(e.what()); }

void ReportError(const QString& title, const std::exception& e) {
    Boxes::MsgBox(ErrorDescription(e), vb::Information, title);
}

}  // namespace corvane
