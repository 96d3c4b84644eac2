/*
 * Describes a transport part's columns for the grid and storage, and on load finds the list ID of
 * its stored SAT code.
 */
#include "clsParteTransporte.h"

#include "ModuleEngine.h"

namespace transport {

using corvane::Variant;

const Fields<clsParteTransporte>& clsParteTransporte::FieldList() {
    // The list is built once, on the first call, and the same object is returned after that.
    static const Fields<clsParteTransporte> f = [] {
        FieldDef<clsParteTransporte> listId;
        listId.name = "ParteTransporteID";
        listId.kind = FieldKind::Long;
        listId.get = [](const clsParteTransporte& p) { return Engine()->getValue(Variant(p.ParteTransporteID)); };
        listId.set = [](clsParteTransporte& p, const Variant& v) { p.ParteTransporteID = v.toLong(); };
        // Not stored, so a save never writes the worked-out ID to docTransportFiguraParte; only
        // the code column goes there.
        listId.stored = false;
        return FieldsOf<clsParteTransporte>()
            .Long("ID", &clsParteTransporte::ID, NotStored)
            .Text("ParteTransporte", &clsParteTransporte::ParteTransporte)
            .Custom(listId);
    }();
    return f;
}

void clsParteTransporte::SetValue(const Variant& colIndex, const Variant& value) {
    const FieldDef<clsParteTransporte>* f = FindValueField(FieldList(), colIndex);
    // The column is resolved through the field list, so it is matched by either its position or
    // its name.
    if (f && f->name == QLatin1String("ParteTransporteID")) {
        ParteTransporteID = value.toLong();  // no getValue: Null is an error here
        return;
    }
    // Every other column goes through the base's conversion.
    StoredEntity::SetValue(colIndex, value);
}

void clsParteTransporte::ReadExtra(corvane::Recordset&) {
    // The code is bound, so a stored code with a quote cannot change the lookup.
    ParteTransporteID =
        Engine()->DlookupValue("ID", "vwcboCCP_ParteTransporte", "Codigo=?", {Variant(ParteTransporte)}).toLong();
}

}  // namespace transport
