// The address editor: loading an owner's addresses, adding, renaming, deleting and
// saving them, its layout and colours.
#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>

#include "AddressFixture.h"
#include "PanelHelpers.h"
#include "ucDomicilio.h"

using namespace corvane;
using namespace transport;
using addresses_test::AddressDb;

namespace {

// Values that BackColor returns for a widget. Disabled fields and the country box read kGrey, and
// fields open to typing read kWhite. The address list reads kWhite whenever an entity is given,
// even if it is disabled.
constexpr long kWhite = 16777215;
constexpr long kGrey = 14737632;

class Editor : public AddressDb {
protected:
    void SetUp() override {
        // A QApplication must exist before AddressDb or any test builds a widget.
        test::EnsureApplication();
        AddressDb::SetUp();
    }
    // An editor for an owner, loaded.
    std::unique_ptr<ucDomicilio> Open(int entity, int contact, int detail = 0, bool blocked = false) {
        // Every setter runs before Load, because Load reads the owners, the requested address and
        // DocBloqueado to fill the list and lock the fields. Changing DocBloqueado afterwards has
        // no effect until Load runs again, as BlockedDocumentStaysLocked shows. A detail of 0
        // requests no particular address.
        auto uc = std::make_unique<ucDomicilio>();
        uc->SetBusinessEntityID(entity);
        uc->SetContactID(contact);
        uc->SetAddressDetailID(detail);
        uc->DocBloqueado = blocked;
        uc->Load();
        return uc;
    }
    static QStringList Entries(const QComboBox* c) {
        // The texts run in list order and include the trailing "(Añadir dirección)" entry, so a
        // list with no addresses reads as that one entry.
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }
    static QList<QWidget*> Fields(ucDomicilio& uc) {
        // These are the nine fields of one address, which are enabled only while an address is
        // selected. The address list, its buttons and txtCountryName are left out because they
        // follow other rules.
        return {uc.txtCalle, uc.txtNumeroExterior, uc.txtNumeroInterior, uc.txtCodigoPostal, uc.cboColonia,
                uc.txtReferencia, uc.cboLocalidad, uc.cboMunicipio, uc.cboEstado};
    }
};

}  // namespace

TEST_F(Editor, LayoutInPixelsFromTwips) {
    // The editor is built without Load, so EventsEnabled still reads false at the end of the test.
    ucDomicilio uc;
    EXPECT_EQ(uc.size(), QSize(626, 149));
    EXPECT_EQ(uc.font().family(), "Segoe UI");
    struct Case { QWidget* w; QRect r; };
    const Case cases[] = {
        {uc.txtCountryName, QRect(130, 2, 158, 21)}, {uc.cboAddressName, QRect(376, 0, 199, 21)},
        {uc.cmdAddressEditName, QRect(574, 0, 23, 21)}, {uc.cmdAddressDelete, QRect(596, 0, 24, 21)},
        {uc.txtCalle, QRect(130, 26, 490, 21)},      {uc.txtCodigoPostal, QRect(130, 74, 158, 21)},
        {uc.cboColonia, QRect(374, 74, 246, 21)},    {uc.cboMunicipio, QRect(130, 122, 239, 21)},
        {uc.cboEstado, QRect(435, 122, 185, 21)},    {uc.picMunicipio, QRect(332, 124, 21, 17)},
        {uc.picEstado, QRect(584, 124, 21, 17)},
    };
    // The object name is streamed so that a failing geometry names its widget.
    for (const Case& c : cases) EXPECT_EQ(c.w->geometry(), c.r) << c.w->objectName().toStdString();
    EXPECT_EQ(uc.cmdAddressDelete->toolTip(), "Suprimir dirección seleccionada");
    EXPECT_EQ(uc.txtCodigoPostal->property("DataMember").toString(), "Mandatory");
    EXPECT_EQ(uc.cboEstado->property("DataMember").toString(), "Mandatory");
    for (QLabel* img : {uc.imgColonia[0], uc.imgColonia[1], uc.imgEstado[0], uc.imgEstado[1]})
        EXPECT_TRUE(img->isHidden());
    EXPECT_FALSE(uc.EventsEnabled());
}

