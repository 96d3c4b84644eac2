#include "ProductMatching.h"

#include <QDateTime>

#include <cmath>
#include <cstdint>

#include "ExactDecimals.h"
#include "InputRules.h"
#include "LiveProducts.h"
#include "StoredMarks.h"
#include "clsMercancia.h"

namespace transport {

using corvane::Variant;

namespace {

Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant::Null() : Variant(s); }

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

// Weight of one unit: the whole weight when no quantity is given; worked out in decimal, to
// nine decimals rounded half away from zero. A weight of at most nine decimals under a
// million kilograms over a whole quantity (nearly every line) is divided as whole billionths:
// the same figure the decimal digits give, without writing and reading them.
double unitWeight(const clsMercancia& line) {
    const double q = line.Cantidad == 0 ? 1 : line.Cantidad;
    const double w = line.PesoEnKg;
    if (w >= 0 && w < 1e6 && q >= 1 && q <= 1e9 && q == std::trunc(q)) {
        // Below a million a double's step is far under half a billionth: a weight that is its
        // billionths' nearest double is those billionths exactly, as its decimal digits say.
        const int64_t billionths = std::llround(w * 1e9);
        if (static_cast<double>(billionths) / 1e9 == w) {
            const int64_t units = static_cast<int64_t>(q);
            return static_cast<double>((2 * billionths + units) / (2 * units)) / 1e9;
        }
    }
    return corvane::DecimalScaled(w, 1, q, -1);
}

// The product's hazardous mark from the line's, in the one form written: a line without one
// says "No".
QString productMark(const clsMercancia& line) {
    const QString mark = corvane::StoredSiNo(Variant(line.MaterialPeligroso));
    return mark.isEmpty() ? QStringLiteral("No") : mark;
}

// Whether a stored unit weight is the one the line was worked out from: the line's weight over
// its quantity (0.370 / 3 is 0.123333333) is another unit weight, lighter, that would make
// every later line of the product weigh less.
bool givesLineWeight(const Variant& stored, const clsMercancia& line) {
    return GivesLineWeight(Engine()->getValue(stored).toDouble(), line.Cantidad, line.PesoEnKg);
}

// The hazard mark, its key and the packaging, as the product takes them from a line.
void markValues(ColumnValues& v, const clsMercancia& line) {
    v.emplace_back(QStringLiteral("MaterialPeligroso"), Variant(productMark(line)));
    v.emplace_back(QStringLiteral("Embalaje"), textOrNull(line.Embalaje));
    v.emplace_back(QStringLiteral("CveMaterialPeligroso"), textOrNull(line.CveMaterialPeligroso));
    v.emplace_back(QStringLiteral("DescripEmbalaje"), textOrNull(line.DescripEmbalaje));
}

// What a found product takes from the line besides its empty keys and measures: only what
// the line states anew. A weight stated since the line was read (a new line's, one the clerk
// typed), when the product's own unit weight does not give it: a line without a weight says
// nothing of the product's (0 would make every later transfer of it weigh nothing), and a
// weight worked out from a new quantity, or read back, says nothing new. The hazard mark with
// its key and packaging likewise only when stated since the line was read, and only when the
// line states a mark: a line that states none (a file's goods line whose key leaves the mark
// optional) leaves the product's as stored, and so does one read back (two lines of one
// product with different marks would turn it at every save; a product whose mark a clerk
// changed in "Productos" would get the old one back).
void statedValues(ColumnValues& v, const clsMercancia& line, const Variant& storedWeight) {
    if (line.PesoDado && line.PesoEnKg > 0 && !givesLineWeight(storedWeight, line)) {
        const double unit = unitWeight(line);
        if (unit > 0) v.emplace_back(QStringLiteral("ProductWeight"), Variant(unit));
    }
    if (line.MarcaDada && !line.MaterialPeligroso.trimmed().isEmpty()) markValues(v, line);
}

bool sameValue(const QString& column, const Variant& stored, const Variant& given) {
    // A mark stored in another form ("1" for "Sí", none for "No", as the goods dialog shows a
    // product without one) is the same mark: the product's row, and its version, stay as they are.
    if (column == QLatin1String("MaterialPeligroso"))
        return corvane::ProductSiNo(stored) == corvane::ProductSiNo(given);
    // A key of the SAT's lists stored in another case ("4g", by an earlier "Productos") is the
    // key the line states, as a key box reads it.
    if (column == QLatin1String("CveMaterialPeligroso") || column == QLatin1String("Embalaje"))
        return stored.text().trimmed().compare(given.text().trimmed(), Qt::CaseInsensitive) == 0;
    if (given.isNull()) return stored.isNull() || stored.text().isEmpty();
    if (given.isNumeric()) return !stored.isNull() && stored.toDouble() == given.toDouble();
    return !stored.isNull() && stored.text() == given.text();
}

// The columns a found product is completed from, after its ProductID: the product is found
// and read in one query.
const QString& productColumns() {
    static const QString columns = QStringLiteral(
        "ProductID, ProductKey, Unit, ClaveProdServ, ClaveUnidad, ProductWidth, ProductHeight, ProductLength, "
        "ProductWeight, MaterialPeligroso, Embalaje, CveMaterialPeligroso, DescripEmbalaje");
    return columns;
}

// The line's own product, read for completing; Eof when there is none. One deleted since the
// line was bound is read too: the line keeps it (and its save says the product was deleted).
corvane::RecordsetPtr ownProductRow(int32_t productId) {
    static const QString sql =
        QStringLiteral("SELECT ") + productColumns() + QStringLiteral(" FROM orgProduct WHERE ProductID=?");
    return Data().GetRecordset(sql, true, {Variant(productId)});
}

// The first live product the criteria find (the one a lookup of its ProductID gives), read for
// completing; Eof when none. The criteria are fixed texts: a large document asks for every line.
corvane::RecordsetPtr findProductRow(const QString& criteria, const corvane::Params& params) {
    return FindLiveProduct(productColumns(), criteria, params);
}

// A found product: empty keys and dimensions completed from the line, and what the line
// states anew (statedValues). Only what differs from the stored row is written: a save that
// changes nothing of the product leaves its row, and its version, as they are (a
// "Productos" window open on it can still save). The row is let go before any write.
void completeProduct(const clsMercancia& line, corvane::RecordsetPtr& row) {
    corvane::Recordset& rs = *row;
    ColumnValues v;
    auto fillText = [&](const char* column, const QString& value) {
        if (rs.Value(column).text().isEmpty() && !value.isEmpty()) v.emplace_back(column, Variant(value));
    };
    auto fillNumber = [&](const char* column, double value) {
        if (Engine()->getValue(rs.Value(column)).toDouble() == 0 && value > 0) v.emplace_back(column, Variant(value));
    };
    fillText("ProductKey", line.ProductKey);
    // The line's unit names the product's too (a transfer's CFDI states its concepts' unit).
    fillText("Unit", line.Unidad);
    fillText("ClaveProdServ", line.BienesTransp);
    fillText("ClaveUnidad", line.ClaveUnidad);
    fillNumber("ProductWidth", line.DimensionAnchura);
    fillNumber("ProductHeight", line.DimensionAltura);
    fillNumber("ProductLength", line.DimensionLongitud);
    ColumnValues stated;
    statedValues(stated, line, rs.Value("ProductWeight"));
    for (auto& [column, value] : stated)
        if (!sameValue(column, rs.Value(column), value)) v.emplace_back(column, value);
    Data().Dispose(row);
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
    // Its unit weight is the line's; none for a line without a weight.
    if (line.PesoEnKg > 0) {
        const double unit = unitWeight(line);
        if (unit > 0) v.emplace_back(QStringLiteral("ProductWeight"), Variant(unit));
    }
    markValues(v, line);
    v.emplace_back(QStringLiteral("CreatedOn"), Variant(nowText()));
    v.emplace_back(QStringLiteral("CreatedBy"), Variant(int32_t(Engine()->UserID())));
    return UpsertValues(QStringLiteral("orgProduct"), QStringLiteral("ProductID"), 0, QString(), 0, v);
}

}  // namespace

