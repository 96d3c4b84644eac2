// The goods dialog's three grids, each unbound over one list of the working copy: the
// quantities carried between locations, the identification guides and the customs
// documents. Row r is item r of the list; a removed stored row leaves its key and ID in
// the list of removed rows, which the line's save deletes.
#include "BoxService.h"
#include "ModuleEngine.h"
#include "Twips.h"
#include "ModeGrid.h"
#include "UnboundGrid.h"
#include "frmMercancia.h"

namespace transport {

using corvane::GridColumn;
using corvane::GridEdit;
using corvane::UnboundGrid;
using corvane::Variant;

namespace {

UnboundGrid* newGrid(QWidget* parent, const char* name,
                     std::initializer_list<std::tuple<const char*, const char*, GridEdit, int>> columns) {
    auto* grid = new UnboundGrid(parent);
    grid->setObjectName(name);
    for (const auto& [key, caption, edit, width] : columns) {
        GridColumn c;
        c.Key = key;
        c.Caption = QString::fromUtf8(caption);
        c.Edit = edit;
        c.Width = width;
        c.Visible = QLatin1String(key) != QLatin1String("ID");
        grid->AddColumn(c);
    }
    grid->SetAllowAddNew(true);
    grid->SetAllowDelete(true);
    grid->SetMultiSelect(true);
    grid->SetColors(16119285, 7945999);
    grid->SetRowHeight(17);
    grid->SetHeaderHeight(Px(285));
    return grid;
}

// The unbound events of one grid over a list (C) and its list of removed rows (D),
// both reached through the working copy when the event runs.
template <class List>
void bind(UnboundGrid* grid, std::function<std::shared_ptr<List>()> list, std::function<std::shared_ptr<List>()> removed) {
    grid->UnboundReadData = [grid, list](int row, corvane::GridRow& cells) {
        if (grid->ItemCount() <= 0) return;
        auto c = list();
        if (!c || row > c->Count()) return;
        auto item = c->Item(row);
        if (!item) return;
        corvane::ReadCells(*grid, *item, cells);
    };
    grid->UnboundUpdate = [grid, list](int row, const corvane::GridRow& cells) {
        if (grid->ItemCount() <= 0) return;
        auto c = list();
        if (!c) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        transport::modegrid::Update(*grid, *c, row, cells);
    };
    grid->UnboundAddNew = [grid, list](const corvane::GridRow& cells) {
        auto c = list();
        if (!c) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        // The new row's ID cell is empty: the item is stored as a new row at the save.
        transport::modegrid::Add(*grid, *c, cells, 1);
    };
    grid->UnboundDelete = [list, removed](int row) {
        auto c = list();
        auto item = c ? c->Item(row) : nullptr;
        if (!item) throw corvane::RuntimeError(5, "Invalid procedure call or argument");
        if (item->ID > 0) removed()->Add(item->Key)->ID = item->ID;
        c->Remove(row);
    };
}

}  // namespace

void frmMercancia::buildGrids() {
    jgdCantidadTransportada = newGrid(this, "jgdCantidadTransportada",
                                      {{"ID", "ID", GridEdit::None, 40},
                                       {"Cantidad", "Cantidad", GridEdit::Text, 90},
                                       {"OrigenUbicacionID", "Origen", GridEdit::DropDown, 170},
                                       {"DestinoUbicacionID", "Destino", GridEdit::DropDown, 170},
                                       {"CvesTransporte", "Clave Transporte", GridEdit::DropDown, 150}});
    jgdGuias = newGrid(this, "jgdGuias",
                       {{"ID", "ID", GridEdit::None, 40},
                        {"NumeroGuiaIdentificacion", "No. Guía", GridEdit::Text, 150},
                        {"DescripGuiaIdentificacion", "Descripción", GridEdit::Text, 300},
                        {"PesoGuiaIdentificacion", "Peso (Kg)", GridEdit::Text, 90}});
    jgdPedimentos = newGrid(this, "jgdPedimentos", {{"ID", "ID", GridEdit::None, 40}, {"Pedimento", "Pedimento", GridEdit::Text, 300}});

    bind<clsCantidadesTransporta>(
        jgdCantidadTransportada, [this] { return work_ ? work_->CantidadesTransporta() : nullptr; },
        [this] { return work_ ? work_->CantidadesTransportaDeleted() : nullptr; });
    bind<clsGuiasIdentificacion>(
        jgdGuias, [this] { return work_ ? work_->GuiasIdentificacion() : nullptr; }, [this] { return work_ ? work_->GuiasIdentificacionDeleted() : nullptr; });
    bind<clsPedimentos>(
        jgdPedimentos, [this] { return work_ ? work_->Pedimentos() : nullptr; }, [this] { return work_ ? work_->PedimentosDeleted() : nullptr; });
}

void frmMercancia::LoadUbicaciones() {
    const bool cleared = corvane::GuardedRun("LoadUbicaciones", [&] {
        jgdCantidadTransportada->ClearValueList("OrigenUbicacionID");
        jgdCantidadTransportada->ClearValueList("DestinoUbicacionID");
    });
    if (!cleared || !Ubicaciones) return;
    // A location that cannot be listed is left out; the others still are.
    for (const auto& u : *Ubicaciones) {
        try {
            const char* column = u->TipoUbicacion == QLatin1String("Origen")    ? "OrigenUbicacionID"
                                 : u->TipoUbicacion == QLatin1String("Destino") ? "DestinoUbicacionID"
                                                                                : nullptr;
            if (!column) continue;
            const Variant name = Engine()->Dlookup("UbicacionNombre", "cEstrava", "UbicacionID=?", {Variant(u->UbicacionID)});
            jgdCantidadTransportada->AddValueListItem(column, Variant(u->UbicacionID), name.text());
        } catch (const std::exception&) {
            // On error, go on: this location is only missing from the pick list; the
            // quantities keep the locations they hold.
        }
    }
    jgdCantidadTransportada->ApplyColumns();
}

void frmMercancia::LoadCvesTransporte() {
    corvane::GuardedRun("LoadCvesTransporte", [&] {
        jgdCantidadTransportada->ClearValueList("CvesTransporte");
        const struct {
            bool on;
            int value;
            const char* text;
        } keys[] = {{Autotransporte, 1, "01 - Autotransporte"},
                    {TransporteMaritimo, 2, "02 - Transporte Marítimo"},
                    {TransporteAereo, 3, "03 - Transporte Aéreo"},
                    {TransporteFerroviario, 4, "04 - Transporte Ferroviario"}};
        for (const auto& k : keys)
            if (k.on)
                jgdCantidadTransportada->AddValueListItem("CvesTransporte", Variant(int16_t(k.value)), QString::fromUtf8(k.text));
        jgdCantidadTransportada->ApplyColumns();
    });
}

}  // namespace transport
