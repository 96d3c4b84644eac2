#pragma once
// Every command of the module reaches one dispatcher by name: the ribbon of a
// document window, the host's list-level commands (no window) and the close call.
#include <QString>
#include <QStringList>

namespace transport {

class frmMain;

// Runs the command whose name equals commandName regardless of letter case; a name
// that no command carries shows "EXECUTE " and the name. Without a window, a command
// that needs one fails and the failure goes to the caller.
void ExecuteCommand(frmMain* window, const QString& commandName);
// Clears the window for a new record.
void ClearForm(frmMain* window);
bool DeleteAllowed();
// The command names, in the order they are compared.
QStringList CommandNames();

}  // namespace transport
