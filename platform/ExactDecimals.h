#pragma once
// Numbers the program works out, made once in decimal from the stored digits: what a line's
// weight or value becomes at a new quantity, whether a product can be stored as the very number
// it is, and how many decimals a stored value holds as written. DecimalSum, DecimalProduct and
// SatProduct (InputRules.h) are made here too.
#include <QString>

#include "platform_export.h"

namespace corvane {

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
