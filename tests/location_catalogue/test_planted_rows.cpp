// Rows another program plants in the file around the windows, each refused by the database:
// the clerk's next location then gets an address of its own, which no other company lists.
#include <QLineEdit>

#include "Dispatcher.h"
#include "EstravaFixture.h"
#include "ForeignWriter.h"
#include "ucDomicilio.h"

using corvane::Boxes;
using corvane::Variant;
using estrava_test::EstravaTest;

namespace {

class PlantedRows : public EstravaTest {};

// With the catalogue open: a link of company 6 to the address the program makes next, a catalogue
// location on that address and company 5's address moved to company 6, written by plain SQL;
// then a new location of company 5 saved from its window.
TEST_F(PlantedRows, TheNextLocationTakesNoAddressAnotherProgramNamedBeforehand) {
    const QString next =
        QString::number(dl().ExecuteScalar("SELECT seq + 1 FROM sqlite_sequence WHERE name='orgAddressDetail'").toLong());
    corvane::test::ForeignWriter writer(dir.filePath("estrava.sqlite"));
    const QString statements[] = {
        "INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
        "VALUES (6, 0, " + next + ", 1, 'PLANTADA', 0)",
        "INSERT INTO cEstrava (UbicacionNombre, BusinessEntityID, AddressDetailID) VALUES ('Plantada', 6, " + next + ")",
        "UPDATE orgAddress SET BusinessEntityID=6 WHERE AddressDetailID=70",
    };
    const QStringList tables{"orgAddress", "orgAddressDetail", "cEstrava"};
    const std::string before = writer.rows(tables);
    for (const QString& st : statements) {
        SCOPED_TRACE(st.toStdString());
        const std::string result = writer.run(st);
        EXPECT_EQ(result.rfind("corvane-regla:", 0), 0u) << "ran: " << result;
    }
    EXPECT_EQ(writer.rows(tables), before);

    estrava::frmMain* w = open();
    estrava::ucGeneral* g = w->ucGeneral;
    g->txtName->setText("Bodega Vallejo");
    choose(g->cboTipoTransporte, 0);
    g->LoadBusinessEntities(5);
    ASSERT_LT(g->ucDomicilio->AddressDetailID(), 0);
    g->ucDomicilio->txtCalle->setText("Poniente 140");
    g->ucDomicilio->txtCodigoPostal->setText("02300");
    QPointer<estrava::frmMain> window(w);
    estrava::ExecuteCommand(w, "SaveAndClose");
    flush();
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << (Boxes::Shown().isEmpty() ? "" : Boxes::Last().text.toStdString());
    const int32_t address =
        dl().ExecuteScalar("SELECT AddressDetailID FROM cEstrava WHERE UbicacionNombre='Bodega Vallejo'").toLong();
    EXPECT_EQ(QString::number(address), next);
    EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(address)}).text(), "Poniente 140");
    // Company 5's own links, its new address and its address 70; company 6 lists none, nor does
    // any other location stand on the new address.
    EXPECT_EQ(dl().ExecuteScalar("SELECT group_concat(BusinessEntityID || ':' || AddressDetailID) FROM (SELECT * FROM "
                                 "orgAddress ORDER BY AddressID)")
                  .text(),
              "5:70,5:" + next);
    EXPECT_EQ(count("orgAddress", "BusinessEntityID=6"), 0);
    EXPECT_EQ(count("cEstrava", "AddressDetailID=?", {Variant(address)}), 1);
}

}  // namespace
