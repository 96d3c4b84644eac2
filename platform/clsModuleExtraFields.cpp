/*
 * Registers factories for the extra-field list and the value list, loads one module's live
 * extra-field definitions from engModuleExtraField, and looks definitions or values up by 1-based
 * position or by name with letter case ignored. Load appends to whatever the list already holds.
 * EnsureExtraFieldColumn checks both names before either one is put into DDL, then creates the
 * table if it is missing and adds the column if it is missing.
 */
#include "clsModuleExtraFields.h"

#include "CorvaneLib.h"
#include "DataLayer.h"
#include "ObjectRegistry.h"
#include "clsValores.h"

#include <QRegularExpression>

namespace corvane {

namespace {
const Registrar kRegisterList("Corvanelib.clsModuleExtraFields", [] { return std::make_shared<clsModuleExtraFields>(); });
const Registrar kRegisterValues("Corvanelib.clsValores", [] { return std::make_shared<clsValores>(); });

QString textOf(Recordset& rs, const char* column) { return rs.Fields(column).Value().text(); }
// A Null or non-numeric value reads as 0, so a missing number never throws during Load.
int32_t numberOf(Recordset& rs, const char* column) {
    const Variant v = rs.Fields(column).Value();
    return v.isNull() || !v.isNumeric() ? 0 : v.toLong();
}
// Only a numeric, non-zero value is true; Null and text are both false.
bool flagOf(Recordset& rs, const char* column) {
    const Variant v = rs.Fields(column).Value();
    return !v.isNull() && v.isNumeric() && v.toDouble() != 0;
}
}  // namespace

void clsModuleExtraFields::Load(int32_t moduleId) {
    // Corvane has to be set before Load runs, because the data layer is reached through it.
    if (!Corvane) throw RuntimeError(91, "Object variable or With block variable not set");
    DataLayer* dl = Corvane->dataLayer();
    RecordsetPtr rs = dl->GetRecordset(
        "SELECT * FROM engModuleExtraField WHERE ModuleID=? AND DeletedOn IS NULL ORDER BY FieldOrder, "
        "ModuleExtraFieldID",
        true, {Variant(moduleId)});
    // The ORDER BY keeps items_ in screen order, with ModuleExtraFieldID breaking ties between
    // equal FieldOrder values.
    for (; !rs->Eof(); rs->MoveNext()) {
        auto d = std::make_shared<ExtraFieldDefinition>();
        d->FieldName = textOf(*rs, "FieldName");
        d->Label = textOf(*rs, "Label");
        d->ControlTypeID = static_cast<int16_t>(numberOf(*rs, "ControlTypeID"));
        d->DataTypeID = static_cast<int16_t>(numberOf(*rs, "DataTypeID"));
        // DataSize is kept as a Variant rather than going through numberOf, so an empty size stays
        // Null instead of becoming 0.
        d->DataSize = rs->Fields("DataSize").Value();
        d->minLength = numberOf(*rs, "minLength");
        d->FieldMandatory = flagOf(*rs, "FieldMandatory");
        d->BloqueadoSiDocTimbrado = flagOf(*rs, "BloqueadoSiDocTimbrado");
        d->Defaultvalue = textOf(*rs, "Defaultvalue");
        d->FieldFormat = textOf(*rs, "FieldFormat");
        d->Description = textOf(*rs, "Description");
        d->Section = textOf(*rs, "Section");
        d->KeyList = textOf(*rs, "KeyList");
        d->SimpleList = textOf(*rs, "SimpleList");
        d->SQL = textOf(*rs, "SQL");
        d->ShowFieldCondition = textOf(*rs, "ShowFieldCondition");
        d->ValueFieldCondition = textOf(*rs, "ValueFieldCondition");
        d->AddendaDefinicionID = numberOf(*rs, "AddendaDefinicionID");
        items_.push_back(std::move(d));
    }
    dl->Dispose(rs);
}

ExtraFieldDefinition* clsModuleExtraFields::Item(int position) const {
    // Positions start at 1: position 1 gives items_[0], while 0 or Count()+1 gives nullptr.
    return position >= 1 && position <= items_.size() ? items_[position - 1].get() : nullptr;
}

ExtraFieldDefinition* clsModuleExtraFields::Item(const QString& fieldName) const {
    for (const ExtraFieldDefinitionPtr& d : items_)
        if (d->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

clsValor* clsValores::Add(const QString& name) {
    auto v = std::make_shared<clsValor>();
    v->Key = name;
    // No duplicate check is made, so Item returns the earliest value added under a name.
    items_.push_back({name, v});
    return v.get();
}

clsValor* clsValores::Item(const QString& name) const {
    for (const auto& [key, value] : items_)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value.get();
    return nullptr;
}

void EnsureExtraFieldColumn(DataLayer& dl, const QString& table, const QString& field, int16_t controlTypeId) {
    // A letter or underscore followed by up to 127 more word characters, so at most 128
    // characters.
    static const QRegularExpression plain(R"(^[A-Za-z_][A-Za-z0-9_]{0,127}$)");
    if (!plain.match(table).hasMatch())
        throw RuntimeError(RuntimeError::InvalidProcedureCall,
                           "El nombre de la tabla de campos extras '" + table + "' no es válido.");
    // A ']' would close the bracketed identifier in the DDL below.
    if (field.trimmed().isEmpty() || field.contains(QLatin1Char(']')))
        throw RuntimeError(RuntimeError::InvalidProcedureCall, "El nombre del campo extra '" + field + "' no es válido.");
    if (!dl.TableExists(table)) dl.Execute("CREATE TABLE [" + table + "] ([IDExtra] int NOT NULL)");
    // The column check ignores letter case, so calling again for an existing field does nothing.
    if (dl.TableColumns(table).contains(field, Qt::CaseInsensitive)) return;
    // Control type 4 (a check box) gets BIT; every other control type gets TEXT.
    dl.Execute("ALTER TABLE [" + table + "] ADD COLUMN [" + field + "] " + (controlTypeId == 4 ? "BIT" : "TEXT"));
}

}  // namespace corvane
