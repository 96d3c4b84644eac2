/*
 * Tests the two catalogue collections against a fresh database: how new entries are keyed, how
 * fields are read and written by column number or name, how product keys load either all at once
 * or by the company's favourites, how empty path codes are rebuilt, and how single entries save,
 * load and delete. The Catalogues fixture seeds a seven-row key tree with two rows marked deleted.
 * Tests read stored rows back through the fixture's helpers and check message boxes through Boxes,
 * which SetUp resets before each test.
 */
#include "GoodsFixture.h"
#include "clsClaveProdServ.h"
#include "clsClaveUnidad.h"

using namespace corvane;
using namespace transport;

namespace {

// Adds the shared key tree and a key-list reader on top of the per-test database.
class Catalogues : public GoodsFixture {
protected:
    // A small tree: a group, a segment, a family, a class and three keys (one deleted).
    void Tree() {
        // IDs 1 to 5 chain down five levels through ParentID, and 6 and 7 are siblings of 5 under
        // class 4. Each ClaveCompleta is its parent's code plus two digits, for example 011010
        // plus 15 giving 01101015.
        Exec("INSERT INTO engRefClaveProdServ (ID, [1Grupo], Clave, Descripcion, Nivel, ParentID, ClaveCompleta) VALUES "
             "(1, '1 Productos', 0, 'Productos', 1, NULL, '01'),"
             "(2, '1 Productos', 10000000, 'Animales vivos', 2, 1, '0110'),"
             "(3, '1 Productos', 10100000, 'Animales', 3, 2, '011010'),"
             "(4, '1 Productos', 10101500, 'Ganado', 4, 3, '01101015'),"
             "(5, '1 Productos', 10101502, 'Perros', 5, 4, '0110101502'),"
             "(6, '1 Productos', 10101501, 'Gatos', 5, 4, '0110101501'),"
             "(7, '1 Productos', 10101503, 'Hurones', 5, 4, '0110101503')");
        // The class and one key are marked deleted; Load(true) leaves both out, which is why the
        // full expected list has no ID4 or ID7.
        Exec("UPDATE engRefClaveProdServ SET DeletedOn='2022-01-01 00:00:00' WHERE ID IN (4, 7)");
    }
    // Keys come back in collection order, so comparing these lists also checks the order the load
    // produced.
    QStringList Keys(const clsClaveProdServs& list) {
        QStringList k;
        for (const auto& e : list) k << e->Key;
        return k;
    }
};

}  // namespace

// For units, an "IDNew" string passed in is rewritten to the next free "ID-n", and a freed number
// is handed out again. Product keys take the string as given, so adding the same one twice throws.
TEST(CatalogueKeys, NumberingOfBothCollections) {
    clsClaveUnidades units;
    QString k1 = "IDNew", k2 = "IDNew";
    auto first = units.Add(k1);
    units.Add(k2);
    EXPECT_EQ(k1, "ID-1");
    EXPECT_EQ(k2, "ID-2");
    EXPECT_EQ(first->ID, 0);
    units.Remove("ID-1");
    QString k3 = "IDNew";
    units.Add(k3);
    EXPECT_EQ(k3, "ID-1");

    clsClaveProdServs keys;
    keys.Add("IDNew");  // taken literally
    EXPECT_EQ(keys.Item(1)->Key, "IDNew");
    EXPECT_THROW(keys.Add("IDNew"), RuntimeError);
    // A lookup by a key that is absent gives nullptr rather than throwing.
    EXPECT_EQ(keys.Item("ID5"), nullptr);
}

