/*
 * Tests a keyed collection of stored probe entities: how the literal key "IDNew" is turned into a
 * numbered key under each numbering rule, lookup by 1-based position or case-insensitive key,
 * field access by column number or exact name, and a save/load/remove round trip against a test
 * database table. The fixture installs the database engine and creates tProbe before each test,
 * then clears the engine. clsProbe's static table, key, parent and title functions, together with
 * its field list, are what the collection uses for storage and messages.
 */
#include <gtest/gtest.h>

#include "ModuleEngine.h"
#include "StoredCollection.h"
#include "TestDatabase.h"

using namespace corvane;
using namespace transport;

namespace {

// A small stored entity on a table of its own, to exercise the pattern.
struct clsProbe : StoredEntity<clsProbe> {
    QString Nombre;
    double Peso = 0;
    int16_t Piezas = 0;
    QDateTime Fecha = Variant::zeroDate();
    bool Activo = false;
    static QString Table() { return "tProbe"; }
    static QString KeyColumn() { return "ProbeID"; }
    static QString ParentColumn() { return "ParentID"; }
    static QString LoadTitle() { return "Probes.Load"; }
    static QString SaveTitle() { return "Probe.Save"; }
    // Built once as a function-local static. Entry order sets the 1-based column numbers that
    // Value accepts, so ID is 1, Nombre 2 and Peso 3, as ValueByNumberAndExactName relies on.
    static const Fields<clsProbe>& FieldList() {
        static const Fields<clsProbe> f = FieldsOf<clsProbe>()
                                              .Long("ID", &clsProbe::ID, NotStored)
                                              .Text("Nombre", &clsProbe::Nombre)
                                              .Dbl("Peso", &clsProbe::Peso)
                                              .Int("Piezas", &clsProbe::Piezas)
                                              .Date("Fecha", &clsProbe::Fecha)
                                              .Bool("Activo", &clsProbe::Activo);
        return f;
    }
};
using clsProbes = StoredCollection<clsProbe>;
using clsPlain = EntityCollection<clsProbe, Numbering::CallerKey>;
using clsVariant2 = EntityCollection<clsProbe, Numbering::Variant2>;

class CollectionTest : public ::testing::Test {
protected:
    // The engine must be set before any Save or Load. Each test gets a fresh db, so the table is
    // created anew every time.
    void SetUp() override {
        SetEngine(&db.engine());
        db.dl().ExecuteNonQuery("CREATE TABLE tProbe (ProbeID INTEGER PRIMARY KEY AUTOINCREMENT, ParentID INTEGER, "
                                "Nombre TEXT, Peso DOUBLE, Piezas SMALLINT, Fecha DATETIME, Activo BIT)");
    }
    // The engine belongs to db, which is destroyed with the fixture, so the pointer is cleared
    // rather than left dangling.
    void TearDown() override { SetEngine(nullptr); }
    test::TestDatabase db;
};

// Keys come back in iteration order, so one comparison checks both the keys and their order.
QStringList keysOf(const clsProbes& c) {
    QStringList k;
    for (const auto& i : c) k << i->Key;
    return k;
}

}  // namespace

