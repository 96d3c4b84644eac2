#pragma once
// The SAT product-key catalogue (engRefClaveProdServ, a five-level tree) for the
// product-key browser.
#include "CatalogueEntry.h"
#include "KeyedCollection.h"

namespace transport {

class clsClaveProdServ : public CatalogueEntry<clsClaveProdServ> {
public:
    QString s1Grupo;      // column "1Grupo"
    QString s2Segmento;   // column "2Segmento"
    QString s3Familia;    // column "3Familia"
    QString s4Clase;      // column "4Clase"
    int32_t Clave = 0;    // the key as a number (no leading zeros)
    QString Descripcion;
    int32_t Nivel = 0;    // 1 (group) to 5 (key)
    int32_t ParentID = 0;
    QString ClaveCompleta;  // group code and the first (Nivel - 1) * 2 digits of Clave
    bool Marked = false;    // the browser's search mark

    static QString Table() { return QStringLiteral("engRefClaveProdServ"); }
    static const Fields<clsClaveProdServ>& FieldList();
    // As the base, but "ClaveCompleta" takes getValue's text, so Null gives "0".
    void SetValue(const corvane::Variant& colIndex, const corvane::Variant& value);
};

// Keys are the caller's ("IDNew" included, literally); ID is left at 0.
class clsClaveProdServs : public EntityCollection<clsClaveProdServ, Numbering::CallerKey> {
public:
    // Adds the keys in use: all levels, or, when ShowAllItems is False and the company
    // has favourites, the level-5 keys and the company's favourites. First fills missing
    // path codes. Errors show the box "ClaveProdServs.Load"; what was added stays.
    bool Load(bool ShowAllItems);
    void Save() {
        for (const auto& e : *this) e->Save();
    }
    void RemoveDeleted() {
        for (const auto& e : *this) e->Delete();
    }
};

// Rewrites every path code from the tree when any row lacks one.
void RepairClavesCompletas();

}  // namespace transport
