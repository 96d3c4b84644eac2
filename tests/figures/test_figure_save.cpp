/*
 * Saves transport figures into a real test database and checks each table's row count before and
 * after. In HostLinksByCase each case fills a new figure, lists the host rows its save must add
 * and reads back what was written; a second save must then add nothing. Other tests make one table
 * refuse inserts through a trigger. They show that a failed save undoes every row and resets the
 * IDs and links it gave the figure and its parts, and that a list stops at its first failing
 * figure. A figure whose stored row no longer exists is inserted again.
 */
#include <QRegularExpression>

#include "FigureFixture.h"

using namespace figures_test;
using namespace transport;
using corvane::Variant;

namespace {

// Adds a one-value reader and a way to make a chosen table refuse inserts, so a save can be made
// to fail at one step.
class FigureSave : public FigureTest {
protected:
    // Table, column and where are pasted into the SQL, so they must be literal test text; only the
    // values go through bound parameters. Returns the first row's value.
    Variant col(const QString& table, const QString& column, const QString& where, const corvane::Params& p = {}) {
        return scalar("SELECT " + column + " FROM " + table + " WHERE " + where, p);
    }
    // The trigger is always named refuse, so only one table can refuse at a time, and it must be
    // dropped by that name before another is set; RAISE(ABORT) fails the insert with the given
    // message.
    void refuseInserts(const QString& table) {
        exec("CREATE TRIGGER refuse BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'Registro rechazado'); END");
    }
};

using Counts = QMap<QString, int>;

// Only tables whose count changed appear, so an expected map names just the tables a save wrote
// to. A table missing from before counts as 0 through QMap::value; e.g. before orgAddress 3 and
// after 4 gives orgAddress 1.
Counts added(const Counts& before, const Counts& after) {
    Counts d;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (it.value() != before.value(it.key())) d[it.key()] = it.value() - before.value(it.key());
    return d;
}

// Accepts only four-digit year, two-digit month and day, a space, then hh:mm:ss, with no fraction
// or zone; the pattern is built once, as a function static.
bool isTimestamp(const Variant& v) {
    static const QRegularExpression re("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    return re.match(v.text()).hasMatch();
}

}  // namespace

// The loop below runs every case on a fresh list: setup fills the figure, rows holds the host rows
// its save adds and check reads back the written values.
TEST_F(FigureSave, HostLinksByCase) {
    struct Case {
        const char* name;
        std::function<void(clsFiguraTransporte&)> setup;
        Counts rows;  // host rows the save adds (the figure's own row aside)
        std::function<void(clsFiguraTransporte&)> check;
    };
    const Case cases[] = {
        {"linked entity with an address: only its live link is renamed",
         [&](clsFiguraTransporte& f) {
             // Entity 1 owns the host address. Two more links name the same detail row, one
             // deleted and one of entity 2, and only entity 1's live link may take the new name.
             f.BusinessEntityID = 1;
             f.AddressDetailID = hostAddress("Reforma", Variant(412), 1, 0, "Vieja");
             // DeletedOn is set, so this link must keep the name Borrada.
             exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressName, DeletedOn) "
                  "VALUES (1, 0, ?, 'Borrada', '2022-01-01 00:00:00')",
                  {Variant(f.AddressDetailID)});
             // Entity 2 is inserted before the loop; this link's name must stay Otro.
             exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressName) VALUES (2, 0, ?, 'Otro')",
                  {Variant(f.AddressDetailID)});
             // Changing the figure's address name is what the save must carry to entity 1's live
             // link.
             f.Domicilio()->Nombre = "Nueva";
         },
         {},
         [&](clsFiguraTransporte& f) {
             const Variant a(f.AddressDetailID);
             EXPECT_EQ(col("orgAddress", "AddressName", "AddressDetailID=? AND DeletedOn is Null AND BusinessEntityID=1", {a}),
                       Variant("Nueva"));
             EXPECT_EQ(col("orgAddress", "AddressName", "AddressDetailID=? AND DeletedOn is not Null", {a}), Variant("Borrada"));
             EXPECT_EQ(col("orgAddress", "AddressName", "AddressDetailID=? AND BusinessEntityID=2", {a}), Variant("Otro"));
         }},
        {"linked entity whose address name was never read (an import bound it): the host keeps its name",
         [&](clsFiguraTransporte& f) {
             f.BusinessEntityID = 1;
             // Domicilio is never touched here, so the save must leave the host link named Matriz.
             f.AddressDetailID = hostAddress("Reforma", Variant(412), 1, 0, "Matriz");
         },
         {},
         [&](clsFiguraTransporte& f) {
             EXPECT_EQ(col("orgAddress", "AddressName", "AddressDetailID=?", {Variant(f.AddressDetailID)}),
                       Variant("Matriz"));
         }},
        {"linked contact without an address: one is inserted for it",
         [&](clsFiguraTransporte& f) {
             f.TipoFiguraID = 1;
             f.ContactID = 5;
             // A negative AddressDetailID names no stored row: the save inserts a detail row and a
             // link for contact 5, and the figure then holds the new ID.
             f.AddressDetailID = -3;
             f.Domicilio()->Calle = "Juárez";
             f.Domicilio()->CodigoPostal = "01000";
         },
         {{"orgAddressDetail", 1}, {"orgAddress", 1}},
         [&](clsFiguraTransporte& f) {
             const Variant a(f.AddressDetailID);
             EXPECT_EQ(col("orgAddressDetail", "ZipCode", "AddressDetailID=?", {a}), Variant("01000"));
             EXPECT_EQ(col("orgAddressDetail", "Street", "AddressDetailID=?", {a}), Variant("Juárez"));
             // Unlike the unbound cases, no default country is filled in for a linked contact's
             // new address.
             EXPECT_EQ(col("orgAddressDetail", "CountryID", "AddressDetailID=?", {a}).toLong(), 0);  // left as it is
             EXPECT_TRUE(col("orgAddressDetail", "Region", "AddressDetailID=?", {a}).isNull());
             // A contact's own address belongs to no entity (Null, as the contact window writes it).
             EXPECT_EQ(col("orgAddress",
                           "ContactID || '/' || IFNULL(BusinessEntityID, 'Null') || '/' || AddressTypeID || '/' || IsMainAddress",
                           "AddressDetailID=?", {a}),
                       Variant("5/Null/1/-1"));  // True is -1
             EXPECT_TRUE(col("orgAddress", "AddressName", "AddressDetailID=?", {a}).isNull());  // no default name
         }},
        {"linked to an entity and a contact, a new address: the link carries both",
         [&](clsFiguraTransporte& f) {
             // With both links and no address ID, the one new link row records contact 5, entity 1
             // and the figure's address name.
             f.BusinessEntityID = 1;
             f.ContactID = 5;
             f.Domicilio()->Nombre = "Patio";
             f.Domicilio()->Calle = "Patio 3";
         },
         {{"orgAddressDetail", 1}, {"orgAddress", 1}},
         [&](clsFiguraTransporte& f) {
             EXPECT_EQ(col("orgAddress", "ContactID || '/' || BusinessEntityID || '/' || AddressName", "AddressDetailID=?",
                           {Variant(f.AddressDetailID)}),
                       Variant("5/1/Patio"));
         }},
        {"unlinked operator: a contact with its address and summary",
         [&](clsFiguraTransporte& f) {
             // Code 01 with type 1 and no links: the save makes a contact from the name, split
             // into given names and two surnames, with a summary row and a main address.
             f.TipoFigura = "01";
             f.TipoFiguraID = 1;
             f.NombreFigura = "María José Hernández García";
             f.RFCFigura = "HEGM800101AAA";
             auto d = f.Domicilio();
             d->Calle = "Insurgentes";
             d->NumeroExterior = "10";
             d->CodigoPostal = "01000";
             d->Estado = "Ciudad de México";
             d->Colonia = "Centro";
             d->Referencia = "Junto al parque";
         },
         {{"orgContact", 1}, {"orgContactMainInfo", 1}, {"orgAddressDetail", 1}, {"orgAddress", 1}},
         [&](clsFiguraTransporte& f) {
             // The new contact's ID is written back into the figure; the entity link stays 0.
             EXPECT_GT(f.ContactID, 0);
             EXPECT_EQ(f.BusinessEntityID, 0);
             const Variant c(f.ContactID);
             // The numbers after the three name parts are the fixed values this save is expected
             // to write for the new contact.
             EXPECT_EQ(col("orgContact",
                           "FirstName || '/' || LastNameFather || '/' || LastNameMother || '/' || GenderID || '/' || "
                           "CountryCityzenshipID || '/' || NationalityID || '/' || LanguageID || '/' || CreatedBy",
                           "ContactID=?", {c}),
                       Variant("María José/Hernández/García/1/0/0/3/1"));
             EXPECT_TRUE(isTimestamp(col("orgContact", "CreatedOn", "ContactID=?", {c})));
             // The new contact's own address takes AddressTypeID 2 and the default name Dirección
             // Principal, with a Null entity.
             EXPECT_EQ(col("orgAddress",
                           "AddressName || '/' || AddressTypeID || '/' || ContactID || '/' || IFNULL(BusinessEntityID, 'Null')",
                           "AddressDetailID=?", {Variant(f.AddressDetailID)}),
                       Variant("Dirección Principal/2/" + c.text() + "/Null"));
             // The summary repeats the RFC and the address text; IntNumber was never set, so it
             // stays Null rather than empty.
             EXPECT_EQ(col("orgContactMainInfo",
                           "OfficialNumber || '/' || AddressName || '/' || CountryName || '/' || StateProvince || '/' || "
                           "City || '/' || Zipcode || '/' || Street || '/' || ExtNumber || '/' || AddressComments",
                           "ContactID=?", {c}),
                       Variant("HEGM800101AAA/Dirección Principal/México/Ciudad de México/Centro/01000/Insurgentes/10/"
                               "Junto al parque"));
             EXPECT_TRUE(col("orgContactMainInfo", "IntNumber", "ContactID=?", {c}).isNull());
             EXPECT_EQ(f.Domicilio()->CountryID, 412);  // the address's defaults stay in the figure
             EXPECT_EQ(f.Domicilio()->CountryCode, "MEX");
         }},
        {"unlinked owner: a business entity with its address and summary",
         [&](clsFiguraTransporte& f) {
             // Code 02 with type 2 and no links: a business entity, its summary and a fiscal
             // address are made instead of a contact.
             f.TipoFigura = "02";
             f.TipoFiguraID = 2;
             f.NombreFigura = "Transportes O'Brien";
             f.RFCFigura = "TOB010101AB1";
             f.Domicilio()->CodigoPostal = "06600";
             f.Domicilio()->CountryID = 412;
         },
         {{"orgBusinessEntity", 1}, {"orgBusinessEntityMainInfo", 1}, {"orgAddressDetail", 1}, {"orgAddress", 1}},
         [&](clsFiguraTransporte& f) {
             // The new entity's ID goes back into the figure and differs from the seeded entity 1.
             EXPECT_GT(f.BusinessEntityID, 1);
             EXPECT_EQ(f.ContactID, 0);
             const Variant e(f.BusinessEntityID);
             // The RFC lands in Comments, the country comes from the address's CountryID, and the
             // apostrophe in the name must come back as plain text.
             EXPECT_EQ(col("orgBusinessEntity",
                           "BusinessEntityTypeID || '/' || OfficialName || '/' || CategoryTypeID || '/' || CountryID || "
                           "'/' || LanguageID || '/' || Comments || '/' || CreatedBy",
                           "BusinessEntityID=?", {e}),
                       Variant("1/Transportes O'Brien/1/412/3/TOB010101AB1/1"));
             EXPECT_TRUE(isTimestamp(col("orgBusinessEntity", "CreatedOn", "BusinessEntityID=?", {e})));
             // An entity's address link is named Dirección Fiscal, not the contact default.
             EXPECT_EQ(col("orgAddress", "AddressName || '/' || BusinessEntityID", "AddressDetailID=?",
                           {Variant(f.AddressDetailID)}),
                       Variant("Dirección Fiscal/" + e.text()));
             // The summary points at the new detail row by its ID and repeats the address name,
             // country name and zip code.
             EXPECT_EQ(col("orgBusinessEntityMainInfo",
                           "OfficialNumber || '/' || AddressDeliveryDetailID || '/' || AddressDeliveryName || '/' || "
                           "AddressDeliveryCountryName || '/' || AddressDeliveryZipCode",
                           "BusinessEntityID=?", {e}),
                       Variant("TOB010101AB1/" + QString::number(f.AddressDetailID) + "/Dirección Fiscal/México/06600"));
         }},
        {"code 01 with number 0, a name, no RFC: an entity",
         [&](clsFiguraTransporte& f) {
             // TipoFiguraID stays 0, so the 01 code alone does not make a contact: with a name and
             // no RFC an entity is made.
             f.TipoFigura = "01";
             f.NombreFigura = "Patios del Bajío";
             f.Domicilio()->Nombre = "Patio";
             f.Domicilio()->Calle = "Patio 3";
         },
         {{"orgBusinessEntity", 1}, {"orgBusinessEntityMainInfo", 1}, {"orgAddressDetail", 1}, {"orgAddress", 1}},
         [&](clsFiguraTransporte& f) {
             const Variant e(f.BusinessEntityID);
             EXPECT_EQ(col("orgBusinessEntity", "OfficialName", "BusinessEntityID=?", {e}), Variant("Patios del Bajío"));
             // No RFC gives Null Comments and OfficialNumber, and with no CountryID the entity's
             // country is 0.
             EXPECT_TRUE(col("orgBusinessEntity", "Comments", "BusinessEntityID=?", {e}).isNull());
             EXPECT_EQ(col("orgBusinessEntity", "CountryID", "BusinessEntityID=?", {e}).toLong(), 0);
             EXPECT_TRUE(col("orgBusinessEntityMainInfo", "OfficialNumber", "BusinessEntityID=?", {e}).isNull());
             // The summary takes the address name the figure gave, not the default.
             EXPECT_EQ(col("orgBusinessEntityMainInfo", "AddressDeliveryName", "BusinessEntityID=?", {e}), Variant("Patio"));
             EXPECT_TRUE(col("docTransportFigura", "RFCFigura", "TransportFiguraID=?", {Variant(f.ID)}).isNull());
         }},
        // A figure that names nobody makes no party of no name: it is stored unbound, with what
        // it says (its RFC, its licence, its address).
        {"unlinked operator without a name: no contact",
         [&](clsFiguraTransporte& f) {
             // A name of spaces counts as no name: no contact is made, and the figure keeps its
             // RFC, licence and a detail row that no link row lists.
             f.TipoFigura = "01";
             f.TipoFiguraID = 1;
             f.NombreFigura = "  ";
             f.RFCFigura = "HEGM800101AAA";
             f.NumLicencia = "LIC987654";
             f.AddressDetailID = -2;
             f.Domicilio()->Calle = "Insurgentes";
         },
         // Its address is a row of its own, which no owner lists.
         {{"orgAddressDetail", 1}},
         [&](clsFiguraTransporte& f) {
             EXPECT_EQ(col("docTransportFigura", "RFCFigura || '/' || NumLicencia", "TransportFiguraID=?", {Variant(f.ID)}),
                       Variant("HEGM800101AAA/LIC987654"));
             EXPECT_EQ(col("orgAddressDetail", "Street", "AddressDetailID=?", {Variant(f.AddressDetailID)}), Variant("Insurgentes"));
         }},
        {"unlinked owner without a name: no entity",
         [&](clsFiguraTransporte& f) {
             // The same for code 02 with no name at all, starting from AddressDetailID 0 rather
             // than a negative one.
             f.TipoFigura = "02";
             f.TipoFiguraID = 2;
             f.RFCFigura = "TOB010101AB1";
             f.Domicilio()->Nombre = "Patio";
             f.Domicilio()->Calle = "Patio 3";
         },
         {{"orgAddressDetail", 1}},
         [&](clsFiguraTransporte& f) {
             EXPECT_EQ(col("docTransportFigura", "RFCFigura", "TransportFiguraID=?", {Variant(f.ID)}), Variant("TOB010101AB1"));
             EXPECT_EQ(col("orgAddressDetail", "Street", "AddressDetailID=?", {Variant(f.AddressDetailID)}), Variant("Patio 3"));
         }},
    };
    // The contact and the second entity the cases link to.
    exec("INSERT INTO orgContact (ContactID, FirstName) VALUES (5, 'Ana')");
    // Contact 5, entity 2 and the seeded entity 1 stay for every case, since all cases share one
    // database.
    exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (2, 'Fletes Dos')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes holds the message boxes the code would show; a reset per case makes the empty
        // check below apply to this case only.
        corvane::Boxes::Reset();
        clsFigurasTransporte figures;
        // A fresh list per case, so the added figure always has ID -1 and key ID-1.
        auto f = figures.Add(QStringLiteral("IDNew"));
        c.setup(*f);
        // Taken after setup, so host rows the setup wrote itself are not counted as the save's.
        const Counts before = snapshot();
        ASSERT_TRUE(f->Save(transportId));
        EXPECT_TRUE(boxTitles().isEmpty()) << boxTitles().join(", ").toStdString();
        Counts expected = c.rows;
        // Every successful save adds one figure row on top of the case's host rows.
        expected["docTransportFigura"] = 1;
        EXPECT_EQ(added(before, snapshot()), expected);
        EXPECT_GT(f->ID, 0);
        EXPECT_EQ(f->Key, "ID-1");  // the key stays until the next load
        // A new contact or entity, or a figure left unbound, made without an address row has
        // none; every other figure has one.
        const bool unbound = f->BusinessEntityID == 0 && f->ContactID == 0;
        // For every case listed here, each unbound figure and each newly made party also adds a
        // detail row, so all of them expect an ID above 0.
        const bool made = c.rows.value("orgContact") + c.rows.value("orgBusinessEntity") > 0;
        const bool addressless = (unbound || made) && !c.rows.contains("orgAddressDetail");
        if (addressless) EXPECT_EQ(f->AddressDetailID, 0);
        else EXPECT_GT(f->AddressDetailID, 0);
        // The figure row must carry exactly the links and address ID held in memory, under waybill
        // 1.
        EXPECT_EQ(col("docTransportFigura", "BusinessEntityID || '/' || ContactID || '/' || AddressDetailID || '/' || TransportID",
                      "TransportFiguraID=?", {Variant(f->ID)}),
                  Variant(QString("%1/%2/%3/1").arg(f->BusinessEntityID).arg(f->ContactID).arg(f->AddressDetailID)));
        c.check(*f);

        // Saved again, the figure is linked (or still names nobody): no second contact, entity or address.
        const int32_t id = f->ID;
        // The second save must add no row anywhere and keep the figure's ID, so the figure now
        // counts as stored.
        const Counts after = snapshot();
        ASSERT_TRUE(f->Save(transportId));
        EXPECT_EQ(snapshot(), after);
        EXPECT_EQ(f->ID, id);
    }
}

