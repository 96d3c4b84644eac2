#pragma once
// "Catálogo de unidades": the picker of an SAT unit key. The units are read from the
// host once for as long as the module is loaded and filtered in memory as the user
// types. The caller shows it modally, then reads Cancelled and, when that is false,
// Clave ("KGM - Kilogramo").
#include <memory>

#include "SatPickerDialog.h"
#include "clsClaveUnidad.h"

namespace transport {

class frmClavesUnidadSAT : public SatPickerDialog {
    Q_OBJECT
public:
    explicit frmClavesUnidadSAT(QWidget* parent = nullptr);
    ~frmClavesUnidadSAT() override;
    // The picker while it exists (one at a time).
    static frmClavesUnidadSAT* Current();
    // The units of the module: empty until the first showing reads them.
    static clsClaveUnidades& Catalogue();

    // Lists the units whose key followed by their name contains the filter text (as
    // typed, letter case ignored); a single match is selected.
    void FillUnidades();
    // "&Aceptar": the selected unit, or the box when it is not in the catalogue.
    void Confirm();

protected:
    void load() override;
};

}  // namespace transport
