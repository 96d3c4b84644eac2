#pragma once
// The location dialog "Ubicación": one origin or destination of the open waybill with
// its date and time, distance, catalogue location, own name, sender or recipient, way
// of transport, station data and address. The caller sets the public members, shows it
// modally, reads Cancelled (and, when False, Ubicacion and ReloadUbicaciones) and
// deletes it. OK writes into Ubicacion and hides the dialog; Cancel only hides it.
// Catalogue locations are added and edited in the location catalogue module, entities
// searched and edited in the host's business-entity module (frmUbicacionChoice.cpp).
#include <QDialog>
#include <QPointer>
#include <memory>

#include "clsUbicacion.h"
#include "QuietDestruction.h"

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;

namespace transport {

class DocumentWindow;
class EditorCombo;
class ucDomicilio;

class frmUbicacion : public QDialog, private corvane::QuietDestruction {
    Q_OBJECT
public:
    explicit frmUbicacion(QWidget* parent = nullptr);
    ~frmUbicacion() override;
    // The dialog while it exists (one at a time).
    static frmUbicacion* Current();

    QPointer<DocumentWindow> Frm;  // guarded: the window may close first
    std::shared_ptr<clsUbicacion> Ubicacion;
    bool Autotransporte = false;
    bool TransporteMaritimo = false;
    bool TransporteAereo = false;
    bool TransporteFerroviario = false;
    bool Cancelled = true;
    bool ReloadUbicaciones = false;

    // Controls, by their names.
    QLabel* imgAutotransporte = nullptr;
    QLabel* imgMaritimo = nullptr;
    QLabel* imgAereo = nullptr;
    QLabel* imgFerroviario = nullptr;
    QDateEdit* dtpFechaSalidaLlegada = nullptr;
    QTimeEdit* dtpHoraSalidaLlegada = nullptr;
    QComboBox* cboTipoUbicacion = nullptr;
    QLabel* lblDistanciaRecorrida = nullptr;
    QLabel* labelDistanciaRecorrida = nullptr;
    QLineEdit* txtDistanciaRecorrida = nullptr;
    EditorCombo* cboUbicacion = nullptr;
    QToolButton* cmdUbicacionAdd = nullptr;
    QLineEdit* txtName = nullptr;
    EditorCombo* cboTipoFigura = nullptr;
    QToolButton* cmdEditTipoFigura = nullptr;
    QToolButton* cmdTipoFigura = nullptr;
    QComboBox* cboTipoTransporte = nullptr;
    QLabel* lblNumEstacion = nullptr;
    QLineEdit* txtNumEstacion = nullptr;  // shows the station's description; its "Tag" holds the code
    QToolButton* cmdNumEstacion = nullptr;
    QLabel* lblTipoEstacion = nullptr;
    QComboBox* cboTipoEstacion = nullptr;
    QLabel* lblNombreEstacion = nullptr;
    QLineEdit* txtNombreEstacion = nullptr;
    QLabel* lblNavegacionTrafico = nullptr;
    QComboBox* cboNavegacionTrafico = nullptr;
    QLabel* lblDomicilioNoSeEscribe = nullptr;  // on the address band: when the address is left out
    ucDomicilio* Domicilio = nullptr;  // the embedded address editor "ucDomicilio"
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // What the buttons and the leave handlers run (tests call them directly).
    void OK();
    void ChooseStation();
    void UbicacionLostFocus();
    void EditUbicacion();
    void TipoFiguraLostFocus();
    void FindBusinessEntity();
    void EditSelectedBusinessEntity();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    // True while the clerk is leaving the dialog ("Cancelar" pressed, Esc): the boxes' leave
    // checks then ask nothing, since no other value is being chosen.
    bool Leaving() const;
    bool rejecting_ = false;
    QStringList shownValues_;  // the boxes as loaded, to tell whether anything was typed since
    void buildControls();
    void Form_Load();
    void LoadUbicaciones(int32_t UbicacionID);
    void LoadBusinessEntities(int32_t BusinessEntityID);
    void LoadTipoTransporte(int32_t TipoTransporteID);
    void LoadTipoEstacion(int32_t TipoEstacionID);
    void ShowTransportIcons();
    void SetDomicilioBusinessEntity();
    void ShowHideEstacionControls();
    void ShowAddressNote();
    QString StationDescription(const QString& code);
    // Handlers.
    void TipoUbicacionChanged();
    void TipoTransporteChanged();
    void UbicacionSelected();
    void TipoFiguraSelected();
    void AddNewUbicacion(const QString& UbicacionNombre);
    // Asks whether the named location, not in the catalogue, is added to it with what the
    // dialog holds, and adds it on "Sí"; whether it was asked to.
    bool OfferNewUbicacion(const QString& name);
    void EditBusinessEntity(int32_t BusinessEntityID);
    // An emptied sender or recipient (or one answered "No" to its search) is no company: the
    // box shows none and the address editor lets the former one's addresses go.
    void DropBusinessEntity();
    // The company the chosen catalogue location names, which the waybill's save gives a
    // location without one (its name); empty when it names none.
    QString CatalogueCompany();

    bool loaded_ = false;
    bool shown_ = false;
    bool lookup_ = false;
    QString stationCode() const;
    void setStationCode(const QString& code);
};

}  // namespace transport
