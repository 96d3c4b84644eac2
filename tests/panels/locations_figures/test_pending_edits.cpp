// What is typed in a grid and not yet committed (a cell of a row the user did not leave,
// or a new-record line) is what the window saves and what its change check sees, in
// every panel's grid: the goods grid of the general panel and the figures grid.
#include "EditorsFixture.h"
#include "Dispatcher.h"

using namespace editorstest;

namespace {

// Adds a stored waybill and readers that show what storage holds for that waybill's goods and
// figures rows. The tests compare these readers against what was typed.
class PendingEdits : public EditorsTest {
protected:
    // A stored waybill with one goods line and one owner linked to entity 10, open again.
    transport::frmMain* openStored() {
        transport::frmMain* w = open();
        auto doc = w->ucGeneral->CartaPorte;
        auto line = doc->Mercancias()->Add("IDNew");
        line->Descripcion = "Tornillos";
        auto f = doc->FigurasTransporte()->Add("IDNew");
        f->TipoFigura = "02";
        f->TipoFiguraID = 2;
        f->BusinessEntityID = 10;
        f->NombreFigura = "Transportes del Norte";
        f->AddressDetailID = 500;
        // The save must succeed so that the window has an ID. Without one the reopen and both
        // readers would find no rows.
        EXPECT_TRUE(engine.Save(w));
        id = w->ID;
        // Reopening means the grids show rows loaded from storage, so later edits are measured
        // against stored state.
        delete w;
        return open(id);
    }
    QString storedGoods() {
        // Rows are ordered by their ID, so they appear in insert order. printf('%g') prints a
        // quantity of 5 as "5", and an unset quantity as "0", giving strings such as
        // "Tornillos:0,Tuercas:2".
        return dl().ExecuteScalar("SELECT group_concat(Descripcion || ':' || printf('%g', Cantidad), ',') FROM "
                                  "(SELECT * FROM docTransportMercancia WHERE TransportID=? ORDER BY TransportMercanciaID)",
                                  {Variant(id)})
            .text();
    }
    QString storedFigures() {
        // Names are joined in figure-ID order, so a new figure appears after "Transportes del
        // Norte".
        return dl().ExecuteScalar("SELECT group_concat(NombreFigura, ',') FROM (SELECT * FROM docTransportFigura "
                                  "WHERE TransportID=? ORDER BY TransportFiguraID)",
                                  {Variant(id)})
            .text();
    }
    // Stays 0 until openStored saves; the locked test also uses it for its UPDATE and reopen.
    int32_t id = 0;
};

}  // namespace

