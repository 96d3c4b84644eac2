// The goods grid of the general panel over the document's goods lines.
#include <QTimer>

#include "GeneralFixture.h"
#include "frmMercancia.h"

using namespace generaltest;
using corvane::Variant;
using transport::ucGeneral;

namespace {

QString lines(const transport::clsMercancias& goods) {
    QStringList out;
    for (const auto& m : goods)
        out << QString("%1:%2:%3:%4").arg(m->ID).arg(m->Key).arg(m->Cantidad).arg(m->Descripcion);
    return out.join(" ");
}

// Answers the goods dialog when it shows: OK after the edit, or Cancel.
void answerDialog(std::function<void(transport::frmMercancia*)> edit, bool ok) {
    QTimer::singleShot(0, [edit, ok] {
        transport::frmMercancia* d = transport::frmMercancia::Current();
        ASSERT_TRUE(d);
        if (edit) edit(d);
        (ok ? d->cmdOK : d->cmdCancel)->click();
    });
}

class Goods : public GeneralTest {
protected:
    // A stored waybill with two goods lines, open in the window.
    ucGeneral* openStored() {
        transport::frmMain* w = open();
        ucGeneral* g = w->ucGeneral;
        for (const char* d : {"Cajas", "Tarimas"}) {
            g->jgdItems->EditCell(0, "Descripcion", Variant(d));
            g->jgdItems->EditCell(0, "Cantidad", Variant("1"));
            g->jgdItems->Update();
        }
        engine.Save(w);
        const int32_t id = w->ID;
        delete w;
        window = open(id);
        return window->ucGeneral;
    }
    transport::frmMain* window = nullptr;
};

}  // namespace

TEST_F(Goods, GridEditsAreMirroredInTheGoodsAndOnlyStoredLinesAreRemembered) {
    ucGeneral* g = openStored();
    auto goods = g->CartaPorte->Mercancias();
    const int32_t a = goods->Item(1)->ID, b = goods->Item(2)->ID;
    ASSERT_GT(a, 0);
    EXPECT_EQ(g->jgdItems->ItemCount(), 2);
    EXPECT_EQ(g->jgdItems->CellText(2, g->jgdItems->ColumnIndex("Descripcion")), "Tarimas");

    // Added: a new line with its temporary ID; the row's ID cell is not taken.
    g->jgdItems->EditCell(0, "ID", Variant(int32_t(999)));
    g->jgdItems->EditCell(0, "Cantidad", Variant("2"));
    g->jgdItems->EditCell(0, "Descripcion", Variant("Sacos"));
    g->jgdItems->Update();
    EXPECT_EQ(lines(*goods), QString("%1:ID%1:1:Cajas %2:ID%2:1:Tarimas -3:ID-3:2:Sacos").arg(a).arg(b));

    // Edited in place.
    g->jgdItems->EditCell(1, "Cantidad", Variant("5"));
    g->jgdItems->Update();
    EXPECT_EQ(goods->Item(1)->Cantidad, 5);

    // Deleted: the new line leaves no trace, the stored one waits for the save.
    g->jgdItems->SetRow(3);
    EXPECT_TRUE(g->jgdItems->DeleteSelected());
    EXPECT_EQ(g->CartaPorte->MercanciasDeleted()->Count(), 0);
    g->jgdItems->SetRow(2);
    EXPECT_TRUE(g->jgdItems->DeleteSelected());
    auto removed = g->CartaPorte->MercanciasDeleted();
    ASSERT_EQ(removed->Count(), 1);
    EXPECT_EQ(removed->Item(1)->ID, b);
    EXPECT_EQ(removed->Item(1)->Key, "ID" + QString::number(b));
    EXPECT_EQ(lines(*goods), QString("%1:ID%1:5:Cajas").arg(a));

    engine.Save(window);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportMercancia").toLong(), 1);
    EXPECT_EQ(dl().ExecuteScalar("SELECT Cantidad FROM docTransportMercancia").toDouble(), 5);
}

