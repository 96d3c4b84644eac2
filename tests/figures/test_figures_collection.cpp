/*
 * Tests loading, counting, cloning, removing and the column accessors of transport figures and
 * their parts. A fixture helper stores three figures for waybill 1 with awkward data: a Null
 * country, a type code that is not a number, a link to a detail row that does not exist, and Null
 * links. Load must read all three without stopping. Other tests save one figure of each type and
 * load it back field by field, copy a loaded list into unsaved items saved under a second waybill,
 * and delete removed figures and parts where deletes do not cascade.
 */
#include "FigureFixture.h"

using namespace figures_test;
using namespace transport;
using corvane::Variant;

namespace {

class FiguresCollection : public FigureTest {
protected:
    // Three stored figures of waybill 1 (10, 11, 12) with two parts each:
    // 10 is linked to entity 1 and contact 5, both naming the same host address, whose
    //    country is Null;
    // 11 has a type code that is not a number and an address link without a detail row;
    // 12 has no address, Null links and Null texts.
    void storedFigures() {
        // Contact 5 and entity 1 both get a link to the same detail row under different names, so
        // Load has to pick one of them.
        exec("INSERT INTO orgContact (ContactID, FirstName) VALUES (5, 'Ana')");
        // The detail row gets a Null country.
        addressOf10 = hostAddress("Reforma", Variant::Null(), 1, 0, "Fiscal");
        exec("INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, AddressName) VALUES (0, 5, ?, 'Casa')",
             {Variant(addressOf10)});
        // A link and a figure naming an address row there is not: a file written before the
        // database's rules kept them from it.
        corvane::test::WithoutRules(db.dl(), "INSERT INTO orgAddress (BusinessEntityID, ContactID, AddressDetailID, "
                                             "AddressName) VALUES (1, 0, 999, 'Sin detalle')");
        // Figure 10 holds both links and the shared address.
        exec("INSERT INTO docTransportFigura (TransportFiguraID, TransportID, TipoFigura, RFCFigura, NombreFigura, "
             "NumLicencia, BusinessEntityID, ContactID, AddressDetailID) VALUES (10, 1, '01', 'PELJ800101AAA', "
             "'Juan Pérez López', 'LIC-1', 1, 5, ?)",
             {Variant(addressOf10)});
        // This figure names detail row 999, which does not exist, so it goes through WithoutRules
        // like the link above.
        corvane::test::WithoutRules(db.dl(), "INSERT INTO docTransportFigura (TransportFiguraID, TransportID, TipoFigura, "
                                             "NombreFigura, BusinessEntityID, AddressDetailID) VALUES (11, 1, 'XX', "
                                             "'Arrendadora', 1, 999)");
        // Only the type code is set; every link and text is Null.
        exec("INSERT INTO docTransportFigura (TransportFiguraID, TransportID, TipoFigura) VALUES (12, 1, '02')");
        // Part IDs run from 100 to 105 in pairs: figure 10 gets 100 and 101, figure 11 gets 102
        // and 103, and figure 12 gets 104 and 105.
        int part = 100;
        for (int figure : {10, 11, 12})
            for (const char* code : {"PT01", "PT04"})
                exec("INSERT INTO docTransportFiguraParte (TransportFiguraParteID, TransportFiguraID, ParteTransporte) "
                     "VALUES (?, ?, ?)",
                     {Variant(int32_t(part++)), Variant(int32_t(figure)), Variant(code)});
    }
    int32_t addressOf10 = 0;
};

// The keys in list order.
QStringList keysOf(const clsFigurasTransporte& c) {
    QStringList k;
    for (const auto& f : c) k << f->Key;
    return k;
}

// Each part as code/ParteTransporteID; the loads below expect the number to follow the code, e.g.
// PT04/4, and 0 for an empty code.
QStringList codesOf(clsFiguraTransporte& f) {
    QStringList k;
    for (const auto& p : *f.PartesTransporte()) k << p->ParteTransporte + "/" + QString::number(p->ParteTransporteID);
    return k;
}

}  // namespace

