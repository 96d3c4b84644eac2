// The goods dialog: tabs, weight, "&Aceptar" and "&Cancelar", checks, host products.
#include <functional>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>

#include "GoodsDialogFixture.h"
#include "ModuleContext.h"
#include "ObjectRegistry.h"
#include "ProductMain.h"
#include "ProductModule.h"
#include "frmCatalogo.h"
#include "frmClavesProductosSAT.h"
#include "frmClavesUnidadSAT.h"

using namespace goodstest;
using transport::frmMercancia;

namespace {

// The host's product search as the tests answer it: the product to choose, or "0".
QString g_chosenProduct = "0";
QString g_searchedFor;
class FakeProduct : public corvane::ProductMain {
public:
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    QString PrimaryKey() const override { return "ProductID"; }
    QString TableName() const override { return "orgProduct"; }
    QString QuerySummary() const override { return {}; }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    void OpenForm(int, const Variant&, bool, intptr_t) override {}
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return {}; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return {}; }
    QString FindProducts() override {
        g_searchedFor = ProductName;
        return g_chosenProduct;
    }
};
const corvane::Registrar fakeProduct("Product.clsMain", [] { return std::make_shared<FakeProduct>(); });

// Every field of a line and of its lists, as text, to compare a line with itself.
QString dump(const transport::clsMercancia& m) {
    QStringList out;
    for (const auto& f : transport::clsMercancia::FieldList()) out << f.name + "=" + f.get(m).text();
    const auto list = [&](const char* name, const auto& items, QStringList fields) {
        for (const auto& item : *items) {
            QStringList v{item->Key};
            for (const QString& f : fields) v << item->Value(Variant(f)).text();
            out << QString(name) + "[" + v.join("|") + "]";
        }
    };
    const QStringList q{"ID", "Cantidad", "OrigenUbicacionID", "DestinoUbicacionID", "CvesTransporte"};
    const QStringList g{"ID", "NumeroGuiaIdentificacion", "DescripGuiaIdentificacion", "PesoGuiaIdentificacion"};
    const QStringList p{"ID", "Pedimento"};
    list("Q", m.CantidadesTransporta(), q);
    list("Qx", m.CantidadesTransportaDeleted(), q);
    list("G", m.GuiasIdentificacion(), g);
    list("Gx", m.GuiasIdentificacionDeleted(), g);
    list("P", m.Pedimentos(), p);
    list("Px", m.PedimentosDeleted(), p);
    return out.join("\n");
}

void chooseUnit(frmMercancia* d, const QString& unit) {
    d->cboUnidad->setCurrentIndex(d->cboUnidad->findText(unit));
    ASSERT_GE(d->cboUnidad->currentIndex(), 0) << unit.toStdString();
    emit d->cboUnidad->activated(d->cboUnidad->currentIndex());
}

// Answers the code-list picker with its first entry once it has filled its list (its
// filling lets pending events run first).
void pickFirstCode() {
    QTimer::singleShot(0, [] {
        transport::frmCatalogo* picker = transport::frmCatalogo::Current(transport::TransportContext());
        if (!picker || picker->lv()->topLevelItemCount() == 0) return pickFirstCode();
        picker->lv()->setCurrentItem(picker->lv()->topLevelItem(0));
        picker->Confirm();
    });
}

void leaveWeight(frmMercancia* d) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(d->txtPesoEnKg, &out);
}

}  // namespace

class GoodsDialog : public GoodsDialogTest {
protected:
    void SetUp() override {
        g_chosenProduct = "0";
        g_searchedFor.clear();
    }
};

TEST_F(GoodsDialog, TabsFollowTheProductKeyTheModesAndTheInternationalFlag) {
    auto line = std::make_shared<transport::clsMercancia>();
    frmMercancia* d = open(line);
    EXPECT_EQ(d->windowTitle(), "Mercancia");
    EXPECT_FALSE(d->TabVisible(frmMercancia::TabInternacional));
    EXPECT_FALSE(d->TabVisible(frmMercancia::TabDetalle));
    struct Case {
        const char* text;  // the key field as shown
        bool guias, peligroso;
    };
    // In order: the guides tab keeps its state when the key is emptied.
    const Case cases[] = {
        {"10101502 - Perros", true, true},         // flagged "1"
        {"24112701 - Tarima", false, true},        // flagged "0,1"; prefix 241127 hides the guides
        {"01010101 - Gatos vivos", true, false},   // flagged "0"
        {"31181701 - Empaques", false, true},      // no flag: the line says; 31181701 hides the guides
        {"", false, false},                        // empty: the guides stay as they were
        {"31181702 - Empaque", true, false},       // differs only in the last digit
        {"1010", true, false},                     // shorter than 8 characters
        {"99999999 - Ninguna", true, true},        // not in the catalogue: no flag either
    };
    for (const Case& c : cases) {
        d->txtBienesTransp->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d->TabVisible(frmMercancia::TabGuias), c.guias) << c.text;
        EXPECT_EQ(d->TabVisible(frmMercancia::TabMaterialPeligroso), c.peligroso) << c.text;
        EXPECT_TRUE(d->TabVisible(frmMercancia::TabCantidad));
        EXPECT_TRUE(d->TabVisible(frmMercancia::TabDimensiones));
    }
    delete d;

    Modes intlSea;
    intlSea.intl = true;
    intlSea.sea = true;
    d = open(line, intlSea);
    EXPECT_TRUE(d->TabVisible(frmMercancia::TabInternacional));
    EXPECT_TRUE(d->TabVisible(frmMercancia::TabDetalle));
    EXPECT_FALSE(d->imgInternacional->isHidden());
    EXPECT_FALSE(d->imgInternacionalEntrada->isHidden());
    EXPECT_TRUE(d->imgInternacionalSalida->isHidden());
    EXPECT_FALSE(d->imgMaritimo->isHidden());
    EXPECT_TRUE(d->imgAereo->isHidden());
    EXPECT_LT(d->imgAutotransporte->x(), d->imgMaritimo->x());  // in a row from the right
}

TEST_F(GoodsDialog, HazardousFieldsAppearInTurnAndAnEmptyMarkStaysNo) {
    auto line = storedLine();
    line->MaterialPeligroso.clear();  // as an import leaves it
    line->BienesTransp = "10101502";
    frmMercancia* d = open(line);
    EXPECT_TRUE(d->TabVisible(frmMercancia::TabMaterialPeligroso));
    EXPECT_EQ(d->cboMaterialPeligroso->currentText(), "No");
    EXPECT_TRUE(d->txtCveMaterialPeligroso->isHidden());
    d->cboMaterialPeligroso->setCurrentIndex(1);
    EXPECT_FALSE(d->txtCveMaterialPeligroso->isHidden());
    EXPECT_TRUE(d->txtEmbalaje->isHidden());
    d->txtCveMaterialPeligroso->setText("Amoniaco anhidro");
    d->ShowHideMaterialPeligroso();
    EXPECT_FALSE(d->txtEmbalaje->isHidden());
    EXPECT_FALSE(d->txtDescripEmbalaje->isHidden());
    d->cboMaterialPeligroso->setCurrentIndex(0);
    EXPECT_TRUE(d->txtEmbalaje->isHidden());

    // The mark shows "No" as it did: the line keeps the mark it states, none.
    ASSERT_TRUE(d->Accept());
    EXPECT_EQ(line->MaterialPeligroso, "");
    delete d;

    // A key the SAT always marks hazardous, chosen in the dialog, marks the line "Sí";
    // one that may be hazardous leaves the mark as the user set it.
    struct Case {
        const char* key;
        const char* mark;
    };
    for (const Case& c : {Case{"24112701", "No"}, Case{"10101502", "Sí"}}) {
        line = storedLine();
        d = open(line);
        d->txtBienesTransp->setText(c.key);
        emit d->txtBienesTransp->editingFinished();
        EXPECT_EQ(d->cboMaterialPeligroso->currentText(), QString::fromUtf8(c.mark)) << c.key;
        delete d;
    }
}

