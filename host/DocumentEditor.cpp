#include "DocumentEditor.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "ExactDecimals.h"
#include "HostAddressBox.h"
#include "HostServices.h"
#include "InputRules.h"
#include "ObjectRegistry.h"
#include "ProductModule.h"
#include "RowRules.h"
#include "ShownText.h"

namespace corvane {

namespace {

const QString kTitle = QStringLiteral("Documento");
constexpr int32_t kMexico = 412;
constexpr int32_t kBaseCurrency = 3;

// The address a transfer takes for a company: its delivery address, else its fiscal one,
// else the main one of its address links.
int32_t entityAddress(CorvaneLib& engine, int32_t entity) {
    DataLayer& dl = *engine.dataLayer();
    const Params id{Variant(entity)};
    for (const char* column : {"AddressDeliveryDetailID", "AddressFiscalDetailID"}) {
        const int32_t detail =
            engine.getValue(dl.Dlookup(column, "orgBusinessEntityMainInfo", "BusinessEntityID=?", id)).toLong();
        if (detail > 0) return detail;
    }
    return engine.getValue(dl.ExecuteScalar("SELECT a.AddressDetailID FROM orgAddress a INNER JOIN orgAddressDetail d ON "
                            "d.AddressDetailID = a.AddressDetailID WHERE a.BusinessEntityID=? AND a.DeletedOn is Null "
                            "AND d.DeletedOn is Null ORDER BY CASE WHEN IFNULL(a.IsMainAddress,0)<>0 THEN 0 ELSE 1 END, "
                            "a.AddressID",
                            id))
        .toLong();
}

// The number typed in a cell ("1,500.50" as a clerk writes it); an empty cell is `empty`.
// False when the text is not a number.
bool cellNumber(QTableWidget* table, int row, int column, double empty, double* out) {
    const QTableWidgetItem* item = table->item(row, column);
    const QString text = item ? item->text().trimmed() : QString();
    if (text.isEmpty()) {
        *out = empty;
        return true;
    }
    return ReadTypedNumber(text, out);
}

// How a line's list names a product: its key and name, a product without a key of its own
// by its name alone.
QString productCaption(const QString& key, const QString& name) {
    return key.trimmed().isEmpty() ? name : key.trimmed() + " - " + name;
}

// A line's amount as the CFDI's concept states it: the quantity by the price, to the
// decimals the SAT's type of the amount takes.
double lineAmount(double quantity, double price) {
    return SatProduct(quantity, price, QStringLiteral("Importe"));
}

// The tax a line carries: its tax type (none: no tax) and that type's VAT and VAT withheld
// rates, kept on the line's product box.
struct LineTax {
    Variant type = Variant::Null();
    double perc = 0, retention = 0;
};

// The product's tax type and its rates as the host's tax view states them, the same a line
// the waybill module makes takes from the product; none for a product of no tax type.
LineTax productTax(CorvaneLib& engine, int32_t productId) {
    LineTax tax;
    DataLayer& dl = *engine.dataLayer();
    const Variant type = dl.Dlookup("TaxTypeID", "orgProduct", "ProductID=?", {Variant(productId)});
    if (type.isNull() || type.isEmpty() || type.text().trimmed().isEmpty()) return tax;
    tax.type = Variant(int32_t(type.toLong()));
    tax.perc = engine.DlookupValue("IVA_Perc", "vwQELTaxPerc", "TaxTypeID=?", {tax.type}).toDouble();
    tax.retention = engine.DlookupValue("Retencion_IVA", "vwQELTaxPerc", "TaxTypeID=?", {tax.type}).toDouble();
    return tax;
}

void holdTax(QComboBox* product, const LineTax& tax) {
    product->setProperty("TaxTypeID", tax.type.isNull() ? QVariant() : QVariant(int(tax.type.toLong())));
    product->setProperty("TaxPerc", tax.perc);
    product->setProperty("RetentionPerc", tax.retention);
}

LineTax heldTax(const QComboBox* product) {
    LineTax tax;
    if (!product) return tax;
    const QVariant type = product->property("TaxTypeID");
    if (type.isValid()) tax.type = Variant(int32_t(type.toInt()));
    tax.perc = product->property("TaxPerc").toDouble();
    tax.retention = product->property("RetentionPerc").toDouble();
    return tax;
}

// The most pixels a company's name takes in the title of its side's address box.
constexpr int kSideTitleWidth = 320;

QString cellText(QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// The lines' table. Tab at the last line's last cell, and Shift+Tab at the first line's
// first, leave the table on that line (the focus goes on to the next box): the cursor never
// wraps round to another line, which "Producto nuevo" or "Quitar línea" would then act on.
class LinesTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex at = currentIndex();
        const bool last = at.row() == rowCount() - 1 && at.column() == columnCount() - 1;
        const bool first = at.row() == 0 && at.column() == 0;
        if (at.isValid() && ((action == MoveNext && last) || (action == MovePrevious && first))) return QModelIndex();
        return QTableWidget::moveCursor(action, modifiers);
    }
};

}  // namespace