// A column number and its exact column name reach the same field. The member name s1Grupo is not a
// column and reads as an empty Variant, as does column 11.
TEST(CatalogueKeys, ValueByNumberAndName) {
    test::TestDatabase db;
    transport::SetEngine(&db.engine());
    clsClaveProdServ e;
    e.s1Grupo = "Productos";
    e.Clave = 10101501;
    struct Case { Variant col; Variant expected; };
    const Case reads[] = {
        {Variant(2), Variant("Productos")}, {Variant("1Grupo"), Variant("Productos")},
        {Variant("s1Grupo"), Variant()},  {Variant(6), Variant(int32_t(10101501))},
        {Variant("ClaveCompleta"), Variant(QString())},  // empty text, not Null
        {Variant("Descripcion"), Variant::Null()}, {Variant(11), Variant()},
    };
    for (const Case& c : reads) EXPECT_EQ(e.Value(c.col), c.expected) << c.col.text().toStdString();
    // Null on the path code stores "0", while Null on Descripcion reads back as Null.
    e.SetValue("ClaveCompleta", Variant::Null());
    EXPECT_EQ(e.ClaveCompleta, "0");
    e.SetValue(Variant(10), Variant("0110"));
    EXPECT_EQ(e.ClaveCompleta, "0110");
    e.Descripcion = "x";
    e.SetValue("Descripcion", Variant::Null());
    EXPECT_EQ(e.Value("Descripcion"), Variant::Null());
    // A write to a name that is no column changes nothing.
    e.SetValue("s1Grupo", Variant("otro"));
    EXPECT_EQ(e.s1Grupo, "Productos");
    clsClaveUnidad u;
    u.SetValue("Simbolo", Variant("kg"));
    EXPECT_EQ(u.Value(Variant(5)), Variant("kg"));
    EXPECT_EQ(u.Value("Marked"), Variant());
    // This test installed its own engine without the fixture, so it clears the engine itself.
    transport::SetEngine(nullptr);
}

TEST_F(Catalogues, ProductKeysAllOrFavourites) {
    Tree();
    // Favourites: ours (a deleted key and a class, the class twice) and another company's.
    Exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (2, 'Otra')");
    // In the expected favourites list, 4 and 7 appear once each. ID2 is left out because its flag
    // is 0, and ID3 is left out because only company 2 marks it.
    Exec("INSERT INTO orgClaveProdServFavorite (ClaveProdServID, IsFavorite, BusinessEntityID) VALUES "
         "(7, -1, 1), (4, -1, 1), (4, 1, 1), (3, -1, 2), (5, -1, 2), (2, 0, 1)");
    struct Case { bool all; QStringList expected; };
    const Case cases[] = {
        {true, {"ID1", "ID2", "ID3", "ID6", "ID5"}},   // every level in use, by level and key
        {false, {"ID4", "ID6", "ID5", "ID7"}},         // keys in use plus our favourites, each once
    };
    for (const Case& c : cases) {
        clsClaveProdServs keys;
        ASSERT_TRUE(keys.Load(c.all));
        EXPECT_EQ(Keys(keys), c.expected) << c.all;
    }
    // Neither load showed a message box.
    EXPECT_TRUE(Boxes::Shown().isEmpty());

    clsClaveProdServs keys;
    ASSERT_TRUE(keys.Load(true));
    auto gatos = keys.Item("ID6");
    EXPECT_EQ(gatos->Clave, 10101501);
    EXPECT_EQ(gatos->ParentID, 4);
    EXPECT_EQ(keys.Item("ID1")->ParentID, 0);  // a group has no parent
    EXPECT_EQ(gatos->ClaveCompleta, "0110101501");
    EXPECT_FALSE(keys.Load(true));  // loading again without Clear stops at the first key
    // The failed reload reports through a box titled with the collection and method.
    EXPECT_EQ(Boxes::Last().title, "ClaveProdServs.Load");

    // Without favourites of its own the company sees every level.
    Exec("DELETE FROM orgClaveProdServFavorite WHERE BusinessEntityID=1");
    clsClaveProdServs plain;
    ASSERT_TRUE(plain.Load(false));
    EXPECT_EQ(Keys(plain), cases[0].expected);
}