// A hazardous line whose key becomes one the SAT flags "0" is no longer hazardous: the
// hidden tab's "Sí" does not stay on the line (whose product takes it at the save).
TEST_F(GoodsDialog, AKeyTheSatNeverCountsHazardousDropsTheMark) {
    struct Case {
        const char* key;
        const char* mark;  // shown once the key is typed
    };
    const Case cases[] = {
        {"01010101 - Gatos vivos de raza", "No"},  // flagged "0"
        {"24112701", "Sí"},                         // "0,1": the clerk's mark stays
        {"31181701", "Sí"},                         // no flag: the line says
        {"0101", "Sí"},                             // not a whole key yet: nothing decided
    };
    const auto hazardousLine = [] {
        auto line = storedLine();
        line->BienesTransp = "10101502";
        line->MaterialPeligroso = QString::fromUtf8("Sí");
        line->CveMaterialPeligroso = "1005";
        line->Embalaje = "4G";
        return line;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        frmMercancia* d = open(hazardousLine());
        ASSERT_EQ(d->cboMaterialPeligroso->currentText(), QString::fromUtf8("Sí"));
        d->txtBienesTransp->setText(QString::fromUtf8(c.key));
        emit d->txtBienesTransp->editingFinished();
        EXPECT_EQ(d->cboMaterialPeligroso->currentText(), QString::fromUtf8(c.mark));
        delete d;
    }
    auto line = hazardousLine();
    frmMercancia* d = open(line);
    d->txtBienesTransp->setText("01010101");
    emit d->txtBienesTransp->editingFinished();
    ASSERT_TRUE(d->Accept());
    EXPECT_EQ(line->BienesTransp, "01010101");
    EXPECT_EQ(line->MaterialPeligroso, "No");
    delete d;
}

TEST_F(GoodsDialog, WeightFollowsUnitQuantityAndTheTypedWeight) {
    // A line of product 2 (50 kg a sack, no conversion to boxes): the factor 0 counts as 1.
    auto fresh = std::make_shared<transport::clsMercancia>();
    fresh->ProductID = 2;
    frmMercancia* d = open(fresh);
    EXPECT_EQ(d->UnitWeight(), "");
    chooseUnit(d, "Caja");
    EXPECT_EQ(d->txtCantidad->text(), "1");
    EXPECT_EQ(d->txtPesoEnKg->text(), "50");
    EXPECT_EQ(d->UnitWeight(), "50");
    d->txtCantidad->setText("3");  // a quantity change on the new line
    EXPECT_EQ(d->txtPesoEnKg->text(), "150");
    delete d;

    // Product 1: 2.5 kg a piece, 12 pieces a box.
    auto boxed = std::make_shared<transport::clsMercancia>();
    boxed->ProductID = 1;
    boxed->Cantidad = 2;
    d = open(boxed);
    chooseUnit(d, "Caja");
    EXPECT_EQ(d->txtPesoEnKg->text(), "60");
    EXPECT_EQ(d->UnitWeight(), "30");
    delete d;

    // No product: a unit choice changes nothing. A new line's quantity and weight, which the
    // SAT takes only above zero, open empty: not given yet.
    d = open(std::make_shared<transport::clsMercancia>());
    chooseUnit(d, "Caja");
    EXPECT_EQ(d->txtPesoEnKg->text(), "");
    EXPECT_EQ(d->txtCantidad->text(), "");
    delete d;

    // A stored line of 4 units and 100 kg: a new quantity scales its weight.
    auto stored = storedLine();
    d = open(stored);
    EXPECT_EQ(d->UnitWeight(), "25");
    d->txtCantidad->setText("6");
    EXPECT_EQ(d->txtPesoEnKg->text(), "150");
    // Leaving the box: a typed weight sets the unit weight; with no quantity the quantity
    // becomes 1 and the typed weight stays.
    d->txtPesoEnKg->setText("90");
    leaveWeight(d);
    EXPECT_EQ(d->UnitWeight(), "15");
    d->txtCantidad->setText("0");
    d->txtPesoEnKg->setText("30");
    leaveWeight(d);
    EXPECT_EQ(d->txtCantidad->text(), "1");
    EXPECT_EQ(d->txtPesoEnKg->text(), "30");
    EXPECT_EQ(d->UnitWeight(), "30");
    d->txtPesoEnKg->setText("0");
    leaveWeight(d);
    EXPECT_EQ(d->UnitWeight(), "");
    delete d;

    // Without a unit weight a new quantity leaves the weight as it is.
    auto weighed = std::make_shared<transport::clsMercancia>();
    weighed->PesoEnKg = 80;
    d = open(weighed);
    d->txtCantidad->setText("2");
    EXPECT_EQ(d->txtPesoEnKg->text(), "80");
}

TEST_F(GoodsDialog, OkCopiesEveryFieldAndBlanksTheHiddenInternationalTab) {
    for (bool intl : {false, true}) {
        auto line = storedLine();
        Modes m;
        m.intl = intl;
        frmMercancia* d = open(line, m);
        EXPECT_EQ(d->txtBienesTransp->text(), "1010101 - Gatos vivos de raza");
        EXPECT_EQ(d->txtClaveUnidad->text(), "H87 - Pieza");
        EXPECT_EQ(d->cboMoneda->currentText(), QString::fromUtf8("Dólar americano"));
        EXPECT_EQ(d->cboUnidadDimension->currentText(), "cm");  // the line has none
        d->txtCantidad->setText("3");
        d->txtDescripcion->setText("Gatos persas");
        d->txtBienesTransp->setProperty("Tag", "10101502");  // the key, never the text shown
        d->txtBienesTransp->setText("10101502 - otra cosa");
        d->txtValorMercancia->setText("1250.75");
        d->cboMoneda->setCurrentIndex(d->cboMoneda->findText("Peso Mexicano"));
        d->cboUnidad->setEditText("Caja");
        d->txtClaveSTCC->setText("123456");
        d->cboMaterialPeligroso->setCurrentIndex(1);
        d->txtCveMaterialPeligroso->setProperty("Tag", "1005");
        d->txtEmbalaje->setProperty("Tag", "4G");
        d->txtDescripEmbalaje->setText("Bidones");
        d->txtFraccionArancelaria->setProperty("Tag", "01012101");
        d->txtUUIDComercioExt->setText("6F4E2A1B-1111-2222-3333-444455556666");
        d->txtLongitud->setText("30");
        d->txtAltura->setText("20");
        d->txtAnchura->setText("10");
        d->txtUnidadPesoMerc->setProperty("Tag", "KGM");
        d->txtPesoBruto->setText("5");
        d->txtPesoNeto->setText("7");
        d->txtNumPiezas->setText("2");
        ASSERT_TRUE(d->Accept());
        EXPECT_FALSE(d->Cancelled);
        EXPECT_TRUE(d->isHidden());
        EXPECT_EQ(line->Cantidad, 3);
        EXPECT_EQ(line->Descripcion, "Gatos persas");
        EXPECT_EQ(line->BienesTransp, "10101502");
        EXPECT_EQ(line->ClaveUnidad, "H87");
        EXPECT_EQ(line->PesoEnKg, 75);  // 3 units of 25 kg
        EXPECT_EQ(line->ValorMercancia, 1250.75);
        EXPECT_EQ(line->Moneda, "MXN");
        EXPECT_EQ(line->Unidad, "Caja");
        EXPECT_EQ(line->ClaveSTCC, "123456");
        EXPECT_EQ(line->MaterialPeligroso, QString::fromUtf8("Sí"));
        EXPECT_EQ(line->CveMaterialPeligroso, "1005");
        EXPECT_EQ(line->Embalaje, "4G");
        EXPECT_EQ(line->DescripEmbalaje, "Bidones");
        EXPECT_EQ(line->FraccionArancelaria, intl ? "01012101" : "");
        EXPECT_EQ(line->UUIDComercioExt, intl ? "6F4E2A1B-1111-2222-3333-444455556666" : "");
        EXPECT_EQ(line->DimensionUnidad, "cm");
        EXPECT_EQ(line->Dimensiones, "30/20/10cm");
        EXPECT_EQ(line->Detalle().UnidadPesoMerc, "KGM");
        EXPECT_EQ(line->Detalle().PesoTara, -2);  // copied although the detail tab is hidden
        EXPECT_EQ(line->Detalle().NumPiezas, 2);
        EXPECT_EQ(line->ProductID, 2);
        EXPECT_EQ(line->ID, 70);
        EXPECT_EQ(line->Key, "ID70");
        delete d;
    }
}

