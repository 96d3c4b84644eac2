// The host's record windows save through one base: checks first, then every write of the
// record in one transaction; a failure leaves nothing written and the window on the record
// it had, so that saving again once the fault is gone adds the record exactly once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "BoxService.h"
#include "DocumentEditor.h"
#include "FirstWaybill.h"
#include "HostAddressBox.h"
#include "HostInputs.h"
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
        corvane::test::DeleteOpenWindows();
    }
    // A "Documentos" window on a new document for the customer 20, made first.
    frmDocumento* newDocumentForCustomer() {
        if (db.dl().ExecuteScalar("SELECT COUNT(*) FROM orgBusinessEntity WHERE BusinessEntityID=20").toLong() == 0)
            db.dl().Execute("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, "
                            "'Cliente Norte', 412)");
        auto* w = new frmDocumento(db.engine(), 0);
        w->cboEmpresa->setCurrentIndex(w->cboEmpresa->findData(20));
        return w;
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

// A save that failed after writing a new address keeps no ID of it: the ID comes free with
// the rollback and another user's next address takes it. Saving again writes the window's
// address anew and leaves the other user's as it was.
TEST_F(RecordWindows, ARetriedSaveLeavesTheAddressAnotherUserGotMeanwhile) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (OfficialName, CountryID) VALUES ('Cliente Norte', 412)");
    const int32_t customer = db.dl().LastInsertID();
    struct Case {
        const char* window;
        std::function<HostRecordWindow*(HostAddressBox*&)> open;
        const char* failing;  // a table the save writes to after the address
    };
    const Case cases[] = {
        {"Contacto",
         [&](HostAddressBox*& box) {
             auto* w = new frmContacto(db.engine(), 0);
             w->findChild<QLineEdit*>("txtFirstName")->setText("Ana");
             box = w->findChild<HostAddressBox*>();
             return w;
         },
         "orgAddress"},
        {"Documento",
         [&](HostAddressBox*& box) {
             auto* w = new frmDocumento(db.engine(), 0);
             w->cboEmpresa->setCurrentIndex(w->cboEmpresa->findData(customer));
             w->SetLineText(0, frmDocumento::Descripcion, "Tubo");
             w->SetLineText(0, frmDocumento::Cantidad, "1");
             box = w->Destino;
             return w;
         },
         "docDocument"},
    };
    HostEngine other(db.path(), 1, HostDatabase::LargeCatalogues::LeaveOut);
    auto street = [&](int32_t detail) {
        return db.dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=?", {Variant(detail)}).text();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        HostAddressBox* box = nullptr;
        HostRecordWindow* w = c.open(box);
        ASSERT_TRUE(w && box);
        const QString mine = QString::fromUtf8("Calle de la ventana ") + QString::fromUtf8(c.window);
        box->txtCalle->setText(mine);
        const int32_t next = db.dl()
                                 .ExecuteScalar("SELECT IFNULL((SELECT seq FROM sqlite_sequence WHERE "
                                                "name='orgAddressDetail'), 0) + 1")
                                 .toLong();
        db.dl().ExecuteNonQuery(
            QString("CREATE TRIGGER refuse AFTER INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'sin espacio'); END").arg(c.failing));
        Boxes::Reset();
        EXPECT_FALSE(w->Save());
        db.dl().ExecuteNonQuery("DROP TRIGGER refuse");

        other.dataLayer()->ExecuteNonQuery("INSERT INTO orgAddressDetail (Street) VALUES ('Calle del otro usuario')");
        const int32_t others = other.dataLayer()->LastInsertID();
        EXPECT_EQ(others, next);  // the ID the failed save had used

        Boxes::Reset();
        EXPECT_TRUE(w->Save()) << Boxes::Last().text.toStdString();
        EXPECT_EQ(street(others), "Calle del otro usuario");
        EXPECT_EQ(db.dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail WHERE Street=?", {Variant(mine)}).toLong(), 1);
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

// A SAT catalogue's key in the vehicle window is picked from the catalogue or typed: a
// typed key the catalogue lists is stored, one it does not list is refused naming the box,
// nothing written; a stored key the list lacks is shown, not emptied unseen.
TEST_F(RecordWindows, AVehiclesCatalogueKeysAreThoseTheSatLists) {
    struct Case {
        int kind;  // the entry of "Tipo"
        const char* column;
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    const Case cases[] = {
        {2, "MaritimoNumAutorizacionNaviero", "SCT418/020/2016", "SCT418/020/2016"},
        {2, "MaritimoNumAutorizacionNaviero", "sct418/020/2016", "SCT418/020/2016"},
        {2, "MaritimoNumAutorizacionNaviero", "AUT-NAV-01", nullptr},
        {3, "MaritimoTipoContenedor", "CM001", "CM001"},
        {3, "MaritimoTipoContenedor", "CM999", nullptr},
        // A key typed whole is its entry, though other keys hold it (C2R2, C2R3).
        {0, "AutotransporteConfigVehicular", "c2", "C2"},
        {0, "AutotransporteConfigVehicular", "C2R3", "C2R3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        auto* w = dynamic_cast<HostRecordForm*>(openNew("Vehicle.clsMain", "frmVehiculo"));
        ASSERT_TRUE(w);
        w->findChild<QComboBox*>("cboTipo")->setCurrentIndex(c.kind);
        w->findChild<QLineEdit*>("VehicleName")->setText("Nave");
        if (auto* country = qobject_cast<QComboBox*>(w->Editor("MaritimoNacionalidadEmbarcCountryID")); c.kind == 2)
            country->setCurrentIndex(country->findData(412));
        auto* box = qobject_cast<QComboBox*>(w->Editor(c.column));
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEditable());
        box->setEditText(QString::fromUtf8(c.typed));
        const int before = count("orgVehicle");
        Boxes::Reset();
        EXPECT_EQ(w->Save(), c.stored != nullptr) << Boxes::Last().text.toStdString();
        if (!c.stored) {
            EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8("«%1» no está en la lista de «").arg(c.typed)))
                << Boxes::Last().text.toStdString();
            EXPECT_EQ(count("orgVehicle"), before);
        } else {
            EXPECT_EQ(db.dl().ExecuteScalar("SELECT " + QString(c.column) + " FROM orgVehicle WHERE VehicleName='Nave' "
                                            "ORDER BY VehicleID DESC")
                          .text(),
                      c.stored);
        }
        delete w;
    }
    // A vessel stored with a key the catalogue lacks opens with it, and saving says so.
    db.dl().Execute("INSERT INTO orgVehicle (VehicleID, VehicleName, ViaTransporteID, SubViaTransporteID, "
                    "MaritimoNumAutorizacionNaviero) VALUES (70, 'Vieja', 2, 1, 'AUT-NAV-01')");
    auto module = ObjectRegistry::CreateAs<ModuleMain>("Vehicle.clsMain");
    modules_ << module;  // the window it opens outlives this block
    module->SetCorvaneLib(&db.engine());
    module->OpenForm(70, Variant(), false);
    HostRecordForm* old = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmVehiculo" && w->isVisible()) old = dynamic_cast<HostRecordForm*>(w);
    ASSERT_TRUE(old);
    auto* country = qobject_cast<QComboBox*>(old->Editor("MaritimoNacionalidadEmbarcCountryID"));
    country->setCurrentIndex(country->findData(412));
    EXPECT_EQ(qobject_cast<QComboBox*>(old->Editor("MaritimoNumAutorizacionNaviero"))->currentText(), "AUT-NAV-01");
    Boxes::Reset();
    EXPECT_FALSE(old->Save());
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT MaritimoNumAutorizacionNaviero FROM orgVehicle WHERE VehicleID=70").text(),
              "AUT-NAV-01");
    delete old;  // before its combos' popups, which the fixture would otherwise delete first
}

// "Documentos" lists a product by its key and name, and one without a key by its name alone.
TEST_F(RecordWindows, DocumentosListsAProductWithoutAKeyByItsName) {
    db.dl().Execute("INSERT INTO orgProduct (ProductID, ProductKey, ProductName) VALUES (50, 'TUB', 'Tubo'), "
                    "(51, NULL, 'Codo'), (52, '', 'Brida')");
    frmDocumento w(db.engine(), 0);
    auto* product = qobject_cast<QComboBox*>(w.lvLineas->cellWidget(w.AddLine(), frmDocumento::Producto));
    ASSERT_TRUE(product);
    QStringList listed;
    for (int i = 0; i < product->count(); ++i) listed << product->itemText(i);
    EXPECT_EQ(listed.join('|'), "|Brida|Codo|TUB - Tubo");
}

// "Documentos" keeps its width whatever the names it shows: a company's name of 268
// characters is shown cut in its side's title, whole in its tip, and a long warehouse's name
// does not widen the window.
TEST_F(RecordWindows, DocumentosKeepsItsWidthWithALongName) {
    const QString longName = QString::fromUtf8("Transportes y Logística ") + QString(244, 'X');
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, ?, 412)",
                            {Variant(longName)});
    frmDocumento w(db.engine(), 0);
    const int before = w.sizeHint().width();
    w.cboEmpresa->setCurrentIndex(w.cboEmpresa->findData(20));
    w.cboAlmacen->setEditText(longName);
    w.show();
    EXPECT_LT(w.sizeHint().width(), std::max(before, 1200));
    EXPECT_LT(w.width(), 1400);
    EXPECT_EQ(w.Destino->toolTip(), longName);
    EXPECT_TRUE(w.Destino->title().startsWith(QString::fromUtf8("Destino: Transportes y Logística")));
    EXPECT_EQ(w.Origen->toolTip(), QString());  // a short name is shown whole
}