TEST_F(Editor, OwnersWithoutAddresses) {
    // listEnabled and buttons tell whether the address list and its rename and delete buttons can
    // be used. set tells whether Domicilios exists at all; without any owner it stays null.
    struct Case { const char* name; int entity; int contact; bool blocked; bool listEnabled; bool buttons; bool set; };
    const Case cases[] = {
        {"entity without addresses", 5, 0, false, true, true, true},
        {"blocked document", 5, 0, true, false, false, true},
        {"no owner", 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto uc = Open(c.entity, c.contact, 0, c.blocked);
        // Only the add entry is present and nothing is selected. Choosing index 0 would therefore
        // start a new address.
        EXPECT_EQ(Entries(uc->cboAddressName), QStringList{"(Añadir dirección)"});
        EXPECT_EQ(uc->cboAddressName->currentIndex(), -1);
        for (QWidget* f : Fields(*uc)) {
            EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
            EXPECT_EQ(BackColor(f), kGrey);
        }
        EXPECT_EQ(uc->cboAddressName->isEnabled(), c.listEnabled);
        // The blocked case shows the list's colour follows the entity alone: the list is disabled
        // yet still reads white.
        EXPECT_EQ(BackColor(uc->cboAddressName), c.entity > 0 ? kWhite : kGrey);
        EXPECT_EQ(uc->cmdAddressDelete->isEnabled(), c.buttons);
        EXPECT_EQ(uc->cmdAddressEditName->isEnabled(), c.buttons);
        EXPECT_EQ(uc->Domicilios != nullptr, c.set);
        EXPECT_EQ(BackColor(uc->txtCountryName), kGrey);
        // With nothing to write, Save succeeds even when Domicilios is null, and it inserts no
        // rows.
        EXPECT_TRUE(uc->Save());
        EXPECT_EQ(CountRows("orgAddressDetail"), 0);
    }
}

TEST_F(Editor, LoadSelectsTheRequestedAddress) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma", "01000");
    StoreAddress(9, 5, 0, "Bodega", "Hidalgo", "64000");
    StoreAddress(11, 5, 0, "Borrada", "Morelos");
    // Address 11 is soft-deleted, so Load must leave it out of the list.
    corvane::test::FixtureSql(db.dl(), "UPDATE orgAddressDetail SET DeletedOn='2022-01-01 00:00:00' WHERE AddressDetailID=11");
    struct Case { int requested; int selected; QString street; };
    // Requesting 0 selects the first stored address. A soft-deleted id or an unknown one selects
    // nothing, and the fields then stay empty and disabled.
    const Case cases[] = {{9, 9, "Hidalgo"}, {0, 7, "Reforma"}, {11, 0, ""}, {42, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        auto uc = Open(5, 0, c.requested);
        EXPECT_EQ(Entries(uc->cboAddressName), (QStringList{"Fiscal", "Bodega", "(Añadir dirección)"}));
        EXPECT_EQ(uc->AddressDetailID(), c.selected);
        EXPECT_EQ(uc->txtCalle->text(), c.street);
        EXPECT_EQ(uc->txtCalle->isEnabled(), c.selected != 0);
        EXPECT_EQ(uc->txtCountryName->text(), "México");
        EXPECT_EQ(uc->CountryID(), 412);
        if (c.selected) {
            // An address that was loaded and shown is not marked Dirty, so Save leaves its rows
            // alone.
            EXPECT_FALSE(uc->Domicilios->Item("ID" + QString::number(c.selected))->Dirty);  // shown: nothing to write
            // A postal code of the catalogue is no longer marked as required; the missing state is.
            EXPECT_EQ(BackColor(uc->txtCodigoPostal), kWhite);
            EXPECT_EQ(BackColor(uc->picEstado), MandatoryColor);
            EXPECT_EQ(BackColor(uc->cboColonia), kWhite);
        }
    }
}

TEST_F(Editor, CountryOfTheOwner) {
    // given is the country passed to SetCountryID. It is the one kept when neither an entity nor a
    // contact is set.
    struct Case { int entity; int contact; int given; int country; QString name; };
    const Case cases[] = {
        {6, 0, 0, 840, "Estados Unidos"},
        {0, 3, 0, 412, "México"},  // contact: CountryCityzenshipID
        {0, 4, 0, 0, ""},          // contact without country
        {0, 0, 840, 840, "Estados Unidos"},
        {0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        ucDomicilio uc;
        uc.SetBusinessEntityID(c.entity);
        uc.SetContactID(c.contact);
        uc.SetCountryID(c.given);
        // SetCountryName runs without Load and derives both CountryID and the shown name from the
        // IDs set just before it.
        uc.SetCountryName();
        EXPECT_EQ(uc.CountryID(), c.country);
        EXPECT_EQ(uc.txtCountryName->text(), c.name);
    }
}

TEST_F(Editor, AddingANamedAddress) {
    struct Case { const char* name; int entity; int contact; QString proposal; };
    // The proposed name follows the owner: a contact gets "Principal" and an entity alone gets
    // "Fiscal". When both are set, the contact's proposal wins.
    const Case cases[] = {
        {"first of a contact", 0, 3, "Dirección Principal"},
        {"first of an entity", 5, 0, "Dirección Fiscal"},
        {"both owners", 5, 3, "Dirección Principal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto uc = Open(c.entity, c.contact);
        // Reset clears the earlier boxes, so Last and Shown refer only to the input box that this
        // selection opens and that consumes the scripted "Casa".
        Boxes::Reset();
        Boxes::ScriptInput("Casa");
        uc->cboAddressName->setCurrentIndex(0);  // "(Añadir dirección)"
        EXPECT_EQ(Boxes::Last().text, "Nueva dirección:");
        EXPECT_EQ(Boxes::Last().title, "Añadir dirección");
        EXPECT_EQ(Boxes::Shown().first().answer, "Casa");
        EXPECT_EQ(Boxes::Shown().size(), 1);
        // A new address is keyed by a negative temporary number, here -1, until a save gives it a
        // stored id.
        auto a = uc->Domicilios->Item("ID-1");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->Nombre, "Casa");
        EXPECT_EQ(a->CountryID, 412);
        EXPECT_EQ(a->CountryCode, "MEX");
        EXPECT_EQ(a->Pais, "México");
        // Only typing marks the address Dirty; naming it does not.
        EXPECT_FALSE(a->Dirty);  // nothing typed yet
        EXPECT_EQ(uc->AddressDetailID(), -1);
        EXPECT_EQ(uc->cboAddressName->currentText(), "Casa");
        EXPECT_TRUE(uc->txtCalle->isEnabled());
    }
    // The proposal (checked through the default the box was given).
    Boxes::Reset();
    // No answer is scripted here, so the box returns its default. Last().answer therefore shows
    // the name the editor proposed.
    auto uc = Open(0, 3);
    uc->cboAddressName->setCurrentIndex(0);
    EXPECT_EQ(Boxes::Last().answer, "Dirección Principal");
}

TEST_F(Editor, AddingToStoredAddressesAndCancelling) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma");
    StoreAddress(9, 5, 0, "Bodega", "Hidalgo");
    auto uc = Open(5, 0, 9);

    // Cancelled: back to the address selected before, nothing else changes.
    uc->cboAddressName->setCurrentIndex(2);  // unanswered: the default, empty once the owner has addresses
    // After the cancelled add, events are on again, so later edits reach the selected address.
    EXPECT_EQ(Boxes::Last().answer, "");
    EXPECT_EQ(uc->cboAddressName->currentText(), "Bodega");
    EXPECT_EQ(uc->Domicilios->Count(), 2);
    EXPECT_TRUE(uc->EventsEnabled());

    // A name already in the list: the new address is the one selected.
    Boxes::ScriptInput("Bodega");
    // Index 2 is the add entry again. A duplicate name is accepted and gets its own list entry and
    // its own temporary key, -3 here.
    uc->cboAddressName->setCurrentIndex(2);
    EXPECT_EQ(Entries(uc->cboAddressName), (QStringList{"Fiscal", "Bodega", "Bodega", "(Añadir dirección)"}));
    EXPECT_EQ(uc->cboAddressName->currentIndex(), 2);
    EXPECT_EQ(uc->AddressDetailID(), -3);
    EXPECT_NE(uc->Domicilios->Item("ID-3"), nullptr);
    for (QWidget* f : Fields(*uc)) {
        EXPECT_TRUE(f->isEnabled());
        if (auto* e = qobject_cast<QLineEdit*>(f)) {
            EXPECT_TRUE(e->text().isEmpty());
        }
    }
    // A new address marks the state as required, while the street keeps the plain colour.
    EXPECT_EQ(BackColor(uc->cboEstado), MandatoryColor);
    EXPECT_EQ(BackColor(uc->txtCalle), kWhite);
}

TEST_F(Editor, RenamingTheSelectedAddress) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma");
    auto uc = Open(5, 0);
    auto a = uc->Domicilios->Item("ID7");

    struct Case { const char* name; QString answer; QString listed; };
    const Case cases[] = {
        {"cancel", "", "Fiscal"},
        {"same name", "Fiscal", "Fiscal"},
        {"new name", "Matriz", "Matriz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dirty is cleared for each case so that the check reflects only this rename. Cancelling
        // with an empty answer and answering the same name both leave it clean.
        a->Dirty = false;
        Boxes::ScriptInput(c.answer);
        uc->cmdAddressEditName->click();
        EXPECT_EQ(Boxes::Last().title, "Editar nombre dirección");
        EXPECT_EQ(uc->cboAddressName->itemText(0), c.listed);
        EXPECT_EQ(a->Nombre, c.listed);
        EXPECT_EQ(a->Dirty, c.listed != "Fiscal");
    }
    a->Dirty = true;
    Boxes::ScriptInput("Matriz");
    uc->cmdAddressEditName->click();
    // At this point the name is already "Matriz", so the rename changes nothing. Dirty still stays
    // true because it is never cleared by a rename.
    EXPECT_TRUE(a->Dirty);  // a mark already set stays

    // No entry selected: the message, and nothing asked.
    auto empty = Open(0, 3);
    Boxes::Reset();
    empty->cmdAddressEditName->click();
    ASSERT_EQ(Boxes::Shown().size(), 1);
    // input false shows a plain message box was used, not an input box.
    EXPECT_FALSE(Boxes::Last().input);
    EXPECT_EQ(Boxes::Last().text, "Tiene que seleccionar o añadir una dirección para poder editar el nombre");
    EXPECT_EQ(Boxes::Last().style, vb::Information);
}

TEST_F(Editor, DeletingAddresses) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma");
    StoreAddress(9, 5, 0, "Bodega", "Hidalgo");
    auto uc = Open(5, 0, 9);

    // Answering No changes nothing.
    Boxes::ScriptAnswer(vb::No);
    // The delete only happens after Yes; answering No leaves all three list entries in place.
    uc->cmdAddressDelete->click();
    EXPECT_EQ(Boxes::Last().text, "¿Está seguro de querer suprimir esta dirección?");
    EXPECT_EQ(Boxes::Last().style, vb::YesNo | vb::Question);
    EXPECT_EQ(uc->cboAddressName->count(), 3);

    // A stored address stays in the set, marked deleted; the first entry is shown.
    Boxes::ScriptAnswer(vb::Yes);
    uc->cmdAddressDelete->click();
    auto bodega = uc->Domicilios->Item("ID9");
    ASSERT_NE(bodega, nullptr);
    // A stored address is only marked: it is deleted, credited to user 1 and Dirty, so that the
    // next Save writes the soft deletion.
    EXPECT_TRUE(bodega->IsDeleted());
    EXPECT_EQ(bodega->DeletedBy, 1);
    EXPECT_TRUE(bodega->Dirty);
    EXPECT_EQ(Entries(uc->cboAddressName), (QStringList{"Fiscal", "(Añadir dirección)"}));
    EXPECT_EQ(uc->AddressDetailID(), 7);
    EXPECT_EQ(uc->txtCalle->text(), "Reforma");

    // A new one is removed from the set; the rebuilt list leaves the deleted one out.
    Boxes::ScriptInput("Nueva");
    // After the deletion the list is Fiscal plus the add entry, so index 1 adds "Nueva".
    uc->cboAddressName->setCurrentIndex(1);
    EXPECT_EQ(Entries(uc->cboAddressName), (QStringList{"Fiscal", "Nueva", "(Añadir dirección)"}));
    const int temporary = uc->AddressDetailID();
    Boxes::ScriptAnswer(vb::Yes);
    uc->cmdAddressDelete->click();
    // An address that was never stored leaves the set entirely, because there is no row for Save
    // to mark.
    EXPECT_EQ(uc->Domicilios->Item("ID" + QString::number(temporary)), nullptr);

    // The last one: fields emptied and disabled, no address selected.
    Boxes::ScriptAnswer(vb::Yes);
    // This deletes Fiscal, the last address in the list.
    uc->cmdAddressDelete->click();
    EXPECT_EQ(Entries(uc->cboAddressName), QStringList{"(Añadir dirección)"});
    EXPECT_EQ(uc->AddressDetailID(), 0);
    EXPECT_FALSE(uc->txtCalle->isEnabled());
    EXPECT_TRUE(uc->txtCalle->text().isEmpty());

    // Only "(Añadir dirección)" left: the button asks nothing.
    Boxes::Reset();
    // With only the add entry left, delete asks no question.
    uc->cmdAddressDelete->click();
    EXPECT_TRUE(Boxes::Shown().isEmpty());

    // The save writes both soft deletions into both rows.
    ASSERT_TRUE(uc->Save());
    for (int id : {7, 9}) {
        EXPECT_FALSE(Detail("DeletedOn", id).isNull());
        EXPECT_EQ(Link("DeletedBy", id), Variant(int32_t(1)));
    }
    // No rows are removed, and the deleted temporary address was never written.
    EXPECT_EQ(CountRows("orgAddressDetail"), 2);
}

