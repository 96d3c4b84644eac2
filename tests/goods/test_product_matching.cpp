#include "GoodsFixture.h"
#include "clsMercancias.h"

using namespace corvane;
using namespace transport;

namespace {

class ProductMatching : public GoodsFixture {
protected:
    int32_t AddProduct(const QString& key, const QString& name, bool deleted = false) {
        Exec("INSERT INTO orgProduct (ProductKey, ProductName, DeletedOn) VALUES (?, ?, ?)",
             {key.isNull() ? Variant::Null() : Variant(key), Variant(name),
              deleted ? Variant("2022-01-01 00:00:00") : Variant::Null()});
        return Scalar("SELECT MAX(ProductID) FROM orgProduct").toLong();
    }
    Variant Product(int32_t id, const QString& column) {
        return Scalar("SELECT " + column + " FROM orgProduct WHERE ProductID=?", {Variant(id)});
    }
};

}  // namespace

TEST_F(ProductMatching, WhichProductALineIsTiedTo) {
    const int32_t byKey = AddProduct("TAR-1", "Tarima");
    const int32_t otherKey = AddProduct("OTRA", "Caja de cartón");
    const int32_t noKey = AddProduct(QString(), "Tubo 1/2' acero");
    const int32_t unnamed = AddProduct("SIN-NOMBRE", "");
    AddProduct("BORRADO", "Borrado", true);
    const int32_t missing = 4242;
    const int32_t created = -1;  // expected: a product inserted for the line
    Exec("INSERT INTO orgProduct (ProductName, ClaveProdServ, ClaveUnidad) VALUES ('Varilla', '30102200', 'KGM')");
    const int32_t varilla = Scalar("SELECT MAX(ProductID) FROM orgProduct").toLong();
    struct Case {
        const char* what;
        int32_t productId;
        QString key;
        QString descripcion;
        int32_t expected;
        QString bienesTransp = QString(), claveUnidad = QString();
    };
    const Case cases[] = {
        {"found by key", 0, "TAR-1", "cualquier cosa", byKey},
        {"key unknown, found by name with its own key", 0, "NUEVA", "Caja de cartón", otherKey},
        {"key unknown, name with a quote", 0, "TUBO'1", "Tubo 1/2' acero", noKey},
        {"key unknown and no description: no product without a name is taken", 0, "X-1", "", created},
        {"no key: never looked up, even by name", 0, "", "Tarima", created},
        {"deleted products are not found", 0, "BORRADO", "Borrado", created},
        {"negative identifier: a new product", -5, "TAR-1", "Tarima", created},
        {"identifier of a product that is gone: kept", missing, "TAR-1", "Tarima", missing},
        // Goods imported again are the product made for them before.
        {"no key: the product of the same SAT key, name and unit", 0, "", "Varilla", varilla, "30102200", "KGM"},
        {"no key: the same name under another unit", 0, "", "Varilla", created, "30102200", "H87"},
        {"no key: the same name under another SAT key", 0, "", "Varilla", created, "30102201", "KGM"},
    };
    int32_t t = NewTransport();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = Count("orgProduct");
        clsMercancias goods;
        auto m = goods.Add(QStringLiteral("IDNew"));
        m->ProductID = c.productId;
        m->ProductKey = c.key;
        m->Descripcion = c.descripcion;
        m->BienesTransp = c.bienesTransp;
        m->ClaveUnidad = c.claveUnidad;
        ASSERT_TRUE(goods.Save(t));
        EXPECT_EQ(Boxes::Shown().size(), 0);
        if (c.expected == created) {
            EXPECT_EQ(Count("orgProduct"), before + 1);
            EXPECT_EQ(m->ProductID, Scalar("SELECT MAX(ProductID) FROM orgProduct").toLong());
        } else {
            EXPECT_EQ(Count("orgProduct"), before);
            EXPECT_EQ(m->ProductID, c.expected);
        }
        EXPECT_EQ(Scalar("SELECT ProductID FROM docTransportMercancia WHERE TransportMercanciaID=?", {Variant(m->ID)}),
                  Variant(m->ProductID));
        EXPECT_EQ(Scalar("SELECT Productkey FROM docTransportMercancia WHERE TransportMercanciaID=?", {Variant(m->ID)}).text(), c.key);
    }
    EXPECT_EQ(Product(noKey, "ProductKey").text(), "TUBO'1");   // a product without key takes the line's
    EXPECT_EQ(Product(otherKey, "ProductKey").text(), "OTRA");  // one with a key keeps it
    EXPECT_EQ(Product(unnamed, "ProductKey").text(), "SIN-NOMBRE");
    EXPECT_EQ(Product(unnamed, "MaterialPeligroso"), Variant::Null());  // never touched
}

