/*
 * Implements the SAT catalogue picker and the helpers that look catalogue entries up. frmCatalogo
 * lists the engRefCombo rows of one group, filtered by the typed code and description and by an
 * optional CatalogoWhere. It refills the list on every keystroke. Confirm writes the chosen row
 * into the module context's result and hides the dialog. OpenCatalogo builds a picker, runs it
 * modally, copies the result into a text box and deletes it. CatalogoWhere builds extra SQL
 * conditions whose values stay bound parameters.
 */
#include "frmCatalogo.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "FirstShow.h"
#include "InputRules.h"
#include "ListedKeys.h"
#include "TextSearch.h"
#include "Twips.h"

namespace transport {

using corvane::Variant;

namespace {

// Layout in twips turned into pixels: list left 6 px, list top 70 px, button band 46 px high.
const int kListLeft = Px(90), kListTop = Px(1050), kBandHeight = Px(690);

// The column name goes into the SQL text itself, not into a parameter. Only a plain identifier
// passes: "Custom2" is accepted, while "a b" or "x;y" throws.
QString checkedColumn(const QString& column) {
    static const QRegularExpression plainName("^[A-Za-z_][A-Za-z0-9_]*$");
    if (!plainName.match(column).hasMatch())
        throw corvane::RuntimeError(corvane::RuntimeError::InvalidProcedureCall, "Invalid procedure call or argument");
    return column;
}

}  // namespace

CatalogoWhere CatalogoWhere::Like(const QString& column, const QString& pattern) {
    CatalogoWhere w;
    w.sql_ = " AND " + checkedColumn(column) + " like ?";
    w.params_ = {Variant(pattern)};
    return w;
}

CatalogoWhere CatalogoWhere::Equals(const QString& column, const Variant& value) {
    CatalogoWhere w;
    w.sql_ = " AND " + checkedColumn(column) + "=?";
    w.params_ = {value};
    return w;
}

// Texts and parameters are joined in the same order, so each "?" keeps lining up with its value.
CatalogoWhere CatalogoWhere::And(const CatalogoWhere& other) const {
    CatalogoWhere w = *this;
    w.sql_ += other.sql_;
    w.params_.insert(w.params_.end(), other.params_.begin(), other.params_.end());
    return w;
}

// The context holds the picker constructed most recently; the constructor records it there.
frmCatalogo* frmCatalogo::Current(ModuleContext& context) { return context.picker; }

frmCatalogo::frmCatalogo(ModuleContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    context_.picker = this;
    setObjectName("frmCatalogo");
    setWindowTitle("Catálogo");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFont(QFont("Segoe UI", 8));

    auto* lblCodigo = new QLabel("Código", this);
    lblCodigo->move(Px(120), Px(330));
    auto* lblNombre = new QLabel("Descripción", this);
    lblNombre->move(Px(120), Px(690));
    txtCodigo_ = new QLineEdit(this);
    txtCodigo_->setObjectName("txtCodigo");
    txtCodigo_->setGeometry(Px(1230), Px(240), Px(6870), Px(315));
    txtNombre_ = new QLineEdit(this);
    txtNombre_->setObjectName("txtNombre");
    txtNombre_->setGeometry(Px(1230), Px(600), Px(6870), Px(315));
    lv_ = new QTreeWidget(this);
    lv_->setObjectName("lv");
    lv_->setRootIsDecorated(false);
    lv_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_->move(kListLeft, kListTop);
    band_ = new QFrame(this);
    band_->setStyleSheet("background-color: rgb(193, 217, 241); border: 1px solid rgb(153, 153, 153);");
    cmdOK_ = new QPushButton("&Aceptar", band_);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->resize(Px(1110), Px(360));
    cmdCancel_ = new QPushButton("&Cancelar", band_);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->resize(Px(1110), Px(360));

    connect(txtCodigo_, &QLineEdit::textChanged, this, [this] { FillLv(); });
    connect(txtNombre_, &QLineEdit::textChanged, this, [this] { FillLv(); });
    connect(lv_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (lv_->currentItem() && lv_->currentItem()->isSelected()) Confirm();
    });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { Confirm(); });
    // Cancel only hides the dialog. The result keeps Cancelled as load set it, unless a Confirm
    // has already run.
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { hide(); });
    resize(Px(8235), Px(5805));
    // The window stays in the module's list of forms until the destructor removes it.
    context_.forms.Add(this);
}