TEST_F(Editor, SavedNewAddressReportsItsStoredIdentifier) {
    auto uc = Open(5, 0);
    Boxes::ScriptInput("Fiscal");
    uc->cboAddressName->setCurrentIndex(0);
    uc->txtCalle->setText("O'Higgins");
    uc->txtReferencia->setText("Portón azul");
    auto a = uc->Domicilios->Item("ID-1");
    // Typing into a field of the new address marks it Dirty.
    EXPECT_TRUE(a->Dirty);
    ASSERT_TRUE(uc->Save());

    // Save replaces the temporary -1 with the stored id. It re-keys the set and the list entry
    // too, as the next lines check.
    const int stored = uc->AddressDetailID();
    EXPECT_GT(stored, 0);
    EXPECT_EQ(a->AddressDetailID, stored);
    EXPECT_EQ(uc->Domicilios->Item("ID" + QString::number(stored)), a);  // what the dialogs look up
    EXPECT_EQ(uc->cboAddressName->currentData().toInt(), stored);
    EXPECT_EQ(Detail("Street", stored), Variant("O'Higgins"));

    // Still marked: the next save updates the same rows.
    uc->txtNumeroExterior->setText("5");
    // Rows are updated rather than inserted a second time, so the counts stay at one.
    ASSERT_TRUE(uc->Save());
    EXPECT_EQ(CountRows("orgAddressDetail"), 1);
    EXPECT_EQ(CountRows("orgAddress"), 1);
    EXPECT_EQ(Detail("ExtNumber", stored), Variant("5"));

    // Saved by its own Save (as the figure dialog does): the editor reports it as well.
    Boxes::ScriptInput("Bodega");
    uc->cboAddressName->setCurrentIndex(1);
    uc->txtCalle->setText("Hidalgo");
    // The new address is found by the editor's current id, whatever temporary number it got.
    auto bodega = uc->Domicilios->Item("ID" + QString::number(uc->AddressDetailID()));
    ASSERT_NE(bodega, nullptr);
    ASSERT_TRUE(bodega->Save(5, 0));
    // A save made directly on the address object still updates the editor's reported id and the
    // set's key.
    EXPECT_EQ(uc->AddressDetailID(), bodega->AddressDetailID);
    EXPECT_EQ(uc->Domicilios->Item("ID" + QString::number(bodega->AddressDetailID)), bodega);

    // A catalogue editor's address keeps the temporary key it was given.
    ucDomicilio catalogue(AddressBuild::Estrava);
    catalogue.SetBusinessEntityID(8);
    catalogue.Load();
    Boxes::ScriptInput("Fiscal");
    catalogue.cboAddressName->setCurrentIndex(0);
    catalogue.txtCalle->setText("Juárez");
    ASSERT_TRUE(catalogue.Save());
    auto c = catalogue.Domicilios->Item(1);
    EXPECT_EQ(c->Key, "ID-1");
    EXPECT_EQ(c->AddressDetailID, catalogue.AddressDetailID());
    EXPECT_EQ(Detail("CountryCode", c->AddressDetailID), Variant("MEX"));
}

