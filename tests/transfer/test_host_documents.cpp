// The stand-in host's document services: the document module's list and window, its
// transfer-module row, the series and folio service, and the choice of a document module.
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "AccessKeys.h"
#include "CrearTraslado.h"
#include "DocumentEditor.h"
#include "DocumentModule.h"
#include "HostAddressBox.h"
#include "TransferFixture.h"
#include "TrasladoCartaPorte.h"
#include "frmTrasladoAutotransporte.h"

namespace transfer_test {

// Fixture for the host's document services. SetUp registers the "Document.clsMain" factory so the
// document module can be created. TearDown clears every hook a test may install: the module
// chooser, the two document runners and the transfer dialog's runner. Those lambdas capture the
// test body's locals by reference, so if they stayed installed they would dangle into later tests.
class HostDocuments : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        corvane::ObjectRegistry::Register("Document.clsMain", [] { return std::make_shared<corvane::DocumentMain>(); });
    }
    void TearDown() override {
        // The hooks are cleared before the base TearDown so that nothing the base class does can
        // call a lambda from the finished test.
        SetModuleChooser(nullptr);
        corvane::DocumentMain::SetModalRunner(nullptr);
        corvane::DocumentMain::SetEditorRunner(nullptr);
        frmTrasladoAutotransporte::SetModalRunner(nullptr);
        TransferTest::TearDown();
    }
    // Selects by item data. findData returns -1 for an id that is not listed, and that clears the
    // selection rather than failing.
    static void choose(QComboBox* c, const QVariant& data) { c->setCurrentIndex(c->findData(data)); }
    // Fills the three fields an address group needs, with a fixed exterior number of "10". Only
    // the street and postal code vary between callers; the "640" case below relies on the postal
    // code.
    static void address(corvane::HostAddressBox* box, const QString& street, const QString& zip) {
        box->txtCalle->setText(street);
        box->txtNumExt->setText("10");
        box->txtCodigoPostal->setText(zip);
    }
};

TEST_F(HostDocuments, TheDocumentModuleIsTheTransferModule) {
    // From the host's set-up, before the module is ever opened; opening it adds nothing.
    const int32_t module = scalar("SELECT ModuleID FROM engModule WHERE DLL='Document'").toLong();
    // Asked before LoadModule, the lookup already answers with the Document module, so the answer
    // comes from set-up data.
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), module);
    ASSERT_NE(db.engine().LoadModule(module), nullptr);
    // After loading, the answer is unchanged; loading the module does not alter the lookup.
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), module);
    // With 0 as the last argument, the lookup yields 0 even though a matching module exists.
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 0), 0);
    // Exactly one parameter row for type 44 after loading, so loading does not insert a duplicate.
    EXPECT_EQ(count("docDocumentMainParameter", "DocumentTypeID=44"), 1);
    // The same module makes the customer invoices of a fresh install.
    EXPECT_EQ(GetCopyToModuleID(0, "CrearFacturaModuleID", "x", 5, 1), module);
    // No message box may appear; on failure, the texts of any shown boxes are printed.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTexts().join('\n').toStdString();
}

TEST_F(HostDocuments, SeveralModulesAreChosenAmong) {
    // Replaces the set-up rows with two modules, 1 and 3, for document type 44, so the lookup must
    // ask the chooser.
    exec("DELETE FROM docDocumentMainParameter");
    exec("INSERT INTO docDocumentMainParameter (ModuleID, DocumentTypeID, DocRecipient) VALUES (1, 44, 1), (3, 44, 1)");
    QStringList offered;
    // The chooser receives the candidate ids and their names, and its return value becomes the
    // lookup's result. Here it returns the last id, 3.
    SetModuleChooser([&](const QList<int32_t>& ids, const QStringList& names) {
        offered = names;
        return ids.last();
    });
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), 3);
    // The names arrive in the same order as the ids: module 1 first, then module 3.
    EXPECT_EQ(offered, (QStringList{"Transporte", "Documentos"}));
    // A chooser that returns 0, as a declined choice would, makes the lookup return 0.
    SetModuleChooser([](const QList<int32_t>&, const QStringList&) { return 0; });
    EXPECT_EQ(GetCopyToModuleID(0, "CrearTrasladoModuleID", "x", 44, 1), 0);
    // A module's own parameter wins.
    exec("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (1, 'CrearTrasladoModuleID', '3')");
    // The chooser installed at this point still returns 0, so getting 3 shows that module 1's own
    // parameter is used before the chooser is consulted.
    EXPECT_EQ(GetCopyToModuleID(1, "CrearTrasladoModuleID", "x", 44, 1), 3);
}

