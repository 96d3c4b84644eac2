#pragma once
// The sea-transport panel (Tag 4): the voyage, the vessel (prefilled from the host's
// vessels), its nationality, permit, shipping line, agent and authorisation, the
// insurance, and the containers on board in a grid.
#include "ModePanel.h"
#include "clsTransporteMaritimo.h"

namespace transport {

class ucTransporteMaritimo : public ModePanel {
    Q_OBJECT
public:
    explicit ucTransporteMaritimo(QWidget* parent = nullptr);

    QLineEdit* txtNumViaje = nullptr;
    QLineEdit* txtNumConocEmbarc = nullptr;
    QLineEdit* txtTipoCarga = nullptr;
    QComboBox* cboVehicle = nullptr;
    QToolButton* cmdOpenVehicle = nullptr;
    QLineEdit* txtNombreEmbarc = nullptr;
    QLineEdit* txtTipoEmbarcacion = nullptr;
    QLineEdit* txtPermSCT = nullptr;
    QLineEdit* txtNumPermisoSCT = nullptr;
    QLineEdit* txtMatricula = nullptr;
    QLineEdit* txtAnioEmbarcacion = nullptr;
    QLineEdit* txtUnidadesDeArqBruto = nullptr;
    QComboBox* cboNacionalidadEmbarc = nullptr;
    QLineEdit* txtNumeroOMI = nullptr;
    QLineEdit* txtNumCertITC = nullptr;
    QLineEdit* txtEslora = nullptr;
    QLineEdit* txtManga = nullptr;
    QLineEdit* txtCalado = nullptr;
    QComboBox* cboLineaNaviera = nullptr;
    QToolButton* cmdLineaNaviera = nullptr;
    QLineEdit* txtNombreAgenteNaviero = nullptr;
    QComboBox* cboNumAutorizacionNaviero = nullptr;
    QLineEdit* txtNombreAseg = nullptr;
    QLineEdit* txtNumPolizaSeguro = nullptr;
    corvane::UnboundGrid* jgdItems = nullptr;

    // The vessel prefill (the vessel combo's reaction).
    void cboVehicle_Click();
    // The value picked from a grid column's list (position, value).
    void jgdItems_ListSelected(int column, const corvane::Variant& value);
    void LoadContenedores();
    void LoadTiposContenedorMaritimo();

protected:
    void loadPanel() override;
    void writeBack() override;
    QString gridValues() override;
    QList<corvane::UnboundGrid*> grids() const override { return {jgdItems}; }
    void layoutPanel() override;

private:
    void buildGrid();
    void FillcboNacionalidad(int32_t countryId);
    // The entities, the stored one selected when the box shows its name; else the name as text.
    void FillcboLineaNaviera(int32_t businessEntityId, const QString& name);
    void FillcboNumAutorizacionNaviero(const QString& stored);
    // Shows an authorisation: its entry when the list has it, otherwise the text itself.
    void showAuthorisation(const QString& text);

    // What the shipping-line box holds: its company (0: none) and the name the complement
    // states, or why the SAT refuses the name typed.
    struct ShippingLine {
        int32_t entity = 0;
        QString name;
        QString fault;
    };
    ShippingLine shippingLine() const;
    // The authorisation the box holds; a text that names no entry of its list is refused
    // in `fault`.
    QString authorisation(QString* fault) const;

    std::shared_ptr<clsTransporteMaritimo> sea_;
};

}  // namespace transport
