#pragma once
// Quantities of a goods line carried from an origin to a destination, one row each in
// docTransportMercanciaCantidadTransporta.
#include "StoredCollection.h"

namespace transport {

class clsCantidadTransporta : public StoredEntity<clsCantidadTransporta> {
public:
    double Cantidad = 0;
    int16_t CvesTransporte = 0;      // 1 road, 2 sea, 3 air, 4 rail, 0 none
    int32_t OrigenUbicacionID = 0;   // catalogue locations (cEstrava.UbicacionID)
    int32_t DestinoUbicacionID = 0;

    // "OR" / "DE" and the catalogue identifier in six digits when it is set; otherwise
    // the stored text (what an import put there). The derived text is kept.
    QString IDOrigen() const;
    void SetIDOrigen(const QString& value) { origen_ = value; }
    QString IDDestino() const;
    void SetIDDestino(const QString& value) { destino_ = value; }

    static QString Table() { return QStringLiteral("docTransportMercanciaCantidadTransporta"); }
    static QString KeyColumn() { return QStringLiteral("TransportMercanciaCantidadTransportaID"); }
    static QString ParentColumn() { return QStringLiteral("TransportMercanciaID"); }
    static QString LoadTitle() { return QStringLiteral("CantidadesTransporta.Load"); }
    static QString SaveTitle() { return QStringLiteral("CantidadTransporta.Save"); }
    static const Fields<clsCantidadTransporta>& FieldList();

private:
    mutable QString origen_;
    mutable QString destino_;
};

using clsCantidadesTransporta = StoredCollection<clsCantidadTransporta>;

}  // namespace transport
