// The goods dialog's weight (the weight box holds the whole line's kilograms, its tag the
// weight of one unit), the host's products, and the key buttons.
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cmath>

#include "BoxService.h"
#include "ClaveProdServSearch.h"
#include "ComboFillers.h"
#include "ExactDecimals.h"
#include "InputRules.h"
#include "ListedKeys.h"
#include "StoredMarks.h"
#include "StoredBoxes.h"
#include "ModuleEngine.h"
#include "ObjectRegistry.h"
#include "ProductMain.h"
#include "frmCatalogo.h"
#include "frmClavesProductosSAT.h"
#include "frmClavesUnidadSAT.h"
#include "frmMercancia.h"

namespace transport {

using corvane::Variant;

namespace {

// A box's or a text's number ("1,000" as typed too); empty text, and text that is not a
// number, count as 0 (the dialog refuses such a box on "Aceptar").
double numberOf(const QString& text) {
    double d = 0;
    return corvane::ReadTypedNumber(text, &d) || corvane::ParseNumber(text.trimmed(), &d) ? d : 0;
}
double numberOf(const Variant& v) {
    const Variant n = Engine()->getValue(v);
    if (n.type() == corvane::VarType::String) return numberOf(n.toString());
    return n.toDouble();
}

// The code of a picker's answer ("01010101 - Descripción"): the trimmed text before the first "-".
void takePickedKey(QLineEdit* box, const QString& clave) {
    box->setText(clave);
    box->home(false);  // a long name shows from its key
    if (clave.contains('-')) box->setProperty("Tag", clave.section('-', 0, 0).trimmed());
}

}  // namespace

void frmMercancia::setCantidadText(const QString& text) { txtCantidad->setText(text); }

void frmMercancia::CantidadChanged() {
    if (loading_ || !work_) return;
    double q = numberOf(txtCantidad->text());
    if (q == 0) q = 1;  // the box keeps its text
    work_->Cantidad = q;
    // Without a unit figure there is nothing to scale: the figure stays as it is.
    if (weight_.has) showWeight(weightOf(q));
    if (value_.has) showValue(q);
}

void frmMercancia::UnidadChosen() {
    if (!work_) return;
    corvane::GuardedRun("cboUnidad_Click", [&] {
        if (work_->ProductID <= 0 || cboUnidad->currentText().isEmpty()) return;
        const Variant id(work_->ProductID);
        const Variant base = Engine()->Dlookup("Unit", "orgProduct", "ProductID=?", {id});
        double factor = Engine()->GetCoefConversion(work_->ProductID, base.isNull() ? QString() : base.text(),
                                                    cboUnidad->currentText());
        if (factor == 0) factor = 1;
        const double w = numberOf(Engine()->DlookupValue("productWeight", "orgProduct", "ProductID=?", {id}));
        if (work_->Cantidad == 0) {
            work_->Cantidad = numberOf(txtCantidad->text());
            if (work_->Cantidad == 0) {
                setCantidadText("1");
                work_->Cantidad = 1;
            }
        }
        // The unit's weight from the product's, in decimal as every figure of the line.
        setUnitWeight(corvane::DecimalProduct(factor, w, -1), 1, false);
        weightTyped_ = false;
        showWeight(weightOf(work_->Cantidad));
    });
}

void frmMercancia::PesoLostFocus() {
    if (!work_) return;
    const double weight = numberOf(txtPesoEnKg->text());
    if (weight == 0) {
        clearUnitWeight();
        return;
    }
    if (numberOf(txtCantidad->text()) == 0) {
        // The new quantity rescales the box; the weight just typed is the one to keep.
        const QString typed = txtPesoEnKg->text();
        setCantidadText("1");
        txtPesoEnKg->setText(typed);
    }
    const double quantity = numberOf(txtCantidad->text());
    // A weight the dialog itself worked out from the unit weight is no new weight: the
    // exact unit weight stays (its shown text has lost digits).
    if (weight_.has && txtPesoEnKg->text() == weightOf(quantity)) return;
    setUnitWeight(weight, quantity);
    weightTyped_ = true;
}

void frmMercancia::ValorLostFocus() {
    if (!work_) return;
    const QString field = QStringLiteral("ValorMercancia");
    double quantity = numberOf(txtCantidad->text());
    if (quantity == 0) quantity = 1;
    // A value the dialog itself worked out is no new value: its base stays exact.
    if (value_.has && txtValorMercancia->text() == value_.of(quantity, field)) return;
    setUnitValue(numberOf(txtValorMercancia->text()), quantity);
}

// ---------------------------------------------------------------- host products

void frmMercancia::FindProduct() {
    if (!work_) return;
    corvane::GuardedRun("cmdFindProduct_Click", [&] {
        int32_t id = 0;
        {
            auto product = corvane::ObjectRegistry::CreateAs<corvane::ProductMain>("Product.clsMain");
            if (!product) throw corvane::RuntimeError(corvane::kCannotCreateObject, "ActiveX component can't create object");
            product->SetCorvaneLib(Engine());
            product->ProductName = txtProductKey->text();
            const double found = numberOf(Variant(product->FindProducts()));
            if (found <= 0 || found > 2147483647.0) return;
            id = static_cast<int32_t>(found);
        }
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgProduct WHERE ProductID=?", true, {Variant(id)});
        if (!rs->Eof()) {
            const auto text = [&](const char* column) {
                const Variant v = rs->Value(column);
                return v.isNull() || v.isEmpty() ? QString() : v.text();
            };
            const auto number = [&](const char* column) { return numberOf(rs->Value(column)); };
            txtProductKey->setText(text("ProductKey"));
            if (numberOf(txtCantidad->text()) == 0) setCantidadText("1");
            txtDescripcion->setText(text("ProductName"));
            const QString prodServ = text("ClaveProdServ");
            txtBienesTransp->setProperty("Tag", prodServ);
            if (!prodServ.isEmpty()) {
                txtBienesTransp->setText(ClaveProdServText(Data(), prodServ));
                txtBienesTransp->home(false);
            }
            const QString unidad = text("ClaveUnidad");
            txtClaveUnidad->setProperty("Tag", unidad);
            if (!unidad.isEmpty()) txtClaveUnidad->setText(claveUnidadText(unidad));
            setUnitWeight(number("ProductWeight"), 1, false);
            weightTyped_ = false;
            showWeight(weightOf(numberOf(txtCantidad->text())));
            // The line's value is its quantity's: the price of one unit by the quantity.
            setUnitValue(number("PriceList"), 1, false);
            showValue(numberOf(txtCantidad->text()));
            // The product's currency and hazard mark are chosen with it, though the lists showed
            // them already.
            if (number("CurrencyID") > 0) {
                Engine()->SetCboListIndexBasedOnItemData(cboMoneda, Variant(int32_t(number("CurrencyID"))));
                corvane::ForgetStored(cboMoneda);
            }
            cboUnidad->setCurrentIndex(cboUnidad->findText(text("Unit")));
            cboUnidad->setEditText(text("Unit"));
            // The product's mark read as every window reads it ("Sí" or 1 alike); none is "No".
            cboMaterialPeligroso->setCurrentIndex(corvane::StoredSiNo(rs->Value("MaterialPeligroso")) == QString::fromUtf8("Sí") ? 1 : 0);
            corvane::ForgetStored(cboMaterialPeligroso);
            // The product's SAT keys read as a key typed into their boxes is ("1a1" is 1A1); one
            // the list does not hold is shown as stored, as if typed, and named: the line's
            // "Aceptar" refuses it until it is mended, and nothing of it is dropped unsaid.
            QStringList unlisted;
            const auto code = [&](const char* column, const char* group, QLineEdit* box, const char* caption) {
                const QString c = text(column);
                if (c.isEmpty()) return;
                if (const QString listed = corvane::ListedSatKey(Data(), QString::fromLatin1(group), c); !listed.isEmpty()) {
                    setKey(box, listed, codeListText(group, listed));
                    box->setModified(false);
                    return;
                }
                box->setProperty("Tag", QString());
                box->setText(c);
                box->setModified(true);
                unlisted << QString::fromUtf8("«%1» en «%2»").arg(c, QString::fromUtf8(caption));
            };
            code("CveMaterialPeligroso", "CartaPorte20_MaterialPeligroso", txtCveMaterialPeligroso, "Clave mat. peligroso");
            code("Embalaje", "CartaPorte_TipoEmbalaje", txtEmbalaje, "Tipo embalaje");
            if (!unlisted.isEmpty())
                corvane::Boxes::MsgBox(QString::fromUtf8("El producto guarda %1, que no está en el catálogo del SAT. "
                                                         "Escriba o elija una clave de la lista antes de aceptar.")
                                           .arg(unlisted.join(QStringLiteral(" y "))),
                                       corvane::vb::Information, QString::fromUtf8("Validación"));
            txtDescripEmbalaje->setText(text("DescripEmbalaje"));
            corvane::ShowNumber(txtAnchura, number("ProductWidth"));
            corvane::ShowNumber(txtAltura, number("ProductHeight"));
            corvane::ShowNumber(txtLongitud, number("ProductLength"));
            // The product's measures are the line's new Dimensiones.
            for (QLineEdit* measure : {txtAnchura, txtAltura, txtLongitud}) corvane::ForgetStored(measure);
            work_->ProductID = id;
        }
        dl.Dispose(rs);
    });
}

void frmMercancia::EditProduct() {
    if (!work_ || work_->ProductID <= 0) return;
    int32_t id = work_->ProductID;
    OpenProduct(id, 0);
}

// ---------------------------------------------------------------- key buttons

void frmMercancia::ChooseClaveProdServ() {
    {
        frmClavesProductosSAT browser(this);
        browser.Clave = keyOf(txtBienesTransp);
        browser.exec();
        if (!browser.Cancelled) takePickedKey(txtBienesTransp, browser.Clave);
    }
    ShowHideControls();
}

bool frmMercancia::takeTypedKey(QLineEdit* box, bool tell, const std::function<QString(const QString&)>& offered,
                                const std::function<QString(const QString&)>& shown, const QString& refusal) {
    const QString text = box->text().trimmed();
    const QString typed = text.section('-', 0, 0).trimmed();
    if (typed == keyOf(box)) return true;
    if (text.isEmpty()) {
        box->setProperty("Tag", QString());
        return true;
    }
    const QString clave = offered(typed);
    if (clave.isEmpty()) {
        if (tell) {
            corvane::Boxes::MsgBox(refusal.arg(typed), corvane::vb::Information, QString::fromUtf8("Validación"));
            box->setFocus();
        }
        return false;
    }
    setKey(box, clave, shown(clave));
    return true;
}

bool frmMercancia::TakeTypedClaveProdServ(bool tell) {
    return takeTypedKey(
        txtBienesTransp, tell, [this](const QString& typed) { return OfferedClaveProdServ(Data(), typed); },
        [this](const QString& clave) { return ClaveProdServText(Data(), clave); },
        QString::fromUtf8("La clave «%1» no es una clave de producto o servicio del SAT que pueda usarse en la Carta "
                          "Porte. Escriba una clave de 8 dígitos del catálogo o búsquela con el botón junto al campo."));
}

bool frmMercancia::TakeTypedClaveUnidad(bool tell) {
    return takeTypedKey(
        txtClaveUnidad, tell,
        [](const QString& typed) {
            return Engine()
                ->Dlookup("Clave", "engRefClaveUnidad", "UPPER(Clave)=? AND DeletedOn is Null", {Variant(corvane::SatKey(typed))})
                .text();
        },
        [this](const QString& clave) { return claveUnidadText(clave); },
        QString::fromUtf8("La clave «%1» no es una clave de unidad del SAT. Escriba una clave del catálogo (por ejemplo "
                          "H87 para piezas o KGM para kilogramos) o búsquela con el botón junto al campo."));
}

bool frmMercancia::takeTypedCode(QLineEdit* box, const char* group, bool tell, const char* what) {
    // Only what the user typed: the dialog's own writes (the load, the pickers, the product
    // find) leave the box unmodified, whatever text the list gives the code.
    if (!box->isModified()) return true;
    const bool taken = takeTypedKey(
        box, tell, [this, group](const QString& typed) { return CatalogoCode(Data(), group, typed); },
        [group](const QString& clave) { return codeListText(group, clave); },
        CatalogoRefusal("%1", QString::fromUtf8(what)));
    // A refused code is shown on its tab, to be mended there.
    if (!taken && tell)
        for (int tab = 0; tab < SSTab->count(); ++tab)
            if (SSTab->widget(tab)->isAncestorOf(box) && SSTab->isTabVisible(tab)) {
                SSTab->setCurrentIndex(tab);
                box->setFocus();
            }
    return taken;
}

bool frmMercancia::TakeTypedCveMaterialPeligroso(bool tell) {
    const bool ok = takeTypedCode(txtCveMaterialPeligroso, "CartaPorte20_MaterialPeligroso", tell, "materiales peligrosos");
    ShowHideMaterialPeligroso();
    return ok;
}

bool frmMercancia::TakeTypedEmbalaje(bool tell) {
    return takeTypedCode(txtEmbalaje, "CartaPorte_TipoEmbalaje", tell, "tipos de embalaje");
}

bool frmMercancia::TakeTypedUnidadPesoMerc(bool tell) {
    return takeTypedCode(txtUnidadPesoMerc, "CartaPorte20_ClaveUnidadPeso", tell, "unidades de peso");
}

QString frmMercancia::claveUnidadText(const QString& clave) {
    return clave + " - " + Engine()->Dlookup("Nombre", "engRefClaveUnidad", "Clave=?", {Variant(clave)}).text();
}

void frmMercancia::ChooseClaveUnidad() {
    frmClavesUnidadSAT picker(this);
    picker.exec();
    if (!picker.Cancelled) takePickedKey(txtClaveUnidad, picker.Clave);
}

void frmMercancia::ChooseCveMaterialPeligroso() {
    OpenCatalogo(txtCveMaterialPeligroso, "CartaPorte20_MaterialPeligroso", true);
    ShowHideMaterialPeligroso();
}

void frmMercancia::ChooseEmbalaje() { OpenCatalogo(txtEmbalaje, "CartaPorte_TipoEmbalaje", true); }

// The SAT's tariff items are codes without descriptions: a typed one is taken as it is listed.
bool frmMercancia::TakeTypedFraccionArancelaria(bool tell) {
    if (!SSTab->isTabVisible(TabInternacional)) return true;  // not written for a domestic waybill
    return takeTypedCode(txtFraccionArancelaria, "CCE11_FraccionArancelaria", tell, "fracciones arancelarias");
}

void frmMercancia::ChooseFraccionArancelaria() { OpenCatalogo(txtFraccionArancelaria, "CCE11_FraccionArancelaria", false); }

void frmMercancia::ChooseUnidadPesoMerc() {
    OpenCatalogo(txtUnidadPesoMerc, "CartaPorte20_ClaveUnidadPeso", true);
    if (work_) work_->Detalle().UnidadPesoMerc = keyOf(txtUnidadPesoMerc);
}

}  // namespace transport
