#pragma once
// "Timbrado": asked when a waybill is to be stamped without a related document. The user
// says whether the company is a carrier (which offers the customer invoice) and whether
// to relate an existing document or to create a new one of the type chosen.
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace transport {

class frmTimbradoSinDocAsociado : public QDialog {
    Q_OBJECT
public:
    explicit frmTimbradoSinDocAsociado(QWidget* parent = nullptr);

    // True from the load until "&Aceptar" is accepted.
    bool Cancelled = true;
    // The user answered that the company is a carrier ("Si").
    bool SoyFletero = false;
    // "Traslado" or "Factura": the kind of new document to create.
    QString TipoDocumento;

    QLabel* lblTop = nullptr;
    QLabel* lblPregunta = nullptr;
    QRadioButton* optPreguntaFletero[2] = {};      // "No", "Si"
    // What the answer changes and where it is changed again.
    QLabel* lblRespuesta = nullptr;
    QGroupBox* fraAsociacion = nullptr;
    QRadioButton* optAsociacionDocumento[2] = {};  // relate an existing one, create a new one
    QLabel* lblTipoDocumento = nullptr;
    QComboBox* cboTipoDocumento = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // "&Aceptar": stays open while a new document is asked for without its type.
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void FillCboTipoDocumento();
    void ShowHideControls();
    bool loaded_ = false;
};

}  // namespace transport
