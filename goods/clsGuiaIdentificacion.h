/*
 * Maps a goods line's identification guides to their table: the table, its key and parent columns,
 * the titles of the load and save error boxes, and the columns read and written. The shared
 * stored-collection code does the reading and saving.
 */
#pragma once
// Identification guides of a goods line: one row each in docTransportMercanciaGuia.
#include "StoredCollection.h"

namespace transport {

class clsGuiaIdentificacion : public StoredEntity<clsGuiaIdentificacion> {
public:
    QString NumeroGuiaIdentificacion;
    QString DescripGuiaIdentificacion;
    double PesoGuiaIdentificacion = 0;  // kilograms

    static QString Table() { return QStringLiteral("docTransportMercanciaGuia"); }
    static QString KeyColumn() { return QStringLiteral("TransportMercanciaGuiaID"); }
    // Each guide row belongs to one goods line through TransportMercanciaID, the key column of
    // docTransportMercancia.
    static QString ParentColumn() { return QStringLiteral("TransportMercanciaID"); }
    static QString LoadTitle() { return QStringLiteral("GuiasIdentificacion.Load"); }
    static QString SaveTitle() { return QStringLiteral("GuiaIdentificacion.Save"); }
    // Built once, on the first call, and shared by every later read and save of guides.
    static const Fields<clsGuiaIdentificacion>& FieldList() {
        using G = clsGuiaIdentificacion;
        // A Null weight reads as 0 (through getValue) instead of stopping the load.
        static const Fields<G> f = FieldsOf<G>()
                                       .Long("ID", &G::ID, NotStored)
                                       .Text("NumeroGuiaIdentificacion", &G::NumeroGuiaIdentificacion)
                                       .Text("DescripGuiaIdentificacion", &G::DescripGuiaIdentificacion)
                                       .Dbl("PesoGuiaIdentificacion", &G::PesoGuiaIdentificacion);
        return f;
    }
};

using clsGuiasIdentificacion = StoredCollection<clsGuiaIdentificacion>;

}  // namespace transport
