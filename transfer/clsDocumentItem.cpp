// Binding a document line to a host product: find it by identifier, code or name, create
// it from the line when there is none, or copy its data into the line.
#include "clsDocumentItem.h"

#include <QScopeGuard>

#include "AddressRows.h"
#include "BoxService.h"
#include "LiveProducts.h"
#include "ModuleEngine.h"
#include "ProductMatching.h"
#include "ReconcileRows.h"

namespace transport {

using corvane::Variant;
using reconcile::Rows;

namespace {

constexpr int32_t kNewProductType = 10;
constexpr int32_t kServiceProductType = 4;
constexpr int32_t kVat16TaxType = 5;
constexpr double kVat16 = 0.16;

int32_t ProductOf(const QString& criteria, const corvane::Params& params) { return LiveProductID(criteria, params); }

}  // namespace

QString DeletedProductNamed(int32_t productId) {
    if (productId <= 0) return QString();
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.ReadRecordset(
        "SELECT ProductKey, ProductName FROM orgProduct WHERE ProductID=? AND DeletedOn is not Null", {Variant(productId)});
    const auto disposed = qScopeGuard([&] { dl.Dispose(rs); });
    if (rs->Eof()) return QString();
    const QString key = rs->Value("ProductKey").text().trimmed(), name = rs->Value("ProductName").text().simplified();
    QString named = name.isEmpty() ? QStringLiteral("con ID %1").arg(productId) : QStringLiteral("«%1»").arg(name);
    if (!key.isEmpty()) named += QStringLiteral(" (clave %1)").arg(key);
    return named;
}

bool clsDocumentItem::SetProduct() {
    return corvane::GuardedRun("SetProduct", [&] {
        corvane::CorvaneLib* engine = Engine();
        if (ProductID == 0) {
            if (!ProductKey.isEmpty()) {
                ProductID = ProductOf("ProductKey=?", {Variant(ProductKey)});
                if (ProductID == 0) ProductID = ProductOf("ProductName=?", {Variant(Description)});
            } else {
                ProductID = ProductOf("ProductTypeID=? AND ProductName=?",
                                      {Variant(kServiceProductType), Variant(Description)});
                // A product of that name stored without a type was made by the products window
                // before it kept one: the clerk's own service, not one more of the same name.
                if (ProductID == 0)
                    ProductID = ProductOf("ProductTypeID IS NULL AND ProductName=?", {Variant(Description)});
                // Goods without a code: the product made for the same goods before, not one
                // more of them on every import.
                if (ProductID == 0 && !ClaveProdServ.isEmpty() && !Description.isEmpty())
                    ProductID = SameGoodsProduct(ClaveProdServ, Description, ClaveUnidad);
            }
        }
        if (ProductID <= 0) {
            TaxTypeID = kVat16TaxType;
            TaxPerc = kVat16;
            RetentionPerc = 0;
            Rows rs("SELECT * FROM orgProduct WHERE ProductID is Null");
            rs->AddNew();
            rs->Fields("ProductTypeID") = Variant(kNewProductType);
            rs->Fields("ProductKey") = TextOrNull(ProductKey);
            rs->Fields("ProductName") = TextOrNull(Description);
            rs->Fields("ApplyGlobalDiscount") = Variant(true);
            rs->Fields("Unit") = TextOrNull(Unit);
            rs->Fields("CurrencyID") = Variant(CurrencyID);
            rs->Fields("ClaveProdServ") = TextOrNull(ClaveProdServ);
            rs->Fields("ClaveUnidad") = TextOrNull(ClaveUnidad);
            rs->Fields("TaxTypeID") = Variant(kVat16TaxType);
            rs->Fields("TaxPerc") = Variant(kVat16);
            rs->Fields("ProductWidth") = Variant(DimensionAnchura);
            rs->Fields("ProductHeight") = Variant(DimensionAltura);
            rs->Fields("ProductLength") = Variant(DimensionLongitud);
            reconcile::Stamp(*rs);
            rs->Update();
            ProductID = rs->Fields("ProductID").Value().toLong();
            return;
        }
        // Only the columns the line takes, read only: a run's every line reads its product.
        corvane::DataLayer& dl = Data();
        corvane::RecordsetPtr rs = dl.ReadRecordset(
            "SELECT ProductKey, Unit, TaxTypeID, CurrencyID, ClaveProdServ, ClaveUnidad, ProductWidth, ProductHeight, "
            "ProductLength FROM orgProduct WHERE ProductID=?",
            {Variant(ProductID)});
        const auto disposed = qScopeGuard([&] { dl.Dispose(rs); });
        if (rs->Eof()) return;
        ProductKey = rs->Value("ProductKey").text();
        Unit = rs->Value("Unit").text();
        TaxTypeID = engine->getValue(rs->Value("TaxTypeID")).toLong();
        CurrencyID = engine->getValue(rs->Value("CurrencyID")).toLong();
        // The tax type's two rates in one reading (one row per type).
        {
            corvane::RecordsetPtr tax = dl.ReadRecordset(
                "SELECT IVA_Perc, Retencion_IVA FROM vwQELTaxPerc WHERE TaxTypeID=?", {Variant(TaxTypeID)});
            const auto disposedTax = qScopeGuard([&] { dl.Dispose(tax); });
            const auto rate = [&](const char* column) {
                return tax->Eof() ? 0.0 : engine->getValue(tax->Value(column)).toDouble();
            };
            TaxPerc = rate("IVA_Perc");
            RetentionPerc = rate("Retencion_IVA");
        }
        ClaveProdServ = rs->Value("ClaveProdServ").text();
        ClaveUnidad = rs->Value("ClaveUnidad").text();
        DimensionAnchura = engine->getValue(rs->Value("ProductWidth")).toDouble();
        DimensionAltura = engine->getValue(rs->Value("ProductHeight")).toDouble();
        DimensionLongitud = engine->getValue(rs->Value("ProductLength")).toDouble();
    });
}

}  // namespace transport
