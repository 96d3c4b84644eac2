#pragma once
// The host's product module as the stand-in host has it ("Product.clsMain"): the search
// the goods dialog calls (products whose key or name holds a text, one of them chosen in
// a list), the list of products beside the other modules, and a window on one product
// (its key, name, units, SAT keys, weight, dimensions, price, hazardous-material data and
// tax type).
#include <QDialog>

#include "CorvaneLib.h"
#include "DataLayer.h"
#include "HostRecordWindow.h"
#include "HostSiblingModule.h"
#include "ProductMain.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace corvane {

class ProductModule : public HostSiblingModule<ProductMain> {
public:
    ProductModule();
    // Shows the product's window (a new product when ID is 0), modal for a caller that
    // waits; the product it saved (or, modal, ended on) is then the property "ProductID".
    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;
    QString FindProducts() override;
};

// The list of the search: the products that match, the user picks one.
class frmBuscarProducto : public QDialog {
    Q_OBJECT
public:
    frmBuscarProducto(DataLayer& dl, const QString& text, QWidget* parent = nullptr);
    ~frmBuscarProducto() override;
    static frmBuscarProducto* Current();

    // The products whose key or name contains text (the text matches itself: quotes,
    // "%" and "_" included), by name; every product when text is empty.
    void Fill(const QString& text);
    // The selected product, or the box "Seleccione un producto de la lista".
    void Confirm();
    int32_t Chosen = 0;

    QLineEdit* txtBuscar = nullptr;
    QTreeWidget* lv = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    DataLayer& dl_;
};

// The window on one product; Aceptar stores it (a new row for ID 0).
class frmProducto : public HostRecordWindow {
    Q_OBJECT
public:
    frmProducto(CorvaneLib& engine, int32_t id, QWidget* parent = nullptr);
    ~frmProducto() override;
    static frmProducto* Current();

    int32_t ProductID = 0;
    // Checks the numbers and writes the row; false (with a box) when a number is not one.
    bool Store() { return Save(); }
    QLineEdit* Field(const QString& column) const;
    // "…" beside the SAT keys: the product or service key, the unit, chosen from the SAT's
    // catalogues that hold what the box says (taken at once when only one does); the unit
    // also names the product's unit when it has none.
    void PickProductKey();
    void PickUnitKey();
    // "Tipo": goods ("Producto") or a service ("Servicio"), as the host keeps a product's type.
    QComboBox* cboTipo = nullptr;
    // "Impuesto": the product's tax type (engTaxType), by name; the empty entry for none.
    QComboBox* cboImpuesto = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void read() override;
    bool validate() override;
    void showTaxType(const Variant& stored);
    QVariant shownTaxType_;  // the type the window read, which a save leaves unless changed
    void showProductType(const Variant& stored);
    QVariant shownProductType_;  // likewise, the product's type
    QString shownMark_;          // the hazard mark as the window showed it
    QString markFault(const QLineEdit* edit, const QString& caption) const;
    QString wholeFault(const QString& column, const QString& caption, double value);
    int32_t write(DataLayer& dl) override;
    // The box that no entry of the catalogue holds the box's text.
    void notFound(QLineEdit* edit, const QString& what);

    QList<QPair<QString, QLineEdit*>> fields_;
};

}  // namespace corvane
