#pragma once
// What the Tab key goes through in a window, and where that order departs from the
// order a reader takes: a stop reached after one that lies below it, or after one to its
// right on the same line. Two stops are compared by the widgets that hold them just
// under the widget holding both, so a frame's boxes are compared with the box beside the
// frame through the frame.
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QStringList>
#include <QWidget>

namespace corvane::test {

// The boxes Tab reaches now, in its order, from the window's first one (a box's inner
// parts, such as an editable combo's edit, count as the box).
inline QList<QWidget*> TabStops(QWidget* window) {
    auto inner = [window](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)) return true;
        return false;
    };
    QList<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (stops.contains(w)) break;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->window() != window) continue;
        if (!w->isVisibleTo(window) || !w->isEnabled() || inner(w)) continue;
        stops << w;
    }
    return stops;
}

// "a → b" for each stop Tab reaches before a stop that reads before it.
inline QStringList TabOrderFaults(QWidget* window) {
    const QList<QWidget*> stops = TabStops(window);
    auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
    };
    // The widget under `top` that holds `w`.
    auto under = [](QWidget* w, const QWidget* top) {
        while (w->parentWidget() != top) w = w->parentWidget();
        return w;
    };
    QStringList faults;
    for (int i = 0; i < stops.size(); ++i)
        for (int j = i + 1; j < stops.size(); ++j) {
            QWidget* a = stops[i];
            QWidget* b = stops[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            const QWidget* top = a->parentWidget();
            while (!top->isAncestorOf(b)) top = top->parentWidget();
            const QRect ra = under(a, top)->geometry(), rb = under(b, top)->geometry();
            const int half = std::min(ra.height(), rb.height()) / 2;
            const bool above = rb.bottom() < ra.top();
            const bool sameLine = std::abs(ra.top() - rb.top()) <= half;
            const bool leftOf = rb.right() < ra.left();
            if (above || (sameLine && leftOf))
                faults << name(a) + " → " + name(b) + QString(" [%1 %2,%3 | %4 %5,%6 in %7]")
                                                     .arg(name(under(a, top))).arg(ra.left()).arg(ra.top())
                                                     .arg(name(under(b, top))).arg(rb.left()).arg(rb.top())
                                                     .arg(name(top));
        }
    return faults;
}

}  // namespace corvane::test
