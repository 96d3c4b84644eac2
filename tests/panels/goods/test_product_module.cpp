// The host's product module of the stand-in host: the search and the window on one product.
#include "GoodsDialogFixture.h"
#include "ProductModule.h"

using namespace goodstest;
using corvane::frmBuscarProducto;
using corvane::frmProducto;

class ProductModule : public GoodsDialogTest {};

TEST_F(ProductModule, TheSearchFindsKeyOrNameWithTheTypedTextAsItIs) {
    sql("INSERT INTO orgProduct (ProductKey, ProductName) VALUES ('P-300', 'Tubo 50% acero'), "
        "('P-301', 'Tubo 500 cobre'), ('P_302', 'Llave de O''Brien')");
    frmBuscarProducto f(db.dl(), "P-1");
    const auto found = [&](const char* text) {
        f.txtBuscar->setText(QString::fromUtf8(text));
        QStringList keys;
        for (int i = 0; i < f.lv->topLevelItemCount(); ++i) keys << f.lv->topLevelItem(i)->text(0);
        return keys.join(",");
    };
    EXPECT_EQ(found("P-1"), "P-100");
    EXPECT_EQ(found("cemento"), "P-200");
    EXPECT_EQ(found("50%"), "P-300");
    EXPECT_EQ(found("P_3"), "P_302");
    EXPECT_EQ(found("O'Brien"), "P_302");
    EXPECT_EQ(found("' OR 1=1 --"), "");
    found("tubo");
    f.lv->setCurrentItem(f.lv->topLevelItem(0));  // "50%" sorts before "500"
    f.Confirm();
    EXPECT_EQ(f.Chosen, db.dl().ExecuteScalar("SELECT ProductID FROM orgProduct WHERE ProductKey='P-300'").toLong());
}

TEST_F(ProductModule, TheProductWindowStoresItsFieldsAndRefusesAWordForANumber) {
    frmProducto f(db.engine(), 2);
    EXPECT_EQ(f.Field("ProductName")->text(), "Cemento");
    EXPECT_EQ(f.Field("ProductWeight")->text(), "50");
    f.Field("ProductWeight")->setText("cincuenta");
    EXPECT_FALSE(f.Store());
    EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Validación"));
    f.Field("ProductWeight")->setText("48.5");
    f.Field("ProductName")->setText("Cemento gris");
    EXPECT_TRUE(f.Store());
    EXPECT_EQ(db.dl().Dlookup("ProductName", "orgProduct", "ProductID=2").text(), "Cemento gris");
    EXPECT_EQ(db.dl().Dlookup("ProductWeight", "orgProduct", "ProductID=2").toDouble(), 48.5);

    frmProducto fresh(db.engine(), 0);
    fresh.Field("ProductKey")->setText("P-900");
    EXPECT_TRUE(fresh.Store());
    EXPECT_GT(fresh.ProductID, 2);
    EXPECT_EQ(db.dl().Dlookup("ProductKey", "orgProduct", "ProductID=?", {Variant(fresh.ProductID)}).text(), "P-900");
}
