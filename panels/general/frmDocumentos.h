#pragma once
// "Documentos": picks the commercial document a waybill is related to, among the own
// company's documents that no waybill relates to and that are not stamped, narrowed by
// identifier, series and folio, type and business entity.
#include <QDialog>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace transport {

class frmDocumentos : public QDialog {
    Q_OBJECT
public:
    explicit frmDocumentos(QWidget* parent = nullptr);

    // Set before showing: False hides customer invoices (type 5) from the type filter and the list.
    bool MostrarFacturas = true;
    // True from the load until a document is accepted.
    bool Cancelled = true;
    int32_t DocumentID = 0;

    QLineEdit* txtDocumentID = nullptr;
    QLineEdit* txtSerieFolio = nullptr;
    QComboBox* cboTipoDocumento = nullptr;
    QLineEdit* txtOfficialName = nullptr;
    QTreeWidget* lv = nullptr;
    QFrame* Shape1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void FillCboDocumentType();
    void FillLv();
    // "&Aceptar" (and a double click on a row).
    void Aceptar();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void load();
    bool loaded_ = false;
};

}  // namespace transport