// Saves one figure for each type code 01 to 04 with a full address, loads the list into a new
// collection and compares every field.
TEST_F(FiguresCollection, SavedFiguresOfEveryTypeLoadBackWithPartsAndAddress) {
    struct Spec {
        const char* tipo;
        int32_t tipoId;
        const char* nombre;
        const char* rfc;
        const char* licencia;
        const char* regIdTrib;
        const char* residencia;
        const char* addressName;
        const char* zip;
        QStringList parts;
    };
    // Only the second figure has an address name and an empty part code; the fourth has no RFC but
    // a foreign tax ID and residence.
    const Spec specs[] = {
        {"01", 1, "Juan Pérez López", "PELJ800101AAA", "LIC-1", "", "", "", "01000", {}},
        {"02", 2, "Transportes O'Brien", "TOB010101AB1", "", "", "", "Bodega", "64000", {"PT01", "PT04", ""}},
        {"03", 3, "Arrendadora del Bajío", "ABA010101AB2", "", "", "", "", "37000", {"PT03"}},
        {"04", 4, "Notify Inc", "", "", "123456789", "USA", "", "", {}},
    };
    clsFigurasTransporte saved;
    for (const Spec& s : specs) {
        auto f = saved.Add(QStringLiteral("IDNew"));
        f->TipoFigura = s.tipo;
        f->TipoFiguraID = s.tipoId;
        f->NombreFigura = s.nombre;
        f->RFCFigura = s.rfc;
        f->NumLicencia = s.licencia;
        f->NumRegIdTribFigura = s.regIdTrib;
        f->ResidenciaFiscalFigura = s.residencia;
        // Set on the figure but not stored, as the load check for it shows.
        f->CountryID = 412;
        auto d = f->Domicilio();
        d->Nombre = s.addressName;
        d->Calle = "Calle de " + QString(s.tipo);
        d->CodigoPostal = s.zip;
        d->Estado = "Ciudad de México";
        d->EstadoCode = "CMX";
        d->Colonia = "Centro";
        d->ColoniaCode = "0001";
        d->CountryID = 412;
        for (const QString& code : s.parts) f->PartesTransporte()->Add(QStringLiteral("IDNew"))->ParteTransporte = code;
    }
    ASSERT_TRUE(saved.Save(transportId));
    EXPECT_TRUE(boxTitles().isEmpty()) << boxTitles().join(", ").toStdString();
    EXPECT_EQ(keysOf(saved), (QStringList{"ID-1", "ID-2", "ID-3", "ID-4"}));  // keys stay until a load
    EXPECT_EQ(count("docTransportFiguraParte", "ParteTransporte is Null"), 1);  // empty code stored as Null

    clsFigurasTransporte loaded;
    loaded.Load(transportId);
    ASSERT_EQ(loaded.Count(), 4);
    // Part numbers follow the code; the empty code was stored Null and loads with number 0.
    const QStringList expectedParts[] = {{}, {"PT01/1", "PT04/4", "/0"}, {"PT03/3"}, {}};
    for (int i = 0; i < 4; ++i) {
        const Spec& s = specs[i];
        SCOPED_TRACE(s.tipo);
        // Item takes a 1-based position.
        auto in = saved.Item(i + 1);
        auto out = loaded.Item(i + 1);
        EXPECT_EQ(out->ID, in->ID);
        // After a load the key is ID followed by the stored ID.
        EXPECT_EQ(out->Key, "ID" + QString::number(in->ID));
        EXPECT_EQ(out->TipoFigura, s.tipo);
        EXPECT_EQ(out->TipoFiguraID, s.tipoId);  // worked out from the code
        EXPECT_EQ(out->NombreFigura, s.nombre);
        EXPECT_EQ(out->RFCFigura, s.rfc);
        EXPECT_EQ(out->NumLicencia, s.licencia);
        EXPECT_EQ(out->NumRegIdTribFigura, s.regIdTrib);
        EXPECT_EQ(out->ResidenciaFiscalFigura, s.residencia);
        EXPECT_EQ(out->CountryID, 0);  // held in memory only
        EXPECT_EQ(out->ContactID, in->ContactID);
        EXPECT_EQ(out->BusinessEntityID, in->BusinessEntityID);
        // Every figure got an address row on save, even those with no address name.
        EXPECT_GT(out->AddressDetailID, 0);
        EXPECT_EQ(out->AddressDetailID, in->AddressDetailID);
        auto d = out->Domicilio();
        EXPECT_EQ(d->Nombre, in->Domicilio()->Nombre);
        EXPECT_EQ(d->Calle, "Calle de " + QString(s.tipo));
        EXPECT_EQ(d->CodigoPostal, s.zip);  // "01000" keeps its leading zero
        EXPECT_EQ(d->Estado, "Ciudad de México");
        EXPECT_EQ(d->EstadoCode, "CMX");
        EXPECT_EQ(d->ColoniaCode, "0001");
        // The country comes back from the detail row as ID, code and name.
        EXPECT_EQ(d->CountryID, 412);
        EXPECT_EQ(d->CountryCode, "MEX");
        EXPECT_EQ(d->Pais, "México");
        EXPECT_EQ(codesOf(*out), expectedParts[i]);
    }
    // Figure 1 gave no address name, so its new contact's address got the default name, which
    // loads back; figure 2 keeps its own.
    EXPECT_EQ(loaded.Item(1)->Domicilio()->Nombre, "Dirección Principal");
    EXPECT_EQ(loaded.Item(2)->Domicilio()->Nombre, "Bodega");
    EXPECT_TRUE(boxTitles().isEmpty());
}

