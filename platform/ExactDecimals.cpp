#include "ExactDecimals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "InputRules.h"
#include "Variant.h"

namespace corvane {

namespace {

// The most decimals a sum is made at: past them a double holds no digit of a CFDI's value.
constexpr int kMostSumDecimals = 18;
// The decimals a factor of a product or a quotient is taken to (a unit weight may hold more
// than its line's three).
constexpr int kFactorDecimals = 9;
// Past this, a count of units would not fit in 128 bits once multiplied or summed.
constexpr double kMostUnits = 1e36;

__int128 power10(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// The value in whole 10^-places units, from its decimal digits.
__int128 units(double value, int places) {
    const std::string digits = RoundedDigits(value, places);
    __int128 n = 0;
    for (const char c : digits) n = n * 10 + (c - '0');
    return value < 0 ? -n : n;
}

// A count of 10^-places units as its decimal text, without the zeros that end its fraction.
QString unitsText(__int128 n, int places) {
    const bool negative = n < 0;
    if (negative) n = -n;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(n % 10)));
        n /= 10;
    } while (n > 0);
    if (places > 0) {
        if (digits.size() <= size_t(places)) digits.insert(0, size_t(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(places), 1, '.');
        while (digits.back() == '0') digits.pop_back();
        if (digits.back() == '.') digits.pop_back();
    }
    if (digits == "0") return QStringLiteral("0");
    return QString::fromLatin1((negative ? "-" : "") + digits);
}

// numerator / denominator rounded half away from zero to a whole count.
__int128 roundedQuotient(__int128 numerator, __int128 denominator) {
    const bool negative = (numerator < 0) != (denominator < 0);
    if (numerator < 0) numerator = -numerator;
    if (denominator < 0) denominator = -denominator;
    __int128 q = numerator / denominator;
    const __int128 rest = numerator % denominator;
    if (rest >= denominator - rest) ++q;
    return negative ? -q : q;
}

// A count of 10^-from units rounded to 10^-to units (to <= from), as text: a double of 16 or
// more digits could not tell which side of the half the count lies.
QString roundedUnitsText(__int128 count, int from, int to) {
    return unitsText(roundedQuotient(count, power10(from - to)), to);
}

double numberOf(const QString& text) {
    double d = 0;
    ParseNumber(text, &d);
    return d;
}

int placesOf(int decimals, int most) { return decimals < 0 || decimals > most ? most : decimals; }

// Whether a product's or quotient's factors are within what 128 bits carry at nine decimals.
bool fits(double a, double b) {
    return std::isfinite(a * b) && std::fabs(a) < 1e19 && std::fabs(b) < 1e19 && std::fabs(a * b) < 1e19;
}

}  // namespace

int WrittenDecimals(double value) {
    const int shortest = ShortestDecimals(value);
    if (shortest == 0 || !std::isfinite(value)) return shortest;
    // Fifteen significant digits or fewer are what was written: a binary computation's last
    // digits show only at sixteen or seventeen.
    char text[512];
    const auto written = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    std::string digits(text, written.ptr);
    const std::string fraction = digits.substr(digits.find('.') + 1);
    digits.erase(digits.find('.'), 1);
    const size_t lead = digits.find_first_not_of('0');
    if (lead == std::string::npos || digits.size() - lead <= 15) return shortest;
    // They show as a run of zeros or nines that one or two digits end (0.30000000000000004,
    // 0.001000000000000001, 2.9999999999999996): the value's decimals end where the run begins.
    for (size_t i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        size_t end = i;
        while (end < fraction.size() && fraction[end] == c) ++end;
        if ((c == '0' || c == '9') && end - i >= 6 && fraction.size() - end <= 2) {
            std::string kept = RoundedDigits(value, int(i));
            int decimals = int(i);
            while (decimals > 0 && kept.size() > 1 && kept.back() == '0') {
                kept.pop_back();
                --decimals;
            }
            return decimals;
        }
        i = end - 1;
    }
    return shortest;
}

double DecimalSum(const std::vector<double>& values, int decimals) {
    // Each value at every decimal it holds as written (a distance of 1.0000004 is no
    // 1.000000), the magnitude allowing.
    int places = std::max(decimals, 0);
    double most = 0;
    for (const double v : values)
        if (std::isfinite(v)) {
            places = std::max(places, WrittenDecimals(v));
            most = std::max(most, std::fabs(v));
        }
    places = std::min(places, kMostSumDecimals);
    const double count = double(std::max<size_t>(values.size(), 1));
    while (places > 0 && most * count * std::pow(10.0, places) >= kMostUnits) --places;
    __int128 sum = 0;
    for (const double v : values)
        if (std::isfinite(v)) sum += units(v, places);
    return numberOf(roundedUnitsText(sum, places, placesOf(decimals, places)));
}

QString DecimalProductText(double a, double b, int decimals) {
    // Past 10^19 the product of the factors' units would not fit: such a figure is no amount
    // or weight of a CFDI, and is rounded as a double.
    if (!fits(a, b)) return ExactNumberText(RoundedNumber(a * b, decimals));
    return roundedUnitsText(units(a, kFactorDecimals) * units(b, kFactorDecimals), 2 * kFactorDecimals,
                            placesOf(decimals, 2 * kFactorDecimals));
}

double DecimalProduct(double a, double b, int decimals) { return numberOf(DecimalProductText(a, b, decimals)); }

double SatProduct(double a, double b, const QString& field) { return DecimalProduct(a, b, SatDecimals(field)); }

QString SatProductFault(double a, double b, const QString& field, const QString& what) {
    const QString exact = DecimalProductText(a, b, SatDecimals(field));
    if (StoredExactly(exact, numberOf(exact))) return QString();
    return QString::fromUtf8("%1 sería %2 × %3 = %4, un número con más cifras de las que se pueden guardar exactamente. "
                             "Escriba una cantidad o un precio con menos cifras.")
        .arg(what, ExactNumberText(a), ExactNumberText(b), exact);
}

QString DecimalScaledText(double value, double times, double over, int decimals) {
    const int places = placesOf(decimals, kFactorDecimals);
    const __int128 divisor = fits(over, 1) ? units(over, kFactorDecimals) : 0;
    if (!fits(value, times) || divisor == 0) return ExactNumberText(RoundedNumber(value * times / over, places));
    // value × times in 10^-18 units over `over` in 10^-9 units is the result in 10^-9 units.
    const __int128 product = units(value, kFactorDecimals) * units(times, kFactorDecimals);
    return unitsText(roundedQuotient(product, divisor * power10(kFactorDecimals - places)), places);
}

double DecimalScaled(double value, double times, double over, int decimals) {
    return numberOf(DecimalScaledText(value, times, over, decimals));
}

}  // namespace corvane