frmDocumento::frmDocumento(CorvaneLib& engine, int32_t id, QWidget* parent)
    : HostRecordWindow(engine, id, kTitle, "docDocument", "DocumentID", parent) {
    setObjectName("frmDocumento");
    auto* layout = new QVBoxLayout(this);
    // A stamped document is only read (the host opened it so): the window says why.
    bool stamped = false;
    if (ID > 0) GuardedRun(kTitle, [&] { stamped = DocumentStamped(dl_, ID); });
    lblTimbrado = new QLabel(QString::fromUtf8("¡Documento Timbrado!"), this);
    lblTimbrado->setObjectName("lblTimbrado");
    lblTimbrado->setStyleSheet("QLabel { color: #006400; font-weight: bold; }");
    lblTimbrado->setVisible(stamped);
    layout->addWidget(lblTimbrado);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName("cboTipo");
    cboTipo->addItem("Venta (factura a un cliente)", kVenta);
    cboTipo->addItem("Compra (factura de un proveedor)", kCompra);
    cboEmpresa = new QComboBox(this);
    cboEmpresa->setObjectName("cboEmpresa");
    cboEmpresa->setMinimumContentsLength(30);
    cboEmpresa->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboAlmacen = new QComboBox(this);
    cboAlmacen->setObjectName("cboAlmacen");
    cboAlmacen->setEditable(true);
    // A long warehouse name does not widen the window.
    cboAlmacen->setMinimumContentsLength(30);
    cboAlmacen->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboAlmacen->lineEdit()->setPlaceholderText("Escriba un nombre para un almacén nuevo");
    form->addRow("Tipo", cboTipo);
    form->addRow("Cliente o proveedor", cboEmpresa);
    form->addRow(QString::fromUtf8("Almacén o sucursal"), cboAlmacen);
    layout->addLayout(form);

    auto* sides = new QHBoxLayout;
    origen_.box = Origen = new HostAddressBox(dl_, QString(), this);
    Origen->setObjectName("fraOrigen");
    destino_.box = Destino = new HostAddressBox(dl_, QString(), this);
    Destino->setObjectName("fraDestino");
    sides->addWidget(Origen);
    sides->addWidget(Destino);
    layout->addLayout(sides);
    auto* note = new QLabel(QString::fromUtf8("Cada domicilio es el de entrega de su empresa: el que toma un traslado "
                                              "hecho desde este documento."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    lvLineas = new LinesTable(0, 5, this);
    lvLineas->setObjectName("lvLineas");
    lvLineas->setHorizontalHeaderLabels(
        {"Producto", QString::fromUtf8("Descripción"), "Cantidad", "Unidad", "Precio unitario"});
    // The CFDI attribute each column feeds, by which its cells are read (SatFields.h).
    lvLineas->horizontalHeaderItem(Descripcion)->setData(Qt::UserRole, QStringLiteral("ConceptoDescripcion"));
    lvLineas->horizontalHeaderItem(Unidad)->setData(Qt::UserRole, QStringLiteral("ConceptoUnidad"));
    lvLineas->horizontalHeaderItem(Cantidad)->setData(Qt::UserRole, QStringLiteral("ConceptoCantidad"));
    lvLineas->horizontalHeaderItem(Precio)->setData(Qt::UserRole, QStringLiteral("ValorUnitario"));
    lvLineas->horizontalHeader()->setSectionResizeMode(Descripcion, QHeaderView::Stretch);
    lvLineas->setColumnWidth(Producto, 220);
    lvLineas->setMinimumHeight(150);
    layout->addWidget(lvLineas, 1);
    auto* lineButtons = new QHBoxLayout;
    cmdAgregarLinea = new QPushButton(QString::fromUtf8("&Agregar línea"), this);
    cmdAgregarLinea->setObjectName("cmdAgregarLinea");
    cmdQuitarLinea = new QPushButton(QString::fromUtf8("&Quitar línea"), this);
    cmdQuitarLinea->setObjectName("cmdQuitarLinea");
    // The host has no list of products of its own: a line's product (the freight service an
    // invoice bills, say) is made here.
    cmdNuevoProducto = new QPushButton("&Producto nuevo", this);
    cmdNuevoProducto->setObjectName("cmdNuevoProducto");
    cmdNuevoProducto->setToolTip(QString::fromUtf8("Un producto o servicio nuevo, con sus claves del SAT, para la "
                                                   "línea seleccionada"));
    lineButtons->addWidget(cmdAgregarLinea);
    lineButtons->addWidget(cmdQuitarLinea);
    lineButtons->addWidget(cmdNuevoProducto);
    lineButtons->addStretch();
    layout->addLayout(lineButtons);
    connect(cmdAgregarLinea, &QPushButton::clicked, this, [this] { lvLineas->setCurrentCell(AddLine(), Producto); });
    connect(cmdQuitarLinea, &QPushButton::clicked, this, [this] { RemoveLine(); });
    connect(cmdNuevoProducto, &QPushButton::clicked, this, [this] { NewProduct(); });
    addButtons(layout);

    GuardedRun(kTitle, [&] { fillChoices(); });
    connect(cboTipo, &QComboBox::currentIndexChanged, this, [this] { refreshSides(); });
    connect(cboEmpresa, &QComboBox::currentIndexChanged, this, [this] { refreshSides(); });
    loadGuarded();
    if (ID <= 0) AddLine();
    // A text cell the clerk leaves shows what a save stores of it, as a box does once left
    // (blanks collapsed as the CFDI states them). What was read is shown as stored.
    connect(lvLineas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const int column = item->column();
        if (column != Descripcion && column != Unidad) return;
        const QString stored = lineText(item->row(), column);
        if (item->text() != stored) item->setText(stored);
    });
    refreshSides();
    setWindowTitle(ID > 0 ? "Documento " + QString::number(ID) +
                                (stamped ? QString::fromUtf8(" - ¡Documento Timbrado!") : QString())
                          : QStringLiteral("Documento nuevo"));
    resize(qMax(900, sizeHint().width()), qMin(700, qMax(620, sizeHint().height())));
    keepAsRead();
}

void frmDocumento::fillChoices() {
    cboEmpresa->addItem(QString(), 0);
    RecordsetPtr rs = dl_.GetRecordset(
        "SELECT BusinessEntityID, OfficialName FROM orgBusinessEntity WHERE DeletedOn is Null AND IFNULL(IsOwned,0)=0 "
        "ORDER BY OfficialName COLLATE cv_es");
    for (; !rs->Eof(); rs->MoveNext()) cboEmpresa->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toLong());
    dl_.Dispose(rs);
    cboAlmacen->addItem(QString(), 0);
    rs = dl_.GetRecordset("SELECT DepotID, DepotName FROM orgDepot WHERE DeletedOn is Null ORDER BY DepotName COLLATE cv_es");
    for (; !rs->Eof(); rs->MoveNext()) cboAlmacen->addItem(rs->Fields(1).Value().text(), rs->Fields(0).Value().toLong());
    dl_.Dispose(rs);
}

