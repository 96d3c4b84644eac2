#include "frmMain.h"

#include <QScreen>
#include <QTimer>

#include "BoxService.h"
#include "Dispatcher.h"
#include "PanelHelpers.h"
#include "Twips.h"
#include "clsMain.h"
#include "frmErrores.h"
#include "ucExtraFields.h"
#include "ucFigurasTransporte.h"
#include "ucGeneral.h"
#include "ucAutotransporte.h"
#include "ucTransporteAereo.h"
#include "ucTransporteFerroviario.h"
#include "ucTransporteMaritimo.h"
#include "ucSummary.h"
#include "ucUbicaciones.h"

namespace transport {

frmMain::frmMain(const PanelFactory& factory, QWidget* parent) : TransportWindow(TransportContext(), parent) {
    setWindowTitle("Carta Porte");
    QWidget* client = Client();
    auto make = [&](const QString& name, int tag, auto builtIn) -> Panel* {
        Panel* p = factory ? factory(name, tag, client) : nullptr;
        if (!p) p = builtIn();
        p->setParent(client);
        p->Frm = this;
        p->Section = name;
        p->hide();
        return p;
    };
    // Created in the window's control order, which the save validation walks.
    ucExtraFields = make("ucExtraFields", 8, [&] { return new transport::ucExtraFields(client); });
    ucGeneral = new transport::ucGeneral(client);
    ucGeneral->Frm = this;
    ucGeneral->Section = "ucGeneral";
    ucGeneral->hide();
    ucUbicaciones = make("ucUbicaciones", 2, [&] { return new transport::ucUbicaciones(client); });
    ucFigurasTransporte = make("ucFigurasTransporte", 7, [&] { return new transport::ucFigurasTransporte(client); });
    ucTransporteFerroviario =
        make("ucTransporteFerroviario", 6, [&] { return new transport::ucTransporteFerroviario(client); });
    ucTransporteAereo = make("ucTransporteAereo", 5, [&] { return new transport::ucTransporteAereo(client); });
    ucTransporteMaritimo =
        make("ucTransporteMaritimo", 4, [&] { return new transport::ucTransporteMaritimo(client); });
    ucAutotransporte = make("ucAutotransporte", 3, [&] { return new transport::ucAutotransporte(client); });
    // The summary names the waybill by more than its number: its description and date.
    ucSummary = new transport::ucSummary(
        client, {{"ID", "CartaPorteID"}, {QString::fromUtf8("Descripción"), QString::fromUtf8("Descripción")},
                 {"Fecha", "Fecha"}});
    ucSummary->Frm = this;
    ucSummary->Section = "ucSummary";
    ucSummary->hide();

    setMinimumSize(Px(12810), Px(7000));
    resize(Px(12690), Px(9120));
}

QList<corvane::HostedPanel*> frmMain::Panels() {
    return {ucExtraFields,     ucGeneral,           ucUbicaciones,    ucFigurasTransporte, ucTransporteFerroviario,
            ucTransporteAereo, ucTransporteMaritimo, ucAutotransporte, ucSummary};
}

QString frmMain::AppTitle() const { return transport::AppTitle(); }

corvane::Variant frmMain::ClearData() {
    ClearForm(this);
    return corvane::Variant();
}

void frmMain::RunCommand(const QString& name) { ExecuteCommand(this, name); }

void frmMain::BeforeFirstPanel() {
    if (!ucGeneral->DataLoaded()) ucGeneral->LoadData();
}

void frmMain::AfterLoad() { NumErrores = ucGeneral->RefreshNumErrores(); }

void frmMain::FirstShown() {
    // Once the ribbon is laid out its real width is known. Only here: later the window
    // keeps whatever size and place the user gives it.
    QTimer::singleShot(0, this, [this] { fitRibbon(); });
}

void frmMain::fitRibbon() {
    // The first size: wide enough for the whole ribbon and within the screen, centred.
    // On a small screen the ribbon packs its groups tighter to fit the window.
    if (fitted_) return;
    fitted_ = true;
    QSize wanted(std::max(width(), CommandBars->FullWidth()), height());
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The window frame is drawn outside the widget.
        QSize frame = frameGeometry().size() - size();
        // Not framed yet by the window manager: leave room for a title bar anyway.
        if (frame.height() <= 0) frame = QSize(0, 40);
        wanted = wanted.boundedTo(area.size() - frame);
        resize(wanted);
        move(area.center() - QRect(QPoint(), wanted + frame).center());
    } else if (wanted != size()) {
        resize(wanted);
    }
}

void frmMain::Reactivated() {
    if (recountShowedBox_) {
        recountShowedBox_ = false;
        return;
    }
    if (!ucGeneral || !ucGeneral->DataLoaded()) return;
    // A container added in "Vehículos" meanwhile is offered in the containers grid.
    if (auto* sea = dynamic_cast<transport::ucTransporteMaritimo*>(ucTransporteMaritimo); sea && sea->DataLoaded())
        sea->LoadContenedores();
    const qsizetype boxes = corvane::Boxes::Shown().size();
    corvane::GuardedRun("RefreshNumErrores", [&] { ucGeneral->RefreshNumErrores(); });
    recountShowedBox_ = corvane::Boxes::Shown().size() != boxes;
}

// The diagnostics list shows this window's document: it goes with the window.
void frmMain::CloseAccepted() { frmErrores::Unload(); }

void frmMain::UpdateCommand(const QString& name, corvane::RibbonControl& c) {
    ModuleWindow::UpdateCommand(name, c);
    auto enabledBy = [&](bool ucGeneralFlag) { c.Enabled = ucGeneralFlag; };
    auto doc = [&] {
        if (!ucGeneral || !ucGeneral->CartaPorte)
            throw corvane::RuntimeError(91, "Object variable or With block variable not set");
        return ucGeneral->CartaPorte;
    };
    if (name == "OPENUBICACIONES") PressedByTag(c, 2);
    else if (name == "OPENAUTOTRANSPORTE") {
        PressedByTag(c, 3);
        UpdateStep([&] { enabledBy(doc()->Autotransporte); });
    } else if (name == "OPENTRANSPORTEMARITIMO") {
        PressedByTag(c, 4);
        UpdateStep([&] { enabledBy(doc()->TransporteMaritimo); });
    } else if (name == "OPENTRANSPORTEAEREO") {
        PressedByTag(c, 5);
        UpdateStep([&] { enabledBy(doc()->TransporteAereo); });
    } else if (name == "OPENTRANSPORTEFERROVIARIO") {
        PressedByTag(c, 6);
        UpdateStep([&] { enabledBy(doc()->TransporteFerroviario); });
    } else if (name == "OPENFIGURASTRANSPORTE") PressedByTag(c, 7);
    else if (name == "IMPORTAREDICP" || name == "EXPORTAREDICP") c.Visible = false;
    else if (name == "ERRORESCOMPLEMENTO") c.Caption = QString::number(NumErrores) + " Errores";
    else if (name == "CREARFACTURA") {
        c.Visible = MostrarFacturarCliente;
        // A waybill that has its document (its invoice, or the transfer stamped for it)
        // gets no second one; nor does a window that may only read its record.
        UpdateStep([&] { c.Enabled = !ReadOnlyRecord() && doc()->DocumentID == 0 && !DocTimbrado; });
    }
    // Nor are the commands that change the record on, in a window that may only read it
    // or on a stamped waybill.
    else if (name == "IMPORTARXML" || name == "IMPORTAREXCEL") c.Enabled = !ReadOnlyRecord() && !(ID > 0 && DocTimbrado);
}

}  // namespace transport
