#pragma once
// The texts of workbook cells read as a spreadsheet user in Mexico writes them: day
// first in dates, one-digit hours, a.m./p.m., commas between thousands. Whatever does
// not read is refused (false), never guessed.
#include <QDateTime>
#include <QString>

namespace transport::excel {

// A number: "1234.5", "-0.25", "1.5E+20", or with commas between groups of three digits
// ("1,234.50"); blanks around are allowed. "1,23", "0,500" and "-0,250" are no number.
bool ReadNumberText(const QString& text, double* out);

// A date, day first: d/M/yy or d/M/yyyy with "/", "-" or "." between the parts, or
// yyyy-M-d; optionally followed by a time of day (ReadTimeText). A date serial number
// (days since 1899-12-30, from 1; the fraction is the time of day) reads as its date.
// Two-digit years 00 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
bool ReadDateText(const QString& text, QDateTime* out);

// A time of day: H:mm or H:mm:ss with one or two hour digits, optionally followed by
// AM/PM in any of its forms ("PM", "p.m.", "p. m."), or "8 PM"; a date with its time
// gives the time (a date alone, midnight); a number below 1 is the fraction of a day
// (0.5 is 12:00).
bool ReadTimeText(const QString& text, QTime* out);

}  // namespace transport::excel
