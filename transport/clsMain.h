#pragma once
// Entry object of the Transport module: the host creates it as "Transport.clsMain",
// hands it the engine and the module's context, and drives the module through it.
#include "ModuleEngine.h"
#include "ModuleEntry.h"

namespace transport {

class frmMain;

class clsMain : public ModuleEntry {
public:
    clsMain();

    // Members in the order of the host contract that are Transport's own (the rest
    // are the shared entry's; Bookmark, frmNucleus and ModuleID the base's fields).
    void OpenForm(int ID, const corvane::Variant& DefaultTab = corvane::Variant(), bool Modal = false,
                  intptr_t frmhWnd = 0) override;
    void OpenNewFormBasedOn(int ID) override;
    QString DLLVersion() const override;
    corvane::Variant AllowDeleteRecords() override;
    QString AffectDB(int16_t i) override;
    corvane::Variant GetFunction(const QString& FunctionName, int32_t DocumentID) override;
    void MigracionDatosv1() override;
    void MigracionDatosv2() override;
    QList<corvane::IssuedNote> BringStampedToFiles(corvane::StampedRun& run) override;

    // The window this instance last created or found.
    frmMain* CurrentWindow() const;

protected:
    void RunCommand(ModuleWindow* window, const QString& name) override;
};

// Sets the module constants and puts the list-refresh signal back to 0.
void InitModuleConstants();
// Major, minor and revision joined by ".".
inline QString VersionText() { return "1.1.2"; }

}  // namespace transport