bool GivesLineWeight(double unitWeight, double quantity, double lineWeight) {
    if (unitWeight <= 0) return false;
    static const QString field = QStringLiteral("PesoEnKg");
    return corvane::SatProduct(quantity == 0 ? 1 : quantity, unitWeight, field) == corvane::SatProduct(lineWeight, 1, field);
}

int32_t SameGoodsProduct(const QString& claveProdServ, const QString& name, const QString& claveUnidad) {
    static const QString criteria = QStringLiteral("ClaveProdServ=? AND ProductName=? AND IFNULL(ClaveUnidad, '')=?");
    return LiveProductID(criteria, {Variant(claveProdServ), Variant(name), Variant(claveUnidad)});
}

void MatchProduct(clsMercancia& line) {
    static const QString byKey = QStringLiteral("ProductKey=?");
    static const QString byName = QStringLiteral("ProductName=?");
    static const QString byGoods = QStringLiteral("ClaveProdServ=? AND ProductName=? AND IFNULL(ClaveUnidad, '')=?");
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs;
    if (line.ProductID > 0) {
        rs = ownProductRow(line.ProductID);
    } else if (line.ProductID == 0 && !line.ProductKey.isEmpty()) {
        rs = findProductRow(byKey, {Variant(line.ProductKey)});
        // An empty description names no product: it must not pick one without a name.
        if (rs->Eof() && !line.Descripcion.isEmpty()) {
            dl.Dispose(rs);
            rs = findProductRow(byName, {Variant(line.Descripcion)});
        }
    } else if (line.ProductID == 0 && !line.BienesTransp.isEmpty() && !line.Descripcion.isEmpty()) {
        rs = findProductRow(byGoods, {Variant(line.BienesTransp), Variant(line.Descripcion), Variant(line.ClaveUnidad)});
    }
    if (rs && !rs->Eof()) {
        if (line.ProductID == 0) line.ProductID = rs->Value("ProductID").toLong();
        completeProduct(line, rs);
        return;
    }
    if (rs) dl.Dispose(rs);
    // A line whose product is gone keeps its ProductID.
    if (line.ProductID <= 0) line.ProductID = insertProduct(line);
}

}  // namespace transport
