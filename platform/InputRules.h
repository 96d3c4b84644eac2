#pragma once
// Input rules that the host's windows and the modules' panels share.
#include <QString>
#include <vector>

#include "Variant.h"
#include "platform_export.h"

class QLineEdit;

namespace corvane {

class Variant;

// The box takes a model year of four digits, 1900 to 2099, as the SAT writes it: a
// letter or a fifth digit is refused as it is typed. A refused keystroke leaves what was
// typed before it ("199" of "1899"), which the clerk sees is no year: the box's reader
// (TypedYear) refuses it naming the box.
PLATFORM_EXPORT void SetYearInput(QLineEdit* box);
PLATFORM_EXPORT bool IsYearBox(const QLineEdit* box);
// Empty text, or a year of four digits from 1900 to 2099; anything else is refused with a
// Spanish message naming the box (TypedYear fails with error 13 and it).
PLATFORM_EXPORT QString TypedYearFault(const QString& text, const QString& box);
PLATFORM_EXPORT QString TypedYear(const QString& text, const QString& box);

// --- Numbers typed into boxes and grid cells: one rule for all of them.

// A number as a clerk in Mexico writes it: an optional sign, digits with commas between
// the thousands ("1,500.50", "1500.50") and a point before the decimals. Anything else
// ("1x5", "1,5", "1.500,50", "1e3") is no number: false.
PLATFORM_EXPORT bool ReadTypedNumber(const QString& text, double* out = nullptr);
// The decimals a typed number carries after its point ("1,500.50": 2).
PLATFORM_EXPORT int TypedDecimals(const QString& text);
// Whether the number read from `text` is the very number written: false when the text
// has more digits than a stored number keeps ("1234567890123456.78").
PLATFORM_EXPORT bool StoredExactly(const QString& text, double value);
// Empty when the number typed into the box or cell named `box` is the very number a stored
// value keeps, else the message every number box gives, naming the box and the text
// ("1234.567890123456789" would be stored 1234.567890123457). Empty text and text that is
// no number are for the caller's other checks.
PLATFORM_EXPORT QString StoredExactlyFault(const QString& text, const QString& box);
// The most decimals the SAT's type of the attribute a field feeds takes (SatFields.h); -1
// for no limit, and for a field that feeds no number.
PLATFORM_EXPORT int SatDecimals(const QString& field);
// Whether the field feeds a number of the SAT.
PLATFORM_EXPORT bool SatNumeric(const QString& field);
// The characters of a text as the SAT counts them: a letter outside the basic plane (an
// emoji) is one.
PLATFORM_EXPORT int CharacterCount(const QString& text);
// The most characters the SAT's type of the field's attribute takes; 0 for no limit.
PLATFORM_EXPORT int SatLength(const QString& field);

// The number typed into a box or cell named `box`: empty text is 0. Text that is no number
// by the rule above, or that has more than `decimals` decimals (-1: any), fails with error
// 13 and a Spanish message naming the box and what it takes.
PLATFORM_EXPORT double TypedNumber(const QString& text, const QString& box, int decimals = -1);
// The same check, without the value: empty when the text is taken, else the message.
PLATFORM_EXPORT QString TypedNumberFault(const QString& text, const QString& box, int decimals = -1);
// Whether the SAT's type takes only values above zero in `field` (Eslora, NumPiezas, ...):
// the complement leaves out a value of zero or less, so a typed one is refused.
PLATFORM_EXPORT bool SatAboveZero(const QString& field);
// The typed-number rule for the SAT field `field`: the decimals and the range its type
// takes (no decimals when `whole`), above zero where the SAT takes nothing else, and no more
// digits than a stored number keeps; empty text is 0 (not given).
PLATFORM_EXPORT QString SatNumberFault(const QString& text, const QString& box, const QString& field,
                                       bool whole = false);
PLATFORM_EXPORT double SatNumber(const QString& text, const QString& box, const QString& field, bool whole = false);

// --- Stored numbers shown in boxes

// A number as a SAT attribute states it: rounded to `most` decimals (-1: every digit it
// holds), then without the zeros that end its fraction down to `least` ("1000.125" with
// 6 and 2; "3000.00" with 2 and 2; "3" with 6 and 0). Rounded from its decimal digits (the
// shortest text that reads back as the value), never from the binary double's: 123456789012.34
// with 6 is "123456789012.34", not "123456789012.339996".
PLATFORM_EXPORT QString SatDecimalText(double value, int most, int least = 0);

// --- Numbers the program works out (a weight from a quantity, an amount from a price, a
// total): made to the decimals the CFDI states them with once, where they are worked out,
// so that what is stored is what the CFDI says. Half away from zero on the value's decimal
// digits, as the SAT's own examples and a spreadsheet's ROUND do: 0.0185175 kg to 3 is 0.019,
// 2.675 to 2 is 2.68 (the binary double just under 2.675 would give 2.67).

// The value rounded to `decimals` places (-1: as it is).
PLATFORM_EXPORT double RoundedNumber(double value, int decimals);
// The value as the SAT's type of `field`'s attribute takes it (SatFields.h): rounded to the
// decimals it takes; a field of no limit keeps it.
PLATFORM_EXPORT double SatRounded(double value, const QString& field);
// A sum of decimal values done in decimal, not in binary: each value at every decimal it
// holds as written (WrittenDecimals, ExactDecimals.h), summed exactly, then rounded to
// `decimals` places (-1: every digit of the sum). 10^15 + 0.01 + ... stays exact.
PLATFORM_EXPORT double DecimalSum(const std::vector<double>& values, int decimals = -1);
// a × b done the same way (a quantity by a unit weight or a price), each factor's digits to
// nine decimals, the product rounded to `decimals` places (-1: every digit): 3 × 0.3333 to
// 3 is 1, not 0.9999.
PLATFORM_EXPORT double DecimalProduct(double a, double b, int decimals);
// a × b as the SAT's type of `field` takes it: a line's Importe from its quantity and price,
// a line's PesoEnKg from its quantity and unit weight.
PLATFORM_EXPORT double SatProduct(double a, double b, const QString& field);

// A number with every digit it holds, as a clerk writes one: point decimals, no exponent
// ("98765432109876.54", "0.000001", "-3"). Read back by the typed-number rule, it is the
// same number.
PLATFORM_EXPORT QString ExactNumberText(double value);
// A stored value as a box or a grid's cell shows it: a number as above, anything else as
// its text (Null as empty text).
PLATFORM_EXPORT QString StoredText(const Variant& value);
// A stored value as the number it holds: a double as it is (its text keeps only fifteen
// digits), a text read as a number; Null, empty text and text of no number are 0.
PLATFORM_EXPORT double StoredNumber(const Variant& value);
// Shows a stored number in a box that way (no signal), and the box remembers it: while its
// text is unchanged, BoxNumber gives back the stored value itself, though it holds more
// decimals than the SAT's field keeps (an imported value). A 0 of a SAT field taken only
// above zero is "not given": the box is empty. Without `field`, the box's "DataField" names it.
PLATFORM_EXPORT void ShowNumber(QLineEdit* box, double value, const QString& field = QString());
// The box's number: the stored value while unchanged, else its text by SatNumber.
PLATFORM_EXPORT double BoxNumber(const QLineEdit* box, const QString& caption, const QString& field,
                                 bool whole = false);
PLATFORM_EXPORT QString BoxNumberFault(const QLineEdit* box, const QString& caption, const QString& field,
                                       bool whole = false);

// A measure that goes into a goods line's Dimensiones ("30" of "30/40/50cm"): a whole number
// above 0 of up to three digits, as the SAT's pattern takes it there. Empty when taken (empty
// text and 0 are no measure), else why not, naming the box and the text.
PLATFORM_EXPORT QString SatMeasureFault(const QString& text, const QString& box);

// A typed text longer than the SAT takes in `field` fails with error 13 naming the box.
PLATFORM_EXPORT void CheckTypedLength(const QString& text, const QString& box, const QString& field);

// --- Texts typed into boxes and cells bound to a SAT field (SatFields.h): one rule for all.

// The text as the field's SAT type reads it: without the blanks the type collapses (at the
// ends, runs of them; tabs and line breaks as spaces), a catalogue's code in capitals. A
// hard space (U+00A0) is no blank there: it stays, and a type that does not take it refuses
// the text, naming it (as the import of a file does).
PLATFORM_EXPORT QString SatText(const QString& text, const QString& field);
// A text with the blanks the SAT's schemas collapse (space, tab, line breaks) taken off its
// ends and each run of them one space; a hard space stays.
PLATFORM_EXPORT QString CollapsedBlanks(const QString& text);
// Empty when the SAT's type takes the text (read as above; empty text is "not given"),
// else why not, naming the box and the whole text: too long or too short, not of the
// form its pattern asks, or a code its catalogue does not hold.
PLATFORM_EXPORT QString SatTextFault(const QString& text, const QString& box, const QString& field);
// The text as SatText reads it; a text SatTextFault refuses fails with error 13 and that message.
PLATFORM_EXPORT QString SatTypedText(const QString& text, const QString& box, const QString& field);

// A value typed into a box or cell (a text; anything else is taken as it is) as a field
// holding `held` values reads it, bound to the SAT field `field`: a number by SatNumber
// (whole for a whole-number field), a text by SatTypedText; `box` names it in a refusal.
PLATFORM_EXPORT Variant SatTypedValue(const Variant& typed, VarType held, const QString& box, const QString& field);

// --- Boxes bound to a SAT field by their "DataField" (SatFields.h): the one way a window
// reads the text of such a box. `caption` names the box in the message (empty: its
// accessible name, else its object name).

// Empty when the SAT type of the box's field takes its text (SatTextFault); else why not.
// A box bound to no field of the table is never refused.
PLATFORM_EXPORT QString BoxTextFault(const QLineEdit* box, const QString& caption = QString());
// The box's text as that type reads it (SatText); a text it refuses fails with error 13 and
// the message. A box bound to no field of the table gives its text as it is.
PLATFORM_EXPORT QString BoxText(const QLineEdit* box, const QString& caption = QString());

// --- Codes as the SAT writes them: one rule for what a clerk types into a box and what a
// workbook cell or a file says.

// An RFC as the SAT's pattern writes it: without surrounding blanks, in capitals
// ("cacx7605101p8" is CACX7605101P8).
PLATFORM_EXPORT QString SatRfc(const QString& rfc);
// A key of one of the SAT's catalogues as the catalogue writes it: without surrounding
// blanks, in capitals ("h87" is H87, "pt05" PT05); every catalogue key is written so.
PLATFORM_EXPORT QString SatKey(const QString& key);
// "Sí" or "No" as the SAT writes them, from any of the usual spellings: with or without
// the accent, in any case, with blanks around ("si", "SI", " Sí ", "no", "NO"). Empty for
// any other text, an empty one included.
PLATFORM_EXPORT QString SatSiNo(const QString& text);

}  // namespace corvane
