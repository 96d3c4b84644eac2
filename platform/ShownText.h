#pragma once
// What a box or a label shows of a text is the text it holds: a one-line box turns a line
// break into the space it shows for it, and a label shows stored text as written.
#include <QString>

#include "platform_export.h"

class QApplication;
class QLabel;

namespace corvane {

// A value read from outside (a file's attribute, a cell) as a message quotes it: as read,
// between quotes, then naming each character that does not print or that a reader would
// not see there: "'CACX7605101P8 ' (lleva un espacio duro U+00A0 al final)". A value
// longer than `shown` characters is cut, its length said.
PLATFORM_EXPORT QString QuotedValue(const QString& value, int shown = 60);
// What QuotedValue says after the quotes of what a reader does not see in a value:
// " (lleva un espacio duro U+00A0 al final)"; empty when every character shows.
PLATFORM_EXPORT QString UnseenNote(const QString& value);

// A text as a one-line box shows it: each line break, and each other control character,
// as one space.
PLATFORM_EXPORT QString OneLineText(const QString& text);

// Every one-line box of the application (a line edit, the edit of a combo box or of a grid
// cell) keeps what it shows: a line break typed, pasted, dropped or set becomes a space, so
// what is stored and written in the complement is what the clerk saw. A box's own
// validator (a pattern, a year's) then judges the text as shown; a date box's edit is left
// to its box. Idempotent.
PLATFORM_EXPORT void InstallOneLineBoxes(QApplication& app);

// Stored text (a company's name, a caption the user defined) on a widget that reads "&" as
// its access key: a group box's title, a button, a check box, a tab, a label with a buddy.
// Every "&" is shown as written, never as an underlined letter.
PLATFORM_EXPORT QString AsCaption(const QString& stored);

// Shows stored text in a label as written: never read as rich text ("<b>", "&lt;"), and
// "&" as written when the label names a buddy.
PLATFORM_EXPORT void ShowStoredText(QLabel* label, const QString& stored);

}  // namespace corvane