TEST_F(Goods, TheDialogOpensOnTheNewRecordLineAndCancelRemovesTheLine) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    auto goods = g->CartaPorte->Mercancias();
    g->jgdItems->EditCell(0, "Cantidad", Variant("3"));
    g->jgdItems->EditCell(0, "Descripcion", Variant("Llantas"));
    g->jgdItems->EditCell(0, "BienesTransp", Variant("25171500"));
    g->jgdItems->EditCell(0, "PesoEnKg", Variant("80"));

    QString seen;
    answerDialog([&](transport::frmMercancia* d) {
        seen = d->txtDescripcion->text() + "/" + d->txtCantidad->text() + "/" + d->txtBienesTransp->text() + "/" +
               d->txtPesoEnKg->text() + "/" + d->Mercancia->MaterialPeligroso;
    }, false);
    g->jgdItems->DoubleClick(0);
    EXPECT_EQ(seen, "Llantas/3/25171500 - /80/No");  // a key the catalogue lacks shows with an empty name
    EXPECT_EQ(goods->Count(), 0);  // cancelled: the line the dialog was opened on is gone

    const int before = w->NumErrores;
    answerDialog([](transport::frmMercancia* d) {
        d->txtClaveUnidad->setProperty("Tag", "H87");  // the key the unit picker brings
        d->txtClaveUnidad->setText("H87 - Pieza");
    }, true);
    g->jgdItems->DoubleClick(0);
    ASSERT_EQ(goods->Count(), 1);
    EXPECT_EQ(goods->Item(1)->Descripcion, "Llantas");
    EXPECT_EQ(goods->Item(1)->ClaveUnidad, "H87");
    EXPECT_EQ(g->jgdItems->ItemCount(), 1);
    EXPECT_EQ(g->jgdItems->CellText(1, g->jgdItems->ColumnIndex("ClaveUnidad")), "H87");
    EXPECT_NE(w->NumErrores, before);  // recounted for the new line
    EXPECT_EQ(g->jgdItems->CellText(0, g->jgdItems->ColumnIndex("Descripcion")), "");  // not added twice
    g->jgdItems->Update();
    EXPECT_EQ(goods->Count(), 1);
}

TEST_F(Goods, TheDialogWithoutARowAddsALineOnlyOnOk) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    auto goods = g->CartaPorte->Mercancias();
    answerDialog(nullptr, false);
    g->jgdItems->DoubleClick(-1);
    EXPECT_EQ(goods->Count(), 0);
    answerDialog([](transport::frmMercancia* d) { d->txtDescripcion->setText("Cemento"); }, true);
    g->jgdItems->DoubleClick(-1);
    ASSERT_EQ(goods->Count(), 1);
    EXPECT_EQ(goods->Item(1)->Descripcion, "Cemento");

    // An existing line: the dialog edits it in place; Cancel leaves it as it was.
    answerDialog([](transport::frmMercancia* d) { d->txtDescripcion->setText("otro"); }, false);
    g->jgdItems->DoubleClick(1);
    EXPECT_EQ(goods->Count(), 1);
    EXPECT_EQ(goods->Item(1)->Descripcion, "Cemento");
}

// A quantity typed into a stored line and left in its row (Enter): the dialog opened on
// that row shows it, and the line keeps it whatever the dialog's answer.
TEST_F(Goods, TheDialogOnARowShowsWhatWasTypedInIt) {
    ucGeneral* g = openStored();
    auto goods = g->CartaPorte->Mercancias();
    for (bool ok : {false, true}) {
        const QString typed = ok ? "9" : "7";
        g->jgdItems->EditCell(2, "Cantidad", Variant(typed));
        QString seen;
        answerDialog([&](transport::frmMercancia* d) { seen = d->txtCantidad->text(); }, ok);
        g->jgdItems->DoubleClick(2);
        EXPECT_EQ(seen, typed) << ok;
        EXPECT_EQ(goods->Item(2)->Cantidad, typed.toDouble()) << ok;
        EXPECT_EQ(g->jgdItems->CellText(2, g->jgdItems->ColumnIndex("Cantidad")), typed) << ok;
    }
    EXPECT_EQ(goods->Count(), 2);
}

