#pragma once
// "Documento": a sale or a purchase of the host's document module, made and changed by
// hand: the customer or supplier, the warehouse or branch, the address each side of the
// goods' trip has (the company's delivery address, which a transfer made from the
// document reads) and the lines with their product, description, quantity, unit and
// price, each line of a product carrying that product's tax type and rates. "Guardar"
// writes the header, the lines and the addresses in one transaction and has the
// document's totals recalculated.
#include "HostRecordWindow.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace corvane {

class HostAddressBox;

class frmDocumento : public HostRecordWindow {
    Q_OBJECT
public:
    // The kinds of document the window makes.
    static constexpr int32_t kVenta = 5;
    static constexpr int32_t kCompra = 6;

    // id 0: a new sale.
    frmDocumento(CorvaneLib& engine, int32_t id, QWidget* parent = nullptr);

    // Adds an empty line and returns its row.
    int AddLine();
    // The line's product (its ProductID, 0 for none) and its texts by column.
    void SetLineProduct(int row, int32_t productId);
    void SetLineText(int row, int column, const QString& text);
    // "Producto nuevo": the product window on a new product; once saved, every line may
    // choose it and the selected line (a new one when none is) has it. A line that says
    // anything already is named first, and takes the product only if the clerk agrees.
    void NewProduct();
    // "Quitar línea": the selected line goes, once the clerk agrees to the question naming it
    // (an empty line goes without one).
    void RemoveLine();

    enum Column { Producto, Descripcion, Cantidad, Unidad, Precio };

    QLabel* lblTimbrado = nullptr;
    QComboBox* cboTipo = nullptr;
    QComboBox* cboEmpresa = nullptr;
    QComboBox* cboAlmacen = nullptr;
    HostAddressBox* Origen = nullptr;
    HostAddressBox* Destino = nullptr;
    QTableWidget* lvLineas = nullptr;
    QPushButton* cmdAgregarLinea = nullptr;
    QPushButton* cmdQuitarLinea = nullptr;
    QPushButton* cmdNuevoProducto = nullptr;

private:
    // One side of the trip: the company it belongs to and the address shown for it.
    struct Side {
        HostAddressBox* box = nullptr;
        int32_t entity = -1;
        int32_t detail = 0;
        int32_t written = 0;  // the detail the save under way wrote, kept once committed
    };
    void fillChoices();
    // Brings both sides to the kind and the company chosen; a side whose company changed
    // shows that company's address.
    void refreshSides();
    void read() override;
    bool validate() override;
    // The stored line each row shows (0: a new line), kept across a save that is rolled back.
    SaveMark MarkBeforeSave() override;
    void RestoreAfterFailedSave(const SaveMark& mark) override;
    int32_t lineId(int row) const;
    void setLineId(int row, int32_t id);
    // Writes the rows: a stored line in place, a new one added, a line the window read and
    // the user removed deleted. Lines the window never read (deleted ones) stay as they are.
    void writeLines(DataLayer& dl, int32_t document);
    QString lineText(int row, int column) const;
    // "la línea 2 («Flete»)": the line by its number and its description, else its product.
    QString lineCaption(int row) const;
    bool lineBlank(int row) const;
    int32_t write(DataLayer& dl) override;
    void committed() override;
    void writeSide(DataLayer& dl, Side& side);
    int32_t writeDepot(DataLayer& dl);

    Side origen_, destino_;
    QList<int32_t> readLines_;      // the stored lines read into the rows
    QList<int32_t> linesBeforeSave_, readLinesBeforeSave_;  // as they were before a save
};

}  // namespace corvane
