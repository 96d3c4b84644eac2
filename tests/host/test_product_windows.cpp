// "Productos" in the host: the products listed beside the other modules, one opened from the
// list in its window and saved under the record windows' rules, its SAT key and its tax type
// (the tax a document line of it carries) changed there; and the tax type of VAT withheld
// that a database of the previous version gets at its first start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include "BoxService.h"
#include "DocumentEditor.h"
#include "FirstWaybill.h"
#include "HostDatabase.h"
#include "HostWindow.h"
#include "ObjectRegistry.h"
#include "ProductModule.h"
#include "RowClaims.h"
#include "TestDatabase.h"

using namespace corvane;

namespace {

class ProductWindows : public ::testing::Test {
protected:
    ProductWindows() {
        test::EnsureApplication();
        test::UsePluginsFromBuild();
        db.dl().ExecuteNonQuery("INSERT INTO orgProduct (ProductKey, ProductName, Unit) VALUES ('FL-1', 'Flete', "
                                "'Servicio')");
        product = int32_t(db.dl().ExecuteScalar("SELECT last_insert_rowid()").toLong());
    }
    ~ProductWindows() override { test::DeleteOpenWindows(); }

    // The host's list of "Productos", the product selected in it.
    void selectProduct(HostWindow& host) {
        auto* modules = host.findChild<QListWidget*>();
        ASSERT_FALSE(modules->findItems("Productos", Qt::MatchExactly).isEmpty());
        modules->setCurrentItem(modules->findItems("Productos", Qt::MatchExactly).first());
        host.RefreshList();
        for (int r = 0; r < host.RecordList()->rowCount(); ++r)
            if (host.RecordList()->item(r, 0)->text().toInt() == product) host.RecordList()->selectRow(r);
        ASSERT_EQ(host.SelectedRecordIDs(), QList<int>{product});
    }
    // The product's window, opened from the list as a double click opens it.
    frmProducto* openFromList(HostWindow& host) {
        emit host.RecordList()->cellDoubleClicked(host.RecordList()->currentRow(), 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmProducto" && w->isVisible()) return qobject_cast<frmProducto*>(w);
        return nullptr;
    }
    QString listed(HostWindow& host, const QString& column) {
        host.RefreshList();
        QTableWidget* list = host.RecordList();
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->horizontalHeaderItem(c)->text() == column) return list->item(0, c)->text();
        return "(sin columna)";
    }
    Variant scalar(const QString& sql) { return db.dl().ExecuteScalar(sql, {Variant(product)}); }

    test::TestDatabase db;
    int32_t product = 0;
};

}  // namespace

TEST_F(ProductWindows, AProductIsOpenedFromTheHostsListAndItsSatKeyAndTaxTypeSaved) {
    HostWindow host(db.engine());
    selectProduct(host);
    QStringList headers;
    for (int c = 0; c < host.RecordList()->columnCount(); ++c) headers << host.RecordList()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"ID", "Clave", "Nombre", "Unidad", "Clave SAT", "Impuesto"}));
    const struct {
        const char* impuesto;  // chosen by name; "" for none
        const char* stored;    // ClaveProdServ|TaxTypeID|TaxPerc as stored
    } cases[] = {
        {"IVA 16 % con retención 4 %", "78101800|6|0.16"},
        {"Exento", "78101801|1|0.0"},
        {"", "78101802|ninguno|ninguno"},
    };
    QString shown;  // what the window shows of the last save
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.impuesto);
        const QString key = QString("7810180%1").arg(n++);
        QPointer<frmProducto> w = openFromList(host);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->RecordID(), product);
        EXPECT_EQ(w->cboImpuesto->currentText(), shown);
        EXPECT_TRUE(w->cmdOK->isEnabled());
        const qint64 version = StoredVersion(db.dl(), "orgProduct", product);
        w->Field("ClaveProdServ")->setText(key);
        w->cboImpuesto->setCurrentIndex(w->cboImpuesto->findText(QString::fromUtf8(c.impuesto)));
        ASSERT_EQ(w->cboImpuesto->currentText(), QString::fromUtf8(c.impuesto));
        Boxes::Reset();
        w->cmdOK->click();
        EXPECT_EQ(Boxes::Shown().size(), 0) << Boxes::Last().text.toStdString();
        EXPECT_TRUE(!w || !w->isVisible());
        EXPECT_EQ(scalar("SELECT ClaveProdServ || '|' || IFNULL(TaxTypeID, 'ninguno') || '|' || IFNULL(TaxPerc, 'ninguno') "
                         "FROM orgProduct WHERE ProductID=?")
                      .text(),
                  QString::fromUtf8(c.stored));
        EXPECT_EQ(StoredVersion(db.dl(), "orgProduct", product), version + 1);
        EXPECT_EQ(listed(host, "Impuesto"), QString::fromUtf8(c.impuesto));
        EXPECT_EQ(listed(host, "Clave SAT"), key);
        shown = QString::fromUtf8(c.impuesto);
        selectProduct(host);
    }
    // Saved elsewhere since the window read it: refused, nothing written.
    QPointer<frmProducto> w = openFromList(host);
    ASSERT_TRUE(w);
    {
        TransactionScope tx(db.dl());
        ClaimRow(db.dl(), "orgProduct", product);
        tx.Commit();
    }
    w->cboImpuesto->setCurrentIndex(w->cboImpuesto->findText("Exento"));
    Boxes::Reset();
    w->cmdOK->click();
    EXPECT_EQ(Boxes::Shown().size(), 1);
    EXPECT_TRUE(w && w->isVisible());
    EXPECT_TRUE(scalar("SELECT TaxTypeID FROM orgProduct WHERE ProductID=?").isNull());
    w->reject();
}

