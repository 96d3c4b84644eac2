#include "UnidadesPeso.h"

#include <QHash>

namespace transport {

namespace {

// Kilograms per unit of every mass of the SAT list whose factor is fixed (the SI prefixes,
// the avoirdupois and troy units, the slug, the German pound of 500 g). The list's other
// masses are ratios (mg/kg, lb/lb), masses per degree, or the assay ton, whose size
// differs by system: no weight is converted into or out of them.
const QHash<QString, double>& factors() {
    constexpr double kLibra = 0.45359237;  // the international avoirdupois pound
    static const QHash<QString, double> table = {
        {"KGM", 1},
        {"MC", 1e-9},
        {"MGM", 1e-6},
        {"CGM", 1e-5},
        {"DG", 1e-4},
        {"GRM", 1e-3},
        {"DJ", 1e-2},
        {"HGM", 1e-1},
        {"DTN", 1e2},
        {"TNE", 1e3},
        {"2U", 1e3},
        {"KTN", 1e6},
        {"LBR", kLibra},
        {"GRN", kLibra / 7000},
        {"ONZ", kLibra / 16},
        {"STI", kLibra * 14},
        {"CWA", kLibra * 100},
        {"CWI", kLibra * 112},
        {"STN", kLibra * 2000},
        {"LTN", kLibra * 2240},
        {"APZ", 0.0311034768},
        {"F13", kLibra * 9.80665 / 0.3048},  // pound-force second squared per foot
        {"M86", 0.5},
    };
    return table;
}

}  // namespace

std::optional<double> KilogramosPorUnidad(const QString& clave) {
    if (clave.isEmpty()) return 1.0;
    const auto it = factors().constFind(clave);
    if (it == factors().constEnd()) return std::nullopt;
    return *it;
}

std::optional<double> ConvertirPeso(double peso, const QString& de, const QString& a) {
    const std::optional<double> desde = KilogramosPorUnidad(de);
    const std::optional<double> hacia = KilogramosPorUnidad(a);
    if (!desde || !hacia) return std::nullopt;
    // The same unit, or two keys of one size, leave the number as it is.
    if (*desde == *hacia) return peso;
    return peso * *desde / *hacia;
}

}  // namespace transport
