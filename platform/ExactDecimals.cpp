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

// The most units a Decimal holds: 38 digits.
const __int128 kMostUnitCount = power10(38) - 1;

__int128 magnitude(__int128 n) { return n < 0 ? -n : n; }

// numerator / denominator rounded half away from zero to a whole count.
__int128 roundedQuotient(__int128 numerator, __int128 denominator) {
    const bool negative = (numerator < 0) != (denominator < 0);
    numerator = magnitude(numerator);
    denominator = magnitude(denominator);
    __int128 q = numerator / denominator;
    const __int128 rest = numerator % denominator;
    if (rest >= denominator - rest) ++q;
    return negative ? -q : q;
}

// The texts made here are plain ("-123.45"): read as the C library reads them, correctly
// rounded, and only another text by the general reader.
double numberOf(const QString& text) {
    double d = 0;
    if (text.size() < 64) {
        char latin[64];
        bool plain = true;
        for (qsizetype i = 0; i < text.size() && plain; ++i) {
            const char16_t c = text.at(i).unicode();
            plain = (c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0);
            latin[i] = char(c);
        }
        if (plain && !text.isEmpty()) {
            const auto [end, error] = std::from_chars(latin, latin + text.size(), d);
            if (error == std::errc() && end == latin + text.size() && d != 0) return d;
        }
    }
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
    // Fifteen digits or fewer (nearly every figure) are what was written.
    long long units = 0;
    if (const int few = FewDecimals(value, &units); few >= 0 && units < 1000000000000000LL) return few;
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
    Decimal sum;
    for (const double v : values)
        if (std::isfinite(v)) sum = sum + Decimal::Of(v, places);
    return sum.Rounded(placesOf(decimals, places)).Number();
}

QString DecimalProductText(double a, double b, int decimals) {
    // Past 10^19 the product of the factors' units would not fit: such a figure is no amount
    // or weight of a CFDI, and is rounded as a double.
    if (!fits(a, b)) return ExactNumberText(RoundedNumber(a * b, decimals));
    return (Decimal::Of(a, kFactorDecimals) * Decimal::Of(b, kFactorDecimals))
        .Rounded(placesOf(decimals, 2 * kFactorDecimals))
        .Text();
}

double DecimalProduct(double a, double b, int decimals) {
    if (!fits(a, b)) return numberOf(DecimalProductText(a, b, decimals));
    // The number its text reads as, without writing it.
    return (Decimal::Of(a, kFactorDecimals) * Decimal::Of(b, kFactorDecimals))
        .Rounded(placesOf(decimals, 2 * kFactorDecimals))
        .Number();
}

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
    const Decimal divisor = fits(over, 1) ? Decimal::Of(over, kFactorDecimals) : Decimal();
    if (fits(value, times) && divisor.Sign() != 0)
        if (const auto q = (Decimal::Of(value, kFactorDecimals) * Decimal::Of(times, kFactorDecimals)).Over(divisor, places))
            return q->Text();
    return ExactNumberText(RoundedNumber(value * times / over, places));
}

double DecimalScaled(double value, double times, double over, int decimals) {
    return numberOf(DecimalScaledText(value, times, over, decimals));
}

Decimal Decimal::Of(double stored, int places) {
    places = std::clamp(places, 0, kMostPlaces);
    if (!std::isfinite(stored)) return Decimal();
    // Past 38 digits no count holds it: the last decimals go first.
    while (places > 0 && std::fabs(stored) * std::pow(10.0, places) >= 1e37) --places;
    if (std::fabs(stored) >= 1e37) return Decimal(stored < 0 ? -kMostUnitCount : kMostUnitCount, 0);
    // A value of few decimals (nearly every figure) has its digits without writing them.
    long long units = 0;
    if (const int few = FewDecimals(stored, &units); few >= 0 && few <= places) {
        const __int128 n = __int128(units) * power10(places - few);
        return Decimal(stored < 0 ? -n : n, places);
    }
    __int128 n = 0;
    for (const char c : RoundedDigits(stored, places)) n = n * 10 + (c - '0');
    return Decimal(stored < 0 ? -n : n, places);
}

Decimal Decimal::Stored(double stored) {
    return Of(stored, std::isfinite(stored) ? std::min(WrittenDecimals(stored), kMostPlaces) : 0);
}

