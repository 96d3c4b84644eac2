// The goods dialog's load, the tabs it shows, and "&Aceptar".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "BoxService.h"
#include "ClaveProdServSearch.h"
#include "DocumentWindow.h"
#include "ExactDecimals.h"
#include "InputRules.h"
#include "StoredMarks.h"
#include "MercanciaCopy.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "ProductMatching.h"
#include "StoredBoxes.h"
#include "TextSearch.h"
#include "TrasladoCartaPorte.h"
#include "UnboundGrid.h"
#include "frmCatalogo.h"
#include "frmMercancia.h"

namespace transport {

using corvane::Variant;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Text of a lookup; no row or Null gives empty text.
QString lookupText(const QString& column, const QString& table, const QString& criteria, const corvane::Params& p) {
    const Variant v = Engine()->Dlookup(column, table, criteria, p);
    return v.isNull() || v.isEmpty() ? QString() : v.text();
}

// The catalogue key as a number, for the product-key catalogue; false when it is not one.
bool keyNumber(const QString& text, int32_t* key) {
    double d = 0;
    if (!corvane::ParseNumber(text.trimmed(), &d) || d != std::trunc(d) || std::fabs(d) > 2147483647.0) return false;
    *key = static_cast<int32_t>(d);
    return true;
}

}  // namespace

void frmMercancia::setKey(QLineEdit* box, const QString& code, const QString& text) {
    box->setProperty("Tag", code);
    box->setText(text);
    box->home(false);  // a long name shows from its key
}

QString frmMercancia::keyOf(const QLineEdit* box) { return box->property("Tag").toString(); }

QString frmMercancia::codeListText(const char* group, const QString& code) {
    return CatalogoText(Data(), group, code);
}

QString frmMercancia::UnitWeight() const { return txtPesoEnKg->property("Tag").toString(); }

QString frmMercancia::PerQuantity::of(double units, const QString& field) const {
    // The quantity a figure was stored or typed at gives back that very figure.
    if (given && units == quantity) return corvane::ExactNumberText(base);
    // A figure worked out here is the one the complement states: to the decimals its
    // attribute takes, so that the box never holds a figure it would then refuse.
    return corvane::DecimalScaledText(base, units, quantity, corvane::SatDecimals(field));
}

void frmMercancia::showFigure(QLineEdit* box, const QString& figure, const QString& field) {
    double d = 0;
    corvane::ParseNumber(figure, &d);
    if (corvane::StoredExactly(figure, d)) corvane::ShowNumber(box, d, field);
    else box->setText(figure);
}

void frmMercancia::setUnitWeight(double weight, double quantity, bool weighed) {
    weight_ = {true, weight, quantity == 0 ? 1 : quantity, weighed};
    // For the eye only: a third of a kilogram shows as 0.333333.
    txtPesoEnKg->setProperty("Tag", corvane::DecimalScaledText(weight, 1, weight_.quantity, 6));
}

void frmMercancia::clearUnitWeight() {
    weight_.has = false;
    txtPesoEnKg->setProperty("Tag", QString());
}

QString frmMercancia::weightOf(double quantity) const { return weight_.of(quantity, QStringLiteral("PesoEnKg")); }

void frmMercancia::showWeight(const QString& weight) { showFigure(txtPesoEnKg, weight, QStringLiteral("PesoEnKg")); }

void frmMercancia::setUnitValue(double value, double quantity, bool given) {
    value_ = {value != 0, value, quantity == 0 ? 1 : quantity, given};
}

void frmMercancia::showValue(double quantity) {
    const QString field = QStringLiteral("ValorMercancia");
    showFigure(txtValorMercancia, value_.of(quantity, field), field);
}

