#pragma once
// What of a ribbon group the clerk cannot see: a scroll bar on the ribbon's tab, or a
// button of the group standing outside the tab's visible part.
#include <QGroupBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QToolButton>

#include "CommandBars.h"

namespace ribbonview {

inline QStringList OutOfView(corvane::CommandBars* bars, const QString& groupTitle) {
    QGroupBox* group = nullptr;
    for (QGroupBox* g : bars->findChildren<QGroupBox*>())
        if (g->title() == groupTitle && g->isVisibleTo(bars)) group = g;
    if (!group) return {"no group " + groupTitle};
    QScrollArea* scroll = nullptr;
    for (QWidget* p = group->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
    if (!scroll) return {"no scroll area"};
    QStringList out;
    if (scroll->horizontalScrollBar()->isVisible()) out << "scroll bar";
    const QRect seen = scroll->viewport()->rect();
    for (QToolButton* b : group->findChildren<QToolButton*>()) {
        if (!b->isVisibleTo(bars)) continue;
        const QRect at(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
        if (!seen.contains(at))
            out << QString("%1 at %2+%3,%4+%5 of %6x%7")
                       .arg(b->text())
                       .arg(at.x())
                       .arg(at.width())
                       .arg(at.y())
                       .arg(at.height())
                       .arg(seen.width())
                       .arg(seen.height());
    }
    return out;
}

}  // namespace ribbonview
