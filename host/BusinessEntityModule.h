#pragma once
// The host's business-entity module as the stand-in host has it ("BusinessEntity.clsMain"):
// its list of entities, a window on one entity (name, RFC, foreign tax identifier,
// country) and the search the waybill panels call.
#include "BusinessEntityMain.h"
#include "HostSiblingModule.h"

namespace corvane {

class BusinessEntityModule : public HostSiblingModule<BusinessEntityMain> {
public:
    BusinessEntityModule();

    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;
    // The live entities whose name or RFC contains the text: 0 when none does, the one
    // entity when only one does, otherwise the one the user picks in a list (below 0
    // when the user picks none).
    int32_t FindBusinessEntity(const QString& text) override;

};

}  // namespace corvane
