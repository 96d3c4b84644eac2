#pragma once
// "Mercancia": the dialog for one goods line of the open waybill. The caller sets the
// line, the waybill's locations, modes, international flag and window, shows it modally
// and reads Cancelled. The dialog edits a working copy of the line (fields, detail,
// quantities carried, guides, customs documents and their removed rows) and puts it into
// the line only at "&Aceptar", after checking the numbers and the currency; "&Cancelar"
// leaves the line exactly as it was. It shows only the tabs the SAT product key, the
// modes and the international flag call for, computes the weight from the product's
// weight and the host's unit conversion, and fills the line from a host product.
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

#include "clsMercancia.h"
#include "clsUbicacion.h"
#include "QuietDestruction.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace corvane {
class UnboundGrid;
}

namespace transport {

class DocumentWindow;

class frmMercancia : public QDialog, private corvane::QuietDestruction {
    Q_OBJECT
public:
    explicit frmMercancia(QWidget* parent = nullptr);
    ~frmMercancia() override;
    // The dialog while it exists (one at a time).
    static frmMercancia* Current();

    // --- Set by the caller before the dialog shows
    std::shared_ptr<clsMercancia> Mercancia;
    std::shared_ptr<clsUbicaciones> Ubicaciones;
    bool Autotransporte = false;
    bool TransporteMaritimo = false;
    bool TransporteAereo = false;
    bool TransporteFerroviario = false;
    bool TranspInternac = false;
    QString EntradaSalidaMerc;  // "Entrada" or "Salida"
    QPointer<DocumentWindow> Frm;  // guarded: the window may close first
    // True from the load; false only after "&Aceptar" put the working copy into the line.
    bool Cancelled = true;

    // The copy of the line that the controls and grids edit until "&Aceptar".
    std::shared_ptr<clsMercancia> Working() const { return work_; }

    // --- Tabs, by number
    enum Tab { TabCantidad = 0, TabGuias, TabMaterialPeligroso, TabInternacional, TabDimensiones, TabDetalle };
    bool TabVisible(int tab) const;

    // --- What the events run (public so that they can be driven as a user would)
    void ShowHideControls();
    void ShowHideMaterialPeligroso();
    void ShowTransportIcons();
    void LoadUbicaciones();
    void LoadCvesTransporte();
    // An entry of cboUnidad chosen by the user.
    void UnidadChosen();
    // The text of txtCantidad changed.
    void CantidadChanged();
    // txtPesoEnKg lost the focus.
    void PesoLostFocus();
    // txtValorMercancia lost the focus: a value typed there is the line's at its quantity.
    void ValorLostFocus();
    // The unit weight (weight of one unit of the line) as the weight box's tag shows it:
    // rounded to six decimals; empty when there is none.
    QString UnitWeight() const;
    void FindProduct();
    void EditProduct();
    void ChooseClaveProdServ();
    void ChooseClaveUnidad();
    void ChooseCveMaterialPeligroso();
    void ChooseEmbalaje();
    void ChooseFraccionArancelaria();
    void ChooseUnidadPesoMerc();
    // A product key typed by hand (the field's text no longer starts with the key it
    // holds): one the browser offers is taken, with its text; an emptied field holds no
    // key. Any other text is refused, with a message when `tell`; false then.
    bool TakeTypedClaveProdServ(bool tell);
    // A unit key typed by hand, taken or refused in the same way: any key of the SAT's
    // unit catalogue, in whatever letter case it was typed.
    bool TakeTypedClaveUnidad(bool tell);
    // A code of the hazardous materials, packaging types or weight units typed by hand into
    // its box (edited by the user since the dialog last wrote it): a code of the
    // list, in whatever letter case, is taken with the list's text; an emptied box holds no
    // code; anything else is refused, with a message when `tell`. A hazardous-material code
    // taken shows the packaging fields as a pick does.
    bool TakeTypedCveMaterialPeligroso(bool tell);
    bool TakeTypedEmbalaje(bool tell);
    bool TakeTypedUnidadPesoMerc(bool tell);
    bool TakeTypedFraccionArancelaria(bool tell);
    // "&Aceptar": checks, copies the controls into the working copy and the working copy
    // into the line, and hides the dialog; false (dialog open) when a check failed.
    bool Accept();