std::optional<Decimal> Decimal::Read(const QString& text) {
    const QString t = text.trimmed();
    qsizetype at = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+'))) ++at;
    __int128 n = 0;
    int places = 0, digits = 0;
    bool point = false, anyDigit = false;
    for (; at < t.size(); ++at) {
        const QChar c = t.at(at);
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        anyDigit = true;
        if (n > 0 || c != QLatin1Char('0')) ++digits;
        if (digits > 38 || (point && ++places > kMostPlaces)) return std::nullopt;
        n = n * 10 + (c.unicode() - '0');
    }
    if (!anyDigit) return std::nullopt;
    return Decimal(negative ? -n : n, places);
}

Decimal Decimal::Rounded(int places) const {
    if (places < 0 || places >= places_) return *this;
    return Decimal(roundedQuotient(units_, power10(places_ - places)), places);
}

std::optional<Decimal> Decimal::at(int places) const {
    if (places <= places_) return Rounded(places);
    __int128 n = 0;
    if (__builtin_mul_overflow(units_, power10(places - places_), &n) || magnitude(n) > kMostUnitCount)
        return std::nullopt;
    return Decimal(n, places);
}

Decimal Decimal::operator-() const { return Decimal(-units_, places_); }

Decimal Decimal::operator+(const Decimal& other) const {
    // At the decimals of the finer one; past 38 digits, the last decimals go first.
    for (int places = std::max(places_, other.places_); places >= 0; --places) {
        const auto a = at(places), b = other.at(places);
        __int128 sum = 0;
        if (a && b && !__builtin_add_overflow(a->units_, b->units_, &sum) && magnitude(sum) <= kMostUnitCount)
            return Decimal(sum, places);
    }
    return Decimal(units_ + other.units_ < 0 ? -kMostUnitCount : kMostUnitCount, 0);
}

Decimal Decimal::operator*(const Decimal& other) const {
    Decimal a = *this, b = other;
    for (;;) {
        __int128 product = 0;
        if (!__builtin_mul_overflow(a.units_, b.units_, &product) && magnitude(product) <= kMostUnitCount)
            return Decimal(product, a.places_ + b.places_);
        if (a.places_ == 0 && b.places_ == 0)
            return Decimal(a.Sign() * b.Sign() < 0 ? -kMostUnitCount : kMostUnitCount, 0);
        if (a.places_ >= b.places_) a = a.Rounded(a.places_ - 1);
        else b = b.Rounded(b.places_ - 1);
    }
}

std::optional<Decimal> Decimal::Over(const Decimal& divisor, int places) const {
    if (divisor.units_ == 0) return std::nullopt;
    places = std::max(places, 0);
    // this / divisor in 10^-places units: units × 10^(places + divisor's − this's) / divisor's units.
    const int shift = places + divisor.places_ - places_;
    __int128 numerator = units_, denominator = divisor.units_;
    if (shift >= 0 && __builtin_mul_overflow(numerator, power10(shift), &numerator)) return std::nullopt;
    if (shift < 0 && __builtin_mul_overflow(denominator, power10(-shift), &denominator)) return std::nullopt;
    const __int128 q = roundedQuotient(numerator, denominator);
    if (magnitude(q) > kMostUnitCount) return std::nullopt;
    return Decimal(q, places);
}

int Decimal::compare(const Decimal& other) const { return (*this - other).Sign(); }

QString Decimal::Text(int least) const {
    __int128 n = magnitude(units_);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(n % 10)));
        n /= 10;
    } while (n > 0);
    if (digits.size() <= size_t(places_)) digits.insert(0, size_t(places_) + 1 - digits.size(), '0');
    int places = places_;
    while (places > std::max(least, 0) && digits.back() == '0') {
        digits.pop_back();
        --places;
    }
    if (places > 0) digits.insert(digits.size() - size_t(places), 1, '.');
    if (places < least) digits.append(places == 0 ? "." : "").append(size_t(least - places), '0');
    return QString::fromLatin1((units_ < 0 ? "-" : "") + digits);
}

double Decimal::Number() const {
    // Units a double holds exactly over a power of ten it holds exactly: the division, rounded
    // correctly, is the double nearest to the decimal, as reading its text gives.
    if (magnitude(units_) <= (__int128(1) << 53) && places_ <= 22) {
        if (units_ == 0) return 0;
        double scale = 1;
        for (int i = 0; i < places_; ++i) scale *= 10;
        return static_cast<double>(static_cast<long long>(units_)) / scale;
    }
    const QByteArray text = Text().toLatin1();
    double d = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), d);
    return d;
}

}  // namespace corvane
