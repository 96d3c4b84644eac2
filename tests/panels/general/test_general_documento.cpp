// The related-document box of the general panel: the picker and its filters, the host
// view it reads, opening, removing and recovering the relation, and saving it.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "Dispatcher.h"
#include "StampingFixture.h"
#include "TransportDocumentsView.h"

using namespace stamptest;
using transport::frmDocumentos;

namespace {

// Column 0 of each top-level row, in list order.
QStringList listedIds(const frmDocumentos& d) {
    QStringList ids;
    for (int i = 0; i < d.lv->topLevelItemCount(); ++i) ids << d.lv->topLevelItem(i)->text(0);
    return ids;
}

// Sends a key press with no modifiers synchronously; pass text for printable keys.
void press(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(StampingTest, ThePickerListsOnlyUnrelatedUnstampedDocumentsOfTheOwnCompany) {
    const int32_t transfer = document(44, "1");
    const int32_t invoice = document(5, "O'Brien-2");
    document(44, "3", otherCompany);
    document(44, "4", 0, 3);                                    // stamped
    document(44, "5", 0, 1, 1, "2024-01-01 00:00:00");          // cancelled
    document(44, "6", 0, 1, 1, nullptr, "2024-01-01 00:00:00");  // deleted
    document(44, "7", 0, 1, 0);                                  // not for a customer
    // A docTransport row pointing at this document makes it related, so the picker leaves it out.
    const int32_t related = document(44, "8");
    sql("INSERT INTO docTransport (DocumentID, MercanciasUnidadPeso) VALUES (?, 'KGM')", {Variant(related)});

    // Showing the picker fills the list. Cancelled stays true until OK accepts a row.
    frmDocumentos d;
    d.show();
    EXPECT_TRUE(d.Cancelled);
    // Newest first; both dates are equal, so compare as sets.
    QStringList all = listedIds(d);
    all.sort();
    QStringList expected{QString::number(transfer), QString::number(invoice)};
    expected.sort();
    EXPECT_EQ(all, expected);
    // The type combo offers the two types of the listed documents, with none selected.
    EXPECT_EQ(d.cboTipoDocumento->count(), 2);
    EXPECT_EQ(d.cboTipoDocumento->currentIndex(), -1);
    QTreeWidgetItem* row = d.lv->findItems(QString::number(invoice), Qt::MatchExactly).value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(2), "Factura");
    // The apostrophe in the folio reaches the row intact.
    EXPECT_EQ(row->text(3), "AO'Brien-2");
    EXPECT_EQ(row->text(4), "Facturas");
    EXPECT_EQ(row->text(5), "Cliente del Norte");
    EXPECT_EQ(row->text(6), "1,160.00");

    // Each case sets one filter and expects a sorted set of IDs. No box may appear, which shows
    // that text with apostrophes reaches the query without an error.
    struct Filter {
        const char* what;
        std::function<void()> set;
        QStringList ids;
    };
    const Filter filters[] = {
        {"identifier", [&] { d.txtDocumentID->setText(QString::number(transfer)); }, {QString::number(transfer)}},
        {"series and folio with an apostrophe", [&] { d.txtSerieFolio->setText("O'Bri"); }, {QString::number(invoice)}},
        {"business entity", [&] { d.txtOfficialName->setText("norte"); }, expected},
        {"type", [&] {
             d.cboTipoDocumento->setCurrentIndex(d.cboTipoDocumento->findText("Traslado"));
             // The list follows the type combo on activated, not on an index change, so the signal
             // is emitted by hand.
             emit d.cboTipoDocumento->activated(d.cboTipoDocumento->currentIndex());
         },
         {QString::number(transfer)}},
        {"an apostrophe that matches nothing", [&] { d.txtOfficialName->setText("' OR 1=1 --"); }, {}},
    };
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.what);
        corvane::Boxes::Reset();
        f.set();
        QStringList ids = listedIds(d);
        ids.sort();
        EXPECT_EQ(ids, f.ids);
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        // Filters are cleared and FillLv called directly so that each case starts from the full
        // list.
        d.txtDocumentID->clear();
        d.txtSerieFolio->clear();
        d.txtOfficialName->clear();
        d.cboTipoDocumento->setCurrentIndex(-1);
        d.FillLv();
    }
    // An identifier that is no whole number lists nothing and says why.
    corvane::Boxes::Reset();
    // Setting the text refills the list. An identifier that is not a whole number empties it and
    // shows an error box titled "Error - FillLv".
    d.txtDocumentID->setText("1 OR 1=1");
    EXPECT_EQ(d.lv->topLevelItemCount(), 0);
    EXPECT_EQ(corvane::Boxes::Last().title, "Error - FillLv");

    // Accepting needs a row.
    corvane::Boxes::Reset();
    d.txtDocumentID->clear();
    d.lv->clearSelection();
    d.lv->setCurrentItem(nullptr);
    // OK without a current item shows the message and leaves the dialog cancelled.
    d.cmdOK->click();
    EXPECT_EQ(corvane::Boxes::Last().text, "Tiene que seleccionar un elemento en la lista");
    EXPECT_TRUE(d.Cancelled);
    d.lv->setCurrentItem(d.lv->findItems(QString::number(transfer), Qt::MatchExactly).value(0));
    d.cmdOK->click();
    EXPECT_FALSE(d.Cancelled);
    EXPECT_EQ(d.DocumentID, transfer);
}

