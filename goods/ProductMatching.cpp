#include "ProductMatching.h"

#include <QDateTime>

#include "clsMercancia.h"

namespace transport {

using corvane::Variant;

namespace {

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

// The product whose key or name is the value; 0 when none. The criteria are fixed texts:
// a large document asks for every line.
int32_t findProduct(const QString& criteria, const QString& value) {
    static const QString column = QStringLiteral("ProductID");
    static const QString table = QStringLiteral("orgProduct");
    return Engine()->DlookupValue(column, table, criteria, {Variant(value)}).toLong();
}

// Weight of one unit: the whole weight when no quantity is given.
double unitWeight(const clsMercancia& line) { return line.PesoEnKg / (line.Cantidad == 0 ? 1 : line.Cantidad); }

// What the product takes from the line on every save.
void everySave(ColumnValues& v, const clsMercancia& line) {
    v.emplace_back("ProductWeight", Variant(unitWeight(line)));
    v.emplace_back("MaterialPeligroso", Variant(line.MaterialPeligroso.isEmpty() ? QString("No") : line.MaterialPeligroso));
    v.emplace_back("Embalaje", textOrNull(line.Embalaje));
    v.emplace_back("CveMaterialPeligroso", textOrNull(line.CveMaterialPeligroso));
    v.emplace_back("DescripEmbalaje", textOrNull(line.DescripEmbalaje));
}

// A found product: empty keys and dimensions completed from the line.
void completeProduct(const clsMercancia& line) {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT ProductKey, ClaveProdServ, ClaveUnidad, ProductWidth, ProductHeight, ProductLength FROM orgProduct "
        "WHERE ProductID=?",
        true, {Variant(line.ProductID)});
    if (rs->Eof()) {  // the product is gone: the line keeps its ProductID
        dl.Dispose(rs);
        return;
    }
    ColumnValues v;
    auto fillText = [&](const char* column, const QString& value) {
        if (rs->Value(column).text().isEmpty() && !value.isEmpty()) v.emplace_back(column, Variant(value));
    };
    auto fillNumber = [&](const char* column, double value) {
        if (Engine()->getValue(rs->Value(column)).toDouble() == 0 && value > 0) v.emplace_back(column, Variant(value));
    };
    fillText("ProductKey", line.ProductKey);
    fillText("ClaveProdServ", line.BienesTransp);
    fillText("ClaveUnidad", line.ClaveUnidad);
    fillNumber("ProductWidth", line.DimensionAnchura);
    fillNumber("ProductHeight", line.DimensionAltura);
    fillNumber("ProductLength", line.DimensionLongitud);
    dl.Dispose(rs);
    everySave(v, line);
    UpsertValues("orgProduct", "ProductID", line.ProductID, QString(), 0, v);
}

int32_t insertProduct(const clsMercancia& line) {
    ColumnValues v{
        {"ProductTypeID", Variant(int32_t(10))},
        {"ProductKey", textOrNull(line.ProductKey)},
        {"ProductName", Variant(line.Descripcion.isNull() ? QString("") : line.Descripcion)},
        {"ApplyGlobalDiscount", Variant(true)},
        {"ClaveProdServ", textOrNull(line.BienesTransp)},
        {"ClaveUnidad", textOrNull(line.ClaveUnidad)},
        {"TaxTypeID", Variant(int32_t(5))},
        {"TaxPerc", Variant(0.16)},
        {"ProductWidth", Variant(line.DimensionAnchura)},
        {"ProductHeight", Variant(line.DimensionAltura)},
        {"ProductLength", Variant(line.DimensionLongitud)},
    };
    everySave(v, line);
    v.emplace_back("CreatedOn", Variant(corvane::DateToSql(QDateTime::currentDateTime())));
    v.emplace_back("CreatedBy", Variant(int32_t(Engine()->UserID())));
    return UpsertValues("orgProduct", "ProductID", 0, QString(), 0, v);
}

}  // namespace

void MatchProduct(clsMercancia& line) {
    static const QString byKey = QStringLiteral("DeletedOn is Null AND ProductKey=?");
    static const QString byName = QStringLiteral("DeletedOn is Null AND ProductName=?");
    if (line.ProductID == 0 && !line.ProductKey.isEmpty()) {
        line.ProductID = findProduct(byKey, line.ProductKey);
        // An empty description names no product: it must not pick one without a name.
        if (line.ProductID == 0 && !line.Descripcion.isEmpty()) line.ProductID = findProduct(byName, line.Descripcion);
    }
    if (line.ProductID > 0) completeProduct(line);
    else line.ProductID = insertProduct(line);
}

}  // namespace transport
