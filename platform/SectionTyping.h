#pragma once
// Date and time boxes that take what is typed into them, part by part, in the order
// they show (dd/MM/yyyy, HH:mm): clicking into a part selects it, so the digits typed
// replace it; a part typed whole moves on to the next one, selected too; a separator
// typed right after that move is not taken as a second move. What is no date or time
// ("31/02/2026", "25:00") is refused with a box naming the box, never moved to a
// neighbouring date or time: the box keeps the value it had.
#include <QDateTime>
#include <QString>

#include "platform_export.h"

class QDateTimeEdit;
class QWidget;

namespace corvane {

// Makes a date, time or date-time box hold the wall clock it shows (see CivilDateTime):
// a box of this computer's zone would skip, or move, the hour its clocks jump. Call it
// before the box is given a value or a range.
PLATFORM_EXPORT void HoldCivilTime(QDateTimeEdit* box);
// A new box of that kind (QDateTimeEdit, QDateEdit or QTimeEdit): every date or time box
// of the program is made here.
template <class Box>
Box* NewDateBox(QWidget* parent) {
    auto* box = new Box(parent);
    HoldCivilTime(box);
    return box;
}

// Gives the box that behaviour for as long as it lives; `caption` names the box in the
// refusal ("Fecha/Hora"); an empty one takes the box's accessible name when it refuses.
PLATFORM_EXPORT void TypeBySection(QDateTimeEdit* box, const QString& caption);

// Lets a box typed by parts hold no date: `none`, its lowest value, shown as a blank. A
// digit typed into the blank starts from today's date, in the first part; Delete or
// Backspace over the whole text (or over the blank) leaves no date; a date refused while
// typed into the blank puts the blank back, never today's date.
PLATFORM_EXPORT void AllowNoDate(QDateTimeEdit* box, const QDateTime& none);
// Whether the box holds no date (AllowNoDate's blank).
PLATFORM_EXPORT bool HoldsNoDate(const QDateTimeEdit* box);

}  // namespace corvane