TEST_F(GoodsDialog, CancelLeavesTheLineExactlyAsItWas) {
    auto line = storedLine();
    const QString before = dump(*line);
    frmMercancia* d = open(line);
    // Everything that used to reach the line at once: quantity, product, weight unit and
    // the grids (an edit, an addition and a removal of a stored row in each).
    d->txtCantidad->setText("9");
    g_chosenProduct = "1";
    d->FindProduct();
    EXPECT_EQ(d->Working()->ProductID, 1);
    pickFirstCode();
    d->txtUnidadPesoMerc->setProperty("Tag", "");
    d->ChooseUnidadPesoMerc();
    EXPECT_EQ(d->Working()->Detalle().UnidadPesoMerc, "KGM");
    for (corvane::UnboundGrid* g : {d->jgdCantidadTransportada, d->jgdGuias, d->jgdPedimentos}) {
        g->EditCell(1, g->Column(2).Key, Variant("7"));
        g->Update();
        g->EditCell(0, g->Column(2).Key, Variant("8"));
        g->Update();
        g->SetRow(1);
        EXPECT_TRUE(g->DeleteSelected());
    }
    EXPECT_EQ(d->Working()->PedimentosDeleted()->Count(), 1);
    d->cmdCancel->click();
    EXPECT_TRUE(d->Cancelled);
    EXPECT_EQ(dump(*line), before);
}

TEST_F(GoodsDialog, SubGridsListTheLocationsAndModesAndRecordRemovedRows) {
    Modes roadAndRail;
    roadAndRail.rail = true;
    auto line = storedLine();
    frmMercancia* d = open(line, roadAndRail);
    corvane::UnboundGrid* q = d->jgdCantidadTransportada;
    const auto entries = [&](const char* key) {
        QStringList out;
        for (const auto& [value, text] : q->Column(key).ValueList) out << value.text() + "=" + text;
        return out.join(",");
    };
    EXPECT_EQ(entries("OrigenUbicacionID"), "1=Bodega Norte");
    EXPECT_EQ(entries("DestinoUbicacionID"), "2=Cliente Sur,3=Cliente Este");
    EXPECT_EQ(entries("CvesTransporte"), QString::fromUtf8("1=01 - Autotransporte,4=04 - Transporte Ferroviario"));
    EXPECT_TRUE(q->Column("CvesTransporte").Visible);
    EXPECT_FALSE(q->Column("ID").Visible);
    EXPECT_EQ(q->ItemCount(), 1);
    EXPECT_EQ(q->CellText(1, q->ColumnIndex("OrigenUbicacionID")), "Bodega Norte");
    EXPECT_EQ(d->jgdPedimentos->CellText(1, 2), "21  47  3807  8003832");

    // A new row: a temporary key, stored as a new row at the save; removed, it leaves no trace.
    // The SAT takes a guide number of 10 to 30 characters.
    d->jgdGuias->EditCell(0, "NumeroGuiaIdentificacion", Variant("G-20240002"));
    d->jgdGuias->Update();
    auto guias = d->Working()->GuiasIdentificacion();
    ASSERT_EQ(guias->Count(), 2);
    EXPECT_EQ(guias->Item(2)->Key, "ID-2");
    EXPECT_EQ(guias->Item(2)->ID, 0);
    d->jgdGuias->SetRow(2);
    d->jgdGuias->DeleteSelected();
    EXPECT_EQ(d->Working()->GuiasIdentificacionDeleted()->Count(), 0);
    // A stored row: its key and ID wait in the list of removed rows.
    d->jgdPedimentos->SetRow(1);
    d->jgdPedimentos->DeleteSelected();
    ASSERT_TRUE(d->Accept());
    ASSERT_EQ(line->PedimentosDeleted()->Count(), 1);
    EXPECT_EQ(line->PedimentosDeleted()->Item(1)->Key, "ID51");
    EXPECT_EQ(line->PedimentosDeleted()->Item(1)->ID, 51);
    EXPECT_EQ(line->Pedimentos()->Count(), 0);
    EXPECT_EQ(line->GuiasIdentificacion()->Count(), 1);
    delete d;

    d = open(storedLine());  // road only
    EXPECT_FALSE(d->jgdCantidadTransportada->Column("CvesTransporte").Visible);
    EXPECT_EQ(d->jgdCantidadTransportada->Column("CvesTransporte").ValueList.size(), 1);
}

TEST_F(GoodsDialog, OkRefusesANumberThatIsNotOneAndAMissingCurrency) {
    struct Case {
        QLineEdit* frmMercancia::*box;
        const char* text;
        int tab;  // the tab brought to the front, -1 none
    };
    const Case cases[] = {
        {&frmMercancia::txtCantidad, "tres", -1},
        {&frmMercancia::txtPesoEnKg, "12,5", -1},
        {&frmMercancia::txtValorMercancia, "$100", -1},
        {&frmMercancia::txtLongitud, "1/2", frmMercancia::TabDimensiones},
        {&frmMercancia::txtPesoBruto, "x", frmMercancia::TabDetalle},
        {&frmMercancia::txtNumPiezas, "1e12", frmMercancia::TabDetalle},
    };
    Modes sea;
    sea.sea = true;
    for (const Case& c : cases) {
        corvane::Boxes::Reset();
        auto line = storedLine();
        const QString before = dump(*line);
        frmMercancia* d = open(line, sea);
        (d->*c.box)->setText(c.text);
        EXPECT_FALSE(d->Accept()) << c.text;
        EXPECT_TRUE(d->Cancelled);
        EXPECT_FALSE(d->isHidden());
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1) << c.text;
        EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Validación"));
        EXPECT_TRUE(corvane::Boxes::Last().text.contains(c.text)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(d->focusWidget(), d->*c.box) << c.text;
        if (c.tab >= 0) { EXPECT_EQ(d->SSTab->currentIndex(), c.tab) << c.text; }
        EXPECT_EQ(dump(*line), before);
        delete d;
    }

    corvane::Boxes::Reset();
    auto line = storedLine();
    frmMercancia* d = open(line);
    d->txtCantidad->setText("  ");  // empty counts as 0
    d->cboMoneda->setCurrentIndex(-1);
    EXPECT_FALSE(d->Accept());
    EXPECT_EQ(corvane::Boxes::Last().text, "Seleccione la moneda de la mercancía.");
    EXPECT_EQ(d->focusWidget(), d->cboMoneda);
    EXPECT_EQ(line->Moneda, "USD");
}

