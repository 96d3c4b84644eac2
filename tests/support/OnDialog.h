#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

// Runs fn on the modal dialog of type D once it is shown (another dialog may still be
// closing when the timer first fires).
template <class D>
void OnDialog(std::function<void(D*)> fn, int tries = 200) {
    QTimer::singleShot(tries == 200 ? 0 : 10, [fn, tries] {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) return fn(d);
        if (tries > 0) return OnDialog<D>(fn, tries - 1);
        ADD_FAILURE() << "no " << D::staticMetaObject.className() << " is shown";
        if (QWidget* other = QApplication::activeModalWidget()) other->hide();
    });
}