int frmDocumento::AddLine() {
    const int row = lvLineas->rowCount();
    lvLineas->insertRow(row);
    auto* product = new QComboBox(lvLineas);
    product->setObjectName("cboProducto");
    product->addItem(QString(), 0);
    GuardedRun(kTitle, [&] {
        RecordsetPtr rs = dl_.GetRecordset("SELECT ProductID, ProductKey, ProductName FROM orgProduct WHERE DeletedOn "
                                           "is Null ORDER BY ProductName COLLATE cv_es");
        for (; !rs->Eof(); rs->MoveNext())
            product->addItem(productCaption(rs->Value("ProductKey").text(), rs->Value("ProductName").text()),
                             rs->Value("ProductID").toLong());
        dl_.Dispose(rs);
    });
    lvLineas->setCellWidget(row, Producto, product);
    for (int c = Descripcion; c <= Precio; ++c) lvLineas->setItem(row, c, new QTableWidgetItem);
    // A product chosen gives its line its tax and fills what the line does not say yet; one
    // chosen in place of another product gives the line its own description, unit and price:
    // the former product's say nothing of it. A line of no product carries no tax.
    connect(product, &QComboBox::currentIndexChanged, this, [this, product] {
        const int32_t id = product->currentData().toInt();
        const int32_t former = product->property("ChosenProductID").toInt();
        product->setProperty("ChosenProductID", id);
        int line = -1;
        for (int r = 0; r < lvLineas->rowCount(); ++r)
            if (lvLineas->cellWidget(r, Producto) == product) line = r;
        holdTax(product, LineTax{});
        if (id <= 0 || line < 0) return;
        const bool replaced = former > 0 && former != id;
        GuardedRun(kTitle, [&] {
            holdTax(product, productTax(engine_, id));
            RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM orgProduct WHERE ProductID=?", true, {Variant(id)});
            if (!rs->Eof()) {
                const QPair<Column, QString> filled[] = {{Descripcion, rs->Value("ProductName").text()},
                                                         {Unidad, rs->Value("Unit").text()},
                                                         {Precio, rs->Value("PriceList").text()}};
                for (const auto& [column, text] : filled)
                    if (replaced || cellText(lvLineas, line, column).isEmpty()) SetLineText(line, column, text);
            }
            dl_.Dispose(rs);
        });
    });
    return row;
}

