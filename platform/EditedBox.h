#pragma once
// The box being edited when a window saves. Some boxes store what they show only when the
// clerk leaves them (a place of an address, a company typed by its name): a save that does
// not move the focus (a toolbar button, its key, closing the window) would store the record
// without it while the box goes on showing it. Every save runs the leave of that box first,
// through TakeEditedBox, and stops when the leave refuses what the box shows.
#include "platform_export.h"

class QAbstractButton;
class QWidget;

namespace corvane {

// The box of root's window that holds the focus, when it is root or inside root, takes
// typing (a text box, an editable list, a spin or date box; a grid's cell editor is the
// grid's own) and holds text typed since it was last set or left; null otherwise.
PLATFORM_EXPORT QWidget* EditedBox(QWidget* root);
// Runs the leave of the edited box (EditedBox) as a move of the focus out of it would: its
// window's and its own handlers of the focus going; the box keeps the focus. False when the
// leave refused what the box shows (RefuseLeaving): the save stops there and the box still
// counts as edited, so that the next save asks it again.
PLATFORM_EXPORT bool TakeEditedBox(QWidget* root);
// Said by a box's leave that refuses the text the box shows, after telling the clerk why
// and naming the box: the save that ran the leave stops.
PLATFORM_EXPORT void RefuseLeaving(QWidget* box);
// A button that saves or accepts ("Aceptar", "Guardar") leaves the focus where it is when
// clicked, and clicked or pressed by its access key runs the edited box's leave first
// (TakeEditedBox on its window): a leave that shows a box no longer swallows the click that
// moved the focus, and a leave that refuses stops the click.
PLATFORM_EXPORT void TakesEditedBoxFirst(QAbstractButton* button);

}  // namespace corvane
