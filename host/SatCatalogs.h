#pragma once
// The SAT catalogues the stand-in host ships (host/catalogs/*.csv, embedded as resources):
// the code lists of the waybill editors (engRefCombo groups), the unit keys
// (engRefClaveUnidad), the countries (engRefCountry) and the currencies (engRefCurrency).
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

class DataLayer;

namespace SatCatalogs {

// The schema file whose set-up loads the catalogues, in the same transaction.
constexpr int kSchemaVersion = 90;

// One SAT catalogue loaded as a group of engRefCombo. Custom1 is the SAT code, ItemData
// and cboOrder its position in the SAT file, ItemValue the code, " - " and the text
// columns joined by ", " (the code alone when there are none). Custom2, when named, is
// that column with its blanks removed ("0, 1" becomes "0,1").
struct ComboCatalogue {
    const char* group;
    const char* file;
    QStringList textColumns;
    const char* custom2 = nullptr;
};
const QList<ComboCatalogue>& ComboCatalogues();

// A catalogue file: its header row, then one list of fields per row. Throws when the
// file is missing or a row has more or fewer fields than the header.
QList<QStringList> ReadCsv(const QString& file);

// A catalogue file with its columns found by name: the header row, then the rows.
struct CsvTable {
    QString file;
    QStringList header;
    QList<QStringList> rows;
    explicit CsvTable(const QString& name);
    // The position of a column; throws when the file has none of that name.
    int Column(const QString& name) const;
};

// The values a simple type of an embedded SAT catalogue schema enumerates, in its order
// (file "catComExt.xsd", type "c_FraccionArancelaria"). Throws when it enumerates none.
QStringList XsdEnumeration(const QString& file, const char* type);

// The group of engRefCombo the goods dialog offers the SAT's tariff items from.
inline constexpr const char* kTariffItemGroup = "CCE11_FraccionArancelaria";
// The tariff items of foreign trade (c_FraccionArancelaria, as the SAT's catComExt.xsd
// enumerates them: the codes alone, the schema has no descriptions) as that group; an
// item already there is not added again. Returns the number of rows added.
int LoadTariffItems(DataLayer& dl);
// The decimals the SAT's c_Moneda gives a currency ("MXN": 2, "XXX": 0); 2 for a code the
// catalogue does not hold.
int CurrencyDecimals(const QString& code);

// Adds every catalogue row that its table does not hold yet (a code-list entry is the
// same when its group, code and text are; a unit by its key, a country by its ISO3, a
// currency by its symbol), so a second run adds nothing. Runs inside one transaction
// (the caller's when there is one). Returns the number of rows added.
int Load(DataLayer& dl);

}  // namespace SatCatalogs
}  // namespace corvane