// The waybill module opens a product and waits for it (modal): the product the window saved,
// a new one included, is the module's "ProductID" once the window is closed.
TEST_F(ProductWindows, AModuleThatWaitsForTheProductLearnsTheOneSaved) {
    auto module = ObjectRegistry::CreateAs<ModuleMain>("Product.clsMain");
    ASSERT_TRUE(module);
    module->SetCorvaneLib(&db.engine());
    for (const int32_t id : {product, 0}) {
        SCOPED_TRACE(id);
        firstwaybill::WhenShown("frmProducto", [](QWidget* window) {
            auto* w = static_cast<frmProducto*>(window);
            if (w->RecordID() == 0) w->Field("ProductName")->setText("Maniobras");
            w->cboImpuesto->setCurrentIndex(w->cboImpuesto->findText("IVA 16 %"));
            w->cmdOK->click();
        });
        module->OpenForm(id, Variant(int16_t(1)), true);
        const int32_t saved = int32_t(module->Property("ProductID").toLong());
        EXPECT_EQ(saved, id ? id : int32_t(db.dl().ExecuteScalar("SELECT MAX(ProductID) FROM orgProduct").toLong()));
        EXPECT_EQ(db.dl().ExecuteScalar("SELECT TaxTypeID FROM orgProduct WHERE ProductID=?", {Variant(saved)}).toLong(), 5);
    }
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT COUNT(*) FROM orgProduct").toLong(), 2);
}

// A stored line of "Documentos" keeps the tax it carries when the document is saved again
// (its product's type changed since); a product chosen anew gives the line that product's.
TEST_F(ProductWindows, AStoredDocumentosLineKeepsItsTaxUntilAProductIsChosen) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, "
                            "'Cliente Norte', 412)");
    test::FixtureSql(db.dl(), "UPDATE orgProduct SET TaxTypeID=6 WHERE ProductID=?", {Variant(product)});
    db.dl().ExecuteNonQuery("INSERT INTO orgProduct (ProductKey, ProductName, TaxTypeID) VALUES ('MN-1', 'Maniobras', 5)");
    const int32_t other = int32_t(db.dl().ExecuteScalar("SELECT last_insert_rowid()").toLong());
    const auto saved = [&](int32_t id, const std::function<void(frmDocumento&)>& change) {
        frmDocumento w(db.engine(), id);
        change(w);
        EXPECT_TRUE(w.Save()) << Boxes::Last().text.toStdString();
        return w.RecordID();
    };
    const auto line = [&](int32_t doc) {
        return db.dl()
            .ExecuteScalar("SELECT ProductID || '|' || TaxTypeID || '|' || TaxPerc || '|' || RetentionPerc FROM "
                           "docDocumentItem WHERE DocumentID=?",
                           {Variant(doc)})
            .text();
    };
    const int32_t doc = saved(0, [&](frmDocumento& w) {
        w.cboEmpresa->setCurrentIndex(w.cboEmpresa->findData(20));
        w.SetLineProduct(0, product);
        w.SetLineText(0, frmDocumento::Cantidad, "1");
        w.SetLineText(0, frmDocumento::Precio, "1000");
    });
    EXPECT_EQ(line(doc), QString("%1|6|0.16|0.04").arg(product));
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(), 1120.0);
    test::FixtureSql(db.dl(), "UPDATE orgProduct SET TaxTypeID=5 WHERE ProductID=?", {Variant(product)});
    saved(doc, [](frmDocumento& w) { w.SetLineText(0, frmDocumento::Precio, "2000"); });
    EXPECT_EQ(line(doc), QString("%1|6|0.16|0.04").arg(product));
    // The product chosen in place of the other gives the line its own price, none here: the
    // clerk types it.
    saved(doc, [&](frmDocumento& w) {
        w.SetLineProduct(0, other);
        w.SetLineText(0, frmDocumento::Precio, "2000");
    });
    EXPECT_EQ(line(doc), QString("%1|5|0.16|0.0").arg(other));
    EXPECT_EQ(db.dl().ExecuteScalar("SELECT Total FROM docDocument WHERE DocumentID=?", {Variant(doc)}).toDouble(), 2320.0);
}

