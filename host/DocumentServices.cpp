// The host's series and folio service ("QEL.clsMain") and its recalculation of a stored
// commercial document ("Doc.clsMain").
#include "SatCatalogs.h"
#include "CorvaneLib.h"
#include "HostServices.h"
#include "InputRules.h"
#include "ObjectRegistry.h"
#include "RowRules.h"

namespace corvane {

namespace {

RuntimeError NoEngine() { return RuntimeError(91, "Object variable or With block variable not set"); }

class QelMain : public FolioService {
public:
    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }

    Variant GetFolioPrefix(int32_t ModuleID, std::optional<int32_t> DepotID) override {
        if (!engine_) throw NoEngine();
        const Variant prefix = engine_->dataLayer()->ExecuteScalar(
            "SELECT FolioPrefix FROM engFolioSerie WHERE DeletedOn is Null AND ModuleID=? AND " + depotTest(DepotID) +
                " ORDER BY FolioSerieID",
            params(ModuleID, DepotID));
        return prefix.isEmpty() ? Variant::Null() : prefix;
    }

    // Hands out LastFolio + 1 and keeps it as used, inside the caller's transaction.
    Variant GetNextFolio(int32_t ModuleID, const QString& FolioPrefix, int16_t, std::optional<int32_t> DepotID) override {
        if (!engine_) throw NoEngine();
        DataLayer& dl = *engine_->dataLayer();
        Params p = params(ModuleID, DepotID);
        p.push_back(Variant(FolioPrefix));
        const Variant id = dl.ExecuteScalar("SELECT FolioSerieID FROM engFolioSerie WHERE DeletedOn is Null AND ModuleID=? AND " +
                                                depotTest(DepotID) + " AND IFNULL(FolioPrefix,'')=? ORDER BY FolioSerieID",
                                            p);
        if (id.isNull() || id.isEmpty()) return Variant(int32_t(0));
        dl.ExecuteNonQuery("UPDATE engFolioSerie SET LastFolio=IFNULL(LastFolio,0)+1 WHERE FolioSerieID=?", {id});
        return dl.ExecuteScalar("SELECT LastFolio FROM engFolioSerie WHERE FolioSerieID=?", {id});
    }

private:
    static QString depotTest(std::optional<int32_t> depot) {
        return depot ? QStringLiteral("DepotID=?") : QStringLiteral("IFNULL(DepotID,0)=0");
    }
    static Params params(int32_t module, std::optional<int32_t> depot) {
        Params p{Variant(module)};
        if (depot) p.push_back(Variant(*depot));
        return p;
    }
    CorvaneLib* engine_ = nullptr;
};

class DocMain : public DocumentRecalculation {
public:
    void SetCorvaneLib(CorvaneLib* engine) override { engine_ = engine; }

    // Totals from the lines: amounts after the line discount and, on the lines that take
    // it, the document's global discount; their VAT and retention on what remains.
    void RecalcDocument(int32_t DocumentID) override {
        if (!engine_) throw NoEngine();
        const QString net =
            "i.Quantity*i.UnitPrice*(1-IFNULL(i.DiscountPerc,0))"
            "*(CASE WHEN IFNULL(i.ApplyGlobalDiscount,0)<>0 THEN 1-IFNULL(docDocument.DiscountGlobalPerc,0) ELSE 1 END)";
        // The lines the CFDI states as its concepts: a deleted one is none.
        const QString lines = " FROM docDocumentItem i WHERE i.DocumentID=docDocument.DocumentID AND i.DeletedOn is Null)";
        DataLayer& dl = *engine_->dataLayer();
        // The totals are the document's own: written under its claim, as its lines are.
        TransactionScope tx(dl);
        ClaimRow(dl, "docDocument", DocumentID);
        // The totals to the decimals the SAT takes in the document's currency (as its CFDI
        // states them); the lines keep theirs.
        const QString currency = dl.ExecuteScalar("SELECT c.IntlSymbol FROM docDocument d LEFT JOIN engRefCurrency c ON "
                                                  "c.CurrencyID = d.CurrencyID WHERE d.DocumentID=?",
                                                  {Variant(DocumentID)})
                                     .text();
        const int places = SatCatalogs::CurrencyDecimals(currency.isEmpty() ? QStringLiteral("MXN") : currency);
        const auto rounded = [&lines](const QString& sum) { return "ROUND((SELECT IFNULL(SUM(" + sum + "),0)" + lines + ", ?)"; };
        const Variant placesValue{int32_t(places)};
        dl.ExecuteNonQuery("UPDATE docDocument SET Discount=" + rounded("i.Quantity*i.UnitPrice-" + net) +
                               ", TaxTotal=" + rounded(net + "*IFNULL(i.TaxPerc,0)") +
                               ", RetentionTotal=" + rounded(net + "*IFNULL(i.RetentionPerc,0)") + " WHERE DocumentID=?",
                           {placesValue, placesValue, placesValue, Variant(DocumentID)});
        // The subtotal is the sum of the lines' amounts (quantity by price, as the CFDI states
        // each concept's Importe), and the total of the four, each worked out in decimal: a
        // double's sum of 10^11 amounts drifts in its last digits.
        std::vector<double> amounts;
        {
            RecordsetPtr rs = dl.GetRecordset(
                "SELECT Quantity, UnitPrice FROM docDocumentItem WHERE DocumentID=? AND DeletedOn is Null", true,
                {Variant(DocumentID)});
            for (; !rs->Eof(); rs->MoveNext())
                amounts.push_back(SatProduct(StoredNumber(rs->Value("Quantity")), StoredNumber(rs->Value("UnitPrice")),
                                             QStringLiteral("Importe")));
            dl.Dispose(rs);
        }
        const double subTotal = DecimalSum(amounts, places);
        RecordsetPtr doc = dl.GetRecordset("SELECT Discount, TaxTotal, RetentionTotal FROM docDocument WHERE DocumentID=?",
                                           true, {Variant(DocumentID)});
        const auto part = [&](const char* column) { return doc->Eof() ? 0.0 : engine_->getValue(doc->Value(column)).toDouble(); };
        const double total = DecimalSum({subTotal, -part("Discount"), part("TaxTotal"), -part("RetentionTotal")}, places);
        dl.Dispose(doc);
        dl.ExecuteNonQuery("UPDATE docDocument SET SubTotal=?, Total=? WHERE DocumentID=?",
                           {Variant(subTotal), Variant(total), Variant(DocumentID)});
        tx.Commit();
    }

private:
    CorvaneLib* engine_ = nullptr;
};

Registrar qel("QEL.clsMain", [] { return std::make_shared<QelMain>(); });
Registrar doc("Doc.clsMain", [] { return std::make_shared<DocMain>(); });

}  // namespace

}  // namespace corvane