// Path codes are rebuilt only when some row lacks one. A wrong code alone survives a load, but
// once codes are NULL, every row's code is rewritten from the tree, including row 6's 'XX' and the
// deleted rows 4 and 7.
TEST_F(Catalogues, MissingPathCodesAreRebuilt) {
    Tree();
    Exec("UPDATE engRefClaveProdServ SET ClaveCompleta='XX' WHERE ID=6");  // nothing is missing: left alone
    clsClaveProdServs keys;
    ASSERT_TRUE(keys.Load(true));
    EXPECT_EQ(Scalar("SELECT ClaveCompleta FROM engRefClaveProdServ WHERE ID=6").text(), "XX");

    Exec("UPDATE engRefClaveProdServ SET ClaveCompleta=NULL WHERE ID IN (1, 3)");
    // A temporary collection is enough here, because the check reads the table, not the loaded
    // list.
    ASSERT_TRUE(clsClaveProdServs().Load(true));
    const QStringList expected{"01", "0110", "011010", "01101015", "0110101502", "0110101501", "0110101503"};
    QStringList stored;
    RecordsetPtr rs = db.dl().GetRecordset("SELECT ClaveCompleta FROM engRefClaveProdServ ORDER BY ID");
    for (; !rs->Eof(); rs->MoveNext()) stored << rs->Value("ClaveCompleta").text();
    EXPECT_EQ(stored, expected);
}

// Load orders units by name (Caja, Kilogramo, Pieza), leaves out the deleted one and reads a NULL
// description as empty text.
TEST_F(Catalogues, UnitsLoadByNameAndEntriesSaveLoadDelete) {
    Exec("DELETE FROM engRefClaveUnidad");  // four units of its own instead of the shipped catalogue
    Exec("INSERT INTO engRefClaveUnidad (ID, Clave, Nombre, Descripcion, Simbolo, DeletedOn) VALUES "
         "(1, 'KGM', 'Kilogramo', 'Masa', 'kg', NULL), (2, 'H87', 'Pieza', NULL, NULL, NULL),"
         "(3, 'XBX', 'Caja', 'Empaque', NULL, NULL), (4, 'ZZZ', 'Antigua', NULL, NULL, '2020-01-01')");
    clsClaveUnidades units;
    units.Load();
    QStringList got;
    for (const auto& u : units) got << u->Key + ":" + u->Clave + ":" + u->Descripcion;
    EXPECT_EQ(got, QStringList({"ID3:XBX:Empaque", "ID1:KGM:Masa", "ID2:H87:"}));
    EXPECT_EQ(units.Item("ID1")->Simbolo, "kg");
    EXPECT_THROW(units.Load(), RuntimeError);  // keys already there

    clsClaveUnidad fresh;
    fresh.Clave = "MTR";
    fresh.Nombre = "Metro";
    fresh.Save();
    ASSERT_GT(fresh.ID, 0);
    // A description never set is stored as NULL.
    EXPECT_TRUE(Scalar("SELECT Descripcion FROM engRefClaveUnidad WHERE ID=?", {Variant(fresh.ID)}).isNull());
    fresh.Nombre = "Metro lineal";
    fresh.Save();
    // Four seeded rows plus one shows that the second save updated the new row in place.
    EXPECT_EQ(Count("engRefClaveUnidad"), 5);
    clsClaveUnidad reread;
    reread.ID = fresh.ID;
    reread.Load();
    EXPECT_EQ(reread.Nombre, "Metro lineal");
    reread.Delete();
    EXPECT_EQ(Count("engRefClaveUnidad", "ID=?", {Variant(fresh.ID)}), 0);
    EXPECT_THROW(reread.Save(), RuntimeError);  // its row is gone: nothing to update

    clsClaveProdServ key;
    key.Clave = 43211500;
    key.Nivel = 4;
    key.Descripcion = "Computadoras";
    key.Save();
    clsClaveProdServ back;
    back.ID = key.ID;
    back.Load();
    EXPECT_EQ(back.Clave, 43211500);
    EXPECT_EQ(back.Descripcion, "Computadoras");
    EXPECT_EQ(back.ClaveCompleta, "0");  // Null through Value
}
