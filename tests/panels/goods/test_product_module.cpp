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

// Each box stores what the CFDI will say of it: texts without the blanks the SAT's types
// collapse (the key is the concept's NoIdentificacion), a currency the host lists and a
// hazard mark of Sí or No, written as a goods line writes it; a value outside that is refused
// naming the box, and nothing is stored.
TEST_F(ProductModule, EachBoxStoresWhatItFeeds) {
    struct Case {
        const char* box;
        const char* typed;
        const char* stored;   // nullptr: refused
        const char* refusal = "";
    };
    const Case cases[] = {
        {"ProductKey", " FLETE-01 ", "FLETE-01"},
        {"ClaveProdServ", " 78101800 ", "78101800"},
        {"ProductName", "Flete  de\tcarga ", "Flete de carga"},
        // The unit is the concept's Unidad: 20 characters at most, without blanks at its ends;
        // the name its Descripcion, without the SAT's separator.
        {"Unit", "  Caja  ", "Caja"},
        {"Unit", "Servicio de transporte terrestre", nullptr,
         "«Unidad» admite hasta 20 caracteres y «Servicio de transporte terrestre» tiene 32. Acórtelo."},
        {"ProductName", "Flete | carga", nullptr,
         "El valor «Flete | carga» de «Nombre» no tiene la forma que pide el SAT: se espera de 1 a 1000 caracteres, sin «|»."},
        {"CurrencyID", "1.5", nullptr, "El valor «1.5» de «Moneda (ID)» debe ser un número entero."},
        {"CurrencyID", "9999", nullptr, "«Moneda (ID)»: no hay una moneda con el ID 9999."},
        {"MaterialPeligroso", "2", nullptr, "«Material peligroso (Sí o No)» toma Sí o No; la capturada es «2»."},
        {"MaterialPeligroso", "Peligroso", nullptr,
         "«Material peligroso (Sí o No)» toma Sí o No; la capturada es «Peligroso»."},
        {"MaterialPeligroso", " si ", "Sí"},
        {"MaterialPeligroso", "NO", "No"},
        {"MaterialPeligroso", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " «" + c.typed + "»");
        frmProducto f(db.engine(), 2);
        f.Field(c.box)->setText(QString::fromUtf8(c.typed));
        corvane::Boxes::Reset();
        const QString before = db.dl().Dlookup(c.box, "orgProduct", "ProductID=2").text();
        EXPECT_EQ(f.Store(), c.stored != nullptr);
        const QString now = db.dl().Dlookup(c.box, "orgProduct", "ProductID=2").text();
        if (c.stored) {
            EXPECT_EQ(now, QString::fromUtf8(c.stored));
        } else {
            EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(now, before);
        }
    }
    // A product the waybills marked "Sí" shows the mark, and saves as it is.
    sql("UPDATE orgProduct SET MaterialPeligroso='Sí', RowVersion=RowVersion+1 WHERE ProductID=2");
    frmProducto marked(db.engine(), 2);
    EXPECT_EQ(marked.Field("MaterialPeligroso")->text(), QString::fromUtf8("Sí"));
    EXPECT_TRUE(marked.Store());
}

// A product keeps its type as the host keeps it: goods (10), as the program's own new products
// are, or a service (4), the kind a document line without a product key looks for by its
// name. A new product is goods until the clerk says otherwise; a stored type, or none, stays
// as it is through a save that leaves "Tipo" as shown.
TEST_F(ProductModule, TheProductsTypeIsKeptAsChosen) {
    const auto stored = [&](int32_t id) { return db.dl().Dlookup("ProductTypeID", "orgProduct", "ProductID=?", {Variant(id)}); };
    frmProducto goods(db.engine(), 0);
    goods.Field("ProductName")->setText("Tarima");
    EXPECT_EQ(goods.cboTipo->currentText(), "Producto");
    ASSERT_TRUE(goods.Store());
    EXPECT_EQ(stored(goods.ProductID), Variant(int32_t(10)));

    frmProducto service(db.engine(), 0);
    service.Field("ProductName")->setText("Flete terrestre");
    service.cboTipo->setCurrentIndex(service.cboTipo->findText("Servicio"));
    ASSERT_TRUE(service.Store());
    EXPECT_EQ(stored(service.ProductID), Variant(int32_t(4)));
    frmProducto again(db.engine(), service.ProductID);
    EXPECT_EQ(again.cboTipo->currentText(), "Servicio");
    again.cboTipo->setCurrentIndex(again.cboTipo->findText("Producto"));
    ASSERT_TRUE(again.Store());
    EXPECT_EQ(stored(service.ProductID), Variant(int32_t(10)));

    const struct {
        Variant type;
        const char* shown;
    } kept[] = {{Variant::Null(), ""}, {Variant(int32_t(7)), "7"}};
    for (const auto& k : kept) {
        SCOPED_TRACE(k.shown);
        sql("UPDATE orgProduct SET ProductTypeID=?, RowVersion=RowVersion+1 WHERE ProductID=2", {k.type});
        frmProducto f(db.engine(), 2);
        EXPECT_EQ(f.cboTipo->currentText(), k.shown);
        f.Field("ProductName")->setText("Cemento gris");
        ASSERT_TRUE(f.Store());
        EXPECT_EQ(stored(2), k.type);
    }
}
