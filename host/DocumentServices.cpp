// The host's series and folio service ("QEL.clsMain") and its recalculation of a stored
// commercial document ("Doc.clsMain").
#include "CfdiAmounts.h"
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

    // Totals from the lines, as the document's CFDI states them: the amounts, the line
    // discount and, on the lines that take it, the document's global discount; their VAT and
    // VAT withheld on what remains, each worked out in decimal and rounded to the currency's
    // decimals when summed.
    void RecalcDocument(int32_t DocumentID) override {
        if (!engine_) throw NoEngine();
        DataLayer& dl = *engine_->dataLayer();
        // The totals are the document's own: written under its claim, as its lines are.
        TransactionScope tx(dl);
        ClaimRow(dl, "docDocument", DocumentID);
        const QString currency = dl.ExecuteScalar("SELECT c.IntlSymbol FROM docDocument d LEFT JOIN engRefCurrency c ON "
                                                  "c.CurrencyID = d.CurrencyID WHERE d.DocumentID=?",
                                                  {Variant(DocumentID)})
                                     .text();
        const int places = SatCatalogs::CurrencyDecimals(currency.isEmpty() ? QStringLiteral("MXN") : currency);
        QList<CfdiAmounts::Line> lines;
        for (const CfdiAmounts::Carried& c : CfdiAmounts::Read(dl, DocumentID)) lines << CfdiAmounts::Work(c);
        const CfdiAmounts::Totals t = CfdiAmounts::Sum(lines, places);
        dl.ExecuteNonQuery("UPDATE docDocument SET SubTotal=?, Discount=?, TaxTotal=?, RetentionTotal=?, Total=? "
                           "WHERE DocumentID=?",
                           // The columns keep doubles: each is made from its decimal total here, once.
                           {Variant(t.subTotal.Number()), Variant(t.descuento.Number()), Variant(t.trasladados.Number()),
                            Variant(t.retenidos.Number()), Variant(t.total.Number()), Variant(DocumentID)});
        tx.Commit();
    }

private:
    CorvaneLib* engine_ = nullptr;
};

Registrar qel("QEL.clsMain", [] { return std::make_shared<QelMain>(); });
Registrar doc("Doc.clsMain", [] { return std::make_shared<DocMain>(); });

}  // namespace

}  // namespace corvane