TEST_F(ProductMatching, NewProductAndWhatAFoundOneTakesFromTheLine) {
    int32_t t = NewTransport();
    clsMercancias goods;
    auto first = goods.Add(QStringLiteral("IDNew"));
    first->ProductKey = "CAJA-9";
    first->Descripcion = "Caja";
    first->BienesTransp = "01010101";
    first->ClaveUnidad = "H87";
    first->Cantidad = 4;
    first->PesoEnKg = 10;
    first->DimensionAnchura = 30;
    auto second = goods.Add(QStringLiteral("IDNew"));  // the same key in the same save
    second->ProductKey = "CAJA-9";
    second->Descripcion = "Caja grande";
    second->Cantidad = 0;
    second->PesoEnKg = 7;
    second->DimensionAnchura = 50;
    second->DimensionAltura = 20;
    second->Embalaje = "";
    ASSERT_TRUE(goods.Save(t));
    ASSERT_EQ(first->ProductID, second->ProductID);
    const int32_t p = first->ProductID;
    EXPECT_EQ(Count("orgProduct"), 1);
    struct Column { const char* name; Variant expected; };
    const Column columns[] = {
        {"ProductTypeID", Variant(int32_t(10))},
        {"ProductName", Variant("Caja")},
        {"ClaveProdServ", Variant("01010101")},  // a zero-padded key stays text
        {"TaxTypeID", Variant(int32_t(5))},
        {"TaxPerc", Variant(0.16)},
        {"ProductWidth", Variant(30.0)},    // already set: kept
        {"ProductHeight", Variant(20.0)},   // was 0: taken from the line
        {"ProductLength", Variant(0.0)},    // the line has none either
        {"ProductWeight", Variant(7.0)},    // no quantity: the whole weight
        {"MaterialPeligroso", Variant("No")},
        {"Embalaje", Variant::Null()},
        {"CreatedBy", Variant(int32_t(1))},
    };
    for (const Column& c : columns) EXPECT_EQ(Product(p, c.name), c.expected) << c.name;
    EXPECT_EQ(Product(p, "CreatedOn").toDate().date(), QDate::currentDate());

    // A later save hands the found product what the line states anew (its hazard mark and
    // packaging, changed as the goods dialog changes them); a new quantity alone states no new
    // weight.
    second->Cantidad = 2;
    second->MaterialPeligroso = "Sí";
    second->Embalaje = "4G";
    second->MarcaDada = true;
    ASSERT_TRUE(goods.Save(t));
    EXPECT_EQ(Count("orgProduct"), 1);
    EXPECT_EQ(Product(p, "ProductWeight"), Variant(7.0));
    EXPECT_EQ(Product(p, "MaterialPeligroso"), Variant("Sí"));
    EXPECT_EQ(Product(p, "Embalaje"), Variant("4G"));
}

TEST_F(ProductMatching, LinesWithoutKeyGetAProductEach) {
    int32_t t = NewTransport();
    clsMercancias goods;
    for (int i = 0; i < 2; ++i) goods.Add(QStringLiteral("IDNew"))->Descripcion = "Sin clave";
    auto blank = goods.Add(QStringLiteral("IDNew"));
    ASSERT_TRUE(goods.Save(t));
    EXPECT_EQ(Count("orgProduct"), 3);
    EXPECT_NE(goods.Item(1)->ProductID, goods.Item(2)->ProductID);
    EXPECT_TRUE(Product(blank->ProductID, "ProductKey").isNull());
    EXPECT_EQ(Product(blank->ProductID, "ProductName"), Variant(""));
    EXPECT_TRUE(Scalar("SELECT Descripcion FROM docTransportMercancia WHERE TransportMercanciaID=?", {Variant(blank->ID)}).isNull());
}