void frmMercancia::load() {
    Cancelled = true;
    loading_ = true;
    work_ = Mercancia ? WorkingCopyOf(*Mercancia) : nullptr;
    corvane::GuardedRun("Form_Load", [&] {
        ShowTransportIcons();
        SSTab->setTabVisible(TabDetalle, TransporteMaritimo);
        SSTab->setTabVisible(TabInternacional, TranspInternac);
        Engine()->FillComboFromTable(cboMoneda, "engRefCurrency", "Currency", "CurrencyID", "Currency",
                                     "DeletedOn Is Null");
        Engine()->FillComboFromTable(cboUnidad, "vwcboProductUnit", "UnitName", QString(), "UnitName");
        cboUnidad->setCurrentIndex(-1);
        cboUnidadDimension->clear();
        cboUnidadDimension->addItems({"cm", "plg"});
        cboUnidadDimension->setCurrentIndex(0);
        cboMaterialPeligroso->clear();
        cboMaterialPeligroso->addItem("No", 0);
        cboMaterialPeligroso->addItem(u("Sí"), 1);
        cboMaterialPeligroso->setCurrentIndex(0);
        LoadUbicaciones();
        LoadCvesTransporte();
        if (work_) fillControls();
        ShowHideControls();
        SSTab->setCurrentIndex(TabCantidad);
        const auto rows = [](corvane::UnboundGrid* grid, int count) {
            grid->SetItemCount(count);
            grid->Refresh();
        };
        rows(jgdCantidadTransportada, work_ ? work_->CantidadesTransporta()->Count() : 0);
        rows(jgdGuias, work_ ? work_->GuiasIdentificacion()->Count() : 0);
        rows(jgdPedimentos, work_ ? work_->Pedimentos()->Count() : 0);
        const bool locked = Frm && Frm->DocBloqueado();
        if (locked) {
            corvane::Controls all;
            for (QWidget* w : findChildren<QWidget*>())
                if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) all << w;
            LockPanelFields(all);
        }
        for (QPushButton* b : {cmdFindProduct, cmdClaveProdServ, cmdClaveUnidad, cmdCveMaterialPeligroso, cmdEmbalaje,
                               cmdFraccionArancelaria, cmdUnidadPesoMerc})
            b->setEnabled(!locked);
        // The grids are locked with the rest: nothing typed in them could reach the line.
        for (corvane::UnboundGrid* g : {jgdCantidadTransportada, jgdGuias, jgdPedimentos}) {
            g->SetAllowAddNew(!locked);
            g->SetAllowDelete(!locked);
            g->SetAllowEdit(!locked);
        }
    });
    loading_ = false;
}

