#pragma once
// A part of transport (a unit of equipment that an owner or lessor provides, by its SAT
// code) and the parts of one transport figure, kept in docTransportFiguraParte.
#include "StoredCollection.h"

namespace transport {

class clsParteTransporte : public StoredEntity<clsParteTransporte> {
public:
    QString ParteTransporte;        // the SAT code, Codigo of vwcboCCP_ParteTransporte
    int32_t ParteTransporteID = 0;  // the code's ID in that list; worked out on load, never stored

    // Grid columns: 1 "ID", 2 "ParteTransporte", 3 "ParteTransporteID". Column 3 takes the
    // value as a number directly, so Null or a non-number is an error for the caller.
    using StoredEntity::Value;
    void SetValue(const corvane::Variant& colIndex, const corvane::Variant& value);

    static QString Table() { return QStringLiteral("docTransportFiguraParte"); }
    static QString KeyColumn() { return QStringLiteral("TransportFiguraParteID"); }
    static QString ParentColumn() { return QStringLiteral("TransportFiguraID"); }
    static QString LoadTitle() { return QStringLiteral("ParteTransportes.Load"); }
    static QString SaveTitle() { return QStringLiteral("ParteTransporte.Save"); }
    static const Fields<clsParteTransporte>& FieldList();

    // Load: the code's identifier in the list.
    void ReadExtra(corvane::Recordset& rs);
};

class clsPartesTransporte : public StoredCollection<clsParteTransporte> {};

}  // namespace transport
