// A stamp says what is stored when it is made: an address of the waybill that another
// window changed after the waybill's last save is what the stamped complement says, and
// the stored complement says it too.
#include <QFile>

#include "DocumentLinks.h"
#include "StampingFixture.h"
#include "TestDatabase.h"

using namespace stamptest;

namespace {

class StampFromRows : public InvoiceStamping {};

}  // namespace

TEST_F(StampFromRows, AnAddressChangedSinceTheWaybillsSaveIsWhatTheStampSays) {
    const int32_t doc = invoice("701");
    auto waybill = completeWaybill();
    waybill->DocumentID = doc;
    ASSERT_TRUE(waybill->Save());
    const Variant transport(waybill->TransportID);
    const Variant address = scalar("SELECT AddressDetailID FROM docTransportUbicacion WHERE TransportID=? AND "
                                   "TipoUbicacion='Destino' ORDER BY TransportUbicacionID",
                                   {transport});
    ASSERT_GT(address.toLong(), 0);
    // Another window writes the destination's street, as a clerk's edit of the company's
    // address does; the waybill is not saved again before the stamp ("Generar documentos y
    // timbrar", a transfer).
    corvane::test::FixtureSql(dl(), "UPDATE orgAddressDetail SET Street='Calle Nueva' WHERE AddressDetailID=?", {address});
    corvane::Boxes::Reset();
    ASSERT_TRUE(transport::TimbrarDocumentos(QString::number(doc)))
        << (corvane::Boxes::Shown().isEmpty() ? "" : corvane::Boxes::Last().text.toStdString());
    ASSERT_EQ(issuedFiles().size(), 1);
    QFile stamped(issued.path() + "/Procesado/" + issuedFiles().first());
    ASSERT_TRUE(stamped.open(QIODevice::ReadOnly));
    const QString cfdi = QString::fromUtf8(stamped.readAll());
    EXPECT_TRUE(cfdi.contains("Calle=\"Calle Nueva\"")) << cfdi.toStdString();
    EXPECT_TRUE(scalar("SELECT XMLComplemento FROM docTransport WHERE TransportID=?", {transport})
                    .text()
                    .contains("Calle=\"Calle Nueva\""));
}