// A waybill's save writes into its lines' products only what the lines state anew: a line
// without a weight, or whose weight was worked out rather than stated, leaves the product's
// weight, a line without a hazard mark its mark, and a save that changes nothing leaves the
// product's row and version as they were (a "Productos" window open on it can still save).
TEST_F(ProductMatching, AProductTakesOnlyWhatALineChanges) {
    corvane::test::FixtureSql(db.dl(), "INSERT INTO orgProduct (ProductKey, ProductName, ProductWeight) VALUES ('VACA', 'Vacas', 200)");
    const int32_t p = Scalar("SELECT MAX(ProductID) FROM orgProduct").toLong();
    const auto version = [&] { return Product(p, "RowVersion").toLong(); };
    int32_t t = NewTransport();
    clsMercancias goods;
    auto line = goods.Add(QStringLiteral("IDNew"));
    line->ProductKey = "VACA";
    line->Descripcion = "Vacas";
    line->Cantidad = 10;
    struct Step {
        const char* what;
        double pesoEnKg;
        bool stated;    // the weight was stated anew (typed, or a new line's)
        double weight;  // the product's, after the save
        bool moves;     // whether the save moves the product's version
    };
    const Step steps[] = {
        {"a first save of a line that states no weight nor mark leaves the product", 0, true, 200, false},
        {"a line without a weight leaves the product's", 0, false, 200, false},
        {"a weight worked out, not stated, leaves the product's", 500, false, 200, false},
        {"a weight stated gives its unit weight", 2355.2, true, 235.52, true},
        {"the same weight again changes nothing", 2355.2, true, 235.52, false},
        {"then a line without a weight again", 0, true, 235.52, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const qint64 before = version();
        line->PesoEnKg = s.pesoEnKg;
        line->PesoDado = s.stated;
        ASSERT_TRUE(goods.Save(t));
        EXPECT_EQ(line->ProductID, p);
        EXPECT_DOUBLE_EQ(Product(p, "ProductWeight").toDouble(), s.weight);
        EXPECT_EQ(version(), before + (s.moves ? 1 : 0));
    }
}

// The unit weight a line was worked out from stays the product's: the line's weight is the
// quantity times it at the SAT's three decimals, and that weight over the quantity is another,
// lighter, unit weight. A new one is written, worked out in decimal, only when the line's
// weight says otherwise.
TEST_F(ProductMatching, AStoredUnitWeightThatGivesTheLinesWeightStays) {
    const struct {
        double stored;    // the product's unit weight before the save; 0: none
        double quantity;
        double lineKg;    // the line's weight as the goods dialog or the grid worked it out
        double expected;  // the product's unit weight after the save
    } cases[] = {
        {0.123456789, 3, 0.370, 0.123456789},        // 0.370370367
        {0.123456789, 7, 0.864, 0.123456789},        // 0.864197523
        {0.0005, 1, 0.001, 0.0005},                  // half away from zero
        {1.000000001, 999, 999.000, 1.000000001},    // 999.000000999
        {0.123456789, 3, 0.5, 0.166666667},          // the clerk typed another weight
        {0.123456789, 3, 0.371, 0.123666667},        // a thousandth more
        {2.5, 0, 2.5, 2.5},                          // no quantity: the whole weight, as stored
        {0, 3, 0.370, 0.123333333},                  // none stored: the line's
    };
    int32_t t = NewTransport();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " x " << c.quantity << " = " << c.lineKg);
        const int32_t p = AddProduct(QString("PESO-%1").arg(++n), QString("Producto %1").arg(n));
        Exec("UPDATE orgProduct SET ProductWeight=?, RowVersion=RowVersion+1 WHERE ProductID=?",
             {c.stored > 0 ? Variant(c.stored) : Variant::Null(), Variant(p)});
        clsMercancias goods;
        auto m = goods.Add(QStringLiteral("IDNew"));
        m->ProductID = p;
        m->Descripcion = "Producto";
        m->Cantidad = c.quantity;
        m->PesoEnKg = c.lineKg;
        ASSERT_TRUE(goods.Save(t));
        EXPECT_EQ(Product(p, "ProductWeight").toDouble(), c.expected);  // exactly
    }
    // A product made for a line takes the line's weight over its quantity, in decimal.
    clsMercancias goods;
    auto m = goods.Add(QStringLiteral("IDNew"));
    m->ProductKey = "NUEVO-1";
    m->Descripcion = "Nuevo";
    m->Cantidad = 7;
    m->PesoEnKg = 0.864;
    ASSERT_TRUE(goods.Save(t));
    EXPECT_EQ(Product(m->ProductID, "ProductWeight").toDouble(), 0.123428571);
}

