// The window as a user meets it: a stored waybill opened from the host's list (on the
// summary), the rows' dialogs after a save, and Esc on an open drop-down.
#include <QComboBox>
#include <QTest>

#include "Dispatcher.h"
#include "EditorsFixture.h"
#include "clsMercancias.h"
#include "frmErrores.h"
#include "frmMercancia.h"
#include "ucAutotransporte.h"
#include "ucSummary.h"

using namespace editorstest;
using transport::frmMain;

namespace {

class WindowItems : public EditorsTest {
protected:
    // A stored road waybill that breaks rules: one origin, no destination, no goods.
    int32_t storedWithErrors() {
        frmMain* w = open();
        w->ucGeneral->CartaPorte->Ubicaciones()->Add("IDNew")->UbicacionID = 1;
        EXPECT_TRUE(engine.Save(w));
        const int32_t id = w->ID;
        delete w;
        return id;
    }
    // What the complement of the stored waybill reports, read apart from any window.
    int32_t errorsOf(int32_t id) {
        transport::clsCartaPorte doc;
        doc.Load(id);
        doc.GetXML(true);
        return doc.Errores()->Count();
    }
    static QString ribbonCaption(frmMain* w, const QString& command) {
        w->RefreshRibbon();
        for (const corvane::RibbonControl& c : w->CommandBars->Controls())
            if (w->CommandOf(c.Parameter).compare(command, Qt::CaseInsensitive) == 0) return c.Caption;
        return QString();
    }
    QStringList boxTitles() const { return titles(); }
    // A new waybill that fill gives its rows, saved, its window still open.
    frmMain* savedWith(const std::function<void(frmMain*)>& fill) {
        corvane::Boxes::Reset();
        frmMain* w = open();
        fill(w);
        w->ucGeneral->RefreshGrid();
        EXPECT_TRUE(engine.Save(w));
        return w;
    }
};

}  // namespace

