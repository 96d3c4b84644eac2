/*
 * Tests a waybill's goods lines and their child lists: field access by column number or exact
 * name, origin and destination identifiers, weight and hazardous totals, key numbering, and
 * storage through Save, Load, removal and cloning. fullLine fills a line with every value, its
 * detail and two each of customs documents, guides and quantities. describe flattens a line into
 * strings, so a saved line and its reloaded copy can be compared whole. Storage tests run on the
 * fixture's fresh database and check rows with Count and Scalar, and check message boxes with
 * Boxes.
 */
#include <functional>

#include "GoodsFixture.h"
#include "clsMercancias.h"

using namespace corvane;
using namespace transport;

namespace {

// A line with every value field, its detail and two items in each list.
std::shared_ptr<clsMercancia> fullLine(clsMercancias& goods, const QString& tag) {
    // Each "IDNew" add takes the next free key with a negative ID, so lines built here have no row
    // until saved.
    auto m = goods.Add(QStringLiteral("IDNew"));
    m->BienesTransp = "24112700";
    m->Descripcion = "Tarima " + tag;
    m->Cantidad = 4;
    m->ClaveUnidad = "H87";
    m->Unidad = "Pieza";
    m->Dimensiones = "120/15/100cm";
    m->DimensionUnidad = "cm";
    m->DimensionLongitud = 120;
    m->DimensionAltura = 15;
    m->DimensionAnchura = 100;
    m->MaterialPeligroso = "No";
    m->Embalaje = "4H2";
    m->DescripEmbalaje = "Cajas de plástico";
    m->PesoEnKg = 80.5;
    m->ValorMercancia = 1500.25;
    m->Moneda = "MXN";
    m->FraccionArancelaria = "0101210100";
    m->UUIDComercioExt = "5F6A1C2D-0000-4000-8000-000000000001";
    m->ProductKey = "TAR-" + tag;
    m->ClaveSTCC = "012345";
    // Detalle() hands back a reference, so these assignments change the line's own detail.
    auto& d = m->Detalle();
    d.UnidadPesoMerc = "KGM";
    d.PesoBruto = 82;
    d.PesoNeto = 80.5;
    d.PesoTara = 1.5;
    d.NumPiezas = 4;
    for (int i = 1; i <= 2; ++i) {
        // The numeric suffix makes every customs number and guide distinct, so describe notices
        // items that come back swapped or mixed up.
        m->Pedimentos()->Add(QStringLiteral("IDNew"))->Pedimento = QString("21  47  3807  800123%1").arg(i);
        auto g = m->GuiasIdentificacion()->Add(QStringLiteral("IDNew"));
        g->NumeroGuiaIdentificacion = QString("GUIA%1").arg(i);
        g->DescripGuiaIdentificacion = "Guía " + QString::number(i);
        g->PesoGuiaIdentificacion = 40.25;
        auto q = m->CantidadesTransporta()->Add(QStringLiteral("IDNew"));
        q->Cantidad = 2;
        // Location IDs 11/12 and 21/22 become identifiers such as OR000011, which
        // SaveLoadRoundTripThenUpdate reads back from the table.
        q->OrigenUbicacionID = 10 + i;
        q->DestinoUbicacionID = 20 + i;
        q->CvesTransporte = 1;
    }
    return m;
}

// Every stored value of a line, its detail and its lists, for comparing two lines.
QStringList describe(const clsMercancia& m) {
    QStringList out;
    // Columns 2 to 23 are the line's own values; column 24 reads as empty, so the detail and lists
    // are appended separately below.
    for (int c = 2; c <= 23; ++c) out << m.Value(Variant(c)).text();
    const auto& d = m.Detalle();
    out << d.UnidadPesoMerc << QString::number(d.PesoBruto) << QString::number(d.PesoNeto)
        << QString::number(d.PesoTara) << QString::number(d.NumPiezas);
    for (const auto& p : *m.Pedimentos()) out << p->Pedimento;
    for (const auto& g : *m.GuiasIdentificacion())
        out << g->NumeroGuiaIdentificacion << g->DescripGuiaIdentificacion << QString::number(g->PesoGuiaIdentificacion);
    for (const auto& q : *m.CantidadesTransporta())
        out << QString::number(q->Cantidad) << q->IDOrigen() << q->IDDestino() << QString::number(q->CvesTransporte);
    return out;
}

}  // namespace

