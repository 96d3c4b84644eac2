// The goods grid of the general panel: unbound over the document's goods lines, row n
// being the n-th line; simple values are edited in the grid, the rest in the goods
// dialog opened by a double-click.
#include "BoxService.h"
#include "ModuleEngine.h"
#include "Twips.h"
#include "ModeGrid.h"
#include "UnboundGrid.h"
#include "frmMercancia.h"
#include "ucGeneral.h"

namespace transport {

using corvane::GridColumn;
using corvane::GridEdit;
using corvane::Variant;

namespace {

std::shared_ptr<clsMercancias> goodsOf(const std::shared_ptr<clsCartaPorte>& doc) {
    if (!doc) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return doc->Mercancias();
}

double numberOf(const Variant& v) {
    const Variant n = Engine()->getValue(v);
    double d = 0;
    if (n.type() == corvane::VarType::String) return corvane::ParseNumber(n.toString(), &d) ? d : 0;
    return n.toDouble();
}

}  // namespace

void ucGeneral::buildGrid() {
    jgdItems = new corvane::UnboundGrid(this);
    jgdItems->setObjectName("jgdItems");
    const struct {
        const char* key;
        const char* caption;
        bool shown;
        int width;
    } columns[] = {
        {"ID", "ID", false, 100},
        {"ProductID", "ProductID", false, 100},
        {"Cantidad", "Cantidad", true, 60},
        {"Descripcion", "Descripcion", true, 336},
        {"BienesTransp", "Clave Producto", true, 113},
        {"ClaveUnidad", "Clave Unidad", true, 113},
        {"Unidad", "Unidad", true, 80},
        {"PesoEnKg", "Peso (Kg)", true, 67},
    };
    for (const auto& c : columns) {
        GridColumn col;
        col.Key = c.key;
        col.Caption = c.caption;
        col.Visible = c.shown;
        col.Width = c.width;
        col.Edit = c.shown ? GridEdit::Text : GridEdit::None;
        jgdItems->AddColumn(col);
    }
    jgdItems->SetAllowAddNew(true);
    jgdItems->SetAllowDelete(true);
    jgdItems->SetMultiSelect(true);
    jgdItems->SetColors(0xF5F5F5, 0x793F0F);
    jgdItems->SetRowHeight(17);
    jgdItems->SetHeaderHeight(Px(285));
    jgdItems->setGeometry(Px(120), Px(2580), Px(12450), Px(4050));

    jgdItems->UnboundReadData = [this](int row, QVector<Variant>& cells) { readGoodsRow(row, cells); };
    jgdItems->UnboundAddNew = [this](const QVector<Variant>& cells) { addGoodsRow(cells); };
    jgdItems->UnboundUpdate = [this](int row, const QVector<Variant>& cells) { updateGoodsRow(row, cells); };
    jgdItems->UnboundDelete = [this](int row) { deleteGoodsRow(row); };
    connect(jgdItems, &corvane::UnboundGrid::DblClick, this, [this] {
        corvane::GuardedRun("jgdItems_DblClick", [&] { editGoodsLine(); });
    });
    auto recount = [this] {
        if (dataLoaded_) corvane::GuardedRun("RefreshNumErrores", [&] { RefreshNumErrores(); });
    };
    connect(jgdItems, &corvane::UnboundGrid::SelectionChange, this, recount);
    connect(jgdItems, &corvane::UnboundGrid::RowColChange, this, recount);
}

void ucGeneral::RefreshGrid() {
    jgdItems->SetItemCount(CartaPorte ? CartaPorte->Mercancias()->Count() : 0);
    jgdItems->Refresh();
}

void ucGeneral::readGoodsRow(int row, QVector<Variant>& cells) {
    if (jgdItems->ItemCount() <= 0 || !CartaPorte) return;
    auto goods = CartaPorte->Mercancias();
    if (row > goods->Count()) return;
    auto line = goods->Item(row);
    if (!line) return;
    corvane::ReadCells(*jgdItems, *line, cells);
}

void ucGeneral::addGoodsRow(const QVector<Variant>& cells) {
    // The ID column is the line's own temporary number.
    modegrid::Add(*jgdItems, *goodsOf(CartaPorte), cells, 2);
}

void ucGeneral::updateGoodsRow(int row, const QVector<Variant>& cells) {
    auto goods = goodsOf(CartaPorte);
    const auto line = goods->Item(row);
    const double weight = line ? line->PesoEnKg : 0;
    modegrid::Update(*jgdItems, *goods, row, cells);
    // A weight typed into the row is stated anew: the line's product may take it at the save.
    if (line && line->PesoEnKg != weight) line->PesoDado = true;
}

void ucGeneral::deleteGoodsRow(int row) {
    auto goods = goodsOf(CartaPorte);
    auto line = goods->Item(row);
    if (!line) throw corvane::RuntimeError(5, "Invalid procedure call or argument");
    // Only a stored line leaves a placeholder, so that the save deletes its row.
    if (line->ID > 0) {
        auto placeholder = CartaPorte->MercanciasDeleted()->Add(line->Key.isEmpty() ? "ID" + QString::number(line->ID)
                                                                                    : line->Key);
        placeholder->ID = line->ID;
    }
    goods->Remove(row);
}

void ucGeneral::editGoodsLine() {
    auto goods = goodsOf(CartaPorte);
    const int row = jgdItems->Row();
    // A locked grid shows its lines in the dialog and adds none through it.
    if (row < 0 && !jgdItems->AllowAddNew()) return;
    std::shared_ptr<clsMercancia> line;
    bool added = false;
    if (row < 0) {
        line = goods->Add("IDNew");
        added = true;
    } else if (numberOf(jgdItems->Value("ID")) == 0) {
        // The new-record line, typed but not yet added: its cells are read as the grid's
        // own adding reads them, so the dialog shows the line the grid would store.
        line = goods->Add("IDNew");
        added = true;
        try {
            for (int i = 2; i <= jgdItems->ColumnCount(); ++i)
                modegrid::SetCell(*jgdItems, *line, i, jgdItems->Value(jgdItems->Column(i).Key));
        } catch (const std::exception&) {
            goods->Remove(goods->Count());
            throw;
        }
        line->MaterialPeligroso = "No";
    } else {
        line = goods->ItemWithID(int32_t(numberOf(jgdItems->Value("ID"))));
        if (!line) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    }
    auto dialog = std::make_unique<frmMercancia>(window());
    dialog->Mercancia = line;
    dialog->Autotransporte = CartaPorte->Autotransporte;
    dialog->TransporteMaritimo = CartaPorte->TransporteMaritimo;
    dialog->TransporteAereo = CartaPorte->TransporteAereo;
    dialog->TransporteFerroviario = CartaPorte->TransporteFerroviario;
    dialog->TranspInternac = CartaPorte->TranspInternac != QLatin1String("No");
    dialog->EntradaSalidaMerc = CartaPorte->EntradaSalidaMerc;
    dialog->Ubicaciones = CartaPorte->Ubicaciones();
    dialog->Frm = Frm;
    dialog->exec();
    if (!dialog->Cancelled) {
        if (!Frm->DocBloqueado()) CartaPorte->RenameUbicacionesBoundBy(*line);
        RefreshGrid();
        RefreshNumErrores();
    } else if (added) {
        goods->Remove("ID" + QString::number(line->ID));
    }
}

}  // namespace transport
