/*
 * Tests the combo fillers for vehicles, drivers and business entities, and OpenProduct, against
 * rows the fixture inserts. FakeProduct is registered under Product.clsmain, so OpenProduct
 * reaches it in place of a real product module. Its static fields record the module ID and record
 * ID it was opened with, and fail makes OpenForm throw. items() renders each entry as text#data,
 * so one comparison checks order, trimming and keys together.
 */
#include <QComboBox>

#include "ComboFillers.h"
#include "ModuleMain.h"
#include "ObjectRegistry.h"
#include "ShellFixture.h"

using namespace shelltest;
using corvane::Variant;

namespace {

// The host's product module as far as the opener uses it.
class FakeProduct : public corvane::ModuleMain {
public:
    // Static because the instance comes from the registrar's factory, out of the test's reach.
    static inline int lastModuleId = 0;
    static inline int lastOpened = 0;
    static inline bool fail = false;
    void SetCorvaneLib(corvane::CorvaneLib*) override {}
    QString PrimaryKey() const override { return "ProductID"; }
    QString TableName() const override { return "orgProduct"; }
    QString QuerySummary() const override { return ""; }
    void SetAllIDs(const QString&) override {}
    void SetConnectionStr(const QString&) override {}
    void OpenForm(int ID, const Variant& DefaultTab, bool Modal, intptr_t) override {
        if (fail) throw corvane::RuntimeError(5, "Falla del módulo");
        lastModuleId = ModuleID;
        lastOpened = ID;
        // These checks fail the test from inside the call unless OpenProduct passes tab 1 and a
        // modal open.
        EXPECT_EQ(DefaultTab.toLong(), 1);
        EXPECT_TRUE(Modal);
    }
    int MustRefreshList() const override { return 0; }
    void SetMustRefreshList(int) override {}
    int16_t NbrFormsOpened() const override { return 0; }
    void ExecuteFunction(const QString&) override {}
    void OpenNewFormBasedOn(int) override {}
    QString DLLVersion() const override { return "1.0.0"; }
    bool BCLClosed() override { return true; }
    void SetOpenFromExternalModule(bool) override {}
    Variant AllowDeleteRecords() override { return Variant(true); }
    intptr_t GetPanelPane() override { return 0; }
    void LoadPaneData(int, const QString&) override {}
    int GetPanelHeight() override { return 0; }
    QString AffectDB(int16_t) override { return QString(); }
    // 31 is the product reported back, which OpenProduct returns when it was called with product
    // 0.
    Variant Property(const QString& name) const override { return name == "ProductID" ? Variant(int32_t(31)) : Variant(); }
};
// An object at namespace scope, so the registration is made during static initialisation, before
// the tests run.
corvane::Registrar fakeProduct("Product.clsmain", [] { return std::make_shared<FakeProduct>(); });

QStringList items(QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i) out << c.itemText(i) + "#" + c.itemData(i).toString();
    return out;
}

}  // namespace

class ComboFillers : public ShellTest {
protected:
    ComboFillers() {
        // Vehicle 3 is deleted and vehicle 2 has SubViaTransporteID 2, so a fill for via 1 and
        // sub-via 1 lists only vehicles 1 and 4.
        dl().ExecuteNonQuery("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, "
                             "DeletedOn) VALUES (1, ' Torton ', 1, 1, NULL), (2, 'Caja seca', 1, 2, NULL), "
                             "(3, 'Baja', 1, 1, '2022-01-01'), (4, 'Camión', 1, 1, NULL)");
        {
            // The contacts with their employee rows, in one transaction as a program adds a
            // record and its parts.
            corvane::TransactionScope tx(dl());
            dl().ExecuteNonQuery("INSERT INTO orgContact (ContactID, FirstName) VALUES (10, ' Pedro '), (11, 'Ana'), "
                                 "(12, 'Sin empleo')");
            // Employee 3 is deleted, so contact 12 is never listed as a driver.
            dl().ExecuteNonQuery("INSERT INTO orgEmployee (EmployeeID, ContactID, DeletedOn) VALUES (1, 10, NULL), "
                                 "(2, 11, NULL), (3, 12, '2022-01-01')");
            tx.Commit();
        }
        dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName) VALUES (5, ' Zeta '), "
                             "(6, 'Alfa')");
        // Entity 7 is deleted and stays out of the list.
        dl().ExecuteNonQuery(
            "INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, DeletedOn) VALUES (7, 'Borrada', '2022-01-01')");
    }
};

