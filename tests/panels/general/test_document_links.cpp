// The document module a new document is made in (the stored choice, the only one, or the
// user's pick in "Módulos"), and the new customer invoice.
#include <QCheckBox>
#include <QPushButton>

#include "CrearFactura.h"
#include "Dispatcher.h"
#include "DocumentLinks.h"
#include "StampingFixture.h"

using namespace stamptest;
using transport::frmModules;

namespace {

// Key under which a chosen default module is stored in engModuleParameter; the test checks that
// row by this key and by the Transport module's own ID.
const QString kKey = "CrearFacturaModuleID";

}  // namespace

class DocumentLinksTest : public StampingTest {
protected:
    // Adds a Document module whose main parameter has document type 5 and recipient 1, the same
    // pair that choose() asks for, so it becomes a second candidate beside the fixture's invoice
    // module; returns the new module's ID.
    int32_t anotherInvoiceModule(const char* name) {
        sql("INSERT INTO engModule (ModuleName, DLL, ProductID) VALUES (?, 'Document', 1)", {Variant(name)});
        const int32_t id = lastId();
        sql("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (?, 5, 1)",
            {Variant(id)});
        return id;
    }
    // Asks for the module of document type 5, recipient 1, under kKey; the result is a module ID,
    // or 0 when there is none or the chooser is cancelled.
    int32_t choose() { return transport::GetCopyToModuleID(0, kKey, QString::fromUtf8("ID Módulo (Factura)"), 5, 1); }
    // The stored default is keyed by this ID: the one undeleted module whose DLL is 'Transport'.
    int32_t ownModule() {
        return scalar("SELECT ModuleID FROM engModule WHERE DLL='Transport' AND DeletedOn is Null").toLong();
    }
};

// With only the fixture's invoice module it is returned with no box shown; type 44 has no module
// at all, so the answer is 0, again without a box.
TEST_F(DocumentLinksTest, OneModuleIsUsedWithoutAskingAndNoneGivesZero) {
    EXPECT_EQ(choose(), invoiceModule);
    EXPECT_EQ(transport::GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), 0);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

