#pragma once
// The weight detail of a goods line; stored flat in the line's row.
#include <QString>

#include "InputRules.h"
#include "Variant.h"

namespace transport {

class clsDetalleMercancia : public corvane::Object {
public:
    QString UnidadPesoMerc;  // SAT weight-unit key (list "CartaPorte20_ClaveUnidadPeso")
    double PesoBruto = 0;
    double PesoNeto = 0;
    double PesoTara = 0;     // the goods dialog keeps PesoBruto - PesoNeto here
    int32_t NumPiezas = 0;

    // PesoTara from the two weights: gross minus net, worked out in decimal and to the
    // decimals the complement states it with (10.3 - 5.1 is 5.2, not 5.200000000000001).
    void TakeTaraFromWeights() {
        PesoTara = corvane::DecimalSum({PesoBruto, -PesoNeto}, corvane::SatDecimals(QStringLiteral("PesoTara")));
    }
};

}  // namespace transport
