#pragma once
// Numbers the program works out, made once in decimal from the stored digits: what a line's
// weight or value becomes at a new quantity, whether a product can be stored as the very number
// it is, and how many decimals a stored value holds as written. DecimalSum, DecimalProduct and
// SatProduct (InputRules.h) are made here too.
#include <QString>
#include <algorithm>
#include <compare>
#include <optional>

#include "platform_export.h"

namespace corvane {

// A decimal number held as its digits: a whole count of 10^-places units, exact through
// sums and products and rounded only where a step says so. An invoice's amounts go in it
// from a line's stored numbers to the text its CFDI writes: a double keeps 15 to 17 digits
// (206159010871.70079 is none), and a value held in one between two steps may come out
// another number.
class PLATFORM_EXPORT Decimal {
public:
    // The most decimals one holds.
    static constexpr int kMostPlaces = 18;

    Decimal() = default;
    // A whole number.
    explicit Decimal(long long whole) : units_(whole) {}
    // A stored number's decimal digits (the shortest text that reads back as it), rounded
    // half away from zero to `places` (0 to 18).
    static Decimal Of(double stored, int places);
    // A stored number at every decimal it holds as written (WrittenDecimals), as many of
    // the 18 as its magnitude leaves room for.
    static Decimal Stored(double stored);
    // A decimal text: an optional sign, digits and a point ("-1234.50", ".5"); nothing when
    // it is no such text, has more than 18 decimals or more digits than 38.
    static std::optional<Decimal> Read(const QString& text);
    // 10^-places: the least step at `places` decimals.
    static Decimal Unit(int places) { return Decimal(1, std::clamp(places, 0, kMostPlaces)); }

    int Places() const { return places_; }
    int Sign() const { return units_ > 0 ? 1 : units_ < 0 ? -1 : 0; }
    // Rounded half away from zero to `places` decimals (one with fewer is as it is).
    Decimal Rounded(int places) const;
    Decimal operator-() const;
    Decimal operator+(const Decimal& other) const;
    Decimal operator-(const Decimal& other) const { return *this + -other; }
    // The exact product, at the decimals of both factors together (then Rounded as the step
    // takes it): past 38 digits the factors lose their last decimals first.
    Decimal operator*(const Decimal& other) const;
    // The quotient rounded half away from zero to `places` decimals; nothing for a divisor
    // of zero or a quotient past 38 digits.
    std::optional<Decimal> Over(const Decimal& divisor, int places) const;
    bool operator==(const Decimal& other) const { return compare(other) == 0; }
    std::strong_ordering operator<=>(const Decimal& other) const { return compare(other) <=> 0; }

    // Every digit, the zeros that end the fraction left out down to `least` decimals (and
    // added up to them): "1000.125", Text(2) of 3000 "3000.00"; never "-0".
    QString Text(int least = 0) const;
    // The double nearest to it, for a column that keeps one.
    double Number() const;

private:
    Decimal(__int128 units, int places) : units_(units), places_(places) {}
    // The same value at `places` decimals, if its units fit.
    std::optional<Decimal> at(int places) const;
    int compare(const Decimal& other) const;

    __int128 units_ = 0;
    int places_ = 0;
};

// value × times / over, done in decimal on each one's digits (to nine decimals) and rounded
// once, half away from zero, to `decimals` places (-1: nine): a line's 0.009 kg for 2 units is
// 0.014 kg for 3 at three decimals (0.0135), 1.001 for 2 is 1.502 for 3.
PLATFORM_EXPORT double DecimalScaled(double value, double times, double over, int decimals);
// The same as its exact decimal text, without the zeros that end its fraction: a result no
// stored number holds (99999999999999.99) shows as it is, to be refused naming it.
PLATFORM_EXPORT QString DecimalScaledText(double value, double times, double over, int decimals);

// a × b as its exact decimal text, rounded half away from zero to `decimals` places (-1: every
// digit), without the zeros that end its fraction: 3 × 33333333333333.33 is "99999999999999.99".
PLATFORM_EXPORT QString DecimalProductText(double a, double b, int decimals);

// Empty when a × b, as the SAT's type of `field` takes it, is a number a stored value holds
// exactly; else why not, naming `what` (the line's amount), the factors and the product.
PLATFORM_EXPORT QString SatProductFault(double a, double b, const QString& field, const QString& what);

// The decimals a stored number holds as written: those of its shortest text, but a binary
// computation's last digits (0.1 * 3 is 0.30000000000000004, a run of zeros or nines that one
// or two digits end at the sixteenth or seventeenth) are none of its decimals (1 there).
PLATFORM_EXPORT int WrittenDecimals(double value);

}  // namespace corvane