// Ctrl+S saves the document wherever the focus is in the window, as "Guardar" does.
TEST_F(RecordWindows, CtrlSSavesADocument) {
    db.dl().Execute("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, 'Cliente "
                    "Norte', 412)");
    {
        // The document and its line in one transaction: the record it adds is its own to complete.
        TransactionScope tx(db.dl());
        db.dl().Execute("INSERT INTO docDocument (DocumentID, DocumentTypeID, DocRecipientID, BusinessEntityID) VALUES "
                        "(60, 5, 1, 20)");
        db.dl().Execute("INSERT INTO docDocumentItem (DocumentID, LineNumber, Description, Quantity, UnitPrice) VALUES "
                        "(60, 1, 'Tubo', 10, 100)");
        tx.Commit();
    }
    auto* w = new frmDocumento(db.engine(), 60);
    QPointer<frmDocumento> alive(w);
    w->show();
    QApplication::setActiveWindow(w);
    w->SetLineText(0, frmDocumento::Cantidad, "20");
    w->lvLineas->setFocus();
    QTest::keyClick(w->lvLineas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT CAST(Quantity AS INTEGER) FROM docDocumentItem WHERE DocumentID=60").toLong(),
              20);
    if (alive) { EXPECT_FALSE(alive->isVisible()); }  // saved and closed, as "Guardar" does
}