frmCatalogo::~frmCatalogo() { context_.forms.Remove(this); }

void frmCatalogo::showEvent(QShowEvent* e) {
    // The list is built only on the first show; later shows just display it again.
    if (corvane::CentreOnFirstShow(this, loaded_)) load();
    QDialog::showEvent(e);
}

void frmCatalogo::load() {
    // Set first, so that closing the dialog in any way other than Confirm reports a cancel.
    Result().Cancelled = true;
    // Any other failure of the load ends it quietly; the window still opens.
    try {
        lv_->setColumnCount(2);
        lv_->setHeaderLabels({"Código", "Nombre/Descripción"});
        lv_->setColumnWidth(0, Px(1000));
        lv_->setColumnWidth(1, Px(1000) + Px(6960));
        // Without a zero minimum section size, the header would keep the hidden code column partly
        // visible.
        lv_->header()->setMinimumSectionSize(0);
        lv_->setColumnWidth(0, 0);  // the code column is there but hidden
        // With ShowDataOnLoad false, the list stays empty until something is typed.
        if (ShowDataOnLoad) FillLv();
    } catch (const std::exception&) {
        // On error, go on: the picker opens with its list as far as it was built; it writes nothing.
    }
}

void frmCatalogo::FillLv() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the wait cursor appear before the query blocks the event loop.
    QApplication::processEvents();
    try {
        // The typed texts and the group are bound; the extra condition is built by code. A
        // typed text is found as typed, accents and letter case aside.
        QString sql = "SELECT * FROM engRefCombo WHERE cboGroupName=?";
        corvane::Params params{Variant(cboGroupName)};
        // The code box searches Custom1 and the description box searches ItemValue. An empty box
        // adds no condition.
        const std::pair<QLineEdit*, const char*> boxes[] = {{txtCodigo_, "Custom1"}, {txtNombre_, "ItemValue"}};
        for (const auto& [box, column] : boxes) {
            if (box->text().isEmpty()) continue;
            sql += " AND " + corvane::TextSearch::ContainsSql(column);
            params.push_back(corvane::TextSearch::ContainsValue(box->text()));
        }
        // The extra condition comes after the typed ones, and its parameters are appended in the
        // same order, matching its placeholders.
        if (!Where.IsEmpty()) {
            sql += Where.Sql();
            const corvane::Params extra = Where.Params();
            params.insert(params.end(), extra.begin(), extra.end());
        }
        sql += " ORDER By cboOrder, ItemValue";
        lv_->clear();
        corvane::DataLayer& dl = context_.Data();
        corvane::RecordsetPtr rs = dl.GetRecordset(sql, true, params);
        while (!rs->Eof()) {
            new QTreeWidgetItem(lv_, {rs->Value("Custom1").text(), rs->Value("ItemValue").text()});
            rs->MoveNext();
        }
        dl.Dispose(rs);
        // A single match is the one chosen, so that Enter takes it; so is the entry whose key
        // is the one typed whole, in any letter case, though other keys hold it ("C2", "C2R2").
        if (lv_->topLevelItemCount() == 1) lv_->setCurrentItem(lv_->topLevelItem(0));
        const QString key = corvane::SatKey(txtCodigo_->text());
        for (int i = 0; !key.isEmpty() && i < lv_->topLevelItemCount(); ++i)
            if (corvane::SatKey(lv_->topLevelItem(i)->text(0)) == key) lv_->setCurrentItem(lv_->topLevelItem(i));
        // The cursor is restored on both the success and the failure path, so a failed query never
        // leaves it stuck as busy.
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        corvane::ReportError("Error - FillLv", e);
    }
}

