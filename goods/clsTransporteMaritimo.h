#pragma once
// Sea transport of a waybill: the vessel's row (docTransportTransporteMaritimo) and the
// containers on board (docTransportTransporteMaritimoContenedor).
#include <memory>

#include "ModeRow.h"
#include "StoredCollection.h"

namespace transport {

class clsContenedor : public StoredEntity<clsContenedor> {
public:
    QString NombreContenedor;  // as an import names it; not stored
    QString MatriculaContenedor;
    QString TipoContenedor;    // SAT key (list "CartaPorte_ContenedorMaritimo")
    QString NumPrecinto;
    int32_t VehicleID = 0;     // host vehicle (way 2, sub-way 2)
    int32_t TipoContenedorID = 0;  // the list entry's ItemData; found again on load

    static QString Table() { return QStringLiteral("docTransportTransporteMaritimoContenedor"); }
    static QString KeyColumn() { return QStringLiteral("TransportTransporteMaritimoContenedorID"); }
    static QString ParentColumn() { return QStringLiteral("TransportID"); }
    static QString LoadTitle() { return QStringLiteral("Contenedors.Load"); }
    static QString SaveTitle() { return QStringLiteral("Contenedor.Save"); }
    static const Fields<clsContenedor>& FieldList();
    void ReadExtra(corvane::Recordset& rs);
};

using clsContenedores = StoredCollection<clsContenedor>;

class clsTransporteMaritimo : public corvane::Object {
public:
    clsTransporteMaritimo();

    QString PermSCT;
    QString NumPermisoSCT;
    QString NombreAseg;
    QString NumPolizaSeguro;
    QString TipoEmbarcacion;
    QString Matricula;
    QString NumeroOMI;
    int32_t AnioEmbarcacion = 0;
    QString NombreEmbarc;
    QString NacionalidadEmbarc;  // ISO3 of the country
    double UnidadesDeArqBruto = 0;
    QString TipoCarga;
    QString NumCertITC;
    double Eslora = 0;
    double Manga = 0;
    double Calado = 0;
    QString LineaNaviera;
    int32_t LineaNavieraBusinessEntityID = 0;
    QString NombreAgenteNaviero;
    QString NumAutorizacionNaviero;
    QString NumViaje;
    QString NumConocEmbarc;
    int32_t VehicleID = 0;       // host vehicle (way 2, sub-way 1)

    std::shared_ptr<clsContenedores> Contenedores() const {
        if (!contenedores_) contenedores_ = std::make_shared<clsContenedores>();
        return contenedores_;
    }
    std::shared_ptr<clsContenedores> ContenedoresDeleted() const {
        if (!contenedoresDeleted_) contenedoresDeleted_ = std::make_shared<clsContenedores>();
        return contenedoresDeleted_;
    }
    void SetContenedores(std::shared_ptr<clsContenedores> c) { contenedores_ = std::move(c); }
    void SetContenedoresDeleted(std::shared_ptr<clsContenedores> c) { contenedoresDeleted_ = std::move(c); }

    // The vessel row, then the containers, then the rows of removed containers; stops at
    // the first failure (after its box) and returns false.
    bool Save(int32_t& TransportID) const;

    static QString Table() { return QStringLiteral("docTransportTransporteMaritimo"); }
    static const Fields<clsTransporteMaritimo>& FieldList();
    UnreadColumns Unread;  // stored values of the row that did not convert on load
    void LoadFrom(corvane::Recordset& rs) { ReadModeFields(*this, rs); }
    bool LoadRow(int32_t TransportID) { return LoadModeRow(*this, TransportID); }

private:
    mutable std::shared_ptr<clsContenedores> contenedores_;
    mutable std::shared_ptr<clsContenedores> contenedoresDeleted_;
};

}  // namespace transport
