// The header of the general panel: every edit is written into the open document at once.
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "GeneralFixture.h"
#include "OnDialog.h"
#include "frmCatalogo.h"

using namespace generaltest;
using transport::frmCatalogo;
using transport::ucGeneral;

namespace {

// The document's header and what the panel shows of it.
QString header(ucGeneral* g) {
    // The reference reads the panel's own document, so each call shows the values as they stand
    // after the last edit.
    transport::clsCartaPorte& d = *g->CartaPorte;
    QStringList modes;
    if (d.Autotransporte) modes << "auto";
    if (d.TransporteMaritimo) modes << "mar";
    if (d.TransporteAereo) modes << "aereo";
    if (d.TransporteFerroviario) modes << "ferro";
    QString boxes;
    // Boxes 1 to 4 are road, sea, air and rail. Each shows X if ticked and enabled, x if ticked
    // and locked, _ if unticked and enabled, and . if unticked and locked. For example, a new
    // waybill gives X___.
    for (int i = 1; i <= 4; ++i)
        boxes += g->chkTipoTransporte[i]->isChecked() ? (g->chkTipoTransporte[i]->isEnabled() ? "X" : "x")
                                                      : (g->chkTipoTransporte[i]->isEnabled() ? "_" : ".");
    // Each arg() call fills the lowest-numbered markers left. The two-string call fills %1 and %2,
    // the country ID fills %3, the five-string call fills %4 to %8, and the last three fill %9,
    // %10 and %11.
    return QString("%1 %2 %3/%4 via=%5 [%6] boxes=%7 unit=%8 cargo=%9 strip=%10 charge=%11")
        .arg(d.TranspInternac, d.EntradaSalidaMerc)
        .arg(d.PaisOrigenDestinoID)
        .arg(d.PaisOrigenDestino, d.ViaEntradaSalida, modes.join(","), boxes, d.Mercancias()->UnidadPeso)
        .arg(d.Mercancias()->CargoPorTasacion)
        .arg(g->picTransporteInternacional->isVisible() ? "on" : "off")
        .arg(g->txtCargoPorTasacion->isVisible() ? "on" : "off");
}

// Each entry pairs an action on the panel with the header expected straight after it, and is
// labelled for the failure trace.
struct Edit {
    const char* what;
    std::function<void(ucGeneral*)> act;
    QString expected;
};

}  // namespace

TEST_F(GeneralTest, ANewWaybillOpensWithItsDefaultsAndUnchanged) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    ASSERT_TRUE(g->DataLoaded());
    // A national waybill starts with road as its only mode, entry, way 01, no country and
    // kilograms. The strip and the charge are hidden, and all four boxes are enabled.
    EXPECT_EQ(header(g), "No Entrada 0/ via=01 [auto] boxes=X___ unit=KGM cargo=0 strip=off charge=off");
    EXPECT_EQ(g->cboTransporteInternacional->currentText(), "No");
    EXPECT_EQ(g->txtClaveUnidadPeso->text(), "Kilogramo");  // the catalogue's name of the code
    EXPECT_EQ(g->txtClaveUnidadPeso->property("Tag").toString(), "KGM");
    EXPECT_EQ(g->cboStatusExtra->currentText(), "Abierto");  // the first status
    EXPECT_EQ(g->lblTitle->text(), "General");
    // Loading the defaults must not mark the document as edited.
    EXPECT_FALSE(g->DataHasChanged());
    // The mandatory inputs carry the mandatory colour.
    for (QWidget* c : std::initializer_list<QWidget*>{g->cboTransporteInternacional, g->cboTransporteIntlVia,
                                                      g->cboPaisOrigenDestino, g->txtClaveUnidadPeso})
        EXPECT_EQ(transport::BackColor(c), transport::MandatoryColor) << c->objectName().toStdString();
}