TEST_F(Goods, TheCountFollowsAnEditThatBreaksARuleAndOneThatMendsIt) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    const int col = g->jgdItems->ColumnIndex("ClaveUnidad");
    g->jgdItems->EditCell(0, "Descripcion", Variant("Cajas"));
    g->jgdItems->EditCell(0, "ClaveUnidad", Variant("XBX"));
    g->jgdItems->SetRow(-1);
    g->jgdItems->SetRow(1);  // moving in the grid recounts
    const int mended = w->NumErrores;
    auto has = [&] {
        for (const auto& e : *g->CartaPorte->Errores())
            if (e->Descripcion == "Se tiene que asignar una clave de unidad") return true;
        return false;
    };
    EXPECT_FALSE(has());
    g->jgdItems->EditCell(1, "ClaveUnidad", Variant::Null());
    g->jgdItems->SetRow(0);
    EXPECT_GT(w->NumErrores, mended);
    EXPECT_TRUE(has());
    g->jgdItems->EditCell(1, "ClaveUnidad", Variant("XBX"));
    g->jgdItems->SetRow(0);
    EXPECT_EQ(w->NumErrores, mended);
    EXPECT_FALSE(has());
    EXPECT_EQ(g->jgdItems->CellText(1, col), "XBX");
}

// A waybill that may not be changed (here suppressed): its goods grid takes no typed value,
// a row still opens its dialog (locked), and a double-click without a row adds no line.
TEST_F(Goods, ALockedWaybillsGoodsOpenLockedAndTakeNothing) {
    openStored();
    const int32_t id = window->ID;
    delete window;
    sql("UPDATE docTransport SET DeletedOn='2024-02-02 10:00:00' WHERE TransportID=?", {Variant(id)});
    window = open(id);
    ucGeneral* g = window->ucGeneral;
    ASSERT_TRUE(window->DocBloqueado());
    auto goods = g->CartaPorte->Mercancias();
    EXPECT_TRUE(g->jgdItems->isEnabled());  // its rows can still be read and opened
    g->jgdItems->EditCell(1, "Cantidad", Variant("9"));
    g->jgdItems->EditCell(0, "Descripcion", Variant("Sacos"));
    g->jgdItems->SetRow(2);
    EXPECT_EQ(lines(*goods), QString("%1:ID%1:1:Cajas %2:ID%2:1:Tarimas").arg(goods->Item(1)->ID).arg(goods->Item(2)->ID));

    bool locked = false;
    answerDialog([&](transport::frmMercancia* d) {
        locked = d->txtCantidad->isReadOnly() && !d->jgdGuias->AllowEdit();
    }, true);
    g->jgdItems->DoubleClick(1);
    EXPECT_TRUE(locked);

    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        if (auto* d = transport::frmMercancia::Current()) {
            opened = true;
            d->cmdCancel->click();
        }
    });
    g->jgdItems->DoubleClick(-1);
    flush();
    EXPECT_FALSE(opened);
    EXPECT_EQ(goods->Count(), 2);
}

