#pragma once
// Showing a CFDI the stamping wrote: the file in a window of the program (so it shows on a
// machine without a program for XML files too), and its folder in the system's file
// manager or, when there is none, in a file chooser whose chosen file is shown.
#include <QString>

namespace corvane {

void ShowStampedFile(const QString& path);
void OpenStampedFolder(const QString& folder);

}  // namespace corvane
