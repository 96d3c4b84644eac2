#include "DocumentWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <vector>

namespace transport {

DocumentWindow::~DocumentWindow() {
    // The box with the focus lets it go now, quietly (it and what is inside it, such as a
    // combo's edit): else it would say so when the window is hidden below, too late.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) return;
    std::vector<QSignalBlocker> quiet;
    quiet.emplace_back(focused);
    for (QObject* inner : focused->findChildren<QObject*>()) quiet.emplace_back(inner);
    focused->clearFocus();
}

void DocumentWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace transport
