#pragma once
// Air transport of a waybill: the document's docTransportTransporteAereo row.
#include "ModeRow.h"

namespace transport {

class clsTransporteAereo : public corvane::Object {
public:
    QString PermSCT;
    QString NumPermisoSCT;
    QString MatriculaAeronave;
    QString NombreAseg;
    QString NumPolizaSeguro;
    QString NumeroGuia;
    QString LugarContrato;
    QString CodigoTransportista;
    QString RFCEmbarcador;
    QString NumRegIdTribEmbarc;
    QString ResidenciaFiscalEmbarc;
    QString NombreEmbarcador;
    int32_t VehicleID = 0;                   // host vehicle (way 3, sub-way 1)
    int32_t EmbarcadorBusinessEntityID = 0;  // host business entity of the shipper

    // Adds or updates the document's row; false after its box.
    bool Save(int32_t& TransportID) const;

    static QString Table() { return QStringLiteral("docTransportTransporteAereo"); }
    static const Fields<clsTransporteAereo>& FieldList();
    UnreadColumns Unread;  // stored values of the row that did not convert on load
    void LoadFrom(corvane::Recordset& rs) { ReadModeFields(*this, rs); }
    bool LoadRow(int32_t TransportID) { return LoadModeRow(*this, TransportID); }
};

}  // namespace transport
