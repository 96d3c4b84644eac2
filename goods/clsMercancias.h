#pragma once
// The goods of one waybill: its goods lines, the goods-level values and totals, and
// the document's four transport-mode objects.
#include <memory>

#include "StoredCollection.h"
#include "clsAutotransporte.h"
#include "clsMercancia.h"
#include "clsTransporteAereo.h"
#include "clsTransporteFerroviario.h"
#include "clsTransporteMaritimo.h"

namespace transport {

class clsMercancias : public StoredCollection<clsMercancia> {
public:
    clsMercancias();

    QString UnidadPeso;           // SAT weight-unit key of the totals
    double CargoPorTasacion = 0;  // appraisal charge (air)

    // The callers pass the document's own mode flags. Both totals are in the unit UnidadPeso
    // names (an empty one is kilograms): the lines' PesoEnKg (kilograms), with sea transport
    // each line's detail weight in its own UnidadPesoMerc (an empty one is kilograms), for
    // rail without sea the cars' net loads. A weight already in that unit counts as it is;
    // one whose unit and the total's are masses of known factor is converted; any other
    // counts as it is (a plain sum: volumes and packages have no factor to kilograms).
    double PesoBrutoTotal(bool IncluyeTransporteMaritimo) const;
    double PesoNetoTotal(bool IncluyeTransporteMaritimo, bool IncluyeTransporteFerroviario) const;
    int32_t NumTotalMercancias() const { return Count(); }
    int32_t CountMaterialPeligroso() const;

    // Made with the collection; the getters never make one. A setter may clear one: every
    // use goes through Required, so a missing mode object is the "object not set" error
    // (91) of the procedure that needed it.
    std::shared_ptr<clsAutotransporte> Autotransporte() const { return autotransporte_; }
    std::shared_ptr<clsTransporteMaritimo> TransporteMaritimo() const { return maritimo_; }
    std::shared_ptr<clsTransporteAereo> TransporteAereo() const { return aereo_; }
    std::shared_ptr<clsTransporteFerroviario> TransporteFerroviario() const { return ferroviario_; }
    void SetAutotransporte(std::shared_ptr<clsAutotransporte> o) { autotransporte_ = std::move(o); }
    void SetTransporteMaritimo(std::shared_ptr<clsTransporteMaritimo> o) { maritimo_ = std::move(o); }
    void SetTransporteAereo(std::shared_ptr<clsTransporteAereo> o) { aereo_ = std::move(o); }
    void SetTransporteFerroviario(std::shared_ptr<clsTransporteFerroviario> o) { ferroviario_ = std::move(o); }

    // The goods lines with their lists, then the sea containers, the rail cars (with their
    // containers) and rights of way, whatever modes the document uses. The mode rows
    // themselves are read by the document. False when any part failed (each shows its box).
    bool Load(int32_t& TransportID);

    // Every line becomes an unsaved copy (new negative key and ID) that shares the
    // detail and lists of the line it replaces; the identifiers inside are left alone.
    void CloneToNewItems();

private:
    std::shared_ptr<clsAutotransporte> autotransporte_;
    std::shared_ptr<clsTransporteMaritimo> maritimo_;
    std::shared_ptr<clsTransporteAereo> aereo_;
    std::shared_ptr<clsTransporteFerroviario> ferroviario_;
};

}  // namespace transport
