/*
 * Builds the catalogue window on the shared module window. Its two panels, the location editor
 * (ucGeneral) and the summary, are created hidden on the client area, and the engine shows one of
 * them at a time. Ribbon commands go to the dispatcher with this window. ClearData goes through
 * ClearForm. On its first show the window grows to fit the ribbon and the editor, then centres
 * itself on its screen.
 */
#include "frmMain.h"

#include <QScreen>

#include "Dispatcher.h"
#include "EstravaModule.h"
#include "Twips.h"
#include "ucGeneral.h"
#include "ucSummary.h"

namespace estrava {

using transport::Px;

frmMain::frmMain(QWidget* parent) : ModuleWindow(EstravaContext(), parent) {
    setWindowTitle("Ubicación");
    // In the window's control order, which the save validation walks.
    ucGeneral = new estrava::ucGeneral(Client());
    ucGeneral->Frm = this;
    ucGeneral->Section = "ucGeneral";
    ucGeneral->hide();
    // The list view names the location's name column "Nombre".
    ucSummary = new transport::ucSummary(Client(), {{"ID", "UbicacionID"}, {"Nombre", "Nombre"}});
    ucSummary->Frm = this;
    ucSummary->Section = "ucSummary";
    ucSummary->hide();
    // The sizes are in twips, turned into pixels by Px. FirstShown may then make the window
    // taller.
    resize(Px(9525), Px(7440));
}

QList<corvane::HostedPanel*> frmMain::Panels() { return {ucGeneral, ucSummary}; }

QString frmMain::AppTitle() const { return estrava::AppTitle(); }

corvane::Variant frmMain::ClearData() {
    ClearForm(this);
    return corvane::Variant();
}

void frmMain::RunCommand(const QString& name) { ExecuteCommand(this, name); }

void frmMain::FirstShown() {
    // The height needed is the ribbon's preferred height plus the editor's minimum height (6765
    // twips), so no editor field is cut off. The window is never made shorter.
    const int wanted = CommandBars->sizeHint().height() + ucGeneral->minimumSize().height();
    if (height() < wanted) resize(width(), wanted);
    // The window is centred on the available area of the screen it is on. Without a screen it
    // stays where it is.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

}  // namespace estrava