QString frmDocumento::lineCaption(int row) const {
    const auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(row, Producto));
    const bool hasProduct = product && product->currentData().toInt() > 0;
    QString what = cellText(lvLineas, row, Descripcion);
    if (what.isEmpty() && hasProduct) what = product->currentText();
    const QString line = QString::fromUtf8("la línea ") + QString::number(row + 1);
    return what.isEmpty() ? line : line + QString::fromUtf8(" («") + what + QString::fromUtf8("»)");
}

bool frmDocumento::lineBlank(int row) const {
    const auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(row, Producto));
    bool blank = !product || product->currentData().toInt() <= 0;
    for (int c = Descripcion; c <= Precio; ++c) blank = blank && cellText(lvLineas, row, c).isEmpty();
    return blank;
}

void frmDocumento::RemoveLine() {
    const int row = lvLineas->currentRow();
    if (row < 0) return;
    if (!lineBlank(row) &&
        Boxes::MsgBox(QString::fromUtf8("¿Quitar ") + lineCaption(row) + QString::fromUtf8(" del documento?"),
                      vb::YesNo | vb::Question | vb::DefaultButton2, kTitle) != vb::Yes)
        return;
    lvLineas->removeRow(row);
}

void frmDocumento::NewProduct() {
    // With no line chosen, the first blank one (a new document's line) takes it; a line is
    // added only when none is blank.
    int row = lvLineas->currentRow();
    for (int r = 0; row < 0 && r < lvLineas->rowCount(); ++r)
        if (lineBlank(r)) row = r;
    if (row < 0) row = AddLine();
    // The line that takes the product is named before anything is made.
    if (!lineBlank(row)) {
        const auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(row, Producto));
        const QString replaced = product && product->currentData().toInt() > 0
                                     ? QString::fromUtf8(", en lugar de «") + product->currentText() + QString::fromUtf8("»")
                                     : QString();
        if (Boxes::MsgBox(QString::fromUtf8("El producto nuevo será el de ") + lineCaption(row) + replaced +
                              QString::fromUtf8(". ¿Continuar?"),
                          vb::YesNo | vb::Question | vb::DefaultButton2, kTitle) != vb::Yes)
            return;
    }
    frmProducto window(engine_, 0, this);
    if (window.exec() != QDialog::Accepted || window.ProductID <= 0) return;
    GuardedRun(kTitle, [&] {
        const Params id{Variant(window.ProductID)};
        const QString caption = productCaption(dl_.Dlookup("ProductKey", "orgProduct", "ProductID=?", id).text(),
                                               dl_.Dlookup("ProductName", "orgProduct", "ProductID=?", id).text());
        // Every line may take it; the selected line does.
        for (int r = 0; r < lvLineas->rowCount(); ++r)
            if (auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(r, Producto)))
                if (product->findData(window.ProductID) < 0) product->addItem(caption, window.ProductID);
        SetLineProduct(row, window.ProductID);
        lvLineas->setCurrentCell(row, Descripcion);
    });
}

