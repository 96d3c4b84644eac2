// A document's customer deleted in "Empresas" after the document was saved: no CFDI is
// made out to it, whichever way the stamp is asked for, and the clerk is told which one.
#include <QTemporaryDir>

#include "Dispatcher.h"
#include "DocumentLinks.h"
#include "IssuedCfdi.h"
#include "StampingFixture.h"

using namespace stamptest;

namespace {

class DeletedCustomer : public InvoiceStamping {};

}  // namespace

TEST_F(DeletedCustomer, NoCfdiIsMadeOutToACustomerDeletedSinceTheDocumentWasSaved) {
    const QString diagnostic =
        "El cliente 'Cliente del Norte' del documento se eliminó en «Empresas»; elija un cliente vigente en el documento";
    // Through the waybill's window: its diagnostics name the customer, and it is not stamped.
    {
        const int32_t doc = invoice("501");
        QPointer<transport::frmMain> w = openStoredWaybill(doc);
        sql("UPDATE orgBusinessEntity SET DeletedOn='2024-03-06 09:00:00' WHERE BusinessEntityID=?", {Variant(customer)});
        transport::ExecuteCommand(w, "TimbrarCFDI");
        flush();
        ASSERT_EQ(cfdStatus(doc), 1);
        ASSERT_FALSE(w.isNull());
        QStringList errors;
        for (const auto& e : *w->ucGeneral->CartaPorte->Errores()) errors << e->Descripcion;
        EXPECT_TRUE(errors.contains(diagnostic)) << errors.join("\n").toStdString();
        delete w.data();
    }
    // Straight to the stamping module, as a list's "Generar y timbrar" hands it documents:
    // the CFDI is refused, naming the customer, and no file is written.
    sql("UPDATE orgBusinessEntity SET DeletedOn=NULL WHERE BusinessEntityID=?", {Variant(customer)});
    const int32_t doc = invoice("502");
    {
        QPointer<transport::frmMain> w = openStoredWaybill(doc);
        delete w.data();
    }
    sql("UPDATE orgBusinessEntity SET DeletedOn='2024-03-06 09:00:00' WHERE BusinessEntityID=?", {Variant(customer)});
    corvane::Boxes::Reset();
    EXPECT_FALSE(transport::TimbrarDocumentos(QString::number(doc)));
    EXPECT_EQ(cfdStatus(doc), 1);
    EXPECT_EQ(issuedFiles(), QStringList());
    ASSERT_FALSE(corvane::Boxes::Shown().isEmpty());
    EXPECT_EQ(corvane::Boxes::Shown().first().text,
              QString("El cliente «Cliente del Norte» del documento con ID %1 se eliminó en «Empresas»; elija un cliente "
                      "vigente en el documento antes de timbrarlo.")
                  .arg(doc));
}