// "País" emptied in "Empresas" or "Contactos" is refused with a word, nothing written; the
// country chosen again, the record saves with it.
TEST_F(RecordWindows, AnEmptiedCountryIsRefused) {
    struct Case {
        const char* window;
        std::function<HostRecordWindow*()> open;
        const char* input;  // the name the record needs
        std::function<QComboBox*(HostRecordWindow*)> country;
        const char* table;
        const char* key;
    };
    const Case cases[] = {
        {"Empresas", [&] { return openNew("BusinessEntity.clsMain", "frmEmpresa"); }, "OfficialName",
         [](HostRecordWindow* w) { return qobject_cast<QComboBox*>(static_cast<HostRecordForm*>(w)->Editor("CountryID")); },
         "orgBusinessEntity", "BusinessEntityID"},
        {"Contacto", [&] { return new frmContacto(db.engine(), 0); }, "txtFirstName",
         [](HostRecordWindow* w) { return static_cast<frmContacto*>(w)->cboCountry; }, "orgContact", "ContactID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QPointer<HostRecordWindow> w = c.open();
        ASSERT_TRUE(w);
        w->findChild<QLineEdit*>(c.input)->setText("Nuevo");
        QComboBox* country = c.country(w);
        ASSERT_TRUE(country);
        const int before = count(c.table);
        for (const auto& emptied : {std::function<void()>([&] { country->setEditText(""); }),
                                    std::function<void()>([&] { country->setCurrentIndex(-1); })}) {
            emptied();
            Boxes::Reset();
            EXPECT_FALSE(w->Save());
            EXPECT_EQ(Boxes::Last().text, CountryRequiredText());
            EXPECT_EQ(count(c.table), before);
        }
        country->setCurrentIndex(country->findData(412));
        ASSERT_GE(country->currentIndex(), 0);
        Boxes::Reset();
        EXPECT_TRUE(w->Save()) << Boxes::Last().text.toStdString();
        EXPECT_EQ(count(c.table), before + 1);
        delete w.data();
    }
}

// "Documentos" makes a line's product: "Producto nuevo" opens the product window, whose
// SAT keys are chosen from the SAT's catalogues (a freight service is no goods key); once
// saved, the selected line has the product, with its name and unit.
TEST_F(RecordWindows, DocumentosMakesTheServiceProductOfALine) {
    auto* w = new frmDocumento(db.engine(), 0);
    w->show();
    w->lvLineas->setCurrentCell(0, frmDocumento::Descripcion);
    QStringList keysListed;
    firstwaybill::WhenShown("frmProducto", [&](QWidget* window) {
        auto* product = static_cast<frmProducto*>(window);
        product->Field("ProductKey")->setText("FLT");
        product->Field("ProductName")->setText("Flete terrestre");
        // Several keys hold the word: the list shows them and the clerk picks one.
        product->Field("ClaveProdServ")->setText("carretera");
        firstwaybill::WhenShown("frmClaveProdServ", [&](QWidget* picker) {
            auto* list = picker->findChild<QTreeWidget*>("lvClaves");
            ASSERT_TRUE(list);
            for (int i = 0; i < list->topLevelItemCount(); ++i) keysListed << list->topLevelItem(i)->text(0);
            const QList<QTreeWidgetItem*> road = list->findItems("78101800", Qt::MatchExactly);
            ASSERT_EQ(road.size(), 1);
            list->setCurrentItem(road.first());
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::mouseClick(product->findChild<QPushButton*>("cmdBuscarClaveProdServ"), Qt::LeftButton);
        // A unit whose key is typed whole is taken at once, and names the product's unit.
        product->Field("ClaveUnidad")->setText("e48");
        QTest::mouseClick(product->findChild<QPushButton*>("cmdBuscarClaveUnidad"), Qt::LeftButton);
        EXPECT_EQ(product->Field("ClaveProdServ")->text(), "78101800");
        EXPECT_EQ(product->Field("ClaveUnidad")->text(), "E48");
        EXPECT_EQ(product->Field("Unit")->text(), "Unidad de servicio");
        QTest::mouseClick(product->cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdNuevoProducto, Qt::LeftButton);
    EXPECT_EQ(keysListed, QStringList({"78101800", "78101801", "78101802"}));

    const Variant id = db.dl().ExecuteScalar("SELECT ProductID FROM orgProduct WHERE ClaveProdServ='78101800' AND "
                                             "ClaveUnidad='E48' AND ProductName='Flete terrestre'");
    ASSERT_GT(id.toLong(), 0);
    auto* line = qobject_cast<QComboBox*>(w->lvLineas->cellWidget(0, frmDocumento::Producto));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->currentData().toInt(), id.toLong());
    EXPECT_EQ(line->currentText(), "FLT - Flete terrestre");
    EXPECT_EQ(w->lvLineas->item(0, frmDocumento::Descripcion)->text(), "Flete terrestre");
    EXPECT_EQ(w->lvLineas->item(0, frmDocumento::Unidad)->text(), "Unidad de servicio");
    // A line added afterwards may take it too.
    auto* next = qobject_cast<QComboBox*>(w->lvLineas->cellWidget(w->AddLine(), frmDocumento::Producto));
    EXPECT_GE(next->findData(id.toLong()), 0);
}

// A new document's one blank line takes the product when no line was chosen: none is added
// to leave the first one blank.
TEST_F(RecordWindows, ANewDocumentsBlankLineTakesTheNewProduct) {
    auto* w = new frmDocumento(db.engine(), 0);
    w->show();
    w->lvLineas->setCurrentCell(-1, -1);
    ASSERT_EQ(w->lvLineas->rowCount(), 1);
    firstwaybill::WhenShown("frmProducto", [](QWidget* window) {
        auto* product = static_cast<frmProducto*>(window);
        product->Field("ProductKey")->setText("FLT");
        product->Field("ProductName")->setText("Flete");
        QTest::mouseClick(product->cmdOK, Qt::LeftButton);
    });
    Boxes::Reset();
    QTest::mouseClick(w->cmdNuevoProducto, Qt::LeftButton);
    EXPECT_TRUE(Boxes::Shown().isEmpty());
    const int made = db.dl().ExecuteScalar("SELECT ProductID FROM orgProduct WHERE ProductKey='FLT'").toLong();
    ASSERT_GT(made, 0);
    EXPECT_EQ(w->lvLineas->rowCount(), 1);
    const auto* product = qobject_cast<QComboBox*>(w->lvLineas->cellWidget(0, frmDocumento::Producto));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->currentData().toInt(), made);
}

// "Producto nuevo" and "Quitar línea" act on the line the clerk is on: Tab at the last line's
// last cell leaves the table on that line (it never wraps round to the first), and each command
// names the line it would change in a question; "No" leaves the lines as they were.
TEST_F(RecordWindows, DocumentosLineCommandsActOnTheLineTheClerkIsOnAndNameIt) {
    db.dl().Execute("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit) VALUES (40, 'FLT', 'Flete', "
                    "'Servicio')");
    auto* w = new frmDocumento(db.engine(), 0);
    w->show();
    const auto productOf = [w](int row) {
        const auto* product = qobject_cast<QComboBox*>(w->lvLineas->cellWidget(row, frmDocumento::Producto));
        return product ? product->currentData().toInt() : -1;
    };
    w->SetLineProduct(0, 40);
    const int second = w->AddLine();
    w->SetLineText(second, frmDocumento::Descripcion, "Maniobras");
    w->SetLineText(second, frmDocumento::Cantidad, "1");
    // The price typed into line 2's last cell, left with Tab.
    w->lvLineas->setFocus();
    w->lvLineas->setCurrentCell(second, frmDocumento::Precio);
    w->lvLineas->editItem(w->lvLineas->item(second, frmDocumento::Precio));
    auto* editor = w->lvLineas->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor, "250");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(w->lvLineas->item(second, frmDocumento::Precio)->text(), "250");
    EXPECT_EQ(w->lvLineas->currentRow(), second);
    // Tab and Shift+Tab on the table itself stay as well at its ends.
    w->lvLineas->setFocus();
    QTest::keyClick(w->lvLineas, Qt::Key_Tab);
    EXPECT_EQ(w->lvLineas->currentRow(), second);
    w->lvLineas->setCurrentCell(0, frmDocumento::Producto);
    QTest::keyClick(w->lvLineas, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w->lvLineas->currentRow(), 0);
    w->lvLineas->setCurrentCell(second, frmDocumento::Precio);

    const int products = count("orgProduct");
    const auto newProduct = [&](int answer) {
        Boxes::Reset();
        Boxes::ScriptAnswer(answer);
        if (answer == vb::Yes)
            firstwaybill::WhenShown("frmProducto", [](QWidget* window) {
                auto* product = static_cast<frmProducto*>(window);
                product->Field("ProductKey")->setText("MAN");
                product->Field("ProductName")->setText("Maniobras de carga");
                QTest::mouseClick(product->cmdOK, Qt::LeftButton);
            });
        // After "No" no product window opens; one that did is closed, and told.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (answer == vb::Yes || !modal || modal->objectName() != "frmProducto") return;
            ADD_FAILURE() << "the product window opened after No";
            modal->close();
        });
        guard.start(50);
        QTest::mouseClick(w->cmdNuevoProducto, Qt::LeftButton);
        return Boxes::Shown().isEmpty() ? QString() : Boxes::Shown().first().text;
    };
    EXPECT_EQ(newProduct(vb::No), QString::fromUtf8("El producto nuevo será el de la línea 2 («Maniobras»). ¿Continuar?"));
    EXPECT_EQ(count("orgProduct"), products);
    EXPECT_EQ(newProduct(vb::Yes), QString::fromUtf8("El producto nuevo será el de la línea 2 («Maniobras»). ¿Continuar?"));
    const int made = db.dl().ExecuteScalar("SELECT ProductID FROM orgProduct WHERE ProductKey='MAN'").toLong();
    ASSERT_GT(made, 0);
    EXPECT_EQ(productOf(second), made);
    EXPECT_EQ(productOf(0), 40);
    // A line with a product is named with the product it would lose.
    EXPECT_EQ(newProduct(vb::No), QString::fromUtf8("El producto nuevo será el de la línea 2 («Maniobras»), en lugar de "
                                                    "«MAN - Maniobras de carga». ¿Continuar?"));
    EXPECT_EQ(productOf(second), made);

    // "Quitar línea" the same: the line named, and only it removed once the clerk agrees.
    for (const int answer : {vb::No, vb::Yes}) {
        Boxes::Reset();
        Boxes::ScriptAnswer(answer);
        QTest::mouseClick(w->cmdQuitarLinea, Qt::LeftButton);
        EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("¿Quitar la línea 2 («Maniobras») del documento?"));
        EXPECT_EQ(w->lvLineas->rowCount(), answer == vb::Yes ? 1 : 2);
    }
    EXPECT_EQ(productOf(0), 40);
}

