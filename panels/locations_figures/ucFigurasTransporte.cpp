/*
 * Shows the open waybill's transport figures in an unbound grid, keeps each row's type code in
 * step with its dropdown pick, and leaves every other field to the figure dialog. LoadData takes
 * the figure collection and its deleted companion from the general panel's waybill; cadena and
 * EditFigura see no figures until it has run. EditFigura finds or creates the figure for the
 * current row and runs the dialog. On accept, it hands the dialog's owner address edits to the
 * waybill and completes the figure's tax data through CompleteFigura. cadena turns every figure,
 * its parts and address, and the waybill's pending address edits into one text, so an edit to any
 * of them changes it.
 */
#include "ucFigurasTransporte.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>

#include "BoxService.h"
#include "EditorParts.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Siblings.h"
#include "Twips.h"
#include "clsCartaPorte.h"
#include "frmFiguraTransporte.h"
#include "ucDomicilio.h"
#include "ucGeneral.h"

namespace transport {

using corvane::GridEdit;
using corvane::Variant;

using editor::number;

namespace {



}  // namespace

// A business entity wins over a contact; when both IDs are zero or less the function returns
// before any lookup, so the figure is left as it was. A contact has no foreign tax number, so that
// field is emptied. The country is read through the engine and turned into its ISO3 code through
// the data layer.
void CompleteFigura(clsFiguraTransporte& f) {
    corvane::DataLayer& dl = Data();
    Variant country;
    if (f.BusinessEntityID > 0) {
        const corvane::Params id{Variant(f.BusinessEntityID)};
        f.RFCFigura = dl.Dlookup("OfficialNumber", "orgBusinessEntityMainInfo", "BusinessEntityID=?", id).text();
        f.NombreFigura = dl.Dlookup("OfficialName", "orgBusinessEntity", "BusinessEntityID=?", id).text();
        f.NumRegIdTribFigura = dl.Dlookup("NumRegIdTrib", "orgBusinessEntity", "BusinessEntityID=?", id).text();
        country = Engine()->DlookupValue("CountryID", "orgBusinessEntity", "BusinessEntityID=?", id);
    } else if (f.ContactID > 0) {
        const corvane::Params id{Variant(f.ContactID)};
        f.RFCFigura = dl.Dlookup("OfficialNumber", "orgContactMainInfo", "ContactID=?", id).text();
        f.NombreFigura = dl.Dlookup("ContactName", "vwQELContactList", "ContactID=?", id).text();
        f.NumRegIdTribFigura.clear();
        country = Engine()->DlookupValue("CountryCityzenshipID", "orgContact", "ContactID=?", id);
    } else {
        return;
    }
    f.ResidenciaFiscalFigura = dl.Dlookup("ISO3", "engRefCountry", "CountryID=?", {country}).text();
}

ucFigurasTransporte::ucFigurasTransporte(QWidget* parent)
    : GridPanel("ucFigurasTransporte", 7, ":/ribbon/FigurasTransporte.png", "Figuras de transporte", parent) {
    SetUpKeyedGrid(*jgdItems, {
                                  {"ID", "ID", false, GridEdit::None, 100},
                                  {"TipoFigura", "Tipo Figura", false, GridEdit::None, 133},
                                  {"TipoFiguraID", "Tipo Figura", true, GridEdit::DropDown, 133},
                                  {"NombreFigura", "Figura de transporte", true, GridEdit::Text, 657},
                              });
    grid_.Attach(jgdItems);
    connect(jgdItems, &corvane::UnboundGrid::ListSelected, this,
            [this](int column, const Variant& value) { listSelected(column, value); });
    connect(jgdItems, &corvane::UnboundGrid::DblClick, this, [this] {
        corvane::GuardedRun("jgdItems_DblClick", [&] { EditFigura(); });
    });
}

// ---------------------------------------------------------------- protocol

void ucFigurasTransporte::LoadData() {
    // Cleared while the panel swaps in the waybill's collections, so nothing treats the
    // half-loaded panel as loaded.
    dataLoaded_ = false;
    ucGeneral* g = general();
    if (!g->CartaPorte) ThrowObjectNotSet();
    figuras_ = g->CartaPorte->FigurasTransporte();
    deleted_ = g->CartaPorte->FigurasTransporteDeleted();
    // Locks the panel when a stored document is open without edit rights, or when the document is
    // blocked.
    if ((!Frm->AllowEdit && Frm->ID > 0) || Frm->DocBloqueado()) LockPanelFields(UserControls());
    LoadTipoFiguraes();
    showLoaded(figuras_->Count());
}

QString ucFigurasTransporte::cadena() {
    QString out;
    if (figuras_) {
        for (const auto& f : *figuras_) {
            for (const auto& field : clsFiguraTransporte::FieldList())
                out += field.get(*f).text() + QChar(0x1f);
            for (const auto& p : *f->PartesTransporte()) out += QString::number(p->ID) + ':' + p->ParteTransporte + ',';
            out += SnapshotOf(*f->Domicilio()) + QChar(0x1e);
        }
    }
    // An address a dialog edited (the row's own, or another of its owner's) is the waybill's
    // to write: a change to save, or to give up by closing with "No".
    if (ucGeneral* g = general(); g && g->CartaPorte)
        for (const auto& e : g->CartaPorte->AddressEdits) out += SnapshotOf(*e.address) + QChar(0x1e);
    return out + GetPanelValues(UserControls());
}

void ucFigurasTransporte::LoadTipoFiguraes() {
    FillValueList(*jgdItems, "TipoFiguraID", "LoadTipoFiguraes",
                  "SELECT ID, Value, Codigo FROM vwcboCCP_FiguraTransporte ORDER BY Codigo", "ID", "Value");
}

// ---------------------------------------------------------------- grid

void ucFigurasTransporte::listSelected(int column, const Variant& value) {
    if (jgdItems->Column(column).Key != QLatin1String("TipoFiguraID")) return;
    // Keeps the read-only code column in step with a type pick; a picked value of 5 is formatted
    // with "00" and shows as "05".
    jgdItems->SetValue("TipoFigura", Variant(corvane::Format(Variant(number(value)), "00")));
}

// ---------------------------------------------------------------- dialog

void ucFigurasTransporte::EditFigura() {
    if (!figuras_) ThrowObjectNotSet();
    clsCartaPorte& doc = *general()->CartaPorte;
    const int row = jgdItems->Row();
    // A locked grid shows its figures in the dialog and adds none through it.
    if (row < 0 && !jgdItems->AllowAddNew()) return;
    std::shared_ptr<clsFiguraTransporte> f;
    bool added = false;
    if (row < 0) {
        f = figuras_->Add("IDNew");
        added = true;
    } else if (number(jgdItems->Value("ID")) == 0) {
        f = figuras_->Add("IDNew");
        added = true;
        f->NombreFigura = jgdItems->Value("NombreFigura").text();
        f->TipoFiguraID = number(jgdItems->Value("TipoFiguraID"));
        f->TipoFigura = jgdItems->Value("TipoFigura").text();
    } else {
        // A stored row must resolve to a figure in the collection; one that does not throws
        // instead of opening an empty dialog.
        f = figuras_->ItemWithID(number(jgdItems->Value("ID")));
        if (!f) ThrowObjectNotSet();
    }
    auto dialog = std::make_unique<frmFiguraTransporte>(window());
    dialog->FiguraTransporte = f;
    dialog->NuevoRegistro = added;
    dialog->Autotransporte = doc.Autotransporte;
    dialog->TransporteMaritimo = doc.TransporteMaritimo;
    dialog->TransporteAereo = doc.TransporteAereo;
    dialog->TransporteFerroviario = doc.TransporteFerroviario;
    dialog->Frm = Frm;
    // The dialog's address edits are the waybill's, as the location dialog's are: shown again
    // in the next dialog, written with the waybill's save.
    dialog->Domicilio->EarlierEdits = [&doc](int32_t owner, int32_t contact) { return doc.AddressEditsOf(owner, contact); };
    dialog->exec();
    if (!dialog->Cancelled) {
        // A figure's own address (the editor had no owner) is the figure's to store, not an
        // owner's edit.
        if (dialog->Domicilio->BusinessEntityID() > 0 || dialog->Domicilio->ContactID() > 0)
            doc.TakeAddressEdits(dialog->Domicilio->BusinessEntityID(), dialog->Domicilio->ContactID(),
                                 dialog->Domicilio->Edits());
        // A party accepted as the figure stored it is kept so; another is read from its record.
        if (!dialog->PartyAsStored) CompleteFigura(*dialog->FiguraTransporte);
        // The item count is reset after the dialog because an accepted new figure adds one item to
        // the collection, and the grid must show a row for it.
        jgdItems->SetItemCount(figuras_->Count());
        jgdItems->Refresh();
        general()->RefreshNumErrores();
    } else if (added) {
        // On cancel, removes the figure this call added, using the key "ID" plus its ID, so the
        // collection is left as it was before the double-click.
        figuras_->Remove("ID" + QString::number(f->ID));
    }
}


}  // namespace transport