// A line typed in the grid reads the same in the grid, in the goods dialog opened on it
// before it was added, and in the stored row: numbers by the one rule of every box ("2,000"
// is 2000), keys as the SAT's catalogues write them ("h87" is H87), the unit copied, and a
// key no catalogue holds refused naming the column.
TEST_F(Goods, ALineTypedInTheGridReadsTheSameInTheDialogAndTheStoredRow) {
    struct Case {
        const char* cantidad;
        const char* clave;       // ClaveUnidad typed
        const char* bienes;      // BienesTransp typed
        const char* dialog;      // Cantidad/ClaveUnidad/Unidad the dialog shows; empty: refused
        const char* stored;      // Cantidad|ClaveUnidad|Unidad|BienesTransp stored
        const char* refusal;     // the start of the box's message
    };
    const Case cases[] = {
        {"2,000", "XBX", "25171500", "2000/XBX - Caja/Caja", "2000.0|XBX|Caja|25171500"},
        {"1.5", "h87", " 25171500 ", "1.5/H87 - Pieza/Caja", "1.5|H87|Caja|25171500"},
        {"3", "H87", "10101", "", "", "La clave «10101» de «Clave Producto» no está en el catálogo del SAT."},
        {"3", "zz9", "25171500", "", "", "La clave «ZZ9» de «Clave Unidad» no está en el catálogo del SAT."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cantidad) + " " + c.clave + " " + c.bienes);
        transport::frmMain* w = open();
        ucGeneral* g = w->ucGeneral;
        g->jgdItems->EditCell(0, "Cantidad", Variant(c.cantidad));
        g->jgdItems->EditCell(0, "Descripcion", Variant("Segunda linea"));
        g->jgdItems->EditCell(0, "BienesTransp", Variant(c.bienes));
        g->jgdItems->EditCell(0, "ClaveUnidad", Variant(c.clave));
        g->jgdItems->EditCell(0, "Unidad", Variant("Caja"));
        g->jgdItems->EditCell(0, "PesoEnKg", Variant("5"));
        QString seen;
        bool shown = false;
        corvane::Boxes::Reset();
        if (*c.dialog)
            answerDialog([&](transport::frmMercancia* d) {
                shown = true;
                seen = d->txtCantidad->text() + "/" + d->txtClaveUnidad->text() + "/" + d->cboUnidad->currentText();
            }, true);
        g->jgdItems->DoubleClick(0);
        if (!*c.dialog) {
            EXPECT_EQ(transport::frmMercancia::Current(), nullptr);
            EXPECT_TRUE(corvane::Boxes::Last().text.startsWith(QString::fromUtf8(c.refusal)))
                << corvane::Boxes::Last().text.toStdString();
            EXPECT_EQ(g->CartaPorte->Mercancias()->Count(), 0);
            delete w;
            continue;
        }
        EXPECT_EQ(seen, c.dialog);
        engine.Save(w);
        EXPECT_EQ(dl().ExecuteScalar("SELECT Cantidad || '|' || ClaveUnidad || '|' || Unidad || '|' || BienesTransp FROM "
                                     "docTransportMercancia WHERE TransportID=?",
                                     {Variant(w->ID)})
                      .text(),
                  c.stored);
        delete w;
    }
}

