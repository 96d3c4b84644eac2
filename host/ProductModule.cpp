#include "ProductModule.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BoxService.h"
#include "InputRules.h"
#include "ListedKeys.h"
#include "StoredMarks.h"
#include "CorvaneLib.h"
#include "HostSearchDialog.h"
#include "ObjectRegistry.h"
#include "TextSearch.h"

namespace corvane {

namespace {

const Registrar registrar("Product.clsMain", [] { return std::make_shared<ProductModule>(); });

frmBuscarProducto* g_search = nullptr;
frmProducto* g_product = nullptr;

// How a box reads: text (its blanks collapsed, as the SAT's types read every text a
// product hands to a CFDI: the key becomes NoIdentificacion), any number, a whole number
// from a set (a currency's ID), a measure of the goods' Dimensiones, or the hazard mark,
// Sí or No.
enum class Kind { Text, Number, Whole, Measure, Mark };
// A text that becomes a CFDI attribute is refused as its SAT type refuses it (SatFields.h).
struct Column {
    const char* name;
    const char* caption;
    Kind kind;
    const char* field = nullptr;
    const char* list = nullptr;  // a key of this SAT list (engRefCombo's group)
};
const Column kColumns[] = {
    {"ProductKey", "Clave", Kind::Text, "NoIdentificacion"},
    {"ProductName", "Nombre", Kind::Text, "ConceptoDescripcion"},
    {"Unit", "Unidad", Kind::Text, "ConceptoUnidad"},
    {"ClaveProdServ", "Clave Prod/Serv SAT", Kind::Text},
    {"ClaveUnidad", "Clave unidad SAT", Kind::Text},
    {"ProductWeight", "Peso por unidad (kg)", Kind::Number},
    {"PriceList", "Precio de lista", Kind::Number},
    {"CurrencyID", "Moneda (ID)", Kind::Whole},
    {"ProductWidth", "Ancho", Kind::Measure},
    {"ProductHeight", "Altura", Kind::Measure},
    {"ProductLength", "Largo", Kind::Measure},
    {"MaterialPeligroso", "Material peligroso (Sí o No)", Kind::Mark},
    {"CveMaterialPeligroso", "Clave material peligroso", Kind::Text, nullptr, "CartaPorte20_MaterialPeligroso"},
    {"Embalaje", "Tipo embalaje", Kind::Text, nullptr, "CartaPorte_TipoEmbalaje"},
    {"DescripEmbalaje", "Descripción embalaje", Kind::Text},
};

// What a box holds as it is stored: text without the blanks a CFDI's types collapse.
QString boxText(const QLineEdit* edit, Kind kind) {
    return kind == Kind::Text ? CollapsedBlanks(edit->text()) : edit->text().trimmed();
}

// The hazard mark as every window reads it ("Sí" as the waybills' goods store it, or the 1
// this window once stored); a value no reading takes is shown as stored, to be mended.
QString shownMark(const Variant& stored) {
    const QString mark = StoredSiNo(stored);
    return mark.isEmpty() ? stored.text() : mark;
}

// A product's type as the host keeps it: goods, as the program's own new products are, or a
// service, the kind a document line without a product key looks for by name.
constexpr int kGoodsType = 10;
constexpr int kServiceType = 4;

// The SAT keys a product may take, whose key or text holds the typed text, as
// (key, key, text): the freight services an invoice bills, then the goods keys of the
// Carta Porte that the goods dialog browses. The goods keys are tens of thousands: they
// are listed for a text of two characters or more, as the goods dialog's browser does.
QList<QStringList> productKeys(DataLayer& dl, const QString& typed) {
    const Variant pattern = TextSearch::ContainsValue(typed.trimmed());
    const QString goodsKey = QStringLiteral("printf('%08d', Clave)");
    QString sql = "SELECT Clave, Descripcion, 0 AS Orden FROM engRefClaveProdServServicio WHERE " +
                  TextSearch::ContainsSql("Clave") + " OR " + TextSearch::ContainsSql("Descripcion");
    Params values{pattern, pattern};
    if (typed.trimmed().size() >= 2) {
        sql += " UNION ALL SELECT " + goodsKey + ", Descripcion, 1 FROM engRefClaveProdServ WHERE CartaPorte<>0 AND "
               "Nivel in(-1,4,5) AND DeletedOn is Null AND (" + TextSearch::ContainsSql(goodsKey) + " OR " +
               TextSearch::ContainsSql("Descripcion") + ")";
        values.insert(values.end(), {pattern, pattern});
    }
    RecordsetPtr rs = dl.GetRecordset(sql + " ORDER BY 3, 1", true, values);
    QList<QStringList> out;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString key = rs->Fields(0).Value().text();
        out << QStringList{key, key, rs->Fields(1).Value().text()};
    }
    dl.Dispose(rs);
    return out;
}

// The SAT units (c_ClaveUnidad) whose key or name holds the typed text, as (ID, key, name).
QList<QStringList> unitKeys(DataLayer& dl, const QString& typed) {
    const Variant pattern = TextSearch::ContainsValue(typed.trimmed());
    RecordsetPtr rs = dl.GetRecordset("SELECT ID, Clave, Nombre FROM engRefClaveUnidad WHERE DeletedOn is Null AND (" +
                                          TextSearch::ContainsSql("Clave") + " OR " + TextSearch::ContainsSql("Nombre") +
                                          ") ORDER BY Clave",
                                      true, {pattern, pattern});
    QList<QStringList> out;
    for (; !rs->Eof(); rs->MoveNext())
        out << QStringList{rs->Fields(0).Value().text(), rs->Fields(1).Value().text(), rs->Fields(2).Value().text()};
    dl.Dispose(rs);
    return out;
}

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// ---------------------------------------------------------------- the module

ProductModule::ProductModule() : HostSiblingModule("orgProduct", "ProductID", "vwProductList") {}

void ProductModule::OpenForm(int ID, const Variant&, bool Modal, intptr_t) {
    openRecord(new frmProducto(*engine(), ID), Modal, true);
}

QString ProductModule::FindProducts() {
    frmBuscarProducto window(*engine()->dataLayer(), ProductName);
    window.exec();
    return QString::number(window.Chosen);
}

// ---------------------------------------------------------------- the search

frmBuscarProducto::frmBuscarProducto(DataLayer& dl, const QString& text, QWidget* parent) : QDialog(parent), dl_(dl) {
    g_search = this;
    setObjectName("frmBuscarProducto");
    setWindowTitle("Buscar productos");
    txtBuscar = new QLineEdit(text, this);
    txtBuscar->setObjectName("txtBuscar");
    lv = new QTreeWidget(this);
    lv->setObjectName("lv");
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({"Clave", "Nombre", "Unidad"});
    lv->header()->resizeSection(0, 120);
    lv->header()->resizeSection(1, 300);
    cmdOK = new QPushButton("&Aceptar", this);
    cmdCancel = new QPushButton("&Cancelar", this);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel("Buscar", this));
    find->addWidget(txtBuscar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addWidget(lv);
    layout->addLayout(buttonRow(cmdOK, cmdCancel));
    connect(txtBuscar, &QLineEdit::textChanged, this, [this](const QString& t) { Fill(t); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { Confirm(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(560, 380);
    GuardedRun("FindProducts", [&] { Fill(text); });
}

frmBuscarProducto::~frmBuscarProducto() {
    if (g_search == this) g_search = nullptr;
}

frmBuscarProducto* frmBuscarProducto::Current() { return g_search; }

void frmBuscarProducto::Fill(const QString& text) {
    lv->clear();
    const Variant pattern = TextSearch::ContainsValue(text.trimmed());
    RecordsetPtr rs = dl_.GetRecordset(
        "SELECT ProductID, ProductKey, ProductName, Unit FROM orgProduct WHERE DeletedOn is Null AND (" +
            TextSearch::ContainsSql("ProductKey") + " OR " + TextSearch::ContainsSql("ProductName") +
            ") ORDER BY ProductName COLLATE cv_es, ProductKey",
        true, {pattern, pattern});
    while (!rs->Eof()) {
        auto* item = new QTreeWidgetItem(lv, {rs->Value("ProductKey").text(), rs->Value("ProductName").text(),
                                              rs->Value("Unit").text()});
        item->setData(0, Qt::UserRole, rs->Value("ProductID").toLong());
        rs->MoveNext();
    }
    dl_.Dispose(rs);
    if (lv->topLevelItemCount() > 0) lv->setCurrentItem(lv->topLevelItem(0));
}

void frmBuscarProducto::Confirm() {
    QTreeWidgetItem* item = lv->currentItem();
    if (!item) {
        Boxes::MsgBox("Seleccione un producto de la lista", vb::Information, "Productos");
        return;
    }
    Chosen = item->data(0, Qt::UserRole).toInt();
    accept();
}

// ---------------------------------------------------------------- one product

frmProducto::frmProducto(CorvaneLib& engine, int32_t id, QWidget* parent)
    : HostRecordWindow(engine, id, "Producto", "orgProduct", "ProductID", parent), ProductID(id) {
    g_product = this;
    setObjectName("frmProducto");
    setWindowTitle(id > 0 ? "Producto" : "Producto nuevo");
    auto* form = new QFormLayout;
    for (const Column& c : kColumns) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(c.name);
        fields_.append({c.name, edit});
        const bool satKey = edit->objectName() == "ClaveProdServ" || edit->objectName() == "ClaveUnidad";
        if (!satKey) {
            form->addRow(QString::fromUtf8(c.caption), edit);
            continue;
        }
        // The SAT keys are chosen from the SAT's catalogues, starting from what is typed.
        auto* row = new QHBoxLayout;
        auto* find = new QPushButton(QString::fromUtf8("…"), this);
        find->setObjectName("cmdBuscar" + edit->objectName());
        find->setToolTip(QString::fromUtf8("Elegir del catálogo del SAT"));
        find->setMaximumWidth(find->fontMetrics().horizontalAdvance(find->text()) + 24);
        row->addWidget(edit);
        row->addWidget(find);
        form->addRow(QString::fromUtf8(c.caption), row);
        connect(find, &QPushButton::clicked, this, [this, edit] {
            GuardedRun(boxTitle_, [&] {
                if (edit->objectName() == "ClaveProdServ") PickProductKey();
                else PickUnitKey();
            });
        });
    }
    // Goods or a service: a document line without a product key bills the service of its
    // description. A new product is goods until the clerk says otherwise.
    cboTipo = new QComboBox(this);
    cboTipo->setObjectName("cboTipo");
    cboTipo->addItem("Producto", kGoodsType);
    cboTipo->addItem("Servicio", kServiceType);
    shownProductType_ = cboTipo->currentData();
    form->addRow("Tipo", cboTipo);
    // The tax type the product hands to the document lines that bill it; none for no tax.
    cboImpuesto = new QComboBox(this);
    cboImpuesto->setObjectName("cboImpuesto");
    cboImpuesto->addItem(QString(), QVariant());
    GuardedRun(boxTitle_, [&] {
        RecordsetPtr rs = dl_.GetRecordset("SELECT TaxTypeID, TaxTypeName FROM engTaxType WHERE DeletedOn is Null "
                                           "ORDER BY TaxTypeName COLLATE cv_es, TaxTypeID");
        for (; !rs->Eof(); rs->MoveNext())
            cboImpuesto->addItem(rs->Value("TaxTypeName").text(), int(rs->Value("TaxTypeID").toLong()));
        dl_.Dispose(rs);
    });
    form->addRow("Impuesto", cboImpuesto);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const Buttons buttons = addButtons(layout, "&Aceptar");
    cmdOK = buttons.accept;
    cmdCancel = buttons.reject;
    loadGuarded();
    keepAsRead();
}

void frmProducto::read() {
    if (ID <= 0) return;
    RecordsetPtr rs = dl_.GetRecordset("SELECT * FROM orgProduct WHERE ProductID=?", true, {Variant(ID)});
    if (!rs->Eof())
        for (const auto& [column, edit] : fields_) {
            const Variant v = rs->Value(column);
            if (v.isNull() || v.isEmpty()) edit->clear();
            else if (column == "MaterialPeligroso") edit->setText(shownMark(v));
            // A number as stored, every digit of it (a price of 16 digits is no 15-digit one).
            else if (v.type() == VarType::Double) ShowNumber(edit, v.toDouble());
            else edit->setText(v.text());
        }
    const Variant type = rs->Eof() ? Variant::Null() : rs->Value("TaxTypeID");
    const Variant productType = rs->Eof() ? Variant::Null() : rs->Value("ProductTypeID");
    dl_.Dispose(rs);
    shownMark_ = Field("MaterialPeligroso")->text();
    showTaxType(type);
    showProductType(productType);
}

// The stored type chosen: one without a type shows the empty entry, another type than the
// two this window offers is shown by its number; either stays until the clerk chooses.
void frmProducto::showProductType(const Variant& stored) {
    const bool none = stored.isNull() || stored.isEmpty() || stored.text().trimmed().isEmpty();
    const QVariant id = none ? QVariant() : QVariant(int(stored.toLong()));
    if (cboTipo->findData(id) < 0) cboTipo->addItem(none ? QString() : QString::number(id.toInt()), id);
    cboTipo->setCurrentIndex(cboTipo->findData(id));
    shownProductType_ = cboTipo->currentData();
}

// The stored type chosen; one the list no longer has (given up since) stays the product's,
// shown by its name, until the clerk chooses another.
void frmProducto::showTaxType(const Variant& stored) {
    if (stored.isNull() || stored.isEmpty() || stored.text().trimmed().isEmpty()) {
        cboImpuesto->setCurrentIndex(0);
        shownTaxType_ = cboImpuesto->currentData();
        return;
    }
    const int id = int(stored.toLong());
    if (cboImpuesto->findData(id) < 0) {
        const QString name = dl_.Dlookup("TaxTypeName", "engTaxType", "TaxTypeID=?", {Variant(int32_t(id))}).text();
        cboImpuesto->addItem(name.isEmpty() ? QString::number(id) : name, id);
    }
    cboImpuesto->setCurrentIndex(cboImpuesto->findData(id));
    shownTaxType_ = cboImpuesto->currentData();
}

frmProducto::~frmProducto() {
    if (g_product == this) g_product = nullptr;
}

frmProducto* frmProducto::Current() { return g_product; }

QLineEdit* frmProducto::Field(const QString& column) const {
    for (const auto& [name, edit] : fields_)
        if (name.compare(column, Qt::CaseInsensitive) == 0) return edit;
    return nullptr;
}

void frmProducto::PickProductKey() {
    QLineEdit* edit = Field("ClaveProdServ");
    const auto matches = [this](const QString& t) { return productKeys(dl_, t); };
    const int32_t key = HostSearchDialog::Find("frmClaveProdServ", "Clave de producto o servicio del SAT",
                                               "lvClaves", "Seleccione una clave de la lista.", edit->text(), matches,
                                               this, {"Clave", QString::fromUtf8("Descripción"), "Clave o texto", 90});
    if (key == 0) notFound(edit, QString::fromUtf8("Ninguna clave de producto o servicio del SAT"));
    if (key > 0) edit->setText(QString("%1").arg(key, 8, 10, QChar('0')));
}

void frmProducto::PickUnitKey() {
    QLineEdit* edit = Field("ClaveUnidad");
    const auto matches = [this](const QString& t) { return unitKeys(dl_, t); };
    const int32_t id = HostSearchDialog::Find("frmClaveUnidad", "Clave de unidad del SAT", "lvUnidades",
                                              "Seleccione una unidad de la lista.", edit->text(), matches, this,
                                              {"Clave", "Nombre", "Clave o nombre", 90});
    if (id == 0) notFound(edit, QString::fromUtf8("Ninguna unidad del SAT"));
    if (id <= 0) return;
    RecordsetPtr rs = dl_.GetRecordset("SELECT Clave, Nombre FROM engRefClaveUnidad WHERE ID=?", true, {Variant(id)});
    if (!rs->Eof()) {
        edit->setText(rs->Value("Clave").text());
        // The unit's own name, unless the product already says how it calls it.
        if (Field("Unit")->text().trimmed().isEmpty()) Field("Unit")->setText(rs->Value("Nombre").text());
    }
    dl_.Dispose(rs);
}

void frmProducto::notFound(QLineEdit* edit, const QString& what) {
    Boxes::MsgBox(what + QString::fromUtf8(" tiene «%1» en su clave o su texto.").arg(edit->text().trimmed()),
                  vb::Information, boxTitle_);
    edit->setFocus();
}

// A whole number names one of a set: a currency the host lists.
QString frmProducto::wholeFault(const QString& column, const QString& caption, double value) {
    // 0 is no currency, as every reader takes it and as a product made for a document line
    // without one is stored: a clerk mending such a product's keys is not stopped by it.
    if (value == 0) return QString();
    const Variant listed =
        dl_.ExecuteScalar("SELECT COUNT(*) FROM engRefCurrency WHERE CurrencyID=?", {Variant(int32_t(value))});
    return listed.toLong() > 0 ? QString()
                               : QString::fromUtf8("«%1»: no hay una moneda con el ID %2.")
                                     .arg(caption, Field(column)->text().trimmed());
}

bool frmProducto::validate() {
    // The SAT keys typed are those of its catalogues: a key of 8 digits, a unit it lists
    // (kept as the catalogue spells it).
    QLineEdit* key = Field("ClaveProdServ");
    static const QRegularExpression eightDigits(QRegularExpression::anchoredPattern("[0-9]{8}"));
    if (!key->text().trimmed().isEmpty() && !eightDigits.match(key->text().trimmed()).hasMatch()) {
        Boxes::MsgBox(QString::fromUtf8("La clave de producto o servicio del SAT tiene 8 dígitos (la capturada es «%1»); "
                                        "elíjala del catálogo con «…».")
                          .arg(key->text().trimmed()),
                      vb::Information, "Validación");
        key->setFocus();
        return false;
    }
    QLineEdit* unit = Field("ClaveUnidad");
    if (!unit->text().trimmed().isEmpty()) {
        const Variant listed = dl_.ExecuteScalar(
            "SELECT Clave FROM engRefClaveUnidad WHERE DeletedOn is Null AND Clave = ? COLLATE NOCASE",
            {Variant(unit->text().trimmed())});
        if (listed.isNull() || listed.isEmpty() || listed.text().isEmpty()) {
            Boxes::MsgBox(QString::fromUtf8("«%1» no es una clave de unidad del catálogo del SAT; elíjala con «…».")
                              .arg(unit->text().trimmed()),
                          vb::Information, "Validación");
            unit->setFocus();
            return false;
        }
        unit->setText(listed.text());
    }
    // The hazardous material and its packaging are keys of the SAT's lists, read as the
    // goods dialog's boxes read them ("1a1" is 1A1) and kept as the list writes them: a key
    // the list does not hold is refused naming the box, never stored for the waybill to drop.
    for (const Column& c : kColumns) {
        if (!c.list) continue;
        QLineEdit* edit = Field(c.name);
        const QString typed = edit->text().trimmed();
        if (typed.isEmpty()) continue;
        const QString listed = ListedSatKey(dl_, QString::fromLatin1(c.list), typed);
        if (listed.isEmpty()) {
            Boxes::MsgBox(QString::fromUtf8("La clave «%1» de «%2» no está en el catálogo del SAT.")
                              .arg(SatKey(typed.section('-', 0, 0)), QString::fromUtf8(c.caption)),
                          vb::Information, QString::fromUtf8("Validación"));
            edit->setFocus();
            return false;
        }
        edit->setText(listed);
    }
    for (const Column& c : kColumns) {
        QLineEdit* edit = Field(c.name);
        const QString caption = QString::fromUtf8(c.caption);
        QString fault = c.kind == Kind::Text ? (c.field ? SatTextFault(edit->text(), caption, c.field) : QString())
                        : c.kind == Kind::Mark ? markFault(edit, caption)
                                               : TypedNumberFault(edit->text(), caption, c.kind == Kind::Whole ? 0 : -1);
        if (fault.isEmpty() && c.kind == Kind::Whole && !edit->text().trimmed().isEmpty())
            fault = wholeFault(c.name, caption, TypedNumber(edit->text(), caption, 0));
        // A measure goes into the goods' Dimensiones as the SAT's pattern takes it there.
        if (fault.isEmpty() && c.kind == Kind::Measure) fault = SatMeasureFault(edit->text(), caption);
        if (!fault.isEmpty()) {
            Boxes::MsgBox(fault, vb::Information, "Validación");
            edit->setFocus();
            return false;
        }
    }
    return true;
}

// The mark as shown is kept as stored (a "1" stays "1", to be read as "Sí"); one typed is
// Sí or No, in any case, with or without the accent.
QString frmProducto::markFault(const QLineEdit* edit, const QString& caption) const {
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || (ProductID > 0 && edit->text() == shownMark_) || !SatSiNo(text).isEmpty()) return QString();
    return QString::fromUtf8("«%1» toma Sí o No; la capturada es «%2».").arg(caption, text);
}

int32_t frmProducto::write(DataLayer& dl) {
    QStringList columns;
    Params values;
    for (const Column& c : kColumns) {
        const QString text = boxText(Field(c.name), c.kind);
        double d = 0;
        if (c.kind == Kind::Mark) {
            // An unchanged box keeps what is stored, in whichever form it was stored.
            if (ProductID > 0 && Field(c.name)->text() == shownMark_) continue;
            values.push_back(text.isEmpty() ? Variant::Null() : Variant(SatSiNo(text)));
        } else if (c.kind == Kind::Whole && !text.isEmpty() && ReadTypedNumber(text, &d)) values.push_back(Variant(int32_t(d)));
        else if (c.kind != Kind::Text && !text.isEmpty() && ReadTypedNumber(text, &d)) values.push_back(Variant(d));
        else values.push_back(text.isEmpty() ? Variant::Null() : Variant(text));
        columns << c.name;
    }
    // The type, and its VAT rate beside it as the product's row keeps it: written when the
    // clerk chose a type, so that a rate stored beside the type shown stays as it is.
    const QVariant type = cboImpuesto->currentData();
    if (ProductID <= 0 || type != shownTaxType_) {
        columns << "TaxTypeID" << "TaxPerc";
        const Variant id = type.isValid() ? Variant(int32_t(type.toInt())) : Variant::Null();
        values.push_back(id);
        values.push_back(type.isValid() ? dl.Dlookup("IVA_Perc", "vwQELTaxPerc", "TaxTypeID=?", {id}) : Variant::Null());
    }
    // The product's type, likewise: a stored one the clerk did not change stays as it is.
    const QVariant productType = cboTipo->currentData();
    if (ProductID <= 0 || productType != shownProductType_) {
        columns << "ProductTypeID";
        values.push_back(productType.isValid() ? Variant(int32_t(productType.toInt())) : Variant::Null());
    }
    if (ProductID > 0) {
        QStringList sets;
        for (const QString& c : columns) sets << c + "=?";
        values.push_back(Variant(ProductID));
        dl.ExecuteNonQuery("UPDATE orgProduct SET " + sets.join(", ") + " WHERE ProductID=?", values);
    } else {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << "?";
        values.push_back(Variant(int32_t(engine_.UserID())));
        dl.ExecuteNonQuery("INSERT INTO orgProduct (" + columns.join(", ") + ", CreatedOn, CreatedBy) VALUES (" +
                               marks.join(", ") + ", GetDate(), ?)",
                           values);
        ProductID = dl.LastInsertID();
    }
    return ProductID;
}

}  // namespace corvane