// The cases fit this reading of the rules. Rule1 tries count+1 as a negative number and moves on
// while that key is taken: with three items it tries -4, so "ID-3" gives ID-4 and "ID-4" gives
// ID-5. Variant2 starts from -1, so "ID4" gives ID-1.
TEST(KeyedCollection, NumberingRules) {
    struct Case { const char* name; QStringList existing; Numbering rule; QString expected; };
    const Case cases[] = {
        {"empty, rule 1", {}, Numbering::Rule1, "ID-1"},
        {"ID5 ID7 ID-3, rule 1", {"ID5", "ID7", "ID-3"}, Numbering::Rule1, "ID-4"},
        {"ID5 ID7 ID-4, rule 1", {"ID5", "ID7", "ID-4"}, Numbering::Rule1, "ID-5"},
        {"ID-1 ID-2, variant 2", {"ID-1", "ID-2"}, Numbering::Variant2, "ID-3"},
        {"ID4, variant 2", {"ID4"}, Numbering::Variant2, "ID-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString key = "IDNew";
        // clsProbes represents Rule1 here. Every other rule is routed to clsVariant2.
        if (c.rule == Numbering::Rule1) {
            clsProbes list;
            for (const QString& k : c.existing) list.Add(k);
            auto item = list.Add(key);
            EXPECT_EQ(key, c.expected);  // written back to the caller
            EXPECT_EQ(item->Key, c.expected);
            // mid(2) drops "ID", so "ID-4" must yield the integer identifier -4.
            EXPECT_EQ(item->ID, c.expected.mid(2).toInt());
        } else {
            clsVariant2 list;
            for (const QString& k : c.existing) list.Add(k);
            auto item = list.Add(key);
            EXPECT_EQ(key, c.expected);
            EXPECT_EQ(item->ID, 0);  // variant 2 leaves the identifier alone
        }
    }
}

TEST(KeyedCollection, KeysPositionsAndErrors) {
    clsProbes list;
    QString k1 = "IDNew", k2 = "IDNew";
    list.Add(k1);
    list.Add(k2);
    list.Remove("id-1");  // keys compare without regard to case
    QString k3 = "IDNew";
    list.Add(k3);
    EXPECT_EQ(k3, "ID-3");  // -2 is taken, so the search goes on
    EXPECT_EQ(list.Item(1)->Key, "ID-2");
    EXPECT_EQ(list.Item(2)->Key, "ID-3");
    // Positions are 1-based. Out-of-range positions and unknown keys return nullptr instead of
    // throwing.
    EXPECT_EQ(list.Item(0), nullptr);
    EXPECT_EQ(list.Item(3), nullptr);
    EXPECT_EQ(list.Item("ID99"), nullptr);
    EXPECT_EQ(list.Item(Variant("id-3")), list.Item(2));
    // A duplicate key throws and leaves the collection unchanged. Removing by an unknown key or a
    // bad position throws as well.
    EXPECT_THROW(list.Add("ID-2"), RuntimeError);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.Remove("ID99"), RuntimeError);
    EXPECT_THROW(list.Remove(5), RuntimeError);
    QString lower = "idnew";  // only "IDNew" exactly asks for a number
    list.Add(lower);
    EXPECT_EQ(lower, "idnew");

    // With CallerKey the collection numbers nothing, so "IDNew" is kept literally.
    clsPlain plain;
    QString asIs = "IDNew";
    plain.Add(asIs);
    EXPECT_EQ(plain.Item(1)->Key, "IDNew");
}

TEST(KeyedCollection, ValueByNumberAndExactName) {
    clsProbe p;
    p.Nombre = "";
    p.Peso = 2.5;
    struct Case { Variant col; Variant expected; };
    // An unknown name or column number gives an empty Variant, which is distinct from Null.
    const Case reads[] = {
        {Variant(2), Variant::Null()},          // empty text reads as Null
        {Variant("Peso"), Variant(2.5)},
        {Variant("peso"), Variant()},           // names match exactly
        {Variant(3), Variant(2.5)},
        {Variant("Nada"), Variant()},
        {Variant(99), Variant()},
    };
    for (const Case& c : reads) EXPECT_EQ(p.Value(c.col), c.expected) << c.col.text().toStdString();
    // This test has no fixture, so SetValue is checked with no engine installed.
    SetEngine(nullptr);
    p.SetValue(Variant("Piezas"), Variant::Null());
    EXPECT_EQ(p.Piezas, 0);  // Null into a number stores 0
    p.SetValue(Variant("Nombre"), Variant(12));
    EXPECT_EQ(p.Nombre, "12");
    p.SetValue(Variant("Nada"), Variant("x"));  // unknown column: nothing happens
    // Text that cannot be parsed as a number throws instead of storing 0.
    EXPECT_THROW(p.SetValue(Variant("Peso"), Variant("abc")), RuntimeError);
}