// The product's SAT keys are those of the catalogues: a key of 8 digits, a unit the SAT
// lists (kept as the catalogue spells it); anything else is refused naming what is wrong.
TEST_F(RecordWindows, AProductsSatKeysAreThoseOfTheCatalogues) {
    struct Case {
        const char* clave;
        const char* unidad;
        const char* refused;  // the box's text; nullptr when the product is stored
        const char* storedUnit;
    };
    const Case cases[] = {
        {"7810180", "E48",
         "La clave de producto o servicio del SAT tiene 8 dígitos (la capturada es «7810180»); elíjala del catálogo "
         "con «…».",
         nullptr},
        {"Flete", "E48",
         "La clave de producto o servicio del SAT tiene 8 dígitos (la capturada es «Flete»); elíjala del catálogo con "
         "«…».",
         nullptr},
        {"78101800", "SERV", "«SERV» no es una clave de unidad del catálogo del SAT; elíjala con «…».", nullptr},
        {"78101800", "e48", nullptr, "E48"},
        {"", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clave) + " " + c.unidad);
        frmProducto w(db.engine(), 0);
        w.Field("ProductName")->setText("Flete");
        w.Field("ClaveProdServ")->setText(QString::fromUtf8(c.clave));
        w.Field("ClaveUnidad")->setText(QString::fromUtf8(c.unidad));
        const int before = count("orgProduct");
        Boxes::Reset();
        EXPECT_EQ(w.Store(), c.refused == nullptr);
        if (c.refused) {
            EXPECT_EQ(Boxes::Last().text, QString::fromUtf8(c.refused));
            EXPECT_EQ(count("orgProduct"), before);
            continue;
        }
        EXPECT_EQ(db.dl().ExecuteScalar("SELECT IFNULL(ClaveUnidad, '') FROM orgProduct WHERE ProductID=?",
                                        {Variant(w.ProductID)})
                      .text(),
                  QString::fromUtf8(c.storedUnit));
    }
}