// Each case refuses inserts into one table and saves a list with one new operator and one part,
// inside a transaction the test opens as the waybill's save would.
TEST_F(FigureSave, AFailedSaveLeavesNeitherRowsNorLinksBehind) {
    struct Case {
        const char* refusedTable;
        QStringList boxes;
    };
    // One case per step the save writes: the address detail, the contact summary, the figure row
    // and the part row.
    const Case cases[] = {
        {"orgAddressDetail", {"CrearDireccion"}},  // the address reports; the figure adds no second box
        {"orgContactMainInfo", {"Figura.Save"}},
        {"docTransportFigura", {"Figura.Save"}},
        {"docTransportFiguraParte", {"ParteTransporte.Save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusedTable);
        corvane::Boxes::Reset();
        clsFigurasTransporte figures;
        auto f = figures.Add(QStringLiteral("IDNew"));
        f->TipoFigura = "01";
        f->TipoFiguraID = 1;
        f->NombreFigura = "Juan Pérez López";
        f->Domicilio()->Calle = "Insurgentes";
        auto part = f->PartesTransporte()->Add(QStringLiteral("IDNew"));
        part->ParteTransporte = "PT01";
        refuseInserts(c.refusedTable);
        const Counts before = snapshot();
        {
            // The waybill's save runs inside one transaction of its own.
            corvane::TransactionScope tx(db.dl());
            // Save returns false rather than throwing, and the rows it had already written are
            // undone by the save itself.
            EXPECT_FALSE(figures.Save(transportId));
            EXPECT_EQ(snapshot(), before);  // undone already, before the caller rolls back
        }
        // Only the step that failed reports, once, under its own title.
        EXPECT_EQ(boxTitles(), c.boxes);
        EXPECT_EQ(snapshot(), before);
        // The figure and the part go back to their pre-save IDs and the new contact and address
        // links go back to 0, so a retry points at no rolled-back row.
        EXPECT_EQ(f->ID, -1);  // nothing points at rows that were rolled back
        EXPECT_EQ(f->ContactID, 0);
        EXPECT_EQ(f->AddressDetailID, 0);
        EXPECT_EQ(part->ID, -1);
        // Nor keeps what the save gave the new contact's address: name and country.
        EXPECT_EQ(f->Domicilio()->Nombre, "");
        EXPECT_EQ(f->Domicilio()->CountryID, 0);
        EXPECT_EQ(f->Domicilio()->CountryCode, "");

        // Once the cause is gone, the next save makes the contact as if for the first time.
        exec("DROP TRIGGER refuse");
        // The retry makes everything afresh; CountryCityzenshipID 0 shows the contact got the same
        // values as a first save.
        ASSERT_TRUE(figures.Save(transportId));
        EXPECT_EQ(count("orgContact", "ContactID=?", {Variant(f->ContactID)}), 1);
        EXPECT_EQ(col("orgContact", "CountryCityzenshipID", "ContactID=?", {Variant(f->ContactID)}), Variant(int32_t(0)));
        EXPECT_EQ(count("docTransportFiguraParte", "TransportFiguraID=?", {Variant(f->ID)}), 1);
    }
}

// The operator's contact summary is refused, so the list reports once and never reaches the owner:
// its ID stays -2 and no entity is made.
TEST_F(FigureSave, TheListStopsAtTheFirstFigureThatFails) {
    clsFigurasTransporte figures;
    auto op = figures.Add(QStringLiteral("IDNew"));
    op->TipoFiguraID = 1;
    op->NombreFigura = "Juan Pérez";
    auto owner = figures.Add(QStringLiteral("IDNew"));
    owner->TipoFiguraID = 2;
    owner->NombreFigura = "Transportes SA";
    refuseInserts("orgContactMainInfo");
    EXPECT_FALSE(figures.Save(transportId));
    EXPECT_EQ(boxTitles(), QStringList{"Figura.Save"});
    EXPECT_EQ(owner->ID, -2);  // not attempted
    EXPECT_EQ(count("orgBusinessEntity"), 1);  // the seeded owned entity only
}

// A positive ID is taken as a stored row; with no row 40 to update, the save inserts one and the
// figure takes the new ID.
TEST_F(FigureSave, AStoredFigureWhoseRowWentMissingIsInsertedAgain) {
    clsFiguraTransporte f;
    f.ID = 40;
    f.BusinessEntityID = 1;
    f.AddressDetailID = hostAddress("Reforma", Variant(412), 1, 0, "Fiscal");
    ASSERT_TRUE(f.Save(transportId));
    EXPECT_NE(f.ID, 40);
    EXPECT_EQ(count("docTransportFigura", "TransportFiguraID=?", {Variant(f.ID)}), 1);
}