// Numbers as a clerk writes them reach the line exactly ("1,000"); more decimals than the
// complement keeps, or a description longer than the SAT takes, are refused naming the box,
// never rounded or cut in the file only.
TEST_F(GoodsDialog, OkTakesThousandsAndRefusesWhatTheComplementCannotKeep) {
    struct Case {
        QLineEdit* frmMercancia::*box;
        QString text;
        std::function<double(const transport::clsMercancia&)> value;  // taken
        double expected;
        const char* refusal;  // empty: taken
    };
    const Case cases[] = {
        {&frmMercancia::txtCantidad, "1,000", [](const auto& m) { return m.Cantidad; }, 1000, ""},
        {&frmMercancia::txtPesoEnKg, "1,234.567", [](const auto& m) { return m.PesoEnKg; }, 1234.567, ""},
        {&frmMercancia::txtPesoEnKg, "1234.5678", nullptr, 0,
         "El valor «1234.5678» de «Peso» tiene más de 3 decimales: el SAT solo admite 3."},
        {&frmMercancia::txtNumPiezas, "2.5", nullptr, 0, "El valor «2.5» de «Num. piezas» debe ser un número entero."},
        // What the SAT takes only above zero, the complement would leave out in silence.
        {&frmMercancia::txtNumPiezas, "0", nullptr, 0, "El valor «0» de «Num. piezas» debe ser mayor que cero"},
        {&frmMercancia::txtNumPiezas, "-3", nullptr, 0, "El valor «-3» de «Num. piezas» debe ser mayor que cero"},
        {&frmMercancia::txtNumPiezas, "12", [](const auto& m) { return double(m.Detalle().NumPiezas); }, 12, ""},
        {&frmMercancia::txtDescripcion, QString(1010, QChar('a')), nullptr, 0,
         "«Descripción» admite hasta 1000 caracteres y «aaaaaaaaaa"},  // the whole text, quoted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        corvane::Boxes::Reset();
        auto line = storedLine();
        const QString before = dump(*line);
        frmMercancia* d = open(line);
        (d->*c.box)->setText(c.text);
        EXPECT_EQ((d->*c.box)->text(), c.text);  // shown whole, as typed or pasted
        if (*c.refusal) {
            EXPECT_FALSE(d->Accept());
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(QString::fromUtf8(c.refusal)))
                << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(d->focusWidget(), d->*c.box);
            EXPECT_EQ(dump(*line), before);
        } else {
            EXPECT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
            EXPECT_DOUBLE_EQ(c.value(*line), c.expected);
        }
        delete d;
    }
}

// A number the clerk left alone reaches the line exactly as stored when another box of the
// dialog is changed: a value of 16 significant digits is shown whole, not with 15, and a
// weight imported with more decimals than the complement writes is not refused.
TEST_F(GoodsDialog, AValueLeftAloneIsWrittenBackExactlyAsStored) {
    auto line = storedLine();
    line->ValorMercancia = 12345678901234.56;
    line->PesoEnKg = 12.3456;
    line->Cantidad = 0.1 + 0.2;
    frmMercancia* d = open(line);
    EXPECT_EQ(d->txtValorMercancia->text(), "12345678901234.56");
    EXPECT_EQ(d->txtPesoEnKg->text(), "12.3456");
    d->txtDescripcion->setText("Gatos siameses");
    ASSERT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(line->Descripcion, "Gatos siameses");
    EXPECT_EQ(line->ValorMercancia, 12345678901234.56);  // exactly
    EXPECT_EQ(line->PesoEnKg, 12.3456);
    EXPECT_EQ(line->Cantidad, 0.1 + 0.2);
    delete d;
}

