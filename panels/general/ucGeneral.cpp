#include "ucGeneral.h"

#include <QLabel>

#include "BoxService.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "frmErrores.h"

namespace transport {

using corvane::Variant;

ucGeneral::ucGeneral(QWidget* parent) : Panel("ucGeneral", 1, parent) {
    lblDocStatus_ = new QLabel(this);
    lblDocStatus_->setObjectName("lblDocStatus");
    lblDocStatus_->hide();
}

void ucGeneral::newDocument() {
    CartaPorte = std::make_shared<GeneralPanelDocument>();
    CartaPorte->Autotransporte = true;
}

void ucGeneral::LoadData() {
    newDocument();
    if (Frm && Frm->ID > 0) {
        CartaPorte->DocumentID = Engine()->getValue(
            Data().Dlookup("DocumentID", "docTransport", "TransportID=?", {Variant(Frm->ID)})).toLong();
    }
    Panel::LoadData();
}

void ucGeneral::ClearData() {
    Panel::ClearData();
    if (dataLoaded_) LoadData();
}

bool ucGeneral::SaveData() {
    return corvane::GuardedRun("SaveData", [&] {
        if (!Frm) throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        corvane::DataLayer& dl = Data();
        // A copy goes into a new row.
        const int32_t id = Frm->CopyOfID > 0 ? 0 : Frm->ID;
        corvane::RecordsetPtr rs =
            dl.GetRecordset("SELECT * FROM docTransport WHERE TransportID=?", false, {Variant(id)});
        const bool adding = rs->Eof();
        if (adding) {
            rs->AddNew();
            rs->Fields("TransportDate") = Variant(corvane::DateToSql(QDateTime::currentDateTime()));
            rs->Fields("CreatedOn") = Variant(corvane::DateToSql(QDateTime::currentDateTime()));
            rs->Fields("CreatedBy") = Variant(int32_t(Engine()->UserID()));
            rs->Fields("UserID") = Variant(int32_t(Engine()->UserID()));
        }
        if (CartaPorte) rs->Fields("DocumentID") = Variant(CartaPorte->DocumentID);
        SavePanelFields(UserControls(), *rs);
        rs->Update();
        Frm->ID = rs->Fields("TransportID").Value().toLong();
        dl.Dispose(rs);
        Frm->CopyOfID = 0;
        snapshot_ = cadena();
    });
}

int32_t ucGeneral::RefreshNumErrores() {
    if (!CartaPorte) return 0;
    const int32_t count = CartaPorte->Errores()->Count();
    if (Frm) Frm->NumErrores = count;
    if (frmErrores::IsLoaded()) frmErrores::Instance()->ReloadList();
    return count;
}

void ucGeneral::ClearDataForDocumentCopy() {
    if (CartaPorte) CartaPorte->DocumentID = 0;
    SetDocStatusLabel(lblDocStatus_, Frm);
}

void ucGeneral::MostrarErrores() {
    frmErrores::Unload();
    frmErrores* list = frmErrores::Instance();
    list->SetCartaPorte(CartaPorte);
    list->show();
}

void ucGeneral::TimbrarCFDI() {
    if (!Frm) return;
    if (Frm->DocTimbrado) corvane::Boxes::MsgBox("Este documento ya se timbro", corvane::vb::Information, "Timbrar CFDI");
    else if (Frm->DocSuprimido)
        corvane::Boxes::MsgBox("Este documento está suprimido", corvane::vb::Information, "Timbrar CFDI");
    else if (Frm->DocCancelado)
        corvane::Boxes::MsgBox("El documento relacionado está cancelado", corvane::vb::Information, "Timbrar CFDI");
}

}  // namespace transport