// The embedding dialogs save the set or one address themselves; the editor's keys and
// name list follow, so after adding another address the first one is still found.
TEST_F(Editor, AddingAfterADirectSaveKeepsTheListAndTheSetInStep) {
    // save stands for the way an embedding dialog saves: either the whole set or the first address
    // by position.
    struct Case { const char* what; int entity; std::function<bool(ucDomicilio&)> save; };
    const Case cases[] = {
        {"the set's own Save", 5, [](ucDomicilio& uc) { return uc.Domicilios->Save(5, 0); }},
        {"the address's own Save", 8, [](ucDomicilio& uc) { return uc.Domicilios->Item(1)->Save(8, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto uc = Open(c.entity, 0);
        Boxes::ScriptInput("Fiscal");
        uc->cboAddressName->setCurrentIndex(0);
        uc->txtCalle->setText("Reforma");
        ASSERT_TRUE(c.save(*uc));
        // The stored id is read from the first address by position, since its key may have
        // changed.
        const int32_t stored = uc->Domicilios->Item(1)->AddressDetailID;
        ASSERT_GT(stored, 0);

        Boxes::ScriptInput("Bodega");
        // Index 1 is the add entry after the first address.
        uc->cboAddressName->setCurrentIndex(1);
        EXPECT_EQ(Entries(uc->cboAddressName), (QStringList{"Fiscal", "Bodega", "(Añadir dirección)"}));
        uc->txtCalle->setText("Hidalgo");
        auto bodega = uc->Domicilios->Item(2);
        EXPECT_EQ(bodega->Calle, "Hidalgo");

        // Going back to the first address reloads its fields from the set and its stored id from
        // the list data.
        uc->cboAddressName->setCurrentIndex(0);
        EXPECT_EQ(uc->txtCalle->text(), "Reforma");
        EXPECT_EQ(uc->AddressDetailID(), stored);
        EXPECT_EQ(uc->cboAddressName->itemData(0).toInt(), stored);
        uc->txtNumeroExterior->setText("12");
        // Typing reaches the first address under its stored key, and the second address keeps its
        // own fields.
        ASSERT_NE(uc->Domicilios->Item("ID" + QString::number(stored)), nullptr);
        EXPECT_EQ(uc->Domicilios->Item("ID" + QString::number(stored))->NumeroExterior, "12");
        EXPECT_EQ(bodega->Calle, "Hidalgo");  // the other address kept its own fields
        EXPECT_EQ(bodega->NumeroExterior, "");

        ASSERT_TRUE(uc->Save());
        EXPECT_EQ(Detail("ExtNumber", stored), Variant("12"));
        EXPECT_EQ(Detail("Street", stored), Variant("Reforma"));
        EXPECT_EQ(Detail("Street", bodega->AddressDetailID), Variant("Hidalgo"));
        // After the final save both addresses are linked to the entity.
        EXPECT_EQ(db.dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddress WHERE BusinessEntityID=?",
                                        {Variant(int32_t(c.entity))}).toLong(), 2);
    }
}

TEST_F(Editor, RoundTripThroughTheRows) {
    StoreAddress(7, 0, 3, "Principal", "Reforma", "01000");
    // An empty IntNumber and a null Comments are stored first, to check how empty text
    // round-trips.
    corvane::test::FixtureSql(db.dl(), "UPDATE orgAddressDetail SET IntNumber='', Comments=NULL WHERE AddressDetailID=7");
    auto uc = Open(0, 3);
    EXPECT_EQ(uc->txtCodigoPostal->text(), "01000");
    // Setting "" on an already empty field is not a change.
    uc->txtNumeroInterior->setText("");  // already empty: no change
    uc->txtNumeroExterior->setText("10");
    ASSERT_TRUE(uc->Save());
    EXPECT_EQ(Detail("IntNumber", 7), Variant::Null());  // empty text is stored as Null
    EXPECT_EQ(Detail("ExtNumber", 7), Variant("10"));
    EXPECT_EQ(Detail("ZipCode", 7), Variant("01000"));
    EXPECT_EQ(Link("ContactID", 7), Variant(int32_t(3)));
    // A contact's address is stored with BusinessEntityID 0, not Null.
    EXPECT_EQ(Link("BusinessEntityID", 7), Variant(int32_t(0)));

    auto again = Open(0, 3);
    auto a = again->Domicilios->Item("ID7");
    // Reopening reads the saved rows back, and the stored Null interior number becomes empty text.
    EXPECT_EQ(a->NumeroExterior, "10");
    EXPECT_EQ(a->NumeroInterior, "");
    EXPECT_EQ(a->CodigoPostal, "01000");
}

// A second Load discards unsaved changes (another owner: test_ucdomicilio_writes.cpp).
TEST_F(Editor, ASecondLoadDiscardsUnsavedChanges) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma 222");
    auto other = Open(5, 0);
    other->txtCalle->setText("Cambio sin guardar");
    // Load rereads the rows into the fields. The unsaved street is dropped and the database never
    // saw it.
    other->Load();
    EXPECT_EQ(other->txtCalle->text(), "Reforma 222");
    EXPECT_EQ(Detail("Street", 7), Variant("Reforma 222"));
}

TEST_F(Editor, BlockedDocumentStaysLocked) {
    StoreAddress(7, 5, 0, "Fiscal", "Reforma");
    StoreAddress(9, 5, 0, "Bodega", "Hidalgo");
    auto uc = Open(5, 0, 0, true);
    // A blocked document makes the street read-only rather than disabled. The colonia, the address
    // list and the delete button are disabled instead.
    EXPECT_TRUE(uc->txtCalle->isReadOnly());
    EXPECT_FALSE(uc->cboColonia->isEnabled());
    EXPECT_FALSE(uc->cboAddressName->isEnabled());
    EXPECT_FALSE(uc->cmdAddressDelete->isEnabled());
    // Selecting by code still switches the address that is shown, but the lock stays in place.
    uc->cboAddressName->setCurrentIndex(1);  // by code: shown, still locked
    EXPECT_EQ(uc->txtCalle->text(), "Hidalgo");
    EXPECT_TRUE(uc->txtCalle->isReadOnly());
    EXPECT_FALSE(uc->cboEstado->isEnabled());

    uc->DocBloqueado = false;
    // The lock is only lifted by Load once DocBloqueado is false.
    uc->Load();
    EXPECT_FALSE(uc->txtCalle->isReadOnly());
    EXPECT_TRUE(uc->cboColonia->isEnabled());
    EXPECT_TRUE(uc->cmdAddressDelete->isEnabled());
}