// A stored line that states no currency, no hazard mark and no unit of its measures (its
// Dimensiones as a file wrote them) shows the lists' defaults: "Aceptar" without choosing
// keeps what it states; a choice is written. A new line takes the defaults.
TEST_F(GoodsDialog, ListsShowingADefaultForNothingStatedWriteNothing) {
    const struct {
        const char* name;
        int id;  // 0: a new line
        std::function<void(frmMercancia*)> choose;
        QStringList expected;  // Moneda, MaterialPeligroso, DimensionUnidad, Dimensiones
    } cases[] = {
        {"left as shown", 70, nullptr, {"", "", "", "30/40/50cm"}},
        {"chosen", 70, [](frmMercancia* d) {
             d->cboMoneda->setCurrentIndex(d->cboMoneda->findText(QString::fromUtf8("Dólar americano")));
             d->txtLongitud->setText("1");
             d->txtAltura->setText("2");
             d->txtAnchura->setText("3");
         },
         {"USD", "", "cm", "1/2/3cm"}},
        {"a new line", 0, nullptr, {"MXN", "No", "cm", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = storedLine();
        line->ID = c.id;
        line->Moneda.clear();
        line->MaterialPeligroso.clear();
        line->DimensionUnidad.clear();
        line->Dimensiones = "30/40/50cm";
        frmMercancia* d = open(line);
        EXPECT_EQ(d->cboMoneda->currentText(), "Peso Mexicano");
        EXPECT_EQ(d->cboMaterialPeligroso->currentText(), "No");
        EXPECT_EQ(d->cboUnidadDimension->currentText(), "cm");
        d->txtDescripcion->setText("Gatos siameses");
        if (c.choose) c.choose(d);
        ASSERT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(QStringList({line->Moneda, line->MaterialPeligroso, line->DimensionUnidad, line->Dimensiones}),
                  c.expected);
        EXPECT_EQ(line->Descripcion, "Gatos siameses");
        delete d;
    }
}

// A description pasted with a line break shows it as a space, and the line keeps what the
// box shows: never a line break the complement would write as "&#10;".
TEST_F(GoodsDialog, ADescriptionPastedWithALineBreakKeepsWhatTheBoxShows) {
    auto line = storedLine();
    frmMercancia* d = open(line);
    QApplication::clipboard()->setText("x1\ny2");
    d->txtDescripcion->setFocus();
    d->txtDescripcion->selectAll();
    QTest::keyClick(d->txtDescripcion, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d->txtDescripcion->text(), "x1 y2");
    ASSERT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(line->Descripcion, "x1 y2");
    delete d;
}

TEST_F(GoodsDialog, FindingAProductFillsTheDialogAndReachesTheLineOnlyAtOk) {
    auto line = storedLine();
    frmMercancia* d = open(line);
    d->txtProductKey->setText("P-1");
    d->FindProduct();  // nothing chosen
    EXPECT_EQ(g_searchedFor, "P-1");
    EXPECT_EQ(d->txtDescripcion->text(), "Gatos");
    g_chosenProduct = "1";
    d->txtCantidad->setText("2");
    d->FindProduct();
    EXPECT_EQ(d->txtProductKey->text(), "P-100");
    EXPECT_EQ(d->txtDescripcion->text(), "Perros de juguete");
    EXPECT_EQ(d->txtBienesTransp->text(), QString::fromUtf8("10101502 - Perros vivos para CAMIÓN"));
    EXPECT_EQ(d->txtBienesTransp->property("Tag").toString(), "10101502");
    EXPECT_TRUE(d->TabVisible(frmMercancia::TabMaterialPeligroso));
    EXPECT_EQ(d->txtClaveUnidad->text(), "H87 - Pieza");
    EXPECT_EQ(d->txtPesoEnKg->text(), "5");
    EXPECT_EQ(d->UnitWeight(), "2.5");
    EXPECT_EQ(d->txtValorMercancia->text(), "199");  // 2 × 99.5
    EXPECT_EQ(d->cboMoneda->currentText(), QString::fromUtf8("Dólar americano"));
    EXPECT_EQ(d->cboUnidad->currentText(), "Pieza");
    EXPECT_EQ(d->cboMaterialPeligroso->currentText(), QString::fromUtf8("Sí"));
    EXPECT_EQ(d->txtCveMaterialPeligroso->text(), "Amoniaco anhidro");
    EXPECT_EQ(d->txtEmbalaje->property("Tag").toString(), "4G");
    EXPECT_EQ(d->txtLongitud->text(), "30");
    EXPECT_EQ(line->ProductID, 2);
    ASSERT_TRUE(d->Accept());
    EXPECT_EQ(line->ProductID, 1);
    EXPECT_EQ(line->BienesTransp, "10101502");
}

TEST_F(GoodsDialog, KeyButtonsTakeThePickedKeyAndALockedDocumentDisablesThem) {
    auto line = storedLine();
    frmMercancia* d = open(line);
    // The product-key browser, cancelled and then confirmed.
    QTimer::singleShot(0, [] { transport::frmClavesProductosSAT::Current()->cmdCancel->click(); });
    d->ChooseClaveProdServ();
    EXPECT_EQ(d->txtBienesTransp->property("Tag").toString(), "1010101");
    QTimer::singleShot(0, [] {
        auto* b = transport::frmClavesProductosSAT::Current();
        b->txtFind->setText("perros");
        b->SearchClaves(b->txtFind->text());
        for (int i = 0; i < b->lv->topLevelItemCount(); ++i)
            if (b->lv->topLevelItem(i)->text(0) == "10101502") b->lv->setCurrentItem(b->lv->topLevelItem(i));
        b->cmdOK->click();
    });
    d->ChooseClaveProdServ();
    EXPECT_EQ(d->txtBienesTransp->text(), QString::fromUtf8("10101502 - Perros vivos para CAMIÓN"));
    EXPECT_EQ(d->txtBienesTransp->property("Tag").toString(), "10101502");
    EXPECT_TRUE(d->TabVisible(frmMercancia::TabMaterialPeligroso));
    QTimer::singleShot(0, [] {
        auto* p = transport::frmClavesUnidadSAT::Current();
        p->txtFind->setText("kgm");
        p->lv->setCurrentItem(p->lv->topLevelItem(0));
        p->cmdOK->click();
    });
    d->ChooseClaveUnidad();
    EXPECT_EQ(d->txtClaveUnidad->text(), "KGM - Kilogramo");
    EXPECT_EQ(d->txtClaveUnidad->property("Tag").toString(), "KGM");
    delete d;

    window.AllowEdit = false;
    d = open(storedLine());
    for (QPushButton* b : {d->cmdFindProduct, d->cmdClaveProdServ, d->cmdClaveUnidad, d->cmdCveMaterialPeligroso,
                           d->cmdEmbalaje, d->cmdFraccionArancelaria, d->cmdUnidadPesoMerc})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton* b : {d->cmdEditProduct, d->cmdOK, d->cmdCancel}) EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(d->jgdGuias->AllowAddNew());
}

// The browser opens on the line's key: searched for and chosen in the list, so that
// Enter or "&Aceptar" keeps it.
TEST_F(GoodsDialog, TheKeyBrowserOpensOnTheLinesKey) {
    auto line = storedLine();
    frmMercancia* d = open(line);
    QString searched, chosen;
    QTimer::singleShot(0, [&] {
        auto* b = transport::frmClavesProductosSAT::Current();
        searched = b->txtFind->text();
        chosen = b->lv->currentItem() ? b->lv->currentItem()->text(0) : QString();
        QTest::keyClick(b->txtFind, Qt::Key_Return);
        if (b->isVisible()) b->cmdCancel->click();
    });
    d->ChooseClaveProdServ();
    EXPECT_EQ(searched, "1010101");
    EXPECT_EQ(chosen, "01010101");
    EXPECT_EQ(d->txtBienesTransp->property("Tag").toString(), "01010101");
    EXPECT_EQ(d->txtBienesTransp->text(), "01010101 - Gatos vivos de raza");
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// A document the user may not edit: no grid of the dialog takes an edit, a new row or a
// removal, and OK leaves the line as it was.
TEST_F(GoodsDialog, ALockedDocumentsGridsTakeNothingAndOkLeavesTheirLists) {
    window.AllowEdit = false;
    Modes intl;
    intl.intl = true;  // the customs documents' tab shows
    const struct {
        const char* what;
        std::function<void(corvane::UnboundGrid*)> act;
    } actions[] = {
        {"a typed cell", [](corvane::UnboundGrid* g) { g->EditCell(1, g->Column(2).Key, Variant("9")); }},
        {"a typed new row", [](corvane::UnboundGrid* g) { g->EditCell(0, g->Column(2).Key, Variant("8")); }},
        {"a removed row",
         [](corvane::UnboundGrid* g) {
             g->SetRow(1);
             g->DeleteSelected();
         }},
    };
    for (const auto& a : actions) {
        for (const char* name : {"jgdCantidadTransportada", "jgdGuias", "jgdPedimentos"}) {
            SCOPED_TRACE(std::string(a.what) + " in " + name);
            auto line = storedLine();
            line->MaterialPeligroso.clear();  // the dialog shows "Sí" for it
            const QString before = dump(*line);
            frmMercancia* d = open(line, intl);
            auto* g = d->findChild<corvane::UnboundGrid*>(name);
            ASSERT_TRUE(g);
            EXPECT_FALSE(g->AllowEdit());
            a.act(g);
            d->cmdOK->click();
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(dump(*line), before);
            delete d;
        }
    }
}

// The unit weight is kept exact: a quantity typed again, directly or after others, gives
// back the weight the line was loaded with; the tag shows the unit weight rounded.
TEST_F(GoodsDialog, AQuantityTypedAgainGivesBackItsWeight) {
    const struct {
        double quantity, weight;
        QStringList typed;  // the quantity box's texts, in turn; the last is the line's quantity again
        QString unitWeight;
    } cases[] = {
        {3, 100, {"3"}, "33.333333"},
        {3, 100, {"", "3"}, "33.333333"},
        {3, 100, {"7", "1", "3"}, "33.333333"},
        {7, 10, {"70", "7"}, "1.428571"},
        {0.3, 0.1, {"0.9", "0.3"}, "0.333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.join(",").toStdString());
        auto line = storedLine();
        line->Cantidad = c.quantity;
        line->PesoEnKg = c.weight;
        frmMercancia* d = open(line);
        EXPECT_EQ(d->UnitWeight(), c.unitWeight);
        for (const QString& t : c.typed) d->txtCantidad->setText(t);
        leaveWeight(d);  // passing through the weight box keeps the exact unit weight
        d->txtCantidad->setText("x");
        d->txtCantidad->setText(c.typed.last());
        ASSERT_TRUE(d->Accept());
        EXPECT_EQ(line->PesoEnKg, c.weight) << QString::number(line->PesoEnKg, 'g', 17).toStdString();
        EXPECT_EQ(line->Cantidad, c.quantity);
        delete d;
    }
}

TEST_F(GoodsDialog, AKeyTypedByHandIsTakenAndStillThereWhenTheLineIsReopened) {
    auto line = storedLine();
    frmMercancia* d = open(line);
    d->txtBienesTransp->setText("10101502");
    emit d->txtBienesTransp->editingFinished();  // leaving the field
    EXPECT_EQ(d->txtBienesTransp->text(), QString::fromUtf8("10101502 - Perros vivos para CAMIÓN"));
    EXPECT_EQ(d->txtBienesTransp->property("Tag").toString(), "10101502");
    EXPECT_TRUE(d->TabVisible(frmMercancia::TabMaterialPeligroso));
    ASSERT_TRUE(d->Accept());
    EXPECT_EQ(line->BienesTransp, "10101502");
    delete d;
    d = open(line);
    EXPECT_EQ(d->txtBienesTransp->text(), QString::fromUtf8("10101502 - Perros vivos para CAMIÓN"));
    // Typed and confirmed at once, without leaving the field.
    d->txtBienesTransp->setText("24112700");  // marked "[No seleccionable]": refused below
    d->txtBienesTransp->setText("31181701");
    ASSERT_TRUE(d->Accept());
    EXPECT_EQ(line->BienesTransp, "31181701");
    delete d;
    // Emptied: the line has no key.
    d = open(line);
    d->txtBienesTransp->clear();
    ASSERT_TRUE(d->Accept());
    EXPECT_EQ(line->BienesTransp, "");
    delete d;
}

TEST_F(GoodsDialog, ATypedKeyOutsideTheCatalogueIsRefusedWithAMessage) {
    const char* const typed[] = {"10101503",   // not for a Carta Porte
                                 "24112700",   // may not be chosen
                                 "99999999",   // not in the catalogue
                                 "1010150",    // seven digits
                                 "tornillo"};  // no key at all
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        corvane::Boxes::Reset();
        auto line = storedLine();
        frmMercancia* d = open(line);
        d->txtBienesTransp->setText(text);
        emit d->txtBienesTransp->editingFinished();  // leaving says nothing yet
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        EXPECT_FALSE(d->Accept());
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
        EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(QString::fromUtf8("La clave «%1» no es una clave").arg(text)));
        EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Validación"));
        EXPECT_TRUE(d->Cancelled);
        EXPECT_FALSE(d->isHidden());
        EXPECT_EQ(d->txtBienesTransp->text(), text);  // what was typed stays to be mended
        EXPECT_EQ(line->BienesTransp, "1010101");
        delete d;
    }
}

TEST_F(GoodsDialog, AUnitKeyTypedByHandIsTakenInAnyLetterCaseOrRefused) {
    struct Case {
        const char* typed;
        const char* shown;   // after leaving the field
        const char* stored;  // the line's key after Aceptar (the stored line has H87)
        bool refused;
    };
    const Case cases[] = {
        {"KGM", "KGM - Kilogramo", "KGM", false},
        {" kgm ", "KGM - Kilogramo", "KGM", false},
        {"", "", "", false},  // emptied: no key
        {"XYZ", "XYZ", "H87", true},
        {"Pieza", "Pieza", "H87", true},  // a name is no key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        auto line = storedLine();
        frmMercancia* d = open(line);
        d->txtClaveUnidad->setText(c.typed);
        emit d->txtClaveUnidad->editingFinished();  // leaving the field
        EXPECT_EQ(d->txtClaveUnidad->text(), c.shown);
        EXPECT_EQ(d->Accept(), !c.refused);
        EXPECT_EQ(line->ClaveUnidad, c.stored);
        if (c.refused) {
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("La clave «%1» no es una clave de unidad del SAT. Escriba una clave del catálogo "
                                        "(por ejemplo H87 para piezas o KGM para kilogramos) o búsquela con el botón junto "
                                        "al campo.")
                          .arg(QString(c.typed).trimmed()));
            EXPECT_FALSE(d->isHidden());
        } else {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        }
        delete d;
    }
}