void frmMercancia::fillControls() {
    const clsMercancia& m = *work_;
    corvane::ShowNumber(txtCantidad, m.Cantidad, "Cantidad");
    txtProductKey->setText(m.ProductKey);
    txtDescripcion->setText(m.Descripcion);
    setKey(txtBienesTransp, m.BienesTransp, m.BienesTransp.isEmpty() ? QString() : ClaveProdServText(Data(), m.BienesTransp));
    setKey(txtClaveUnidad, m.ClaveUnidad, m.ClaveUnidad.isEmpty() ? QString() : claveUnidadText(m.ClaveUnidad));
    corvane::ShowNumber(txtPesoEnKg, m.PesoEnKg, "PesoEnKg");
    // The weight of one unit, so that a new quantity scales the weight it was loaded with:
    // its product's while that gives the line's weight (0.123456789 kg for 3 units is the
    // line's 0.370 kg, and 0.370 over 3 is another, lighter), else the line's own.
    weightTyped_ = false;
    if (m.PesoEnKg > 0 && m.Cantidad > 0) {
        const double product =
            m.ProductID > 0
                ? Engine()->getValue(Engine()->DlookupValue("ProductWeight", "orgProduct", "ProductID=?", {Variant(m.ProductID)})).toDouble()
                : 0;
        if (GivesLineWeight(product, m.Cantidad, m.PesoEnKg)) setUnitWeight(product, 1, false);
        else setUnitWeight(m.PesoEnKg, m.Cantidad);
    } else {
        clearUnitWeight();
    }
    corvane::ShowNumber(txtValorMercancia, m.ValorMercancia);
    // The value of one unit the same way: a new quantity scales the value it was loaded with.
    setUnitValue(m.Cantidad > 0 ? m.ValorMercancia : 0, m.Cantidad);
    int32_t currency = Engine()->DlookupValue("CurrencyID", "engRefCurrency", "IntlSymbol=?", {Variant(m.Moneda)}).toLong();
    if (currency == 0) currency = 3;
    Engine()->SetCboListIndexBasedOnItemData(cboMoneda, Variant(currency));
    // The lists show a default for a stored line that states none (pesos, "cm", "No"): no
    // edit, the line keeps what it states unless the clerk chooses. A new line takes them.
    const auto hold = [&m](QWidget* box, const QString& stored) {
        if (m.ID > 0) corvane::HoldStored(box, Variant(stored));
    };
    hold(cboMoneda, m.Moneda);
    cboUnidad->setCurrentIndex(cboUnidad->findText(m.Unidad));
    cboUnidad->setEditText(m.Unidad);
    txtClaveSTCC->setText(m.ClaveSTCC);
    cboUnidadDimension->setEditText(m.DimensionUnidad);
    if (cboUnidadDimension->currentText().isEmpty()) cboUnidadDimension->setCurrentIndex(0);
    hold(cboUnidadDimension, m.DimensionUnidad);
    corvane::ShowNumber(txtAnchura, m.DimensionAnchura);
    corvane::ShowNumber(txtAltura, m.DimensionAltura);
    corvane::ShowNumber(txtLongitud, m.DimensionLongitud);
    // Only a line marked "Sí" opens as hazardous: an empty mark (an imported line) shows "No".
    cboMaterialPeligroso->setCurrentIndex(corvane::StoredSiNo(Variant(m.MaterialPeligroso)) == u("Sí") ? 1 : 0);
    hold(cboMaterialPeligroso, m.MaterialPeligroso);
    if (!m.CveMaterialPeligroso.isEmpty())
        setKey(txtCveMaterialPeligroso, m.CveMaterialPeligroso,
               codeListText("CartaPorte20_MaterialPeligroso", m.CveMaterialPeligroso));
    if (!m.Embalaje.isEmpty()) setKey(txtEmbalaje, m.Embalaje, codeListText("CartaPorte_TipoEmbalaje", m.Embalaje));
    if (!m.FraccionArancelaria.isEmpty())
        setKey(txtFraccionArancelaria, m.FraccionArancelaria,
               codeListText("CCE11_FraccionArancelaria", m.FraccionArancelaria));
    txtDescripEmbalaje->setText(m.DescripEmbalaje);
    const clsDetalleMercancia& d = m.Detalle();
    setKey(txtUnidadPesoMerc, d.UnidadPesoMerc, codeListText("CartaPorte20_ClaveUnidadPeso", d.UnidadPesoMerc));
    corvane::ShowNumber(txtPesoBruto, d.PesoBruto, "PesoBruto");
    corvane::ShowNumber(txtPesoNeto, d.PesoNeto, "PesoNeto");
    corvane::ShowNumber(txtNumPiezas, d.NumPiezas, "NumPiezas");
    txtUUIDComercioExt->setText(m.UUIDComercioExt);
}

void frmMercancia::ShowHideControls() {
    if (!SSTab) return;
    const bool ok = corvane::GuardedRun("ShowHideControls", [&] {
        const QString t = txtBienesTransp->text();
        // The tab shows for a key that may be hazardous and for one the SAT's list does
        // not cover, whose line says itself whether it is.
        PeligroClave peligro = PeligroClave::Nunca;
        bool keyNeverHazardous = false;  // a whole key the SAT flags "0", not a key still being typed
        int32_t key = 0;
        if (t.size() >= 8 && keyNumber(t.left(8), &key)) {
            peligro = PeligroDeBandera(lookupText("MaterialPeligroso", "engRefClaveProdServ", "Clave=?", {Variant(key)}));
            keyNeverHazardous = peligro == PeligroClave::Nunca;
        }
        SSTab->setTabVisible(TabMaterialPeligroso, peligro != PeligroClave::Nunca);
        // A key chosen whose goods the SAT always counts as hazardous is marked so, and one
        // whose goods it never counts so drops the mark (its tab is gone, so the clerk could
        // not); a stored line opens as it was stored.
        if (peligro == PeligroClave::Siempre && !loading_) cboMaterialPeligroso->setCurrentIndex(1);
        if (keyNeverHazardous && !loading_) cboMaterialPeligroso->setCurrentIndex(0);
        const int modes = int(Autotransporte) + int(TransporteMaritimo) + int(TransporteAereo) + int(TransporteFerroviario);
        jgdCantidadTransportada->Column("CvesTransporte").Visible = modes > 1;
        jgdCantidadTransportada->ApplyColumns();
        if (!t.isEmpty()) SSTab->setTabVisible(TabGuias, !(t.left(6) == "241127" || t.left(8) == "31181701"));
    });
    if (ok) ShowHideMaterialPeligroso();
}

