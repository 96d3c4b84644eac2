/*
 * Builds the lookups of host products limited to rows whose DeletedOn is Null.
 */
#include "LiveProducts.h"

#include "ModuleEngine.h"

namespace transport {

QString LiveProducts(const QString& criteria) {
    // The parentheses keep an OR in the criteria under the deletion test: "A OR B" becomes
    // "DeletedOn is Null AND (A OR B)".
    return QStringLiteral("DeletedOn is Null AND (") + criteria + QLatin1Char(')');
}

corvane::RecordsetPtr FindLiveProduct(const QString& columns, const QString& criteria, const corvane::Params& params) {
    return Data().GetRecordset(
        QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM orgProduct WHERE ") + LiveProducts(criteria) +
            QStringLiteral(" LIMIT 1"),
        true, params);
}

int32_t LiveProductID(const QString& criteria, const corvane::Params& params) {
    return Engine()
        ->getValue(Engine()->DlookupValue(QStringLiteral("ProductID"), QStringLiteral("orgProduct"),
                                          LiveProducts(criteria), params))
        .toLong();
}

}  // namespace transport
