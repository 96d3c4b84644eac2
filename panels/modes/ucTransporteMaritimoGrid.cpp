// The containers grid of the sea panel: one row a container of the sea transport. A
// container is chosen among the host's container vehicles, which brings its plate and
// SAT type; the type can also be chosen from the SAT list on its own.
#include "BoxService.h"
#include "ModeGrid.h"
#include "ModuleEngine.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "ucTransporteMaritimo.h"

namespace transport {

using corvane::GridColumn;
using corvane::GridEdit;
using corvane::Variant;

namespace {
// Group name of the SAT container-type list in the reference combos; the type dropdown is filled
// from this group and codes are looked up by it.
const QString kContenedorMaritimo = QStringLiteral("CartaPorte_ContenedorMaritimo");
}

// jgdItems_ListSelected tests positions 2 and 5, which are the Contenedor and TipoContenedorID
// entries of this table counted from 1, so reordering the table breaks that handler.
void ucTransporteMaritimo::buildGrid() {
    jgdItems = new corvane::UnboundGrid(this);
    jgdItems->setObjectName("jgdItems");
    // TipoContenedor is hidden and holds the SAT type code, while TipoContenedorID is the visible
    // dropdown that lets the user pick it.
    const struct {
        const char* key;
        const char* caption;
        bool shown;
        int width;
        GridEdit edit;
    } columns[] = {
        {"ID", "ID", false, 100, GridEdit::None},
        {"VehicleID", "Contenedor", true, 167, GridEdit::DropDown},
        {"MatriculaContenedor", "Matricula Contenedor", true, 133, GridEdit::Text},
        {"TipoContenedor", "Tipo Contenedor", false, 133, GridEdit::None},
        {"TipoContenedorID", "Tipo Contenedor", true, 233, GridEdit::DropDown},
        {"NumPrecinto", "No. Precinto", true, 133, GridEdit::Text},
    };
    for (const auto& c : columns) {
        GridColumn col;
        col.Key = c.key;
        col.Caption = QString::fromUtf8(c.caption);
        col.Visible = c.shown;
        col.Width = c.width;
        col.Edit = c.edit;
        jgdItems->AddColumn(col);
    }
    jgdItems->SetAllowAddNew(true);
    jgdItems->SetAllowDelete(true);
    jgdItems->SetMultiSelect(true);
    jgdItems->setGeometry(Px(120), Px(5580), Px(12405), Px(1635));

    // With no transport loaded, each callback does nothing or raises an error, so the grid never
    // reaches a missing container list.
    jgdItems->UnboundReadData = [this](int row, corvane::GridRow& cells) {
        if (!sea_) return;
        modegrid::Read(*jgdItems, *sea_->Contenedores(), row, cells);
        // A container typed by hand has no vehicle: its cell shows nothing.
        const int vehicle = jgdItems->ColumnIndex("VehicleID");
        // ColumnIndex counts from 1, so the cell sits at vehicle - 1; the bounds check skips a
        // missing column, and a vehicle ID of 0 shows blank instead of an unmatched entry.
        if (vehicle > 0 && vehicle <= cells.size() && Engine()->getValue(cells[vehicle - 1]).toLong() == 0)
            cells[vehicle - 1] = Variant::Null();
    };
    jgdItems->UnboundUpdate = [this](int row, const corvane::GridRow& cells) {
        if (sea_) modegrid::Update(*jgdItems, *sea_->Contenedores(), row, cells);
    };
    jgdItems->UnboundAddNew = [this](const corvane::GridRow& cells) {
        // Adding or deleting with no transport loaded raises error 91 instead of dropping the
        // user's row silently.
        if (!sea_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        modegrid::Add(*jgdItems, *sea_->Contenedores(), cells);
    };
    jgdItems->UnboundDelete = [this](int row) {
        if (!sea_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        // The row is removed from the live list and passed along with the deleted-containers list.
        modegrid::Delete(*sea_->Contenedores(), *sea_->ContenedoresDeleted(), row);
    };
    connect(jgdItems, &corvane::UnboundGrid::ListSelected, this,
            [this](int column, const Variant& value) {
                corvane::GuardedRun("jgdItems_ListSelected", [&] { jgdItems_ListSelected(column, value); });
            });
    // Moving the selection or the current cell refreshes the panel's data.
    connect(jgdItems, &corvane::UnboundGrid::SelectionChange, this, [this] { RefreshData(); });
    connect(jgdItems, &corvane::UnboundGrid::RowColChange, this, [this] { RefreshData(); });
}

void ucTransporteMaritimo::LoadContenedores() {
    corvane::GuardedRun("LoadContenedores", [&] {
        // The list is cleared first so a repeated load does not duplicate the vehicles.
        jgdItems->ClearValueList("VehicleID");
        corvane::DataLayer& dl = Data();
        // Only undeleted vehicles whose transport way and sub-way are both 2, in name order under
        // the cv_es collation.
        corvane::RecordsetPtr rs = dl.GetRecordset(
            "SELECT VehicleID, VehicleName FROM orgVehicle WHERE DeletedOn is Null AND ViaTransporteID=2 AND "
            "SubViaTransporteID=2 ORDER BY VehicleName COLLATE cv_es");
        while (!rs->Eof()) {
            jgdItems->AddValueListItem("VehicleID", Engine()->getValue(rs->Value("VehicleID")),
                                       rs->Value("VehicleName").text());
            rs->MoveNext();
        }
        // The recordset is handed back to the data layer once read.
        dl.Dispose(rs);
    });
}

void ucTransporteMaritimo::LoadTiposContenedorMaritimo() {
    modegrid::FillValueList(jgdItems, "TipoContenedorID", kContenedorMaritimo, "LoadContenedores");
}

void ucTransporteMaritimo::jgdItems_ListSelected(int column, const Variant& picked) {
    // The picked item is turned into its stored value before use.
    const Variant v = Engine()->getValue(picked);
    // Picking a type stores that entry's SAT code in the hidden TipoContenedor column.
    if (column == 5) jgdItems->SetValue("TipoContenedor", Variant(modegrid::CodeOfItem(kContenedorMaritimo, v)));
    if (column == 2) {
        // The container vehicle brings its plate and type.
        corvane::DataLayer& dl = Data();
        // Picking a vehicle copies its plate and type from orgVehicle, so both follow the chosen
        // vehicle.
        const QString plate = dl.Dlookup("MaritimoMatriculaContenedor", "orgVehicle", "VehicleID=?", {v}).text();
        const QString type = dl.Dlookup("MaritimoTipoContenedor", "orgVehicle", "VehicleID=?", {v}).text();
        jgdItems->SetValue("MatriculaContenedor", Variant(plate));
        jgdItems->SetValue("TipoContenedor", Variant(type));
        // The dropdown ID is the entry of the container group whose Custom1 holds the vehicle's
        // type code.
        jgdItems->SetValue("TipoContenedorID",
                           Engine()->DlookupValue("ItemData", "engRefCombo",
                                                  "DeletedOn is Null AND cbogroupname=? AND Custom1=?",
                                                  {Variant(kContenedorMaritimo), Variant(type)}));
    }
}

QString ucTransporteMaritimo::gridValues() {
    // Without a transport this is empty; otherwise it is the containers' values over all the
    // grid's columns.
    return sea_ ? modegrid::Values(*sea_->Contenedores(), jgdItems->ColumnCount()) : QString();
}

}  // namespace transport
