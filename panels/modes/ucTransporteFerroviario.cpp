/*
 * Builds and drives the rail-transport mode panel over the clsTransporteFerroviario that loadPanel
 * takes from goods(). The panel has key boxes for the service and traffic types, two insurance
 * boxes, and two unbound grids for the rights of way and the cars. The grids hold no rows of their
 * own: their read, update, add and delete callbacks go straight to the rail object's collections,
 * and each change calls RefreshData. loadPanel must run first, because writeBack, CurrentCarro and
 * the add and delete callbacks raise an error while rail_ is unset, and the read and update
 * callbacks then do nothing. A car's containers are edited in a modal dialog opened from the
 * button in the car's row.
 */
#include "ucTransporteFerroviario.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "BoxService.h"
#include "ModeGrid.h"
#include "ModuleEngine.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "clsMercancias.h"
#include "frmContenedoresFerroviario.h"

namespace transport {

using corvane::GridColumn;
using corvane::GridEdit;
using corvane::Variant;

namespace {

// Catalogue group names: the first two feed the key pickers, and the last two feed the grids'
// drop-down lists and their code lookups.
const QString kServicio = QStringLiteral("CartaPorte_TipoDeServicio");
const QString kTrafico = QStringLiteral("CartaPorte_TipoDeTrafico");
const QString kDerechos = QStringLiteral("CartaPorte_DerechosDePaso");
const QString kTipoCarro = QStringLiteral("CartaPorte_TipoCarro");

// One grid column as makeGrid needs it. A false shown gives a hidden column, such as the ID
// columns and the code columns filled from a drop-down pick.
struct ColumnDef {
    const char* key;
    const char* caption;
    bool shown;
    int width;
    GridEdit edit;
};

// Adds the columns in the order given. Every grid it makes lets rows be added, deleted and
// multi-selected.
corvane::UnboundGrid* makeGrid(QWidget* parent, const char* name, const QString& title,
                               std::initializer_list<ColumnDef> columns) {
    auto* grid = new corvane::UnboundGrid(parent);
    grid->setObjectName(name);
    grid->SetTitle(title);
    for (const ColumnDef& c : columns) {
        GridColumn col;
        col.Key = c.key;
        col.Caption = QString::fromUtf8(c.caption);
        col.Visible = c.shown;
        col.Width = c.width;
        col.Edit = c.edit;
        grid->AddColumn(col);
    }
    grid->SetAllowAddNew(true);
    grid->SetAllowDelete(true);
    grid->SetMultiSelect(true);
    return grid;
}

}  // namespace

// Positions and sizes are given in twips and turned into pixels by the helpers. addKey creates
// each key box's button under the name that findChild looks up at the end.
ucTransporteFerroviario::ucTransporteFerroviario(QWidget* parent) : ModePanel("ucTransporteFerroviario", 6, parent) {
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    addTitle("Transporte ferroviario", 0);
    addStatusLabel();
    addLabel("Tipo de servicio", 150, 540, 1450);
    txtTipoDeServicio = addKey("txtTipoDeServicio", 1650, 540, 7125,
                               u("Requerido. Para registrar la clave del tipo de servicio utilizado para el traslado de "
                                 "los bienes y/o mercancías por vía férrea."),
                               true, "cmdTipoDeServicio", 8760);
    addLabel(u("Tipo de tráfico"), 150, 900, 1450);
    txtTipoDeTrafico = addKey("txtTipoDeTrafico", 1650, 900, 7125,
                              u("Requerido. Para registrar la clave del tipo de tráfico (interrelación entre "
                                "concesionarios) para realizar el traslado de los bienes y/o mercancías por vía férrea "
                                "dentro del territorio nacional."),
                              true, "cmdTipoDeTrafico", 8760);
    addTitle("Seguros", 1380);
    addLabel("Aseguradora", 150, 1860, 1450);
    txtNombreAseg = addText("txtNombreAseg", 1650, 1860, 7425, QString());
    addLabel(u("No. Póliza"), 9480, 1860, 1000);
    txtNumPolizaSeguro = addText("txtNumPolizaSeguro", 10530, 1860, 1965, QString());

    // An untitled bar over the two grids carries their captions. Only the rights-of-way caption,
    // the one placed at 390, gets a tooltip.
    QFrame* bar = addTitle(QString(), 2370);
    QFont f = font();
    f.setPointSizeF(12);
    f.setBold(true);
    for (const auto& [caption, left] : {std::pair{"Derechos de paso", 390}, std::pair{"Carros", 4980}}) {
        auto* l = new QLabel(caption, bar);
        l->setFont(f);
        l->setStyleSheet("color: #0f3f79;");
        l->setGeometry(Px(left), Px(30), Px(4000), Px(330));
        if (left == 390)
            l->setToolTip(u("Opcional. Para registrar los tipos de derechos de paso cubiertos por el transportista en las "
                            "vías férreas de las cuales no es concesionario o asignatario, así como la distancia "
                            "establecida en kilómetros"));
    }
    // The grids exist only after this call, and layoutPanel checks jgdCarros before it resizes
    // them.
    buildGrids();

    // Each edit in these four boxes refreshes the panel's data, just as each grid change does.
    for (QLineEdit* box : {txtTipoDeServicio, txtTipoDeTrafico, txtNombreAseg, txtNumPolizaSeguro}) refreshOnChange(box);
    connect(findChild<QToolButton*>("cmdTipoDeServicio"), &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdTipoDeServicio_Click", [&] { pickKey(txtTipoDeServicio, kServicio); });
    });
    connect(findChild<QToolButton*>("cmdTipoDeTrafico"), &QToolButton::clicked, this, [this] {
        corvane::GuardedRun("cmdTipoDeTrafico_Click", [&] { pickKey(txtTipoDeTrafico, kTrafico); });
    });
}

