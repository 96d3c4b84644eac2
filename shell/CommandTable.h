#pragma once
// What every module's dispatcher does alike: a table of commands by name, compared
// regardless of letter case, and the commands that work on the window's loaded panels
// (save through the engine, the captions' translations, clearing for a new record).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "CorvaneLib.h"
#include "ModuleContext.h"

namespace transport {

class DocumentWindow;
class Panel;

template <class Window>
struct NamedCommand {
    const char* name;
    std::function<void(Window*)> run;
};
template <class Window>
using CommandTable = std::vector<NamedCommand<Window>>;

// A command that no entry carries: shows "EXECUTE " and the name.
void UnknownCommand(const QString& commandName, const QString& appTitle);

// The names in the order they are compared.
template <class Window>
QStringList NamesOf(const CommandTable<Window>& table) {
    QStringList names;
    for (const NamedCommand<Window>& c : table) names << c.name;
    return names;
}

// Runs the entry whose name equals commandName regardless of letter case.
template <class Window>
void RunCommand(const CommandTable<Window>& table, Window* window, const QString& commandName,
                const QString& appTitle) {
    const QString wanted = commandName.toLower();
    for (const NamedCommand<Window>& c : table)
        if (QString::fromLatin1(c.name).toLower() == wanted) return c.run(window);
    UnknownCommand(commandName, appTitle);
}

// The window; fails (error 91) without one.
template <class Window>
Window* NeedWindow(Window* window) {
    if (!window) ThrowObjectNotSet();
    return window;
}

// The window's panels that have read their data, in the window's order.
QList<Panel*> LoadedPanels(DocumentWindow* window);
// Validates the changed panels and, when they take their data, runs the engine's save.
void SaveThroughEngine(DocumentWindow* window, bool (corvane::CorvaneLib::*command)(QWidget*));
// Shows the captions' translation keys on the loaded panels, or hides them again.
void ToggleLabels(ModuleContext& context, DocumentWindow* window, const QString& appTitle);
// Stores the translations typed into the captions, while the keys are shown.
void SaveLabels(ModuleContext& context, DocumentWindow* window, const QString& appTitle);
// The window on a new record: no ID, no copy or status of the record before, every loaded
// panel cleared, the new record's caption, the general panel shown. An untouched new
// record counts as unchanged.
void ClearPanels(DocumentWindow* window);
// What the loaded panels show now is their unchanged state, so closing the window
// without an edit asks nothing.
void KeepAsUnchanged(DocumentWindow* window);

}  // namespace transport