// A product's measures go into its goods lines' Dimensiones: each is taken as the SAT's
// pattern takes it there, a whole number of up to three digits, or refused naming the box.
TEST_F(RecordWindows, AProductsMeasuresAreThoseDimensionesTakes) {
    const struct {
        const char* column;
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {"ProductWidth", "30", "30"},
        {"ProductWidth", "30.5", nullptr},
        {"ProductHeight", "1000", nullptr},
        {"ProductLength", "999", "999"},
        {"ProductLength", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.typed);
        frmProducto w(db.engine(), 0);
        w.Field("ProductName")->setText("Caja");
        w.Field(c.column)->setText(c.typed);
        const int before = count("orgProduct");
        Boxes::Reset();
        EXPECT_EQ(w.Store(), c.stored != nullptr) << Boxes::Last().text.toStdString();
        if (!c.stored) {
            EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8("El valor «%1» de «").arg(c.typed)))
                << Boxes::Last().text.toStdString();
            EXPECT_EQ(count("orgProduct"), before);
            continue;
        }
        EXPECT_EQ(db.dl()
                      .ExecuteScalar("SELECT IFNULL(" + QString(c.column) + ", '') FROM orgProduct WHERE ProductID=?",
                                     {Variant(w.ProductID)})
                      .text(),
                  c.stored);
    }
}

// "…" with a text that no key or unit holds says so and leaves the box as typed.
TEST_F(RecordWindows, AKeyPickerSaysWhenNothingHoldsTheText) {
    frmProducto w(db.engine(), 0);
    w.Field("ClaveProdServ")->setText("zzz");
    Boxes::Reset();
    w.PickProductKey();
    EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("Ninguna clave de producto o servicio del SAT tiene «zzz» en su "
                                                    "clave o su texto."));
    EXPECT_EQ(w.Field("ClaveProdServ")->text(), "zzz");
    w.Field("ClaveUnidad")->setText("zzz9");
    Boxes::Reset();
    w.PickUnitKey();
    EXPECT_EQ(Boxes::Last().text, QString::fromUtf8("Ninguna unidad del SAT tiene «zzz9» en su clave o su texto."));
}