void frmMercancia::ShowHideMaterialPeligroso() {
    if (!txtDescripEmbalaje) return;
    // Each field with its caption and button; "shown" is the field's own setting, whether
    // or not its tab is the one in view.
    const auto show = [this](QWidget* w, bool on) {
        w->setVisible(on);
        for (QWidget* c : companions_.value(w)) c->setVisible(on);
    };
    const auto shown = [](const QWidget* w) { return !w->isHidden(); };
    show(txtDescripEmbalaje, false);
    show(txtEmbalaje, false);
    show(txtCveMaterialPeligroso, cboMaterialPeligroso->currentText() == u("Sí"));
    show(txtEmbalaje, !txtCveMaterialPeligroso->text().isEmpty() && shown(txtCveMaterialPeligroso));
    show(txtDescripEmbalaje, !txtCveMaterialPeligroso->text().isEmpty() && shown(txtEmbalaje));
}

bool frmMercancia::validNumbers() {
    const struct {
        QLineEdit* box;
        const char* caption;
        int tab;  // -1: the main fields
        const char* field;  // the SAT's attribute, for the decimals it keeps and its least value
    } numbers[] = {
        {txtCantidad, "Cantidad", -1, "Cantidad"},
        {txtPesoEnKg, "Peso", -1, "PesoEnKg"},
        {txtValorMercancia, "Valor mercancía", -1, "ValorMercancia"},
        {txtPesoBruto, "Peso bruto", TabDetalle, "PesoBruto"},
        {txtPesoNeto, "Peso neto", TabDetalle, "PesoNeto"},
        {txtNumPiezas, "Num. piezas", TabDetalle, "NumPiezas"},
    };
    const auto refuse = [this](QWidget* field, int tab, const QString& text) {
        corvane::Boxes::MsgBox(text, corvane::vb::Information, u("Validación"));
        if (tab >= 0 && SSTab->isTabVisible(tab)) SSTab->setCurrentIndex(tab);
        field->setFocus();
        return false;
    };
    // The measures' unit ends the SAT's Dimensiones ("30/40/50cm"): one of its list ("CM" is
    // cm), or refused naming the box.
    if (!corvane::ShowsStored(cboUnidadDimension)) {
        const corvane::TextSearch::ListReading unit = corvane::TextSearch::ReadListBox(
            cboUnidadDimension, corvane::TextSearch::TypedText::Key, u("Unidad de las dimensiones"));
        if (!unit.fault.isEmpty()) return refuse(cboUnidadDimension, TabDimensiones, unit.fault);
        corvane::TextSearch::ShowReading(cboUnidadDimension, unit);
    }
    // Each text is read as the goods grid reads its cell, or the box is refused naming it
    // (a description longer than the SAT takes is not cut).
    for (const TextColumn& c : textColumns()) {
        try {
            TypedCell(*work_, c.key, c.caption, Variant(c.text));
        } catch (const corvane::RuntimeError& e) {
            return refuse(c.box, c.tab, e.Description());
        }
    }
    for (const auto& n : numbers) {
        // An empty box counts as 0, a box left as loaded as what is stored; anything else
        // must be a number by the typed-number rule of its field.
        const QString fault = corvane::BoxNumberFault(n.box, u(n.caption), n.field);
        if (!fault.isEmpty()) return refuse(n.box, n.tab, fault);
        const double d = corvane::BoxNumber(n.box, u(n.caption), n.field);
        if (n.box == txtNumPiezas && (d < -2147483648.0 || d > 2147483647.0))
            return refuse(n.box, n.tab, u("El número de piezas es demasiado grande: %1").arg(n.box->text()));
    }
    // The measures go into one Dimensiones ("30/40/50cm"): each as the SAT's pattern takes
    // it there and above 0, all three or none.
    const struct {
        QLineEdit* box;
        const char* caption;
    } measures[] = {{txtLongitud, "Largo"}, {txtAltura, "Altura"}, {txtAnchura, "Ancho"}};
    int given = 0;
    // A measure of 0 is none, as an empty box (a line without measures shows none).
    const auto none = [](const QLineEdit* box) {
        double value = 0;
        const QString t = box->text().trimmed();
        return t.isEmpty() || (corvane::ReadTypedNumber(t, &value) && value == 0 && !t.startsWith(QLatin1Char('-')));
    };
    for (const auto& d : measures) {
        if (none(d.box)) continue;
        ++given;
        const QString fault = corvane::SatMeasureFault(d.box->text(), u(d.caption));
        if (!fault.isEmpty()) return refuse(d.box, TabDimensiones, fault);
    }
    if (given > 0 && given < 3)
        for (const auto& d : measures)
            if (none(d.box))
                return refuse(d.box, TabDimensiones,
                              u("Escriba «%1», o deje vacías las tres medidas: el SAT toma las dimensiones completas.")
                                  .arg(u(d.caption)));
    if (cboMoneda->currentIndex() < 0) return refuse(cboMoneda, -1, u("Seleccione la moneda de la mercancía."));
    return true;
}

