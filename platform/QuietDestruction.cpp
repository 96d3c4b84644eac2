#include "QuietDestruction.h"

#include <QEvent>
#include <QWidget>

namespace corvane {

namespace {

// Eats the focus events of the widgets it watches. Installed last, it reads them first.
class FocusSwallower : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::FocusAboutToChange:
                return true;
            default:
                return false;
        }
    }
};

QObject* swallower() {
    static QObject* const one = new FocusSwallower;  // lives as long as the process
    return one;
}

}  // namespace

QuietDestruction::~QuietDestruction() {
    for (QObject* each : self_->findChildren<QObject*>()) {
        each->blockSignals(true);
        if (each->isWidgetType()) each->installEventFilter(swallower());
    }
}

}  // namespace corvane