// The grid's cells and the dialog's boxes are read by one reading of the goods line: fed
// the same texts they store the same line, and refuse the same texts. The product key and
// the measures' unit are the dialog's own boxes: read the same way (no blanks), the key
// binds the product the grid's save would bind, not a new one.
TEST_F(Goods, TheGridAndTheDialogFedTheSameTextsStoreTheSameLine) {
    sql("INSERT INTO orgProduct (ProductKey, ProductName) VALUES ('CAJA-02', 'Caja chica')");
    const Variant caja = dl().ExecuteScalar("SELECT ProductID FROM orgProduct WHERE ProductKey='CAJA-02'");
    const QString unidad31 = "Caja de carton corrugado grande";  // 31 characters: the SAT takes 20
    struct Case {
        const char* what;
        const char* column;  // the grid's column, empty for a box the dialog alone has
        QString typed;
        std::function<void(transport::frmMercancia*, const QString&)> box;
        const char* stored;  // the row's Unidad|Descripcion|Productkey|bound to CAJA-02|Dimensiones; empty: refused
    };
    const auto unidad = [](transport::frmMercancia* d, const QString& t) { d->cboUnidad->setEditText(t); };
    const auto descripcion = [](transport::frmMercancia* d, const QString& t) { d->txtDescripcion->setText(t); };
    const Case cases[] = {
        {"a unit with blanks", "Unidad", "  Caja  ", unidad, "Caja|Cajas||0|"},
        {"a unit longer than the SAT takes", "Unidad", unidad31, unidad, ""},
        {"a description with runs of blanks", "Descripcion", " Cajas  de   carton ", descripcion,
         "Caja|Cajas de carton||0|"},
        {"a product key with blanks", "", "  CAJA-02  ",
         [](transport::frmMercancia* d, const QString& t) { d->txtProductKey->setText(t); },
         "Caja|Cajas|CAJA-02|1|"},
        {"a measures' unit with a blank", "", "cm ",
         [](transport::frmMercancia* d, const QString& t) {
             d->txtLongitud->setText("50");
             d->txtAltura->setText("40");
             d->txtAnchura->setText("30");
             d->cboUnidadDimension->setEditText(t);
         },
         "Caja|Cajas||0|50/40/30cm"},
    };
    const auto storedLine = [&](int32_t transport) {
        return dl().ExecuteScalar("SELECT Unidad || '|' || Descripcion || '|' || IFNULL(Productkey, '') || '|' || "
                                  "(IFNULL(ProductID, 0) = ?) || '|' || IFNULL(Dimensiones, '') FROM "
                                  "docTransportMercancia WHERE TransportID=?",
                                  {caja, Variant(transport)})
            .text();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected = QString::fromUtf8(c.stored);
        QStringList stored;  // by the grid, then by the dialog
        QStringList refusals;
        for (const bool grid : {true, false}) {
            if (grid && !*c.column) continue;
            transport::frmMain* w = open();
            ucGeneral* g = w->ucGeneral;
            corvane::Boxes::Reset();
            if (grid) {
                g->jgdItems->EditCell(0, "Cantidad", Variant("1"));
                g->jgdItems->EditCell(0, "Descripcion", Variant("Cajas"));
                g->jgdItems->EditCell(0, "Unidad", Variant("Caja"));
                g->jgdItems->EditCell(0, c.column, Variant(c.typed));
                g->jgdItems->Update();
            } else {
                QTimer::singleShot(0, [&] {
                    transport::frmMercancia* d = transport::frmMercancia::Current();
                    ASSERT_TRUE(d);
                    d->txtCantidad->setText("1");
                    d->txtDescripcion->setText("Cajas");
                    d->cboUnidad->setEditText("Caja");
                    c.box(d, c.typed);
                    d->cmdOK->click();
                    if (d->isVisible()) d->cmdCancel->click();  // refused: the dialog stayed open
                });
                g->jgdItems->DoubleClick(-1);
            }
            if (g->CartaPorte->Mercancias()->Count() == 0) {
                refusals << (corvane::Boxes::Shown().isEmpty() ? QString() : corvane::Boxes::Shown().last().text);
                delete w;
                continue;
            }
            engine.Save(w);
            stored << storedLine(w->ID);
            delete w;
        }
        if (expected.isEmpty()) {
            EXPECT_EQ(stored, QStringList());
            for (const QString& r : refusals)
                EXPECT_TRUE(r.contains(QString::fromUtf8("admite hasta 20 caracteres y «%1» tiene 31").arg(c.typed)))
                    << r.toStdString();
            EXPECT_EQ(refusals.size(), *c.column ? 2 : 1);
        } else {
            EXPECT_EQ(refusals, QStringList());
            for (const QString& s : stored) EXPECT_EQ(s, expected);
            EXPECT_EQ(stored.size(), *c.column ? 2 : 1);
        }
    }
    // No second product was made for the key typed with blanks.
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgProduct WHERE TRIM(ProductKey)='CAJA-02'").toLong(), 1);
}

