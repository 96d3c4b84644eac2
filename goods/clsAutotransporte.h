#pragma once
// Road transport of a waybill: vehicle, permit, vehicle identification, insurance and up
// to two trailers, stored flat in the document's docTransportAutotransporte row.
#include <memory>

#include "KeyedCollection.h"
#include "ModeRow.h"

namespace transport {

class clsIdentificacionVehicular : public corvane::Object {
public:
    QString ConfigVehicular;  // SAT key (list "CartaPorte20_ConfigAutotransporte")
    QString PlacaVM;
    QString AnioModeloVM;     // model year, held as text
};

class clsSeguros : public corvane::Object {
public:
    QString AseguraRespCivil;
    QString PolizaRespCivil;
    QString AseguraMedAmbiente;
    QString PolizaMedAmbiente;
    QString AseguraCarga;
    QString PolizaCarga;
    double PrimaSeguro = 0;
};

class clsRemolque : public corvane::Object {
public:
    QString Key;             // "ID1" or "ID2": the trailer's slot
    int32_t VehicleID = 0;   // host vehicle (way 1, sub-way 2)
    QString SubTipoRem;
    QString Placa;
    QString Nombre;          // as an import names it; not stored
};

// Trailers under the caller's keys; no numbering, no storage of their own.
using clsRemolques = EntityCollection<clsRemolque, Numbering::CallerKey>;

class clsAutotransporte : public corvane::Object {
public:
    clsAutotransporte();

    int32_t VehicleID = 0;   // host vehicle (way 1, sub-way 1)
    QString PermSCT;
    QString NumPermisoSCT;
    QString NombreVehiculo;  // as an import names it; not stored

    std::shared_ptr<clsRemolques> Remolques() const {
        if (!remolques_) remolques_ = std::make_shared<clsRemolques>();
        return remolques_;
    }
    void SetRemolques(std::shared_ptr<clsRemolques> r) { remolques_ = std::move(r); }
    std::shared_ptr<clsSeguros> Seguros() const { return seguros_; }
    void SetSeguros(std::shared_ptr<clsSeguros> s) { seguros_ = std::move(s); }
    std::shared_ptr<clsIdentificacionVehicular> IdentificacionVehicular() const { return identificacion_; }
    void SetIdentificacionVehicular(std::shared_ptr<clsIdentificacionVehicular> i) { identificacion_ = std::move(i); }

    // Adds or updates the document's row; false after its box.
    bool Save(int32_t& TransportID) const;
    // Whether the vehicle configuration requires (Custom2 "1") or allows ("0,1") a trailer.
    bool RemolqueRequerido() const;
    bool RemolqueOpcional() const;
    // Whether the configuration takes no trailer at all (Custom2 "0"); false for a
    // configuration the list does not hold, which cannot tell.
    bool RemolqueNoPermitido() const;

    // Storage: the row of the document, read by the document's load when it uses road.
    static QString Table() { return QStringLiteral("docTransportAutotransporte"); }
    static const Fields<clsAutotransporte>& FieldList();
    UnreadColumns Unread;  // stored values of the row that did not convert on load
    void LoadFrom(corvane::Recordset& rs) { ReadModeFields(*this, rs); }
    bool LoadRow(int32_t TransportID) { return LoadModeRow(*this, TransportID); }
    void ReadExtra(corvane::Recordset& rs);         // the trailer slots
    void WriteExtra(ColumnValues& values) const;    // the trailer slots

private:
    QString configCustom2() const;
    mutable std::shared_ptr<clsRemolques> remolques_;
    std::shared_ptr<clsSeguros> seguros_;
    std::shared_ptr<clsIdentificacionVehicular> identificacion_;
};

}  // namespace transport
