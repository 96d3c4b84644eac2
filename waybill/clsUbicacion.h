#pragma once
// One origin or destination of a waybill (a docTransportUbicacion row) with its
// address, and the locations of one waybill.
#include <QDateTime>
#include <memory>

#include "StoredCollection.h"
#include "clsDomicilio.h"

namespace transport {

class clsUbicacion : public StoredEntity<clsUbicacion> {
public:
    QString TipoUbicacion;  // "Origen" or "Destino"
    int32_t UbicacionID = 0;
    QString IDUbicacion;
    QString RFCRemitenteDestinatario;
    QString NombreRemitenteDestinatario;
    QString NumRegIdTrib;
    QString ResidenciaFiscal;
    QString NumEstacion;
    QString NombreEstacion;
    QString NavegacionTrafico;
    QDateTime FechaHoraSalidaLlegada = corvane::Variant::zeroDate();
    QString TipoEstacion;
    double DistanciaRecorrida = 0;
    int16_t TipoUbicacionID = 0;  // 0 origin, 1 destination; derived on load, never stored
    int32_t AddressDetailID = 0;
    int32_t BusinessEntityID = 0;
    int32_t TipoTransporteID = 0;
    QString UbicacionNombre;

    // Made on first read; set by reference so that two owners may share it.
    std::shared_ptr<clsDomicilio> Domicilio();
    void SetDomicilio(std::shared_ptr<clsDomicilio> d) { domicilio_ = std::move(d); }
    bool HasDomicilio() const { return domicilio_ != nullptr; }

    static QString Table() { return QStringLiteral("docTransportUbicacion"); }
    static QString KeyColumn() { return QStringLiteral("TransportUbicacionID"); }
    static QString ParentColumn() { return QStringLiteral("TransportID"); }
    static QString LoadTitle() { return QStringLiteral("Ubicaciones.Load"); }
    static QString SaveTitle() { return QStringLiteral("Ubicacion.Save"); }
    static const Fields<clsUbicacion>& FieldList();

    // Load: the derived kind, the catalogue's address when the row has none and its waybill is
    // not stamped (StampedAddresses::LocationAddress), and the address rows themselves.
    void ReadExtra(corvane::Recordset& rs);
    void LoadChildren();
    // Save, before the row: the catalogue's entity when the location has none, and the
    // host address of that entity (a new one, or the name of a stored one when it changed).
    void BeforeSave();
    // A stored address that another window or session wrote since this one read it is
    // read again, name and version included: the waybill says what is stored now, and
    // its save writes nothing over it. Errors reach the caller. True when it was read again.
    bool FollowStoredAddress();

private:
    std::shared_ptr<clsDomicilio> domicilio_;
};

// The sender's or recipient's tax data (RFC, name, foreign tax ID, residence) as the
// host's business entity the location names has them now; nothing without an entity.
void CompleteParty(clsUbicacion& u);

class clsUbicaciones : public StoredCollection<clsUbicacion> {
public:
    int32_t countOrigen() const;
    int32_t countDestino() const;
    // The entity of the last destination that has one, else 0.
    int32_t GetDestinoBusinessEntityID() const;
    void CloneToNewItems();
};

}  // namespace transport