// A line's unit weight is its product's while the line's weight is what that weight gives:
// reopened and given a new quantity in the goods dialog, the line weighs that many units of
// the product (100 of 0.123456789 kg: 12.346 kg, not 100 times 0.37 over 3), and the product
// keeps its weight. Only a weight stated that differs gives the product a new one (the 12.5 kg
// for 2 of a new line); saves that change nothing leave the products' rows and versions, two
// lines of one product at different unit weights included.
TEST_F(Goods, AProductsUnitWeightGoesThroughTheDialogAndSavesThatChangeNothing) {
    sql("INSERT INTO orgProduct (ProductKey, ProductName, ProductWeight, MaterialPeligroso) VALUES "
        "('TOR1', 'Tornillos', 0.123456789, 'No'), ('TOR2', 'Tuercas', 0.123456789, 'No')");
    const auto product = [&](const char* key, const char* column) {
        return dl().ExecuteScalar(QString("SELECT %1 FROM orgProduct WHERE ProductKey=?").arg(column), {Variant(key)});
    };
    const auto addLine = [](ucGeneral* g, const char* key, const char* quantity, const char* weight) {
        answerDialog(
            [=](transport::frmMercancia* d) {
                d->txtProductKey->setText(key);
                d->txtDescripcion->setText(key);
                d->txtCantidad->setText(quantity);
                d->txtPesoEnKg->setText(weight);
            },
            true);
        g->jgdItems->DoubleClick(-1);
    };
    transport::frmMain* w = open();
    addLine(w->ucGeneral, "TOR1", "3", "0.37");
    addLine(w->ucGeneral, "TOR2", "3", "0.37");
    addLine(w->ucGeneral, "TOR2", "2", "12.5");
    ASSERT_EQ(w->ucGeneral->CartaPorte->Mercancias()->Count(), 3);
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    const int32_t id = w->ID;
    delete w;
    EXPECT_EQ(product("TOR1", "ProductWeight").toDouble(), 0.123456789);  // it gives 0.370 for 3
    EXPECT_EQ(product("TOR2", "ProductWeight").toDouble(), 6.25);         // 12.5 for 2 says otherwise
    const Variant tor1 = product("TOR1", "RowVersion"), tor2 = product("TOR2", "RowVersion");

    w = open(id);
    QString shown;
    answerDialog(
        [&](transport::frmMercancia* d) {
            d->txtCantidad->setText("100");
            shown = d->txtPesoEnKg->text();
        },
        true);
    w->ucGeneral->jgdItems->DoubleClick(1);
    EXPECT_EQ(shown, "12.346");
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(dl().ExecuteScalar("SELECT PesoEnKg FROM docTransportMercancia WHERE TransportID=? AND Productkey='TOR1'",
                                     {Variant(id)})
                      .toDouble(),
                  12.346);
        EXPECT_EQ(product("TOR1", "ProductWeight").toDouble(), 0.123456789);
        EXPECT_EQ(product("TOR2", "ProductWeight").toDouble(), 6.25);
        EXPECT_EQ(product("TOR1", "RowVersion"), tor1);
        EXPECT_EQ(product("TOR2", "RowVersion"), tor2);
    }
    // A weight the clerk types that the product's does not give is the product's new one.
    answerDialog([](transport::frmMercancia* d) { d->txtPesoEnKg->setText("24.5"); }, true);
    w->ucGeneral->jgdItems->DoubleClick(1);
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(product("TOR1", "ProductWeight").toDouble(), 0.245);
    EXPECT_EQ(product("TOR1", "RowVersion").toLong(), tor1.toLong() + 1);
    delete w;
}

