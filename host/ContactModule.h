#pragma once
// The host's contact module as the stand-in host has it ("Contact.clsMain", listed as
// "Contactos"): its list of contacts, a window on one contact (frmContacto) and the
// search by text that the waybill's figure dialog calls.
#include "ContactMain.h"
#include "HostSiblingModule.h"

namespace corvane {

class ContactModule : public HostSiblingModule<ContactMain> {
public:
    ContactModule();

    // Shows the contact (ID 0: a new one, named by the property "ContactName" when it was
    // set), modally when asked; the contact saved there is read back as the property
    // "ContactID".
    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;
    void SetProperty(const QString& name, const Variant& value) override;

    // The live contacts whose name or RFC contains the text: 0 when none does, the one
    // contact when only one does, otherwise the one the user picks in a list (below 0
    // when the user picks none).
    int32_t FindContact(const QString& text) override;

private:
    QString name_;
};

}  // namespace corvane
