#pragma once
// The SAT unit-key catalogue (engRefClaveUnidad) for the unit-key browser.
#include "CatalogueEntry.h"
#include "KeyedCollection.h"

namespace transport {

class clsClaveUnidad : public CatalogueEntry<clsClaveUnidad> {
public:
    QString Clave;
    QString Nombre;
    QString Descripcion;
    QString Simbolo;

    static QString Table() { return QStringLiteral("engRefClaveUnidad"); }
    static const Fields<clsClaveUnidad>& FieldList();
};

// Add("IDNew") gives ID-1, ID-2 ... (the first free from -1) and leaves ID at 0.
class clsClaveUnidades : public EntityCollection<clsClaveUnidad, Numbering::Variant2> {
public:
    // Adds the units in use, by name, keyed "ID" & ID; errors reach the caller.
    void Load();
    void Save() {
        for (const auto& e : *this) e->Save();
    }
    void RemoveDeleted() {
        for (const auto& e : *this) e->Delete();
    }
};

}  // namespace transport