// Empty key and customs texts read as Null, while an empty flag or currency reads as empty text.
// Names must match the column exactly, case included, and member names such as ProductKey or
// NombreContenedor are not columns.
TEST(GoodsValue, ByNumberAndExactName) {
    clsMercancia m;
    m.ProductKey = "P-1";
    m.PesoEnKg = 12.5;
    m.ProductID = 7;
    clsPedimento ped;
    clsGuiaIdentificacion guia;
    clsCantidadTransporta cant;
    cant.CvesTransporte = 4;
    clsContenedor cont;
    cont.NombreContenedor = "CONT-1";
    clsCarro carro;
    carro.SetToneladasNetasCarro(2.5);
    clsCarroContenedor cc;
    clsDerechoDePaso dp;
    struct Case { const char* what; std::function<Variant()> read; Variant expected; };
    const Case cases[] = {
        {"empty key text by number is Null", [&] { return m.Value(Variant(2)); }, Variant::Null()},
        {"empty hazardous flag is empty text", [&] { return m.Value("MaterialPeligroso"); }, Variant(QString())},
        {"empty currency is empty text", [&] { return m.Value(Variant(18)); }, Variant(QString())},
        {"product key by its column name", [&] { return m.Value("Productkey"); }, Variant("P-1")},
        {"product key by number", [&] { return m.Value(Variant(21)); }, Variant("P-1")},
        {"member name is not a column", [&] { return m.Value("ProductKey"); }, Variant()},
        {"weight by number", [&] { return m.Value(Variant(16)); }, Variant(12.5)},
        {"weight by name", [&] { return m.Value("PesoEnKg"); }, Variant(12.5)},
        {"names compare with case", [&] { return m.Value("pesoenkg"); }, Variant()},
        {"product by number", [&] { return m.Value(Variant(23)); }, Variant(int32_t(7))},
        {"column 0", [&] { return m.Value(Variant(0)); }, Variant()},
        {"column 24 (the detail is not a column)", [&] { return m.Value(Variant(24)); }, Variant()},
        {"customs number empty", [&] { return ped.Value("Pedimento"); }, Variant::Null()},
        {"customs column 3", [&] { return ped.Value(Variant(3)); }, Variant()},
        {"guide weight", [&] { return guia.Value(Variant(4)); }, Variant(0.0)},
        {"transport mode is 16-bit", [&] { return cant.Value(Variant(5)); }, Variant(int16_t(4))},
        {"transport mode other case", [&] { return cant.Value("cvestransporte"); }, Variant()},
        {"container name is not a column", [&] { return cont.Value("NombreContenedor"); }, Variant()},
        {"container column 7", [&] { return cont.Value(Variant(7)); }, Variant()},
        {"car tonnes follow the car", [&] { return carro.Value(Variant(5)); }, Variant(2.5)},
        {"car container column 6", [&] { return cc.Value(Variant(6)); }, Variant()},
        {"right of way code empty", [&] { return dp.Value("TipoDerechoDePaso"); }, Variant::Null()},
        {"right of way column 5", [&] { return dp.Value(Variant(5)); }, Variant()},
    };
    // Clearing the engine before the reads shows that each of these Value calls works without a
    // database.
    transport::SetEngine(nullptr);
    for (const Case& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;

    test::TestDatabase db;
    // SetValue runs with an engine installed from here on.
    transport::SetEngine(&db.engine());
    // Null sets a number to 0 and a text to empty.
    m.SetValue("Cantidad", Variant::Null());
    EXPECT_EQ(m.Cantidad, 0);
    m.Descripcion = "x";
    m.SetValue(Variant(3), Variant::Null());
    EXPECT_EQ(m.Descripcion, "");
    m.SetValue("ProductKey", Variant("otra"));  // matches no column: nothing changes
    // Column 24 lies outside the line's columns, so this write is dropped as well.
    m.SetValue(Variant(24), Variant("otra"));
    EXPECT_EQ(m.ProductKey, "P-1");
    // A text that does not convert to a number throws rather than storing 0.
    EXPECT_THROW(m.SetValue("Cantidad", Variant("doce")), RuntimeError);
    guia.SetValue("PesoGuiaIdentificacion", Variant::Null());
    EXPECT_EQ(guia.PesoGuiaIdentificacion, 0);
    // Key is not a column of the car container, so it stays empty.
    cc.SetValue("Key", Variant("x"));
    EXPECT_EQ(cc.Key, "");
    dp.SetValue(Variant(3), Variant::Null());
    EXPECT_EQ(dp.KilometrajePagado, 0);
    transport::SetEngine(nullptr);
}

// With a positive location ID, the origin is "OR" plus the ID padded to six digits, and longer IDs
// keep every digit. With zero or a negative ID, whatever text was stored is returned unchanged.
TEST(GoodsQuantity, OriginAndDestinationIdentifiers) {
    struct Case { int32_t id; QString stored; QString expected; };
    const Case cases[] = {
        {25, "", "OR000025"},
        {1234567, "", "OR1234567"},
        {0, "OR999999", "OR999999"},  // as an import leaves it
        {-3, "ORX", "ORX"},
    };
    for (const Case& c : cases) {
        clsCantidadTransporta q;
        q.SetIDOrigen(c.stored);
        q.OrigenUbicacionID = c.id;
        EXPECT_EQ(q.IDOrigen(), c.expected) << c.id;
    }
    clsCantidadTransporta q;
    q.DestinoUbicacionID = 7;
    EXPECT_EQ(q.IDDestino(), "DE000007");
    q.SetValue("IDDestino", Variant("DE1"));  // the catalogue identifier still wins
    EXPECT_EQ(q.Value("IDDestino"), Variant("DE000007"));
    q.DestinoUbicacionID = 0;  // what was derived stays
    EXPECT_EQ(q.IDDestino(), "DE000007");
    // With no ID and no stored text, the origin reads as Null.
    EXPECT_EQ(q.Value("IDOrigen"), Variant::Null());
}

TEST(GoodsTotals, WeightsLinesAndHazardousCount) {
    clsMercancias goods;
    // With no lines or cars, every total and count is 0.
    EXPECT_EQ(goods.PesoBrutoTotal(true), 0);
    EXPECT_EQ(goods.PesoNetoTotal(true, true), 0);
    EXPECT_EQ(goods.NumTotalMercancias(), 0);
    EXPECT_EQ(goods.CountMaterialPeligroso(), 0);

    struct Line { double kg; double bruto; double neto; QString peligroso; };
    // CountMaterialPeligroso returns 1 for these five flags, so the three spellings of yes are not
    // treated alike.
    const Line lines[] = {{10, 11, 9, "Sí"}, {20, 22, 18, "Si"}, {30, 33, 27, "SÍ"}, {5, 6, 4, "No"}, {1, 2, 1, ""}};
    for (const Line& l : lines) {
        auto m = goods.Add(QStringLiteral("IDNew"));
        m->PesoEnKg = l.kg;
        m->Detalle().PesoBruto = l.bruto;
        m->Detalle().PesoNeto = l.neto;
        m->MaterialPeligroso = l.peligroso;
    }
    auto carros = goods.TransporteFerroviario()->Carros();
    auto withContainers = carros->Add(QStringLiteral("IDNew"));
    // The car with containers is counted by its containers' net weights, not by the tonnes set on
    // the car.
    withContainers->SetToneladasNetasCarro(99);  // ignored while the car has containers
    withContainers->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 1500;
    withContainers->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 500;
    carros->Add(QStringLiteral("IDNew"))->SetToneladasNetasCarro(3.5);

    // The line weights sum to 10+20+30+5+1 = 66, and the detail gross weights to 11+22+33+6+2 =
    // 74.
    EXPECT_EQ(goods.PesoBrutoTotal(false), 66);   // the lines' own weights
    EXPECT_EQ(goods.PesoBrutoTotal(true), 74);    // the details' gross weights
    // With neither source chosen, the net total is 0.
    EXPECT_EQ(goods.PesoNetoTotal(false, false), 0);
    // The detail net weights sum to 9+18+27+4+1 = 59, and rail is not added.
    EXPECT_EQ(goods.PesoNetoTotal(true, true), 59);  // sea wins over rail
    // The cars in kilograms, the unit of the gross total: 2,000 kg in containers and
    // 3.5 t typed for the car without any.
    EXPECT_EQ(goods.PesoNetoTotal(false, true), 5500);
    // Every line counts once, whatever its weight.
    EXPECT_EQ(goods.NumTotalMercancias(), 5);
    EXPECT_EQ(goods.CountMaterialPeligroso(), 1);

    // A line without a detail makes the detail-based total throw instead of being skipped.
    goods.Item(1)->SetDetalleMercancia(nullptr);
    EXPECT_THROW(goods.PesoBrutoTotal(true), RuntimeError);
}

// Because ID-2 and ID-3 are taken, the new key becomes ID-4, and the line's ID is the matching -4.
TEST(GoodsNumbering, NewKeysSkipTakenOnes) {
    clsMercancias goods;
    goods.Add("ID-2");
    goods.Add("ID-3");
    QString key = "IDNew";
    auto m = goods.Add(key);
    EXPECT_EQ(key, "ID-4");
    EXPECT_EQ(m->ID, -4);
    // A cleared list is made again, empty, on its next access.
    m->SetPedimentos(nullptr);
    auto fresh = m->Pedimentos();
    ASSERT_TRUE(fresh);  // made again, empty
    EXPECT_EQ(fresh->Count(), 0);
    m->SetDetalleMercancia(nullptr);
    EXPECT_FALSE(m->DetalleMercancia());  // not made again
}

// Storage tests share the per-test database of GoodsFixture.
class GoodsStorage : public GoodsFixture {};

// The line's BienesTransp is read as a number and matched against Clave in the key catalogue. '1'
// and '0,1' make the line hazardous, while '0', NULL, an unknown key, a blank key and a
// non-numeric key do not. A blank key does not reach the row keyed 0, but "0" does.
TEST_F(GoodsStorage, HazardousMaterialFromTheCatalogue) {
    // A hazardous row keyed 0: what an empty key would find if it were looked up.
    Exec("INSERT INTO engRefClaveProdServ (Clave, Nivel, MaterialPeligroso) VALUES "
         "(10101501, 5, '0,1'), (10101502, 5, '0'), (1010101, 5, '1'), (10101504, 5, NULL), (0, 5, '1')");
    struct Case { const char* key; bool expected; };
    const Case cases[] = {
        {"10101501", true}, {"10101502", false}, {"01010101", true},  // leading zeros: the same number
        {"10101504", false}, {"99999999", false}, {"", false}, {"  ", false}, {"0", true},
        {"1 OR 1=1", false},  // not a number: no such key
    };
    for (const Case& c : cases) {
        clsMercancia m;
        m.BienesTransp = c.key;
        m.MaterialPeligroso = "Sí";  // the line's own flag plays no part
        EXPECT_EQ(m.DefinirMaterialPeligroso(), c.expected) << c.key;
    }
}

// The lists of all the lines are read together: each line gets its own, in key order,
// however the rows of different lines and documents lie in the tables.
TEST_F(GoodsStorage, EachLineLoadsItsOwnLists) {
    // Two documents, so loading one must not pick up the other's rows.
    int32_t t = NewTransport();
    int32_t other = NewTransport();
    clsMercancias goods, elsewhere;
    auto a = fullLine(goods, "A");
    auto b = goods.Add(QStringLiteral("IDNew"));  // no lists at all
    auto c = fullLine(goods, "C");
    fullLine(elsewhere, "X");
    ASSERT_TRUE(goods.Save(t));
    ASSERT_TRUE(elsewhere.Save(other));
    // A customs document of the first line stored after all the others.
    auto late = a->Pedimentos()->Add(QStringLiteral("IDNew"));
    late->Pedimento = "21  47  3807  8001239";
    // Saving just the list under the line's ID inserts a row after line C's and the other
    // document's rows.
    ASSERT_TRUE(a->Pedimentos()->Save(a->ID));

    clsMercancias loaded;
    ASSERT_TRUE(loaded.Load(t));
    ASSERT_EQ(loaded.Count(), 3);
    // Each loaded line matches the one saved, lists included, even though line A's rows are not
    // stored together.
    EXPECT_EQ(describe(*loaded.Item(1)), describe(*a));
    EXPECT_EQ(describe(*loaded.Item(2)), describe(*b));
    EXPECT_EQ(describe(*loaded.Item(3)), describe(*c));
    // Loaded items are keyed "ID" plus their row ID, and the late document comes third, after the
    // line's two earlier ones.
    EXPECT_EQ(loaded.Item(1)->Pedimentos()->Item(3)->Key, "ID" + QString::number(late->ID));
    // The line saved without lists loads with empty ones.
    EXPECT_EQ(loaded.Item(2)->Pedimentos()->Count(), 0);
}

TEST_F(GoodsStorage, SaveLoadRoundTripThenUpdate) {
    int32_t t = NewTransport();
    clsMercancias goods;
    auto a = fullLine(goods, "A");
    auto b = goods.Add(QStringLiteral("IDNew"));  // an empty line: texts stored as Null
    ASSERT_TRUE(goods.Save(t));
    EXPECT_EQ(a->Key, "ID-1");  // keys stay until the next load
    EXPECT_GT(a->ID, 0);
    // The save also fills in the line's ProductID.
    EXPECT_GT(a->ProductID, 0);
    for (const auto& p : *a->Pedimentos()) EXPECT_GT(p->ID, 0);
    EXPECT_EQ(Count("docTransportMercanciaPedimento", "TransportMercanciaID=?", {Variant(a->ID)}), 2);
    EXPECT_EQ(Count("docTransportMercanciaGuia", "TransportMercanciaID=?", {Variant(a->ID)}), 2);
    EXPECT_EQ(Count("docTransportMercanciaCantidadTransporta", "TransportMercanciaID=?", {Variant(a->ID)}), 2);
    EXPECT_TRUE(Scalar("SELECT Descripcion FROM docTransportMercancia WHERE TransportMercanciaID=?", {Variant(b->ID)}).isNull());
    // Location 11 is stored in the IDOrigen column as OR000011.
    EXPECT_EQ(Scalar("SELECT IDOrigen FROM docTransportMercanciaCantidadTransporta ORDER BY 1 LIMIT 1").text(), "OR000011");

    clsMercancias loaded;
    ASSERT_TRUE(loaded.Load(t));
    ASSERT_EQ(loaded.Count(), 2);
    auto la = loaded.Item(1);
    // After a load, keys change from the negative form to "ID" plus the row ID.
    EXPECT_EQ(la->Key, "ID" + QString::number(a->ID));
    EXPECT_EQ(describe(*la), describe(*a));
    EXPECT_EQ(describe(*loaded.Item(2)), describe(*b));
    EXPECT_EQ(la->Pedimentos()->Item(1)->Key, "ID" + QString::number(a->Pedimentos()->Item(1)->ID));

    // The second save updates every row in place.
    const int32_t lineId = la->ID;
    la->Descripcion = "Tarima cambiada";
    la->Detalle().NumPiezas = 9;
    // An emptied customs number is saved as NULL, as the query below checks.
    la->Pedimentos()->Item(2)->Pedimento = "";
    la->GuiasIdentificacion()->Item(1)->PesoGuiaIdentificacion = 7;
    la->CantidadesTransporta()->Item(1)->CvesTransporte = 4;
    ASSERT_TRUE(loaded.Save(t));
    // The line keeps its ID, and every table still holds two rows, so nothing was inserted.
    EXPECT_EQ(la->ID, lineId);
    EXPECT_EQ(Count("docTransportMercancia"), 2);
    EXPECT_EQ(Count("docTransportMercanciaPedimento"), 2);
    EXPECT_EQ(Count("docTransportMercanciaGuia"), 2);
    EXPECT_EQ(Count("docTransportMercanciaCantidadTransporta"), 2);
    clsMercancias again;
    ASSERT_TRUE(again.Load(t));
    EXPECT_EQ(describe(*again.Item(1)), describe(*la));
    EXPECT_TRUE(Scalar("SELECT Pedimento FROM docTransportMercanciaPedimento WHERE TransportMercanciaPedimentoID=?",
                       {Variant(la->Pedimentos()->Item(2)->ID)}).isNull());

    // A second load into the same collection stops at the first key already there.
    EXPECT_FALSE(again.Load(t));
    EXPECT_EQ(Boxes::Last().title, "Mercancias.Load");
    // The failed load adds nothing to the collection.
    EXPECT_EQ(again.Count(), 2);
}

TEST_F(GoodsStorage, NullNumbersLoadAsZeroAndEmptyTextsAsEmpty) {
    int32_t t = NewTransport();
    // The rows are written directly so their numbers and texts can be NULL, which the classes' own
    // Save would not produce.
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportMercancia (TransportID, PesoEnKg, ProductID, NumPiezas, Moneda) VALUES (?, NULL, NULL, NULL, NULL)",
         {Variant(t)});
    const int32_t line = Scalar("SELECT MAX(TransportMercanciaID) FROM docTransportMercancia").toLong();
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportMercanciaGuia (TransportMercanciaID, NumeroGuiaIdentificacion, PesoGuiaIdentificacion) "
         "VALUES (?, 'G1', NULL), (?, 'G2', 3)", {Variant(line), Variant(line)});
    corvane::test::FixtureSql(db.dl(), "INSERT INTO docTransportMercanciaCantidadTransporta (TransportMercanciaID, Cantidad, CvesTransporte) VALUES (?, NULL, NULL)",
         {Variant(line)});
    clsMercancias goods;
    ASSERT_TRUE(goods.Load(t));
    // These NULLs load without any message box.
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    auto m = goods.Item(1);
    EXPECT_EQ(m->PesoEnKg, 0);
    EXPECT_EQ(m->ProductID, 0);
    EXPECT_EQ(m->Detalle().NumPiezas, 0);
    EXPECT_EQ(m->Moneda, "");
    // A guide without weight does not end the list: the guide after it is read too.
    ASSERT_EQ(m->GuiasIdentificacion()->Count(), 2);
    EXPECT_EQ(m->GuiasIdentificacion()->Item(1)->PesoGuiaIdentificacion, 0);
    EXPECT_EQ(m->GuiasIdentificacion()->Item(2)->PesoGuiaIdentificacion, 3);
    EXPECT_EQ(m->CantidadesTransporta()->Item(1)->CvesTransporte, 0);
}

