// The host's check of a stored record's mandatory extra fields, used when the
// record is saved without its extra-fields panel having been shown.
#include <QRegularExpression>

#include "DataLayer.h"
#include "HostEngine.h"

namespace corvane {

namespace {
// The table name comes from configuration: only a plain name reaches SQL.
bool plainName(const QString& name) {
    static const QRegularExpression re(R"(^[A-Za-z_][A-Za-z0-9_]{0,127}$)");
    return re.match(name).hasMatch();
}
}  // namespace

bool HostEngine::ExtraFieldsMandatoryOK(int moduleId, int id) {
    DataLayer& dl = *dl_;
    RecordsetPtr fields = dl.GetRecordset(
        "SELECT FieldName FROM engModuleExtraField WHERE ModuleID=? AND FieldMandatory<>0 AND DeletedOn is Null", true,
        {Variant(int32_t(moduleId))});
    QStringList mandatory;
    for (; !fields->Eof(); fields->MoveNext()) mandatory << fields->Value("FieldName").text();
    dl.Dispose(fields);
    if (mandatory.isEmpty()) return true;
    const QString table = getModuleParameter(moduleId, "TableExtraFields").text();
    if (!plainName(table) || !dl.TableExists(table)) return false;
    RecordsetPtr row = dl.GetRecordset("SELECT * FROM [" + table + "] WHERE IDExtra=?", true, {Variant(int32_t(id))});
    bool ok = !row->Eof();
    for (const QString& name : mandatory) {
        if (!ok) break;
        // A field whose column was never made holds no value. Field names are read from
        // the row, never put into SQL: an accented name is as good as any.
        ok = row->FieldIndex(name) >= 0 && !row->Value(name).text().trimmed().isEmpty();
    }
    dl.Dispose(row);
    return ok;
}

}  // namespace corvane
