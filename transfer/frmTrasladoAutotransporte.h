#pragma once
// The modal dialog "Traslado Autotransporte": whether the transfer document also gets its
// road waybill, with departure and arrival, driver, vehicle, up to two trailers and
// distance, and whether the transfer is stamped at once. It only collects and checks.
#include <QDateTime>
#include <QDialog>
#include <functional>

#include "QuietDestruction.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace transport {

class frmTrasladoAutotransporte : public QDialog, private corvane::QuietDestruction {
    Q_OBJECT
public:
    explicit frmTrasladoAutotransporte(QWidget* parent = nullptr);

    // Public values, in the order the caller presets and reads them.
    bool Cancelled = true;
    bool EmitirCCP = false;
    QDateTime FechaHoraSalida;
    QDateTime FechaHoraLlegada;
    int32_t ContactID = 0;   // in: the driver to preselect
    int32_t VehicleID = 0;   // in: the vehicle to preselect
    int32_t RemolqueVehicleID1 = 0;
    int32_t RemolqueVehicleID2 = 0;
    double DistanciaRecorrida = 0;  // in: the distance to propose, in kilometres
    bool TimbrarDeInmediato = false;

    // Loads the dialog from the presets and shows it modally until OK or Cancel.
    void ShowModal();

    // The clock the presets and the departure check read; tests set a fixed one.
    using Clock = std::function<QDateTime()>;
    static void SetClock(Clock clock);
    // What ShowModal does once the dialog is loaded; tests drive the dialog instead of
    // waiting for a person. The default runs the modal loop.
    using ModalRunner = std::function<void(frmTrasladoAutotransporte&)>;
    static void SetModalRunner(ModalRunner runner);

    QDateEdit* dtpFechaSalida = nullptr;
    QTimeEdit* dtpHoraSalida = nullptr;
    QDateEdit* dtpFechaLlegada = nullptr;
    QTimeEdit* dtpHoraLlegada = nullptr;
    QCheckBox* chkEmitirCCP = nullptr;
    QComboBox* cboContact = nullptr;
    QComboBox* cboVehicle = nullptr;
    QComboBox* cboRemolque1 = nullptr;
    QComboBox* cboRemolque2 = nullptr;
    QLineEdit* txtDistanciaRecorrida = nullptr;
    QCheckBox* chkTimbrar = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void chkEmitirCCP_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QGroupBox* fraCCP = nullptr;
};

}  // namespace transport