// A waybill's save hands the product the line's hazard mark in the one form written, "Sí" or
// "No"; a product whose mark says the same in another form ("1", "si") is left as it is, its
// version with it, so that a "Productos" window open on it can still save. A line that states
// no mark leaves the product's as stored.
// A product stored with a key of the SAT's lists in another letter case ("4g", kept so by an
// earlier "Productos") names the key a line states as its boxes read it ("4G"): the product's
// row, and its version, stay as they are; another key is written.
TEST_F(ProductMatching, AKeyStoredInAnotherCaseIsTheKeyALineStates) {
    const QString si = QString::fromUtf8("Sí");
    const struct {
        const char* storedKey;
        const char* storedPackaging;
        const char* lineKey;
        const char* linePackaging;
        bool written;
    } cases[] = {
        {"1005", "4g", "1005", "4G", false},
        {"1005", " 1a1 ", "1005", "1A1", false},
        {"1005", "4G", "1005", "1A1", true},
        {"1005", "4G", "1075", "4G", true},
    };
    int32_t t = NewTransport();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedPackaging << " / " << c.linePackaging);
        const int32_t p = AddProduct(QString("CLAVE-%1").arg(++n), QString("Clave %1").arg(n));
        Exec("UPDATE orgProduct SET MaterialPeligroso=?, CveMaterialPeligroso=?, Embalaje=?, RowVersion=RowVersion+1 "
             "WHERE ProductID=?",
             {Variant(si), Variant(c.storedKey), Variant(c.storedPackaging), Variant(p)});
        const Variant version = Product(p, "RowVersion");
        clsMercancias goods;
        auto m = goods.Add(QStringLiteral("IDNew"));
        m->ProductID = p;
        m->Descripcion = "Clave";
        m->MaterialPeligroso = si;
        m->CveMaterialPeligroso = c.lineKey;
        m->Embalaje = c.linePackaging;
        ASSERT_TRUE(goods.Save(t));
        EXPECT_EQ(Product(p, "RowVersion") != version, c.written);
        if (c.written) {
            EXPECT_EQ(Product(p, "CveMaterialPeligroso").text(), c.lineKey);
            EXPECT_EQ(Product(p, "Embalaje").text(), c.linePackaging);
        } else {
            EXPECT_EQ(Product(p, "Embalaje").text(), c.storedPackaging);
        }
    }
}

TEST_F(ProductMatching, TheLinesHazardMarkIsWrittenInOneFormAndASameMarkIsLeft) {
    const QString si = QString::fromUtf8("Sí");
    const struct {
        Variant stored;
        QString line;
        Variant after;
    } cases[] = {
        {Variant("1"), si, Variant("1")},     {Variant("si"), si, Variant("si")}, {Variant("0"), "No", Variant("0")},
        {Variant("0"), si, Variant(si)},      {Variant("1"), "No", Variant("No")}, {Variant::Null(), "", Variant::Null()},
        {Variant(si), "SI", Variant(si)},
        // No mark is "No", as the goods dialog shows it; a value no reading takes is mended.
        {Variant::Null(), "No", Variant::Null()}, {Variant(""), "No", Variant("")}, {Variant::Null(), si, Variant(si)},
        {Variant("x"), "No", Variant("No")},
    };
    int32_t t = NewTransport();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.text().toStdString() << " / " << c.line.toStdString());
        const int32_t p = AddProduct(QString("MARCA-%1").arg(++n), QString("Marca %1").arg(n));
        Exec("UPDATE orgProduct SET MaterialPeligroso=?, RowVersion=RowVersion+1 WHERE ProductID=?", {c.stored, Variant(p)});
        const Variant version = Product(p, "RowVersion");
        clsMercancias goods;
        auto m = goods.Add(QStringLiteral("IDNew"));
        m->ProductID = p;
        m->Descripcion = "Marca";
        m->MaterialPeligroso = c.line;
        ASSERT_TRUE(goods.Save(t));
        EXPECT_EQ(Product(p, "MaterialPeligroso"), c.after);
        EXPECT_EQ(Product(p, "RowVersion") == version, c.after == c.stored);
    }
}