TEST_F(HostDocuments, SeriesHandOutTheirNextFolio) {
    // Two series for module 3: one with no depot, prefix A and last folio 4, and one for depot 2,
    // prefix D and last folio 0.
    exec("INSERT INTO engFolioSerie (ModuleID, DepotID, FolioPrefix, LastFolio) VALUES (3, NULL, 'A', 4), (3, 2, 'D', 0)");
    // The service is created through the registry by name and needs the engine set before any
    // call.
    auto qel = corvane::ObjectRegistry::CreateAs<corvane::FolioService>("QEL.clsMain");
    ASSERT_NE(qel, nullptr);
    qel->SetCorvaneLib(&db.engine());
    EXPECT_EQ(qel->GetFolioPrefix(3).text(), "A");
    EXPECT_EQ(qel->GetFolioPrefix(3, 2).text(), "D");
    // A module with no series yields a null prefix, not an empty text.
    EXPECT_TRUE(qel->GetFolioPrefix(9).isNull());
    // Each call hands out LastFolio + 1 and stores it. A starts at 4, so the calls give 5 and then
    // 6.
    EXPECT_EQ(qel->GetNextFolio(3, "A", 0).toLong(), 5);
    EXPECT_EQ(qel->GetNextFolio(3, "A", 0).toLong(), 6);
    // The depot-2 series counts on its own, from 0 to 1.
    EXPECT_EQ(qel->GetNextFolio(3, "D", 0, 2).toLong(), 1);
    // A prefix with no series yields 0.
    EXPECT_EQ(qel->GetNextFolio(3, "Z", 0).toLong(), 0);
}

TEST_F(HostDocuments, OpenDocumentShowsItsLines) {
    const int32_t doc = document(44, 1, own);
    // The lines are inserted in reverse. The second argument of line (2, then 1) sets their order
    // in the window, not the order of insertion.
    line(doc, 2, Variant(int32_t(0)), "B", "Segunda", 1);
    line(doc, 1, Variant(int32_t(0)), "A", "Primera", 2);
    QStringList shown;
    // The runner takes the place of showing the window modally: it reads the description in column
    // 1 of each row and returns, so the test does not block.
    corvane::DocumentMain::SetModalRunner([&](corvane::DocumentWindow& w) {
        for (int r = 0; r < w.Lines()->rowCount(); ++r) shown << w.Lines()->item(r, 1)->text();
    });
    EXPECT_EQ(OpenDocument(doc, 0), doc);
    EXPECT_EQ(shown, (QStringList{"Primera", "Segunda"}));
    // An unknown document id returns 0 and shows one box titled "OpenDocument".
    EXPECT_EQ(OpenDocument(9999, 0), 0);
    EXPECT_EQ(corvane::Boxes::Last().title, "OpenDocument");
}