void frmCatalogo::Confirm() {
    QTreeWidgetItem* item = lv_->currentItem();
    // A current item that is not selected counts as no choice.
    if (!item || !item->isSelected()) {
        corvane::Boxes::MsgBox("Tiene que seleccionar un elemento en la lista", corvane::vb::Information, "Validación");
        return;
    }
    Result().Codigo = item->text(0);
    Result().Nombre = item->text(1);
    Result().Cancelled = false;
    hide();
}

void frmCatalogo::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Each rule on its own; one that would give a negative size is skipped.
    const int W = width(), H = height();
    // At the initial size (549×387 px), the list becomes 529 px wide and 247 px high: 387 − 70 −
    // 46 − 24.
    const int listH = H - kListTop - kBandHeight - Px(360);
    const int listW = W - 2 * kListLeft - Px(120);
    if (listH > 0) lv_->resize(lv_->width(), listH);
    if (listW > 0) lv_->resize(listW, lv_->height());
    const int bandTop = kListTop + lv_->height() + Px(160);
    // The band starts 10 px below the list and overhangs each side of the window by 3 px.
    band_->setGeometry(-Px(50), bandTop, W + Px(100), kBandHeight);
    for (QLineEdit* box : {txtCodigo_, txtNombre_}) {
        // Each box ends 4 px past the list's right edge. With a 529 px list and a box at x 82, the
        // width is 451.
        const int w = lv_->width() - box->x() + Px(60);
        if (w > 0) box->resize(w, box->height());
    }
    // The buttons sit inside the band, so these are band coordinates. With a 529 px list and 74 px
    // buttons, Cancel is at 464 and OK at 384.
    const int cancelLeft = kListLeft + lv_->width() - cmdCancel_->width() + Px(50);
    const int okLeft = cancelLeft - cmdOK_->width() - Px(90);
    if (cancelLeft >= 0) cmdCancel_->move(cancelLeft, Px(160));
    if (okLeft >= 0) cmdOK_->move(okLeft, Px(160));
    // The hidden code column has width 0, so the name column takes the list width minus 20 px: 509
    // at the initial size.
    const int nameWidth = lv_->width() - lv_->columnWidth(0) - Px(300);
    if (nameWidth > 0) lv_->setColumnWidth(1, nameWidth);
}

// Hands the group, the typed text and the extra condition's SQL and parameters to ListedSatKey;
// what comes back is its answer.
QString CatalogoCode(corvane::DataLayer& dl, const QString& groupName, const QString& typed, const CatalogoWhere& where) {
    return corvane::ListedSatKey(dl, groupName, typed, where.Sql(), where.Params());
}

// The description stored for a code in a group, with both values bound as parameters.
QString CatalogoText(corvane::DataLayer& dl, const QString& groupName, const QString& code) {
    return dl.Dlookup("ItemValue", "engRefCombo", "cboGroupName=? AND Custom1=?", {Variant(groupName), Variant(code)})
        .text();
}

QString CatalogoRefusal(const QString& typed, const QString& what) {
    return QString::fromUtf8("La clave «%1» no es una clave del catálogo de %2 del SAT. Escriba una clave del catálogo "
                             "o búsquela con el botón junto al campo.")
        .arg(typed, what);
}

// Shows the picker modally, then reads the result that was stored in the context. On a confirm,
// the box's "Tag" gets the code and its visible text gets the description. A control that is not a
// QLineEdit gets the description through its "text" property.
void OpenCatalogo(ModuleContext& context, QWidget* textBox, const QString& groupName, bool showDataOnLoad,
                  const CatalogoWhere& where) {
    auto* picker = new frmCatalogo(context);
    picker->cboGroupName = groupName;
    picker->Where = where;
    picker->ShowDataOnLoad = showDataOnLoad;
    picker->exec();
    const CatalogoResult& r = context.catalogo;
    if (!r.Cancelled && textBox) {
        textBox->setProperty("Tag", r.Codigo);
        if (auto* edit = qobject_cast<QLineEdit*>(textBox)) edit->setText(r.Nombre);
        else textBox->setProperty("text", r.Nombre);
    }
    // The destructor removes the picker from the module's forms.
    delete picker;  // unloaded whether or not the user cancelled
}

}  // namespace transport
