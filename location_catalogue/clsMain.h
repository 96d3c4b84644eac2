#pragma once
// Entry object of the location catalogue module: the host creates it as
// "Estrava.clsMain", and the waybill's location editor creates it to add or edit one
// catalogue location in a modal window and read the saved location's UbicacionID back.
#include "EstravaModule.h"
#include "ModuleEntry.h"
#include "ucGeneral.h"

namespace estrava {

class frmMain;

class clsMain : public transport::ModuleEntry {
public:
    clsMain();

    // Bookmark, frmNucleus and ModuleID are the base's fields.
    // The ID of the last window OpenForm created, taken when its Show returned.
    int32_t UbicacionID = 0;
    // The proposed name of a new location, put into a new window's name box.
    QString UbicacionNombre;
    // What else a caller typed for the new location: its sender or recipient, its way of
    // transport (1 road .. 4 rail) and its address (PackAddress), 0 or empty when none.
    int32_t BusinessEntityID = 0;
    int32_t TipoTransporteID = 0;
    QString Domicilio;
    // And its station: "NumEstacion" (the SAT code), "TipoEstacion", "NombreEstacion",
    // "NavegacionTrafico".
    estrava::ucGeneral::Station Estacion;

    // No error trap: a failure on the way goes back to the caller.
    void OpenForm(int ID, const corvane::Variant& DefaultTab = corvane::Variant(), bool Modal = false,
                  intptr_t frmhWnd = 0) override;
    void OpenNewFormBasedOn(int ID) override;
    QString DLLVersion() const override { return VersionText(); }
    corvane::Variant AllowDeleteRecords() override;
    QString AffectDB(int16_t i) override;

    // "UbicacionID" and "UbicacionNombre", read by name after a modal OpenForm.
    corvane::Variant Property(const QString& name) const override;
    // "UbicacionNombre", the proposed name, and "BusinessEntityID", "TipoTransporteID",
    // "Domicilio" and the station's four, the rest of a proposed new location, written by
    // name before OpenForm.
    void SetProperty(const QString& name, const corvane::Variant& value) override;

    // The window this instance last created or found.
    frmMain* CurrentWindow() const;

protected:
    void RunCommand(transport::ModuleWindow* window, const QString& name) override;
};

}  // namespace estrava