TEST_F(PendingEdits, WhatIsTypedInAGridIsSavedAndCountsAsAChange) {
    // These are the three ways a pending edit can be observed: the ribbon Save command, closing
    // with a Yes answer, or the change check alone.
    enum Action { RibbonSave, CloseYes, ChangeCheck };
    struct Grid {
        const char* name;
        std::function<corvane::UnboundGrid*(transport::frmMain*)> show;
        std::function<QString()> stored;
    };
    const Grid grids[] = {
        {"goods", [](transport::frmMain* w) { return w->ucGeneral->jgdItems; }, [this] { return storedGoods(); }},
        {"figures",
         [this](transport::frmMain* w) {
             // The figures grid is taken only after showPanel shows its panel. The goods grid is
             // read straight from the general panel.
             return showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte))->jgdItems;
         },
         [this] { return storedFigures(); }},
    };
    struct Edit {
        const char* grid;
        const char* what;
        std::function<void(corvane::UnboundGrid*)> type;  // leaves the edit pending, as Enter does
        QString stored;                                    // what the save must store
    };
    // Row 1 is the stored line and row 0 is the new-record line. The expected strings show editing
    // row 1 changes the existing record, while row 0 adds one after it.
    const Edit edits[] = {
        {"goods", "a cell", [](corvane::UnboundGrid* g) { g->EditCell(1, "Cantidad", Variant("5")); }, "Tornillos:5"},
        {"goods", "a new line",
         [](corvane::UnboundGrid* g) {
             g->EditCell(0, "Descripcion", Variant("Tuercas"));
             g->EditCell(0, "Cantidad", Variant("2"));
         },
         "Tornillos:0,Tuercas:2"},
        {"figures", "a cell", [](corvane::UnboundGrid* g) { g->EditCell(1, "NombreFigura", Variant("Otro nombre")); },
         "Otro nombre"},
        {"figures", "a new line",
         [](corvane::UnboundGrid* g) {
             g->EditCell(0, "TipoFiguraID", Variant(int32_t(3)));
             g->EditCell(0, "NombreFigura", Variant("Arrendadora Sur"));
         },
         "Transportes del Norte,Arrendadora Sur"},
    };
    for (const Grid& grid : grids) {
        for (const Edit& e : edits) {
            // Each edit runs only on its own grid, so 2 grids × 2 edits × 3 actions gives 12 runs.
            if (QLatin1String(e.grid) != QLatin1String(grid.name)) continue;
            for (Action action : {RibbonSave, CloseYes, ChangeCheck}) {
                SCOPED_TRACE(std::string(grid.name) + ", " + e.what + ", action " + std::to_string(action));
                // A QPointer is used because the CloseYes branch does not delete the window itself
                // and leaves it to CloseWindow.
                QPointer<transport::frmMain> w = openStored();
                // This snapshot lets ChangeCheck prove that asking did not write anything.
                const QString before = grid.stored();
                corvane::UnboundGrid* g = grid.show(w);
                // A freshly loaded window must not report changes, so any later prompt comes only
                // from the typed edit.
                ASSERT_FALSE(asksToSave(w));
                e.type(g);
                switch (action) {
                    case RibbonSave:
                        transport::ExecuteCommand(w, "Save");
                        EXPECT_EQ(grid.stored(), e.stored);
                        EXPECT_FALSE(asksToSave(w));  // what the window shows is what is stored
                        delete w;
                        break;
                    case CloseYes:
                        // Reset clears earlier boxes so that exactly one prompt, the save
                        // question, is counted. The scripted Yes makes closing save first.
                        corvane::Boxes::Reset();
                        corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
                        EXPECT_TRUE(w->CloseWindow());
                        EXPECT_EQ(corvane::Boxes::Shown().size(), 1);
                        EXPECT_EQ(grid.stored(), e.stored);
                        break;
                    case ChangeCheck:
                        // The change check must see the uncommitted cell while storage still holds
                        // the values read before the edit.
                        EXPECT_TRUE(asksToSave(w));
                        EXPECT_EQ(grid.stored(), before);
                        delete w;
                        break;
                }
                // Pending events are processed before the next run opens a fresh window.
                flush();
            }
        }
    }
}

// A waybill that may not be changed (here suppressed): no grid takes a typed row, and a
// double-click without a row opens no dialog and adds nothing.
TEST_F(PendingEdits, ALockedWaybillsGridsAddNothing) {
    openStored();
    // Marking the waybill deleted makes it locked, as the assertion on DocBloqueado below
    // requires. The window is opened after this update so the load sees the deletion.
    sql("UPDATE docTransport SET DeletedOn='2024-02-02 10:00:00' WHERE TransportID=?", {Variant(id)});
    const struct {
        const char* grid;
        std::function<corvane::UnboundGrid*(transport::frmMain*)> show;
        std::function<int(transport::frmMain*)> count;
    } cases[] = {
        {"locations",
         [this](transport::frmMain* w) {
             return showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones))->jgdItems;
         },
         [](transport::frmMain* w) { return w->ucGeneral->CartaPorte->Ubicaciones()->Count(); }},
        {"figures",
         [this](transport::frmMain* w) {
             return showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte))->jgdItems;
         },
         [](transport::frmMain* w) { return w->ucGeneral->CartaPorte->FigurasTransporte()->Count(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grid);
        transport::frmMain* w = open(id);
        ASSERT_TRUE(w->DocBloqueado());
        corvane::UnboundGrid* g = c.show(w);
        const int before = c.count(w);
        // This types into the new-record row and then leaves it, which is the step that would
        // commit a row in an editable grid.
        g->EditCell(0, g->Column(2).Key, Variant("1"));
        g->SetRow(-1);
        bool opened = false;
        // The timer runs inside any modal loop the double-click starts. It records and rejects a
        // visible dialog so the test cannot hang.
        QTimer::singleShot(0, [&opened] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) {
                    opened = true;
                    d->reject();
                }
        });
        // Row -1 is a double-click with no row under it.
        g->DoubleClick(-1);
        flush();
        EXPECT_FALSE(opened);
        // The count must stay the same: neither the typed row nor the double-click may add a
        // location or figure.
        EXPECT_EQ(c.count(w), before);
        delete w;
    }
}