// A database of the previous version gets the tax type of VAT withheld, and "Productos", at
// its first start; one that gave the ID 6 to a type of its own keeps it, and the new type
// takes another ID.
TEST(ProductsSchema, ThePreviousVersionGetsTheWithheldVatTypeAndTheProductList) {
    for (const bool sixTaken : {false, true}) {
        SCOPED_TRACE(sixTaken);
        test::TestDatabase old;
        DataLayer& dl = old.dl();
        for (const char* st : {"DROP VIEW vwProductList", "DELETE FROM engModule WHERE DLL='Product'",
                               "DELETE FROM engTaxType WHERE TaxTypeID=6", "DELETE FROM engSchemaVersion WHERE Version >= 322"})
            test::WithoutRules(dl, st);
        if (sixTaken)
            test::WithoutRules(dl, "INSERT INTO engTaxType (TaxTypeID, TaxTypeName, IVA_Perc) VALUES (6, 'IVA 8 %', 0.08)");
        const QStringList applied = HostDatabase::ApplySchema(dl, HostDatabase::LargeCatalogues::LeaveOut);
        ASSERT_FALSE(applied.isEmpty());
        EXPECT_EQ(applied.first(), "322_products_and_withheld_vat.sql");
        EXPECT_EQ(dl.ExecuteScalar("SELECT TaxTypeID || '|' || IVA_Perc || '|' || Retencion_IVA FROM vwQELTaxPerc "
                                   "WHERE TaxTypeID IN (SELECT TaxTypeID FROM engTaxType WHERE TaxTypeName=?)",
                                   {Variant(QString::fromUtf8("IVA 16 % con retención 4 %"))})
                      .text(),
                  QString(sixTaken ? "7|0.16|0.04" : "6|0.16|0.04"));
        EXPECT_EQ(dl.Dlookup("TaxTypeName", "engTaxType", "TaxTypeID=6").text(),
                  sixTaken ? QString("IVA 8 %") : QString::fromUtf8("IVA 16 % con retención 4 %"));
        EXPECT_EQ(dl.ExecuteScalar("SELECT COUNT(*) FROM engModule WHERE DLL='Product' AND ModuleName='Productos'").toLong(), 1);
        EXPECT_TRUE(dl.TableExists("vwProductList"));
    }
}

// A product made for a document line without a currency stores currency 0, which is none: its
// SAT key is mended and saved without the clerk touching the currency, which stays as stored;
// a currency the host does not list is refused.
TEST_F(ProductWindows, AProductOfCurrencyZeroIsMendedAsItIs) {
    HostWindow host(db.engine());
    {
        TransactionScope tx(db.dl());
        ClaimRow(db.dl(), "orgProduct", product);
        db.dl().ExecuteNonQuery("UPDATE orgProduct SET CurrencyID=0 WHERE ProductID=?", {Variant(product)});
        tx.Commit();
    }
    const struct {
        const char* currency;  // typed over what the window shows; nullptr leaves it
        const char* refused;   // the box; nullptr when saved
    } cases[] = {
        {nullptr, nullptr},
        {"999", "«Moneda (ID)»: no hay una moneda con el ID 999."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency ? c.currency : "as shown");
        selectProduct(host);
        QPointer<frmProducto> w = openFromList(host);
        ASSERT_TRUE(w);
        w->Field("ClaveProdServ")->setText("78101800");
        if (c.currency) w->Field("CurrencyID")->setText(c.currency);
        Boxes::Reset();
        w->cmdOK->click();
        if (c.refused) {
            EXPECT_EQ(Boxes::Last().text, QString::fromUtf8(c.refused));
            if (w) w->reject();
            continue;
        }
        EXPECT_EQ(Boxes::Shown().size(), 0) << Boxes::Last().text.toStdString();
        EXPECT_EQ(scalar("SELECT ClaveProdServ || '|' || IFNULL(CurrencyID, 'ninguna') FROM orgProduct WHERE ProductID=?")
                      .text(),
                  "78101800|0");
    }
}

