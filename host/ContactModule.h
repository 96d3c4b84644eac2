#pragma once
// The host's contact module as the stand-in host has it ("Contact.clsMain"): a window on
// one contact (names, RFC, country, driving licence) and the search by text that the
// waybill's figure dialog calls. It answers the rest of the host contract as a module
// with nothing more to offer.
#include "ContactMain.h"

namespace corvane {

class ContactModule : public ContactMain {
public:
    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }
    QString PrimaryKey() const override { return "ContactID"; }
    QString TableName() const override { return "orgContact"; }
    QString QuerySummary() const override { return "vwQELContactList"; }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    // Shows the contact (ID 0: a new one), modally when asked; the contact saved there
    // is read back as the property "ContactID".
    void OpenForm(int ID, const Variant& DefaultTab = Variant(), bool Modal = false, intptr_t frmhWnd = 0) override;
    int MustRefreshList() const override { return mustRefresh_; }
    void SetMustRefreshList(int value) override { mustRefresh_ = value; }
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1.0.0"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return QString(); }
    Variant Property(const QString& name) const override;

    // The live contacts whose name or RFC contains the text: 0 when none does, the one
    // contact when only one does, otherwise the one the user picks in a list (below 0
    // when the user picks none).
    int32_t FindContact(const QString& text) override;

private:
    CorvaneLib* engine() const;
    CorvaneLib* engine_ = nullptr;
    int mustRefresh_ = 0;
    int32_t last_ = 0;
};

}  // namespace corvane
