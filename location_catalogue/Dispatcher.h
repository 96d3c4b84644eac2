#pragma once
// The catalogue's commands by name: the ribbon of the catalogue window, the host's
// list-level commands (no window) and the close call all reach this one dispatcher.
#include <QString>
#include <QStringList>

namespace estrava {

class frmMain;

// Runs the command whose name equals commandName regardless of letter case; a name
// that no command carries shows "EXECUTE " and the name. Without a window, a command
// that needs one fails (error 91) and the failure goes to the caller.
void ExecuteCommand(frmMain* window, const QString& commandName);
// Clears the window for a new location.
void ClearForm(frmMain* window);
bool DeleteAllowed();
// The command names, in the order they are compared.
QStringList CommandNames();

}  // namespace estrava
