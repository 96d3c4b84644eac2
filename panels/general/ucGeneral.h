#pragma once
// The general panel (Tag 1): the header of the open transport document (one
// docTransport row), its goods grid, and the owner of the document object that every
// other panel, dialog and command of the window reaches as ucGeneral->CartaPorte.
// Each header edit is written into the document at once; saving stores the row and
// then the whole document.
#include <memory>

#include "Panel.h"
#include "clsCartaPorte.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace corvane {
class UnboundGrid;
}

namespace transport {

struct DiagnosticRow;

class ucGeneral : public Panel {
    Q_OBJECT
public:
    explicit ucGeneral(QWidget* parent = nullptr);

    // Replaced by a new object at every LoadData: never keep it across a reload.
    std::shared_ptr<clsCartaPorte> CartaPorte;

    void LoadData() override;
    // Writes the header row, then the document; stops at the first failing step, which
    // has shown its box, and returns false (the window's save is then undone).
    bool SaveData() override;
    // The document goes back with the window when the window's save is rolled back: a
    // save that a later panel stopped, after this one had written the document, leaves
    // in the tree no identifier of a row that was undone (a new product, line, address).
    QVariant MarkBeforeSave() override;
    void RestoreAfterFailedSave(const QVariant& mark) override;
    void ClearData() override;
    bool ValidData() override;
    // Before every save: the unit of weight typed into "Unidad Peso" (refused with a box when
    // the list lacks it), then the extra-fields panel, read when it was never shown.
    bool TakeTypedValues() override;
    QString cadena() override;
    void UnlockFields() override;
    // Takes the code typed into "Unidad Peso" (letter case aside) for the goods; a text that
    // names no unit of the list is kept in the box and, when `tell`, refused with a box.
    bool TakeTypedUnidadPeso(bool tell);

    // Writes the controls from the document (also after an import filled it).
    void LoadControlWithData();
    // Re-reads the goods grid from the document's goods.
    void RefreshGrid();
    // Turns the shown document into an unsaved copy (the copy command).
    void ClearDataForDocumentCopy();
    void UserControl_Resize();
    void RefreshDocumentoRelacionado();
    // The related commercial document's CFDI is stamped.
    bool DocTimbrado();

    // Regenerates the complement and publishes the number of its diagnostics.
    int32_t RefreshNumErrores();
    // Writes the complement to the user's preview file and opens it.
    void VisualizarXML();
    void MostrarErrores();
    // Brings forward what holds a diagnostic's value: the panel of its section and, when
    // the diagnostic names a line of the panel's list (a location, a goods line, a
    // figure), that line's dialog.
    void OpenDiagnostic(const DiagnosticRow& row);
    // Stamps the related document's CFDI with the complement: refuses a stamped,
    // suppressed or cancelled waybill and one whose complement has any diagnostic;
    // without a related document, lets the user relate one or create one first.
    void TimbrarCFDI();
    // The related-document recovery: a waybill whose relation survives only in the
    // related-document box (its text and the identifier in its "Tag") gets it back.
    void RecuperarDocumentoRelacionado();

    // A document an import into this window brought (a workbook's section "Documento"),
    // made and related by the next save that finds the waybill without a related document,
    // inside that save's transaction; true when made, false when its own box said why not.
    // `nombre` is what the related-document box shows meanwhile. A reload, a new record or
    // removing the relation drops it.
    using DocumentoPorCrear = std::function<bool(clsCartaPorte&)>;
    void SetDocumentoPorCrear(DocumentoPorCrear crear, const QString& nombre);
    bool HasDocumentoPorCrear() const { return static_cast<bool>(documentoPorCrear_); }

    // Where VisualizarXML writes the preview: the user's own data folder.
    static QString PreviewPath();

    // Controls, by their names on the panel.
    QDateTimeEdit* DTPicker1 = nullptr;
    QLineEdit* txtDocumento = nullptr;
    QToolButton* cmdAbrirDocumento = nullptr;
    QToolButton* cmdBuscarDocumento = nullptr;
    QComboBox* cboStatusExtra = nullptr;
    QLineEdit* txtDescripcion = nullptr;
    QComboBox* cboTransporteInternacional = nullptr;
    QWidget* picTransporteInternacional = nullptr;
    QComboBox* cboTransporteIntlES = nullptr;
    QComboBox* cboPaisOrigenDestino = nullptr;
    QComboBox* cboTransporteIntlVia = nullptr;
    QCheckBox* chkTipoTransporte[5] = {};  // 1 to 4
    corvane::UnboundGrid* jgdItems = nullptr;
    QWidget* picFooter = nullptr;
    QLineEdit* txtClaveUnidadPeso = nullptr;
    QToolButton* cmdClaveUnidadPeso = nullptr;
    QLabel* lblCargoPorTasacion = nullptr;
    QLineEdit* txtCargoPorTasacion = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDocStatus = nullptr;
    QFrame* picTitle[2] = {};

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Shows the diagnostics list of this document; a double-click on a row opens its value.
    void showErrores();
    void buildControls();
    void buildGrid();
    void refreshViasTransporte();
    void setTitleAndStatus();
    // Handlers of the header controls.
    void onTransporteInternacional();
    void onTransporteIntlES();
    void onPaisOrigenDestino();
    void onTransporteIntlVia();
    void onClaveUnidadPeso();
    void onCargoPorTasacion();
    // What "Cargo por tasación" shows is taken, or refused naming the box (false).
    bool TakeTypedCargoPorTasacion();
    // Goods grid.
    void readGoodsRow(int row, QVector<corvane::Variant>& cells);
    void addGoodsRow(const QVector<corvane::Variant>& cells);
    void updateGoodsRow(int row, const QVector<corvane::Variant>& cells);
    void deleteGoodsRow(int row);
    void editGoodsLine();
    // Related document (its box and its two buttons) and the documents made for stamping.
    void connectDocumentControls();
    void onAbrirDocumento();
    void onQuitarDocumento();
    void BuscarDocumento(bool MostrarFacturas);
    int32_t CrearDocumentoTraslado();
    int32_t CrearFacturaCliente();
    bool eventFilter(QObject* watched, QEvent* e) override;

    bool refreshingVias_ = false;
    // Puts the document back as it was when the window's save began.
    std::function<void()> restoreDocument_;
    DocumentoPorCrear documentoPorCrear_;
    // The one a save made, armed again when the window's save is rolled back.
    DocumentoPorCrear documentoPorCrearAntes_;
};

}  // namespace transport
