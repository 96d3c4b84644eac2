#include "ucUbicaciones.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>

#include "AddressRows.h"
#include "BoxService.h"
#include "EditorParts.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Siblings.h"
#include "Twips.h"
#include "clsCartaPorte.h"
#include "frmUbicacion.h"
#include "ucDomicilio.h"
#include "ucGeneral.h"

namespace transport {

using corvane::GridEdit;
using corvane::Variant;

using editor::number;

namespace {

// A field of the catalogue row as text; a column the catalogue lacks reads as empty.
QString field(corvane::Recordset& rs, const QString& name) { return rs.HasField(name) ? rs.Value(name).text() : QString(); }

}  // namespace

ucUbicaciones::ucUbicaciones(QWidget* parent)
    : GridPanel("ucUbicaciones", 2, ":/ribbon/Zone.png", "Ubicaciones", parent) {
    SetUpKeyedGrid(*jgdItems, {
                                  {"ID", "ID", false, GridEdit::None, 100},
                                  {"FechaHoraSalidaLlegada", "Fecha/Hora", true, GridEdit::Date, 133},
                                  {"TipoUbicacionID", "Tipo Ubicación", true, GridEdit::DropDown, 100},
                                  {"TipoUbicacion", "Tipo Ubicacion", false, GridEdit::None, 100},
                                  {"UbicacionID", "Ubicación", true, GridEdit::DropDown, 410},
                                  {"DistanciaRecorrida", "Distancia Recorrida", true, GridEdit::Text, 113},
                              });
    jgdItems->AddValueListItem("TipoUbicacionID", Variant("0"), "Origen");
    jgdItems->AddValueListItem("TipoUbicacionID", Variant("1"), "Destino");
    jgdItems->SetDeleteConfirmation(QString::fromUtf8("¿Está seguro de querer suprimir este registro?"), "Suprimir registro");
    grid_.Attach(jgdItems);
    grid_.Written = [this](clsUbicacion& u) {
        if (refreshFlag_) refreshFromCatalogue(u);
    };
    connect(jgdItems, &corvane::UnboundGrid::ListSelected, this,
            [this](int column, const Variant& value) { listSelected(column, value); });
    connect(jgdItems, &corvane::UnboundGrid::DblClick, this, [this] {
        corvane::GuardedRun("jgdItems_DblClick", [&] { EditUbicacion(); });
    });
    connect(jgdItems, &corvane::UnboundGrid::SelectionChange, this, [this] { refreshNumErrores(); });
    connect(jgdItems, &corvane::UnboundGrid::RowColChange, this, [this] { refreshNumErrores(); });
}

// ---------------------------------------------------------------- protocol

void ucUbicaciones::LoadData() {
    dataLoaded_ = false;
    ucGeneral* g = general();
    if (!g->CartaPorte) ThrowObjectNotSet();
    ubicaciones_ = g->CartaPorte->Ubicaciones();
    deleted_ = g->CartaPorte->UbicacionesDeleted();
    refreshFlag_ = false;
    LoadUbicaciones();
    if ((!Frm->AllowEdit && Frm->ID > 0) || Frm->DocBloqueado()) LockPanelFields(UserControls());
    showLoaded(ubicaciones_->Count());
}


bool ucUbicaciones::DataHasChanged() {
    if (!dataLoaded_) return false;
    jgdItems->Refresh();
    return cadena() != snapshot_;
}

QString ucUbicaciones::cadena() {
    QString out;
    if (ubicaciones_) {
        for (const auto& u : *ubicaciones_) {
            for (const auto& f : clsUbicacion::FieldList())
                if (f.inValue) out += u->Value(Variant(f.name)).text() + QChar(0x1f);
            if (u->HasDomicilio()) out += SnapshotOf(*u->Domicilio());
            out += QChar(0x1e);
        }
    }
    // An address a dialog edited (the row's own, or another of its owner's) is the waybill's
    // to write: a change to save, or to give up by closing with "No".
    if (ucGeneral* g = general(); g && g->CartaPorte)
        for (const auto& e : g->CartaPorte->AddressEdits) out += SnapshotOf(*e.address) + QChar(0x1e);
    return out + GetPanelValues(UserControls());
}

void ucUbicaciones::refreshNumErrores() {
    if (!dataLoaded_) return;
    corvane::GuardedRun("RefreshNumErrores", [&] { general()->RefreshNumErrores(); });
}

// ---------------------------------------------------------------- catalogue list

void ucUbicaciones::LoadUbicaciones() {
    FillValueList(*jgdItems, "UbicacionID", "LoadUbicaciones",
                  "SELECT * FROM cEstrava WHERE DeletedOn is Null ORDER BY UbicacionNombre COLLATE cv_es", "UbicacionID", "UbicacionNombre");
}

// ---------------------------------------------------------------- grid

void ucUbicaciones::listSelected(int column, const Variant& value) {
    const QString key = jgdItems->Column(column).Key;
    if (key == QLatin1String("TipoUbicacionID"))
        jgdItems->SetValue("TipoUbicacion", Variant(value.text() == QLatin1String("0") ? "Origen" : "Destino"));
    else if (key == QLatin1String("UbicacionID"))
        refreshFlag_ = true;
}

void ucUbicaciones::refreshFromCatalogue(clsUbicacion& u) {
    refreshFlag_ = false;
    if (u.UbicacionID < 1) return;
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM cEstrava WHERE UbicacionID=?", true, {Variant(u.UbicacionID)});
    if (!rs->Eof()) {
        u.BusinessEntityID = number(rs->Value("BusinessEntityID"));
        u.TipoTransporteID = rs->HasField("TipoTransporteID") ? number(rs->Value("TipoTransporteID")) : 0;
        u.AddressDetailID = number(rs->Value("AddressDetailID"));
        if (u.TipoUbicacion.isEmpty()) u.TipoUbicacion = u.TipoUbicacionID == 0 ? "Origen" : "Destino";
        u.TipoUbicacionID = u.TipoUbicacion == QLatin1String("Origen") ? 0 : 1;
        general()->CartaPorte->RenameUbicacion(
            u, u.TipoUbicacion.left(2).toUpper() + corvane::Format(Variant(u.UbicacionID), "000000"));
        u.NavegacionTrafico = field(*rs, "NavegacionTrafico");
        u.NombreEstacion = field(*rs, "NombreEstacion");
        u.NumEstacion = field(*rs, "NumEstacion");
        u.TipoEstacion = field(*rs, "TipoEstacion");
        u.UbicacionNombre = field(*rs, "UbicacionNombre");
        // An entity-less catalogue location keeps the party the location already names.
        CompleteParty(u);
        if (u.AddressDetailID >= 1) {
            // Read into an object of its own: the one it had may be an edit other locations show.
            u.SetDomicilio(nullptr);
            auto d = u.Domicilio();
            if (u.BusinessEntityID >= 1)
                d->Nombre = dl.Dlookup("AddressName", "orgAddress", "BusinessEntityID=? AND AddressDetailID=?",
                                       {Variant(u.BusinessEntityID), Variant(u.AddressDetailID)})
                                .text();
            corvane::RecordsetPtr a =
                dl.GetRecordset("SELECT * FROM orgAddressDetail WHERE AddressDetailID=?", true, {Variant(u.AddressDetailID)});
            if (!a->Eof()) {
                ReadAddressDetail(*d, *a);
                d->AddressDetailID = u.AddressDetailID;
                d->Pais = dl.Dlookup("CountryName", "engRefcountry", "CountryID=?", {Variant(d->CountryID)}).text();
            }
            dl.Dispose(a);
        }
    }
    dl.Dispose(rs);
}

// ---------------------------------------------------------------- dialog

void ucUbicaciones::EditUbicacion() {
    if (!ubicaciones_) ThrowObjectNotSet();
    clsCartaPorte& doc = *general()->CartaPorte;
    const int row = jgdItems->Row();
    // A locked grid shows its locations in the dialog and adds none through it.
    if (row < 0 && !jgdItems->AllowAddNew()) return;
    std::shared_ptr<clsUbicacion> u;
    bool added = false;
    if (row < 0) {
        u = ubicaciones_->Add("IDNew");
        added = true;
        // Like one typed in the new-record line, it starts now rather than on the zero date.
        u->FechaHoraSalidaLlegada = corvane::CivilNow();
    } else if (number(jgdItems->Value("ID")) == 0) {
        // The new-record line, typed but not yet added.
        u = ubicaciones_->Add("IDNew");
        added = true;
        QDateTime when = Variant::zeroDate();
        try {
            when = jgdItems->Value("FechaHoraSalidaLlegada").toDate();
        } catch (const std::exception&) {
            // The grid's date editor can only leave the date empty: the location then takes
            // the current date and time, as a new one does.
        }
        if (!when.isValid() || when == Variant::zeroDate()) when = corvane::CivilNow();
        u->FechaHoraSalidaLlegada = when;
        u->SetValue(Variant("TipoUbicacionID"), jgdItems->Value("TipoUbicacionID"));
        u->TipoUbicacion = jgdItems->Value("TipoUbicacionID").text() == QLatin1String("0") ? "Origen" : "Destino";
        u->SetValue(Variant("UbicacionID"), jgdItems->Value("UbicacionID"));
        u->SetValue(Variant("DistanciaRecorrida"), jgdItems->Value("DistanciaRecorrida"));
    } else {
        u = ubicaciones_->ItemWithID(number(jgdItems->Value("ID")));
        if (!u) ThrowObjectNotSet();
    }
    // What names the location now: its identifier stays while these do.
    const int32_t catalogueBefore = u->UbicacionID;
    const QString typeBefore = u->TipoUbicacion;
    auto dialog = std::make_unique<frmUbicacion>(window());
    dialog->Ubicacion = u;
    dialog->Autotransporte = doc.Autotransporte;
    dialog->TransporteMaritimo = doc.TransporteMaritimo;
    dialog->TransporteAereo = doc.TransporteAereo;
    dialog->TransporteFerroviario = doc.TransporteFerroviario;
    dialog->Frm = Frm;
    // The dialog's address edits are the waybill's: shown again in the next dialog, written
    // with the waybill's save.
    dialog->Domicilio->EarlierEdits = [&doc](int32_t owner, int32_t contact) { return doc.AddressEditsOf(owner, contact); };
    dialog->exec();
    if (!dialog->Cancelled) {
        doc.TakeAddressEdits(dialog->Domicilio->BusinessEntityID(), dialog->Domicilio->Edits());
        u = dialog->Ubicacion;
        // A location named by its file keeps that identifier while it stays the same catalogue
        // location and type; a changed one takes its catalogue location's.
        if (u->IDUbicacion.isEmpty() || u->UbicacionID != catalogueBefore || u->TipoUbicacion != typeBefore)
            doc.RenameUbicacion(*u, QString(u->TipoUbicacion == QLatin1String("Origen") ? "OR" : "DE") +
                                        corvane::Format(Variant(u->UbicacionID), "000000"));
        CompleteParty(*u);
        if (dialog->ReloadUbicaciones) LoadUbicaciones();
        jgdItems->SetItemCount(ubicaciones_->Count());
        jgdItems->Refresh();
        general()->RefreshNumErrores();
    } else if (added) {
        ubicaciones_->Remove("ID" + QString::number(u->ID));
    }
}

// ---------------------------------------------------------------- layout


}  // namespace transport
