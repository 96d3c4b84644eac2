#pragma once
// "Contenedores": the containers carried by one rail car, edited in place in a grid
// (no working copy: closing by either button keeps every edit made).
#include <QDialog>
#include <QPointer>
#include <memory>

#include "Variant.h"

class QPushButton;

namespace corvane {
class UnboundGrid;
}

namespace transport {

class DocumentWindow;
class clsCarro;

class frmContenedoresFerroviario : public QDialog {
    Q_OBJECT
public:
    explicit frmContenedoresFerroviario(QWidget* parent = nullptr);

    std::shared_ptr<clsCarro> Carro;
    QPointer<DocumentWindow> Frm;  // guarded: the window may close first

    corvane::UnboundGrid* jgdItems = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Loads the list of types and the car's containers; locks a blocked document.
    // Runs when the dialog is first shown; a failure shows "Form_Load".
    void Form_Load();
    void LoadTiposContenedorCarro();
    void jgdItems_ListSelected(int column, const corvane::Variant& value);

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool loaded_ = false;
};

}  // namespace transport