TEST_F(FiguresCollection, LoadReadsHostAddressAndANullCountryDoesNotCutItShort) {
    storedFigures();
    clsFigurasTransporte figures;
    figures.Load(transportId);
    EXPECT_TRUE(boxTitles().isEmpty()) << boxTitles().join(", ").toStdString();
    ASSERT_EQ(keysOf(figures), (QStringList{"ID10", "ID11", "ID12"}));
    for (const auto& f : figures) EXPECT_EQ(codesOf(*f), (QStringList{"PT01/1", "PT04/4"})) << f->Key.toStdString();

    auto linked = figures.Item("ID10");
    EXPECT_EQ(linked->TipoFiguraID, 1);
    EXPECT_EQ(linked->Domicilio()->Nombre, "Casa");  // the contact's name wins over the entity's
    EXPECT_EQ(linked->Domicilio()->Calle, "Reforma");
    EXPECT_EQ(linked->Domicilio()->CodigoPostal, "01000");
    EXPECT_EQ(linked->Domicilio()->CountryID, 0);  // Null country
    EXPECT_EQ(linked->Domicilio()->Pais, "");

    auto noDetail = figures.Item("ID11");
    // A code that is not a number gives type 0 rather than stopping the load.
    EXPECT_EQ(noDetail->TipoFiguraID, 0);  // "XX" is not a number
    EXPECT_EQ(noDetail->Domicilio()->Nombre, "Sin detalle");  // the name only
    EXPECT_EQ(noDetail->Domicilio()->Calle, "");

    auto bare = figures.Item("ID12");
    EXPECT_EQ(bare->BusinessEntityID, 0);  // Null links read as 0
    EXPECT_EQ(bare->ContactID, 0);
    EXPECT_EQ(bare->RFCFigura, "");
    EXPECT_EQ(bare->Domicilio()->Nombre, "");

    // A second load into the same list stops at the first key it already holds.
    figures.Load(transportId);
    // The first duplicate key raises one box titled FigurasTransporte.Load and the list keeps its
    // three items.
    EXPECT_EQ(boxTitles(), QStringList{"FigurasTransporte.Load"});
    EXPECT_EQ(figures.Count(), 3);

    // A waybill with no figures loads nothing and counts no operator.
    clsFigurasTransporte none;
    int32_t other = 77;
    none.Load(other);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.CountOperador(), 0);
}

TEST_F(FiguresCollection, CountOperadorTakesOnlyTheExactCode) {
    clsFigurasTransporte figures;
    for (const char* code : {"01", "1", " 01", "02", "01", "01 ", ""})
        figures.Add(QStringLiteral("IDNew"))->TipoFigura = code;
    // Only the two items whose code is exactly 01 count: 1, codes with spaces and empty codes do
    // not.
    EXPECT_EQ(figures.CountOperador(), 2);
}