// The product-key picker lists the freight services first, then the Carta Porte's goods
// keys that hold the text; the goods keys, tens of thousands, only for a text of two
// characters or more.
TEST_F(RecordWindows, TheProductKeyPickerListsServicesThenGoodsKeys) {
    db.dl().Execute("INSERT INTO engRefClaveProdServ (Clave, Descripcion, Nivel, CartaPorte) VALUES "
                    "(12131504, 'Cargas explosivas', 5, 1), (1010101, 'No existe en el catálogo', 5, 1), "
                    "(24101602, 'Montacargas', 5, 0)");
    struct Case {
        const char* typed;
        QStringList listed;
    };
    const Case cases[] = {
        {"", {"78101800", "78101801", "78101802"}},
        {"c", {"78101800", "78101801", "78101802"}},
        {"carga", {"78101800", "78101801", "78101802", "12131504"}},
        {"0101", {"01010101"}},  // a goods key with its leading zero, the one match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmProducto w(db.engine(), 0);
        w.Field("ClaveProdServ")->setText(c.typed);
        if (c.listed.size() == 1) {
            // A single match is taken without a list.
            w.PickProductKey();
            EXPECT_EQ(w.Field("ClaveProdServ")->text(), c.listed.first());
            continue;
        }
        QStringList listed;
        firstwaybill::WhenShown("frmClaveProdServ", [&](QWidget* picker) {
            auto* list = picker->findChild<QTreeWidget*>("lvClaves");
            for (int i = 0; list && i < list->topLevelItemCount(); ++i) listed << list->topLevelItem(i)->text(0);
            static_cast<QDialog*>(picker)->reject();
        });
        w.PickProductKey();
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(w.Field("ClaveProdServ")->text(), c.typed);  // nothing chosen, nothing changed
    }
}

// "Documentos" reads a line's quantity and price as the CFDI's concept states them: what
// the SAT's type of the attribute takes is stored as typed (the amount with the decimals
// the SAT's amount takes, the document's totals with its currency's), and what the CFDI
// could not state is refused naming the cell, nothing written.
TEST_F(RecordWindows, DocumentosReadsALineAsItsCfdiConceptStatesIt) {
    struct Case {
        const char* quantity;
        const char* price;
        const char* stored;  // Quantity|UnitPrice|Total of the line and the document's Total; empty: refused
        const char* refusal; // the start of the box's message
    };
    const Case cases[] = {
        {"3", "1,000.125", "3.0|1000.125|3000.375|3000.38"},
        {"2", "10.123456", "2.0|10.123456|20.246912|20.25"},
        {"1.5", "0.5", "1.5|0.5|0.75|0.75"},
        {"3", "10.1234567", "", "El valor «10.1234567» de «Precio unitario de la línea 1» tiene más de 6 decimales"},
        {"1.0000001", "5", "", "El valor «1.0000001» de «Cantidad de la línea 1» tiene más de 6 decimales"},
        {"1", "-5", "", "El valor «-5» de «Precio unitario de la línea 1» tiene que ser 0 o más."},
        {"1e3", "5", "", "El valor «1e3» de «Cantidad de la línea 1» no es un número válido."},
        {"1 000", "5", "", "El valor «1 000» de «Cantidad de la línea 1» no es un número válido."},
        {"0", "5", "", "El valor «0» de «Cantidad de la línea 1» tiene que ser mayor que 0."},
        {"2", "1e3", "", "El valor «1e3» de «Precio unitario de la línea 1» no es un número válido."},
        {"1", "1234567890123456.78", "",
         "«Precio unitario de la línea 1» tiene más cifras de las que se pueden guardar exactamente: "
         "«1234567890123456.78»"},
        // The amount is the exact product, or the line is refused naming it.
        {"3", "3333333333333.33", "3.0|3333333333333.33|9999999999999.99|9999999999999.99"},
        {"3", "33333333333333.33", "",
         "El importe de la línea 1 sería 3 × 33333333333333.33 = 99999999999999.99, un número con más cifras de las "
         "que se pueden guardar exactamente."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
        const int before = count("docDocument");
        QPointer<frmDocumento> w = newDocumentForCustomer();
        w->SetLineText(0, frmDocumento::Descripcion, "Flete");
        w->SetLineText(0, frmDocumento::Cantidad, c.quantity);
        w->SetLineText(0, frmDocumento::Precio, c.price);
        Boxes::Reset();
        const bool saved = w->Save();
        if (*c.stored) {
            ASSERT_TRUE(saved) << Boxes::Last().text.toStdString();
            EXPECT_EQ(db.dl()
                          .ExecuteScalar("SELECT i.Quantity || '|' || i.UnitPrice || '|' || i.Total || '|' || d.Total "
                                         "FROM docDocumentItem i JOIN docDocument d ON d.DocumentID = i.DocumentID "
                                         "WHERE d.DocumentID=?",
                                         {Variant(w->RecordID())})
                          .text(),
                      c.stored);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8(c.refusal))) << Boxes::Last().text.toStdString();
            EXPECT_EQ(count("docDocument"), before);
        }
        delete w.data();
    }
}

