// Loading, saving, clearing and copying a waybill through the real window.
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include "Dispatcher.h"
#include "GeneralFixture.h"

using namespace generaltest;
using corvane::Variant;
using transport::ucGeneral;

namespace {

// The row a test has just inserted is taken to be the one with the largest TransportID, so each
// caller inserts first and reads this right after.
int32_t lastId(corvane::DataLayer& dl) { return dl.ExecuteScalar("SELECT MAX(TransportID) FROM docTransport").toLong(); }

}  // namespace

// Each case stores one waybill, opens it in a fresh window and checks the three state flags, the
// title, both colour strips, the status label, which controls are locked and the related-document
// text together. The window is deleted at the end of the pass so no case sees another's window.
TEST_F(GeneralTest, AStoredWaybillShowsItsStatus) {
    documents();
    // Documents 10 to 12 and their CFD status rows back the stamped and cancelled cases; document
    // 99 is in neither table, which the last case depends on.
    sql("INSERT INTO docDocument VALUES (10, 'Factura', NULL), (11, 'Factura', NULL), (12, 'Traslado', '2024-01-01')");
    sql("INSERT INTO docDocumentCFD VALUES (10, 1), (11, 3), (12, 3)");
    struct Case {
        const char* what;
        int documentId;
        const char* deletedOn;
        const char* flags;     // timbrado suprimido cancelado
        const char* title;
        long strip0, strip1;
        const char* status;
        bool locked;           // the ways and the unit
        bool statusEditable;   // status combo and description
        const char* documento;
    };
    // Each strip is expected to keep the title colour unless the document's state marks it; pink
    // is taken from MandatoryColor rather than written out.
    const long title = 0xF1D9C1, pink = transport::MandatoryColor, green = 0x8ED0A9;
    const Case cases[] = {
        {"plain", 10, nullptr, "000", "General", title, title, "", false, true, "Factura ID10"},
        // What was stamped stays as stamped: description and status too.
        {"stamped", 11, nullptr, "100", "General - ¡Documento Timbrado!", green, title, "", true, false, "Factura ID11"},
        {"cancelled (and stamped)", 12, nullptr, "101", "General - ¡Documento Timbrado!", pink, pink, "CANCELEDO", true,
         false, "Traslado ID12"},
        // Suppressed even without a related document: locked, and stamping refuses it.
        {"suppressed, no related document", 0, "2024-02-02 10:00:00", "010", "General", pink, pink, "SUPRIMIDO", true,
         false, ""},
        {"related document missing from the host", 99, nullptr, "000", "General", title, title, "", false, true, " ID99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the recorded boxes so that the last box read for a suppressed case can only come
        // from this pass.
        corvane::Boxes::Reset();
        const QString waybill =
            "INSERT INTO docTransport (TransportDescription, DocumentID, DeletedOn, MercanciasUnidadPeso, "
            "TranspInternac, ViaTranspNacAutotransporte) VALUES ('x', ?, ?, 'KGM', 0, 1)";
        // A missing deletedOn is bound as SQL NULL, not as an empty string, so only the suppressed
        // case has a DeletedOn.
        const corvane::Params values{Variant(int32_t(c.documentId)), c.deletedOn ? Variant(c.deletedOn) : Variant::Null()};
        // A waybill of a document the host no longer has is one a file kept from before the rules.
        const bool missing =
            c.documentId > 0 &&
            dl().ExecuteScalar("SELECT COUNT(*) FROM docDocument WHERE DocumentID=?", {Variant(int32_t(c.documentId))}).toLong() == 0;
        // The count just taken picks the path. For document 99 it is 0, so the insert goes through
        // WithoutRules. For document 0 the count is never run because of the documentId > 0 guard,
        // so the plain insert is used.
        if (missing) corvane::test::WithoutRules(dl(), waybill, values);
        else sql(waybill, values);
        // lastId finds the row whichever insert path was taken.
        transport::frmMain* w = open(lastId(dl()));
        ucGeneral* g = w->ucGeneral;
        ASSERT_TRUE(g->DataLoaded());
        // The three flags are turned into digits in this order, e.g. stamped and cancelled but not
        // suppressed gives "101".
        EXPECT_EQ(QString("%1%2%3").arg(int(w->DocTimbrado)).arg(int(w->DocSuprimido)).arg(int(w->DocCancelado)),
                  c.flags);
        EXPECT_EQ(g->lblTitle->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(transport::BackColor(g->picTitle[0]), c.strip0);
        EXPECT_EQ(transport::BackColor(g->picTitle[1]), c.strip1);
        // A label that is not visible counts as empty text, so a case expecting "" passes whatever
        // the hidden label holds.
        EXPECT_EQ(g->lblDocStatus->isVisibleTo(g) ? g->lblDocStatus->text() : QString(), c.status);
        // The rail checkbox and the weight-unit button are the two controls sampled for the lock;
        // locked means disabled, hence the negation.
        EXPECT_EQ(!g->chkTipoTransporte[1]->isEnabled(), c.locked);
        EXPECT_EQ(!g->cmdClaveUnidadPeso->isEnabled(), c.locked);
        EXPECT_EQ(g->cboStatusExtra->isEnabled(), c.statusEditable);
        // The description counts as editable only when it is both enabled and not read-only.
        EXPECT_EQ(!g->txtDescripcion->isReadOnly() && g->txtDescripcion->isEnabled(), c.statusEditable);
        EXPECT_EQ(g->txtDocumento->text(), c.documento);
        // Loading the waybill into the controls must not leave the panel reporting a change.
        EXPECT_FALSE(g->DataHasChanged());
        // Only the suppressed case runs the stamping command here, to see the refusal box.
        if (w->DocSuprimido) {
            transport::ExecuteCommand(w, "TimbrarCFDI");
            EXPECT_EQ(corvane::Boxes::Last().text, "Este documento está suprimido");
        }
        delete w;
    }
}

TEST_F(GeneralTest, ChangeIsReportedAfterAnEditUntilTheSave) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    EXPECT_FALSE(g->DataHasChanged());
    g->txtDescripcion->setText("Envío a Monterrey");
    EXPECT_TRUE(g->DataHasChanged());
    // The save gives the window a positive ID, and afterwards the panel reports no change.
    engine.Save(w);
    ASSERT_GT(w->ID, 0);
    EXPECT_FALSE(g->DataHasChanged());
    g->jgdItems->EditCell(0, "Descripcion", Variant("Tornillos"));
    // The cell edit is committed with Update before the change is checked.
    g->jgdItems->Update();
    EXPECT_TRUE(g->DataHasChanged());  // a goods cell takes part
    engine.Save(w);
    EXPECT_FALSE(g->DataHasChanged());
    // Cleared: a new empty document, and a change until the next save.
    g->ClearData();
    EXPECT_EQ(w->ID, 0);
    EXPECT_TRUE(g->DataLoaded());
    EXPECT_EQ(g->CartaPorte->Mercancias()->Count(), 0);
    EXPECT_TRUE(g->txtDescripcion->text().isEmpty());
    EXPECT_TRUE(g->DataHasChanged());
}

TEST_F(GeneralTest, ASavedWaybillReopensAsItWasSaved) {
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    g->DTPicker1->setDate(QDate(2024, 5, 6));
    g->txtDescripcion->setText("Exportación a Laredo");
    g->cboStatusExtra->setCurrentIndex(1);
    g->cboTransporteInternacional->setCurrentIndex(1);
    g->cboTransporteIntlES->setCurrentIndex(1);
    // The country is chosen by its item data (200), not by its position; after reopening, ID 200
    // is expected to read as "USA".
    transport::Engine()->SetCboListIndexBasedOnItemData(g->cboPaisOrigenDestino, 200);
    // Index 2 of the way list is expected to come back as ViaEntradaSalida "03" and as the air
    // flag alone.
    g->cboTransporteIntlVia->setCurrentIndex(2);  // air
    g->txtCargoPorTasacion->setText("300");
    g->jgdItems->EditCell(0, "Cantidad", Variant("2"));
    g->jgdItems->EditCell(0, "Descripcion", Variant("Cajas"));
    g->jgdItems->EditCell(0, "ClaveUnidad", Variant("XBX"));
    g->jgdItems->EditCell(0, "PesoEnKg", Variant("40.5"));
    g->jgdItems->Update();
    transport::ExecuteCommand(w, "Save");
    const int32_t id = w->ID;
    ASSERT_GT(id, 0);
    // The panel's text and the box titles are taken before the window is deleted, so the reopened
    // window can be compared with them.
    const QString shown = g->cadena();
    const QStringList boxes = titles();
    delete w;

    // The ways are stored as numbers, one for air only.
    EXPECT_EQ(dl().ExecuteScalar("SELECT ViaTranspNacAutotransporte || ViaTranspNacMaritimo || ViaTranspNacAereo || "
                                 "ViaTranspNacFerroviario FROM docTransport WHERE TransportID=?",
                                 {Variant(id)})
                  .text(),
              "0010");
    // A new window reads the row back; equal text and no reported change show the load restored
    // exactly what was saved.
    transport::frmMain* again = open(id);
    ucGeneral* h = again->ucGeneral;
    EXPECT_EQ(h->cadena(), shown);
    EXPECT_FALSE(h->DataHasChanged());
    transport::clsCartaPorte& d = *h->CartaPorte;
    EXPECT_EQ(d.TranspInternac, "Sí");
    EXPECT_EQ(d.EntradaSalidaMerc, "Salida");
    EXPECT_EQ(d.PaisOrigenDestinoID, 200);
    EXPECT_EQ(d.PaisOrigenDestino, "USA");
    EXPECT_EQ(d.ViaEntradaSalida, "03");
    EXPECT_TRUE(d.TransporteAereo && !d.Autotransporte && !d.TransporteMaritimo && !d.TransporteFerroviario);
    EXPECT_EQ(h->txtCargoPorTasacion->text(), "300");
    EXPECT_TRUE(h->txtCargoPorTasacion->isVisibleTo(h));
    EXPECT_EQ(h->cboStatusExtra->currentText(), "Cerrado");
    EXPECT_EQ(h->DTPicker1->date(), QDate(2024, 5, 6));
    EXPECT_EQ(h->txtDescripcion->text(), "Exportación a Laredo");
    ASSERT_EQ(d.Mercancias()->Count(), 1);
    EXPECT_EQ(h->jgdItems->CellText(1, h->jgdItems->ColumnIndex("PesoEnKg")), "40.5");
    EXPECT_EQ(boxes, QStringList());  // saved without a message
}

// The waybill's date shows its day: a save that did not change it keeps the stored date
// and time, and a waybill stored without one keeps none (never the time of the save); a
// day typed is written as shown.
TEST_F(GeneralTest, TheWaybillsDateIsWrittenOnlyWhenTyped) {
    const struct {
        const char* name;
        const char* stored;  // null: none
        const char* shown;
        QDate typed;         // invalid: none
        const char* expected;
    } cases[] = {
        {"with its time, left as shown", "2024-05-06 10:15:45", "06/05/2024", QDate(), "2024-05-06 10:15:45"},
        {"none, left blank", nullptr, " ", QDate(), nullptr},
        {"another day typed", "2024-05-06 10:15:45", "06/05/2024", QDate(2024, 5, 7), "2024-05-07 00:00:00"},
        {"a day typed where none was", nullptr, " ", QDate(2024, 5, 7), "2024-05-07 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no recorded boxes, so the empty-titles check after the save covers
        // this case alone.
        corvane::Boxes::Reset();
        sql("INSERT INTO docTransport (TransportDescription, TransportDate, MercanciasUnidadPeso, TranspInternac, "
            "ViaTranspNacAutotransporte) VALUES ('x', ?, 'KGM', 0, 1)",
            {c.stored ? Variant(c.stored) : Variant::Null()});
        const int32_t id = lastId(dl());
        transport::frmMain* w = open(id);
        ucGeneral* g = w->ucGeneral;
        // With no stored date the picker is expected to show a single space, not a day.
        EXPECT_EQ(g->DTPicker1->text(), c.shown);
        // Every case edits the description so that each save writes the row. The description check
        // after the save confirms the write happened even where the date was left alone.
        g->txtDescripcion->setText("Otra descripción");
        if (c.typed.isValid()) g->DTPicker1->setDate(c.typed);
        transport::ExecuteCommand(w, "Save");
        EXPECT_EQ(titles(), QStringList());
        const Variant date = dl().ExecuteScalar("SELECT TransportDate FROM docTransport WHERE TransportID=?", {Variant(id)});
        EXPECT_EQ(dl().ExecuteScalar("SELECT TransportDescription FROM docTransport WHERE TransportID=?", {Variant(id)}).text(),
                  "Otra descripción");
        // A typed day is stored at midnight, e.g. 7 May 2024 typed gives "2024-05-07 00:00:00"; a
        // stored date that was not retyped keeps its seconds.
        if (c.expected) EXPECT_EQ(date.text(), c.expected);
        else EXPECT_TRUE(date.isNull()) << date.text().toStdString();
        delete w;
    }
}

TEST_F(GeneralTest, ANationalWaybillStoresItsWaysAsNumbers) {
    transport::frmMain* w = open();
    // Only box 4 is clicked. The expected "X__X" shows that box 1 is already checked on a new
    // waybill.
    w->ucGeneral->chkTipoTransporte[4]->click();  // road and rail
    engine.Save(w);
    const int32_t id = w->ID;
    delete w;
    // typeof proves the road column holds an integer, and the four ways follow as digits:
    // "integer" then "1001".
    EXPECT_EQ(dl().ExecuteScalar("SELECT typeof(ViaTranspNacAutotransporte) || ViaTranspNacAutotransporte || "
                                 "ViaTranspNacMaritimo || ViaTranspNacAereo || ViaTranspNacFerroviario "
                                 "FROM docTransport WHERE TransportID=?",
                                 {Variant(id)})
                  .text(),
              "integer1001");
    transport::frmMain* again = open(id);
    QString boxes;
    // Boxes 1 to 4 are read in order, X for checked and _ for unchecked.
    for (int i = 1; i <= 4; ++i) boxes += again->ucGeneral->chkTipoTransporte[i]->isChecked() ? "X" : "_";
    EXPECT_EQ(boxes, "X__X");
}

TEST_F(GeneralTest, AFailedHeaderWriteStopsTheSave) {
    // The trigger aborts every insert into docTransport, so the header write of a new waybill
    // always fails.
    sql("CREATE TRIGGER noHeader BEFORE INSERT ON docTransport BEGIN SELECT RAISE(ABORT, 'sin encabezado'); END");
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    g->jgdItems->EditCell(0, "Descripcion", Variant("Cajas"));
    g->jgdItems->Update();
    corvane::Boxes::Reset();
    // The panel's own SaveData is called directly, and it must report the failure.
    EXPECT_FALSE(g->SaveData());
    // Only the header's own box: the document's save never ran.
    EXPECT_EQ(titles(), QStringList({"SaveData"}));
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(g->CartaPorte->TransportID, 0);
    // The goods line keeps its -1 ID: no line write took place.
    EXPECT_EQ(g->CartaPorte->Mercancias()->Item(1)->ID, -1);
    EXPECT_TRUE(g->DataHasChanged());
}

TEST_F(GeneralTest, AFailedDocumentSaveLeavesTheWindowAsItWas) {
    // Only the goods insert is aborted, so the header is written before the failure. A count of 0
    // afterwards shows that the header did not remain.
    sql("CREATE TRIGGER noGoods BEFORE INSERT ON docTransportMercancia BEGIN SELECT RAISE(ABORT, 'sin mercancías'); END");
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    g->jgdItems->EditCell(0, "Descripcion", Variant("Cajas"));
    g->jgdItems->Update();
    corvane::Boxes::Reset();
    engine.Save(w);
    // The failure surfaces as a box titled Mercancia.Save, among whatever else the save showed.
    EXPECT_TRUE(titles().contains("Mercancia.Save"));
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(g->CartaPorte->TransportID, 0);
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransport").toLong(), 0);
    EXPECT_TRUE(g->DataHasChanged());
}

TEST_F(GeneralTest, ACopyIsSavedAsANewWaybillWithNewLines) {
    documents();
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    g->jgdItems->EditCell(0, "Descripcion", Variant("Cajas"));
    g->jgdItems->Update();
    engine.Save(w);
    const int32_t first = w->ID;
    // The first save is bound to document 10 in memory and in the box, so the copy can be seen to
    // drop both.
    sql("INSERT INTO docDocument VALUES (10, 'Factura', NULL)");
    g->CartaPorte->DocumentID = 10;
    g->txtDocumento->setText("Factura ID10");
    // Copying keeps the source ID in CopyOfID, resets ID to 0, unbinds the document and gives the
    // lines negative IDs, so the next save inserts them as new rows.
    transport::ExecuteCommand(w, "CopyToNewItem");
    EXPECT_EQ(w->CopyOfID, first);
    EXPECT_EQ(w->ID, 0);
    EXPECT_EQ(g->CartaPorte->DocumentID, 0);
    EXPECT_TRUE(g->txtDocumento->text().isEmpty());
    EXPECT_LT(g->CartaPorte->Mercancias()->Item(1)->ID, 0);
    engine.Save(w);
    EXPECT_GT(w->ID, first);
    EXPECT_EQ(w->CopyOfID, 0);
    // Two goods rows: the first waybill's line and the copy's.
    EXPECT_EQ(dl().ExecuteScalar("SELECT COUNT(*) FROM docTransportMercancia").toLong(), 2);
    EXPECT_FALSE(dl().ExecuteScalar("SELECT CreatedOn FROM docTransport WHERE TransportID=?", {Variant(w->ID)}).isNull());
}

TEST_F(GeneralTest, ARelatedDocumentTypedIntoTheBoxIsKeptBySaving) {
    sql("INSERT INTO docDocument (DocumentID, Title) VALUES (55, 'Factura')");
    transport::frmMain* w = open();
    ucGeneral* g = w->ucGeneral;
    g->txtDocumento->setText("Factura ID55");
    // The document's ID is given as the string "55" through the box's Tag property, next to the
    // shown text; after the save it must appear as DocumentID 55 in memory and in the row.
    g->txtDocumento->setProperty("Tag", "55");
    engine.Save(w);
    EXPECT_EQ(g->CartaPorte->DocumentID, 55);
    EXPECT_EQ(dl().ExecuteScalar("SELECT DocumentID FROM docTransport WHERE TransportID=?", {Variant(w->ID)}).toLong(), 55);
}