// A save that leaves "Impuesto" as shown leaves the tax columns as stored, a rate kept beside
// the type by another writer included; a type chosen writes the type and its rate.
TEST_F(ProductWindows, AnImpuestoLeftAsShownKeepsTheStoredRate) {
    HostWindow host(db.engine());
    {
        TransactionScope tx(db.dl());
        ClaimRow(db.dl(), "orgProduct", product);
        db.dl().ExecuteNonQuery("UPDATE orgProduct SET TaxTypeID=5, TaxPerc=0.15 WHERE ProductID=?", {Variant(product)});
        tx.Commit();
    }
    const struct {
        const char* chosen;  // nullptr: as shown
        const char* stored;  // TaxTypeID|TaxPerc afterwards
    } cases[] = {{nullptr, "5|0.15"}, {"IVA 16 % con retención 4 %", "6|0.16"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "as shown");
        selectProduct(host);
        QPointer<frmProducto> w = openFromList(host);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->cboImpuesto->currentText(), "IVA 16 %");
        w->Field("ClaveProdServ")->setText("78101800");
        if (c.chosen) w->cboImpuesto->setCurrentIndex(w->cboImpuesto->findText(QString::fromUtf8(c.chosen)));
        Boxes::Reset();
        w->cmdOK->click();
        EXPECT_EQ(Boxes::Shown().size(), 0) << Boxes::Last().text.toStdString();
        EXPECT_EQ(scalar("SELECT TaxTypeID || '|' || TaxPerc FROM orgProduct WHERE ProductID=?").text(), c.stored);
    }
}

// A line's product chosen in place of another gives the line that product's description, unit
// and price: the former product's say nothing of it, and the CFDI would state the new key with
// them. So does a product made with "Producto nuevo" once the clerk agreed to replace the
// line's; "No" leaves the line as it was. A line of no product keeps what the clerk typed and
// takes only what it does not say yet.
TEST_F(ProductWindows, AProductChosenInPlaceOfAnotherGivesTheLineItsOwnTexts) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, "
                            "'Cliente Norte', 412)");
    db.dl().ExecuteNonQuery("INSERT INTO orgProduct (ProductKey, ProductName, Unit, PriceList) VALUES ('DIESEL', ?, "
                            "'Litro', 23.5), ('MANIOBRA', 'Maniobra de carga', 'Servicio', 850)",
                            {Variant(QString::fromUtf8("Diésel automotriz"))});
    const int32_t diesel = db.dl().Dlookup("ProductID", "orgProduct", "ProductKey='DIESEL'").toLong();
    const int32_t maniobra = db.dl().Dlookup("ProductID", "orgProduct", "ProductKey='MANIOBRA'").toLong();
    frmDocumento w(db.engine(), 0);
    w.show();
    const auto texts = [&](int row) {
        QStringList t;
        for (const int c : {int(frmDocumento::Descripcion), int(frmDocumento::Unidad), int(frmDocumento::Precio)})
            t << w.lvLineas->item(row, c)->text();
        return t.join("|");
    };
    w.cboEmpresa->setCurrentIndex(w.cboEmpresa->findData(20));
    w.SetLineProduct(0, diesel);
    w.SetLineText(0, frmDocumento::Cantidad, "2");
    EXPECT_EQ(texts(0), QString::fromUtf8("Diésel automotriz|Litro|23.5"));
    w.SetLineProduct(0, maniobra);
    EXPECT_EQ(texts(0), "Maniobra de carga|Servicio|850");
    w.SetLineProduct(0, diesel);
    EXPECT_EQ(texts(0), QString::fromUtf8("Diésel automotriz|Litro|23.5"));

    // "Producto nuevo" on that line: "No" keeps it, "Sí" gives it the product made.
    const auto makeProduct = [&](int answer) {
        Boxes::Reset();
        Boxes::ScriptAnswer(answer);
        if (answer == vb::Yes)
            firstwaybill::WhenShown("frmProducto", [](QWidget* window) {
                auto* product = static_cast<frmProducto*>(window);
                product->Field("ProductKey")->setText("ESTADIA");
                product->Field("ProductName")->setText(QString::fromUtf8("Estadía"));
                product->Field("Unit")->setText("Día");
                product->cmdOK->click();
            });
        w.lvLineas->setCurrentCell(0, frmDocumento::Descripcion);
        w.cmdNuevoProducto->click();
    };
    makeProduct(vb::No);
    EXPECT_EQ(texts(0), QString::fromUtf8("Diésel automotriz|Litro|23.5"));
    makeProduct(vb::Yes);
    EXPECT_TRUE(Boxes::Last().text.contains(QString::fromUtf8("en lugar de «DIESEL - Diésel automotriz»")))
        << Boxes::Last().text.toStdString();
    EXPECT_EQ(texts(0), QString::fromUtf8("Estadía|Día|"));
    ASSERT_TRUE(w.Save()) << Boxes::Last().text.toStdString();
    EXPECT_EQ(db.dl()
                  .ExecuteScalar("SELECT p.ProductKey || '|' || i.Description || '|' || i.Unit || '|' || "
                                 "IFNULL(i.UnitPrice, 0) FROM docDocumentItem i JOIN orgProduct p ON p.ProductID = "
                                 "i.ProductID WHERE i.DocumentID=?",
                                 {Variant(w.RecordID())})
                  .text(),
              QString::fromUtf8("ESTADIA|Estadía|Día|0.0"));

    // A line of no product, its description typed: the product fills the rest.
    const int typed = w.AddLine();
    w.SetLineText(typed, frmDocumento::Descripcion, "Diesel para el tractor");
    w.SetLineProduct(typed, diesel);
    EXPECT_EQ(texts(typed), "Diesel para el tractor|Litro|23.5");
}

