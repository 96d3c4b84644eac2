// The addenda model classes: the load queries, the keyed collection, Value and storage.
#include "MigrationFixture.h"
#include "clsAddendaItems.h"

namespace migration_test {
namespace {

// These fragments are joined to rebuild the exact text LoadQuery must return, spaces and
// parentheses included, so any change in spacing fails the comparison.
const QString kSelect = "SELECT engAddendaDefinicionItem.*";
const QString kFrom =
    " FROM engAddendaDefinicion INNER JOIN engAddendaDefinicionItem ON engAddendaDefinicion.AddendaDefinicionID = "
    "engAddendaDefinicionItem.AddendaDefinicionID";
const QString kFromCustomer =
    " FROM (engAddendaDefinicion INNER JOIN engAddendaDefinicionItem ON engAddendaDefinicion.AddendaDefinicionID = "
    "engAddendaDefinicionItem.AddendaDefinicionID) INNER JOIN orgCustomer ON engAddendaDefinicion.AddendaDefinicionID = "
    "orgCustomer.AddendaDefinicionID";
const QString kOrder = " ORDER BY engAddendaDefinicionItem.AddendaDefinicionID, engAddendaDefinicionItem.Orden;";
// Items of the given module type that are not existing fields, in a model that is neither deleted
// nor disabled.
QString active(int type) {
    return QString(" Where (((engAddendaDefinicionItem.CampoExistente) Is Null) And ((engAddendaDefinicionItem.ModuleTypeID) "
                   "= %1) And ((engAddendaDefinicion.DeletedOn) Is Null) And ((engAddendaDefinicion.Activado) <> 0))")
        .arg(type);
}
// The same filter as active(), limited to models of TipoModeloID 3.
QString modelType3(int type) {
    return QString(" Where (((engAddendaDefinicionItem.CampoExistente) Is Null) And ((engAddendaDefinicionItem.ModuleTypeID) "
                   "= %1) And ((engAddendaDefinicion.DeletedOn) Is Null) And ((engAddendaDefinicion.Activado) <> 0) And "
                   "((engAddendaDefinicion.TipoModeloID) = 3))")
        .arg(type);
}
// The customer part: enabled, undeleted models tied to an undeleted orgCustomer row of entity 70
// owned by 1. These match the ids the test passes to LoadQuery, and the double space before "And
// orgCustomer" belongs to the expected text.
QString customer(int type) {
    return QString(" Where engAddendaDefinicion.Activado<>0 AND engAddendaDefinicionItem.CampoExistente Is Null And "
                   "engAddendaDefinicionItem.ModuleTypeID = %1 And engAddendaDefinicion.DeletedOn Is Null  And "
                   "orgCustomer.DeletedOn is Null AND orgCustomer.BusinessEntityID = 70 And "
                   "orgCustomer.OwnedBusinessEntityID = 1")
        .arg(type);
}

// One expected query for one combination of module type, document type and recipient.
struct QueryCase {
    const char* name;
    int16_t moduleType, documentType, recipient;
    QString expected;
};

// The groups come straight from the cases. Module type 0 gives an empty query. Types 3, 5 and 6
// use the active filter whatever the document. Type 2 with document type 0, and type 4 with
// document type 9 or recipient 2, read only TipoModeloID 3 items of module type 2. Types 2 or 4
// with document type 5 or 44 and recipient 1 add a customer union. Types 1 and 7 union with the
// type 3 query for type 1 and have no ORDER BY.
TEST(AddendaLoadQuery, EachCaseJoinsItsPieces) {
    const QueryCase cases[] = {
        {"none for module type 0", 0, 5, 1, QString()},
        {"A: type 3", 3, 0, 0, kSelect + kFrom + active(3) + kOrder},
        {"A: type 5", 5, 5, 1, kSelect + kFrom + active(5) + kOrder},
        {"A: type 6", 6, 0, 0, kSelect + kFrom + active(6) + kOrder},
        {"B: type 2", 2, 0, 0, kSelect + kFrom + modelType3(2) + kOrder},
        {"B: type 4, document type 9", 4, 9, 1, kSelect + kFrom + modelType3(2) + kOrder},
        {"B: type 4, recipient 2", 4, 5, 2, kSelect + kFrom + modelType3(2) + kOrder},
        {"C: type 2, invoice", 2, 5, 1,
         kSelect + kFromCustomer + customer(2) + " UNION SELECT engAddendaDefinicionItem.*" + kFrom + modelType3(2) + kOrder},
        {"C: type 4, transfer", 4, 44, 1,
         kSelect + kFromCustomer + customer(4) + " UNION SELECT engAddendaDefinicionItem.*" + kFrom + modelType3(2) + kOrder},
        {"D: type 1", 1, 0, 0,
         kSelect + kFromCustomer + customer(1) + " UNION SELECT engAddendaDefinicionItem.*" + kFrom + modelType3(1)},
        {"D: type 7", 7, 5, 1,
         kSelect + kFromCustomer + customer(7) + " UNION SELECT engAddendaDefinicionItem.*" + kFrom + modelType3(1)},
    };
    // Arguments are the entity 70, the case's three values and the owner 1 that customer()
    // expects.
    for (const QueryCase& c : cases)
        EXPECT_EQ(clsAddendaItems::LoadQuery(70, c.moduleType, c.documentType, c.recipient, 1), c.expected) << c.name;
}

// The text "IDNew" is replaced, through the reference argument, by "ID-n" with the lowest n not in
// use. Removing "ID-1" frees it, so the next new item is "ID-1" again rather than "ID-3".
TEST(AddendaItems, IDNewTakesTheFirstFreeNumberFromMinusOne) {
    clsAddendaItems items;
    QString k1 = "IDNew", k2 = "IDNew", k3 = "IDNew";
    auto a = items.Add(k1);
    items.Add(k2);
    EXPECT_EQ(k1, "ID-1");
    EXPECT_EQ(k2, "ID-2");
    EXPECT_EQ(a->Key, "ID-1");
    // A new item has no definition id and no engine until the caller sets them.
    EXPECT_EQ(a->AddendaDefinicionItemID, 0);
    EXPECT_EQ(a->Corvane, nullptr);
    items.Remove("ID-1");
    items.Add(k3);
    EXPECT_EQ(k3, "ID-1");
    // "id-2" collides with the existing "ID-2", so the key comparison ignores case.
    EXPECT_THROW(items.Add("id-2"), corvane::RuntimeError);
    // Looking up a missing key or an out-of-range position returns nullptr instead of throwing.
    EXPECT_EQ(items.Item("absent"), nullptr);
    EXPECT_EQ(items.Item(9), nullptr);
}

// Builds a customer model with one module type 4 field and a general model of TipoModeloID 3 with
// one module type 2 field, so each load query reaches a known set of rows.
class AddendaStorage : public MigrationTest {
protected:
    // Two models: a customer's (type 4 fields) and a general one of TipoModeloID 3 (type 2).
    void SetUp() override {
        MigrationTest::SetUp();
        customerModel = addModel("Addenda cliente");
        // Turning the customer model into TipoModeloID 1 keeps it out of the type 3 query, so it
        // can only come in through the orgCustomer join.
        exec("UPDATE engAddendaDefinicion SET TipoModeloID=1 WHERE AddendaDefinicionID=?", {Variant(customerModel)});
        customerField = addField("NumeroProveedor", 4);
        // Entity 70 owned by 1 matches the ids Load uses. The orgCustomer row links that customer
        // to its model.
        exec("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (70, 'Cliente')");
        exec("INSERT INTO orgCustomer (BusinessEntityID, OwnedBusinessEntityID, AddendaDefinicionID) VALUES (70, 1, ?)",
             {Variant(customerModel)});
        generalModel = addModel("Addenda general");
        generalField = addField("OrdenCompra", 2);
        // The required flag and the length of 20 are read back later, after load and save.
        exec("UPDATE engAddendaDefinicionItem SET CampoObligatorio=-1, LongitudMax=20 WHERE AddendaDefinicionItemID=?",
             {Variant(generalField)});
        // Items that Load creates take this engine, as the later check on Item(1) shows.
        items.Corvane = &db.engine();
    }
    // Returns the definition ids in the collection's order, so the tests also check the order in
    // which rows were loaded.
    QList<int32_t> held() {
        QList<int32_t> ids;
        for (const auto& i : items) ids << i->AddendaDefinicionItemID;
        return ids;
    }
    int32_t customerModel = 0, customerField = 0, generalModel = 0, generalField = 0;
    clsAddendaItems items;
};

TEST_F(AddendaStorage, LoadOfAnInvoiceJoinsTheCustomerModel) {
    // Module type 4, document type 5 and recipient 1 give the customer union. The customer model
    // was added first, so it has the smaller id, and the union ordered by model and Orden puts its
    // field first.
    items.Load(70, 4, 5, 1);
    EXPECT_EQ(held(), (QList<int32_t>{customerField, generalField}));
    EXPECT_EQ(items.Item("ID" + QString::number(generalField))->Referencia, "OrdenCompra");
    EXPECT_TRUE(items.Item("ID" + QString::number(generalField))->CampoObligatorio);
    EXPECT_EQ(items.Item(1)->Corvane, &db.engine());

    // A second collection shows what one load adds and that nothing resets it between calls.
    clsAddendaItems other;
    other.Corvane = &db.engine();
    // Document type 9 falls to the type 3 query, so only the general field loads.
    other.Load(70, 4, 9, 1);
    EXPECT_EQ(other.Count(), 1);
    // Module type 0 has no query, so the collection keeps the one item it already held.
    other.Load(70, 0, 5, 1);  // no query at all
    EXPECT_EQ(other.Count(), 1);
    // A second load meets a definition already held.
    EXPECT_THROW(other.Load(70, 4, 9, 1), corvane::RuntimeError);
}

TEST_F(AddendaStorage, LoadOfModuleTypeOneRunsWithoutOrder) {
    // With every item set to module type 1, the union without ORDER BY must still bring both
    // fields; their order is not checked.
    exec("UPDATE engAddendaDefinicionItem SET ModuleTypeID=1");
    items.Load(70, 1);
    EXPECT_EQ(items.Count(), 2);
}

// Only the two SetUp fields come back. The disabled customer model still counts, while the deleted
// model's field and the existing field stay out.
TEST_F(AddendaStorage, LoadAllTakesInactiveModelsButNotDeletedOnesNorExistingFields) {
    exec("UPDATE engAddendaDefinicion SET Activado=0 WHERE AddendaDefinicionID=?", {Variant(customerModel)});
    const int32_t deleted = addModel("Borrado");
    addField("X", 2);
    exec("UPDATE engAddendaDefinicion SET DeletedOn='2022-01-01 00:00:00' WHERE AddendaDefinicionID=?", {Variant(deleted)});
    // Pointing model at the general model makes the next addField attach to it, not to "Borrado".
    model = generalModel;
    addField("Existente", 2);
    exec("UPDATE engAddendaDefinicionItem SET CampoExistente='Folio' WHERE Referencia='Existente'");
    // The stale item is missing afterwards, so LoadAll replaces what the collection held.
    items.Add("stale");
    items.LoadAll();
    EXPECT_EQ(held(), (QList<int32_t>{customerField, generalField}));
}

// A value is addressed by position or by exact field name. Its text is converted to the field's
// type: "7" stored under "Orden" reads back at position 14 as the int16 7.
TEST_F(AddendaStorage, ValueByNumberOrExactName) {
    auto item = items.Add("k");
    item->Corvane = &db.engine();
    item->SetValue(Variant(5), Variant("Referencia1"));
    item->SetValue(Variant("Orden"), Variant("7"));
    item->SetValue(Variant(9), Variant(true));
    item->SetValue(Variant("referencia"), Variant("otra"));  // not a field name: nothing
    item->SetValue(Variant(17), Variant("otra"));
    EXPECT_EQ(item->Value(Variant("Referencia")), Variant("Referencia1"));
    EXPECT_EQ(item->Value(Variant(14)), Variant(int16_t(7)));
    EXPECT_EQ(item->Value(Variant(9)), Variant(true));
    // A text field never set reads back as Null.
    EXPECT_TRUE(item->Value(Variant(4)).isNull());  // an empty text reads Null
    // A name differing only in case matches no field and reads Empty, as does position 17.
    EXPECT_TRUE(item->Value(Variant("referencia")).isEmpty());
    EXPECT_TRUE(item->Value(Variant(17)).isEmpty());
    // Unsuitable values throw: "abc" at position 1, and Null at position 9, which held a boolean.
    EXPECT_THROW(item->SetValue(Variant(1), Variant("abc")), corvane::RuntimeError);
    EXPECT_THROW(item->SetValue(Variant(9), Variant::Null()), corvane::RuntimeError);
    item->Corvane = nullptr;
    // Without an engine, even a suitable value throws.
    EXPECT_THROW(item->SetValue(Variant(2), Variant("3")), corvane::RuntimeError);
}

// The save inserts a row, rewrites "IDNew" to "ID-1", stores an unset NombreCampo as Null and
// takes the id the database assigned.
TEST_F(AddendaStorage, SaveAddsARowTakesItsKeyAndStoresEmptyTextsAsNull) {
    auto item = items.Add("IDNew");
    item->Corvane = &db.engine();
    item->AddendaDefinicionID = generalModel;
    item->Referencia = "Pedido";
    item->Orden = 3;
    item->Save();
    // The new row's id comes after the SetUp rows, so it is larger than the last of them.
    ASSERT_GT(item->AddendaDefinicionItemID, generalField);
    EXPECT_EQ(item->Key, "ID-1");
    const Variant id(item->AddendaDefinicionItemID);
    EXPECT_EQ(scalar("SELECT Referencia FROM engAddendaDefinicionItem WHERE AddendaDefinicionItemID=?", {id}).text(), "Pedido");
    EXPECT_TRUE(scalar("SELECT NombreCampo FROM engAddendaDefinicionItem WHERE AddendaDefinicionItemID=?", {id}).isNull());

    // Loading by id reads the Null NombreCampo back as an empty text and leaves the key unset.
    clsAddendaItem back;
    back.Corvane = &db.engine();
    back.AddendaDefinicionItemID = item->AddendaDefinicionItemID;
    back.Load();
    EXPECT_EQ(back.Referencia, "Pedido");
    EXPECT_EQ(back.Orden, 3);
    EXPECT_EQ(back.NombreCampo, "");
    EXPECT_EQ(back.Key, "");
}

// The host keeps columns of its own beside the sixteen fields; a save leaves them alone.
TEST_F(AddendaStorage, SaveLeavesTheHostsOtherColumnsAsTheyWere) {
    // The added column stands for data of the host's own that the item never loads.
    exec("ALTER TABLE engAddendaDefinicionItem ADD COLUMN Notas TEXT");
    exec("UPDATE engAddendaDefinicionItem SET Notas='del host' WHERE AddendaDefinicionItemID=?", {Variant(generalField)});
    clsAddendaItem item;
    item.Corvane = &db.engine();
    item.AddendaDefinicionItemID = generalField;
    item.Load();
    item.Descripcion = "Orden de compra del cliente";
    item.Save();
    EXPECT_EQ(scalar("SELECT Notas FROM engAddendaDefinicionItem WHERE AddendaDefinicionItemID=?", {Variant(generalField)}),
              Variant("del host"));
    EXPECT_EQ(scalar("SELECT Descripcion FROM engAddendaDefinicionItem WHERE AddendaDefinicionItemID=?",
                     {Variant(generalField)})
                  .text(),
              "Orden de compra del cliente");
    // LongitudMax set in SetUp is still 20 after a save that changed only the description.
    EXPECT_EQ(scalar("SELECT LongitudMax FROM engAddendaDefinicionItem WHERE AddendaDefinicionItemID=?",
                     {Variant(generalField)})
                  .toLong(),
              20);
}

// Id 999 has no row. The save throws and inserts nothing, so the two SetUp rows are all that
// remain.
TEST_F(AddendaStorage, SaveOfAnItemWhoseRowIsGoneFails) {
    clsAddendaItem item;
    item.Corvane = &db.engine();
    item.AddendaDefinicionItemID = 999;
    EXPECT_THROW(item.Save(), corvane::RuntimeError);
    EXPECT_EQ(count("engAddendaDefinicionItem"), 2);
}

// LoadAll brings the two stored fields and one unsaved item is added. RemoveDeleted deletes every
// stored row, yet the collection still holds all three items.
TEST_F(AddendaStorage, RemoveDeletedDeletesEveryRowAndKeepsTheItems) {
    items.LoadAll();
    auto unsaved = items.Add("IDNew");
    unsaved->Corvane = &db.engine();
    items.RemoveDeleted();  // the unsaved one deletes key 0: nothing
    EXPECT_EQ(count("engAddendaDefinicionItem"), 0);
    EXPECT_EQ(items.Count(), 3);
}

}  // namespace
}  // namespace migration_test
