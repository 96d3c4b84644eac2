// The driver of the figure dialog: found among the contacts, created in the host's
// contact window when nobody matches, and edited (or created) with "Editar Contacto";
// whichever way, the contact becomes an employee of the company and the selected driver.
#include <QLineEdit>
#include <QToolButton>

#include "EditorsFixture.h"

using namespace editorstest;
using transport::frmFiguraTransporte;
using transport::ucFigurasTransporte;

namespace {

class Driver : public EditorsTest {
protected:
    Driver() {
        sql("INSERT INTO orgContact (ContactID, FirstName, LastNameFather) VALUES (21, 'Ana', 'Ruiz')");
        // The contact window's save: a new contact of the name it was given.
        calls().saveContact = [this](const QString& name) -> int32_t {
            if (name == "cancela") return 0;
            sql("INSERT INTO orgContact (FirstName, LastNameFather) VALUES (?, 'Nuevo')", {Variant(name)});
            return dl().ExecuteScalar("SELECT last_insert_rowid()").toLong();
        };
    }
    int32_t employees(int32_t contactId) {
        return dl()
            .ExecuteScalar("SELECT COUNT(*) FROM orgEmployee WHERE DeletedOn is Null AND BusinessEntityID=1 AND ContactID=?",
                           {Variant(contactId)})
            .toLong();
    }
    int32_t lastContact() { return dl().ExecuteScalar("SELECT MAX(ContactID) FROM orgContact").toLong(); }
};

}  // namespace

TEST_F(Driver, FoundNotFoundCreatedOrEditedTheDriverIsTaken) {
    struct Case {
        const char* what;
        int32_t chosen;      // the driver selected before the button (0: none)
        const char* typed;   // the text typed in the box
        bool edit;           // "Editar Contacto" rather than the search
        int32_t found;       // what the contact search finds
        int answer;          // the answer to "¿Desea crear un contacto nuevo?" (0: not asked)
        QStringList log;     // what the contact module was asked
        bool newDriver;      // the driver taken is the contact just created
        int32_t driver;      // otherwise: the driver selected afterwards (0: none)
    };
    const Case cases[] = {
        {"found", 0, "Ana", false, 21, 0, {"FindContact(Ana)"}, false, 21},
        {"not found, created", 0, "Luis", false, 0, corvane::vb::Yes,
         {"FindContact(Luis)", "Contact.OpenForm(0,1,1) nombre=Luis"}, true, 0},
        {"not found, not created", 0, "Luis", false, 0, corvane::vb::No, {"FindContact(Luis)"}, false, 0},
        {"not found, window cancelled", 0, "cancela", false, 0, corvane::vb::Yes,
         {"FindContact(cancela)", "Contact.OpenForm(0,1,1) nombre=cancela"}, false, 0},
        {"edit the chosen driver", 20, "", true, 0, 0, {"Contact.OpenForm(20,1,1)"}, false, 20},
        {"edit with none chosen", 0, "Pedro", true, 0, 0, {"Contact.OpenForm(0,1,1) nombre=Pedro"}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls().log.clear();
        calls().findResult = c.found;
        corvane::Boxes::Reset();
        if (c.answer) corvane::Boxes::ScriptAnswer(c.answer);
        transport::frmMain* window = open();
        auto* p = static_cast<ucFigurasTransporte*>(window->ucFigurasTransporte);
        showPanel(window, p);
        int32_t selected = -1;
        QString tooltip, licence;
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                tooltip = d->cmdFindContact->toolTip();
                if (c.chosen) Engine()->SetCboListIndexBasedOnItemData(d->cboChofer, Variant(c.chosen));
                else d->cboChofer->setEditText(c.typed);
                if (c.edit) d->EditSelectedContact();
                else d->FindContact();
                selected = transport::SelectedId(d->cboChofer);
                licence = d->txtNumLicencia->text();
            },
            false);
        p->EditFigura();
        EXPECT_EQ(calls().log, c.log);
        const int32_t driver = c.newDriver ? lastContact() : c.driver;
        EXPECT_EQ(selected, driver);
        if (driver > 0) { EXPECT_EQ(employees(driver), 1); }
        if (c.driver == 20) { EXPECT_EQ(licence, "LIC123456"); }  // the editor re-reads the stored licence
        if (c.answer) {
            EXPECT_EQ(corvane::Boxes::Shown().first().text,
                      QString("No se encontraron contactos con el criterio de filtro '%1'. ¿Desea crear un contacto nuevo?")
                          .arg(c.typed));
        }
        EXPECT_EQ(tooltip, "Buscar contacto");
        delete window;
    }
}

