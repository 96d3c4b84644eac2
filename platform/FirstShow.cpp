/*
 * Centres a window on its screen once, tracked through a flag the caller keeps.
 */
#include "FirstShow.h"

#include <QScreen>
#include <QWidget>

namespace corvane {

bool CentreOnFirstShow(QWidget* window, bool& shown) {
    if (shown) return false;
    shown = true;
    if (QScreen* s = window->screen()) window->move(s->availableGeometry().center() - window->rect().center());
    return true;
}

}  // namespace corvane
