#include "ProductMatching.h"

#include <QDateTime>

#include "ExactDecimals.h"
#include "InputRules.h"
#include "StoredMarks.h"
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

// The creation time of a new product. Reading the wall clock reads the zone each time; a
// document of thousands of new products takes the text anew once a second.
QString nowText() {
    thread_local qint64 second = -1;
    thread_local QString text;
    const qint64 s = QDateTime::currentSecsSinceEpoch();
    if (s != second) {
        text = corvane::DateToSql(corvane::CivilNow());
        second = s;
    }
    return text;
}

// Weight of one unit: the whole weight when no quantity is given; worked out in decimal.
double unitWeight(const clsMercancia& line) {
    return corvane::DecimalScaled(line.PesoEnKg, 1, line.Cantidad == 0 ? 1 : line.Cantidad, -1);
}

// The product's hazardous mark from the line's, in the one form written: a line without one
// says "No".
QString productMark(const clsMercancia& line) {
    const QString mark = corvane::StoredSiNo(Variant(line.MaterialPeligroso));
    return mark.isEmpty() ? QStringLiteral("No") : mark;
}

// Whether a stored unit weight is the one the line was worked out from: the line's weight is
// its quantity times the unit weight at the SAT's decimals (0.123456789 kg × 3 is 0.370), and
// that weight over the quantity (0.123333333) is another unit weight, lighter, that would
// make every later line of the product weigh less.
bool givesLineWeight(const Variant& stored, const clsMercancia& line) {
    const double unit = Engine()->getValue(stored).toDouble();
    if (unit <= 0) return false;
    const QString field = QStringLiteral("PesoEnKg");
    return corvane::SatProduct(line.Cantidad == 0 ? 1 : line.Cantidad, unit, field) ==
           corvane::SatProduct(line.PesoEnKg, 1, field);
}

// What the product takes from the line on every save. A line without a weight says
// nothing of the product's: it keeps the weight it has (0 would make every later
// transfer of the product weigh nothing); nor does a line whose weight the stored one gives.
void everySave(ColumnValues& v, const clsMercancia& line, const Variant& storedWeight = Variant::Null()) {
    if (unitWeight(line) > 0 && !givesLineWeight(storedWeight, line))
        v.emplace_back(QStringLiteral("ProductWeight"), Variant(unitWeight(line)));
    v.emplace_back(QStringLiteral("MaterialPeligroso"), Variant(productMark(line)));
    v.emplace_back(QStringLiteral("Embalaje"), textOrNull(line.Embalaje));
    v.emplace_back(QStringLiteral("CveMaterialPeligroso"), textOrNull(line.CveMaterialPeligroso));
    v.emplace_back(QStringLiteral("DescripEmbalaje"), textOrNull(line.DescripEmbalaje));
}

bool sameValue(const QString& column, const Variant& stored, const Variant& given) {
    // A mark stored in the other form ("1" for "Sí") is the same mark: the product's row, and
    // its version, stay as they are.
    if (column == QLatin1String("MaterialPeligroso")) return corvane::StoredSiNo(stored) == given.text();
    if (given.isNull()) return stored.isNull() || stored.text().isEmpty();
    if (given.isNumeric()) return !stored.isNull() && stored.toDouble() == given.toDouble();
    return !stored.isNull() && stored.text() == given.text();
}

