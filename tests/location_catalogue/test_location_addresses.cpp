// The catalogue window's address editor writes only what the clerk changed, and only at
// the window's save: the owner's stored addresses it shows on the way stay as stored, and
// an owner switched away from, or a window closed with "No", leaves nothing.
#include <QLineEdit>

#include "Dispatcher.h"
#include "EstravaFixture.h"
#include "clsDomicilios.h"
#include "ucDomicilio.h"

using corvane::Boxes;
using corvane::Variant;
using estrava_test::EstravaTest;

namespace {

class LocationAddresses : public EstravaTest {
protected:
    // Every column of the rows a query selects, as one text: a write shows in it (the
    // version moves), even one of the same values.
    QString rows(const QString& sql) {
        corvane::RecordsetPtr rs = dl().GetRecordset(sql);
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext())
            for (const QString& name : rs->FieldNames()) out << name + "=" + rs->Value(name).text();
        dl().Dispose(rs);
        return out.join('|');
    }
    // Company 5's stored rows: its address 70 and the links to it.
    QString companyRows() {
        return rows("SELECT * FROM orgAddressDetail WHERE AddressDetailID=70") + "#" +
               rows("SELECT * FROM orgAddress WHERE AddressDetailID=70 ORDER BY AddressID");
    }
    static void typeAddress(transport::ucDomicilio* a) {
        a->txtCalle->setText("Poniente 140");
        a->txtNumeroExterior->setText("700");
        a->txtCodigoPostal->setText("02300");
        a->cboColonia->SetText("Industrial Vallejo");
        a->cboMunicipio->SetText("Azcapotzalco");
        a->cboEstado->SetText(QString::fromUtf8("Ciudad de México"));
    }
};

}  // namespace

// A new location whose Remitente has a stored address (70, its colonia without a code):
// choosing the Remitente shows that address on the way, and "Guardar & Cerrar" writes the
// new address typed and the location, and nothing of the company's own rows.
TEST_F(LocationAddresses, ANewLocationWritesOnlyTheAddressTyped) {
    ASSERT_TRUE(dl().Dlookup("CityCode", "orgAddressDetail", "AddressDetailID=70").isNull());
    const QString before = companyRows();
    const int details = count("orgAddressDetail");
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Bodega Vallejo");
    choose(g->cboTipoTransporte, 0);
    g->LoadBusinessEntities(5);
    ASSERT_LT(g->ucDomicilio->AddressDetailID(), 0);
    typeAddress(g->ucDomicilio);
    QPointer<estrava::frmMain> window(w);
    estrava::ExecuteCommand(w, "SaveAndClose");
    flush();
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
    EXPECT_EQ(companyRows(), before);
    EXPECT_EQ(count("orgAddressDetail"), details + 1);
    const int32_t address =
        dl().ExecuteScalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionNombre='Bodega Vallejo'").toLong();
    ASSERT_GT(address, 0);
    EXPECT_NE(address, 70);
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(), "Poniente 140");
    EXPECT_EQ(dl().Dlookup("Municipality", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(),
              "Azcapotzalco");
    EXPECT_EQ(count("orgAddress", "AddressDetailID=? AND BusinessEntityID=5", {Variant(address)}), 1);
}

// A stored location on address 70 shown and saved with only its name changed leaves the
// company's address rows as they are, the one looked at on the way too: their colonias'
// codes stay empty, their versions where they were.
TEST_F(LocationAddresses, AnAddressShownAndLeftIsNotWritten) {
    exec("INSERT INTO orgAddressDetail (AddressDetailID, Street, City, CountryID) VALUES (72, 'Av. Dos', 'Norte', 412)");
    exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, "
         "IsMainAddress) VALUES (5, 0, 72, 1, 'Patio', -1)");
    const int32_t id = addLocation("Bodega");
    const QString patio = rows("SELECT * FROM orgAddressDetail WHERE AddressDetailID=72");
    const QString before = companyRows();
    estrava::frmMain* w = open(id);
    estrava::ucGeneral* g = w->ucGeneral;
    ASSERT_EQ(g->ucDomicilio->AddressDetailID(), 70);
    ASSERT_EQ(g->ucDomicilio->cboColonia->Text(), "Centro");
    // The other address looked at in the list, then the location's again.
    for (const int address : {72, 70}) choose(g->ucDomicilio->cboAddressName, g->ucDomicilio->cboAddressName->findData(address));
    ASSERT_EQ(g->ucDomicilio->AddressDetailID(), 70);
    g->txtName->setText("Bodega Sur");
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(column("UbicacionNombre", id).text(), "Bodega Sur");
    EXPECT_EQ(companyRows(), before);
    EXPECT_EQ(rows("SELECT * FROM orgAddressDetail WHERE AddressDetailID=72"), patio);
    EXPECT_TRUE(dl().Dlookup("CityCode", "orgAddressDetail", "AddressDetailID=70").isNull());
    delete w;
}

// An address typed for one Remitente is not written when another is chosen: the new one
// being of another country, the clerk is asked whether the address follows, "No" leaves it
// empty, and the window closed with "No" leaves no row at all.
TEST_F(LocationAddresses, SwitchingTheRemitenteWritesNothingAndNoLeavesNothing) {
    const QString before = companyRows();
    const int details = count("orgAddressDetail"), links = count("orgAddress");
    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Bodega Vallejo");
    g->LoadBusinessEntities(5);
    g->ucDomicilio->txtCalle->setText("Calle Prueba 1");
    Boxes::Reset();
    Boxes::ScriptAnswer(corvane::vb::No);  // the address is not copied to a company of another country
    chooseData(g->cboTipoFigura, 6);
    ASSERT_EQ(g->ucDomicilio->BusinessEntityID(), 6);
    EXPECT_EQ(count("orgAddressDetail"), details);
    EXPECT_EQ(count("orgAddress"), links);
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("«Freight Inc» es de Estados Unidos")))
        << Boxes::Last().text.toStdString();
    EXPECT_EQ(g->ucDomicilio->txtCalle->text(), "");

    Boxes::Reset();
    Boxes::ScriptAnswer(corvane::vb::No);  // "¿Desea guardar los cambios?"
    w->close();
    flush();
    ASSERT_EQ(Boxes::Shown().size(), 1);
    EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
    EXPECT_EQ(count("orgAddressDetail"), details);
    EXPECT_EQ(count("orgAddress"), links);
    EXPECT_EQ(count("orgAddressDetail", "Street='Calle Prueba 1'"), 0);
    EXPECT_EQ(count("cEstrava"), 0);
    EXPECT_EQ(companyRows(), before);
}
