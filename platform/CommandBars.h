#pragma once
// Stand-in for the ribbon command bars: tabs holding groups of controls. Each
// control carries the command name that the module's dispatcher runs.
#include <QList>
#include <QString>
#include <QWidget>

#include "platform_export.h"

class QTabWidget;

namespace corvane {

struct RibbonControl {
    int Id = 0;
    QString Caption;
    QString Parameter;  // the command name (ControlExecute)
    QString Tab;
    QString Group;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
};

class PLATFORM_EXPORT CommandBars : public QWidget {
    Q_OBJECT
public:
    explicit CommandBars(QWidget* parent = nullptr);

    // Adds a control; the tab and group are made on first use.
    void AddControl(const RibbonControl& control);
    void Clear();
    QList<RibbonControl> Controls() const { return controls_; }
    RibbonControl* FindControl(int id);
    RibbonControl* FindByParameter(const QString& parameter);
    void SetEnabled(int id, bool enabled);
    void SetVisible(int id, bool visible);
    // Runs a control as if clicked (tests, keyboard shortcuts).
    void Execute(int id);
    // Asks the owner to refresh every control's state.
    void RequestUpdate();

signals:
    void ControlExecute(const corvane::RibbonControl& control);
    void ControlUpdate(corvane::RibbonControl& control);

private:
    void rebuild();
    QTabWidget* tabs_ = nullptr;
    QList<RibbonControl> controls_;
};

}  // namespace corvane
