#pragma once
// The rail-transport panel (Tag 6): the SAT service and traffic types, the insurance,
// the rights of way and the cars in two grids; a car's containers are edited in
// frmContenedoresFerroviario, opened from the car's row. It has no vehicle combo.
#include "ModePanel.h"
#include "clsTransporteFerroviario.h"

namespace transport {

class frmContenedoresFerroviario;

class ucTransporteFerroviario : public ModePanel {
    Q_OBJECT
public:
    explicit ucTransporteFerroviario(QWidget* parent = nullptr);

    QLineEdit* txtTipoDeServicio = nullptr;
    QLineEdit* txtTipoDeTrafico = nullptr;
    QLineEdit* txtNombreAseg = nullptr;
    QLineEdit* txtNumPolizaSeguro = nullptr;
    corvane::UnboundGrid* jgdDerechosPaso = nullptr;
    corvane::UnboundGrid* jgdCarros = nullptr;

    // The car that the containers button of the current row edits: a row still being
    // typed is committed first; a new car is found by its key (its ID is 0 until the
    // waybill is saved), and a row past the cars adds one. Nothing without a row.
    std::shared_ptr<clsCarro> CurrentCarro();
    // The containers button of a car row: the dialog over that car's containers.
    void jgdCarros_Contenedores();
    // Shows the dialog modally; a test puts its own driver here.
    std::function<void(frmContenedoresFerroviario&)> ShowContenedores;

    void LoadTiposDerechoPaso();
    void LoadTiposCarro();

protected:
    void loadPanel() override;
    void writeBack() override;
    QString gridValues() override;
    QList<corvane::UnboundGrid*> grids() const override { return {jgdCarros, jgdDerechosPaso}; }
    void layoutPanel() override;

private:
    void buildGrids();

    std::shared_ptr<clsTransporteFerroviario> rail_;
};

}  // namespace transport