TEST_F(FiguresCollection, CloneMakesUnsavedCopiesThatSaveAsNewRows) {
    clsFigurasTransporte empty;
    // Cloning an empty list leaves it empty.
    empty.CloneToNewItems();
    EXPECT_EQ(empty.Count(), 0);

    storedFigures();
    // The copy names the address rows its originals name, which the database keeps to rows there
    // are: the lessor's is given one.
    exec("INSERT INTO orgAddressDetail (AddressDetailID, Street) VALUES (999, '')");
    clsFigurasTransporte figures;
    figures.Load(transportId);
    // The originals are kept to compare with the copies once CloneToNewItems has replaced the
    // list's items.
    std::vector<std::shared_ptr<clsFiguraTransporte>> sources;
    for (const auto& f : figures) sources.push_back(f);
    // Set after the load, since the load leaves CountryID 0; the copy must carry it over.
    figures.Item("ID10")->CountryID = 412;

    figures.CloneToNewItems();
    // New keys go on past the three negative keys used so far: ID-4, ID-5, ID-6.
    ASSERT_EQ(keysOf(figures), (QStringList{"ID-4", "ID-5", "ID-6"}));
    for (int i = 0; i < 3; ++i) {
        auto copy = figures.Item(i + 1);
        const auto& src = sources[i];
        SCOPED_TRACE(src->Key.toStdString());
        EXPECT_EQ(copy->ID, -4 - i);
        // Every column from 2 to 13 read through Value must match the original.
        for (int col = 2; col <= 13; ++col) EXPECT_EQ(copy->Value(col), src->Value(col)) << "column " << col;
        EXPECT_EQ(copy->NumRegIdTribFigura, src->NumRegIdTribFigura);
        // The copy shares the original's address and parts objects, but gets its own empty list of
        // deleted parts.
        EXPECT_EQ(copy->Domicilio(), src->Domicilio());  // taken over, not copied
        EXPECT_EQ(copy->PartesTransporte(), src->PartesTransporte());
        EXPECT_NE(copy->PartesTransporteDeleted(), src->PartesTransporteDeleted());
        EXPECT_EQ(copy->PartesTransporteDeleted()->Count(), 0);
    }
    EXPECT_EQ(figures.Item(1)->ContactID, 5);
    EXPECT_EQ(figures.Item(1)->CountryID, 412);

    // What the waybill's reset does next, then a save under the copy of the waybill.
    for (const auto& f : figures)
        for (const auto& p : *f->PartesTransporte()) p->ID = 0;
    // A second waybill row for the copies to belong to.
    exec("INSERT INTO docTransport (TransportID) VALUES (2)");
    int32_t copyId = 2;
    ASSERT_TRUE(figures.Save(copyId));
    EXPECT_EQ(count("docTransportFigura", "TransportID=2"), 3);
    EXPECT_EQ(count("docTransportFigura", "TransportID=1"), 3);
    EXPECT_EQ(count("docTransportFiguraParte", "TransportFiguraID IN (10, 11, 12)"), 6);  // originals keep theirs
    EXPECT_EQ(count("docTransportFiguraParte",
                    "TransportFiguraID IN (SELECT TransportFiguraID FROM docTransportFigura WHERE TransportID=2)"),
              6);
    // The linked copies keep their links; the unlinked one (12) names nobody and stays so.
    EXPECT_EQ(count("orgContact", "ContactID<>5"), 0);
    // No contact or entity is made besides contact 5 and entity 1, and the copy of figure 12 stays
    // unbound.
    EXPECT_EQ(count("orgBusinessEntity", "BusinessEntityID<>1"), 0);
    EXPECT_EQ(figures.Item(3)->BusinessEntityID, 0);
}

