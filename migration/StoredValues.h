#pragma once
// How the migration reads the values the older program stored: one reading per kind, each
// taking the text as that program wrote it or failing the document with error 13 and a
// message that names the field (with its owner) and the text. Nothing is rounded, and no
// value is made up for one that does not read.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include "Variant.h"

namespace transport::migration {

// A stored value the migration cannot read as what it stands for: error 13, naming the field
// (with its owner) and the text. `field` is that field as named.
class StoredValueRefused : public corvane::RuntimeError {
public:
    StoredValueRefused(const QString& field, const QString& text)
        : corvane::RuntimeError(corvane::RuntimeError::TypeMismatch, text), field(field) {}
    QString field;
};

// A date with an optional time as a Windows program writes it under Mexico's regional
// settings, and the forms around it: day/month/year ("01/03/2022 08:30:00 p. m.", with or
// without the blanks and dots of "a. m."/"p. m."; "-" or "." between the numbers), the month
// by its Spanish name or abbreviation ("01-mar-2022", "1 de marzo de 2022"), and year first
// ("2022-03-01 20:30:00", "2022-03-01T20:30:00"). The day comes first, as those settings
// write it. False for any other text; a date without a time is at 00:00.
bool StoredDateTime(const QString& text, QDate* date, QTime* time);

// The stored value read as a date and time, with the seconds it states (a date of the
// database as it is). A text that reads as no date fails naming `field`.
QDateTime ReadDate(const corvane::Variant& raw, const QString& field);
// The stored value read as a number as a clerk in Mexico writes it ("1,200.50"; the empty
// text is 0): no other text, no more decimals than the SAT type of `satField` takes (an
// empty one: any), and no more digits than a stored number keeps; else it fails naming
// `field`.
double ReadNumber(const corvane::Variant& raw, const QString& field, const QString& satField);
// The same for an identifier or a count: a whole number that fits 32 bits.
int32_t ReadWhole(const corvane::Variant& raw, const QString& field);
// A code by its mask ("00000000"): written as a number it gets its leading zeros, but one
// with decimals fails naming `field` rather than be rounded into another code.
QString ReadCode(const corvane::Variant& raw, const QString& field, const QString& mask);

// The most characters of a text the migration reads of any stored value, far beyond the
// longest text the SAT takes in a waybill (1,000): a longer value is refused by its length
// alone, read no further than that, and never held whole.
inline constexpr int kLongestStoredText = 10'000;
// The most characters the SAT's type of `satField` takes; kLongestStoredText for a field
// without a type that bounds its length (or none).
int MostCharacters(const QString& satField);
// Fails naming `field`, its first characters (`start`), its length (-1: past
// kLongestStoredText, read no further) and what its type takes: a stored text past its type
// is neither cut nor carried over.
[[noreturn]] void RefuseLength(const QString& start, qint64 length, const QString& field, const QString& satField);
// The stored text as a waybill keeps it, held to the SAT's type of `satField` (none: to
// kLongestStoredText); a longer one fails as RefuseLength says.
QString ReadText(const corvane::Variant& raw, const QString& field, const QString& satField);

}  // namespace transport::migration