// A found product: empty keys and dimensions completed from the line, and the values it
// takes on every save. Only what differs from the stored row is written: a save that
// changes nothing of the product leaves its row, and its version, as they are (a
// "Productos" window open on it can still save).
void completeProduct(const clsMercancia& line) {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset(
        "SELECT ProductKey, Unit, ClaveProdServ, ClaveUnidad, ProductWidth, ProductHeight, ProductLength, ProductWeight, "
        "MaterialPeligroso, Embalaje, CveMaterialPeligroso, DescripEmbalaje FROM orgProduct WHERE ProductID=?",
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
    // The line's unit names the product's too (a transfer's CFDI states its concepts' unit).
    fillText("Unit", line.Unidad);
    fillText("ClaveProdServ", line.BienesTransp);
    fillText("ClaveUnidad", line.ClaveUnidad);
    fillNumber("ProductWidth", line.DimensionAnchura);
    fillNumber("ProductHeight", line.DimensionAltura);
    fillNumber("ProductLength", line.DimensionLongitud);
    ColumnValues always;
    everySave(always, line, rs->Value("ProductWeight"));
    for (auto& [column, value] : always)
        if (!sameValue(column, rs->Value(column), value)) v.emplace_back(column, value);
    dl.Dispose(rs);
    if (v.empty()) return;
    UpsertValues(QStringLiteral("orgProduct"), QStringLiteral("ProductID"), line.ProductID, QString(), 0, v);
}

int32_t insertProduct(const clsMercancia& line) {
    ColumnValues v{
        {QStringLiteral("ProductTypeID"), Variant(int32_t(10))},
        {QStringLiteral("ProductKey"), textOrNull(line.ProductKey)},
        {QStringLiteral("ProductName"), Variant(line.Descripcion.isNull() ? QString("") : line.Descripcion)},
        {QStringLiteral("ApplyGlobalDiscount"), Variant(true)},
        {QStringLiteral("Unit"), textOrNull(line.Unidad)},
        {QStringLiteral("ClaveProdServ"), textOrNull(line.BienesTransp)},
        {QStringLiteral("ClaveUnidad"), textOrNull(line.ClaveUnidad)},
        {QStringLiteral("TaxTypeID"), Variant(int32_t(5))},
        {QStringLiteral("TaxPerc"), Variant(0.16)},
        {QStringLiteral("ProductWidth"), Variant(line.DimensionAnchura)},
        {QStringLiteral("ProductHeight"), Variant(line.DimensionAltura)},
        {QStringLiteral("ProductLength"), Variant(line.DimensionLongitud)},
    };
    everySave(v, line);
    v.emplace_back(QStringLiteral("CreatedOn"), Variant(nowText()));
    v.emplace_back(QStringLiteral("CreatedBy"), Variant(int32_t(Engine()->UserID())));
    return UpsertValues(QStringLiteral("orgProduct"), QStringLiteral("ProductID"), 0, QString(), 0, v);
}

}  // namespace

int32_t SameGoodsProduct(const QString& claveProdServ, const QString& name, const QString& claveUnidad) {
    static const QString criteria =
        QStringLiteral("DeletedOn is Null AND ClaveProdServ=? AND ProductName=? AND IFNULL(ClaveUnidad, '')=?");
    return Engine()
        ->DlookupValue(QStringLiteral("ProductID"), QStringLiteral("orgProduct"), criteria,
                       {Variant(claveProdServ), Variant(name), Variant(claveUnidad)})
        .toLong();
}

void MatchProduct(clsMercancia& line) {
    static const QString byKey = QStringLiteral("DeletedOn is Null AND ProductKey=?");
    static const QString byName = QStringLiteral("DeletedOn is Null AND ProductName=?");
    if (line.ProductID == 0 && !line.ProductKey.isEmpty()) {
        line.ProductID = findProduct(byKey, line.ProductKey);
        // An empty description names no product: it must not pick one without a name.
        if (line.ProductID == 0 && !line.Descripcion.isEmpty()) line.ProductID = findProduct(byName, line.Descripcion);
    } else if (line.ProductID == 0 && !line.BienesTransp.isEmpty() && !line.Descripcion.isEmpty()) {
        line.ProductID = SameGoodsProduct(line.BienesTransp, line.Descripcion, line.ClaveUnidad);
    }
    if (line.ProductID > 0) completeProduct(line);
    else line.ProductID = insertProduct(line);
}

}  // namespace transport