TEST_F(StampingTest, HidingInvoicesHidesThemFromTheListAndTheTypeFilter) {
    document(5, "1");
    const int32_t transfer = document(44, "2");
    frmDocumentos d;
    // Set before show(), so both the list and the type combo leave out invoices.
    d.MostrarFacturas = false;
    d.show();
    EXPECT_EQ(listedIds(d), QStringList{QString::number(transfer)});
    EXPECT_EQ(d.cboTipoDocumento->count(), 1);
    EXPECT_EQ(d.cboTipoDocumento->itemText(0), "Traslado");
}

// A view missing the columns the picker reads is not current; showing the picker redefines it
// first, and the list then works.
TEST_F(StampingTest, AViewWithoutDocNoIsRedefinedBeforeTheList) {
    const int32_t transfer = document(44, "1");
    sql("DROP VIEW vwQELTransportDocuments");
    sql("CREATE VIEW vwQELTransportDocuments AS SELECT DocumentID, OwnedBusinessEntityID FROM docDocument");
    ASSERT_FALSE(transport::TransportDocumentsViewCurrent());
    frmDocumentos d;
    d.show();
    EXPECT_TRUE(transport::TransportDocumentsViewCurrent());
    EXPECT_EQ(listedIds(d), QStringList{QString::number(transfer)});
}