// A line's hazard mark, with its key and packaging, reaches its product only when stated into
// the line since it was read: two lines of one product with different marks do not turn it at
// every save, a line read back does not give back its mark to a product changed since, and a
// mark changed in the goods dialog is written once.
TEST_F(Goods, AProductTakesAHazardMarkOnlyWhenOneIsStatedIntoALine) {
    sql("INSERT INTO orgProduct (ProductKey, ProductName, MaterialPeligroso) VALUES ('PEL1', 'Solvente', 'No')");
    // The whole row, every column, so that any write shows.
    QStringList columns;
    for (const QString& c : dl().ExecuteScalar("SELECT group_concat(name, ',') FROM pragma_table_info('orgProduct')")
                                .text()
                                .split(','))
        columns << QString("quote(%1)").arg(c);
    const auto row = [&] {
        return dl().ExecuteScalar("SELECT " + columns.join("||'|'||") + " FROM orgProduct WHERE ProductKey='PEL1'").text();
    };
    const auto column = [&](const char* c) {
        return dl().ExecuteScalar(QString("SELECT %1 FROM orgProduct WHERE ProductKey='PEL1'").arg(c));
    };
    const auto mark = [](bool hazardous) {
        return [hazardous](transport::frmMercancia* d) {
            d->cboMaterialPeligroso->setCurrentIndex(hazardous ? 1 : 0);
            // As typed: the boxes take a key the clerk typed.
            for (auto [box, key] : {std::pair{d->txtCveMaterialPeligroso, "1005"}, std::pair{d->txtEmbalaje, "4G"}}) {
                box->setText(hazardous ? key : "");
                box->setModified(true);
            }
        };
    };
    transport::frmMain* w = open();
    for (bool hazardous : {true, false}) {
        answerDialog(
            [&](transport::frmMercancia* d) {
                d->txtProductKey->setText("PEL1");
                d->txtDescripcion->setText("Solvente");
                d->txtCantidad->setText("1");
                mark(hazardous)(d);
            },
            true);
        w->ucGeneral->jgdItems->DoubleClick(-1);
    }
    ASSERT_EQ(w->ucGeneral->CartaPorte->Mercancias()->Count(), 2);
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    const int32_t id = w->ID;
    const QString first = row();
    // Saved again, and again once read back: nothing stated, nothing written.
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(row(), first);
    delete w;
    w = open(id);
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(row(), first);

    // Another clerk marks the product in "Productos": the lines read back leave it so.
    sql("UPDATE orgProduct SET MaterialPeligroso='Sí', CveMaterialPeligroso='1005', Embalaje=NULL, "
        "RowVersion=RowVersion+1 WHERE ProductKey='PEL1'");
    const QString marked = row();
    ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
    EXPECT_EQ(row(), marked);

    // The second line's mark changed in the dialog is the product's, written once.
    const int64_t version = column("RowVersion").toLong();
    answerDialog(mark(true), true);
    w->ucGeneral->jgdItems->DoubleClick(2);
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(column("MaterialPeligroso").text(), QString::fromUtf8("Sí"));
        EXPECT_EQ(column("CveMaterialPeligroso").text(), "1005");
        EXPECT_EQ(column("Embalaje").text(), "4G");
        EXPECT_EQ(column("RowVersion").toLong(), version + 1);
    }
    delete w;
}

// A product kept without a hazard mark (or with the 0 an older window stored), taken by a new
// line whose dialog shows its default "No": the two say one thing, so the waybill's save writes
// nothing to the product. Its row stays as it was, column by column, version included, and
// another session's later save of the product is not refused for nothing.
TEST_F(Goods, ANewLinesDefaultNoLeavesAProductWithoutAMarkAsItWas) {
    const struct {
        const char* what;
        Variant stored;
    } cases[] = {{"Null", Variant::Null()}, {"empty text", Variant("")}, {"0", Variant("0")}};
    QStringList columns;
    for (const QString& c :
         dl().ExecuteScalar("SELECT group_concat(name, ',') FROM pragma_table_info('orgProduct')").text().split(','))
        columns << c;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QString("SOL%1").arg(++n);
        sql("INSERT INTO orgProduct (ProductKey, ProductName, Unit, ClaveProdServ, ClaveUnidad, ProductWeight, "
            "MaterialPeligroso) VALUES (?, 'Solvente', 'Pieza', '31181701', 'H87', 2, ?)",
            {Variant(key), c.stored});
        const auto row = [&] {
            QStringList out;
            for (const QString& column : columns)
                out << column + "=" +
                           dl().ExecuteScalar(QString("SELECT quote(%1) FROM orgProduct WHERE ProductKey=?").arg(column),
                                              {Variant(key)})
                               .text();
            return out;
        };
        const QStringList before = row();
        transport::frmMain* w = open();
        QString shown;
        answerDialog(
            [&](transport::frmMercancia* d) {
                d->txtProductKey->setText(key);
                d->txtDescripcion->setText("Solvente");
                d->txtCantidad->setText("1");
                shown = d->cboMaterialPeligroso->currentText();
            },
            true);
        w->ucGeneral->jgdItems->DoubleClick(-1);
        EXPECT_EQ(shown, "No");
        ASSERT_EQ(w->ucGeneral->CartaPorte->Mercancias()->Count(), 1);
        EXPECT_EQ(w->ucGeneral->CartaPorte->Mercancias()->Item(1)->MaterialPeligroso, "No");
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        EXPECT_EQ(w->ucGeneral->CartaPorte->Mercancias()->Item(1)->ProductID,
                  dl().ExecuteScalar("SELECT ProductID FROM orgProduct WHERE ProductKey=?", {Variant(key)}).toLong());
        EXPECT_EQ(row(), before);
        delete w;
    }
}
