/*
 * Closes the window on Esc pressed alone; Esc with a modifier, and every other key, goes to
 * QWidget.
 */
#include "DocumentWindow.h"

#include <QKeyEvent>

namespace transport {

void DocumentWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace transport