QList<frmMercancia::TextColumn> frmMercancia::textColumns() const {
    QList<TextColumn> out;
    for (QLineEdit* box : {txtProductKey, txtDescripcion, txtClaveSTCC, txtDescripEmbalaje, txtUUIDComercioExt}) {
        const bool intl = box == txtUUIDComercioExt;
        if (intl && !SSTab->isTabVisible(TabInternacional)) continue;
        const QString key = box == txtProductKey ? QStringLiteral("ProductKey") : box->property("DataField").toString();
        const QString caption = box == txtProductKey ? u("Clave producto") : box->accessibleName();
        out << TextColumn{box, key, caption, box->text(), intl ? int(TabInternacional) : -1};
    }
    out << TextColumn{cboUnidad, "Unidad", u("Unidad"), cboUnidad->currentText(), -1};
    out << TextColumn{cboUnidadDimension, "DimensionUnidad", u("Unidad de las dimensiones"),
                      cboUnidadDimension->currentText(), TabDimensiones};
    return out;
}

bool frmMercancia::Accept() {
    // A document that may not be changed keeps its line as it was (the boxes' defaults,
    // such as "Sí" for an empty hazard mark, are no edit): "&Aceptar" only closes.
    if (Frm && Frm->DocBloqueado()) {
        hide();
        return true;
    }
    if (!work_) {
        Cancelled = false;
        hide();
        return true;
    }
    if (!validNumbers() || !TakeTypedClaveProdServ(true) || !TakeTypedClaveUnidad(true) ||
        !TakeTypedCveMaterialPeligroso(true) || !TakeTypedEmbalaje(true) || !TakeTypedUnidadPesoMerc(true) ||
        !TakeTypedFraccionArancelaria(true))
        return false;
    // A typed row of a grid that its list refuses keeps the dialog open (the grid said why).
    if (!corvane::CommitGridEdits(this)) return false;
    const bool ok = corvane::GuardedRun("cmdOK_Click", [&] {
        for (corvane::UnboundGrid* g : {jgdCantidadTransportada, jgdGuias, jgdPedimentos}) g->Refresh();
        // validNumbers took every box: each is as loaded, reads as a number, or is empty (0).
        const auto number = [](const QLineEdit* box) { return corvane::BoxNumber(box, QString(), QString()); };
        clsMercancia& m = *work_;
        // validNumbers read every text as the goods grid reads its cells.
        QHash<QString, QString> typed;
        for (const TextColumn& c : textColumns())
            typed.insert(c.key, TypedCell(m, c.key, c.caption, Variant(c.text)).text());
        m.Cantidad = number(txtCantidad);
        m.ProductKey = typed.value(QStringLiteral("ProductKey"));
        m.Descripcion = typed.value(QStringLiteral("Descripcion"));
        m.BienesTransp = keyOf(txtBienesTransp);
        m.ClaveUnidad = keyOf(txtClaveUnidad);
        // A weight the clerk typed, not the one the dialog worked out from a unit weight and
        // the quantity, is stated anew: the line's product may take it at the save.
        const double weight = number(txtPesoEnKg);
        const bool workedOut = weight_.has && txtPesoEnKg->text() == weightOf(m.Cantidad == 0 ? 1 : m.Cantidad);
        if (weightTyped_ || (weight != m.PesoEnKg && !workedOut)) m.PesoDado = true;
        m.PesoEnKg = weight;
        m.ValorMercancia = number(txtValorMercancia);
        const auto chosen = [](const QWidget* box, const QString& typed) {
            return corvane::StoredUnlessChanged(box, Variant(typed)).text();
        };
        m.Moneda = chosen(cboMoneda, lookupText("IntlSymbol", "engRefCurrency", "CurrencyID=?",
                                               {Variant::fromQVariant(cboMoneda->currentData())}));
        m.Unidad = typed.value(QStringLiteral("Unidad"));
        m.ClaveSTCC = typed.value(QStringLiteral("ClaveSTCC"));
        // A hazard mark, key or packaging changed here is stated anew: the line's product may
        // take them at the save. Left as they were, the product keeps its own.
        const QStringList markBefore{m.MaterialPeligroso, m.CveMaterialPeligroso, m.Embalaje, m.DescripEmbalaje};
        m.MaterialPeligroso =
            chosen(cboMaterialPeligroso, cboMaterialPeligroso->currentIndex() == 0 ? QString("No") : u("Sí"));
        m.CveMaterialPeligroso = keyOf(txtCveMaterialPeligroso);
        m.Embalaje = keyOf(txtEmbalaje);
        m.DescripEmbalaje = typed.value(QStringLiteral("DescripEmbalaje"));
        if (QStringList{m.MaterialPeligroso, m.CveMaterialPeligroso, m.Embalaje, m.DescripEmbalaje} != markBefore)
            m.MarcaDada = true;
        const bool intl = SSTab->isTabVisible(TabInternacional);
        m.FraccionArancelaria = intl ? keyOf(txtFraccionArancelaria) : QString();
        m.UUIDComercioExt = typed.value(QStringLiteral("UUIDComercioExt"));  // none outside international transport
        // The three measures and their unit are one value, Dimensiones: as stored (a file's
        // "30/40/50cm" without measures of its own) while none of them is changed.
        if (!corvane::ShowsStored(txtAnchura) || !corvane::ShowsStored(txtAltura) ||
            !corvane::ShowsStored(txtLongitud) || !corvane::ShowsStored(cboUnidadDimension)) {
            m.DimensionUnidad = typed.value(QStringLiteral("DimensionUnidad"));
            m.DimensionAnchura = number(txtAnchura);
            m.DimensionAltura = number(txtAltura);
            m.DimensionLongitud = number(txtLongitud);
            // Measures not given are no measures of zero: the complement then has no Dimensiones.
            m.Dimensiones =
                DimensionesText(m.DimensionLongitud, m.DimensionAltura, m.DimensionAnchura, m.DimensionUnidad);
        }
        clsDetalleMercancia& d = m.Detalle();
        d.UnidadPesoMerc = keyOf(txtUnidadPesoMerc);
        d.PesoBruto = number(txtPesoBruto);
        d.PesoNeto = number(txtPesoNeto);
        d.TakeTaraFromWeights();
        d.NumPiezas = static_cast<int32_t>(number(txtNumPiezas));  // validNumbers took a whole number
        if (Mercancia) PutWorkingCopy(m, *Mercancia);
    });
    if (!ok) return false;
    Cancelled = false;
    hide();
    return true;
}

}  // namespace transport