void ucTransporteFerroviario::buildGrids() {
    jgdDerechosPaso = makeGrid(this, "jgdDerechosPaso", "Derechos de paso",
                               {{"ID", "ID", false, 100, GridEdit::None},
                                {"TipoDerechoDePaso", "Tipo derecho de paso", false, 100, GridEdit::None},
                                {"TipoDerechoDePasoID", "Tipo Derecho de Paso", true, 167, GridEdit::DropDown},
                                {"KilometrajePagado", "Km Pagado", true, 100, GridEdit::Text}});
    jgdDerechosPaso->setGeometry(Px(120), Px(2850), Px(4305), Px(4305));
    jgdCarros = makeGrid(this, "jgdCarros", "Carros",
                         {{"ID", "ID", false, 100, GridEdit::None},
                          {"TipoCarro", "Tipo carro", false, 100, GridEdit::None},
                          {"TipoCarroID", "Tipo Carro", true, 200, GridEdit::DropDown},
                          {"MatriculaCarro", "Matrícula", true, 100, GridEdit::Text},
                          {"GuiaCarro", "Guía", true, 100, GridEdit::Text},
                          {"ToneladasNetasCarro", "Toneladas netas", true, 100, GridEdit::Text},
                          {"Contenedores", "Contenedores", true, 100, GridEdit::Button}});
    // A car's net tonnes are typed while it carries no containers; once it has some they
    // are their net weights' sum, shown but not typed over.
    jgdCarros->CellLocked = [this](int row, const QString& key) {
        // Only the net-tonnes cell can be locked, and nothing is locked before a rail object is
        // loaded.
        if (key.compare("ToneladasNetasCarro", Qt::CaseInsensitive) != 0 || !rail_) return false;
        auto car = rail_->Carros()->Item(row);
        return car && car->CarroContenedores()->Count() > 0;
    };
    jgdCarros->setGeometry(Px(4650), Px(2850), Px(7905), Px(4305));

    // Adding and deleting go through need, which raises the error when no rail object is loaded.
    // Reading and updating skip quietly in that case instead.
    auto need = [this] {
        if (!rail_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        return rail_;
    };
    jgdDerechosPaso->UnboundReadData = [this](int row, corvane::GridRow& cells) {
        if (rail_) modegrid::Read(*jgdDerechosPaso, *rail_->DerechosDePaso(), row, cells);
    };
    // Each change a grid hands over is counted at once in the complement's errors.
    jgdDerechosPaso->UnboundUpdate = [this](int row, const corvane::GridRow& cells) {
        if (rail_) modegrid::Update(*jgdDerechosPaso, *rail_->DerechosDePaso(), row, cells);
        RefreshData();
    };
    jgdDerechosPaso->UnboundAddNew = [this, need](const corvane::GridRow& cells) {
        modegrid::Add(*jgdDerechosPaso, *need()->DerechosDePaso(), cells);
        RefreshData();
    };
    jgdDerechosPaso->UnboundDelete = [this, need](int row) {
        // Delete is given both the rail object's rights of way and its deleted collection.
        modegrid::Delete(*need()->DerechosDePaso(), *need()->DerechosDePasoDeleted(), row);
        RefreshData();
    };
    jgdCarros->UnboundReadData = [this](int row, corvane::GridRow& cells) {
        if (rail_) modegrid::Read(*jgdCarros, *rail_->Carros(), row, cells);
    };
    jgdCarros->UnboundUpdate = [this](int row, const corvane::GridRow& cells) {
        if (rail_) modegrid::Update(*jgdCarros, *rail_->Carros(), row, cells);
        RefreshData();
    };
    // A new car takes the ID cell too: it is empty, so the car's ID is 0 (its key keeps
    // the temporary number) until the waybill is saved.
    jgdCarros->UnboundAddNew = [this, need](const corvane::GridRow& cells) {
        modegrid::Add(*jgdCarros, *need()->Carros(), cells, 1);
        RefreshData();
    };
    jgdCarros->UnboundDelete = [this, need](int row) {
        modegrid::Delete(*need()->Carros(), *need()->CarrosDeleted(), row);
        RefreshData();
    };

    // A pick in the drop-down at column 3 also writes the chosen item's catalogue code into the
    // hidden code column, so the row carries both the ID and its code.
    connect(jgdDerechosPaso, &corvane::UnboundGrid::ListSelected, this, [this](int column, const Variant& v) {
        if (column == 3) jgdDerechosPaso->SetValue("TipoDerechoDePaso", Variant(modegrid::CodeOfItem(kDerechos, v)));
    });
    connect(jgdCarros, &corvane::UnboundGrid::ListSelected, this, [this](int column, const Variant& v) {
        if (column == 3) jgdCarros->SetValue("TipoCarro", Variant(modegrid::CodeOfItem(kTipoCarro, v)));
    });
    // Only the Contenedores column's button opens the dialog. Its index is looked up by key rather
    // than fixed.
    connect(jgdCarros, &corvane::UnboundGrid::ButtonClick, this, [this](int column) {
        if (column == jgdCarros->ColumnIndex("Contenedores"))
            corvane::GuardedRun("jgdCarros_ColButtonClick", [&] { jgdCarros_Contenedores(); });
    });
    // Moving the selection or the current cell in either grid also refreshes the panel's data.
    for (corvane::UnboundGrid* g : {jgdDerechosPaso, jgdCarros}) {
        connect(g, &corvane::UnboundGrid::SelectionChange, this, [this] { RefreshData(); });
        connect(g, &corvane::UnboundGrid::RowColChange, this, [this] { RefreshData(); });
    }
}

void ucTransporteFerroviario::LoadTiposDerechoPaso() {
    modegrid::FillValueList(jgdDerechosPaso, "TipoDerechoDePasoID", kDerechos, "LoadTiposDerechoPaso");
}

void ucTransporteFerroviario::LoadTiposCarro() {
    modegrid::FillValueList(jgdCarros, "TipoCarroID", kTipoCarro, "LoadTiposDerechoPaso");
}

// The value lists are filled before the grids get their row counts and refresh, so the rows are
// read with their drop-down lists already in place.
void ucTransporteFerroviario::loadPanel() {
    rail_ = goods()->TransporteFerroviario();
    const clsTransporteFerroviario& r = *rail_;
    showKey(txtTipoDeServicio, kServicio, r.TipoDeServicio);
    showKey(txtTipoDeTrafico, kTrafico, r.TipoDeTrafico);
    setText(txtNombreAseg, r.NombreAseg);
    setText(txtNumPolizaSeguro, r.NumPolizaSeguro);
    LoadTiposDerechoPaso();
    LoadTiposCarro();
    jgdDerechosPaso->SetItemCount(r.DerechosDePaso()->Count());
    jgdDerechosPaso->Refresh();
    jgdCarros->SetItemCount(r.Carros()->Count());
    jgdCarros->Refresh();
}

// Only the four boxes are written back here, because the grids wrote their changes into the
// collections as each one was made. The key boxes give their key through tagOf, not their shown
// text.
void ucTransporteFerroviario::writeBack() {
    if (!rail_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    clsTransporteFerroviario& r = *rail_;
    r.TipoDeServicio = tagOf(txtTipoDeServicio);
    r.TipoDeTrafico = tagOf(txtTipoDeTrafico);
    r.NombreAseg = textOf(txtNombreAseg);
    r.NumPolizaSeguro = textOf(txtNumPolizaSeguro);
}

// Cars come first, then rights of way, each read with its own grid's column count. With no rail
// object loaded the text is empty.
QString ucTransporteFerroviario::gridValues() {
    if (!rail_) return QString();
    return modegrid::Values(*rail_->Carros(), jgdCarros->ColumnCount()) +
           modegrid::Values(*rail_->DerechosDePaso(), jgdDerechosPaso->ColumnCount());
}

// ---------------------------------------------------------------- containers of a car

std::shared_ptr<clsCarro> ucTransporteFerroviario::CurrentCarro() {
    if (!rail_) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    clsCarros& cars = *rail_->Carros();
    int row = jgdCarros->Row();
    const int before = cars.Count();
    // A row still being typed reaches the cars first; a new one becomes the last car. A
    // row the cars refused is no car to open (the grid said why).
    if (!jgdCarros->Update()) return nullptr;
    // Row 0 is taken as the add-new row: if committing it grew the cars, the cursor moves to the
    // new last car. For example, with 3 cars and a new row typed, Update adds a fourth car and row
    // becomes 4.
    if (row == 0 && cars.Count() > before) row = cars.Count();
    jgdCarros->SetItemCount(cars.Count());
    jgdCarros->Refresh();
    // A negative row means no row is current, so there is no car to open.
    if (row < 0) return nullptr;
    if (row >= 1) jgdCarros->SetRow(row);
    // Row r is the r-th car, stored or not: a saved car keeps the key it was added under,
    // so neither "ID" & its ID nor its key's number is sure to find it.
    if (row >= 1 && row <= cars.Count()) return cars.Item(row);
    // Reached for row 0 when committing added nothing, or for a row past the last car. A car is
    // added under the key IDNew and returned.
    return cars.Add("IDNew");
}

void ucTransporteFerroviario::jgdCarros_Contenedores() {
    // A null car means no current row, or a row the grid refused, so no dialog opens.
    std::shared_ptr<clsCarro> car = CurrentCarro();
    if (!car) return;
    {
        // The dialog lives in its own block, so it is destroyed before the grid is read again. A
        // driver set in ShowContenedores takes the place of exec.
        frmContenedoresFerroviario dialog(window());
        dialog.Carro = car;
        dialog.Frm = Frm;
        if (ShowContenedores) ShowContenedores(dialog);
        else dialog.exec();
    }
    // The car's row shows its data again and stays the current one.
    const int row = jgdCarros->Row();
    // The count is set again because CurrentCarro may have added a car after its own refresh.
    jgdCarros->SetItemCount(rail_->Carros()->Count());
    jgdCarros->Refresh();
    if (row >= 1 && row <= jgdCarros->ItemCount()) jgdCarros->SetRow(row);
    RefreshData();  // the car's tonnes follow its containers
}

// ---------------------------------------------------------------- layout

void ucTransporteFerroviario::layoutPanel() {
    ModePanel::layoutPanel();
    if (!jgdCarros) return;
    // Both grids stretch to the panel's bottom less 150 twips, with a minimum height of 600 twips.
    // The cars grid also stretches to the right edge less 120 twips, with a minimum width of 1000,
    // while the rights-of-way grid keeps its width. For example, with a panel 8000 twips high and
    // the grids at 2850, both become 8000 − 2850 − 150 = 5000 twips high.
    const int w = Twips(width()), h = Twips(height());
    const int top = Twips(jgdDerechosPaso->y());
    jgdDerechosPaso->resize(jgdDerechosPaso->width(), std::max(Px(600), Px(h - top - 150)));
    const int left = Twips(jgdCarros->x());
    jgdCarros->resize(std::max(Px(1000), Px(w - left - 120)), std::max(Px(600), Px(h - top - 150)));
}

}  // namespace transport
