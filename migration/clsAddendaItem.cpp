/*
 * Maps the sixteen columns of one engAddendaDefinicionItem row onto the item's fields and moves
 * them between the item and the database. A field is reached by number or name through FieldList:
 * Value reads it, and SetValue converts and writes it. ReadRow copies a row in through SetValue,
 * and Save writes the fields back through Value. Every storage step, and every numeric SetValue,
 * reaches the host engine through engine(), so Corvane must be set before a row is read.
 */
#include "clsAddendaItem.h"

namespace transport {

using corvane::Variant;

// Built once on first call and shared by every item; the order of the calls fixes the numbers
// Value answers to, from AddendaDefinicionItemID as 1 to CampoExistente as 16.
const Fields<clsAddendaItem>& clsAddendaItem::FieldList() {
    using F = FieldsOf<clsAddendaItem>;
    static const Fields<clsAddendaItem> list = F()
        .Long("AddendaDefinicionItemID", &clsAddendaItem::AddendaDefinicionItemID)
        .Long("AddendaDefinicionID", &clsAddendaItem::AddendaDefinicionID)
        .Int("ModuleTypeID", &clsAddendaItem::ModuleTypeID)
        .Text("NombreCampo", &clsAddendaItem::NombreCampo)
        .Text("Referencia", &clsAddendaItem::Referencia)
        .Int("TipoControlID", &clsAddendaItem::TipoControlID)
        .Int("TipoDatoID", &clsAddendaItem::TipoDatoID)
        .Text("FormatoCampo", &clsAddendaItem::FormatoCampo)
        .Bool("CampoObligatorio", &clsAddendaItem::CampoObligatorio)
        .Int("LongitudMin", &clsAddendaItem::LongitudMin)
        .Int("LongitudMax", &clsAddendaItem::LongitudMax)
        .Text("ListaSencilla", &clsAddendaItem::ListaSencilla)
        .Text("ClaveLista", &clsAddendaItem::ClaveLista)
        .Int("Orden", &clsAddendaItem::Orden)
        .Text("Descripcion", &clsAddendaItem::Descripcion)
        .Text("CampoExistente", &clsAddendaItem::CampoExistente);
    return list;
}

// "Nombre Campo" becomes "NombreCampo", so a column written with blanks still finds its field.
QString clsAddendaItem::FieldNameOf(const QString& column) {
    QString name = column;
    return name.remove(' ');
}

// Checked before any query or numeric conversion, so a missing engine fails with error 91 before
// anything is read or written.
corvane::CorvaneLib& clsAddendaItem::engine() const {
    if (!Corvane || !Corvane->dataLayer())
        throw corvane::RuntimeError(91, "Object variable or With block variable not set");
    return *Corvane;
}

Variant clsAddendaItem::Value(const Variant& ColIndex) const { return GetValue(*this, FieldList(), ColIndex); }

void clsAddendaItem::SetValue(const Variant& ColIndex, const Variant& value) {
    const FieldDef<clsAddendaItem>* f = FindValueField(FieldList(), ColIndex);
    // An unknown name or number is dropped quietly, which lets ReadRow pass every column of a row
    // without checking it first.
    if (!f) return;
    switch (f->kind) {
        case FieldKind::Long:
        case FieldKind::Integer:
            // The set converts strictly: a text getValue leaves as text is a type mismatch.
            f->set(*this, engine().getValue(value));
            return;
        case FieldKind::Boolean:
            f->set(*this, Variant(value.toBool()));  // a Null flag is an error, as CBool
            return;
        default:
            f->set(*this, Variant(value.text()));
            return;
    }
}

void clsAddendaItem::ReadRow(corvane::Recordset& rs) {
    const QStringList columns = rs.FieldNames();
    // Columns are read by position and named after blanks are removed; a column that names no
    // field falls through SetValue unchanged.
    for (int i = 0; i < columns.size(); ++i) SetValue(Variant(FieldNameOf(columns[i])), rs.Fields(i).Value());
}

namespace {
QString rowQuery(int32_t id) {
    return "SELECT * FROM [engAddendaDefinicionItem] WHERE [AddendaDefinicionItemID] = " + QString::number(id);
}
bool isField(const QString& name) { return FindValueField(clsAddendaItem::FieldList(), Variant(name)) != nullptr; }
}  // namespace

void clsAddendaItem::Load() {
    // Returns before engine() is reached, so an item that is not stored loads nothing and needs no
    // engine.
    if (AddendaDefinicionItemID <= 0) return;
    corvane::DataLayer& dl = *engine().dataLayer();
    corvane::RecordsetPtr rs = dl.GetRecordset(rowQuery(AddendaDefinicionItemID));
    // When no row has the ID, the fields keep what they held.
    if (!rs->Eof()) ReadRow(*rs);
    dl.Dispose(rs);
}

void clsAddendaItem::Save() {
    corvane::DataLayer& dl = *engine().dataLayer();
    // An ID of 0 or less selects a key that is Null, which matches no row, so the recordset is
    // empty but still has the table's columns for AddNew.
    const bool stored = AddendaDefinicionItemID > 0;
    corvane::RecordsetPtr rs = dl.GetRecordset(
        stored ? rowQuery(AddendaDefinicionItemID)
               : "SELECT * FROM [engAddendaDefinicionItem] WHERE [AddendaDefinicionItemID] is Null",
        false);
    if (!stored) rs->AddNew();
    const QStringList columns = rs->FieldNames();
    int keyColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
        const QString name = FieldNameOf(columns[i]);
        // The key is never written; the data layer owns it, and it is read back after Update.
        if (name == KeyColumn()) {
            keyColumn = i;
            continue;
        }
        // Columns the host keeps beyond the sixteen fields are left as they are: writing
        // them empty would wipe what the host stored there.
        if (!isField(name)) continue;
        rs->Fields(i) = Value(Variant(name));
    }
    rs->Update();
    // The data layer gives a new row its key when the row is stored.
    if (keyColumn >= 0) SetValue(Variant(KeyColumn()), rs->Fields(keyColumn).Value());
    dl.Dispose(rs);
}

void clsAddendaItem::Delete() {
    // Unlike Load, the ID is not checked here; the statement runs for whatever value
    // AddendaDefinicionItemID holds.
    engine().dataLayer()->ExecuteNonQuery("DELETE FROM [engAddendaDefinicionItem] WHERE [AddendaDefinicionItemID] = " +
                                          QString::number(AddendaDefinicionItemID));
}

}  // namespace transport
