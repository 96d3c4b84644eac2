// The figure dialog's company and driver: chosen from the lists, searched for and
// edited in the host's business-entity and contact modules; a driver found by the
// search becomes an employee of the company that owns the data.
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSignalBlocker>
#include <functional>

#include "BoxService.h"
#include "BusinessEntityMain.h"
#include "ComboFillers.h"
#include "ContactMain.h"
#include "DocumentWindow.h"
#include "EditorCombo.h"
#include "ModuleEngine.h"
#include "PanelHelpers.h"
#include "Siblings.h"
#include "frmFiguraTransporte.h"
#include "ucDomicilio.h"

namespace transport {

using corvane::Variant;

void frmFiguraTransporte::FiguraSelected() {
    if (loaded_) partyRead_ = true;
    SetDomicilioBusinessEntity();
    entityLookup_ = false;
    addressDetailId_ = 0;
    Domicilio->SetCountryID(countryId_);
    Domicilio->SetAddressDetailID(0);
    Domicilio->SetBusinessEntityID(SelectedId(cboFigura));
    Domicilio->DocBloqueado = Frm && Frm->DocBloqueado();
    Domicilio->Load();
}

void frmFiguraTransporte::ChoferSelected() {
    if (loaded_) partyRead_ = true;
    contactId_ = SelectedId(cboChofer);
    txtNumLicencia->setText(Data()
                                .Dlookup("IdentificationValue", "orgIdentificationKey",
                                         "IdentificationName='Licencia Manejo' AND ContactID=?", {Variant(contactId_)})
                                .text());
    addressDetailId_ = 0;
    SetDomicilioBusinessEntity();
    driverLookup_ = false;
    Domicilio->SetCountryID(countryId_);
    Domicilio->SetAddressDetailID(0);
    Domicilio->SetContactID(contactId_);
    Domicilio->DocBloqueado = Frm && Frm->DocBloqueado();
    Domicilio->Load();
}

namespace {

// Leaving a company or driver box with a text that names no entry of its list: the
// entry of that text is taken, else the user is offered the search. An emptied box, or one
// whose search is declined, is no one (`drop`).
void leaveCombo(EditorCombo* combo, bool& lookup, ucDomicilio* address, const QString& question, const QString& title,
                const std::function<void()>& search, const std::function<void()>& drop) {
    if (combo->currentText().trimmed().isEmpty()) {
        drop();
        return;
    }
    lookup = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{lookup};
    if (combo->ListIndex() < 0) {
        DropStaleSelection(combo);
        Engine()->SetComboItemValueBasedOnText(combo);
    }
    if (combo->ListIndex() >= 0) return;
    if (corvane::Boxes::MsgBox(question, corvane::vb::Question | corvane::vb::YesNo, title) == corvane::vb::Yes) {
        lookup = false;
        search();
    } else {
        drop();
        // No one is no country, but for an address of the figure's own, which keeps its own.
        if (!address->HasOwnAddress()) address->SetCountryID(0);
    }
}

// Marks the dialog busy with a search or a host window while it lives: their windows and
// boxes take the focus from the company or driver box, which is no leaving of it by the user.
struct Busy {
    bool& flag;
    bool before;
    explicit Busy(bool& f) : flag(f), before(f) { flag = true; }
    ~Busy() { flag = before; }
};

// Refills a list quietly, then reacts once to the entry it ended on: the entries the
// list passes through while filling are no choice of the user's (each would have the
// address editor save and reload).
void refill(QComboBox* combo, const std::function<void()>& fill, const std::function<void()>& selected) {
    {
        const QSignalBlocker quiet(combo);
        fill();
    }
    if (combo->currentIndex() >= 0) selected();
}

}  // namespace

void frmFiguraTransporte::FiguraLostFocus() {
    // Closing the dialog takes the focus too: that is no leaving of the box. The figure's own
    // name, as it opened, is no search either.
    if (!loaded_ || !isVisible() || busy_ || showsOwnName(cboFigura) || showsAsStored(cboFigura)) return;
    leaveCombo(cboFigura, entityLookup_, Domicilio, QString::fromUtf8("Esta empresa no existe en la lista. ¿Desea buscarla?"),
               "Buscar empresa", [this] { FindBusinessEntity(); }, [this] { DropChosen(cboFigura); });
}

void frmFiguraTransporte::ChoferLostFocus() {
    if (!loaded_ || !isVisible() || busy_ || showsOwnName(cboChofer) || showsAsStored(cboChofer)) return;
    corvane::GuardedRun("cboChofer_LostFocus", [&] {
        leaveCombo(cboChofer, driverLookup_, Domicilio, QString::fromUtf8("Este contacto no existe en la lista. ¿Desea buscarlo?"),
                   "Buscar contacto", [this] { FindContact(); }, [this] { DropChosen(cboChofer); });
    });
}

void frmFiguraTransporte::DropChosen(EditorCombo* combo) {
    {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
    const bool company = combo == cboFigura;
    (company ? businessEntityId_ : contactId_) = 0;
    if ((company ? Domicilio->BusinessEntityID() : Domicilio->ContactID()) != 0) {
        // As choosing another one: the editor lets the former one's addresses go (saying so
        // of what was typed in them); the licence typed stays, the operator's own.
        addressDetailId_ = 0;
        Domicilio->SetAddressDetailID(0);
        if (company)
            Domicilio->SetBusinessEntityID(0);
        else
            Domicilio->SetContactID(0);
        Domicilio->DocBloqueado = Frm && Frm->DocBloqueado();
        Domicilio->Load();
        // No one is no country: the editor would keep the one it showed last. A figure of its
        // own address keeps that address's country, as it opened with it.
        if (Domicilio->BusinessEntityID() == 0 && Domicilio->ContactID() == 0 && !Domicilio->HasOwnAddress()) {
            countryId_ = 0;
            Domicilio->SetCountryID(0);
            Domicilio->SetCountryName();
        }
    }
}

void frmFiguraTransporte::FindBusinessEntity() {
    if (entityLookup_) return;
    const Busy busy(busy_);
    const QString text = cboFigura->currentText();
    {
        auto module = CreateSibling<corvane::BusinessEntityMain>("BusinessEntity.clsmain", "BusinessEntity");
        businessEntityId_ = module->FindBusinessEntity(text);
    }
    if (businessEntityId_ == 0)
        NoCompaniesFound(this, text);
    else if (businessEntityId_ > 0)
        refill(cboFigura, [&] { FillcboBusinessEntity(cboFigura, businessEntityId_); }, [this] { FiguraSelected(); });
}

void frmFiguraTransporte::MakeEmployee(int32_t ContactID) {
    corvane::CorvaneLib& engine = *Engine();
    const corvane::Params owner{Variant(int32_t(engine.OwnedBusinessEntityID())), Variant(ContactID)};
    const QString where = "DeletedOn is Null AND BusinessEntityID=? AND ContactID=?";
    if (engine.DlookupValue("EmployeeID", "orgEmployee", where, owner).toLong() != 0) return;
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM orgEmployee WHERE " + where, false, owner);
    if (rs->Eof()) rs->AddNew();
    rs->Fields("BusinessEntityID") = Variant(int32_t(engine.OwnedBusinessEntityID()));
    rs->Fields("ContactID") = Variant(ContactID);
    rs->Fields("CreatedOn") = Variant(corvane::DateToSql(corvane::CivilNow()));
    rs->Fields("CreatedBy") = Variant(int32_t(engine.UserID()));
    rs->Update();
    dl.Dispose(rs);
}

void frmFiguraTransporte::TakeDriver(int32_t ContactID) {
    MakeEmployee(ContactID);
    contactId_ = ContactID;
    refill(cboChofer, [&] { FillcboChofer(cboChofer, ContactID); }, [this] { ChoferSelected(); });
}

void frmFiguraTransporte::FindContact() {
    if (driverLookup_) return;
    const Busy busy(busy_);
    corvane::GuardedRun("cmdFindContact_Click", [&] {
        const QString text = cboChofer->currentText();
        {
            auto module = CreateSibling<corvane::ContactMain>("Contact.clsmain", "Contact");
            contactId_ = module->FindContact(text);
        }
        if (contactId_ > 0) {
            TakeDriver(contactId_);
        } else if (contactId_ == 0) {
            // Nothing matches: the driver may be new to the company.
            if (corvane::Boxes::MsgBox("No se encontraron contactos con el criterio de filtro '" + text +
                                           QString::fromUtf8("'. ¿Desea crear un contacto nuevo?"),
                                       corvane::vb::Question | corvane::vb::YesNo, "Buscar contacto") == corvane::vb::Yes)
                NewContact(text);
        }
    });
}

void frmFiguraTransporte::NewContact(const QString& name) {
    const Busy busy(busy_);
    int32_t id = 0;
    {
        auto module = CreateSibling<corvane::ContactMain>("Contact.clsmain", "Contact");
        module->SetProperty("ContactName", Variant(name.trimmed()));
        module->OpenForm(0, Variant(int16_t(1)), true);
        id = Engine()->getValue(module->Property("ContactID")).toLong();
    }
    if (id > 0) TakeDriver(id);
}

void frmFiguraTransporte::EditSelectedBusinessEntity() {
    const int32_t id = SelectedId(cboFigura);
    if (id != 0) EditBusinessEntity(id);
}

void frmFiguraTransporte::EditSelectedContact() {
    const int32_t id = SelectedId(cboChofer);
    if (id != 0) EditContact(id);
    // No driver chosen: a new contact, named as typed, becomes the driver.
    else corvane::GuardedRun("EditContact", [&] { NewContact(cboChofer->currentText()); });
}

void frmFiguraTransporte::EditBusinessEntity(int32_t BusinessEntityID) {
    const Busy busy(busy_);
    corvane::GuardedRun("EditBusinessEntity", [&] {
        {
            auto module = CreateSibling<corvane::BusinessEntityMain>("BusinessEntity.clsmain", "BusinessEntity");
            module->OpenForm(BusinessEntityID, Variant(int16_t(1)), true);
        }
        FiguraSelected();
    });
}

void frmFiguraTransporte::EditContact(int32_t ContactID) {
    const Busy busy(busy_);
    corvane::GuardedRun("EditContact", [&] {
        {
            auto module = CreateSibling<corvane::ContactMain>("Contact.clsmain", "Contact");
            module->OpenForm(ContactID, Variant(int16_t(1)), true);
        }
        ChoferSelected();
    });
}

}  // namespace transport