// The code-list boxes of the hazardous material, its packaging and the detail's weight
// unit take a code typed by hand as their pickers would, or refuse it; what was typed never
// goes quietly.
TEST_F(GoodsDialog, ACodeTypedIntoACodeListBoxIsTakenOrRefused) {
    using Field = std::function<QString(const transport::clsMercancia&)>;
    const Field unidad = [](const transport::clsMercancia& m) { return m.Detalle().UnidadPesoMerc; };
    const Field clave = [](const transport::clsMercancia& m) { return m.CveMaterialPeligroso; };
    const Field embalaje = [](const transport::clsMercancia& m) { return m.Embalaje; };
    struct Case {
        const char* what;
        QLineEdit* frmMercancia::*box;
        Field stored;
        const char* typed;
        const char* shown;  // after leaving the box
        const char* kept;   // the line's code after Aceptar (the line starts without any)
        const char* list;   // the list the refusal names; empty when taken
    };
    const Case cases[] = {
        {"weight unit", &frmMercancia::txtUnidadPesoMerc, unidad, "KGM", "Kilogramo", "KGM", ""},
        {"weight unit in small letters", &frmMercancia::txtUnidadPesoMerc, unidad, " kgm ", "Kilogramo", "KGM", ""},
        {"weight unit not in the list", &frmMercancia::txtUnidadPesoMerc, unidad, "KG", "KG", "", "unidades de peso"},
        {"hazardous material", &frmMercancia::txtCveMaterialPeligroso, clave, "1005", "Amoniaco anhidro", "1005", ""},
        {"hazardous material not in the list", &frmMercancia::txtCveMaterialPeligroso, clave, "UN1005", "UN1005", "",
         "materiales peligrosos"},
        {"packaging", &frmMercancia::txtEmbalaje, embalaje, "4g", "Cajas de cartón", "4G", ""},
        {"packaging not in the list", &frmMercancia::txtEmbalaje, embalaje, "Caja", "Caja", "", "tipos de embalaje"},
    };
    Modes sea;
    sea.sea = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        auto line = storedLine();
        line->BienesTransp = "10101502";  // may be hazardous
        line->MaterialPeligroso = QString::fromUtf8("Sí");
        line->Detalle().UnidadPesoMerc.clear();
        // The packaging shows once there is a hazardous-material code.
        if (c.box == &frmMercancia::txtEmbalaje) line->CveMaterialPeligroso = "1005";
        frmMercancia* d = open(line, sea);
        QLineEdit* box = d->*c.box;
        box->selectAll();
        QTest::keyClicks(box, c.typed);  // typed, as a user does
        emit box->editingFinished();     // leaving the box says nothing yet
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
        const bool refused = *c.list != '\0';
        EXPECT_EQ(d->Accept(), !refused);
        EXPECT_EQ(c.stored(*line), c.kept);
        if (refused) {
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("La clave «%1» no es una clave del catálogo de %2 del SAT. Escriba una clave del "
                                        "catálogo o búsquela con el botón junto al campo.")
                          .arg(QString::fromUtf8(c.typed).trimmed(), QString::fromUtf8(c.list)));
            EXPECT_FALSE(d->isHidden());
            EXPECT_TRUE(box->isVisibleTo(d) && d->SSTab->currentWidget()->isAncestorOf(box));
            delete d;
            continue;
        }
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        delete d;
        d = open(line, sea);  // reopened: the code is still there
        EXPECT_EQ((d->*c.box)->text(), QString::fromUtf8(c.shown));
        delete d;
    }
}

// Measures left out are no measures of zero: the line says no dimensions rather than
// "0/0/0cm". A partial or malformed set is refused naming the box, the dialog stays open
// and the line keeps its dimensions: each measure as the SAT's pattern of Dimensiones takes
// it (a whole number of up to three digits), all three or none.
TEST_F(GoodsDialog, DimensionsAreWrittenOnlyWhenAllThreeAreGiven) {
    struct Case {
        const char *largo, *alto, *ancho;
        const char* dimensiones;  // when taken
        const char* refusal = "";  // the start of the message; empty: taken
        QLineEdit* frmMercancia::*focus = nullptr;
    };
    const char* notAMeasure = "no es una medida que el SAT tome en «Dimensiones»";
    const Case cases[] = {
        {"0", "0", "0", ""},
        {"", "", "", ""},
        {"50", "40", "30", "50/40/30cm"},
        {" 120 ", "1,5", "999", "", "El valor «1,5» de «Altura» no es una medida", &frmMercancia::txtAltura},
        {"30", "20", "0", "", "Escriba «Ancho», o deje vacías las tres medidas", &frmMercancia::txtAnchura},
        {"", "40.5", "30", "", "El valor «40.5» de «Altura» ", &frmMercancia::txtAltura},
        {"", "40", "30", "", "Escriba «Largo», o deje vacías las tres medidas", &frmMercancia::txtLongitud},
        {"30", "20.5", "10", "", "El valor «20.5» de «Altura» ", &frmMercancia::txtAltura},
        {"-5", "20", "10", "", "El valor «-5» de «Largo» ", &frmMercancia::txtLongitud},
        {"30", "20", "1000", "", "El valor «1000» de «Ancho» ", &frmMercancia::txtAnchura},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.largo) + "/" + c.alto + "/" + c.ancho);
        auto line = storedLine();
        line->DimensionLongitud = 1;
        line->DimensionAltura = 2;
        line->DimensionAnchura = 3;
        line->DimensionUnidad = "cm";
        line->Dimensiones = "1/2/3cm";
        frmMercancia* d = open(line);
        d->txtLongitud->setText(c.largo);
        d->txtAltura->setText(c.alto);
        d->txtAnchura->setText(c.ancho);
        corvane::Boxes::Reset();
        if (!*c.refusal) {
            ASSERT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(line->Dimensiones, c.dimensiones);
        } else {
            EXPECT_FALSE(d->Accept());
            const QString said = corvane::Boxes::Last().text;
            EXPECT_TRUE(said.startsWith(QString::fromUtf8(c.refusal))) << said.toStdString();
            if (c.focus) {
                EXPECT_TRUE(said.contains(QString::fromUtf8(notAMeasure)) || said.startsWith("Escriba"));
            }
            EXPECT_EQ(line->Dimensiones, "1/2/3cm");
        }
        delete d;
    }
}

