// Binding a document line to a host product: found by identifier, code or name, created,
// or copied from; outside texts bound.
#include "TransferFixture.h"

namespace transfer_test {

// Needs nothing beyond the shared transfer fixture.
class SetProduct : public TransferTest {};

TEST_F(SetProduct, FindsByIdentifierCodeOrNameAndCreatesOtherwise) {
    // The apostrophes in the code and the name test that lookups handle quotes in their text.
    const int32_t tube = product("T-1/2'", "Tubo 1/2' acero", 1);
    const int32_t service = product("", "Flete", 4);
    const int32_t onlyTen = product("", "Caja", 10);
    // Goods a former import made: no code, the SAT key and unit of the lines below.
    exec("INSERT INTO orgProduct (ProductTypeID, ProductName, Unit, CurrencyID, ClaveProdServ) "
         "VALUES (10, 'Varilla', 'Caja', 3, '01010101')");
    const int32_t varilla = lastId();
    struct Case {
        const char* name;
        int32_t productId;
        QString key, description;
        int32_t found;  // 0: a new product is created
    };
    // The first matching rule decides each case. A given identifier comes first, then the code,
    // then the name. With no code, the name is tried only for products other than type 10, and
    // type-10 goods also need the same SAT key and unit.
    const Case cases[] = {
        {"identifier given", tube, "OTRA", "Otra", tube},
        {"by code with an apostrophe", 0, "T-1/2'", "x", tube},
        {"code unknown, name of any type", 0, "NO-EXISTE", "Tubo 1/2' acero", tube},
        {"no code: a service product by name", 0, "", "Flete", service},
        {"no code: a product of type 10 is not found", 0, "", "Caja", 0},
        {"no code: the goods of the same SAT key, description and unit", 0, "", "Varilla", varilla},
        {"no code: the same description under another SAT key", 0, "", "Tubo 1/2' acero", 0},
        {"nothing matches", 0, "Z' OR '1'='1", "Nada' OR '1'='1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int products = count("orgProduct");
        // Every item carries unit "Caja", currency 3, SAT key "01010101" and length 4, so the only
        // things that vary are the identifier, the key and the description.
        clsDocumentItem item;
        item.ProductID = c.productId;
        item.ProductKey = c.key;
        item.Description = c.description;
        item.Unit = "Caja";
        item.CurrencyID = 3;
        item.ClaveProdServ = "01010101";
        item.DimensionLongitud = 4;
        // SetProduct returns true whether it finds a product or creates one.
        ASSERT_TRUE(item.SetProduct());
        if (c.found) {
            EXPECT_EQ(item.ProductID, c.found);
            EXPECT_EQ(count("orgProduct"), products);
        } else {
            // A created product is never the existing type-10 "Caja", even though it has the same
            // name.
            EXPECT_NE(item.ProductID, onlyTen);
            EXPECT_EQ(count("orgProduct"), products + 1);
            // A new product takes its name from the line's description and gets type 10. The line
            // gets tax type 5 at 16 % and keeps its own key, unit and length.
            EXPECT_EQ(scalar("SELECT ProductName FROM orgProduct WHERE ProductID=?", {Variant(item.ProductID)}).text(),
                      c.description);
            EXPECT_EQ(scalar("SELECT ProductTypeID FROM orgProduct WHERE ProductID=?", {Variant(item.ProductID)}).toLong(), 10);
            EXPECT_EQ(item.TaxTypeID, 5);
            EXPECT_DOUBLE_EQ(item.TaxPerc, 0.16);
            EXPECT_EQ(item.ProductKey, c.key);  // the line keeps its own data
            EXPECT_EQ(item.Unit, "Caja");
            EXPECT_DOUBLE_EQ(item.DimensionLongitud, 4);
        }
    }
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTexts().join('\n').toStdString();
}

TEST_F(SetProduct, CopiesTheProductsDataAndTheRatesOfItsTaxType) {
    const int32_t tube = product("T-1", "Tubo", 1, 2.5);
    // Tax type 9 has a 16 % VAT and a 4 % VAT retention, and both are copied onto the line as
    // TaxPerc and RetentionPerc.
    exec("INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc, Retencion_IVA) VALUES (9, 'Flete', 0.16, 0.04)");
    exec("UPDATE orgProduct SET TaxTypeID=9 WHERE ProductID=?", {Variant(tube)});
    clsDocumentItem item;
    item.ProductID = tube;
    item.Description = "Mi descripción";
    item.Quantity = 3;
    // Key, unit, tax, currency, SAT codes and dimensions are copied from the product. The line's
    // own description and quantity are kept.
    ASSERT_TRUE(item.SetProduct());
    EXPECT_EQ(item.ProductKey, "T-1");
    EXPECT_EQ(item.Unit, "Pieza");
    EXPECT_EQ(item.TaxTypeID, 9);
    EXPECT_DOUBLE_EQ(item.TaxPerc, 0.16);
    EXPECT_DOUBLE_EQ(item.RetentionPerc, 0.04);
    EXPECT_EQ(item.CurrencyID, 3);
    EXPECT_EQ(item.ClaveProdServ, "24101500");
    EXPECT_EQ(item.ClaveUnidad, "H87");
    EXPECT_DOUBLE_EQ(item.DimensionAnchura, 12.5);
    EXPECT_DOUBLE_EQ(item.DimensionAltura, 20);
    EXPECT_DOUBLE_EQ(item.DimensionLongitud, 30);
    EXPECT_EQ(item.Description, "Mi descripción");
    EXPECT_DOUBLE_EQ(item.Quantity, 3);

    // Again on the same line: copied again, no second product.
    const int products = count("orgProduct");
    // A second call on a line that is already bound copies the data again and creates no product.
    ASSERT_TRUE(item.SetProduct());
    EXPECT_EQ(count("orgProduct"), products);

    // A product that is not there leaves the line as it was.
    clsDocumentItem missing;
    missing.ProductID = 9999;
    missing.ProductKey = "X";
    // An identifier with no product still returns true and changes nothing on the line.
    ASSERT_TRUE(missing.SetProduct());
    EXPECT_EQ(missing.ProductID, 9999);
    EXPECT_EQ(missing.ProductKey, "X");
}

TEST_F(SetProduct, AFailureShowsItsBoxAndReportsIt) {
    // The trigger aborts every insert into orgProduct, so the product SetProduct tries to create
    // cannot be saved.
    exec("CREATE TRIGGER failProduct BEFORE INSERT ON orgProduct BEGIN SELECT RAISE(ABORT, 'sin productos'); END");
    clsDocumentItem item;
    item.Description = "Nuevo";
    // The failure returns false, leaves ProductID at 0 and shows one box titled "SetProduct".
    EXPECT_FALSE(item.SetProduct());
    EXPECT_EQ(item.ProductID, 0);
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "SetProduct");
}

}  // namespace transfer_test