// A sale made by hand in the document window, then its transfer with the waybill: the
// waybill leaves from the company's address and arrives at the customer's, both as typed.
TEST_F(HostDocuments, ASaleMadeByHandIsTransferredWithItsWaybill) {
    const int32_t customer = entity("Cliente Norte");
    const int32_t tube = product("T-1", "Tubo", 1, 2.5);
    const int32_t chofer = driver("Ana", "Ruiz");
    const int32_t truck = vehicle("Camión 1", 1, "ABC-12");
    const int32_t module = scalar("SELECT ModuleID FROM engModule WHERE DLL='Document'").toLong();

    int32_t id = 0;
    // OpenDocument with document 0 and a module id opens a new document in the editor. The runner
    // fills and saves it, and OpenDocument returns the saved record's id.
    corvane::DocumentMain::SetEditorRunner([&](corvane::frmDocumento& w) {
        EXPECT_EQ(w.windowTitle(), "Documento nuevo");
        // Choosing the customer retitles the destination group with the customer's name. The
        // origin group carries the own company's official name.
        choose(w.cboEmpresa, customer);
        EXPECT_EQ(w.Origen->title(), "Origen: " + scalar("SELECT OfficialName FROM orgBusinessEntity WHERE "
                                                         "BusinessEntityID=?", {Variant(own)}).text());
        EXPECT_EQ(w.Destino->title(), "Destino: Cliente Norte");
        address(w.Origen, "Av. Planta", "76000");
        address(w.Destino, "Calle Entrega", "64000");
        // A depot name typed into the combo, not picked from its list. Saving creates that depot
        // with the origin's street, as checked further down.
        w.cboAlmacen->setEditText("Bodega Centro");
        // Binding the product fills the description and the unit from the product: "Tubo" and
        // "Pieza".
        w.SetLineProduct(0, tube);
        EXPECT_EQ(w.lvLineas->item(0, corvane::frmDocumento::Descripcion)->text(), "Tubo");
        EXPECT_EQ(w.lvLineas->item(0, corvane::frmDocumento::Unidad)->text(), "Pieza");
        w.SetLineText(0, corvane::frmDocumento::Cantidad, "3");
        w.SetLineText(0, corvane::frmDocumento::Precio, "10");
        // The second line has a description but no product, so it is saved with no key and a price
        // of 0.
        const int second = w.AddLine();
        w.SetLineText(second, corvane::frmDocumento::Descripcion, "Tubo 1/2");
        w.SetLineText(second, corvane::frmDocumento::Cantidad, "2");
        w.AddLine();  // left empty: not a line
        ASSERT_TRUE(w.Save()) << boxTexts().join('\n').toStdString();
        id = w.RecordID();
    });
    EXPECT_EQ(OpenDocument(0, module), id);
    ASSERT_GT(id, 0);
    const Variant doc(id);
    // The total with the VAT 16 % of the product's tax type on its line (30 + 4.80); the line
    // of no product carries none.
    EXPECT_EQ(scalar("SELECT DocumentTypeID || ':' || DocRecipientID || ':' || BusinessEntityID || ':' || ModuleID "
                     "|| ':' || Total FROM docDocument WHERE DocumentID=?", {doc}).text(),
              QString("5:1:%1:%2:34.8").arg(customer).arg(module));
    // Lines are read in LineNumber order. Quantities and prices come back as reals ("3.0"), and
    // the line without a product has an empty key.
    EXPECT_EQ(scalar("SELECT group_concat(LineNumber || ':' || IFNULL(ProductKey,'') || ':' || Description || ':' || "
                     "Quantity || ':' || UnitPrice, '|') FROM (SELECT * FROM docDocumentItem WHERE DocumentID=? "
                     "ORDER BY LineNumber)", {doc}).text(),
              "1:T-1:Tubo:3.0:10.0|2::Tubo 1/2:2.0:0.0");
    // Returns the street of an entity's delivery address, reached through its main info's
    // AddressDeliveryDetailID.
    auto delivery = [&](int32_t entity) {
        return scalar("SELECT d.Street FROM orgBusinessEntityMainInfo m JOIN orgAddressDetail d ON d.AddressDetailID = "
                      "m.AddressDeliveryDetailID WHERE m.BusinessEntityID=?", {Variant(entity)}).text();
    };
    // The typed origin became the own company's delivery address, and the typed destination became
    // the customer's.
    EXPECT_EQ(delivery(own), "Av. Planta");
    EXPECT_EQ(delivery(customer), "Calle Entrega");
    // The new depot "Bodega Centro" points to an address whose street is the origin's street.
    EXPECT_EQ(scalar("SELECT p.DepotName || ':' || d.Street FROM docDocument x JOIN orgDepot p ON p.DepotID = x.DepotID "
                     "JOIN orgAddressDetail d ON d.AddressDetailID = p.AddressDetailID WHERE x.DocumentID=?", {doc}).text(),
              "Bodega Centro:Av. Planta");

    // Drives the transfer dialog: ticks the waybill box (which enables the controls), picks the
    // driver and truck, enters 120 km, turns stamping off and accepts.
    frmTrasladoAutotransporte::SetModalRunner([&](frmTrasladoAutotransporte& d) {
        d.chkEmitirCCP->click();
        choose(d.cboContact, chofer);
        choose(d.cboVehicle, truck);
        d.txtDistanciaRecorrida->setText("120");
        d.chkTimbrar->setChecked(false);
        d.cmdOK->click();
    });
    // CrearTraslado takes the selection as a text of document ids; here it holds only the new
    // sale.
    QString selection = QString::number(id);
    CrearTraslado(selection);
    ASSERT_EQ(count("docTransport"), 1) << boxTexts().join('\n').toStdString();
    clsCartaPorte cp;
    cp.Load(scalar("SELECT TransportID FROM docTransport").toLong());
    // Locations are numbered from 1. Item 1 is the origin and item 2 the destination, each
    // carrying the street and postal code as typed.
    ASSERT_EQ(cp.Ubicaciones()->Count(), 2);
    EXPECT_EQ(cp.Ubicaciones()->Item(1)->Domicilio()->Calle, "Av. Planta");
    EXPECT_EQ(cp.Ubicaciones()->Item(2)->Domicilio()->Calle, "Calle Entrega");
    EXPECT_EQ(cp.Ubicaciones()->Item(2)->Domicilio()->CodigoPostal, "64000");
    // One good for each saved line; the empty third line produced none.
    EXPECT_EQ(cp.Mercancias()->Count(), 2);
    // The transfer document, of type 44, points back to the sale through SourceDocumentID.
    EXPECT_EQ(scalar("SELECT SourceDocumentID FROM docDocument WHERE DocumentTypeID=44").toLong(), id);

    // Opened again, the sale shows what was saved; an address changed there stays the
    // company's one address.
    corvane::frmDocumento again(db.engine(), id);
    EXPECT_EQ(again.cboEmpresa->currentData().toInt(), customer);
    EXPECT_EQ(again.cboAlmacen->currentText(), "Bodega Centro");
    ASSERT_EQ(again.lvLineas->rowCount(), 2);
    EXPECT_EQ(again.lvLineas->item(1, corvane::frmDocumento::Descripcion)->text(), "Tubo 1/2");
    EXPECT_EQ(again.Destino->txtCalle->text(), "Calle Entrega");
    // The customer's address links are counted before the edit so the count can be compared after
    // saving.
    const int links = count("orgAddress", "BusinessEntityID=?", {Variant(customer)});
    again.Destino->txtCalle->setText("Calle Nueva");
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(delivery(customer), "Calle Nueva");
    // The delivery street changed while the number of address links stayed the same, so the
    // existing address was updated in place. The lines were also rewritten, not added: still 2.
    EXPECT_EQ(count("orgAddress", "BusinessEntityID=?", {Variant(customer)}), links);
    EXPECT_EQ(count("docDocumentItem", "DocumentID=?", {doc}), 2);
}

