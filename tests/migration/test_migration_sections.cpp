// The sections that fill one migrated document, read in memory before any save.
#include "MigrationFixture.h"
#include "StoredValues.h"

namespace migration_test {
namespace {

// The forms a Windows program writes a date in under Mexico's regional settings, and the
// texts that are no date: those read as none, so that nothing is made up for them.
TEST(StoredDateTime, ReadsTheFormsTheOlderProgramWroteAndNoOther) {
    // Each row pairs a stored text with the date and time it must read as; a refused text has an
    // invalid date, so the expected read flag comes from date validity alone.
    const struct {
        const char* stored;
        QDate date;  // invalid: reads as no date
        // Left default for refused texts, since the time is compared only when a date was read.
        QTime time;
    } cases[] = {
        {"01/03/2022 08:30:00 p. m.", {2022, 3, 1}, {20, 30}},
        {"01/03/2022 08:30:00 a. m.", {2022, 3, 1}, {8, 30}},
        {"1/3/2022 8:30:15 p.m.", {2022, 3, 1}, {20, 30, 15}},
        {"01/03/2022 08:30 PM", {2022, 3, 1}, {20, 30}},
        {"01/03/2022 8:30pm", {2022, 3, 1}, {20, 30}},
        {"01/03/2022 12:05:00 a. m.", {2022, 3, 1}, {0, 5}},
        {"01/03/2022 12:05:00 p. m.", {2022, 3, 1}, {12, 5}},
        {"01/03/2022\u00a008:30:00\u00a0p.\u00a0m.", {2022, 3, 1}, {20, 30}},  // no-break blanks
        {"01/03/2022 20:30:00", {2022, 3, 1}, {20, 30}},
        {"01/03/2022", {2022, 3, 1}, {0, 0}},
        {"01-03-2022 07:00", {2022, 3, 1}, {7, 0}},
        {"01.03.2022", {2022, 3, 1}, {0, 0}},
        {"01-mar-2022", {2022, 3, 1}, {0, 0}},
        {"1-mar.-2022 08:30 p. m.", {2022, 3, 1}, {20, 30}},
        {"01/MAR/2022", {2022, 3, 1}, {0, 0}},
        {"15 sept 2022", {2022, 9, 15}, {0, 0}},
        {"1 de marzo de 2022", {2022, 3, 1}, {0, 0}},
        {"31 de diciembre de 2021 11:59:59 p. m.", {2021, 12, 31}, {23, 59, 59}},
        {"2022-03-01T20:30:00", {2022, 3, 1}, {20, 30}},
        {"2022-03-01T20:30:00.250", {2022, 3, 1}, {20, 30, 0, 250}},
        {"2022-03-01 20:30", {2022, 3, 1}, {20, 30}},
        {"2022/03/01", {2022, 3, 1}, {0, 0}},
        // No date.
        {"", {}, {}},
        {"mañana temprano", {}, {}},
        {"31/02/2022", {}, {}},
        {"03/13/2022", {}, {}},  // month first: not how these settings write it
        {"01/03/22", {}, {}},    // a year of two digits says no century
        {"01/03/2022 13:30:00 p. m.", {}, {}},
        {"01/03/2022 00:30:00 a. m.", {}, {}},
        {"01/03/2022 24:00", {}, {}},
        {"01-mzo-2022", {}, {}},
        {"20:30:00", {}, {}},  // a time alone
        {"01/03/2022 por la tarde", {}, {}},
    };
    for (const auto& c : cases) {
        QDate d;
        QTime t;
        // StoredDateTime reports whether the text read and writes the date and time through the
        // two pointers.
        const bool read = migration::StoredDateTime(QString::fromUtf8(c.stored), &d, &t);
        // Fails in both directions: a refused text that reads, or a listed form that does not.
        EXPECT_EQ(read, c.date.isValid()) << c.stored;
        // Checking both flags keeps a case that already failed above from comparing unfilled
        // values a second time.
        if (read && c.date.isValid()) {
            EXPECT_EQ(d, c.date) << c.stored;
            // A text without a time must give midnight, e.g. "01/03/2022" reads as 2022-03-01
            // 00:00.
            EXPECT_EQ(t, c.time) << c.stored;
        }
    }
}

// The numbers the migration reads, from a stored text or from a number of the database:
// as written, or refused naming the field and the text.
TEST(StoredNumbers, ReadAsWrittenOrRefusedNamingFieldAndText) {
    // Each row holds a raw value, the SAT field name it is held to, and either its expected value
    // or its expected refusal; a row that lists four values leaves `named` null.
    const struct {
        Variant raw;
        const char* sat;    // empty: a whole number
        // Checked only when the value reads; an empty or null Variant reads as 0 with no refusal.
        double value;
        const char* fault;  // nullptr: read
        const char* named;  // the text a refusal names
    } cases[] = {
        {Variant(), "PesoEnKg", 0, nullptr, nullptr},
        {Variant::Null(), "PesoEnKg", 0, nullptr, nullptr},
        {Variant(" 12.5 "), "PesoEnKg", 12.5, nullptr, nullptr},
        {Variant("12.3000"), "PesoEnKg", 12.3, nullptr, nullptr},
        {Variant("1,200.50"), "ValorMercancia", 1200.5, nullptr, nullptr},
        {Variant(2.5), "Cantidad", 2.5, nullptr, nullptr},
        {Variant(0.1 + 0.2), "Cantidad", 0.3, nullptr},  // a database double as it shows
        {Variant(1e-7), "Cantidad", 0, "tiene 7 decimales y el SAT admite 6", "0.0000001"},
        {Variant(1.1234567), "Cantidad", 0, "tiene 7 decimales y el SAT admite 6", "1.1234567"},
        {Variant("12,5"), "PesoEnKg", 0, "no es un número", "12,5"},
        {Variant("1e3"), "PesoEnKg", 0, "no es un número", "1e3"},
        {Variant("5.0"), "", 5, nullptr, nullptr},
        {Variant(int32_t(7)), "", 7, nullptr, nullptr},
        {Variant("-3"), "", -3, nullptr, nullptr},
        {Variant("7.5"), "", 0, "no es un número entero", "7.5"},
        {Variant("2147483648"), "", 0, "no cabe en un número entero", "2147483648"},
    };
    for (const auto& c : cases) {
        // All cases run in one test, so each failure is labelled with the raw text and SAT name.
        SCOPED_TRACE(c.raw.text().toStdString() + " " + c.sat);
        // An empty SAT name selects ReadWhole and its whole-number rules instead of ReadNumber.
        const bool whole = QString(c.sat).isEmpty();
        try {
            // "Campo" is the field name a refusal must quote.
            const double read = whole ? migration::ReadWhole(c.raw, "Campo") : migration::ReadNumber(c.raw, "Campo", c.sat);
            // Reaching here means the value read, so a row that expects a refusal fails.
            EXPECT_EQ(c.fault, nullptr);
            // Doubles are compared exactly: 0.1 + 0.2, whose double is not 0.3, passes only if the
            // read gives the double of the text it shows.
            EXPECT_EQ(read, c.value);
        } catch (const corvane::RuntimeError& e) {
            // An unexpected refusal ends the whole test here and prints its description.
            ASSERT_NE(c.fault, nullptr) << e.Description().toStdString();
            // Every refusal in these cases is a TypeMismatch.
            EXPECT_EQ(e.Number(), corvane::RuntimeError::TypeMismatch);
            // e.g. "12,5" must begin "el valor «12,5» de Campo no es un número"; startsWith lets
            // the description go on after that.
            EXPECT_TRUE(e.Description().startsWith(QString::fromUtf8("el valor «%1» de Campo %2").arg(
                QString::fromUtf8(c.named), QString::fromUtf8(c.fault))))
                << e.Description().toStdString();
        }
    }
}

// Per these cases: pieces are trimmed, an inner empty piece is kept, a trailing comma adds
// nothing, empty text gives no piece, and a blank text gives one empty piece.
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
    // The stored text labels a failing case.
    for (const auto& c : cases) EXPECT_EQ(migration::GuideNumbers(c.stored), c.expected) << c.stored;
}

// SetUp builds the model before the run opens it, and creates the document before the waybill
// points at it.
class SectionsTest : public MigrationTest {
protected:
    void SetUp() override {
        MigrationTest::SetUp();
        standardModel();
        doc = document(5, "2022-03-01 10:00:00");
        r.OpenModel(model);
        waybill.DocumentID = doc;
    }
    // Built from the engine when the fixture is constructed, before SetUp; it is opened on the
    // model only in SetUp.
    migration::MigrationRun r{db.engine()};
    clsCartaPorte waybill;
    int32_t doc = 0;
};

// A trailer is stored only in the second slot, and no vehicle is stored for the document.
TEST_F(SectionsTest, OnlyTheSecondTrailerIsFiledUnderItsSlot) {
    const int32_t t = vehicle("Caja 2", 2, "");
    set("CartaPorte_RemolqueID2", doc, QString::number(t));
    set("SubTipoRem", t, "CTR002");
    set("PermSCT", 0, "TPAF99");  // values under no vehicle serve a document without one
    // Fills waybill.Mercancias()->Autotransporte() from the stored values.
    migration::MigrarAutotransporte(r, waybill);
    auto a = waybill.Mercancias()->Autotransporte();
    // No vehicle is read, so its ID stays 0 and its name empty, yet PermSCT still comes from the
    // value stored under 0.
    EXPECT_EQ(a->VehicleID, 0);
    EXPECT_EQ(a->NombreVehiculo, "");
    EXPECT_EQ(a->PermSCT, "TPAF99");
    // The empty first slot gives no trailer, so the second trailer is the only item.
    ASSERT_EQ(a->Remolques()->Count(), 1);
    auto first = a->Remolques()->Item(1);
    // Item(1) is by position, and Key names the slot the trailer came from.
    EXPECT_EQ(first->Key, "ID2");
    EXPECT_EQ(first->Nombre, "Caja 2");
    EXPECT_EQ(first->SubTipoRem, "CTR002");
    EXPECT_EQ(first->Placa, "");
}

// No operator is stored, so the owner and the lessor take the only two numbers, in that order.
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
    // Checked before either pointer is dereferenced.
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(f1->TipoFigura, "02");
    EXPECT_EQ(f1->TipoFiguraID, 2);
    EXPECT_EQ(f1->NombreFigura, "Dueño SA");
    EXPECT_EQ(f1->RFCFigura, "DUE010101AAA");
    // The PT01 value stored under 0 is not taken as this owner's part.
    EXPECT_EQ(f1->PartesTransporte()->Count(), 0);
    EXPECT_EQ(f2->TipoFigura, "03");
    EXPECT_EQ(f2->BusinessEntityID, lessor);
    // The lessor has no address linked, so its address ID stays 0.
    EXPECT_EQ(f2->AddressDetailID, 0);
    ASSERT_EQ(f2->PartesTransporte()->Count(), 1);
    // The lessor's one part is keyed ID-1 within its own list.
    EXPECT_EQ(f2->PartesTransporte()->Item("ID-1")->ParteTransporte, "PT05");
}