void frmDocumento::SetLineProduct(int row, int32_t productId) {
    auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(row, Producto));
    if (product) product->setCurrentIndex(qMax(0, product->findData(productId)));
}

// A text cell as its attribute's type reads it: what the CFDI will say is what is stored.
QString frmDocumento::lineText(int row, int column) const {
    return SatText(cellText(lvLineas, row, column), lvLineas->horizontalHeaderItem(column)->data(Qt::UserRole).toString());
}

void frmDocumento::SetLineText(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = lvLineas->item(row, column)) item->setText(text);
}

void frmDocumento::refreshSides() {
    const int32_t own = engine_.OwnedBusinessEntityID();
    const int32_t other = cboEmpresa->currentData().toInt();
    const bool sale = cboTipo->currentData().toInt() != kCompra;
    auto bring = [&](Side& side, int32_t entity, const QString& which) {
        QString name = entity > 0 ? cboEmpresa->itemText(qMax(0, cboEmpresa->findData(entity))) : QString();
        if (entity == own) name = dl_.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", {Variant(own)}).text();
        // The company's name as stored: a group box would read its "&" as an access key. A
        // long one is shown cut, whole in the tip: a title widens its box, and the window.
        const QString shown = side.box->fontMetrics().elidedText(name, Qt::ElideRight, kSideTitleWidth);
        side.box->setTitle(which + (entity > 0 ? ": " + AsCaption(shown) : QString::fromUtf8(": (elija el cliente o proveedor)")));
        side.box->setToolTip(shown != name ? name : QString());
        side.box->setEnabled(entity > 0);
        if (side.entity == entity) return;
        side.entity = entity;
        side.detail = entity > 0 ? entityAddress(engine_, entity) : 0;
        // The address is in the company's country: its states are offered, and it is stored there.
        const int32_t country =
            entity > 0 ? engine_.getValue(dl_.Dlookup("CountryID", "orgBusinessEntity", "BusinessEntityID=?", {Variant(entity)}))
                             .toLong()
                       : 0;
        side.box->SetCountryID(country > 0 ? country : kMexico);
        side.box->Read(dl_, side.detail);
    };
    GuardedRun(kTitle, [&] {
        bring(origen_, sale ? own : other, "Origen");
        bring(destino_, sale ? other : own, "Destino");
    });
}

void frmDocumento::read() {
    if (ID <= 0) return;
    RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM docDocument WHERE DocumentID=?", true, {Variant(ID)});
    if (rs->Eof()) {
        dl_.Dispose(rs);
        throw RuntimeError(3021, "No existe el documento " + QString::number(ID));
    }
    cboTipo->setCurrentIndex(qMax(0, cboTipo->findData(engine_.getValue(rs->Value("DocumentTypeID")).toLong())));
    cboEmpresa->setCurrentIndex(qMax(0, cboEmpresa->findData(engine_.getValue(rs->Value("BusinessEntityID")).toLong())));
    cboAlmacen->setCurrentIndex(qMax(0, cboAlmacen->findData(engine_.getValue(rs->Value("DepotID")).toLong())));
    dl_.Dispose(rs);
    // A deleted line (the consignment lines a migration took out, for one) is not shown,
    // so it is never stored again.
    rs = dl_.GetRecordset("SELECT * FROM docDocumentItem WHERE DocumentID=? AND DeletedOn is Null ORDER BY LineNumber",
                          true, {Variant(ID)});
    for (; !rs->Eof(); rs->MoveNext()) {
        const int row = AddLine();
        const int32_t line = rs->Value("DocumentItemID").toLong();
        setLineId(row, line);
        readLines_ << line;
        SetLineText(row, Descripcion, rs->Value("Description").text());
        SetLineText(row, Cantidad, StoredText(rs->Value("Quantity")));
        SetLineText(row, Unidad, rs->Value("Unit").text());
        SetLineText(row, Precio, StoredText(rs->Value("UnitPrice")));
        SetLineProduct(row, engine_.getValue(rs->Value("ProductID")).toLong());
        // A stored line keeps the tax it carries until the clerk chooses another product.
        const Variant type = rs->Value("TaxTypeID");
        LineTax stored;
        if (!(type.isNull() || type.isEmpty() || type.text().trimmed().isEmpty()))
            stored.type = Variant(int32_t(type.toLong()));
        stored.perc = StoredNumber(rs->Value("TaxPerc"));
        stored.retention = StoredNumber(rs->Value("RetentionPerc"));
        holdTax(qobject_cast<QComboBox*>(lvLineas->cellWidget(row, Producto)), stored);
    }
    dl_.Dispose(rs);
}