TEST_F(Driver, ADriverTypedAndLeftIsSearchedAmongTheContacts) {
    transport::frmMain* window = open();
    auto* p = static_cast<ucFigurasTransporte*>(window->ucFigurasTransporte);
    showPanel(window, p);
    calls().findResult = 21;
    corvane::Boxes::ScriptAnswer(corvane::vb::Yes);  // "¿Desea buscarlo?"
    int32_t selected = 0;
    whenShown<frmFiguraTransporte>(
        [&](frmFiguraTransporte* d) {
            d->cboChofer->setEditText("Ana");
            d->ChoferLostFocus();
            selected = transport::SelectedId(d->cboChofer);
        },
        false);
    p->EditFigura();
    EXPECT_EQ(corvane::Boxes::Shown().first().text, QString("Este contacto no existe en la lista. ¿Desea buscarlo?"));
    EXPECT_EQ(selected, 21);
    EXPECT_EQ(employees(21), 1);
}

TEST_F(Driver, TheSearchsOwnWindowsTakingTheFocusAskNothing) {
    transport::frmMain* window = open();
    auto* p = static_cast<ucFigurasTransporte*>(window->ucFigurasTransporte);
    showPanel(window, p);
    // The search's window and boxes take the focus from the box that holds the typed text.
    calls().whileSearching = [] {
        frmFiguraTransporte* d = frmFiguraTransporte::Current();
        d->ChoferLostFocus();
        d->FiguraLostFocus();
    };
    for (const char* button : {"cmdFindContact", "cmdFindBusinessEntity"}) {
        SCOPED_TRACE(button);
        corvane::Boxes::Reset();
        corvane::Boxes::ScriptAnswer(corvane::vb::No);  // no new contact
        whenShown<frmFiguraTransporte>(
            [&](frmFiguraTransporte* d) {
                d->cboChofer->setEditText("Nadie");
                d->cboFigura->setEditText("Ninguna");
                if (QString(button) == "cmdFindBusinessEntity") d->cboTipoFigura->setCurrentIndex(1);
                d->findChild<QToolButton*>(button)->click();
            },
            false);
        p->EditFigura();
        QStringList texts;
        for (const corvane::ShownBox& b : corvane::Boxes::Shown()) texts << b.text;
        EXPECT_EQ(texts.size(), 1) << texts.join(" / ").toStdString();
        EXPECT_TRUE(texts.value(0).startsWith("No se encontraron")) << texts.join(" / ").toStdString();
    }
}

// A driver typed and not searched for ("No" empties the box), a licence typed, "Aceptar" and
// the waybill saved: the operator is kept with its licence, bound to nobody, and no contact of
// no name is made for it ("Contactos" would list it blank).
TEST_F(Driver, ADriverTypedAndNotSearchedForMakesNoContactOfNoName) {
    transport::frmMain* window = open();
    auto* p = static_cast<ucFigurasTransporte*>(window->ucFigurasTransporte);
    showPanel(window, p);
    const auto contacts = [this] { return dl().ExecuteScalar("SELECT COUNT(*) FROM orgContact").toLong(); };
    const int32_t before = contacts();
    corvane::Boxes::ScriptAnswer(corvane::vb::No);  // "¿Desea buscarlo?"
    QString emptied = "?";
    whenShown<frmFiguraTransporte>(
        [&](frmFiguraTransporte* d) {
            d->cboChofer->setEditText("Pedro Nadie");
            d->ChoferLostFocus();
            emptied = d->cboChofer->currentText();
            d->txtNumLicencia->setText("LIC987654");
        },
        true);
    p->EditFigura();
    EXPECT_EQ(corvane::Boxes::Shown().first().text, QString("Este contacto no existe en la lista. ¿Desea buscarlo?"));
    EXPECT_EQ(emptied, "");
    ASSERT_EQ(window->ucGeneral->CartaPorte->FigurasTransporte()->Count(), 1);

    ASSERT_TRUE(engine.Save(window)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(contacts(), before);
    EXPECT_EQ(dl().ExecuteScalar("SELECT TipoFigura || '/' || IFNULL(ContactID, 0) || '/' || IFNULL(BusinessEntityID, 0) "
                                 "|| '/' || NumLicencia FROM docTransportFigura WHERE TransportID=?",
                                 {Variant(window->ID)})
                  .text(),
              "01/0/0/LIC987654");
    delete window;
}
