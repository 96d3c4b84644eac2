#pragma once
// The side pane the module offers the host beside its record list.
#include <QPointer>
#include <QWidget>

#include "ModuleContext.h"
#include "Variant.h"

class QLineEdit;
class QPushButton;

namespace transport {

class frmPanel : public QWidget {
    Q_OBJECT
public:
    // The plug-in's pane, loaded on first use.
    static frmPanel* Instance(ModuleContext& context);
    static bool IsLoaded(const ModuleContext& context);

    // The window that opened the module; none once it has closed.
    QPointer<QWidget> frmNucleus;
    int32_t ModuleID = 0;
    int32_t ID = 0;
    QString sID;
    corvane::Variant Param;

    void LoadData();
    QLineEdit* Text1() const { return text1_; }
    QPushButton* cmdDoAction() const { return cmdDoAction_; }

private:
    explicit frmPanel(ModuleContext& context, QWidget* parent = nullptr);
    ModuleContext& context_;
    QLineEdit* text1_ = nullptr;
    QPushButton* cmdDoAction_ = nullptr;
};

}  // namespace transport