// "Fracción arancelaria" takes what the clerk types, as the SAT lists it: a listed item
// reaches the line; one the SAT's list lacks is refused naming it, with its tab in front,
// and the line keeps what it had; emptying the box clears it.
TEST_F(GoodsDialog, ATypedTariffItemIsTakenWhenTheSatListsIt) {
    for (const char* code : {"01012101", "01012903"})
        sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1) VALUES ('CCE11_FraccionArancelaria', 1, "
            "?, ?)",
            {corvane::Variant(code), corvane::Variant(code)});
    struct Case {
        const char* typed;
        bool taken;
        const char* stored;  // the line's tariff item after OK (or as it stays)
    };
    const Case cases[] = {
        {"01012101", true, "01012101"},
        {" 01012903 ", true, "01012903"},
        {"01019999", false, ""},
        {"", true, ""},
    };
    Modes intl;
    intl.intl = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        corvane::Boxes::Reset();
        auto line = storedLine();
        line->FraccionArancelaria.clear();
        frmMercancia* d = open(line, intl);
        d->txtFraccionArancelaria->setText("x");
        d->txtFraccionArancelaria->clear();
        QTest::keyClicks(d->txtFraccionArancelaria, QString::fromUtf8(c.typed));
        if (!*c.typed) d->txtFraccionArancelaria->setModified(true);
        EXPECT_EQ(d->Accept(), c.taken);
        EXPECT_EQ(line->FraccionArancelaria, QString::fromUtf8(c.stored));
        if (!c.taken) {
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.contains("01019999")) << corvane::Boxes::Last().text.toStdString();
            EXPECT_TRUE(corvane::Boxes::Last().text.contains("fracciones arancelarias"));
            EXPECT_EQ(d->SSTab->currentIndex(), frmMercancia::TabInternacional);
        }
        delete d;
    }
}

// A product found fills its numbers as the product stores them, and "Aceptar" keeps them
// exactly: a price of 16 digits is not the 15 of a double's general text.
TEST_F(GoodsDialog, AFoundProductsNumbersAreShownAndKeptAsStored) {
    sql("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit, ClaveProdServ, ClaveUnidad, ProductWeight, "
        "PriceList, ProductWidth, ProductHeight, ProductLength) VALUES (7, 'P-700', 'Refacciones', 'Pieza', '10101502', "
        "'H87', 1.125, 123456789012.3456, 40, 12, 301)");
    auto line = storedLine();
    frmMercancia* d = open(line);
    d->txtCantidad->setText("1");
    g_chosenProduct = "7";
    d->FindProduct();
    const struct {
        QLineEdit* box;
        const char* shown;
        double stored;
        double transport::clsMercancia::*member;
    } cases[] = {
        {d->txtPesoEnKg, "1.125", 1.125, &transport::clsMercancia::PesoEnKg},
        {d->txtValorMercancia, "123456789012.3456", 123456789012.3456, &transport::clsMercancia::ValorMercancia},
        {d->txtAnchura, "40", 40, &transport::clsMercancia::DimensionAnchura},
        {d->txtAltura, "12", 12, &transport::clsMercancia::DimensionAltura},
        {d->txtLongitud, "301", 301, &transport::clsMercancia::DimensionLongitud},
    };
    for (const auto& c : cases) EXPECT_EQ(c.box->text(), c.shown) << c.box->objectName().toStdString();
    ASSERT_TRUE(d->Accept()) << titles().join(", ").toStdString();
    for (const auto& c : cases) EXPECT_EQ((*line).*c.member, c.stored) << c.box->objectName().toStdString();
}

// A weight the dialog works out from a quantity is the complement's: to the decimals the
// SAT takes in PesoEnKg, shown so and taken by "Aceptar" without a word (the clerk typed no
// weight to be refused).
TEST_F(GoodsDialog, AWeightWorkedOutFromTheQuantityIsTheOneTheComplementStates) {
    sql("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit, ClaveProdServ, ClaveUnidad, ProductWeight) "
        "VALUES (8, 'P-800', 'Tornillos', 'Pieza', '10101502', 'H87', 0.37035), "
        "(9, 'P-900', 'Arandelas', 'Pieza', '10101502', 'H87', 0.3333)");
    const struct {
        const char* product;
        const char* quantity;
        const char* shown;
        double weight;
    } cases[] = {
        {"8", "0.05", "0.019", 0.019},  // 0.0185175 kg
        {"9", "3", "1", 1},             // 0.9999 kg
        {"9", "2", "0.667", 0.667},     // 0.6666 kg
        {"8", "1", "0.37", 0.37},       // one unit: the product's weight, as the line states it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " x " + c.quantity);
        auto line = storedLine();
        frmMercancia* d = open(line);
        d->txtCantidad->setText("1");
        g_chosenProduct = c.product;
        d->FindProduct();
        d->txtCantidad->setText(c.quantity);
        EXPECT_EQ(d->txtPesoEnKg->text(), c.shown);
        leaveWeight(d);
        ASSERT_TRUE(d->Accept()) << titles().join(", ").toStdString();
        EXPECT_EQ(line->PesoEnKg, c.weight);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << titles().join(", ").toStdString();
        delete d;
    }
}