TEST_F(StampingTest, AFailedRedefinitionLeavesTheOldView) {
    document(44, "1");
    sql("DROP VIEW vwQELTransportDocuments");
    sql("CREATE VIEW vwQELTransportDocuments AS SELECT DocumentID, OwnedBusinessEntityID FROM docDocument");
    // The new definition reads a list the host no longer has.
    sql("DROP VIEW vwcboDocumentType");
    EXPECT_FALSE(transport::ChangeQueryvwQELTransportDocuments());
    EXPECT_EQ(corvane::Boxes::Last().title, "ChangeQueryvwQELTransportDocuments");
    EXPECT_EQ(dl().TableColumns("vwQELTransportDocuments"), (QStringList{"DocumentID", "OwnedBusinessEntityID"}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM vwQELTransportDocuments").toLong(), 1);
}

TEST_F(StampingTest, ARelationChosenIsSavedWhenTheWindowCloses) {
    const int32_t transfer = document(44, "1");
    sql("INSERT INTO docTransport (TransportDescription, MercanciasUnidadPeso, TranspInternac, "
        "ViaTranspNacAutotransporte) VALUES ('x', 'KGM', 0, 1)");
    // The docTransport row is inserted directly and opened by its ID; it must start unchanged so
    // the relation is the only change.
    transport::frmMain* w = open(lastId());
    const int32_t id = w->ID;
    ASSERT_FALSE(w->ucGeneral->DataHasChanged());
    // The picker is answered with its first row, which here can only be transfer.
    OnDialog<frmDocumentos>([](frmDocumentos* d) {
        d->lv->setCurrentItem(d->lv->topLevelItem(0));
        d->cmdOK->click();
    });
    w->ucGeneral->cmdBuscarDocumento->click();
    EXPECT_EQ(w->ucGeneral->txtDocumento->text(), QString("Traslado ID%1").arg(transfer));
    EXPECT_TRUE(w->ucGeneral->DataHasChanged());
    // Closing asks to save; Yes stores the relation with the waybill.
    corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
    // Closing with unsaved changes asks to save; flush() runs the close. With Yes, docTransport
    // holds the transfer's ID.
    w->close();
    flush();
    EXPECT_EQ(corvane::Boxes::Last().text, QString::fromUtf8("¿Desea guardar los cambios?"));
    EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport WHERE TransportID=?", {Variant(id)}).toLong(), transfer);
}

TEST_F(StampingTest, BackspaceRemovesTheRelationAfterTheQuestion) {
    // locked clears AllowEdit. answer is the scripted reply to the question. keeps tells whether
    // the relation must survive.
    struct Case {
        const char* what;
        bool locked;
        int answer;
        bool keeps;
    };
    const Case cases[] = {{"yes", false, corvane::vb::Yes, false},
                          {"no", false, corvane::vb::No, true},
                          {"locked window: not asked", true, corvane::vb::Yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::Boxes::Reset();
        // A document goes with one waybill: each case has its own.
        const int32_t transfer = document(44, c.what);
        const int32_t kept = c.keeps ? transfer : 0;
        transport::frmMain* w = openStoredWaybill(transfer);
        transport::ucGeneral* g = w->ucGeneral;
        // A locked window ignores Backspace: no question, relation kept.
        w->AllowEdit = !c.locked;
        corvane::Boxes::ScriptAnswer(c.answer);
        press(g->txtDocumento, Qt::Key_A, "a");  // any other key does nothing
        EXPECT_TRUE(corvane::Boxes::Shown().isEmpty());
        press(g->txtDocumento, Qt::Key_Backspace);
        EXPECT_EQ(corvane::Boxes::Shown().size(), c.locked ? 0 : 1);
        if (!c.locked) { EXPECT_EQ(corvane::Boxes::Last().title, QString::fromUtf8("Quitar asignación documento")); }
        EXPECT_EQ(g->CartaPorte->DocumentID, kept);
        // The box is empty exactly when the relation was removed.
        EXPECT_EQ(g->txtDocumento->text().isEmpty(), kept == 0);
        delete w;
    }
}

TEST_F(StampingTest, TheBoxGivesBackARelationHeldOnlyInItsTag) {
    const int32_t invoice = document(5, "1");
    transport::frmMain* w = openStoredWaybill(0);
    transport::ucGeneral* g = w->ucGeneral;
    // Text and Tag are set by hand while DocumentID is still 0. Opening reads the Tag, restores
    // DocumentID and opens the document's own module modally with its ID.
    g->txtDocumento->setText(QString("Factura ID%1").arg(invoice));
    g->txtDocumento->setProperty("Tag", QString::number(invoice));
    g->cmdAbrirDocumento->click();
    EXPECT_EQ(g->CartaPorte->DocumentID, invoice);
    // The document's own module, modal.
    EXPECT_EQ(DocumentCalls(), QStringList{QString("OpenForm:%1:%2:modal").arg(invoiceModule).arg(invoice)});

    // Once removed, the box is empty and the Tag gives nothing back.
    corvane::Boxes::ScriptAnswer(corvane::vb::Yes);
    press(g->txtDocumento, Qt::Key_Backspace);
    EXPECT_EQ(g->CartaPorte->DocumentID, 0);
    // The Tag keeps the old ID after removal, yet the save stores 0 and opening does nothing,
    // because the box is empty.
    EXPECT_EQ(g->txtDocumento->property("Tag").toString(), QString::number(invoice));
    ASSERT_TRUE(engine.Save(w));
    EXPECT_EQ(scalar("SELECT DocumentID FROM docTransport WHERE TransportID=?", {Variant(w->ID)}).toLong(), 0);
    DocumentCalls().clear();
    g->cmdAbrirDocumento->click();
    EXPECT_TRUE(DocumentCalls().isEmpty());
    delete w;
}
