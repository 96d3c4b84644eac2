// Writing a commercial document: series and folio, customer defaults, the three inserts,
// the recalculation, and a failed save that leaves nothing behind.
#include "TransferFixture.h"

namespace transfer_test {

// Helpers that build a minimal document and seed the module's folio parameter and series rows;
// they write straight to the test database through the base fixture's exec and scalar.
class DocumentSave : public TransferTest {
protected:
    // Module 3, document type 44 and recipient 1 are the defaults every test builds on. In the
    // payment-defaults test, recipient 1 makes the document a customer's one and recipient 2 does
    // not.
    std::shared_ptr<clsDocument> newDocument(int32_t module = 3) {
        auto d = std::make_shared<clsDocument>();
        d->ModuleID = module;
        d->DocumentTypeID = 44;
        d->DocRecipientID = 1;
        d->DateDocument = corvane::CivilDateTime(QDate(2024, 3, 4), QTime(10, 20, 30));
        return d;
    }
    void folioMandatory(int32_t module, const QString& value) {
        exec("INSERT INTO engModuleParameter (ModuleID, ParameterKey, Value) VALUES (?, 'FolioMandatory', ?)",
             {Variant(module), Variant(value)});
    }
    // A Null depot makes the series module-wide; a depot value ties it to that depot, which is why
    // the depot case takes D over A.
    void serie(int32_t module, const Variant& depot, const QString& prefix, int last) {
        exec("INSERT INTO engFolioSerie (ModuleID, DepotID, FolioPrefix, LastFolio) VALUES (?, ?, ?, ?)",
             {Variant(module), depot, Variant(prefix), Variant(int32_t(last))});
    }
    // The table and column names are pasted into the SQL text, so only the literal names these
    // tests use are passed; the row is found by the DocumentID Save stored.
    Variant column(const QString& table, const QString& col, int32_t doc) {
        return scalar("SELECT " + col + " FROM " + table + " WHERE DocumentID=?", {Variant(doc)});
    }
};

TEST_F(DocumentSave, SeriesAndFolioFollowFolioMandatory) {
    struct Case {
        const char* name;
        const char* mandatory;  // nullptr: no parameter row
        const char* callerPrefix;
        const char* callerFolio;
        int32_t depot;
        Variant prefixWritten, folioWritten;
        int lastFolioAfter;  // of the module-wide series "A"
        bool given = false;  // the series and folio came with the document
    };
    // Traced: with FolioMandatory "1" and an empty caller series, A's LastFolio 4 becomes 5 and
    // folio "5" is written. Depot 2 takes D from 7 to "8" and leaves A at 4. Unknown series B is
    // written with folio "0". Without the parameter, or with "0", the caller's values are dropped
    // for Null. With FolioGiven, the caller's values are kept and no series moves.
    const Case cases[] = {
        {"not mandatory", nullptr, "", "77", 0, Variant::Null(), Variant::Null(), 4},
        {"mandatory 0", "0", "A", "77", 0, Variant::Null(), Variant::Null(), 4},
        {"mandatory", "1", "", "", 0, Variant("A"), Variant("5"), 5},
        {"caller series and folio", "1", "A", "99", 0, Variant("A"), Variant("5"), 5},
        {"unknown series", "1", "B", "", 0, Variant("B"), Variant("0"), 4},
        {"depot series", "1", "", "", 2, Variant("D"), Variant("8"), 4},
        {"given series and folio, folio mandatory", "1", "A", "99", 0, Variant("A"), Variant("99"), 4, true},
        {"given series and folio, not mandatory", nullptr, "W", "7", 0, Variant("W"), Variant("7"), 4, true},
        {"given series alone", "1", "W", "", 0, Variant("W"), Variant::Null(), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same two series (A at 4, D at 7 for depot 2) and no parameter
        // row, so a folio taken in one case cannot shift the next.
        exec("DELETE FROM engModuleParameter WHERE ParameterKey='FolioMandatory'");
        exec("DELETE FROM engFolioSerie");
        serie(3, Variant::Null(), "A", 4);
        serie(3, Variant(int32_t(2)), "D", 7);
        if (c.mandatory) folioMandatory(3, c.mandatory);
        auto d = newDocument();
        d->FolioPrefix = c.callerPrefix;
        d->Folio = c.callerFolio;
        d->DepotID = c.depot;
        d->FolioGiven = c.given;
        ASSERT_TRUE(d->Save());
        EXPECT_EQ(column("docDocument", "FolioPrefix", d->DocumentID), c.prefixWritten);
        EXPECT_EQ(column("docDocument", "Folio", d->DocumentID), c.folioWritten);
        // The object's own fields are brought in line with the written columns, compared in text
        // form.
        EXPECT_EQ(d->FolioPrefix, c.prefixWritten.text());
        EXPECT_EQ(d->Folio, c.folioWritten.text());
        // Only the series actually used advances; the depot and unknown-series cases leave A at 4.
        EXPECT_EQ(scalar("SELECT LastFolio FROM engFolioSerie WHERE FolioPrefix='A'").toLong(), c.lastFolioAfter);
    }
    // No case may raise a message box; the joined box texts explain a failure.
    EXPECT_TRUE(corvane::Boxes::Shown().isEmpty()) << boxTexts().join('\n').toStdString();
}

TEST_F(DocumentSave, EmptyPaymentFieldsComeFromTheCustomer) {
    // The own company's customer row fills what the caller left empty.
    const int32_t be = entity("Cliente");
    // OwnedBusinessEntityID own ties this row to the own company. Its PPD, 03 and payment term 4
    // fill the fields left empty, while the caller's P01 wins over the row's G03.
    exec("INSERT INTO orgCustomer (BusinessEntityID, OwnedBusinessEntityID, MetodoPago, FormaPago, ReceptorUsoCFDI, "
         "PaymentTermID) VALUES (?, ?, 'PPD', '03', 'G03', 4)",
         {Variant(be), Variant(own)});
    auto d = newDocument();
    d->BusinessEntityID = be;
    d->ReceptorUsoCFDI = "P01";
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(d->MetodoPago, "PPD");
    EXPECT_EQ(d->Formapago, "03");
    EXPECT_EQ(d->ReceptorUsoCFDI, "P01");
    EXPECT_EQ(d->PaymentTermID, 4);
    EXPECT_EQ(column("docDocumentCFD", "MetodoPago", d->DocumentID), Variant("PPD"));
    EXPECT_EQ(column("docDocumentCFD", "FormaPago", d->DocumentID), Variant("03"));
    EXPECT_EQ(column("docDocumentCFD", "ReceptorUsoCFDI", d->DocumentID), Variant("P01"));
    // ExportID is never set on the document, yet "01" is written.
    EXPECT_EQ(column("docDocumentCFD", "ExportID", d->DocumentID), Variant("01"));
    EXPECT_EQ(column("docDocument", "PaymentTermID", d->DocumentID).toLong(), 4);

    // No row of the own company, but a live one of another: a customer's document takes its method.
    const int32_t other = entity("Cliente de otra empresa");
    // The row for company 98 carries DeletedOn and is passed over; the live row for company 99
    // supplies PUE.
    exec("INSERT INTO orgCustomer (BusinessEntityID, OwnedBusinessEntityID, MetodoPago, DeletedOn) VALUES (?, 98, 'PIP', "
         "'2020-01-01')",
         {Variant(other)});
    exec("INSERT INTO orgCustomer (BusinessEntityID, OwnedBusinessEntityID, MetodoPago) VALUES (?, 99, 'PUE')",
         {Variant(other)});
    auto c = newDocument();
    c->BusinessEntityID = other;
    ASSERT_TRUE(c->Save());
    EXPECT_EQ(c->MetodoPago, "PUE");
    EXPECT_EQ(column("docDocumentCFD", "MetodoPago", c->DocumentID), Variant("PUE"));

    // Not a customer's document: an empty payment method is neither looked up nor written.
    auto p = newDocument();
    p->BusinessEntityID = other;
    // Recipient 2 uses the same entity with its live PUE row, so an empty result shows the lookup
    // is skipped for this recipient.
    p->DocRecipientID = 2;
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(p->MetodoPago, "");
    EXPECT_TRUE(column("docDocumentCFD", "MetodoPago", p->DocumentID).isNull());
}

TEST_F(DocumentSave, CurrencyAndRate) {
    // Currency 905 has a single rate dated well before the document; 906 has none.
    exec("INSERT INTO engRefCurrency (CurrencyID, Currency, IntlSymbol) VALUES (905, 'Dólar', 'USD'), (906, 'Euro', 'EUR')");
    exec("INSERT INTO engCurrencyRate (CurrencyID, RateDate, Rate) VALUES (905, '2000-01-01', 17.5)");
    struct Case { int16_t currency; int16_t written; double rate; };
    // Currency 0 is written as 3 at rate 1; 905 takes its stored 17.5; 906, with no rate row, is
    // written at rate 1.
    for (const Case& c : {Case{0, 3, 1}, Case{905, 905, 17.5}, Case{906, 906, 1}}) {
        auto d = newDocument();
        d->CurrencyID = c.currency;
        ASSERT_TRUE(d->Save());
        EXPECT_EQ(d->CurrencyID, c.written);
        EXPECT_EQ(column("docDocument", "CurrencyID", d->DocumentID).toLong(), c.written);
        EXPECT_DOUBLE_EQ(column("docDocument", "Rate", d->DocumentID).toDouble(), c.rate);
    }
}

TEST_F(DocumentSave, LinesInOrderWithTheirOwnIdentifiersAndTheScaledDiscount) {
    auto d = newDocument();
    d->DiscountGlobalPerc = 0.1;
    // The apostrophes in the description and product key check that quotes reach the database
    // unchanged.
    const char* names[] = {"Tubo 1/2' acero", "Codo", "Brida"};
    for (const char* n : names) {
        auto item = d->DocumentItems->Add(QString("IDNew"));
        item->Description = QString::fromUtf8(n);
        item->ProductKey = "K'" + QString::fromUtf8(n);
        item->Quantity = 2;
        item->UnitPrice = 10;
        item->TaxPerc = 0.16;
        item->DiscountPerc = 0.2;
        item->ApplyGlobalDiscount = n != names[1];  // the second line keeps out of the document's discount
    }
    // Only the second line gets a date; the others write empty text in DateItem.
    d->DocumentItems->Item(2)->Fecha = Variant(corvane::CivilDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    ASSERT_TRUE(d->Save());
    // Rows ordered by DocumentItemID come back in the order the lines were added. Each has a
    // LineNumber from 1 to 3 and the identifier Save stored back on the object.
    corvane::RecordsetPtr rs = db.dl().GetRecordset(
        "SELECT * FROM docDocumentItem WHERE DocumentID=? ORDER BY DocumentItemID", true, {Variant(d->DocumentID)});
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++n) {
        const auto item = d->DocumentItems->Item(n + 1);
        EXPECT_EQ(rs->Value("LineNumber").toLong(), n + 1);
        EXPECT_EQ(rs->Value("DocumentItemID").toLong(), item->DocumentItemID);
        EXPECT_EQ(rs->Value("Description").text(), QString::fromUtf8(names[n]));
        // Every line writes 0.18, including the one kept out of the global discount; 0.18 equals
        // its 0.2 times (1 − 0.1).
        EXPECT_NEAR(rs->Value("DiscountPerc").toDouble(), 0.18, 1e-12);
        EXPECT_EQ(rs->Value("DateItem").text(), n == 1 ? "2024-05-06 07:08:09" : "");
    }
    // The recordset is handed back to the data layer before the next query through column.
    db.dl().Dispose(rs);
    EXPECT_EQ(n, 3);
    // The host's recalculation: 20 − 18 % on each line, less the document's 10 % on the two
    // lines that take it, plus VAT ((16.4 × 0.9 × 2 + 16.4) × 1.16 = 53.2672), to the peso's
    // two decimals as the CFDI states it.
    EXPECT_NEAR(column("docDocument", "Total", d->DocumentID).toDouble(), 53.27, 1e-9);
    EXPECT_EQ(column("docDocument", "DateDocument", d->DocumentID).text(), "2024-03-04 10:20:30");
}

// The document's totals as the host recalculates them: the global discount counts on the
// lines that apply it, after their own discount; VAT and retention on what remains.
TEST_F(DocumentSave, TheTotalsTakeTheGlobalDiscountOnTheLinesThatApplyIt) {
    // Each case uses one line of 1 × 100 at 16 % VAT. What varies is the line's discount, the
    // global discount, whether the line applies it, and the retention.
    struct Case {
        const char* what;
        double global, line;
        bool apply;
        double retentionPerc;
        double discount, tax, retention, total;
    };
    // Fourth case traced: 18 % off 100 leaves 82, and the 10 % global takes 8.2 more, for a
    // discount of 26.2. VAT is 16 % of 73.8 = 11.81 after rounding, so the total is 85.61. In the
    // last case, VAT 14.4 and retention 3.6 both fall on 90, giving 90 + 14.4 − 3.6 = 100.8.
    const Case cases[] = {
        {"1 x 100, 16 % VAT, 10 % global", 0.1, 0, true, 0, 10, 14.4, 0, 104.4},
        {"a line kept out of it", 0.1, 0, false, 0, 0, 16, 0, 116},
        {"no global discount", 0, 0, true, 0, 0, 16, 0, 116},
        {"after the line's own (written 18 %), 11.808 to the peso's cents", 0.1, 0.2, true, 0, 26.2, 11.81, 0, 85.61},
        {"4 % retained of what remains", 0.1, 0, true, 0.04, 10, 14.4, 3.6, 100.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = newDocument();
        d->DiscountGlobalPerc = c.global;
        auto item = d->DocumentItems->Add(QString("IDNew"));
        item->Description = "Flete";
        item->Quantity = 1;
        item->UnitPrice = 100;
        item->TaxPerc = 0.16;
        item->RetentionPerc = c.retentionPerc;
        item->DiscountPerc = c.line;
        item->ApplyGlobalDiscount = c.apply;
        ASSERT_TRUE(d->Save());
        // SubTotal stays at the gross 100 in every case; the discounts show only in Discount.
        EXPECT_NEAR(column("docDocument", "SubTotal", d->DocumentID).toDouble(), 100, 1e-9);
        EXPECT_NEAR(column("docDocument", "Discount", d->DocumentID).toDouble(), c.discount, 1e-9);
        EXPECT_NEAR(column("docDocument", "TaxTotal", d->DocumentID).toDouble(), c.tax, 1e-9);
        EXPECT_NEAR(column("docDocument", "RetentionTotal", d->DocumentID).toDouble(), c.retention, 1e-9);
        EXPECT_NEAR(column("docDocument", "Total", d->DocumentID).toDouble(), c.total, 1e-9);
    }
}

TEST_F(DocumentSave, TwoSavesWriteTwoDocuments) {
    auto d = newDocument();
    d->DocumentItems->Add(QString("IDNew"))->Description = "Uno";
    ASSERT_TRUE(d->Save());
    const int32_t first = d->DocumentID, firstLine = d->DocumentItems->Item(1)->DocumentItemID;
    ASSERT_TRUE(d->Save());
    EXPECT_NE(d->DocumentID, first);
    EXPECT_NE(d->DocumentItems->Item(1)->DocumentItemID, firstLine);
    EXPECT_EQ(count("docDocument"), 2);
    EXPECT_EQ(count("docDocumentItem", "LineNumber=1"), 2);
}

TEST_F(DocumentSave, AFailingLineLeavesNothingAndPutsTheObjectBack) {
    // The mandatory folio and a series at 4 make the save take a folio, so the check below can
    // show it was given back.
    exec("INSERT INTO engFolioSerie (ModuleID, FolioPrefix, LastFolio) VALUES (3, 'A', 4)");
    folioMandatory(3, "1");
    exec("CREATE TRIGGER failLine BEFORE INSERT ON docDocumentItem WHEN NEW.LineNumber = 2 "
         "BEGIN SELECT RAISE(ABORT, 'línea rechazada'); END");
    const auto before = rowCounts();
    auto d = newDocument();
    for (int i = 0; i < 2; ++i) d->DocumentItems->Add(QString("IDNew"))->Description = "Línea";
    EXPECT_FALSE(d->Save());
    // Row counts across the tables match the snapshot, so those partial writes were rolled back.
    EXPECT_EQ(rowCounts(), before);
    EXPECT_EQ(scalar("SELECT LastFolio FROM engFolioSerie").toLong(), 4);  // the folio is not used up
    // The object's identifiers, series and folio go back to what they were before Save.
    EXPECT_EQ(d->DocumentID, 0);
    EXPECT_EQ(d->DocumentItems->Item(1)->DocumentItemID, 0);
    EXPECT_EQ(d->FolioPrefix, "");
    EXPECT_EQ(d->Folio, "");
    // Exactly one box is shown, titled after the method that failed.
    ASSERT_EQ(corvane::Boxes::Shown().size(), 1);
    EXPECT_EQ(corvane::Boxes::Last().title, "Document.Save");
}

// A line whose product was deleted in "Productos" (after it was chosen) is refused naming the
// line and the product, and nothing is written.
TEST_F(DocumentSave, ALineOfADeletedProductIsNamedWithItsProduct) {
    // product returns the new product's ID; SetProduct accepts it while the product is live.
    const int32_t tube = product("T-1", "Tubo");
    const auto before = rowCounts();
    auto d = newDocument();
    d->DocumentItems->Add(QString("IDNew"))->Description = "Flete";
    auto line = d->DocumentItems->Add(QString("IDNew"));
    line->ProductID = tube;
    ASSERT_TRUE(line->SetProduct());
    line->Description = "Tubo de 2 m";
    // Deleting the product after it was chosen leaves the line pointing at a row that now has
    // DeletedOn set.
    exec("UPDATE orgProduct SET DeletedOn='2024-01-01' WHERE ProductID=?", {Variant(tube)});
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(rowCounts(), before);
    // The message names the line by its position 2, its own description, and the product's name
    // and key; the first line has no product and is not named.
    EXPECT_EQ(boxTexts(), QStringList{QString::fromUtf8(
                              "Document.Save: La línea 2 del documento («Tubo de 2 m») es del producto «Tubo» (clave "
                              "T-1), que se eliminó en «Productos» (en otra ventana o sesión): no se relaciona un "
                              "producto eliminado. No se guardaron los cambios; elija para esa línea un producto "
                              "vigente.")});
}

}  // namespace transfer_test