TEST_F(GoodsStorage, RemovedItemsAndLinesTakeTheirRowsWithThem) {
    // A host database that does not cascade deletes: the code must remove every row.
    Exec("PRAGMA foreign_keys=OFF");
    int32_t t = NewTransport();
    clsMercancias goods;
    auto keep = fullLine(goods, "K");
    auto gone = fullLine(goods, "G");
    ASSERT_TRUE(goods.Save(t));

    // One customs document, one guide and one quantity removed in the editor, plus a new
    // guide removed before it was ever stored.
    std::shared_ptr<clsPedimentos> pd = keep->PedimentosDeleted();
    // RemoveInEditor moves the item into the line's deleted companion list; its row goes when the
    // goods are saved next.
    RemoveInEditor(*keep->Pedimentos(), pd, keep->Pedimentos()->Item(1)->Key);
    std::shared_ptr<clsGuiasIdentificacion> gd = keep->GuiasIdentificacionDeleted();
    RemoveInEditor(*keep->GuiasIdentificacion(), gd, keep->GuiasIdentificacion()->Item(2)->Key);
    const QString unsaved = keep->GuiasIdentificacion()->Add(QStringLiteral("IDNew"))->Key;
    RemoveInEditor(*keep->GuiasIdentificacion(), gd, unsaved);
    std::shared_ptr<clsCantidadesTransporta> cd = keep->CantidadesTransportaDeleted();
    RemoveInEditor(*keep->CantidadesTransporta(), cd, keep->CantidadesTransporta()->Item(1)->Key);
    // The guide that was never stored does not stay in the companion list, so only the stored
    // guide waits to be deleted.
    EXPECT_EQ(gd->Count(), 1);

    // The whole line G removed: its row and its children's rows go when the owner deletes it.
    auto removedLines = std::make_shared<clsMercancias>();
    RemoveInEditor(goods, removedLines, gone->Key);
    ASSERT_TRUE(goods.Save(t));
    // DeleteRemoved removes line G's row together with the rows of its lists.
    removedLines->DeleteRemoved();

    const Params k{Variant(keep->ID)}, g{Variant(gone->ID)};
    EXPECT_EQ(Count("docTransportMercanciaPedimento", "TransportMercanciaID=?", k), 1);
    EXPECT_EQ(Count("docTransportMercanciaGuia", "TransportMercanciaID=?", k), 1);
    EXPECT_EQ(Count("docTransportMercanciaCantidadTransporta", "TransportMercanciaID=?", k), 1);
    EXPECT_EQ(Count("docTransportMercancia", "TransportMercanciaID=?", g), 0);
    EXPECT_EQ(Count("docTransportMercanciaPedimento", "TransportMercanciaID=?", g), 0);
    EXPECT_EQ(Count("docTransportMercanciaGuia", "TransportMercanciaID=?", g), 0);
    EXPECT_EQ(Count("docTransportMercanciaCantidadTransporta", "TransportMercanciaID=?", g), 0);
    ASSERT_TRUE(goods.Save(t));  // the companions still hold their placeholders: nothing more goes
    EXPECT_EQ(Count("docTransportMercanciaPedimento"), 1);
}