bool frmDocumento::validate() {
    auto refuse = [this](const QString& message, QWidget* focus) {
        Boxes::MsgBox(message, vb::Exclamation, kTitle);
        if (focus) focus->setFocus();
        return false;
    };
    if (cboEmpresa->currentData().toInt() <= 0)
        return refuse(QString::fromUtf8("Seleccione el cliente o proveedor del documento (las empresas se registran "
                                        "en «Empresas»)."),
                      cboEmpresa);
    int lines = 0;
    for (int r = 0; r < lvLineas->rowCount(); ++r) {
        const auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(r, Producto));
        const bool hasProduct = product && product->currentData().toInt() > 0;
        if (lineBlank(r)) continue;
        ++lines;
        const QString n = QString::number(r + 1);
        double value = 0;
        if (!hasProduct && cellText(lvLineas, r, Descripcion).isEmpty())
            return refuse(QString::fromUtf8("La línea ") + n + QString::fromUtf8(" no tiene producto ni descripción."),
                          lvLineas);
        // Each text as the concept's type takes it (length, the SAT's "|"), naming the cell.
        for (const Column column : {Descripcion, Unidad}) {
            const QTableWidgetItem* header = lvLineas->horizontalHeaderItem(column);
            const QString fault = SatTextFault(cellText(lvLineas, r, column),
                                               header->text() + QString::fromUtf8(" de la línea ") + n,
                                               header->data(Qt::UserRole).toString());
            if (!fault.isEmpty()) {
                lvLineas->setCurrentCell(r, column);
                return refuse(fault, lvLineas);
            }
        }
        // Each number as the CFDI's concept states it: what is no number, or below what a line
        // takes, in the window's own words; the rest the SAT's type refuses (decimals, digits,
        // range) in that type's words, naming the box, rather than stamped otherwise.
        for (const Column column : {Cantidad, Precio}) {
            const QTableWidgetItem* header = lvLineas->horizontalHeaderItem(column);
            const QString box = header->text() + QString::fromUtf8(" de la línea ") + n;
            // A text typed is quoted in what the clerk is told ("1e3", "1 000"), never only named.
            const QString typed = cellText(lvLineas, r, column);
            QString fault;
            const bool number = cellNumber(lvLineas, r, column, 0, &value);
            if (column == Cantidad && typed.isEmpty())
                fault = QString::fromUtf8("La cantidad de la línea ") + n +
                        QString::fromUtf8(" tiene que ser un número mayor que 0.");
            else if (!number)
                fault = TypedNumberFault(typed, box);
            else if (column == Cantidad && value <= 0)
                fault = QString::fromUtf8("El valor «%1» de «%2» tiene que ser mayor que 0.").arg(typed, box);
            else if (column == Precio && value < 0)
                fault = QString::fromUtf8("El valor «%1» de «%2» tiene que ser 0 o más.").arg(typed, box);
            else
                fault = SatNumberFault(typed, box, header->data(Qt::UserRole).toString());
            if (!fault.isEmpty()) {
                lvLineas->setCurrentCell(r, column);
                return refuse(fault, lvLineas);
            }
        }
        // The amount stored and stamped is the exact product, or the line is refused.
        double quantity = 0, price = 0;
        cellNumber(lvLineas, r, Cantidad, 0, &quantity);
        cellNumber(lvLineas, r, Precio, 0, &price);
        if (const QString fault = SatProductFault(quantity, price, QStringLiteral("Importe"),
                                                  QString::fromUtf8("El importe de la línea ") + n);
            !fault.isEmpty()) {
            lvLineas->setCurrentCell(r, Precio);
            return refuse(fault, lvLineas);
        }
    }
    if (lines == 0) return refuse(QString::fromUtf8("Agregue al menos una línea con su producto y su cantidad."), lvLineas);
    for (const Side* side : {&origen_, &destino_})
        if (const QString p = side->box->Problem(side->box->CountryID()); !p.isEmpty()) return refuse(p, side->box->txtCodigoPostal);
    return true;
}