TEST_F(CollectionTest, SaveLoadUpdateAndRemovedPlaceholders) {
    clsProbes list;
    auto a = list.Add(QStringLiteral("IDNew"));
    // The apostrophe checks that text survives the write and read back unchanged.
    a->Nombre = "O'Higgins";
    a->Peso = 1.25;
    a->Activo = true;
    a->Fecha = corvane::CivilDateTime(QDate(2022, 3, 4), QTime(5, 6, 7));
    auto b = list.Add(QStringLiteral("IDNew"));
    int32_t parent = 7;
    // The first Save inserts both rows. Items keep their negative keys but take positive stored
    // identifiers.
    ASSERT_TRUE(list.Save(parent));
    EXPECT_EQ(a->Key, "ID-1");  // keeps its key ...
    EXPECT_GT(a->ID, 0);        // ... with its stored identifier
    const int32_t firstId = a->ID;
    a->Peso = 3;
    ASSERT_TRUE(list.Save(parent));
    EXPECT_EQ(a->ID, firstId);  // a second save updates the same row
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT COUNT(*) FROM tProbe").toLong(), 2);
    EXPECT_TRUE(db.dl().ExecuteScalar("SELECT Nombre FROM tProbe WHERE ProbeID=?", {Variant(b->ID)}).isNull());
    EXPECT_TRUE(db.dl().ExecuteScalar("SELECT Fecha FROM tProbe WHERE ProbeID=?", {Variant(b->ID)}).isNull());

    clsProbes loaded;
    ASSERT_TRUE(loaded.Load(parent));
    // Loaded items are keyed "ID" plus their stored identifier, in the order the rows are read.
    EXPECT_EQ(keysOf(loaded), QStringList({"ID" + QString::number(a->ID), "ID" + QString::number(b->ID)}));
    auto la = loaded.Item(1);
    EXPECT_EQ(la->Nombre, "O'Higgins");
    EXPECT_EQ(la->Peso, 3);
    EXPECT_TRUE(la->Activo);
    EXPECT_EQ(la->Fecha, a->Fecha);
    EXPECT_EQ(loaded.Item(2)->Fecha, Variant::zeroDate());

    // Removing a stored item leaves a placeholder; a new one leaves nothing.
    std::shared_ptr<clsProbes> removed;
    auto c = loaded.Add(QStringLiteral("IDNew"));
    // c was never saved, so no companion is created. Removing la creates one that holds a
    // placeholder with la's ID and key.
    RemoveInEditor(loaded, removed, c->Key);
    EXPECT_FALSE(removed);
    RemoveInEditor(loaded, removed, la->Key);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->Count(), 1);
    EXPECT_EQ(removed->Item(1)->ID, la->ID);
    EXPECT_EQ(removed->Item(1)->Key, la->Key);
    // Deletes la's row, leaving b's, so the count drops from 2 to 1.
    removed->DeleteRemoved();
    removed->DeleteRemoved();  // the companion is not emptied; the second run finds nothing
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT COUNT(*) FROM tProbe").toLong(), 1);
}

TEST_F(CollectionTest, LoadWithDuplicateKeyShowsItsBoxAndKeepsWhatItRead) {
    // Row 2 collides with the pre-added key "ID2". Row 1 is read first and row 2 then fails.
    db.dl().ExecuteNonQuery("INSERT INTO tProbe (ProbeID, ParentID, Nombre) VALUES (1, 3, 'a'), (2, 3, 'b')");
    clsProbes list;
    list.Add("ID2");
    int32_t parent = 3;
    // Clears earlier boxes so that Last reflects only this Load.
    Boxes::Reset();
    EXPECT_FALSE(list.Load(parent));
    EXPECT_EQ(Boxes::Last().title, "Probes.Load");
    EXPECT_EQ(list.Count(), 2);  // ID2 (ours) and ID1 read before the failure
}

TEST_F(CollectionTest, CloneToNewItemsRenumbersAndSharesSubObjects) {
    clsProbes list;
    list.Add("ID10")->ID = 10;
    list.Add("ID11")->ID = 11;
    list.Item(1)->Nombre = "uno";
    list.Item(2)->Nombre = "dos";
    // Each item is replaced by a copy under a new Rule1 key. The originals are still present while
    // the copies are numbered: with 2 items the first copy gets -3, and with 3 items the next gets
    // -4. The ID follows the key.
    CloneToNewItems(list, [](const clsProbe& from, clsProbe& to) { to.Nombre = from.Nombre; });
    EXPECT_EQ(keysOf(list), QStringList({"ID-3", "ID-4"}));
    EXPECT_EQ(list.Item(1)->Nombre, "uno");
    EXPECT_EQ(list.Item(2)->ID, -4);
}
