// The host's record windows save through one base: checks first, then every write of the
// record in one transaction; a failure leaves nothing written and the window on the record
// it had, so that saving again once the fault is gone adds the record exactly once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "BoxService.h"
#include "HostRecordForm.h"
#include "HostRecordWindow.h"
#include "ObjectRegistry.h"
#include "ProductModule.h"
#include "TestDatabase.h"
#include "frmContacto.h"

using namespace corvane;

namespace {

class RecordWindows : public ::testing::Test {
protected:
    RecordWindows() { test::EnsureApplication(); }
    ~RecordWindows() override {
        QList<QPointer<QWidget>> open;
        for (QWidget* w : QApplication::topLevelWidgets()) open << w;
        for (const QPointer<QWidget>& w : open) delete w.data();
    }
    // A new record's window of a sibling module, as the host's "Nuevo" opens it.
    HostRecordWindow* openNew(const char* progId, const char* name) {
        auto module = ObjectRegistry::CreateAs<ModuleMain>(progId);
        modules_ << module;
        module->SetCorvaneLib(&db.engine());
        module->OpenForm(0, Variant(), false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return qobject_cast<HostRecordWindow*>(w);
        return nullptr;
    }
    int count(const QString& table) { return db.dl().ExecuteScalar("SELECT COUNT(*) FROM " + table).toLong(); }

    test::TestDatabase db;
    QList<std::shared_ptr<ModuleMain>> modules_;
};

}  // namespace

TEST_F(RecordWindows, AFailedSaveWritesNothingAndTheNextSaveAddsTheRecordOnce) {
    struct Case {
        const char* window;
        std::function<HostRecordWindow*()> open;
        const char* input;     // the name the record needs
        const char* table;     // the record's table
        const char* failing;   // a table the save writes to after the record's row
    };
    const Case cases[] = {
        {"Empresas", [&] { return openNew("BusinessEntity.clsMain", "frmEmpresa"); }, "OfficialName",
         "orgBusinessEntity", "orgBusinessEntityMainInfo"},
        {"Contacto", [&] { return new frmContacto(db.engine(), 0); }, "txtFirstName", "orgContact",
         "orgContactMainInfo"},
        {"Vehículos", [&] { return openNew("Vehicle.clsMain", "frmVehiculo"); }, "VehicleName", "orgVehicle",
         "orgVehicle"},
        {"Producto", [&] { return new frmProducto(db.engine(), 0); }, "ProductKey", "orgProduct", "orgProduct"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        HostRecordWindow* w = c.open();
        ASSERT_TRUE(w);
        auto* input = w->findChild<QLineEdit*>(c.input);
        ASSERT_TRUE(input);
        input->setText("Nuevo");
        const int before = count(c.table);
        db.dl().ExecuteNonQuery(QString("CREATE TRIGGER refuse AFTER INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                        "'sin espacio'); END")
                                    .arg(c.failing));
        Boxes::Reset();
        EXPECT_FALSE(w->Save());
        EXPECT_EQ(Boxes::Last().title, QString::fromUtf8(c.window));
        EXPECT_EQ(w->RecordID(), 0);
        EXPECT_EQ(count(c.table), before);

        db.dl().ExecuteNonQuery("DROP TRIGGER refuse");
        Boxes::Reset();
        EXPECT_TRUE(w->Save()) << Boxes::Last().text.toStdString();
        EXPECT_GT(w->RecordID(), 0);
        EXPECT_EQ(count(c.table), before + 1);
        delete w;
    }
}

// "Tipo permiso" in the vehicle window lists the permits of the vehicle's way of transport
// (and the one for every way), never those of another way.
TEST_F(RecordWindows, TheVehiclesPermitsAreThoseOfItsWay) {
    auto* w = dynamic_cast<HostRecordForm*>(openNew("Vehicle.clsMain", "frmVehiculo"));
    ASSERT_TRUE(w);
    struct Case {
        const char* column;
        const char* prefix;
    };
    for (const Case& c : {Case{"AutotransportePermSCT", "TPAF"}, Case{"MaritimoPermSCT", "TPTM"},
                          Case{"AereoPermSCT", "TPTA"}}) {
        SCOPED_TRACE(c.column);
        auto* combo = qobject_cast<QComboBox*>(w->Editor(c.column));
        ASSERT_TRUE(combo);
        QStringList others;
        int own = 0;
        bool everyWay = false;
        for (int i = 1; i < combo->count(); ++i) {
            const QString code = combo->itemData(i).toString();
            if (code.startsWith(c.prefix)) ++own;
            else if (code == "TPXX00") everyWay = true;
            else others << code;
        }
        EXPECT_GT(own, 0);
        EXPECT_TRUE(everyWay);
        EXPECT_TRUE(others.isEmpty()) << others.join(' ').toStdString();
    }
}
