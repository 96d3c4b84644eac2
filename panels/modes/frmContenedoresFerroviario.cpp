/*
 * Builds a modal dialog that edits one rail car's containers straight in the car's container
 * collection through an unbound grid. The grid's read, update, add and delete callbacks go to
 * `Carro`, so `Carro` must be set before the dialog is first shown. That first show runs
 * `Form_Load` once: it fills the container-type list, sizes the grid to the collection and locks
 * the fields of a blocked document. Picking a type stores its code in a hidden column, and OK
 * commits any edit still in progress before closing.
 */
#include "frmContenedoresFerroviario.h"

#include <QFrame>
#include <QPushButton>

#include "BoxService.h"
#include "DocumentWindow.h"
#include "ModeGrid.h"
#include "ModePanel.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Twips.h"
#include "UnboundGrid.h"
#include "clsCarro.h"

namespace transport {

using corvane::GridColumn;
using corvane::GridEdit;
using corvane::Variant;

namespace {
// The list group for container types, used both to fill the drop-down and to turn a picked entry
// back into its code.
const QString kContenedor = QStringLiteral("CartaPorte_Contenedor");
}

frmContenedoresFerroviario::frmContenedoresFerroviario(QWidget* parent) : QDialog(parent) {
    setObjectName("frmContenedoresFerroviario");
    setWindowTitle("Contenedores");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setAutoFillBackground(true);
    SetBackColor(this, kModeWhite);
    QFont f = font();
    f.setFamilies({"Segoe UI", "DejaVu Sans"});
    f.setPointSizeF(8.25);
    setFont(f);
    setFixedSize(Px(6150), Px(4530));

    jgdItems = new corvane::UnboundGrid(this);
    jgdItems->setObjectName("jgdItems");
    jgdItems->setGeometry(Px(120), Px(150), Px(5865), Px(3555));
    const struct {
        const char* key;
        const char* caption;
        bool shown;
        int width;
        GridEdit edit;
    } columns[] = {
        {"ID", "ID", false, 100, GridEdit::None},
        {"TipoContenedor", "Tipo contenedor", false, 100, GridEdit::None},
        {"TipoContenedorID", "Tipo Contenedor", true, 160, GridEdit::DropDown},
        {"PesoContenedorVacio", "Peso vacio", true, 100, GridEdit::Text},
        {"PesoNetoMercancia", "Peso con mercancia", true, 110, GridEdit::Text},
    };
    for (const auto& c : columns) {
        GridColumn col;
        col.Key = c.key;
        col.Caption = c.caption;
        col.Visible = c.shown;
        col.Width = c.width;
        col.Edit = c.edit;
        jgdItems->AddColumn(col);
    }
    jgdItems->SetAllowAddNew(true);
    jgdItems->SetAllowDelete(true);
    jgdItems->SetMultiSelect(true);
    // With no car, reads and updates do nothing, so rows stay empty; adding and deleting raise
    // error 91 instead, since they need a collection.
    jgdItems->UnboundReadData = [this](int row, corvane::GridRow& cells) {
        if (Carro) modegrid::Read(*jgdItems, *Carro->CarroContenedores(), row, cells);
    };
    jgdItems->UnboundUpdate = [this](int row, const corvane::GridRow& cells) {
        if (Carro) modegrid::Update(*jgdItems, *Carro->CarroContenedores(), row, cells);
    };
    jgdItems->UnboundAddNew = [this](const corvane::GridRow& cells) {
        if (!Carro) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        modegrid::Add(*jgdItems, *Carro->CarroContenedores(), cells);
    };
    // The deleted-containers collection is passed along with the live one.
    jgdItems->UnboundDelete = [this](int row) {
        if (!Carro) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        modegrid::Delete(*Carro->CarroContenedores(), *Carro->CarroContenedoresDeleted(), row);
    };
    // A failure in the reaction is reported under the name "jgdItems_ListSelected" rather than
    // escaping the signal.
    connect(jgdItems, &corvane::UnboundGrid::ListSelected, this, [this](int column, const Variant& value) {
        corvane::GuardedRun("jgdItems_ListSelected", [&] { jgdItems_ListSelected(column, value); });
    });

    auto* band = new QFrame(this);
    band->setObjectName("picBand");
    band->setStyleSheet(QString("QFrame#picBand { background-color: %1; border-top: 1px solid #999999; }")
                            .arg(OleColor(kModeTitleColor).name()));
    // The band starts left of the dialog and runs past its right and bottom edges, so only its top
    // border shows.
    band->setGeometry(Px(-30), Px(3870), Px(9585), Px(1035));
    cmdOK = new QPushButton("&Aceptar", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(Px(3660), Px(4020), Px(1110), Px(360));
    cmdCancel = new QPushButton("&Cancelar", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(Px(4860), Px(4020), Px(1110), Px(360));
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // An edit in progress reaches the car's container; one the car refuses keeps the
        // dialog open (the grid said why).
        if (!corvane::CommitGridEdits(jgdItems)) return;
        // Re-reads the rows from the collection, so the grid shows the values as the car stored
        // them.
        jgdItems->Refresh();
        accept();
    });
    // Nothing is undone here: each edit already sits in the car's collection.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmContenedoresFerroviario::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QWidget* p = parentWidget()) move(p->window()->geometry().center() - rect().center());
    // Later shows skip the load, so the grid is not rebuilt when the dialog is shown again.
    if (loaded_) return;
    loaded_ = true;
    Form_Load();
}

void frmContenedoresFerroviario::Form_Load() {
    corvane::GuardedRun("Form_Load", [&] {
        // The type list is filled before the car check, so the drop-down has entries even when the
        // load then fails with error 91.
        LoadTiposContenedorCarro();
        if (!Carro) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        // Only the count is set here; rows are fetched on demand through `UnboundReadData`.
        jgdItems->SetItemCount(Carro->CarroContenedores()->Count());
        jgdItems->Refresh();
        // `Frm` is null once its window has closed, and then nothing is locked.
        if (Frm && Frm->DocBloqueado()) {
            LockPanelFields(DialogFieldsToLock(this, {cmdOK, cmdCancel}));
        }
    });
}

void frmContenedoresFerroviario::LoadTiposContenedorCarro() {
    modegrid::FillValueList(jgdItems, "TipoContenedorID", kContenedor, "LoadTiposDerechoPaso");
}

void frmContenedoresFerroviario::jgdItems_ListSelected(int column, const Variant& value) {
    // Columns count from 1 here: column 3 is `TipoContenedorID`, the only drop-down column.
    if (column != 3) return;
    // The hidden `TipoContenedor` column of the current row gets the code of the picked entry,
    // while the visible column keeps the entry's text.
    jgdItems->SetValue("TipoContenedor", Variant(modegrid::CodeOfItem(kContenedor, value)));
}

}  // namespace transport