TEST_F(SectionsTest, AnOriginNeedsItsDateAndTakesTheAddressRowsOwnCountryCode) {
    const int32_t sender = entity("Remitente SA", "REM010101AAA");
    link(address("Av. Juárez", Variant(int32_t(412)), ""), sender, 0, 2, true);
    set("CartaPorte_RemitenteID", doc, QString::number(sender));
    set("CartaPorte_TipoDomicilioOrigenID", doc, "2");
    set("CartaPorte_DestinatarioID", doc, QString::number(sender));
    set("TotalDistRec", doc, "80");
    // Without a departure date the origin is not added, and the following call adds no destination
    // without an arrival date.
    migration::MigrarUbicacion(r, waybill, false);
    migration::MigrarUbicacion(r, waybill, true);  // no arrival date: no destination
    // Neither call added a location, so nothing is invented for the dates that are missing.
    ASSERT_EQ(waybill.Ubicaciones()->Count(), 0);

    set("FechaHoraSalida", doc, "2022-03-01T08:30:45");
    migration::MigrarUbicacion(r, waybill, false);
    ASSERT_EQ(waybill.Ubicaciones()->Count(), 1);
    auto u = waybill.Ubicaciones()->Item(1);
    // The first location read in memory takes ID -1.
    EXPECT_EQ(u->ID, -1);
    EXPECT_EQ(u->TipoUbicacion, "Origen");
    EXPECT_EQ(u->Domicilio()->Calle, "Av. Juárez");
    // The row's empty country code stays empty, even though Pais and ResidenciaFiscal are filled.
    EXPECT_EQ(u->Domicilio()->CountryCode, "");  // the row's own, empty
    EXPECT_EQ(u->Domicilio()->Pais, "México");
    EXPECT_EQ(u->ResidenciaFiscal, "MEX");
    // The stored distance of 80 is not put on the origin, so it reads 0.
    EXPECT_EQ(u->DistanciaRecorrida, 0);
}

}  // namespace
}  // namespace migration_test