// Each case fills a fresh window with one fault. Save must return false, add no row to any of the
// five tables and show exactly one box, and the window must keep record id 0.
TEST_F(HostDocuments, TheDocumentWindowWritesNothingItCannotKeep) {
    const int32_t customer = entity("Cliente Norte");
    struct Case {
        const char* name;
        std::function<void(corvane::frmDocumento&)> fill;
        QString box;
    };
    // Writes description, quantity and price into row 0, the window's only line.
    auto line = [](corvane::frmDocumento& w, const char* description, const char* quantity, const char* price) {
        w.SetLineText(0, corvane::frmDocumento::Descripcion, description);
        w.SetLineText(0, corvane::frmDocumento::Cantidad, quantity);
        w.SetLineText(0, corvane::frmDocumento::Precio, price);
    };
    // In the "postal code" case no box text is given, so only the single box and the absence of
    // writes are checked, not the wording.
    const Case cases[] = {
        {"no customer", [&](auto& w) { line(w, "Tubo", "1", "1"); },
         QString::fromUtf8("Seleccione el cliente o proveedor del documento (las empresas se registran en «Empresas»).")},
        {"no line", [&](auto& w) { choose(w.cboEmpresa, customer); },
         QString::fromUtf8("Agregue al menos una línea con su producto y su cantidad.")},
        {"no product", [&](auto& w) { choose(w.cboEmpresa, customer); line(w, "", "2", ""); },
         QString::fromUtf8("La línea 1 no tiene producto ni descripción.")},
        {"quantity", [&](auto& w) { choose(w.cboEmpresa, customer); line(w, "Tubo", "dos", ""); },
         QString::fromUtf8("El valor «dos» de «Cantidad de la línea 1» no es un número válido.")},
        {"no quantity", [&](auto& w) { choose(w.cboEmpresa, customer); line(w, "Tubo", "", "5"); },
         QString::fromUtf8("La cantidad de la línea 1 tiene que ser un número mayor que 0.")},
        {"price", [&](auto& w) { choose(w.cboEmpresa, customer); line(w, "Tubo", "1", "-4"); },
         QString::fromUtf8("El valor «-4» de «Precio unitario de la línea 1» tiene que ser 0 o más.")},
        {"postal code", [&](auto& w) {
             choose(w.cboEmpresa, customer);
             line(w, "Tubo", "1", "");
             address(w.Destino, "Calle", "640");
         }, QString()},
    };
    // Every table a successful save writes to in the sale test above.
    const QStringList tables{"docDocument", "docDocumentItem", "orgAddressDetail", "orgAddress", "orgDepot"};
    auto counts = [&] {
        QList<int> n;
        for (const QString& t : tables) n << count(t);
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the boxes on each pass so that the check for exactly one box counts only this
        // case's box.
        corvane::Boxes::Reset();
        corvane::frmDocumento w(db.engine(), 0);
        c.fill(w);
        // The snapshot is taken after filling, so only what Save itself would write is measured.
        const auto before = counts();
        EXPECT_FALSE(w.Save());
        EXPECT_EQ(counts(), before);
        ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
        if (!c.box.isEmpty()) { EXPECT_EQ(corvane::Boxes::Last().text, c.box); }
        EXPECT_EQ(w.RecordID(), 0);
    }
}