// No document 999 was created, so saving the first line fails and the save stops there.
TEST_F(GoodsStorage, SaveStopsAtTheFirstFailingLine) {
    clsMercancias goods;
    auto first = goods.Add(QStringLiteral("IDNew"));
    auto second = goods.Add(QStringLiteral("IDNew"));
    int32_t noSuchDocument = 999;
    EXPECT_FALSE(goods.Save(noSuchDocument));
    // Exactly one box appears, titled with the line's Save.
    EXPECT_EQ(BoxTitles(), QStringList({"Mercancia.Save"}));
    // Both lines keep their negative IDs.
    EXPECT_LT(first->ID, 0);
    EXPECT_LT(second->ID, 0);
    EXPECT_EQ(second->ProductID, 0);  // the second line was not attempted
}

TEST_F(GoodsStorage, CopyInsertsNewRowsAndLeavesTheSourceAlone) {
    int32_t source = NewTransport();
    {
        clsMercancias goods;
        fullLine(goods, "A");
        fullLine(goods, "B");
        auto cont = goods.TransporteMaritimo()->Contenedores()->Add(QStringLiteral("IDNew"));
        cont->MatriculaContenedor = "ABCU1234567";
        auto car = goods.TransporteFerroviario()->Carros()->Add(QStringLiteral("IDNew"));
        car->CarroContenedores()->Add(QStringLiteral("IDNew"))->PesoNetoMercancia = 1000;
        goods.TransporteFerroviario()->Carros()->Add(QStringLiteral("IDNew"));
        goods.TransporteFerroviario()->DerechosDePaso()->Add(QStringLiteral("IDNew"))->KilometrajePagado = 12;
        ASSERT_TRUE(goods.Save(source));
        // Sea and rail data hang off the goods collection but are stored by their own Save calls
        // under the document ID.
        ASSERT_TRUE(goods.TransporteMaritimo()->Save(source));
        ASSERT_TRUE(goods.TransporteFerroviario()->Save(source));
    }
    auto rowsOf = [&](int32_t t) {
        const Params p{Variant(t)};
        const QString lines = "TransportMercanciaID IN (SELECT TransportMercanciaID FROM docTransportMercancia WHERE TransportID=?)";
        return QList<int>{Count("docTransportMercancia", "TransportID=?", p),
                          Count("docTransportMercanciaPedimento", lines, p),
                          Count("docTransportMercanciaGuia", lines, p),
                          Count("docTransportMercanciaCantidadTransporta", lines, p),
                          Count("docTransportTransporteMaritimoContenedor", "TransportID=?", p),
                          Count("docTransportTransporteFerroviarioCarro", "TransportID=?", p),
                          Count("docTransportTransporteFerroviarioCarroContenedor",
                                "TransportTransporteFerroviarioCarroID IN (SELECT TransportTransporteFerroviarioCarroID "
                                "FROM docTransportTransporteFerroviarioCarro WHERE TransportID=?)", p),
                          Count("docTransportTransporteFerroviarioDerechoDePaso", "TransportID=?", p)};
    };
    // The expected counts are two lines with two of each list item, one container, two cars
    // sharing one car container, and one right of way.
    const QList<int> expected{2, 4, 4, 4, 1, 2, 1, 1};
    ASSERT_EQ(rowsOf(source), expected);

    clsMercancias goods;
    ASSERT_TRUE(goods.Load(source));
    const QStringList before{describe(*goods.Item(1)).join('|'), describe(*goods.Item(2)).join('|')};
    auto oldPedimentos = goods.Item(1)->Pedimentos();
    const QString oldPedKey = oldPedimentos->Item(1)->Key;
    // Here item 1 becomes ID-3 and item 2 gets ID -4, while each line keeps its list objects and
    // values.
    goods.CloneToNewItems();
    ASSERT_EQ(goods.Count(), 2);
    EXPECT_EQ(goods.Item(1)->Key, "ID-3");
    EXPECT_EQ(goods.Item(2)->ID, -4);
    EXPECT_EQ(goods.Item(1)->Pedimentos(), oldPedimentos);  // shared, not copied
    EXPECT_EQ(QStringList({describe(*goods.Item(1)).join('|'), describe(*goods.Item(2)).join('|')}), before);

    // What the document's reset does next: every child item becomes a new row.
    for (const auto& m : goods) {
        for (const auto& i : *m->Pedimentos()) i->ID = 0;
        for (const auto& i : *m->CantidadesTransporta()) i->ID = 0;
        for (const auto& i : *m->GuiasIdentificacion()) i->ID = 0;
    }
    for (const auto& c : *goods.TransporteMaritimo()->Contenedores()) c->ID = 0;
    for (const auto& car : *goods.TransporteFerroviario()->Carros()) {
        car->ID = 0;
        for (const auto& c : *car->CarroContenedores()) c->ID = 0;
    }
    for (const auto& d : *goods.TransporteFerroviario()->DerechosDePaso()) d->ID = 0;

    int32_t copy = NewTransport();
    // The lines insert new rows under the copy, and their lists follow them.
    ASSERT_TRUE(goods.Save(copy));
    // The save gave the customs document a new row and kept the key it was loaded under.
    EXPECT_GT(oldPedimentos->Item(1)->ID, 0);
    EXPECT_NE("ID" + QString::number(oldPedimentos->Item(1)->ID), oldPedKey);
    EXPECT_EQ(oldPedimentos->Item(1)->Key, oldPedKey);
    // Lookup by the old key still finds the same item.
    EXPECT_EQ(oldPedimentos->Item(oldPedKey), oldPedimentos->Item(1));
    ASSERT_TRUE(goods.TransporteMaritimo()->Save(copy));
    ASSERT_TRUE(goods.TransporteFerroviario()->Save(copy));
    EXPECT_EQ(rowsOf(copy), expected);
    // The copy has the same row counts, and the source rows are untouched.
    EXPECT_EQ(rowsOf(source), expected);
    // The whole copy ran without any message box.
    EXPECT_TRUE(Boxes::Shown().isEmpty());
}
