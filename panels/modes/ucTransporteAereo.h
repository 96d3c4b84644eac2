#pragma once
// The air-transport panel (Tag 5): the aircraft (prefilled from the host's aircraft),
// the permit, the carrier code, the air waybill, the place of contract, the aircraft's
// registration, the shipper (a host business entity, from which its RFC, name, tax
// identifier and residence are derived) and the insurance.
#include "ModePanel.h"
#include "clsTransporteAereo.h"

namespace transport {

class ucTransporteAereo : public ModePanel {
    Q_OBJECT
public:
    explicit ucTransporteAereo(QWidget* parent = nullptr);

    QComboBox* cboVehicle = nullptr;
    QToolButton* cmdOpenVehicle = nullptr;
    QLineEdit* txtPermSCT = nullptr;
    QLineEdit* txtNumPermisoSCT = nullptr;
    QLineEdit* txtCodigoTransportista = nullptr;
    QLineEdit* txtNumeroGuia = nullptr;
    QLineEdit* txtLugarContrato = nullptr;
    QLineEdit* txtMatriculaAeronave = nullptr;
    QComboBox* cboEmbarcador = nullptr;
    QToolButton* cmdEmbarcador = nullptr;
    QLineEdit* txtNombreAseg = nullptr;
    QLineEdit* txtNumPolizaSeguro = nullptr;

    // The aircraft prefill (the vehicle combo's reaction).
    void cboVehicle_Click();

protected:
    void loadPanel() override;
    void writeBack() override;

private:
    void FillcboEmbarcador(int32_t businessEntityId);

    std::shared_ptr<clsTransporteAereo> air_;
};

}  // namespace transport
