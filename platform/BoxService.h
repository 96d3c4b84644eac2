#pragma once
// The one service through which every message and input box is shown.
// Tests script the answers and read what was shown; unless the host turns on
// interactive mode, no box ever waits for a person.
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

#include "Variant.h"

class QWidget;

namespace corvane {

// Button and icon styles and answers carry the values the callers compare with.
namespace vb {
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int DefaultButton2 = 256, DefaultButton3 = 512;
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace vb

struct ShownBox {
    bool input = false;  // an input box rather than a message box
    QString text;
    QString title;
    int style = 0;       // buttons + icon + default button
    QString answer;      // the answer given (number for message boxes, text for input boxes)
    QStringList buttons;  // the captions of a box with buttons of its own (MsgBoxButtons)
    bool duringWrite = false;  // raised while a write transaction was open (see Boxes)
};

class PLATFORM_EXPORT Boxes {
public:
    static int MsgBox(const QString& text, int style = vb::OKOnly, const QString& title = QString());
    // A message box with buttons of its own captions; the answer is the chosen button's
    // position, counted from 1. Without a person or a script it takes the last button,
    // which should be the one that does nothing more ("Aceptar").
    static int MsgBoxButtons(const QString& text, const QStringList& buttons, int icon = vb::Information,
                             const QString& title = QString());
    static QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());
    // The title of a box without one of its own shown for a widget: the name of the
    // module whose window holds it, whichever window is active at the moment.
    static QString TitleOver(const QWidget* from);

    // Interactive mode shows real dialogs (the host turns it on); otherwise answers come from the script.
    static void SetInteractive(bool on);
    static bool Interactive();

    // Scripted answers, taken in order; without one, a box takes its default button or default text.
    static void ScriptAnswer(int answer);
    static void ScriptInput(const QString& text);
    static QList<ShownBox> Shown();
    static ShownBox Last();
    static void Reset();  // forget the shown boxes and the pending script
    // For tests: called with each box as it is shown (a held box when it is let go).
    static void SetObserver(std::function<void(const ShownBox&)> observer);

    // No box waits while a write transaction is open (it would hold the database's write
    // lock for every other process while a person reads it). A message with only an OK
    // button raised then is answered at once and put on screen when the transaction has
    // ended: on the next box, or as soon as the event loop runs. A box whose answer is
    // needed cannot wait: asking one inside a write transaction is a fault of the caller,
    // logged and kept in WriteTransactionFaults (the tests fail on any).
    static void ShowDeferred();
    static QList<ShownBox> TakeWriteTransactionFaults();
    // What puts a box on screen in interactive mode, in place of the real dialogs (tests
    // stand in for the person); an empty one brings the real dialogs back.
    using Presenter = std::function<int(const ShownBox&)>;
    static void SetPresenter(Presenter presenter);
};

// While one lives, a box with only an OK button is held instead of shown, and every held
// box is shown, in order, when the outermost one goes; a box that asks something is
// shown at once. Work inside a database transaction holds its boxes, so that no write
// lock is kept while a person reads one: declare it before the transaction.
class PLATFORM_EXPORT HeldBoxes {
public:
    HeldBoxes();
    ~HeldBoxes();
    HeldBoxes(const HeldBoxes&) = delete;
    HeldBoxes& operator=(const HeldBoxes&) = delete;
    // The boxes held since this one began.
    QList<ShownBox> Held() const;

private:
    qsizetype start_;
};

// While one lives, its caller has committed work before a step that may still fail (a stamp
// after the waybill's save): a box saying nothing was saved ("No se guardó nada", "No se
// guardaron los cambios"), true of the failed step alone, says `instead` there, naming what
// stays saved ("La carta porte 5 quedó guardada, pero no se timbró nada"). The innermost one
// speaks. Declare it before the guard that reports the step's failure.
class PLATFORM_EXPORT SavedBefore {
public:
    explicit SavedBefore(const QString& instead);
    ~SavedBefore();
    Q_DISABLE_COPY(SavedBefore)
};

// Every message box lists at most 20 lines of a list (a paragraph's lines after a heading
// ending in ':'), then "… y N más.": the box fits the screen. A list said on one line is cut
// by its caller with this: the first `named` items between `separator`s, then " y N más".
PLATFORM_EXPORT QString ListedInLine(const QStringList& items, const QString& separator = QStringLiteral(", "),
                                     int named = 10);

// The text with `instead` in the place of each claim that nothing was saved ("No se guardó
// nada", "no se guardaron los cambios"), capitalised as the claim was: what SavedBefore
// does, for a failure of work that saved nothing of the clerk's (a start).
PLATFORM_EXPORT QString InPlaceOfNothingSaved(const QString& text, const QString& instead);

// Shows an error the way each procedure reports its own failure: an information box
// with the error's description, titled with the procedure's name.
PLATFORM_EXPORT void ReportError(const QString& title, const std::exception& e);
PLATFORM_EXPORT QString ErrorDescription(const std::exception& e);

// Runs fn; on failure reports it under title and returns fallback.
template <class R, class F>
R Guarded(const QString& title, R fallback, F&& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        ReportError(title, e);
        return fallback;
    }
}
template <class F>
bool GuardedRun(const QString& title, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        ReportError(title, e);
        return false;
    }
}

}  // namespace corvane