// The edits run in order on one panel, and each expected header builds on every edit before it.
// Reordering or removing an entry changes the header that the later entries expect.
TEST_F(GeneralTest, EachHeaderEditSetsTheDocument) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    // A null name makes the action cancel the picker. Otherwise the action selects the catalogue
    // row whose second column matches the name, and confirms it.
    auto pickUnit = [](const char* name) {
        return [name](ucGeneral* g) {
            // The picker fills its list while it shows: answer once it is shown.
            OnDialog<frmCatalogo>([name](frmCatalogo* f) {
                // The void click() result is returned only to leave the handler early.
                if (!name) return f->cmdCancel()->click();
                // The list is filled here so that its rows exist before the search below.
                f->FillLv();
                for (int i = 0; i < f->lv()->topLevelItemCount(); ++i)
                    if (f->lv()->topLevelItem(i)->text(1) == name) f->lv()->setCurrentItem(f->lv()->topLevelItem(i));
                f->cmdOK()->click();
                // If OK left the dialog open, for example because no row matched, cancelling ends
                // the modal loop so the test does not hang.
                if (f->isVisible()) f->cmdCancel()->click();  // never leave the test waiting
            });
            g->cmdClaveUnidadPeso->click();
        };
    };
    // Going international locks and clears the boxes and takes the mode from the way instead.
    // Going national keeps way 04 but drops its mode, so the header shows no mode until a box is
    // ticked.
    const std::vector<Edit> edits = {
        {"international: Entrada, Mexico and the first way, boxes cleared and locked",
         [](ucGeneral* g) { g->cboTransporteInternacional->setCurrentIndex(1); },
         "Sí Entrada 412/MEX via=01 [auto] boxes=.... unit=KGM cargo=0 strip=on charge=off"},
        {"the second way makes sea the only mode", [](ucGeneral* g) { g->cboTransporteIntlVia->setCurrentIndex(1); },
         "Sí Entrada 412/MEX via=02 [mar] boxes=.... unit=KGM cargo=0 strip=on charge=off"},
        {"the third way is air, which shows the appraisal charge",
         [](ucGeneral* g) { g->cboTransporteIntlVia->setCurrentIndex(2); },
         "Sí Entrada 412/MEX via=03 [aereo] boxes=.... unit=KGM cargo=0 strip=on charge=on"},
        {"the fifth way has a code and no mode", [](ucGeneral* g) { g->cboTransporteIntlVia->setCurrentIndex(4); },
         "Sí Entrada 412/MEX via=05 [] boxes=.... unit=KGM cargo=0 strip=on charge=off"},
        {"the fourth way is rail", [](ucGeneral* g) { g->cboTransporteIntlVia->setCurrentIndex(3); },
         "Sí Entrada 412/MEX via=04 [ferro] boxes=.... unit=KGM cargo=0 strip=on charge=off"},
        {"exit", [](ucGeneral* g) { g->cboTransporteIntlES->setCurrentIndex(1); },
         "Sí Salida 412/MEX via=04 [ferro] boxes=.... unit=KGM cargo=0 strip=on charge=off"},
        {"another country and its ISO3",
         [](ucGeneral* g) { transport::Engine()->SetCboListIndexBasedOnItemData(g->cboPaisOrigenDestino, 200); },
         "Sí Salida 200/USA via=04 [ferro] boxes=.... unit=KGM cargo=0 strip=on charge=off"},
        {"national again: no mode until a box is ticked",
         [](ucGeneral* g) { g->cboTransporteInternacional->setCurrentIndex(0); },
         "No Salida 200/USA via=04 [] boxes=____ unit=KGM cargo=0 strip=off charge=off"},
        {"sea ticked", [](ucGeneral* g) { g->chkTipoTransporte[2]->click(); },
         "No Salida 200/USA via=04 [mar] boxes=_X__ unit=KGM cargo=0 strip=off charge=off"},
        {"air ticked too: the charge shows", [](ucGeneral* g) { g->chkTipoTransporte[3]->click(); },
         "No Salida 200/USA via=04 [mar,aereo] boxes=_XX_ unit=KGM cargo=0 strip=off charge=on"},
        {"the charge typed", [](ucGeneral* g) { g->txtCargoPorTasacion->setText("1250.5"); },
         "No Salida 200/USA via=04 [mar,aereo] boxes=_XX_ unit=KGM cargo=1250.5 strip=off charge=on"},
        {"air unticked hides the charge and keeps it", [](ucGeneral* g) { g->chkTipoTransporte[3]->click(); },
         "No Salida 200/USA via=04 [mar] boxes=_X__ unit=KGM cargo=1250.5 strip=off charge=off"},
        {"road and rail ticked", [](ucGeneral* g) {
             g->chkTipoTransporte[1]->click();
             g->chkTipoTransporte[4]->click();
         },
         "No Salida 200/USA via=04 [auto,mar,ferro] boxes=XX_X unit=KGM cargo=1250.5 strip=off charge=off"},
        {"a unit picked from the catalogue", pickUnit("Tonelada"),
         "No Salida 200/USA via=04 [auto,mar,ferro] boxes=XX_X unit=TNE cargo=1250.5 strip=off charge=off"},
        {"a cancelled picker changes nothing", pickUnit(nullptr),
         "No Salida 200/USA via=04 [auto,mar,ferro] boxes=XX_X unit=TNE cargo=1250.5 strip=off charge=off"},
    };
    // The trace names the failing edit, and the loop carries on, so one wrong step still reports
    // the steps after it.
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        e.act(g);
        EXPECT_EQ(header(g), e.expected);
    }
    // The field shows the catalogue name, while the document holds the code TNE. The cancelled
    // picker left both as they were.
    EXPECT_EQ(g->txtClaveUnidadPeso->text(), "Tonelada");
    EXPECT_TRUE(g->DataHasChanged());
}

