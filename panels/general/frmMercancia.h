#pragma once
// The dialog for one goods line, as the goods grid uses it: the caller sets the line
// and the document's modes, shows it modally, reads Cancelled and deletes it. OK writes
// the fields into the line and hides the dialog; Cancel only hides it. This version
// edits the line's grid values only; the full dialog (tabs, SAT key browsers, detail,
// quantities, guides, customs documents) replaces it.
#include <QDialog>
#include <memory>

#include "clsMercancia.h"
#include "clsUbicacion.h"

class QLineEdit;
class QPushButton;

namespace transport {

class DocumentWindow;

class frmMercancia : public QDialog {
    Q_OBJECT
public:
    explicit frmMercancia(QWidget* parent = nullptr);
    ~frmMercancia() override;
    // The dialog while it exists (one at a time).
    static frmMercancia* Current();

    std::shared_ptr<clsMercancia> Mercancia;
    bool Autotransporte = false;
    bool TransporteMaritimo = false;
    bool TransporteAereo = false;
    bool TransporteFerroviario = false;
    bool TranspInternac = false;
    QString EntradaSalidaMerc;
    std::shared_ptr<clsUbicaciones> Ubicaciones;
    DocumentWindow* Frm = nullptr;
    bool Cancelled = true;

    QLineEdit* txtCantidad = nullptr;
    QLineEdit* txtDescripcion = nullptr;
    QLineEdit* txtBienesTransp = nullptr;
    QLineEdit* txtClaveUnidad = nullptr;
    QLineEdit* txtUnidad = nullptr;
    QLineEdit* txtPesoEnKg = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void accept_();
};

}  // namespace transport