int32_t frmDocumento::write(DataLayer& dl) {
    for (Side* side : {&origen_, &destino_}) writeSide(dl, *side);
    const Variant now(DateToSql(corvane::CivilNow()));
    RecordsetPtr rs = dl.GetRecordset("SELECT * FROM docDocument WHERE DocumentID=?", false, {Variant(ID)});
    if (rs->Eof()) {
        rs->AddNew();
        rs->Fields("OwnedBusinessEntityID") = Variant(int32_t(engine_.OwnedBusinessEntityID()));
        rs->Fields("ModuleID") = dl.ExecuteScalar(
            "SELECT ModuleID FROM engModule WHERE DLL='Document' AND DeletedOn is Null ORDER BY ModuleID");
        rs->Fields("DateDocument") = now;
        rs->Fields("CurrencyID") = Variant(kBaseCurrency);
        rs->Fields("Rate") = Variant(1.0);
        rs->Fields("CreatedOn") = now;
        rs->Fields("CreatedBy") = Variant(int32_t(engine_.UserID()));
    }
    // Recipient 1 for both kinds: a transfer made from a sale then takes the goods from the
    // company to the customer, one made from a purchase from the supplier to the company.
    rs->Fields("DocumentTypeID") = Variant(int32_t(cboTipo->currentData().toInt()));
    rs->Fields("DocRecipientID") = Variant(int32_t(1));
    rs->Fields("BusinessEntityID") = Variant(int32_t(cboEmpresa->currentData().toInt()));
    rs->Fields("DepotID") = Variant(writeDepot(dl));
    rs->Update();
    const int32_t saved = rs->Value("DocumentID").toLong();
    dl.Dispose(rs);

    writeLines(dl, saved);
    auto recalc = ObjectRegistry::CreateAs<DocumentRecalculation>("Doc.clsMain");
    if (recalc) {
        recalc->SetCorvaneLib(&engine_);
        recalc->RecalcDocument(saved);
    }
    return saved;
}

void frmDocumento::writeLines(DataLayer& dl, int32_t document) {
    QList<int32_t> kept;
    int number = 0;
    for (int r = 0; r < lvLineas->rowCount(); ++r) {
        const auto* product = qobject_cast<QComboBox*>(lvLineas->cellWidget(r, Producto));
        const int32_t productId = product ? product->currentData().toInt() : 0;
        double quantity = 0, price = 0;
        cellNumber(lvLineas, r, Cantidad, 0, &quantity);
        cellNumber(lvLineas, r, Precio, 0, &price);
        if (productId <= 0 && cellText(lvLineas, r, Descripcion).isEmpty()) continue;
        const Variant key = productId > 0 ? dl.Dlookup("ProductKey", "orgProduct", "ProductID=?", {Variant(productId)})
                                          : Variant::Null();
        const LineTax tax = heldTax(product);
        const Params values{Variant(int32_t(++number)),
                            Variant(productId),
                            key,
                            HostTextOrNull(lineText(r, Descripcion)),
                            HostTextOrNull(lineText(r, Unidad)),
                            Variant(quantity),
                            Variant(price),
                            Variant(lineAmount(quantity, price)),
                            tax.type,
                            Variant(tax.perc),
                            Variant(tax.retention)};
        const int32_t line = lineId(r);
        if (line > 0) {
            // The line keeps its ID and whatever else it holds; one deleted meanwhile stays deleted.
            Params where = values;
            where.push_back(Variant(line));
            where.push_back(Variant(document));
            dl.ExecuteNonQuery("UPDATE docDocumentItem SET LineNumber=?, ProductID=?, ProductKey=?, Description=?, "
                               "Unit=?, Quantity=?, UnitPrice=?, Total=?, TaxTypeID=?, TaxPerc=?, RetentionPerc=? "
                               "WHERE DocumentItemID=? AND DocumentID=? AND DeletedOn is Null",
                               where);
            kept << line;
            continue;
        }
        Params row{Variant(document)};
        row.insert(row.end(), values.begin(), values.end());
        dl.ExecuteNonQuery("INSERT INTO docDocumentItem (DocumentID, LineNumber, ProductID, ProductKey, Description, "
                           "Unit, Quantity, UnitPrice, Total, TaxTypeID, TaxPerc, RetentionPerc, DiscountPerc, "
                           "ApplyGlobalDiscount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, -1)",
                           row);
        setLineId(r, dl.LastInsertID());
    }
    // The lines the user removed from the rows.
    for (int32_t line : readLines_)
        if (!kept.contains(line))
            dl.ExecuteNonQuery("DELETE FROM docDocumentItem WHERE DocumentItemID=? AND DocumentID=?",
                               {Variant(line), Variant(document)});
    readLines_ = kept;
}