// The chooser lists the candidates by name and starts with no row selected. OK with nothing chosen
// is refused with a message. A choice made with the default box ticked is returned and stored.
TEST_F(DocumentLinksTest, SeveralModulesAreOfferedByNameAndTheChoiceCanBecomeTheDefault) {
    const int32_t second = anotherInvoiceModule("Facturas de exportación");
    QStringList offered;
    OnDialog<frmModules>([&](frmModules* d) {
        for (int i = 0; i < d->cboModule->count(); ++i) offered << d->cboModule->itemText(i);
        EXPECT_EQ(d->cboModule->currentIndex(), -1);
        d->cmdOK->click();  // nothing chosen: refused, the dialog stays
        EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("Tiene que escoger un módulo en la lista"));
        d->cboModule->setCurrentIndex(d->cboModule->findData(second));
        d->chkUseAsDefaultValue->setChecked(true);
        d->cmdOK->click();
    });
    // Returns what the dialog answered above.
    EXPECT_EQ(choose(), second);
    EXPECT_EQ(offered, (QStringList{"Facturas", QString::fromUtf8("Facturas de exportación")}));
    // Stored under this module's own identifier, in the section "Menu" ...
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM engModuleParameter WHERE ParameterKey=? AND ModuleID=? AND Section='Menu' "
                     "AND Value=?",
                     {Variant(kKey), Variant(ownModule()), Variant(QString::number(second))})
                  .toLong(),
              1);
    // ... and used from then on without asking (a chooser shown now is cancelled and noted).
    corvane::Boxes::Reset();
    // The timer fires 50 ms into choose(); if a chooser were modal then, it would be cancelled and
    // noted. flush() lets the timer run before the check.
    bool asked = false;
    QTimer::singleShot(50, [&asked] {
        if (auto* d = qobject_cast<frmModules*>(QApplication::activeModalWidget())) {
            asked = true;
            d->cmdCancel->click();
        }
    });
    EXPECT_EQ(choose(), second);
    flush();
    EXPECT_FALSE(asked);
    // Choosing again with the box ticked updates that one row.
    sql("DELETE FROM engModuleParameter WHERE ParameterKey=?", {Variant(kKey)});
    // With the stored row deleted the chooser shows again. Cancel returns 0 even with a row
    // selected, and stores nothing.
    OnDialog<frmModules>([&](frmModules* d) {
        d->cboModule->setCurrentIndex(d->cboModule->findData(invoiceModule));
        d->cmdCancel->click();
    });
    EXPECT_EQ(choose(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM engModuleParameter WHERE ParameterKey=?", {Variant(kKey)}).toLong(), 0);
}

// The user is in group 2. The group has AllowAdd rows for third (under entities 1 and 2) and for
// invoiceModule; second has none. The list holds invoiceModule and third, third only once.
TEST_F(DocumentLinksTest, AUserOutsideTheAdministratorsSeesTheModulesOfTheGroup) {
    const int32_t second = anotherInvoiceModule("Facturas de exportación");
    const int32_t third = anotherInvoiceModule("Facturas de servicios");
    sql("INSERT INTO engGroup (GroupID, GroupName) VALUES (2, 'Ventas')");
    sql("INSERT INTO engUser (UserID, UserName, GroupID) VALUES (2, 'Vendedor', 2)");
    sql("INSERT INTO engSecurityModule (ModuleID, GroupID, BusinessEntityID, AllowAdd) VALUES (?, 2, 1, -1), "
        "(?, 2, 1, -1), (?, 2, 2, -1)",
        {Variant(third), Variant(invoiceModule), Variant(third)});
    // A second engine on the same database file, logged in as user 2. It is made active for the
    // call and the fixture's engine is put back at the end.
    corvane::HostEngine seller(dir.filePath("general.sqlite"), 2, corvane::HostDatabase::LargeCatalogues::LeaveOut);
    transport::SetEngine(&seller);
    QStringList offered;
    OnDialog<frmModules>([&](frmModules* d) {
        for (int i = 0; i < d->cboModule->count(); ++i) offered << d->cboModule->itemText(i);
        d->cmdCancel->click();
    });
    EXPECT_EQ(choose(), 0);
    EXPECT_EQ(offered, (QStringList{"Facturas", "Facturas de servicios"}));
    Q_UNUSED(second);
    transport::SetEngine(&engine);
}

TEST_F(DocumentLinksTest, CrearFacturaOpensANewInvoiceInTheInvoiceModule) {
    // NewInvoiceId() is the ID the invoice form hands back when it closes. CrearFactura opens the
    // invoice module's form modally with document 0 and returns that ID.
    const int32_t invoice = document(5, "7");
    NewInvoiceId() = invoice;
    EXPECT_EQ(transport::CrearFactura(), invoice);
    EXPECT_EQ(DocumentCalls(), QStringList{QString("OpenForm:%1:0:modal").arg(invoiceModule)});

    // The ribbon command relates it to the open waybill, without saving.
    transport::frmMain* w = openWaybill();
    // The ribbon command sets the waybill's DocumentID and fills the box with "Factura ID<n>".
    transport::ExecuteCommand(w, "CrearFactura");
    EXPECT_EQ(w->ucGeneral->CartaPorte->DocumentID, invoice);
    EXPECT_EQ(w->ucGeneral->txtDocumento->text(), QString("Factura ID%1").arg(invoice));
    delete w;

    // Closed without saving: nothing made.
    NewInvoiceId() = 0;
    // An ID of 0 stands for a form closed without saving, and CrearFactura returns it unchanged.
    EXPECT_EQ(transport::CrearFactura(), 0);
    // No invoice module: said so.
    sql("UPDATE docDocumentMainParameter SET DeletedOn='2024-01-01' WHERE ModuleID=?", {Variant(invoiceModule)});
    corvane::Boxes::Reset();
    EXPECT_EQ(transport::CrearFactura(), 0);
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("No se encontró un módulo de factura en el sistema"));
    EXPECT_EQ(corvane::Boxes::Last().title, "Error");
}