// Opened from the host's list a stored waybill shows the summary first; the count, the
// commands and the other panels all work on its document from there.
TEST_F(WindowItems, AStoredWaybillOpenedOnTheSummaryWorksFromEveryCommandAndPanel) {
    const int32_t id = storedWithErrors();
    const int32_t expected = errorsOf(id);
    ASSERT_GT(expected, 0);
    struct Case {
        const char* what;
        std::function<void(frmMain*)> act;
        std::function<void(frmMain*)> check;
    };
    const Case cases[] = {
        {"the ribbon's count", [](frmMain*) {},
         [&](frmMain* w) { EXPECT_EQ(ribbonCaption(w, "ErroresComplemento"), QString::number(expected) + " Errores"); }},
        {"Timbrar CFDI reaches its checks", [](frmMain* w) { transport::ExecuteCommand(w, "TimbrarCFDI"); },
         [&](frmMain*) {
             EXPECT_EQ(corvane::Boxes::Last().text,
                       QString::fromUtf8("No puede haber errores en la generación del documento para poder timbrarlo"));
             EXPECT_EQ(corvane::Boxes::Last().title, "Timbrar CFDI");
         }},
        {"Errores lists them", [](frmMain* w) { transport::ExecuteCommand(w, "ErroresComplemento"); },
         [&](frmMain*) {
             ASSERT_TRUE(transport::frmErrores::IsLoaded());
             auto* list = transport::frmErrores::Instance()->findChild<QTreeWidget*>("lv");
             ASSERT_TRUE(list);
             EXPECT_EQ(list->topLevelItemCount(), expected);
         }},
        {"Ubicaciones shows the rows and takes a new one",
         [](frmMain* w) {
             transport::ExecuteCommand(w, "OpenUbicaciones");
             auto* p = static_cast<transport::ucUbicaciones*>(w->ucUbicaciones);
             p->jgdItems->EditCell(0, "TipoUbicacionID", Variant("1"));
             p->jgdItems->Update();
         },
         [&](frmMain* w) {
             auto* p = static_cast<transport::ucUbicaciones*>(w->ucUbicaciones);
             EXPECT_EQ(p->jgdItems->ItemCount(), 2);
             EXPECT_EQ(w->ucGeneral->CartaPorte->Ubicaciones()->Count(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        frmMain* w = open(id);
        ASSERT_TRUE(w->ucSummary->isVisible());  // as the host opens it
        c.act(w);
        flush();
        c.check(w);
        // What the user met: the stamping's own failure, the list's failure.
        for (const char* broken : {"TimbrarCFDI", "Error - FillLv"}) EXPECT_FALSE(boxTitles().contains(broken)) << broken;
        transport::frmErrores::Unload();
        delete w;
    }
}

// After a save the rows carry their stored IDs while keeping the keys they were added
// under: a double-click still finds the row's item and opens its dialog.
TEST_F(WindowItems, ADoubleClickAfterASaveOpensTheRowsDialog) {
    struct Case {
        const char* what;
        std::function<void(frmMain*)> fill;
        std::function<void(frmMain*)> doubleClick;  // answers the dialog itself
    };
    const Case cases[] = {
        {"a location",
         [](frmMain* w) { w->ucGeneral->CartaPorte->Ubicaciones()->Add("IDNew")->UbicacionID = 1; },
         [this](frmMain* w) {
             auto* p = showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones));
             bool shown = false;
             whenShown<transport::frmUbicacion>([&](transport::frmUbicacion* d) { shown = d->Ubicacion != nullptr; }, false);
             p->jgdItems->DoubleClick(1);
             EXPECT_TRUE(shown);
         }},
        {"a goods line",
         [](frmMain* w) { w->ucGeneral->CartaPorte->Mercancias()->Add("IDNew")->Descripcion = "Cajas"; },
         [this](frmMain* w) {
             auto* g = showPanel(w, w->ucGeneral);
             QString shown;
             QTimer::singleShot(0, [&] {
                 transport::frmMercancia* d = transport::frmMercancia::Current();
                 ASSERT_TRUE(d);
                 shown = d->Mercancia ? d->Mercancia->Descripcion : QString();
                 d->cmdCancel->click();
             });
             g->jgdItems->DoubleClick(1);
             EXPECT_EQ(shown, "Cajas");
         }},
        {"a figure",
         [](frmMain* w) { w->ucGeneral->CartaPorte->FigurasTransporte()->Add("IDNew")->NombreFigura = "Juan"; },
         [this](frmMain* w) {
             auto* p = showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte));
             QString shown;
             whenShown<transport::frmFiguraTransporte>(
                 [&](transport::frmFiguraTransporte* d) { shown = d->FiguraTransporte ? d->FiguraTransporte->NombreFigura : ""; },
                 false);
             p->jgdItems->DoubleClick(1);
             EXPECT_EQ(shown, "Juan");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = savedWith(c.fill);
        c.doubleClick(w);
        EXPECT_FALSE(titles().contains("jgdItems_DblClick")) << titles().join(", ").toStdString();
        delete w;
    }
}

// Esc on an open drop-down closes the drop-down; the next Esc closes the window.
TEST_F(WindowItems, EscOnAnOpenDropDownClosesOnlyTheDropDown) {
    frmMain* w = open();
    w->activateWindow();
    flush();
    for (QComboBox* combo : {w->ucGeneral->cboStatusExtra, w->ucGeneral->cboTransporteInternacional}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        combo->setFocus();
        combo->showPopup();
        flush();
        QWidget* popup = QApplication::focusWidget();
        ASSERT_TRUE(popup && popup->window() != w);
        QTest::keyClick(popup, Qt::Key_Escape);
        flush();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(combo->view()->isVisible());
    }
    QPointer<frmMain> guard(w);
    QTest::keyClick(w->ucGeneral->cboStatusExtra, Qt::Key_Escape);
    flush();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

// "Copiar a nuevo" gives the copy's rows new identifiers: each grid already shown before
// the copy opens the copy's own row in its dialog, and an edit there stays with the copy
// while the source keeps its rows.
TEST_F(WindowItems, ACopysRowsOpenInTheirDialogsAndTheirEditsStayWithTheCopy) {
    struct Case {
        const char* what;
        std::function<void(frmMain*)> fill;
        std::function<corvane::UnboundGrid*(frmMain*)> grid;  // shows the panel
        // Answers the dialog a double-click opens, noting the item it edits.
        std::function<void(const void*& edited)> answer;
        std::function<const void*(frmMain*)> copysItem;
        const char* sourceRows;  // the source's rows of the list, after the copy is saved
    };
    const Case cases[] = {
        {"a location",
         [](frmMain* w) { w->ucGeneral->CartaPorte->Ubicaciones()->Add("IDNew")->UbicacionID = 1; },
         [this](frmMain* w) { return showPanel(w, static_cast<transport::ucUbicaciones*>(w->ucUbicaciones))->jgdItems; },
         [](const void*& edited) {
             whenShown<transport::frmUbicacion>(
                 [&edited](transport::frmUbicacion* d) {
                     edited = d->Ubicacion.get();
                     d->txtDistanciaRecorrida->setText("30");
                 },
                 true);
         },
         [](frmMain* w) -> const void* { return w->ucGeneral->CartaPorte->Ubicaciones()->Item(1).get(); },
         "SELECT COUNT(*) FROM docTransportUbicacion WHERE TransportID=? AND IFNULL(DistanciaRecorrida, 0)=0"},
        {"a goods line",
         [](frmMain* w) { w->ucGeneral->CartaPorte->Mercancias()->Add("IDNew")->Descripcion = "Cajas"; },
         [this](frmMain* w) { return showPanel(w, w->ucGeneral)->jgdItems; },
         [](const void*& edited) {
             QTimer::singleShot(0, [&edited] {
                 transport::frmMercancia* d = transport::frmMercancia::Current();
                 ASSERT_TRUE(d);
                 edited = d->Mercancia.get();
                 d->cmdCancel->click();
             });
         },
         [](frmMain* w) -> const void* { return w->ucGeneral->CartaPorte->Mercancias()->Item(1).get(); },
         "SELECT COUNT(*) FROM docTransportMercancia WHERE TransportID=? AND Descripcion='Cajas'"},
        {"a figure",
         [](frmMain* w) { w->ucGeneral->CartaPorte->FigurasTransporte()->Add("IDNew")->NombreFigura = "Juan"; },
         [this](frmMain* w) {
             return showPanel(w, static_cast<transport::ucFigurasTransporte*>(w->ucFigurasTransporte))->jgdItems;
         },
         [](const void*& edited) {
             whenShown<transport::frmFiguraTransporte>(
                 [&edited](transport::frmFiguraTransporte* d) { edited = d->FiguraTransporte.get(); }, false);
         },
         [](frmMain* w) -> const void* { return w->ucGeneral->CartaPorte->FigurasTransporte()->Item(1).get(); },
         "SELECT COUNT(*) FROM docTransportFigura WHERE TransportID=? AND NombreFigura='Juan'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmMain* w = savedWith(c.fill);
        const int32_t source = w->ID;
        corvane::UnboundGrid* g = c.grid(w);  // shown, and so read, before the copy
        transport::ExecuteCommand(w, "CopyToNewItem");
        ASSERT_EQ(w->ID, 0);
        const void* edited = nullptr;
        c.answer(edited);
        g->DoubleClick(1);
        EXPECT_FALSE(titles().contains("jgdItems_DblClick")) << titles().join(", ").toStdString();
        EXPECT_TRUE(edited && edited == c.copysItem(w));
        ASSERT_TRUE(engine.Save(w));
        EXPECT_GT(w->ID, source);
        EXPECT_EQ(dl().ExecuteScalar(c.sourceRows, {Variant(source)}).toLong(), 1);
        delete w;
    }
}

// A double-click on a diagnostic of a panel's own value puts the cursor in that value's
// box, its text selected for typing over.
TEST_F(WindowItems, ADiagnosticPutsTheCursorInItsBox) {
    struct Case {
        const char* seccion;
        const char* atributo;
        std::function<QLineEdit*(frmMain*)> box;
    };
    const Case cases[] = {
        {"Autotransporte:IdentificacionVehicular", "PlacaVM", [](frmMain* w) { return static_cast<transport::ucAutotransporte*>(w->ucAutotransporte)->txtPlacaVM; }},
        {"Autotransporte:IdentificacionVehicular", "AnioModeloVM",
         [](frmMain* w) { return static_cast<transport::ucAutotransporte*>(w->ucAutotransporte)->txtAnioModeloVM; }},
    };
    frmMain* w = open();
    QApplication::setActiveWindow(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atributo);
        showPanel(w, w->ucAutotransporte);  // its values loaded, then one typed
        QLineEdit* box = c.box(w);
        ASSERT_TRUE(box);
        box->setText("20X");
        box->deselect();
        showPanel(w, w->ucSummary);
        transport::DiagnosticRow row;
        row.Seccion = c.seccion;
        row.Atributo = c.atributo;
        w->ucGeneral->OpenDiagnostic(row);
        flush();
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->selectedText(), "20X");  // typing replaces the value
    }
    delete w;
}

// A double-click on a diagnostic brings forward the panel that holds its value, whatever
// part of the complement its section names (the count of figures included).
TEST_F(WindowItems, ADiagnosticOpensThePanelOfItsSection) {
    struct Case {
        const char* seccion;
        std::function<QWidget*(frmMain*)> panel;
    };
    const Case cases[] = {
        {"Ubicaciones:Ubicacion", [](frmMain* w) { return w->ucUbicaciones; }},
        {"Mercancias", [](frmMain* w) { return static_cast<QWidget*>(w->ucGeneral); }},
        {"Autotransporte", [](frmMain* w) { return w->ucAutotransporte; }},
        {"FigurasTransporte", [](frmMain* w) { return w->ucFigurasTransporte; }},
        {"FiguraTransporte:Domicilio", [](frmMain* w) { return w->ucFigurasTransporte; }},
    };
    frmMain* w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seccion);
        showPanel(w, w->ucSummary);
        transport::DiagnosticRow row;
        row.Seccion = c.seccion;
        w->ucGeneral->OpenDiagnostic(row);
        flush();
        EXPECT_TRUE(c.panel(w)->isVisible());
        EXPECT_FALSE(w->ucSummary->isVisible());
    }
    delete w;
}