int32_t frmDocumento::lineId(int row) const {
    const QTableWidgetItem* item = lvLineas->item(row, Descripcion);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void frmDocumento::setLineId(int row, int32_t id) {
    if (QTableWidgetItem* item = lvLineas->item(row, Descripcion)) item->setData(Qt::UserRole, id);
}

SaveMark frmDocumento::MarkBeforeSave() {
    linesBeforeSave_.clear();
    for (int r = 0; r < lvLineas->rowCount(); ++r) linesBeforeSave_ << lineId(r);
    readLinesBeforeSave_ = readLines_;
    return HostRecordWindow::MarkBeforeSave();
}

void frmDocumento::RestoreAfterFailedSave(const SaveMark& mark) {
    HostRecordWindow::RestoreAfterFailedSave(mark);
    for (int r = 0; r < lvLineas->rowCount() && r < linesBeforeSave_.size(); ++r) setLineId(r, linesBeforeSave_[r]);
    readLines_ = readLinesBeforeSave_;
}

void frmDocumento::committed() {
    // A line's texts show what was stored (blanks collapsed as the CFDI's type reads them),
    // as a box shows what it keeps once left.
    for (int r = 0; r < lvLineas->rowCount(); ++r)
        for (const Column column : {Descripcion, Unidad})
            if (QTableWidgetItem* item = lvLineas->item(r, column); item && item->text() != lineText(r, column))
                item->setText(lineText(r, column));
    for (Side* side : {&origen_, &destino_}) {
        side->detail = side->written;
        side->box->Committed();
    }
}

// The side's address as the company's delivery address: the row shown is rewritten, or a
// new one becomes the company's main address and its delivery address.
void frmDocumento::writeSide(DataLayer& dl, Side& side) {
    side.written = side.detail;
    if (side.entity <= 0 || (!side.box->HasAny() && side.detail <= 0)) return;
    const int32_t detail = side.box->Write(dl, side.detail, side.box->CountryID());
    side.written = detail;
    const Variant entity(side.entity), id(detail);
    // A row the company is already linked to stays its address as it was.
    if (dl.ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE DeletedOn is Null AND BusinessEntityID=? AND "
                         "AddressDetailID=?",
                         {entity, id})
            .toLong() > 0)
        return;
    // The new row (the one read was gone) is the company's main address from now on; a row it
    // replaces stays listed, as other records may name it.
    if (side.detail > 0)
        dl.ExecuteNonQuery("UPDATE orgAddress SET IsMainAddress=0 WHERE BusinessEntityID=? AND AddressDetailID=?",
                           {entity, Variant(side.detail)});
    dl.ExecuteNonQuery("INSERT INTO orgAddress (BusinessEntityID, AddressDetailID, AddressTypeID, AddressName, "
                       "IsMainAddress) VALUES (?, ?, 1, ?, -1)",
                       {entity, id, Variant(QString::fromUtf8("Dirección Entrega"))});
    if (dl.ExecuteNonQuery("UPDATE orgBusinessEntityMainInfo SET AddressDeliveryDetailID=? WHERE BusinessEntityID=?",
                           {id, entity}) == 0)
        dl.ExecuteNonQuery("INSERT INTO orgBusinessEntityMainInfo (BusinessEntityID, AddressDeliveryDetailID) VALUES (?, ?)",
                           {entity, id});
}

// The warehouse chosen, or a new one by the name typed, at the company's own address.
int32_t frmDocumento::writeDepot(DataLayer& dl) {
    const QString name = cboAlmacen->currentText().trimmed();
    if (name.isEmpty()) return 0;
    const int index = cboAlmacen->findText(name, Qt::MatchFixedString);
    if (index > 0) return cboAlmacen->itemData(index).toInt();
    const Side& own = origen_.entity == engine_.OwnedBusinessEntityID() ? origen_ : destino_;
    dl.ExecuteNonQuery("INSERT INTO orgDepot (DepotName, AddressDetailID) VALUES (?, ?)",
                       {Variant(name), own.written > 0 ? Variant(own.written) : Variant::Null()});
    return engine_.getValue(dl.ExecuteScalar("SELECT last_insert_rowid()")).toLong();
}

}  // namespace corvane
