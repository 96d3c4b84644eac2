#pragma once
// A box that shows a stored value may show less than it holds: a date-time to the minute or
// to the day, a number to its mask's decimals, a list's first entry or today's date for
// nothing stored. What it shows is no edit: while the box shows what it showed when the
// value was put in it, the value given back is the stored one, untouched. Only a box the
// clerk changed is written, and then as it shows its value.
#include <QDateTime>
#include <functional>

#include "Variant.h"
#include "platform_export.h"

class QDateTimeEdit;
class QWidget;

namespace corvane {

// Remembers `stored` as the value the box (a line edit, a text box, a combo box, a date or
// time box, a check box) shows as it stands now.
PLATFORM_EXPORT void HoldStored(QWidget* box, const Variant& stored);
// Forgets it: the box's own value is written from now on (a new record's defaults).
PLATFORM_EXPORT void ForgetStored(QWidget* box);
// Whether the box holds a stored value and still shows what it showed when it was put there.
PLATFORM_EXPORT bool ShowsStored(const QWidget* box);
// The stored value the box holds; Empty when it holds none.
PLATFORM_EXPORT Variant HeldStored(const QWidget* box);
// The stored value while the box shows it unchanged, else `typed` (the box's own reading).
PLATFORM_EXPORT Variant StoredUnlessChanged(const QWidget* box, const Variant& typed);
// Runs `reformat`, which shows the box's value another way (a number without its mask while
// it is edited, and with it again): a box that showed its stored value still does after.
PLATFORM_EXPORT void Reformat(QWidget* box, const std::function<void()>& reformat);

// Shows a stored date-time in a date, time or date-time box (no signal) and holds it. An
// invalid date-time is nothing stored: a box that may hold no date (AllowNoDate) shows its
// blank, any other keeps the date it shows.
PLATFORM_EXPORT void ShowDateTime(QDateTimeEdit* box, const QDateTime& stored);
// The box's date-time: the stored one while the box shows it unchanged (its seconds though
// the box shows minutes, its time though it shows a day); else what the box shows, without
// the parts it does not show (a box of "HH:mm" gives no seconds, one of "dd/MM/yyyy" no
// time). Invalid when the box holds no date.
PLATFORM_EXPORT QDateTime BoxDateTime(const QDateTimeEdit* box);

}  // namespace corvane