// A stored line's weight and value follow a new quantity as the complement states them: the
// stored figure by the new quantity over the stored one, once, in decimal, half away from zero
// at the decimals each attribute takes; the stored quantity gives back the stored figures.
TEST_F(GoodsDialog, AStoredLinesWeightAndValueFollowANewQuantityInDecimal) {
    const struct {
        double quantity, weight, value;
        const char* typed;
        const char* weightShown;
        const char* valueShown;
    } cases[] = {
        {2, 0.009, 10.01, "3", "0.014", "15.015"},  // 0.0135 kg, not 0.013
        {2, 1.001, 0.000003, "3", "1.502", "0.000005"},  // 1.5015 kg, not 1.501
        {2, 0.001, 0.000001, "1", "0.001", "0.000001"},  // the least of each, halved
        {1, 999999.999, 9999999999999.99, "10", "9999999.99", "99999999999999.9"},
        {2, 0.009, 10.01, "2", "0.009", "10.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " for " + c.weightShown);
        auto line = storedLine();
        line->Cantidad = c.quantity;
        line->PesoEnKg = c.weight;
        line->ValorMercancia = c.value;
        frmMercancia* d = open(line);
        d->txtCantidad->setText(c.typed);
        EXPECT_EQ(d->txtPesoEnKg->text(), c.weightShown);
        EXPECT_EQ(d->txtValorMercancia->text(), c.valueShown);
        ASSERT_TRUE(d->Accept()) << titles().join(", ").toStdString();
        EXPECT_EQ(corvane::ExactNumberText(line->PesoEnKg), c.weightShown);
        EXPECT_EQ(corvane::ExactNumberText(line->ValorMercancia), c.valueShown);
        delete d;
    }
}

// A product chosen fills "Valor mercancía" with the line's value, its price by the line's
// quantity, made once in decimal; a new quantity scales it as it does the weight, and a value
// the clerk typed is the line's at its quantity. A value no stored number holds is shown as it
// is and refused at "Aceptar", naming the box.
TEST_F(GoodsDialog, AProductsValueIsItsPriceByTheLinesQuantity) {
    const struct {
        const char* price;
        const char* quantity;
        const char* shown;
        const char* requantity;  // then typed; empty: none
        const char* reshown;
    } cases[] = {
        {"235.5", "80", "18840", "81", "19075.5"},
        {"0.000001", "0.5", "0.000001", "3", "0.000003"},
        {"3333333333333.33", "3", "9999999999999.99", "1", "3333333333333.33"},
        {"33333333333333.33", "3", "99999999999999.99", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + c.quantity);
        sql("DELETE FROM orgProduct WHERE ProductID=10");
        sql(QString("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit, ClaveProdServ, ClaveUnidad, "
                    "ProductWeight, PriceList) VALUES (10, 'P-10', 'Bridas', 'Pieza', '10101502', 'H87', 1, %1)")
                .arg(c.price));
        auto line = storedLine();
        frmMercancia* d = open(line);
        d->txtCantidad->setText(c.quantity);
        g_chosenProduct = "10";
        d->FindProduct();
        EXPECT_EQ(d->txtValorMercancia->text(), c.shown);
        if (!*c.requantity) {
            corvane::Boxes::Reset();
            EXPECT_FALSE(d->Accept());
            EXPECT_TRUE(corvane::Boxes::Last().text.contains(QString::fromUtf8("«Valor mercancía» tiene más cifras de "
                                                                               "las que se pueden guardar exactamente")))
                << corvane::Boxes::Last().text.toStdString();
            delete d;
            continue;
        }
        d->txtCantidad->setText(c.requantity);
        EXPECT_EQ(d->txtValorMercancia->text(), c.reshown);
        ASSERT_TRUE(d->Accept()) << titles().join(", ").toStdString();
        EXPECT_EQ(corvane::ExactNumberText(line->ValorMercancia), c.reshown);
        delete d;
    }
    // A value typed is the line's at the quantity it was typed at.
    auto line = storedLine();
    frmMercancia* d = open(line);
    d->txtCantidad->setText("80");
    g_chosenProduct = "10";
    d->FindProduct();
    d->txtValorMercancia->setText("100.01");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(d->txtValorMercancia, &out);
    d->txtCantidad->setText("160");
    EXPECT_EQ(d->txtValorMercancia->text(), "200.02");
}

// The tare the dialog works out from the gross and net weights is the complement's: gross
// minus net in decimal, to the three decimals of PesoTara.
TEST_F(GoodsDialog, TheTareWorkedOutFromTheWeightsIsTheOneTheComplementStates) {
    const struct {
        const char* bruto;
        const char* neto;
        double tara;
    } cases[] = {{"10.3", "5.1", 5.2}, {"0.3", "0.1", 0.2}, {"1234567890.123", "0.001", 1234567890.122}, {"5", "7", -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bruto);
        auto line = storedLine();
        Modes m;
        m.sea = true;
        frmMercancia* d = open(line, m);
        d->txtPesoBruto->setText(c.bruto);
        d->txtPesoNeto->setText(c.neto);
        ASSERT_TRUE(d->Accept()) << titles().join(", ").toStdString();
        EXPECT_EQ(line->Detalle().PesoTara, c.tara);  // exactly
        delete d;
    }
}

// A product's hazard mark reads the same in every form it was stored in: "Sí" as a waybill's
// save stores it, the 1 and 0 "Productos" stored once, any spelling of Sí or No. The goods
// dialog offers it, the line takes it, and the product's own window shows it and, saved
// unchanged, keeps it as stored.
TEST_F(GoodsDialog, AProductsHazardMarkReadsTheSameWhateverFormItWasStoredIn) {
    const QString si = QString::fromUtf8("Sí");
    const struct {
        Variant stored;
        QString mark;  // as the dialog, the line and "Productos" say it; empty: none
        QString line;  // the line after "Aceptar"
    } cases[] = {
        {Variant(si), si, si},           {Variant("si"), si, si},         {Variant(QString::fromUtf8("SÍ")), si, si},
        {Variant("1"), si, si},          {Variant("No"), "No", "No"},
        {Variant("0"), "No", "No"},      {Variant("NO"), "No", "No"},     {Variant::Null(), "", "No"},
    };
    // A key the SAT's list says nothing of: the product's mark decides.
    sql("UPDATE orgProduct SET ClaveProdServ='31181701', RowVersion=RowVersion+1 WHERE ProductID=2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.isNull() ? std::string("Null") : c.stored.text().toStdString());
        sql("UPDATE orgProduct SET MaterialPeligroso=?, RowVersion=RowVersion+1 WHERE ProductID=2", {c.stored});
        const QString stored = db.dl().Dlookup("MaterialPeligroso", "orgProduct", "ProductID=2").text();

        auto line = storedLine();
        line->ProductID = 0;
        frmMercancia* d = open(line);
        g_chosenProduct = "2";
        d->FindProduct();
        EXPECT_EQ(d->cboMaterialPeligroso->currentText(), c.line);
        ASSERT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(line->MaterialPeligroso, c.line);
        delete d;

        corvane::frmProducto product(db.engine(), 2);
        EXPECT_EQ(product.Field("MaterialPeligroso")->text(), c.mark);
        ASSERT_TRUE(product.Store()) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(db.dl().Dlookup("MaterialPeligroso", "orgProduct", "ProductID=2").text(), stored);
    }
}

// A product's stored SAT keys come into the dialog as a key typed into their boxes is read: in
// any letter case they are the list's key; one the list does not hold is shown as stored and
// named at once, and "Aceptar" refuses it, never dropping it unsaid.
TEST_F(GoodsDialog, AProductsStoredKeysAreReadAsTypedKeysOrShownAndNamed) {
    sql("INSERT INTO engRefCombo (cboGroupName, Custom1, ItemValue, cboOrder) VALUES ('CartaPorte_TipoEmbalaje', '1A1', "
        "'Bidones de acero', 2), ('CartaPorte20_MaterialPeligroso', 'M0A1', 'Mezcla de prueba', 2)");
    const struct {
        const char* hazard;
        const char* packaging;
        const char* hazardKey;     // the key each box takes; empty: refused
        const char* packagingKey;
        const char* named;         // in the box shown at the choice; none when all are listed
    } cases[] = {
        {"1005", "1a1", "1005", "1A1", nullptr},
        {"m0a1", "1A1", "M0A1", "1A1", nullptr},
        {"1005", "zz9", "1005", "", "«zz9» en «Tipo embalaje»"},
        {"zz9", "4g", "", "4G", "«zz9» en «Clave mat. peligroso»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hazard) + " " + c.packaging);
        sql("UPDATE orgProduct SET CveMaterialPeligroso=?, Embalaje=?, RowVersion=RowVersion+1 WHERE ProductID=1",
            {Variant(c.hazard), Variant(c.packaging)});
        auto line = storedLine();
        line->ProductID = 0;
        frmMercancia* d = open(line);
        g_chosenProduct = "1";
        corvane::Boxes::Reset();
        d->FindProduct();
        const auto shows = [&](QLineEdit* box, const char* stored, const char* key) {
            EXPECT_EQ(box->property("Tag").toString(), QString(key));
            // A listed key shows as its list writes it; another, as stored.
            const QString listed = db.dl().Dlookup("ItemValue", "engRefCombo", "Custom1=?", {Variant(key)}).text();
            EXPECT_EQ(box->text(), *key ? listed : QString(stored));
            EXPECT_FALSE(box->text().isEmpty());
        };
        shows(d->txtCveMaterialPeligroso, c.hazard, c.hazardKey);
        shows(d->txtEmbalaje, c.packaging, c.packagingKey);
        if (c.named) {
            ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
            EXPECT_TRUE(corvane::Boxes::Last().text.contains(QString::fromUtf8(c.named)))
                << corvane::Boxes::Last().text.toStdString();
            corvane::Boxes::Reset();
            EXPECT_FALSE(d->Accept());
            EXPECT_TRUE(corvane::Boxes::Last().text.contains("zz9")) << corvane::Boxes::Last().text.toStdString();
        } else {
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
            ASSERT_TRUE(d->Accept()) << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(line->CveMaterialPeligroso, QString(c.hazardKey));
            EXPECT_EQ(line->Embalaje, QString(c.packagingKey));
        }
        delete d;
    }
}