// A line's text cells in "Documentos" show what a save stores, once left and once saved:
// blanks that the CFDI's type collapses (around, inside, tabs) are gone from the cell as from
// the row; a text stored as typed stays as typed. Reopened, the document shows the same.
TEST_F(ProductWindows, ALinesTextsShowWhatWasStored) {
    db.dl().ExecuteNonQuery("INSERT INTO orgBusinessEntity (BusinessEntityID, OfficialName, CountryID) VALUES (20, "
                            "'Cliente Norte', 412)");
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"  Mesas   de pino  ", "Mesas de pino"},
                 {"Sillas\tde\tencino", "Sillas de encino"},
                 {"Bancos", "Bancos"}};
    frmDocumento w(db.engine(), 0);
    w.show();
    w.cboEmpresa->setCurrentIndex(w.cboEmpresa->findData(20));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const int row = i == 0 ? 0 : w.AddLine();
        w.SetLineText(row, frmDocumento::Descripcion, QString::fromUtf8(cases[i].typed));
        w.SetLineText(row, frmDocumento::Unidad, QString::fromUtf8(cases[i].typed));
        w.SetLineText(row, frmDocumento::Cantidad, "1");
        // Left, the cells show already what the save will store.
        EXPECT_EQ(w.lvLineas->item(row, frmDocumento::Descripcion)->text(), QString::fromUtf8(cases[i].stored));
        EXPECT_EQ(w.lvLineas->item(row, frmDocumento::Unidad)->text(), QString::fromUtf8(cases[i].stored));
    }
    ASSERT_TRUE(w.Save()) << Boxes::Last().text.toStdString();
    frmDocumento again(db.engine(), w.RecordID());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].typed);
        const QString stored = db.dl()
                                   .ExecuteScalar("SELECT Description || '|' || Unit FROM docDocumentItem WHERE "
                                                  "DocumentID=? AND LineNumber=?",
                                                  {Variant(w.RecordID()), Variant(int32_t(i + 1))})
                                   .text();
        EXPECT_EQ(stored, QString::fromUtf8(cases[i].stored) + "|" + QString::fromUtf8(cases[i].stored));
        for (frmDocumento* shown : {&w, &again})
            EXPECT_EQ(shown->lvLineas->item(i, frmDocumento::Descripcion)->text() + "|" +
                          shown->lvLineas->item(i, frmDocumento::Unidad)->text(),
                      stored);
    }
    // Nothing is left to save: a second "Guardar" writes nothing.
    const Variant version = db.dl().Dlookup("RowVersion", "docDocument", "DocumentID=?", {Variant(w.RecordID())});
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(db.dl().Dlookup("RowVersion", "docDocument", "DocumentID=?", {Variant(w.RecordID())}).text(), version.text());
}