// "Unidad Peso" takes a code typed into it, in any letter case, on leaving the box or on
// saving; a code the list lacks stays in the box and stops the save with a box naming it.
TEST_F(GeneralTest, AUnitOfWeightTypedIsTakenOrRefused) {
    // Each case opens a fresh window, types into the unit box, saves, and then checks the
    // document, the field and the stored row.
    struct Case {
        const char* typed;
        bool leave;          // the box is left before the save
        const char* unit;    // the goods' unit after the save
        const char* shown;
        bool saved;
    };
    // The lowercase tne is taken as TNE. "KGM - Kilogramo" is read as the code KGM. LBR is not in
    // the list, so the unit stays at its default KGM and the box keeps the text LBR.
    const Case cases[] = {
        {"TNE", true, "TNE", "Tonelada", true},
        {"tne", false, "TNE", "Tonelada", true},
        {"KGM - Kilogramo", false, "KGM", "Kilogramo", true},
        {"LBR", true, "KGM", "LBR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing the record of message boxes lets the checks below see only the boxes from this
        // case.
        corvane::Boxes::Reset();
        transport::frmMain* w = open();
        ucGeneral* g = w->ucGeneral;
        ASSERT_FALSE(g->txtClaveUnidadPeso->isReadOnly());
        g->txtClaveUnidadPeso->selectAll();
        g->txtClaveUnidadPeso->insert(QString::fromUtf8(c.typed));  // typed: the box counts as modified
        // This emits the signal that leaving the box would emit, so the code is resolved before
        // the save rather than during it.
        if (c.leave) emit g->txtClaveUnidadPeso->editingFinished();
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());  // leaving says nothing yet
        // The engine's save returns false when the panel refuses the unit, and the save then
        // stops.
        EXPECT_EQ(engine.Save(w), c.saved);
        EXPECT_EQ(g->CartaPorte->Mercancias()->UnidadPeso, c.unit);
        EXPECT_EQ(g->txtClaveUnidadPeso->text(), c.shown);
        if (c.saved) {
            EXPECT_EQ(dl().Dlookup("MercanciasUnidadPeso", "docTransport", "TransportID=?", {corvane::Variant(w->ID)}).text(),
                      c.unit);
            EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        } else {
            // A refused save writes no row, so the window keeps ID 0.
            EXPECT_EQ(w->ID, 0);
            EXPECT_EQ(corvane::Boxes::Last().text,
                      QString::fromUtf8("La clave «LBR» no es una clave del catálogo de unidades de peso del SAT. "
                                        "Escriba una clave del catálogo o búsquela con el botón junto al campo."));
        }
        delete w;
    }
}