TEST_F(FiguresCollection, RemovedFigureTakesItsPartsAndRemovedPartsAreDeleted) {
    storedFigures();
    // A host database that does not cascade deletes: the parts must go by themselves.
    exec("PRAGMA foreign_keys=OFF");
    clsFigurasTransporte figures;
    figures.Load(transportId);
    auto removed = std::make_shared<clsFigurasTransporte>();
    // The stored figure moves from the list into removed.
    RemoveInEditor(figures, removed, "ID10");
    figures.Add(QStringLiteral("IDNew"));
    RemoveInEditor(figures, removed, "ID-3");  // never stored: leaves no placeholder
    ASSERT_EQ(removed->Count(), 1);
    // With foreign keys off, DeleteRemoved has to delete the figure row and its two parts itself.
    removed->DeleteRemoved();
    EXPECT_EQ(count("docTransportFigura", "TransportFiguraID=10"), 0);
    EXPECT_EQ(count("docTransportFiguraParte", "TransportFiguraID=10"), 0);
    // Six parts less figure 10's two.
    EXPECT_EQ(count("docTransportFiguraParte"), 4);

    // A part removed in the editor is deleted by its figure's save; one never stored is ignored.
    auto lessor = figures.Item("ID11");
    auto deleted = lessor->PartesTransporteDeleted();
    // Part 103 is figure 11's second part; it moves into the figure's deleted list.
    RemoveInEditor(*lessor->PartesTransporte(), deleted, "ID103");
    // A never-stored item in the deleted list, which the save skips.
    deleted->Add(QStringLiteral("IDNew"));
    ASSERT_TRUE(lessor->Save(transportId));
    EXPECT_EQ(count("docTransportFiguraParte", "TransportFiguraParteID=103"), 0);
    EXPECT_EQ(count("docTransportFiguraParte", "TransportFiguraID=11"), 1);  // 102 stays
    EXPECT_EQ(count("docTransportFiguraParte"), 3);
}

// Each row sets one column, by number or name, through SetValue, then checks the field it reaches
// and what Value gives back.
TEST_F(FiguresCollection, FigureValueColumns) {
    clsFiguraTransporte f;
    struct Let {
        Variant col, value;
        std::function<Variant()> field;
        Variant got;  // what Value gives back
    };
    // Null sets TipoFiguraID to 0, the text 02 reads as 2, columns 7 and 9 and the name
    // ResidenciaFiscal reach the same field, and the number 123 is stored as text.
    const Let lets[] = {
        {Variant(3), Variant::Null(), [&] { return Variant(f.TipoFiguraID); }, Variant(int32_t(0))},
        {Variant("TipoFiguraID"), Variant("02"), [&] { return Variant(f.TipoFiguraID); }, Variant(int32_t(2))},
        {Variant("RFCFigura"), Variant::Null(), [&] { return Variant(f.RFCFigura); }, Variant::Null()},
        {Variant(6), Variant("REG-1"), [&] { return Variant(f.NumRegIdTribFigura); }, Variant("REG-1")},
        {Variant("NumRegIdTrib"), Variant("REG-2"), [&] { return Variant(f.NumRegIdTribFigura); }, Variant("REG-2")},
        {Variant(7), Variant("USA"), [&] { return Variant(f.ResidenciaFiscalFigura); }, Variant("USA")},
        {Variant("ResidenciaFiscal"), Variant("CAN"), [&] { return Variant(f.ResidenciaFiscalFigura); }, Variant("CAN")},
        {Variant(9), Variant("GTM"), [&] { return Variant(f.ResidenciaFiscalFigura); }, Variant("GTM")},
        {Variant(8), Variant(123), [&] { return Variant(f.NumLicencia); }, Variant("123")},
        {Variant(12), Variant(412), [&] { return Variant(f.CountryID); }, Variant(int32_t(412))},
        {Variant("ContactID"), Variant("7"), [&] { return Variant(f.ContactID); }, Variant(int32_t(7))},
    };
    for (const Let& l : lets) {
        SCOPED_TRACE(l.col.text().toStdString());
        f.SetValue(l.col, l.value);
        // Compared as text, so that number fields and text fields share one check.
        EXPECT_EQ(l.field().text(), l.got.text());
        EXPECT_EQ(f.Value(l.col), l.got);
    }
    // Columns 7 and 9 are one field.
    EXPECT_EQ(f.Value(7), f.Value("ResidenciaFiscalFigura"));
    f.RFCFigura = "X";
    f.SetValue(Variant("rfcfigura"), Variant("Y"));  // names match exactly
    // Column 14 maps to no field, so RFCFigura is left alone here as well.
    f.SetValue(Variant(14), Variant("Y"));
    EXPECT_EQ(f.RFCFigura, "X");
    EXPECT_TRUE(f.Value("NumRegIdTribFigura").isEmpty());  // a row column, not a grid column
    EXPECT_TRUE(f.Value(14).isEmpty());
}

