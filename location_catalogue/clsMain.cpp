#include "clsMain.h"

#include <QEventLoop>

#include "CorvaneLib.h"
#include "Dispatcher.h"
#include "ObjectRegistry.h"
#include "AddressRows.h"
#include "SetupRows.h"
#include "frmMain.h"
#include "ucGeneral.h"

namespace estrava {

using corvane::Variant;

namespace {
corvane::Registrar registrar("Estrava.clsMain", [] { return std::make_shared<clsMain>(); });
}  // namespace

clsMain::clsMain() : ModuleEntry(EstravaContext()) { InitModuleConstants(); }

Variant clsMain::AllowDeleteRecords() { return Variant(DeleteAllowed()); }
QString clsMain::AffectDB(int16_t i) { return estrava::AffectDB(i); }

Variant clsMain::Property(const QString& name) const {
    if (name.compare("UbicacionID", Qt::CaseInsensitive) == 0) return Variant(UbicacionID);
    if (name.compare("UbicacionNombre", Qt::CaseInsensitive) == 0) return Variant(UbicacionNombre);
    return Variant();
}

void clsMain::SetProperty(const QString& name, const Variant& value) {
    if (name.compare("UbicacionNombre", Qt::CaseInsensitive) == 0) UbicacionNombre = value.text();
    if (name.compare("BusinessEntityID", Qt::CaseInsensitive) == 0) BusinessEntityID = value.toLong();
    if (name.compare("TipoTransporteID", Qt::CaseInsensitive) == 0) TipoTransporteID = value.toLong();
    if (name.compare("Domicilio", Qt::CaseInsensitive) == 0) Domicilio = value.text();
    if (name.compare("NumEstacion", Qt::CaseInsensitive) == 0) Estacion.code = value.text();
    if (name.compare("TipoEstacion", Qt::CaseInsensitive) == 0) Estacion.tipo = value.toLong();
    if (name.compare("NombreEstacion", Qt::CaseInsensitive) == 0) Estacion.nombre = value.text();
    if (name.compare("NavegacionTrafico", Qt::CaseInsensitive) == 0) Estacion.trafico = value.text();
}

void clsMain::OpenForm(int ID, const Variant& DefaultTab, bool Modal, intptr_t frmhWnd) {
    corvane::CorvaneLib* engine = Context().Engine();
    engine->ArrangeDBNewDLLVersion(engine->ProductID(), LibraryName(), DLLVersion());
    // With no window of the module loaded, no mark of this session can be in use.
    if (NbrFormsOpened() == 0) Context().ReleaseSessionMarks();

    if (transport::ModuleWindow* w = FindOpen(ID, frmhWnd)) {
        current_ = w;
        if (w->isMinimized()) {
            w->showNormal();
        } else {
            w->raise();
            w->activateWindow();
        }
        return;
    }

    auto* w = new frmMain;
    current_ = w;
    Prepare(w, ID);
    if (!DefaultTab.isEmpty() && !DefaultTab.isNull() && DefaultTab.toLong() > 0)
        w->DefaultTab = static_cast<int16_t>(DefaultTab.toLong());
    engine->SetSkinFramework(w);
    QPointer<frmMain> guard(w);
    // The window loads when it is first shown; the proposed name goes in after that
    // load, so that the editor's own loading does not overwrite it. A modal window is
    // made modal before it shows.
    if (Modal) w->setWindowModality(Qt::ApplicationModal);
    w->show();
    if (guard && !UbicacionNombre.isEmpty()) guard->ucGeneral->SetUbicacionNombre(UbicacionNombre);
    if (guard && ID == 0) {
        guard->ucGeneral->Propose(BusinessEntityID, TipoTransporteID, transport::UnpackAddress(Domicilio));
        guard->ucGeneral->ProposeStation(Estacion);
    }
    if (Modal && guard && guard->isVisible()) {
        // The call returns only once the window has closed; the window's ID is taken
        // as it closes, before the window goes.
        int32_t lastId = guard->ID;
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(w, &frmMain::Closing, &loop, [&lastId, w] { lastId = w->ID; });
        loop.exec();
        UbicacionID = guard ? guard->ID : lastId;
        return;
    }
    UbicacionID = guard ? guard->ID : ID;
}

void clsMain::OpenNewFormBasedOn(int ID) {
    auto* w = new frmMain;
    ShowCopy(w, ID);
}

frmMain* clsMain::CurrentWindow() const { return static_cast<frmMain*>(current_.data()); }

void clsMain::RunCommand(transport::ModuleWindow* window, const QString& name) {
    ExecuteCommand(static_cast<frmMain*>(window), name);
}

}  // namespace estrava
