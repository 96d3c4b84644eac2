#pragma once
// The weight detail of a goods line; stored flat in the line's row.
#include <QString>

#include "Variant.h"

namespace transport {

class clsDetalleMercancia : public corvane::Object {
public:
    QString UnidadPesoMerc;  // SAT weight-unit key (list "CartaPorte20_ClaveUnidadPeso")
    double PesoBruto = 0;
    double PesoNeto = 0;
    double PesoTara = 0;     // the goods dialog keeps PesoBruto - PesoNeto here
    int32_t NumPiezas = 0;
};

}  // namespace transport