// The texts of a line, too, are read by the type of the concept's attribute each feeds:
// stored as the CFDI will state them, or refused naming the cell.
TEST_F(RecordWindows, DocumentosReadsALinesTextsAsItsCfdiConceptStatesThem) {
    struct Case {
        const char* description;
        const char* unit;
        const char* stored;  // Description|Unit stored; empty: refused with `refusal`
        const char* refusal;
    };
    const Case cases[] = {
        {"  Flete   local ", "  Caja  ", "Flete local|Caja"},
        {"Flete", "Servicio de transporte terrestre", "",
         "«Unidad de la línea 1» admite hasta 20 caracteres y «Servicio de transporte terrestre» tiene 32."},
        {"Flete | local", "Caja", "", "El valor «Flete | local» de «Descripción de la línea 1» no tiene la forma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        QPointer<frmDocumento> w = newDocumentForCustomer();
        for (const auto& [column, text] : {std::pair{frmDocumento::Descripcion, c.description},
                                           {frmDocumento::Unidad, c.unit}, {frmDocumento::Cantidad, "1"}})
            w->SetLineText(0, column, QString::fromUtf8(text));
        Boxes::Reset();
        const int before = count("docDocumentItem");
        const bool saved = w->Save();
        EXPECT_EQ(saved, *c.stored != 0) << Boxes::Last().text.toStdString();
        if (saved)
            EXPECT_EQ(db.dl().ExecuteScalar("SELECT Description || '|' || Unit FROM docDocumentItem WHERE DocumentID=?",
                                            {Variant(w->RecordID())}).text(),
                      QString::fromUtf8(c.stored));
        else
            EXPECT_TRUE(Boxes::Last().text.startsWith(QString::fromUtf8(c.refusal))) << Boxes::Last().text.toStdString();
        if (!saved) EXPECT_EQ(count("docDocumentItem"), before);
        delete w.data();
    }
}

// The mark beside a Mexican colonia says what the complement will state of it as the box
// stores it, by the one rule the writer follows: its SAT key; its name, where it has no key
// (the catalogue as shipped lists no colonias, so a typed name has none); nothing, where the
// row keeps the code "0" (the address has none).
TEST_F(RecordWindows, TheColoniasMarkSaysWhatTheComplementStatesOfIt) {
    db.dl().ExecuteNonQuery("INSERT INTO orgAddressDetail (Street, City, CityCode, CountryID, CountryCode) VALUES "
                            "('Hidalgo', 'Centro Sur', '0', 412, 'MEX')");
    const int32_t none = db.dl().LastInsertID();
    const QString warning = QString::fromUtf8("⚠ Colonia sin clave del SAT: la Carta Porte ");
    const struct {
        const char* what;
        int32_t row;       // the row read; 0: a new address
        const char* typed;  // the colonia typed; none: as read
        QString text, tip;
        const char* stated;  // what the complement states of the row stored
    } cases[] = {
        {"a name typed", 0, "Centro Sur", warning + QString::fromUtf8("escribirá su nombre"),
         AddressCatalogue::NoColoniaCodeText(true), "Centro Sur"},
        {"a key typed", 0, "0425", "Clave SAT de la colonia: 0425", QString(), "0425"},
        {"a row keeping none", none, nullptr, warning + QString::fromUtf8("no la escribirá"),
         AddressCatalogue::NoColoniaCodeText(false), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostAddressBox box(db.dl(), "Domicilio");
        box.Read(db.dl(), c.row);
        box.txtCalle->setText("Hidalgo");
        if (c.typed) box.txtColonia->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(box.lblColoniaCodigo->text(), c.text);
        EXPECT_EQ(box.lblColoniaCodigo->toolTip(), c.tip);
        const int32_t stored = box.Write(db.dl(), c.row, 412);
        const QString code = db.dl().Dlookup("CityCode", "orgAddressDetail", "AddressDetailID=?", {Variant(stored)}).text();
        const QString name = db.dl().Dlookup("City", "orgAddressDetail", "AddressDetailID=?", {Variant(stored)}).text();
        EXPECT_EQ(AddressCatalogue::Stated(true, AddressCatalogue::Place::Colonia, code, name).text, c.stated);
    }
    // The tips say so too.
    EXPECT_TRUE(AddressCatalogue::NoColoniaCodeText(true).contains(QString::fromUtf8("como su nombre")));
    EXPECT_TRUE(AddressCatalogue::NoColoniaCodeText(false).contains(QString::fromUtf8("no la escribirá")));
}

// The host's address box offers the states of its address's country, as the SAT's c_Estado
// lists them, and stores the one chosen with its code and the country: a contact in the
// United States, and a sale's customer there (the side of the trip that is its address).
TEST_F(RecordWindows, TheAddressBoxOffersTheStatesOfItsCountry) {
    constexpr int32_t kUsa = 478;
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (70, "
                            "'Harvest Valley Foods', 478)");
    db.dl().ExecuteNonQuery("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit) VALUES (71, 'T-1', "
                            "'Tubo', 'Pieza')");
    struct Case {
        const char* window;
        std::function<std::pair<HostRecordWindow*, HostAddressBox*>()> open;
        const char* stored;  // the address row the save gave its record
    };
    const Case cases[] = {
        {"Contacto",
         [&]() -> std::pair<HostRecordWindow*, HostAddressBox*> {
             auto* w = new frmContacto(db.engine(), 0);
             w->txtFirstName->setText("Ana");
             w->cboCountry->setCurrentIndex(w->cboCountry->findData(kUsa));
             return {w, w->findChild<HostAddressBox*>()};
         },
         "SELECT MAX(AddressDetailID) FROM orgAddress WHERE ContactID IS NOT NULL"},
        {"Documentos",
         [&]() -> std::pair<HostRecordWindow*, HostAddressBox*> {
             auto* w = new frmDocumento(db.engine(), 0);
             w->cboEmpresa->setCurrentIndex(w->cboEmpresa->findData(70));
             w->SetLineProduct(0, 71);
             w->SetLineText(0, frmDocumento::Cantidad, "2");
             return {w, w->Destino};
         },
         "SELECT AddressDeliveryDetailID FROM orgBusinessEntityMainInfo WHERE BusinessEntityID=70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto [w, box] = c.open();
        QPointer<HostRecordWindow> window(w);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->cboEstado->itemData(box->cboEstado->findText("Texas")).toString(), "TX");
        EXPECT_LT(box->cboEstado->findText(QString::fromUtf8("Nuevo León")), 0);
        box->cboEstado->setCurrentIndex(box->cboEstado->findData("TX"));
        box->txtCalle->setText("San Bernardo Ave");
        box->txtCodigoPostal->setText("78040");
        Boxes::Reset();
        ASSERT_TRUE(w->Save()) << Boxes::Last().text.toStdString();
        const Variant id = db.dl().ExecuteScalar(c.stored);
        EXPECT_EQ(db.dl()
                      .ExecuteScalar("SELECT Street || ':' || StateProvince || ':' || StateProvinceCode || ':' || "
                                     "CountryID || ':' || CountryCode FROM orgAddressDetail WHERE AddressDetailID=?",
                                     {id})
                      .text(),
                  "San Bernardo Ave:Texas:TX:478:USA");
        delete window.data();
    }
}

// A host window filled from the database shows each stored number as stored, every digit
// of it, and saving it unchanged stores that very number: a product's price of 16 digits
// and a document line's price and quantity are not cut to a double's 15.
TEST_F(RecordWindows, StoredNumbersAreShownAndSavedBackAsStored) {
    db.dl().Execute("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, 'Cliente "
                    "Norte', 412)");
    db.dl().Execute("INSERT INTO orgProduct (ProductID, ProductKey, ProductName, Unit, ProductWeight, PriceList, "
                    "ProductWidth, ProductHeight, ProductLength) VALUES (31, 'R-1', 'Refaccion', 'Pieza', 0.3333333, "
                    "123456789012.3456, 40, 7, 999)");
    int32_t stored = 0;
    {
        frmDocumento typed(db.engine(), 0);
        typed.cboEmpresa->setCurrentIndex(typed.cboEmpresa->findData(20));
        typed.SetLineText(0, frmDocumento::Descripcion, "Flete");
        typed.SetLineText(0, frmDocumento::Cantidad, "1.123456");
        typed.SetLineText(0, frmDocumento::Precio, "9876543.2109");  // an amount a stored number holds
        ASSERT_TRUE(typed.Save()) << Boxes::Last().text.toStdString();
        stored = typed.RecordID();
    }
    QPointer<frmProducto> product = new frmProducto(db.engine(), 31);
    QPointer<frmDocumento> document = new frmDocumento(db.engine(), stored);
    const struct {
        const char* column;
        std::function<QString()> shown;
        const char* text;
        const char* read;  // the stored value after an unchanged save
    } cases[] = {
        {"ProductWeight", [&] { return product->Field("ProductWeight")->text(); }, "0.3333333",
         "SELECT ProductWeight FROM orgProduct WHERE ProductID=31"},
        {"PriceList", [&] { return product->Field("PriceList")->text(); }, "123456789012.3456",
         "SELECT PriceList FROM orgProduct WHERE ProductID=31"},
        {"ProductWidth", [&] { return product->Field("ProductWidth")->text(); }, "40",
         "SELECT ProductWidth FROM orgProduct WHERE ProductID=31"},
        {"ProductHeight", [&] { return product->Field("ProductHeight")->text(); }, "7",
         "SELECT ProductHeight FROM orgProduct WHERE ProductID=31"},
        {"ProductLength", [&] { return product->Field("ProductLength")->text(); }, "999",
         "SELECT ProductLength FROM orgProduct WHERE ProductID=31"},
        {"Quantity", [&] { return document->lvLineas->item(0, frmDocumento::Cantidad)->text(); }, "1.123456",
         "SELECT Quantity FROM docDocumentItem"},
        {"UnitPrice", [&] { return document->lvLineas->item(0, frmDocumento::Precio)->text(); }, "9876543.2109",
         "SELECT UnitPrice FROM docDocumentItem"},
    };
    std::vector<double> before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(c.shown(), c.text);
        before.push_back(db.dl().ExecuteScalar(c.read).toDouble());
    }
    Boxes::Reset();
    ASSERT_TRUE(product->Store()) << Boxes::Last().text.toStdString();
    ASSERT_TRUE(document->Save()) << Boxes::Last().text.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(db.dl().ExecuteScalar(cases[i].read).toDouble(), before[i]) << cases[i].column;  // exactly
}