// A database whose products "Productos" marked 1 or 0 has them written "Sí" or "No" at its
// first start, as a goods line writes them, each product's version moving on; a mark no
// reading takes is left for a clerk to mend.
TEST(ProductsSchema, TheStoredHazardMarksAreWrittenInOneForm) {
    test::TestDatabase old;
    DataLayer& dl = old.dl();
    const QString si = QString::fromUtf8("Sí");
    const struct {
        Variant stored;
        Variant after;
        bool moved;
    } cases[] = {{Variant("1"), Variant(si), true},   {Variant("0"), Variant("No"), true},
                 {Variant("si"), Variant(si), true},  {Variant(" NO "), Variant("No"), true},
                 {Variant(si), Variant(si), false},   {Variant("No"), Variant("No"), false},
                 {Variant::Null(), Variant::Null(), false}, {Variant("X"), Variant("X"), false}};
    for (const auto& c : cases)
        test::WithoutRules(dl, "INSERT INTO orgProduct (ProductName, MaterialPeligroso, RowVersion) VALUES ('Marcado', ?, 3)",
                           {c.stored});
    test::WithoutRules(dl, "DELETE FROM engSchemaVersion WHERE Version >= 326");
    const QStringList applied = HostDatabase::ApplySchema(dl, HostDatabase::LargeCatalogues::LeaveOut);
    EXPECT_TRUE(applied.contains("326_product_hazard_mark.sql")) << applied.join(",").toStdString();
    RecordsetPtr rs = dl.GetRecordset("SELECT MaterialPeligroso, RowVersion FROM orgProduct WHERE ProductName='Marcado' ORDER BY ProductID");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.isNull() ? std::string("Null") : c.stored.text().toStdString());
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("MaterialPeligroso"), c.after);
        EXPECT_EQ(rs->Value("RowVersion").toLong(), c.moved ? 4 : 3);
        rs->MoveNext();
    }
    dl.Dispose(rs);
}

// The hazardous material's key and its packaging are keys of the SAT's lists, read as the
// goods dialog's boxes read them: in capitals, the list's own spelling stored; a key the list
// does not hold is refused naming the box, and the stored product stays as it was.
TEST_F(ProductWindows, TheHazardKeyAndPackagingAreKeysOfTheSatsLists) {
    HostWindow host(db.engine());
    const struct {
        const char* hazard;     // typed into "Clave material peligroso"
        const char* packaging;  // typed into "Tipo embalaje"
        const char* stored;     // CveMaterialPeligroso|Embalaje after "Aceptar"
        const char* refused;    // the box that says why, nullptr when saved
    } cases[] = {
        {"1075", "1a1", "1075|1A1", nullptr},
        {" 1075 ", "4H2 - Cajas de plástico rígido", "1075|4H2", nullptr},
        {"", "", "|", nullptr},
        {"99999", "1A1", "|", "La clave «99999» de «Clave material peligroso» no está en el catálogo del SAT."},
        {"1075", "zz9", "|", "La clave «ZZ9» de «Tipo embalaje» no está en el catálogo del SAT."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hazard) + " / " + c.packaging);
        {
            TransactionScope tx(db.dl());
            ClaimRow(db.dl(), "orgProduct", product);
            db.dl().ExecuteNonQuery("UPDATE orgProduct SET CveMaterialPeligroso=NULL, Embalaje=NULL WHERE ProductID=?",
                                    {Variant(product)});
            tx.Commit();
        }
        selectProduct(host);
        QPointer<frmProducto> w = openFromList(host);
        ASSERT_TRUE(w);
        w->Field("CveMaterialPeligroso")->setText(QString::fromUtf8(c.hazard));
        w->Field("Embalaje")->setText(QString::fromUtf8(c.packaging));
        Boxes::Reset();
        w->cmdOK->click();
        if (c.refused) {
            EXPECT_EQ(Boxes::Last().text, QString::fromUtf8(c.refused));
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            w->reject();
        } else {
            EXPECT_EQ(Boxes::Shown().size(), 0) << Boxes::Last().text.toStdString();
        }
        EXPECT_EQ(scalar("SELECT IFNULL(CveMaterialPeligroso, '') || '|' || IFNULL(Embalaje, '') FROM orgProduct WHERE "
                         "ProductID=?")
                      .text(),
                  QString::fromUtf8(c.stored));
    }
}