    // --- Controls
    QLineEdit* txtCantidad = nullptr;
    QLineEdit* txtProductKey = nullptr;
    QLineEdit* txtDescripcion = nullptr;
    QLineEdit* txtBienesTransp = nullptr;
    QLineEdit* txtClaveUnidad = nullptr;
    QLineEdit* txtPesoEnKg = nullptr;
    QLineEdit* txtValorMercancia = nullptr;
    QLineEdit* txtClaveSTCC = nullptr;
    QComboBox* cboMoneda = nullptr;
    QComboBox* cboUnidad = nullptr;
    QComboBox* cboMaterialPeligroso = nullptr;
    QLineEdit* txtCveMaterialPeligroso = nullptr;
    QLineEdit* txtEmbalaje = nullptr;
    QLineEdit* txtDescripEmbalaje = nullptr;
    QLineEdit* txtFraccionArancelaria = nullptr;
    QLineEdit* txtUUIDComercioExt = nullptr;
    QComboBox* cboUnidadDimension = nullptr;
    QLineEdit* txtAnchura = nullptr;
    QLineEdit* txtAltura = nullptr;
    QLineEdit* txtLongitud = nullptr;
    QLineEdit* txtUnidadPesoMerc = nullptr;
    QLineEdit* txtPesoBruto = nullptr;
    QLineEdit* txtPesoNeto = nullptr;
    QLineEdit* txtNumPiezas = nullptr;
    QPushButton* cmdFindProduct = nullptr;
    QPushButton* cmdEditProduct = nullptr;
    QPushButton* cmdClaveProdServ = nullptr;
    QPushButton* cmdClaveUnidad = nullptr;
    QPushButton* cmdCveMaterialPeligroso = nullptr;
    QPushButton* cmdEmbalaje = nullptr;
    QPushButton* cmdFraccionArancelaria = nullptr;
    QPushButton* cmdUnidadPesoMerc = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QTabWidget* SSTab = nullptr;
    corvane::UnboundGrid* jgdCantidadTransportada = nullptr;
    corvane::UnboundGrid* jgdGuias = nullptr;
    corvane::UnboundGrid* jgdPedimentos = nullptr;
    QLabel* imgInternacional = nullptr;
    QLabel* imgInternacionalEntrada = nullptr;
    QLabel* imgInternacionalSalida = nullptr;
    QLabel* imgAutotransporte = nullptr;
    QLabel* imgMaritimo = nullptr;
    QLabel* imgAereo = nullptr;
    QLabel* imgFerroviario = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QWidget* buildTabs();
    void buildGrids();
    void load();
    void fillControls();
    // Sets a box's text with its change event running, as the dialog's own writes do.
    void setCantidadText(const QString& text);
    // A figure of the line that goes with its quantity (the weight, the value): kept exact as
    // the figure of a number of units, so that a quantity typed again gives back the figure it
    // was taken from, and a new one scales it once, in decimal.
    struct PerQuantity {
        bool has = false;
        double base = 0;      // the figure of `quantity` units
        double quantity = 1;
        bool given = true;    // the line's own (stored or typed), not a product's unit figure
        // The figure of that many units, to the decimals `field` takes, as its exact text;
        // only meaningful with `has`.
        QString of(double units, const QString& field) const;
    };
    // Shows a figure worked out: as the stored number it is, or, when no stored number holds
    // it, as its exact text, which "Aceptar" refuses naming the box.
    static void showFigure(QLineEdit* box, const QString& figure, const QString& field);
    // `weighed`: the weight is the line's (stored or typed), not a product's unit weight.
    void setUnitWeight(double weight, double quantity, bool weighed = true);
    void clearUnitWeight();
    // The weight of that many units; only meaningful while there is a unit weight.
    QString weightOf(double quantity) const;
    void showWeight(const QString& weight);
    // The value the same way: the line's stored or typed value, or a product's unit price.
    void setUnitValue(double value, double quantity, bool given = true);
    void showValue(double quantity);
    // A key field: its code in the tag and a readable text.
    static void setKey(QLineEdit* box, const QString& code, const QString& text);
    static QString keyOf(const QLineEdit* box);
    // What both typed keys go through: `offered` names the catalogue's key for a typed
    // text (empty: none), `shown` the box's text for a key, `refusal` the message (with
    // %1 for the typed text).
    bool takeTypedKey(QLineEdit* box, bool tell, const std::function<QString(const QString&)>& offered,
                      const std::function<QString(const QString&)>& shown, const QString& refusal);
    // "key - name" of a unit key.
    QString claveUnidadText(const QString& clave);
    // The text a code list gives one of its codes (empty for none).
    static QString codeListText(const char* group, const QString& code);
    // A code typed into a code-list box, taken or refused as the typed keys are; `what`
    // names the list in the refusal.
    bool takeTypedCode(QLineEdit* box, const char* group, bool tell, const char* what);
    // Checks of "&Aceptar": false, with the box and the focus on the field, at the first
    // number that is not one and when no currency is chosen.
    bool validNumbers();
    // The text boxes of the line, each with the column of the line it feeds, read by the
    // line's one reading (TypedCell) as the goods grid reads its cells.
    struct TextColumn {
        QWidget* box;
        QString key;
        QString caption;
        QString text;
        int tab;  // -1: the main fields
    };
    QList<TextColumn> textColumns() const;

    std::shared_ptr<clsMercancia> work_;
    QFrame* band_ = nullptr;
    QFrame* footer_ = nullptr;
    QHash<QWidget*, QList<QWidget*>> companions_;  // a field's label and button, shown and hidden with it
    bool loaded_ = false;
    bool loading_ = false;
    PerQuantity weight_, value_;
    bool weightTyped_ = false;  // the unit weight is one the clerk typed (not a product's, not the line's)
};

}  // namespace transport
