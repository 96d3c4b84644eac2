/*
 * Describes the unit-key catalogue's columns and reads its rows not marked deleted into the
 * collection, ordered by name.
 */
#include "clsClaveUnidad.h"

namespace transport {

const Fields<clsClaveUnidad>& clsClaveUnidad::FieldList() {
    using U = clsClaveUnidad;
    // Built once, on the first call, and reused by every later call.
    static const Fields<U> f = FieldsOf<U>()
                                   .Long("ID", &U::ID)
                                   .Text("Clave", &U::Clave)
                                   .Text("Nombre", &U::Nombre)
                                   .Text("Descripcion", &U::Descripcion)
                                   .Text("Simbolo", &U::Simbolo);
    return f;
}

void clsClaveUnidades::Load() {
    corvane::DataLayer& dl = Data();
    corvane::RecordsetPtr rs = dl.GetRecordset("SELECT * FROM [engRefClaveUnidad] WHERE DeletedOn is Null ORDER BY Nombre");
    while (!rs->Eof()) {
        // Each entry's key is "ID" and the row's ID (ID 7 gives "ID7"), and AssignRow fills it
        // from the current row.
        Add("ID" + rs->Value("ID").text())->AssignRow(*rs);
        rs->MoveNext();
    }
    dl.Dispose(rs);
}

}  // namespace transport
