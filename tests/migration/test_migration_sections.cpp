// The sections that fill one migrated document, read in memory before any save.
#include "MigrationFixture.h"

namespace migration_test {
namespace {

TEST(MigratedDateTime, JoinedByTDroppingSecondsOrTodayAtMidnight) {
    const struct {
        const char* stored;
        QDateTime expected;
    } cases[] = {
        {"2022-03-01T08:30:45", QDateTime(QDate(2022, 3, 1), QTime(8, 30))},
        {"2022-03-01 08:30:45", QDateTime(QDate(2022, 3, 1), QTime(8, 30))},
        {"2022-03-01", QDateTime(QDate(2022, 3, 1), QTime(0, 0))},
        {"mañana temprano", QDateTime(QDate::currentDate(), QTime(0, 0))},
    };
    for (const auto& c : cases) EXPECT_EQ(migration::MigratedDateTime(c.stored), c.expected) << c.stored;
}

TEST(GuideNumbers, ACommaListTakenApartFromTheLeft) {
    const struct {
        const char* stored;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"G1", {"G1"}},
        {" G1 ,  G2 ", {"G1", "G2"}},
        {"G1,,G2", {"G1", "", "G2"}},
        {"G1,", {"G1"}},
        {"   ", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(migration::GuideNumbers(c.stored), c.expected) << c.stored;
}

class SectionsTest : public MigrationTest {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        standardModel();
        doc = document(5, "2022-03-01 10:00:00");
        r.OpenModel(model);
        waybill.DocumentID = doc;
    }
    migration::MigrationRun r{db.engine()};
    clsCartaPorte waybill;
    int32_t doc = 0;
};

TEST_F(SectionsTest, OnlyTheSecondTrailerIsFiledUnderItsSlot) {
    const int32_t t = vehicle("Caja 2", 2, "");
    set("CartaPorte_RemolqueID2", doc, QString::number(t));
    set("SubTipoRem", t, "CTR002");
    set("PermSCT", 0, "TPAF99");  // values under no vehicle serve a document without one
    migration::MigrarAutotransporte(r, waybill);
    auto a = waybill.Mercancias()->Autotransporte();
    EXPECT_EQ(a->VehicleID, 0);
    EXPECT_EQ(a->NombreVehiculo, "");
    EXPECT_EQ(a->PermSCT, "TPAF99");
    ASSERT_EQ(a->Remolques()->Count(), 1);
    auto first = a->Remolques()->Item(1);
    EXPECT_EQ(first->Key, "ID2");
    EXPECT_EQ(first->Nombre, "Caja 2");
    EXPECT_EQ(first->SubTipoRem, "CTR002");
    EXPECT_EQ(first->Placa, "");
}

TEST_F(SectionsTest, FiguresAreNumberedInTheOrderOperatorOwnerLessor) {
    const int32_t owner = entity("Dueño SA", "DUE010101AAA");
    const int32_t lessor = entity("Arrenda SA", "ARR010101AAA");
    set("CartaPorte_PropietarioID", doc, QString::number(owner));
    set("CartaPorte_ArrendatarioID", doc, QString::number(lessor));
    set("ParteTransporteArrendatario", doc, "PT05");
    set("ParteTransportePropietario", 0, "PT01");  // under another owner: not this document's
    migration::MigrarFiguras(r, waybill);
    auto figuras = waybill.FigurasTransporte();
    ASSERT_EQ(figuras->Count(), 2);
    auto f1 = figuras->Item("ID-1");
    auto f2 = figuras->Item("ID-2");
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->TipoFigura, "02");
    EXPECT_EQ(f1->TipoFiguraID, 2);
    EXPECT_EQ(f1->NombreFigura, "Dueño SA");
    EXPECT_EQ(f1->RFCFigura, "DUE010101AAA");
    EXPECT_EQ(f1->PartesTransporte()->Count(), 0);
    EXPECT_EQ(f2->TipoFigura, "03");
    EXPECT_EQ(f2->BusinessEntityID, lessor);
    EXPECT_EQ(f2->AddressDetailID, 0);
    ASSERT_EQ(f2->PartesTransporte()->Count(), 1);
    EXPECT_EQ(f2->PartesTransporte()->Item("ID-1")->ParteTransporte, "PT05");
}

TEST_F(SectionsTest, AnOriginNeedsItsDateAndTakesTheAddressRowsOwnCountryCode) {
    const int32_t sender = entity("Remitente SA", "REM010101AAA");
    link(address("Av. Juárez", Variant(int32_t(412)), ""), sender, 0, 2, true);
    set("CartaPorte_RemitenteID", doc, QString::number(sender));
    set("CartaPorte_TipoDomicilioOrigenID", doc, "2");
    set("CartaPorte_DestinatarioID", doc, QString::number(sender));
    set("TotalDistRec", doc, "80");
    migration::MigrarUbicacion(r, waybill, false);
    migration::MigrarUbicacion(r, waybill, true);  // no arrival date: no destination
    ASSERT_EQ(waybill.Ubicaciones()->Count(), 0);

    set("FechaHoraSalida", doc, "2022-03-01T08:30:45");
    migration::MigrarUbicacion(r, waybill, false);
    ASSERT_EQ(waybill.Ubicaciones()->Count(), 1);
    auto u = waybill.Ubicaciones()->Item(1);
    EXPECT_EQ(u->ID, -1);
    EXPECT_EQ(u->TipoUbicacion, "Origen");
    EXPECT_EQ(u->Domicilio()->Calle, "Av. Juárez");
    EXPECT_EQ(u->Domicilio()->CountryCode, "");  // the row's own, empty
    EXPECT_EQ(u->Domicilio()->Pais, "México");
    EXPECT_EQ(u->ResidenciaFiscal, "MEX");
    EXPECT_EQ(u->DistanciaRecorrida, 0);
}

}  // namespace
}  // namespace migration_test