TEST_F(FiguresCollection, PartValueColumnsAndStorage) {
    clsParteTransporte p;
    // Column 1 is the row ID, and Null reads as 0.
    p.SetValue(Variant(1), Variant::Null());
    EXPECT_EQ(p.ID, 0);
    p.SetValue(Variant("ParteTransporteID"), Variant(7));
    EXPECT_EQ(p.ParteTransporteID, 7);
    EXPECT_EQ(p.Value(3), Variant(int32_t(7)));
    EXPECT_THROW(p.SetValue(Variant(3), Variant::Null()), corvane::RuntimeError);  // no getValue here
    EXPECT_THROW(p.SetValue(Variant(3), Variant("abc")), corvane::RuntimeError);
    // A Null code is stored as empty text, and Value gives it back as Null.
    p.SetValue(Variant("ParteTransporte"), Variant::Null());
    EXPECT_EQ(p.ParteTransporte, "");
    EXPECT_TRUE(p.Value(2).isNull());
    // Codigo is not a column name, so setting it does nothing and reading it gives an empty value.
    p.SetValue(Variant("Codigo"), Variant("PT01"));
    EXPECT_TRUE(p.Value("Codigo").isEmpty());
    EXPECT_EQ(p.ParteTransporte, "");

    // Stored in place on every save; an ID of 0 is a new row; a quote in a code is only text.
    exec("INSERT INTO docTransportFigura (TransportFiguraID, TransportID) VALUES (20, 1)");
    clsPartesTransporte parts;
    parts.Add(QStringLiteral("IDNew"))->ParteTransporte = "PT02";
    auto reset = parts.Add(QStringLiteral("IDNew"));
    // The ID is set to 0 by hand, as the clone test does before saving under a copy.
    reset->ParteTransporte = "PT'01";
    reset->ID = 0;
    int32_t figure = 20;
    // The first save inserts both rows and writes back their IDs; the second updates them, so
    // there are still two rows.
    ASSERT_TRUE(parts.Save(figure));
    ASSERT_TRUE(parts.Save(figure));
    EXPECT_EQ(count("docTransportFiguraParte", "TransportFiguraID=20"), 2);
    EXPECT_GT(reset->ID, 0);
    clsPartesTransporte loaded;
    loaded.Load(figure);
    EXPECT_TRUE(boxTitles().isEmpty());
    ASSERT_EQ(loaded.Count(), 2);
    // The quote comes back unchanged, and PT'01 loads with number 0 while PT02 loads with 2.
    EXPECT_EQ(loaded.Item(2)->ParteTransporte, "PT'01");
    EXPECT_EQ(loaded.Item(2)->ParteTransporteID, 0);
    EXPECT_EQ(loaded.Item(1)->ParteTransporteID, 2);
    // Loading again into a list that already holds these keys raises one box.
    loaded.Load(figure);
    EXPECT_EQ(boxTitles(), QStringList{"ParteTransportes.Load"});
}

TEST_F(FiguresCollection, ChildObjectsAreMadeAgainWhenCleared) {
    clsFiguraTransporte f;
    auto parts = f.PartesTransporte();
    parts->Add(QStringLiteral("IDNew"));
    f.SetPartesTransporte(nullptr);  // what the dialog does when a figure becomes an operator
    EXPECT_EQ(f.PartesTransporte()->Count(), 0);
    // The getter made a new empty list rather than returning null.
    EXPECT_NE(f.PartesTransporte(), parts);
    EXPECT_EQ(f.PartesTransporteDeleted()->Count(), 0);  // nothing moved there
    // Clearing the address and the deleted list the same way; each getter then makes a fresh empty
    // object.
    f.SetDomicilio(nullptr);
    f.SetPartesTransporteDeleted(nullptr);
    EXPECT_EQ(f.Domicilio()->Calle, "");
    EXPECT_NE(f.PartesTransporteDeleted(), nullptr);
}