// A company's name is shown as stored: its "&" is no access key on the title of an
// address's group, and the read-only window shows a name that looks like markup as text.
TEST_F(HostDocuments, ACompanysNameIsShownAsStored) {
    // A customer name with an ampersand and non-ASCII letters.
    const QString customer = QString::fromUtf8("ñandú & Hijos");
    // An own company name containing tags and an ampersand.
    const QString company = QString::fromUtf8("<b>Grupo</b> A&B");
    const int32_t id = entity(customer);
    exec("UPDATE orgBusinessEntity SET OfficialName=? WHERE BusinessEntityID=?", {Variant(company), Variant(own)});
    corvane::frmDocumento w(db.engine(), 0);
    choose(w.cboEmpresa, id);
    // Checks both group titles: the origin, named after the own company, and the destination,
    // named after the customer.
    for (const auto& [box, shown] : {std::pair{w.Origen, "Origen: " + company}, std::pair{w.Destino, "Destino: " + customer}}) {
        // With its access-key escaping undone, the title equals the stored name.
        EXPECT_EQ(accesskeys::Plain(box->title()), shown);
        // The title defines no mnemonic, so the ampersand is escaped rather than taken as an
        // access key.
        EXPECT_TRUE(QKeySequence::mnemonic(box->title()).isEmpty()) << box->title().toStdString();
    }

    // The read-only window of the document names the customer in a label.
    const QString markup = QString::fromUtf8("<i>ñandú</i> & Hijos");
    exec("UPDATE orgBusinessEntity SET OfficialName=? WHERE BusinessEntityID=?", {Variant(markup), Variant(id)});
    const int32_t doc = document(44, 1, id);
    QStringList names;
    corvane::DocumentMain::SetModalRunner([&](corvane::DocumentWindow& window) {
        // Only a label whose text is exactly the markup and whose format is PlainText counts, so
        // the tags are shown literally instead of being rendered.
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->text() == markup && l->textFormat() == Qt::PlainText) names << l->text();
    });
    EXPECT_EQ(OpenDocument(doc, 0), doc);
    // Exactly one label shows the name this way.
    EXPECT_EQ(names, QStringList{markup});
}

}  // namespace transfer_test
