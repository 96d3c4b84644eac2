#pragma once
// The road-transport panel (Tag 3): the vehicle, the SCT permit, the vehicle
// configuration, plate and model year, up to two trailers and the insurances of the
// document's clsAutotransporte.
#include "ModePanel.h"
#include "clsAutotransporte.h"

namespace transport {

class ucAutotransporte : public ModePanel {
    Q_OBJECT
public:
    explicit ucAutotransporte(QWidget* parent = nullptr);

    // Shows the trailer rows while the configuration requires or allows a trailer, and a
    // row that holds a trailer whatever the configuration; colours the first trailer row
    // and the environment insurance.
    void SetControlsColor();

    QComboBox* cboVehicle = nullptr;
    QToolButton* cmdOpenVehicle = nullptr;
    QLineEdit* txtPermSCT = nullptr;
    QLineEdit* txtNumPermisoSCT = nullptr;
    QLineEdit* txtConfigVehicular = nullptr;
    QLineEdit* txtPlacaVM = nullptr;
    QLineEdit* txtAnioModeloVM = nullptr;
    // Trailer rows 1 and 2 (index 0 unused).
    QLabel* lblRemolque[3] = {};
    QComboBox* cboRemolque[3] = {};
    QToolButton* cmdEditRemolque[3] = {};
    QLabel* lblTipoRemolque[3] = {};
    QLineEdit* txtSubTipoRem[3] = {};
    QToolButton* cmdSubTipoRem[3] = {};
    QLabel* lblRemolquePlaca[3] = {};
    QLineEdit* txtRemolquePlaca[3] = {};
    QLineEdit* txtAseguraRespCivil = nullptr;
    QLineEdit* txtPolizaRespCivil = nullptr;
    QLineEdit* txtAseguraMedAmbiente = nullptr;
    QLineEdit* txtPolizaMedAmbiente = nullptr;
    QLineEdit* txtAseguraCarga = nullptr;
    QLineEdit* txtPolizaCarga = nullptr;
    QLineEdit* txtPrimaSeguro = nullptr;
    QLabel* picMaterialPeligroso = nullptr;

    // The handlers, as the controls run them.
    void cboVehicle_Click();
    void cboRemolque_Click(int i);
    void cboRemolque_Delete(int i);
    void cmdPermSCT_Click();
    void cmdConfigVehicular_Click();
    void cmdSubTipoRem_Click(int i);

protected:
    void loadPanel() override;
    void writeBack() override;
    void afterLock() override { SetControlsColor(); }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::shared_ptr<clsAutotransporte> road_;
};

}  // namespace transport
