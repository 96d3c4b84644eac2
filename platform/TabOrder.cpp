#include "TabOrder.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace corvane {

namespace {

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// A box made of inner widgets (an editable combo's edit, a spin box's text) that keep
// their own order: the box is one stop, its insides are not reordered.
bool compound(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (w->focusProxy() && w->isAncestorOf(w->focusProxy()));
}

// The children in reading order: lines from the top, each line from the left. A widget
// joins the line of the topmost widget not placed yet when its top is above that
// widget's middle, so a tall list beside a column of boxes is one line.
QList<QWidget*> readingOrder(QList<QWidget*> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget*> out;
    while (!items.isEmpty()) {
        const QRect first = items.first()->geometry();
        const int limit = first.top() + std::max(1, first.height() / 2);
        QList<QWidget*> line;
        for (auto it = items.begin(); it != items.end();) {
            if ((*it)->geometry().top() < limit) {
                line << *it;
                it = items.erase(it);
            } else {
                ++it;
            }
        }
        std::stable_sort(line.begin(), line.end(), [](const QWidget* a, const QWidget* b) {
            const QRect ra = a->geometry(), rb = b->geometry();
            return ra.left() != rb.left() ? ra.left() < rb.left() : ra.top() < rb.top();
        });
        out << line;
    }
    return out;
}

// The widgets under `container` that are stops or hold stops, in the chain's order.
void collect(QWidget* container, const QSet<const QWidget*>& holders, QList<QWidget*>& stops) {
    QList<QWidget*> children;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && holders.contains(w)) children << w;
    }
    for (QWidget* w : readingOrder(children)) {
        if (takesTab(w)) stops << w;
        if (!compound(w)) collect(w, holders, stops);
    }
}

class Keeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Something shown, a window resized, or a layout that places its widgets anew:
        // where the boxes are may have changed.
        const QEvent::Type type = event->type();
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Show || type == QEvent::LayoutRequest || (type == QEvent::Resize && widget->isWindow()))
            schedule(widget->window());
        return false;
    }

private:
    // Once per window and turn of the event loop, after the layouts have placed what was shown.
    void schedule(QWidget* window) {
        if (!window || pending_.contains(window)) return;
        pending_ << window;
        QTimer::singleShot(0, this, [this, guard = QPointer<QWidget>(window)] {
            pending_.removeAll(guard.data());
            pending_.removeAll(nullptr);
            if (guard) OrderTabByPosition(guard);
        });
    }
    QList<QPointer<QWidget>> pending_;
};

}  // namespace

void OrderTabByPosition(QWidget* window) {
    if (!window) return;
    if (QLayout* layout = window->layout()) layout->activate();
    // Every stop and each widget above it, up to the window (another window's widgets aside).
    QSet<const QWidget*> holders;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!takesTab(w) || w->window() != window) continue;
        for (const QWidget* p = w; p && p != window && !holders.contains(p); p = p->parentWidget()) holders.insert(p);
    }
    QList<QWidget*> stops;
    collect(window, holders, stops);
    for (int i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void InstallTabOrderByPosition(QApplication& app) {
    static Keeper* keeper = nullptr;
    if (keeper) return;
    keeper = new Keeper(&app);
    app.installEventFilter(keeper);
}

}  // namespace corvane