// A stamped document must keep its mode boxes locked, both through a switch back to national and
// through UnlockFields.
TEST_F(GeneralTest, ABlockedWaybillKeepsItsBoxesLocked) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    // Setting the flag before the switch shows that the national switch, which enables the boxes
    // on an unstamped document, does not enable them here.
    w->DocTimbrado = true;
    g->cboTransporteInternacional->setCurrentIndex(1);
    g->cboTransporteInternacional->setCurrentIndex(0);
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(g->chkTipoTransporte[i]->isEnabled());
    g->UnlockFields();
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(g->chkTipoTransporte[i]->isEnabled());
    w->DocTimbrado = false;
    // Once the flag is cleared, the same call enables all four boxes.
    g->UnlockFields();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(g->chkTipoTransporte[i]->isEnabled());
}

// The first check fails on the mode while the unit is still KGM. The second check fails on the
// unit once the mode is back. Both failures report through a message box titled as shown.
TEST_F(GeneralTest, ValidationAsksForAModeAndAWeightUnit) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    g->chkTipoTransporte[1]->click();  // no mode left
    // This value is used to show that a failed check leaves the document's way untouched.
    g->CartaPorte->ViaEntradaSalida = "03";
    EXPECT_FALSE(g->ValidData());
    EXPECT_EQ(corvane::Boxes::Last().text, "Debe de seleccionar por lo menos una vía de transporte");
    EXPECT_EQ(corvane::Boxes::Last().title, "Transporte");
    EXPECT_EQ(g->CartaPorte->ViaEntradaSalida, "03");  // unchanged by a refused check
    g->chkTipoTransporte[1]->click();
    g->txtClaveUnidadPeso->setProperty("Tag", QString());
    EXPECT_FALSE(g->ValidData());
    EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que asignar una unidad de peso");
    g->txtClaveUnidadPeso->setProperty("Tag", "KGM");
    EXPECT_TRUE(g->ValidData());
    // A passing check writes the way combo's position as a two-digit code, so index 0 gives "01"
    // and overwrites the "03" set above.
    EXPECT_EQ(g->CartaPorte->ViaEntradaSalida, "01");  // the way list's position, as a code
}

// The unit code is looked up in the catalogue to find its name, even when the code contains a
// quote.
TEST_F(GeneralTest, TheWeightUnitIsLookedUpAsAValue) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    // The doubled quote stores the code K'G. A lookup that pasted the code into SQL text would
    // break on that quote.
    sql("INSERT INTO engRefCombo (cboGroupName, ItemData, ItemValue, Custom1) VALUES "
        "('CartaPorte20_ClaveUnidadPeso', 9, 'Unidad rara', 'K''G')");
    corvane::Boxes::Reset();
    // Setting the unit directly and reloading sends the code through the panel's catalogue lookup.
    g->CartaPorte->Mercancias()->UnidadPeso = "K'G";
    g->LoadControlWithData();
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
    EXPECT_EQ(g->txtClaveUnidadPeso->text(), "Unidad rara");
    // The field's Tag keeps the raw code, with its quote unchanged, alongside the name shown.
    EXPECT_EQ(g->txtClaveUnidadPeso->property("Tag").toString(), "K'G");
}
