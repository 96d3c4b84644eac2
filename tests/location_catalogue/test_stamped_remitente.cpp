// A catalogue location of a company whose main address a stamped waybill states: the stamp
// keeps its own copy, so the company's address is an ordinary row the location may use.
#include <QLineEdit>

#include "EstravaFixture.h"
#include "ucDomicilio.h"

namespace estrava_test {
namespace {

using corvane::Variant;

// "Nuevo", a name, the Remitente whose main address (70) a stamped waybill's origin states,
// and a new address typed in full: "Guardar" stores the location at the typed address, the
// company's address stays as stored, and the stamped waybill keeps its copy.
TEST_F(EstravaTest, ANewLocationOfACompanyAStampedWaybillUsesSaves) {
    exec("INSERT INTO docDocument (DocumentID, DocumentTypeID) VALUES (50, 44)");
    exec("INSERT INTO docTransport (TransportID, DocumentID, TransportDescription) VALUES (60, 50, 'Timbrada')");
    exec("INSERT INTO docTransportUbicacion (TransportID, TipoUbicacion, AddressDetailID, BusinessEntityID) "
         "VALUES (60, 'Origen', 70, 5)");
    exec("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (50, 3)");
    const auto originOf = [&] {
        return dl().Dlookup("AddressDetailID", "docTransportUbicacion", "TransportID=60").toLong();
    };
    const int32_t copy = originOf();

    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Bodega Vallejo");
    chooseData(g->cboTipoFigura, 5);
    transport::ucDomicilio* editor = g->ucDomicilio;
    editor->txtCalle->setText("Poniente 140");
    editor->txtNumeroExterior->setText("700");
    editor->txtCodigoPostal->setText("02300");
    corvane::Boxes::Reset();
    ASSERT_TRUE(engine.Save(w)) << (corvane::Boxes::Shown().isEmpty() ? "" : corvane::Boxes::Last().text.toStdString());
    const int32_t address = column("AddressDetailID", w->ID).toLong();
    EXPECT_GT(address, 0);
    EXPECT_NE(address, 70);
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(), "Poniente 140");
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=70").text(), "Av. Uno");
    EXPECT_NE(copy, 70);
    EXPECT_EQ(originOf(), copy);
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(copy)}).text(), "Av. Uno");
}

}  // namespace
}  // namespace estrava_test