TEST_F(ComboFillers, ListRecordsInOrderAndSelectTheAskedOne) {
    QComboBox cbo;
    // Asking for ID 4 selects its entry, at index 1.
    transport::FillcboVehicle(&cbo, 1, 1, 4);
    EXPECT_EQ(items(cbo), QStringList({" Torton #1", "Camión#4"}));  // vehicle names keep their blanks
    EXPECT_EQ(cbo.currentIndex(), 1);
    transport::FillcboVehicle(&cbo, 1, 1, 4);
    EXPECT_EQ(cbo.count(), 2);  // a second fill is not doubled
    // ID 0 matches no entry, so nothing is selected.
    transport::FillcboVehicle(&cbo, 1, 1, 0);
    EXPECT_EQ(cbo.currentIndex(), -1);

    transport::FillcboChofer(&cbo, 10);
    EXPECT_EQ(items(cbo), QStringList({"Pedro#10", "Ana#11"}));  // ordered as stored, shown trimmed
    EXPECT_EQ(cbo.currentText(), "Pedro");

    // 99 matches no entity, so nothing is selected.
    transport::FillcboBusinessEntity(&cbo, 99);
    EXPECT_EQ(items(cbo), QStringList({"Zeta#5", "Alfa#6", "Empresa#1"}));
    EXPECT_EQ(cbo.currentIndex(), -1);
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
}

TEST_F(ComboFillers, AFailureShowsTheFillersBox) {
    // Dropping the table makes the filler's query fail.
    dl().ExecuteNonQuery("DROP TABLE orgEmployee");
    QComboBox cbo;
    transport::FillcboChofer(&cbo, 0);
    EXPECT_EQ(corvane::Boxes::Last().title, "FillcboChofer");
    // The Information flag is among the box's style bits.
    EXPECT_EQ(corvane::Boxes::Last().style & corvane::vb::Information, corvane::vb::Information);
    EXPECT_EQ(cbo.count(), 0);
}

TEST_F(ComboFillers, OpenProductLooksTheModuleUpAndReportsItsFailure) {
    // The host lists its own "Productos".
    const int32_t listed = dl().ExecuteScalar("SELECT ModuleID FROM engModule WHERE DLL='Product'").toLong();
    ASSERT_GT(listed, 0);
    // A nonzero product with module 0 opens in the module that the host lists for Product, and the
    // same ID comes back.
    int32_t product = 14;
    EXPECT_EQ(transport::OpenProduct(product, 0), 14);
    EXPECT_EQ(FakeProduct::lastModuleId, listed);
    EXPECT_EQ(FakeProduct::lastOpened, 14);
    // With product 0 and module 3, module 3 is opened and the result is read from the module's
    // ProductID property.
    product = 0;
    EXPECT_EQ(transport::OpenProduct(product, 3), 31);  // the product the window ended on
    EXPECT_EQ(FakeProduct::lastModuleId, 3);

    // OpenForm now throws, so OpenProduct returns 0 and shows the error's text in a box titled
    // with its own name.
    FakeProduct::fail = true;
    product = 14;
    EXPECT_EQ(transport::OpenProduct(product, 3), 0);
    EXPECT_EQ(corvane::Boxes::Last().title, "OpenProduct");
    EXPECT_EQ(corvane::Boxes::Last().text, "Falla del módulo");
    // Reset because the flag is static and would otherwise reach later tests.
    FakeProduct::fail = false;
}
