#pragma once
// "Módulos": picks the host document module in which a new document is created, among
// the modules that make documents of one type for one kind of recipient (for a user
// outside the administrators' group, only those the user's group may use).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace transport {

class frmModules : public QDialog {
    Q_OBJECT
public:
    explicit frmModules(QWidget* parent = nullptr);

    // Set before showing.
    int32_t DocumentTypeID = 0;
    int32_t DocRecipientID = 0;
    // True from the load until a module is accepted.
    bool Cancelled = true;
    int32_t ModuleID = 0;
    // "Asignar como predeterminado" was ticked when accepting.
    bool UseAsDefaultValue = false;

    QLabel* lblTitulo = nullptr;
    QComboBox* cboModule = nullptr;
    QCheckBox* chkUseAsDefaultValue = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    bool loaded_ = false;
};

}  // namespace transport