// "Copiar a nuevo" of a stamped waybill whose origin's address and driver's address their
// owners suppressed since (the rows its copies were made of): the copy, saved before the
// clerk types anything, states in rows of their own what the stamped waybill states and the
// clerk sees, named as the owners listed them; the origin's dialog shows it. Closed with "No"
// to saving, the copy leaves no row behind.
TEST_F(WindowItems, ACopyOfAStampedWaybillStatesASuppressedAddressInARowOfItsOwn) {
    sql("INSERT INTO orgAddressDetail (AddressDetailID, Street, ZipCode, CountryID, CountryCode) "
        "VALUES (600, 'Calle del chofer', '64000', 412, 'MEX')");
    sql("INSERT INTO orgAddress (ContactID, AddressDetailID, AddressTypeID, AddressName, IsMainAddress) "
        "VALUES (20, 600, 1, 'Casa', -1)");
    frmMain* w = savedWith([](frmMain* w) {
        auto doc = w->ucGeneral->CartaPorte;
        auto u = doc->Ubicaciones()->Add("IDNew");
        u->UbicacionID = 1;
        u->BusinessEntityID = 10;
        u->AddressDetailID = 500;
        auto f = doc->FigurasTransporte()->Add("IDNew");
        f->TipoFigura = "01";
        f->TipoFiguraID = 1;
        f->ContactID = 20;
        f->NombreFigura = QString::fromUtf8("Juan Pérez");
        f->AddressDetailID = 600;
    });
    const int32_t stamped = w->ID;
    delete w;
    sql("INSERT INTO docDocument (DocumentID, DocumentTypeID, Title) VALUES (501, 44, 'Timbrado')");
    sql("UPDATE docTransport SET DocumentID=501, RowVersion=RowVersion+1 WHERE TransportID=?", {Variant(stamped)});
    sql("INSERT INTO docDocumentCFD (DocumentID, CFDStatusID) VALUES (501, 3)");
    for (int32_t row : {500, 600}) {
        ASSERT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail WHERE StampedFromAddressDetailID=?", {Variant(row)})
                      .toLong(),
                  1);
        // "Suprimir dirección" of its owner: the row and the owner's link.
        sql("UPDATE orgAddressDetail SET DeletedOn='2024-04-01 10:00:00', DeletedBy=1, RowVersion=RowVersion+1 WHERE "
            "AddressDetailID=?",
            {Variant(row)});
        sql("UPDATE orgAddress SET DeletedOn='2024-04-01 10:00:00', DeletedBy=1 WHERE AddressDetailID=?", {Variant(row)});
    }
    auto of = [this](const char* sql, int32_t waybill) { return dl().ExecuteScalar(sql, {Variant(waybill)}).toLong(); };
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "guardada" : "cerrada con No");
        const int details = dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong();
        const int waybills = dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong();
        w = open(stamped);
        ASSERT_TRUE(w->DocTimbrado);
        corvane::Boxes::Reset();
        transport::ExecuteCommand(w, "CopyToNewItem");
        ASSERT_EQ(w->ID, 0);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << corvane::Boxes::Last().text.toStdString();
        if (!save) {
            corvane::Boxes::ScriptAnswer(corvane::vb::No);
            EXPECT_NE(engine.exitform(w), 0);
            delete w;
            EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong(), details);
            EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), waybills);
            continue;
        }
        auto* locations = static_cast<transport::ucUbicaciones*>(w->ucUbicaciones);
        engine.ShowPanel(w, locations->objectName());
        flush();
        QString street, name;
        whenShown<transport::frmUbicacion>(
            [&](transport::frmUbicacion* d) {
                street = d->Domicilio->txtCalle->text();
                name = d->Domicilio->cboAddressName->currentText();
            },
            true);
        locations->jgdItems->SetRow(1);
        locations->EditUbicacion();
        EXPECT_EQ(street, QString::fromUtf8("Av. Constitución"));
        EXPECT_EQ(name, "Matriz");
        corvane::Boxes::Reset();
        ASSERT_TRUE(engine.Save(w)) << corvane::Boxes::Last().text.toStdString();
        const int32_t copy = w->ID;
        ASSERT_GT(copy, stamped);
        const int32_t origin = of("SELECT AddressDetailID FROM docTransportUbicacion WHERE TransportID=?", copy);
        const int32_t driver = of("SELECT AddressDetailID FROM docTransportFigura WHERE TransportID=?", copy);
        struct Own {
            int32_t row;
            const char* street;
            const char* link;  // the owner's live link to it, by its name
        };
        for (const Own& o : {Own{origin, "Av. Constitución", "BusinessEntityID=10 AND AddressName='Matriz'"},
                             Own{driver, "Calle del chofer", "ContactID=20 AND AddressName='Casa'"}}) {
            SCOPED_TRACE(o.street);
            EXPECT_GT(o.row, 600);
            const corvane::Params id{Variant(o.row)};
            EXPECT_EQ(dl().Dlookup("Street", "orgAddressDetail", "AddressDetailID=? AND DeletedOn IS NULL AND "
                                                                 "StampedTransportID IS NULL", id)
                          .text(),
                      QString::fromUtf8(o.street));
            EXPECT_EQ(dl().ExecuteScalar(QString("SELECT COUNT(*) FROM orgAddress WHERE AddressDetailID=? AND DeletedOn IS "
                                                 "NULL AND ") + o.link,
                                         id)
                          .toLong(),
                      1);
        }
        EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM orgAddressDetail").toLong(), details + 2);
        delete w;
    }
}
