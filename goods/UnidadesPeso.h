#pragma once
// The SAT weight-unit keys (list "CartaPorte20_ClaveUnidadPeso") that are masses with a
// fixed factor, and weights carried from one of them into another. The goods lines weigh
// in kilograms (a sea line's detail in its own unit); the totals of the complement are
// written in the unit the waybill names.
#include <QString>
#include <optional>

namespace transport {

// Kilograms in one unit of the key; an empty key is the kilogram. Nothing for a key that
// is no mass (volumes, packaging), a ratio of masses or a mass without one agreed factor.
std::optional<double> KilogramosPorUnidad(const QString& clave);

// A weight in the unit `de` expressed in the unit `a` (an empty key is the kilogram).
// Nothing when either unit has no factor.
std::optional<double> ConvertirPeso(double peso, const QString& de, const QString& a);

}  // namespace transport
